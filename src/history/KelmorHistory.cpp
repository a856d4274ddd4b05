/*
 * Turns an event history, a header of HistoryHeaderSize numbers plus a list of events, into
 * semicolon-separated text lines and back. HistoryLines writes the header line, then one line per
 * event with index, time, id, type number, type text, value and value text; SaveHistory encodes
 * these lines as ANSI into a file. ParseHistory reads the same layout, taking only time, id, type
 * and value from each event line, since the text columns are rebuilt on every save. LoadHistory
 * reads a size-bounded file, decodes it and throws TFileError when parsing fails; the last helpers
 * build dated history file names.
 */
#include "KelmorHistory.h"

#include "BoundedInput.h"
#include "FileIo.h"
#include "Paths.h"
#include "Settings.h"
#include "TextCodec.h"

#include <QHash>

#include <cstring>

namespace {

// Group separators would break the round trip: with OmitGroupSeparator a value of 1234.5 is
// written without one, and RejectGroupSeparator refuses one when reading.
QLocale withoutGrouping(const QLocale& locale)
{
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return plain;
}

// Trims surrounding spaces and reads base 10 only; on failure out keeps its previous value.
bool readInt(const QString& field, int32_t& out)
{
    bool ok = false;
    const int value = field.trimmed().toInt(&ok, 10);
    if (ok)
        out = value;
    return ok;
}

} // namespace

QString HistoryValueString(int EventType, int EventValue)
{
    // Alarm and Mode codes use only the low byte: a value of 0x0203 reads as code 3.
    const auto lowByte = static_cast<uint8_t>(EventValue & 0xFF);
    switch (EventType) {
    case int(TEventType::Alarm):
        return AlarmStr(static_cast<TAlarm>(lowByte));
    case int(TEventType::Mode):
        return ModeStr(static_cast<TMode>(lowByte));
    case int(TEventType::angle):
        return EventAngleString(EventValue);
    case int(TEventType::regulation):
        return EventRegulationString(EventValue);
    case int(TEventType::support1):
        return QString::number(EventValue);
    case int(TEventType::support2):
        // Widened to 64 bits before multiplying, so a value of 5 gives "1280" with no overflow.
        return QString::number(int64_t(EventValue) * 256);
    case int(TEventType::support3):
        return QString::number(int64_t(EventValue) * 65536);
    case int(TEventType::support4):
        // The mattress serial's top byte: a signed 32-bit product, as the readers expect.
        return QString::number(static_cast<int32_t>(static_cast<uint32_t>(EventValue) * 16777216u));
    case int(TEventType::ref_support):
        return EventRefString(EventValue);
    default:
        return QStringLiteral("-");
    }
}

QStringList HistoryLines(const THistoryList& iList, const THistoryHeader& iHeader, const QLocale& locale)
{
    const QLocale plain = withoutGrouping(locale);
    QStringList lines;
    lines.reserve(iList.size() + 1);

    QString header;
    for (int i = 0; i < HistoryHeaderSize; ++i) {
        if (i > 0)
            header += u';';
        // FloatingPointShortest writes the shortest text that reads back to the same double.
        header += plain.toString(static_cast<double>(iHeader[size_t(i)]), 'g', QLocale::FloatingPointShortest);
    }
    lines << header;

    // The texts come from the message catalogue; a long history repeats the same
    // few codes, so each text is looked up once per save.
    QHash<int, QString> typeTexts;
    QHash<qint64, QString> valueTexts;
    const QChar sep = u';';
    for (qsizetype i = 0; i < iList.size(); ++i) {
        const THistoryTrame& e = iList[i];
        auto type = typeTexts.constFind(e.EventType);
        if (type == typeTexts.constEnd())
            type = typeTexts.insert(e.EventType, EventTypeString(e.EventType));
        // The type sits in the high 32 bits and the value's bit pattern in the low 32, so negative
        // values stay distinct: type 2 with value -1 gives 0x2FFFFFFFF.
        const qint64 valueKey = (qint64(e.EventType) << 32) | quint32(e.EventValue);
        auto value = valueTexts.constFind(valueKey);
        if (value == valueTexts.constEnd())
            value = valueTexts.insert(valueKey, HistoryValueString(e.EventType, e.EventValue));
        QString line;
        line.reserve(48 + type->size() + value->size());
        // ParseHistory reads back columns 1, 2, 3 and 5 of this layout; the index and the two text
        // columns only serve the reader.
        line += QString::number(i) + sep + QString::number(e.EventTime) + sep + e.eventIdText() + sep +
                QString::number(e.EventType) + sep + *type + sep + QString::number(e.EventValue) + sep + *value;
        lines << line;
    }
    return lines;
}

