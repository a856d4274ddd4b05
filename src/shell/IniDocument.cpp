#include "IniDocument.h"

#include <QFile>
#include <QStringDecoder>

namespace {
bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

QString TIniDocument::decode(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder ansi("windows-1252");
    if (ansi.isValid())
        return ansi.decode(bytes);
    return QString::fromLatin1(bytes);
}

void TIniDocument::parse(const QString& text)
{
    FSections.clear();
    Section* current = nullptr;
    const auto lines = QStringView(text).split(u'\n');
    for (QStringView raw : lines) {
        const QStringView line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            current = &sectionFor(line.mid(1, line.size() - 2).trimmed().toString());
            continue;
        }
        if (current == nullptr)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        const QString key = (eq < 0 ? line : line.left(eq)).trimmed().toString();
        const QString value = eq < 0 ? QString() : line.mid(eq + 1).trimmed().toString();
        if (key.isEmpty())
            continue;
        bool found = false;
        for (Entry& entry : current->entries) {
            if (sameName(entry.key, key)) {
                entry.value = value;
                found = true;
                break;
            }
        }
        if (!found)
            current->entries.append({key, value});
    }
}

bool TIniDocument::load(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        FSections.clear();
        return false;
    }
    parse(decode(file.readAll()));
    return true;
}

QString TIniDocument::toText() const
{
    QString out;
    for (const Section& section : FSections) {
        out += u'[' + section.name + QStringLiteral("]\r\n");
        for (const Entry& entry : section.entries)
            out += entry.key + u'=' + entry.value + QStringLiteral("\r\n");
        out += QStringLiteral("\r\n");
    }
    return out;
}

const TIniDocument::Section* TIniDocument::findSection(const QString& section) const
{
    for (const Section& s : FSections)
        if (sameName(s.name, section))
            return &s;
    return nullptr;
}

TIniDocument::Section& TIniDocument::sectionFor(const QString& section)
{
    for (Section& s : FSections)
        if (sameName(s.name, section))
            return s;
    FSections.append({section, {}});
    return FSections.last();
}

bool TIniDocument::hasSection(const QString& section) const
{
    return findSection(section) != nullptr;
}

bool TIniDocument::hasKey(const QString& section, const QString& key) const
{
    if (const Section* s = findSection(section))
        for (const Entry& entry : s->entries)
            if (sameName(entry.key, key))
                return true;
    return false;
}

QString TIniDocument::value(const QString& section, const QString& key, const QString& defaultValue) const
{
    if (const Section* s = findSection(section))
        for (const Entry& entry : s->entries)
            if (sameName(entry.key, key))
                return entry.value;
    return defaultValue;
}

void TIniDocument::setValue(const QString& section, const QString& key, const QString& value)
{
    Section& s = sectionFor(section);
    for (Entry& entry : s.entries) {
        if (sameName(entry.key, key)) {
            entry.value = value;
            return;
        }
    }
    s.entries.append({key, value});
}

QStringList TIniDocument::sections() const
{
    QStringList names;
    for (const Section& s : FSections)
        names << s.name;
    return names;
}

QStringList TIniDocument::keys(const QString& section) const
{
    QStringList names;
    if (const Section* s = findSection(section))
        for (const Entry& entry : s->entries)
            names << entry.key;
    return names;
}

bool TIniDocument::removeKey(const QString& section, const QString& key)
{
    for (Section& s : FSections) {
        if (!sameName(s.name, section))
            continue;
        for (qsizetype i = 0; i < s.entries.size(); ++i) {
            if (sameName(s.entries[i].key, key)) {
                s.entries.removeAt(i);
                return true;
            }
        }
    }
    return false;
}
