// brevion-cli decode: runs a captured pump stream through the frame decoder and
// prints one JSON object per record, then a summary.
#include "CliCommand.h"
#include "FileIo.h"
#include "KelmorClass.h"
#include "KelmorHistory.h"
#include "MiscCatalog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <exception>
#include <optional>
#include <utility>

namespace {

constexpr const char* kUsage = "decode [--hex] [--chunk N] [--lang-dir DIR] [--save-history FILE] FILE|-";
constexpr CliCommand::Help kHelp{
    kUsage, "decode a captured pump stream into JSON lines",
    "Decodes a captured pump stream and prints one JSON object per record, then a summary.",
    "  FILE|-               the capture (raw bytes), or - for standard input\n"
    "  --hex                the capture is a text of hexadecimal pairs\n"
    "  --chunk N            feed the decoder N bytes at a time, as a link would\n"
    "  --lang-dir DIR       folder of the language files (default: lang/ beside the program);\n"
    "                       the mode and alarm texts come from DIR/CODE/misc.ini\n"
    "  --save-history FILE  save the last complete history upload as a history file (its folder must exist)"};

struct Options
{
    bool hex = false;
    qsizetype chunk = 0; // 0: the whole input in one block
    QString langDir;
    QString lang;
    QString saveHistory; // where to save the last complete history upload
    QString file;
};

// The history uploads of a capture: a complete header opens one, and it is
// complete once as many events as the header announces have followed.
struct HistoryCollector
{
    THistoryHeader header{};
    THistoryList events;
    qsizetype expected = -1;
    std::optional<std::pair<THistoryHeader, THistoryList>> lastComplete;

    void onHeader(const THistoryHeader& h)
    {
        header = h;
        events.clear();
        expected = h[9] >= 0 && h[9] <= 65535 ? qsizetype(h[9]) : -1;
        checkComplete();
    }
    void onEvent(const THistoryTrame& e)
    {
        if (expected < 0 || events.size() >= expected)
            return;
        events.append(e);
        checkComplete();
    }
    void checkComplete()
    {
        if (expected >= 0 && events.size() == expected)
            lastComplete.emplace(header, events);
    }
};

QString jsonString(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            out += QLatin1String("\\\"");
            break;
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += u'"';
    return out;
}

// Pressures come in tenths of a millibar: one decimal is exact.
QString jsonPressure(double millibar)
{
    return QString::number(millibar, 'f', 1);
}

QString jsonNumber(long double value)
{
    return QString::number(double(value), 'g', 17);
}

// Parses a text of hexadecimal byte pairs separated by any white space. Returns
// nothing and sets `error` when a character is not hexadecimal or a group has an
// odd number of digits.
std::optional<QByteArray> parseHex(const QByteArray& text, QString& error)
{
    QByteArray bytes;
    bytes.reserve(text.size() / 2);
    int high = -1;
    qsizetype groupStart = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : ' ';
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            if (high >= 0) {
                error = QStringLiteral("odd number of hexadecimal digits in the group at offset %1").arg(groupStart);
                return std::nullopt;
            }
            groupStart = i + 1;
            continue;
        }
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0) {
            error = QStringLiteral("not a hexadecimal digit at offset %1").arg(i);
            return std::nullopt;
        }
        if (high < 0) {
            high = digit;
        } else {
            bytes.append(char((high << 4) | digit));
            high = -1;
        }
    }
    return bytes;
}