void SaveHistory(const QString& FileName, const THistoryList& iList, const THistoryHeader& iHeader,
                 const QLocale& locale)
{
    WriteWholeFile(FileName, TextCodec::ansiLines(HistoryLines(iList, iHeader, locale)));
}

bool ParseHistory(const QString& text, THistoryList& iList, THistoryHeader& iHeader,
                  const THistoryBadLineEvent& OnBadLine, const QLocale& locale, QString* error)
{
    const QStringList lines = TextCodec::splitLines(text);
    if (lines.isEmpty()) {
        if (error != nullptr)
            *error = QStringLiteral("Fichier d'historique vide");
        return false;
    }

    const QLocale plain = withoutGrouping(locale);
    const QLocale c = QLocale::c();
    const QStringList headerFields = lines.first().split(u';');
    // Fields past HistoryHeaderSize are ignored.
    if (headerFields.size() < HistoryHeaderSize) {
        if (error != nullptr)
            *error = QStringLiteral("En-tête d'historique incomplet : %1 valeurs au lieu de %2")
                         .arg(headerFields.size())
                         .arg(HistoryHeaderSize);
        return false;
    }
    THistoryHeader header{};
    for (int i = 0; i < HistoryHeaderSize; ++i) {
        const QString field = headerFields[i].trimmed();
        bool ok = false;
        // The C locale is the fallback, so a header written with a decimal point still reads under
        // a locale that uses a decimal comma.
        double value = plain.toDouble(field, &ok);
        if (!ok)
            value = c.toDouble(field, &ok);
        if (!ok) {
            if (error != nullptr)
                *error = QStringLiteral("En-tête d'historique illisible : valeur %1 « %2 »").arg(i + 1).arg(field);
            return false;
        }
        header[size_t(i)] = value;
    }
    // iHeader changes only once every header field has parsed; on a header error neither output is
    // touched.
    iHeader = header;

    // Events are appended: whatever iList held before stays in front.
    iList.reserve(iList.size() + lines.size() - 1);
    for (qsizetype n = 1; n < lines.size(); ++n) {
        const QStringList fields = lines[n].split(u';');
        THistoryTrame e;
        // A line with fewer than six fields or an unreadable number, a blank line included, is
        // skipped and reported by its index n, where 0 is the header.
        const bool ok = fields.size() >= 6 && readInt(fields[1], e.EventTime) && readInt(fields[3], e.EventType) &&
                        readInt(fields[5], e.EventValue);
        if (!ok) {
            if (OnBadLine)
                OnBadLine(int(n));
            continue;
        }
        // At most 8 characters, as Latin-1; bytes past a shorter id keep the value a new
        // THistoryTrame starts with.
        const QByteArray id = fields[2].left(8).toLatin1();
        std::memcpy(e.eventId.data(), id.constData(), size_t(id.size()));
        iList.append(e);
    }
    // Succeeds even when every event line was bad.
    return true;
}

void LoadHistory(const QString& FileName, THistoryList& iList, THistoryHeader& iHeader,
                 const THistoryBadLineEvent& OnBadLine, const QLocale& locale)
{
    // A history holds at most 65535 events: anything far larger is not one, and is
    // refused rather than read whole.
    const QString text = TextCodec::fromAnsi(BoundedInput::ReadFile(FileName, BoundedInput::TextFileLimit));
    QString error;
    if (!ParseHistory(text, iList, iHeader, OnBadLine, locale, &error))
        throw TFileError(QStringLiteral("%1 (%2)").arg(error, FileName), FileName);
}

QString getPrefixeHistoricFilename()
{
    // Without settings the name part is empty, giving "History--".
    const QString name = KelmorSettings != nullptr ? KelmorSettings->getDefaultName() : QString();
    return QStringLiteral("History-") + name + u'-';
}

QString getExtensionHistoricFilename()
{
    return QStringLiteral(".csv");
}

QString MakeHistoricFilename(const QDateTime& when)
{
    return DatedFileName(GetDataAppDataDirectory(), getPrefixeHistoricFilename(), getExtensionHistoricFilename(), when);
}
