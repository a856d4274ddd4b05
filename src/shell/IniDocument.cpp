/*
 * Keeps an INI document as an ordered list of sections, each holding its entries in file order
 * plus a hash from case-folded key to entry position. Key lookups use the hash, while sections are
 * still found by a linear case-insensitive scan. decode picks the encoding, parse builds the
 * sections, and load chains the two; setValue and removeKey keep each hash matching its entry
 * list.
 */
#include "IniDocument.h"

#include <QFile>
#include <QStringDecoder>

namespace {
bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The key under which a name is indexed: its case folding. Keys are nearly
// always plain ASCII, whose folding is its lower case, done here without
// Unicode tables.
QString foldedName(const QString& name)
{
    // Works on a copy and lowers ASCII in place; the first character at or above 0x80 drops that
    // work and folds the whole original name with Unicode rules, so "Port" gives "port" while
    // "Étape" takes the full path.
    QString folded = name;
    for (QChar& c : folded) {
        const char16_t u = c.unicode();
        if (u >= 0x80)
            return name.toCaseFolded();
        if (u >= u'A' && u <= u'Z')
            c = QChar(char16_t(u + (u'a' - u'A')));
    }
    return folded;
}
} // namespace

const TIniDocument::Entry* TIniDocument::Section::find(const QString& key) const
{
    const auto it = index.constFind(foldedName(key));
    // The index holds positions in entries, so it must be rebuilt whenever an entry moves, as
    // removeKey does.
    return it == index.cend() ? nullptr : &entries.at(*it);
}

TIniDocument::Entry* TIniDocument::Section::find(const QString& key)
{
    const auto it = index.constFind(foldedName(key));
    return it == index.cend() ? nullptr : &entries[*it];
}

void TIniDocument::Section::append(const QString& key, const QString& value)
{
    // Indexed before appending, because entries.size() is then the position the new entry takes: 0
    // for the first.
    index.insert(foldedName(key), entries.size());
    entries.append({key, value});
}

QString TIniDocument::decode(const QByteArray& bytes)
{
    // The UTF-8 byte order mark is dropped, so it cannot end up in the first line.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // Any invalid UTF-8 sequence sets hasError; the bytes are then decoded again as windows-1252,
    // or as Latin-1 when this Qt build lacks that codec.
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
    // Only LF splits lines; trimming then removes the CR of CR LF files.
    const auto lines = QStringView(text).split(u'\n');
    for (QStringView raw : lines) {
        const QStringView line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            // A header met again, in any case, returns to the existing section, so its keys merge.
            current = &sectionFor(line.mid(1, line.size() - 2).trimmed().toString());
            continue;
        }
        // Key lines before the first header belong to no section and are dropped.
        if (current == nullptr)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // A line without "=" is a key with an empty value; "a = b=c" gives key "a" and value
        // "b=c".
        const QString key = (eq < 0 ? line : line.left(eq)).trimmed().toString();
        const QString value = eq < 0 ? QString() : line.mid(eq + 1).trimmed().toString();
        if (key.isEmpty())
            continue;
        // A repeated key keeps its first position and spelling and takes the last value.
        if (Entry* entry = current->find(key))
            entry->value = value;
        else
            current->append(key, value);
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
        // Comments and blank lines read by parse are not kept, and each section ends with one
        // empty line.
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
    FSections.append({section, {}, {}});
    return FSections.last();
}

bool TIniDocument::hasSection(const QString& section) const
{
    return findSection(section) != nullptr;
}

bool TIniDocument::hasKey(const QString& section, const QString& key) const
{
    const Section* s = findSection(section);
    return s && s->find(key);
}

QString TIniDocument::value(const QString& section, const QString& key, const QString& defaultValue) const
{
    const Section* s = findSection(section);
    const Entry* entry = s ? s->find(key) : nullptr;
    return entry ? entry->value : defaultValue;
}

void TIniDocument::setValue(const QString& section, const QString& key, const QString& value)
{
    Section& s = sectionFor(section);
    if (Entry* entry = s.find(key))
        entry->value = value;
    else
        s.append(key, value);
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
        const auto it = s.index.constFind(foldedName(key));
        if (it == s.index.cend())
            continue;
        s.entries.removeAt(*it);
        // The entries after it moved up by one.
        s.index.clear();
        // Removing the second of a, b, c maps c from 2 to 1.
        for (qsizetype i = 0; i < s.entries.size(); ++i)
            s.index.insert(foldedName(s.entries.at(i).key), i);
        return true;
    }
    return false;
}