// Fills `options` from the arguments; returns an error text, empty when they are fine.
QString parseArguments(const QStringList& args, Options& options)
{
    bool fileGiven = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        const auto value = [&](QString& target) -> bool {
            if (i + 1 >= args.size())
                return false;
            target = args[++i];
            return true;
        };
        if (arg == QLatin1String("--hex")) {
            options.hex = true;
        } else if (arg == QLatin1String("--chunk")) {
            QString text;
            if (!value(text))
                return QStringLiteral("--chunk needs a number of bytes");
            bool ok = false;
            const qlonglong n = text.toLongLong(&ok);
            if (!ok || n < 1)
                return QStringLiteral("--chunk needs a positive number of bytes, not \"%1\"").arg(text);
            options.chunk = qsizetype(n);
        } else if (arg == QLatin1String("--lang-dir")) {
            if (!value(options.langDir) || options.langDir.isEmpty())
                return QStringLiteral("--lang-dir needs a folder");
        } else if (arg == QLatin1String("--save-history")) {
            if (!value(options.saveHistory) || options.saveHistory.isEmpty())
                return QStringLiteral("--save-history needs a file name");
        } else if (arg.startsWith(QLatin1String("--")) && arg != QLatin1String("-")) {
            return QStringLiteral("unknown option \"%1\"").arg(arg);
        } else if (fileGiven) {
            return QStringLiteral("only one input file may be given");
        } else {
            options.file = arg;
            fileGiven = true;
        }
    }
    if (!fileGiven)
        return QStringLiteral("no input file given (use - for standard input)");
    options.lang = CliCommand::language();
    if (!options.saveHistory.isEmpty() && !QFileInfo(QFileInfo(options.saveHistory).absolutePath()).isDir())
        return QStringLiteral("the folder of %1 does not exist").arg(options.saveHistory);
    return QString();
}

std::optional<QByteArray> readInput(const QString& fileName, QString& error)
{
    QFile file;
    if (fileName == QLatin1String("-")) {
        if (!file.open(stdin, QIODevice::ReadOnly)) {
            error = QStringLiteral("cannot read standard input: %1").arg(file.errorString());
            return std::nullopt;
        }
    } else {
        if (QFileInfo(fileName).isDir()) {
            error = QStringLiteral("cannot read %1: it is a folder").arg(fileName);
            return std::nullopt;
        }
        file.setFileName(fileName);
        if (!file.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("cannot read %1: %2").arg(fileName, file.errorString());
            return std::nullopt;
        }
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = QStringLiteral("cannot read %1: %2").arg(fileName, file.errorString());
        return std::nullopt;
    }
    return bytes;
}

QString monitorLine(const TMonitorTrame& m)
{
    return QStringLiteral("{\"kind\":\"monitor\",\"nTimer\":%1,\"nSN\":%2,\"nMastressType\":%3,\"nMastressSN\":%4,"
                          "\"dPression\":%5,\"dpressureSet\":%6,\"nAngle\":%7,\"nMode\":%8,\"nAlarm\":%9,")
               .arg(m.nTimer)
               .arg(m.nSN)
               .arg(m.nMastressType)
               .arg(m.nMastressSN)
               .arg(jsonPressure(m.dPression), jsonPressure(m.dpressureSet))
               .arg(m.nAngle)
               .arg(int(m.nMode))
               .arg(int(m.nAlarm)) +
           QStringLiteral("\"nPompe\":%1,\"nDistributeur\":%2,\"mode\":%3,\"alarm\":%4}")
               .arg(m.nPompe)
               .arg(m.nDistributeur)
               .arg(jsonString(ModeStr(m.nMode)), jsonString(AlarmStr(m.nAlarm)));
}

QString headerLine(const THistoryHeader& header)
{
    QStringList values;
    for (const long double value : header)
        values << jsonNumber(value);
    return QStringLiteral("{\"kind\":\"header\",\"values\":[%1]}").arg(values.join(u','));
}

QString eventLine(const THistoryTrame& h, int32_t count)
{
    return QStringLiteral("{\"kind\":\"event\",\"EventTime\":%1,\"EventType\":%2,\"EventValue\":%3,\"usedTime\":%4,"
                          "\"usedTimeSinceService\":%5,\"logNumber\":%6,\"eventId\":%7,\"count\":%8}")
        .arg(h.EventTime)
        .arg(h.EventType)
        .arg(h.EventValue)
        .arg(h.usedTime)
        .arg(h.usedTimeSinceService)
        .arg(h.logNumber)
        .arg(jsonString(h.eventIdText()))
        .arg(count);
}

int decode(const QStringList& args)
{
    Options options;
    const QString argumentError = parseArguments(args, options);
    if (!argumentError.isEmpty())
        return CliCommand::usageError(
            QStringLiteral("decode: %1; usage: brevion-cli %2").arg(argumentError, QLatin1String(kUsage)));

    // Without --lang-dir the texts come from lang/ beside the program, loaded at start.
    if (!options.langDir.isEmpty()) {
        const QString misc = QDir(options.langDir).filePath(options.lang + QStringLiteral("/misc.ini"));
        if (!QFileInfo(misc).isFile())
            return CliCommand::usageError(QStringLiteral("decode: no language file %1").arg(misc));
        MiscCatalog::load(misc);
    }

    QString error;
    std::optional<QByteArray> input = readInput(options.file, error);
    if (!input)
        return CliCommand::usageError(QStringLiteral("decode: %1").arg(error));
    if (options.hex) {
        input = parseHex(*input, error);
        if (!input)
            return CliCommand::usageError(
                QStringLiteral("decode: %1 is not a hexadecimal text: %2")
                    .arg(options.file == QLatin1String("-") ? QStringLiteral("standard input") : options.file, error));
    }

    TKelmor kelmor;
    HistoryCollector history;
    kelmor.OnMonitorTrameReceived = [](const TMonitorTrame& m) { CliCommand::out(monitorLine(m)); };
    kelmor.OnHistoryHeaderReceived = [&history](const THistoryHeader& header) {
        CliCommand::out(headerLine(header));
        history.onHeader(header);
    };
    kelmor.OnHistoryTrameReceived = [&kelmor, &history](const THistoryTrame& h) {
        CliCommand::out(eventLine(h, kelmor.HistoryLogCounter()));
        history.onEvent(h);
    };

    const QByteArray& bytes = *input;
    // PushData takes an int: larger inputs go in blocks of at most 1 GiB.
    const qsizetype whole = qBound<qsizetype>(1, bytes.size(), qsizetype(1) << 30);
    const qsizetype chunk = options.chunk > 0 ? qMin(options.chunk, qsizetype(1) << 30) : whole;
    for (qsizetype at = 0; at < bytes.size(); at += chunk) {
        const qsizetype size = qMin(chunk, bytes.size() - at);
        kelmor.PushData(reinterpret_cast<const uint8_t*>(bytes.constData() + at), int(size));
        kelmor.EvalTrame();
    }
    CliCommand::out(QStringLiteral("{\"kind\":\"summary\",\"frames\":%1,\"errors\":%2,\"pending\":%3}")
                        .arg(kelmor.NbTrame())
                        .arg(kelmor.NbErrTrame())
                        .arg(qulonglong(kelmor.PendingSize())));

    if (!options.saveHistory.isEmpty()) {
        if (!history.lastComplete)
            return CliCommand::fail(CliCommand::ExitRefused, QStringLiteral("decode"),
                                    QStringLiteral("no complete history upload in the capture; nothing saved"));
        try {
            SaveHistory(options.saveHistory, history.lastComplete->second, history.lastComplete->first);
        } catch (const TFileError& e) {
            return CliCommand::usageError(QStringLiteral("decode: %1").arg(e.message()));
        }
        CliCommand::err(QStringLiteral("decode: history of %1 events saved to %2")
                            .arg(history.lastComplete->second.size())
                            .arg(options.saveHistory));
    }
    return 0;
}

int decodeSafely(const QStringList& args)
{
    try {
        return decode(args);
    } catch (const std::exception& e) {
        return CliCommand::usageError(QStringLiteral("decode: %1").arg(QString::fromLocal8Bit(e.what())));
    }
}

const CliCommand::Registrar registrar("decode", kHelp, decodeSafely);

} // namespace
