// brevion-cli decode: runs a captured pump stream through the frame decoder and
// prints one JSON object per record, then a summary.
#include "CliCommand.h"
#include "FileIo.h"
#include "JsonLines.h"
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
    qsizetype chunk = 0; // bytes per decoder call; 0: each block as read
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

// Turns a text of hexadecimal byte pairs separated by any white space into bytes,
// a block at a time: a pair may straddle two blocks.
class THexStream
{
public:
    // Appends the bytes of `text` to `bytes`; false with `error` set when a
    // character is not hexadecimal (its offset in the whole input is given).
    bool feed(const char* text, qsizetype size, QByteArray& bytes, QString& error)
    {
        for (qsizetype i = 0; i < size; ++i, ++FOffset) {
            const char c = text[i];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
                if (!endGroup(error))
                    return false;
                FGroupStart = FOffset + 1;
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
                error = QStringLiteral("not a hexadecimal digit at offset %1").arg(FOffset);
                return false;
            }
            if (FHigh < 0) {
                FHigh = digit;
            } else {
                bytes.append(char((FHigh << 4) | digit));
                FHigh = -1;
            }
        }
        return true;
    }
    // The end of the input ends the last group.
    bool finish(QString& error) { return endGroup(error); }

private:
    bool endGroup(QString& error)
    {
        if (FHigh < 0)
            return true;
        error = QStringLiteral("odd number of hexadecimal digits in the group at offset %1").arg(FGroupStart);
        return false;
    }
    int FHigh = -1;
    qint64 FOffset = 0;
    qint64 FGroupStart = 0;
};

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

// Opens the input: a file, or standard input for "-". False with `error` set.
bool openInput(QFile& file, const QString& fileName, QString& error)
{
    if (fileName == QLatin1String("-")) {
        if (!file.open(stdin, QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            error = QStringLiteral("cannot read standard input: %1").arg(file.errorString());
            return false;
        }
        return true;
    }
    if (QFileInfo(fileName).isDir()) {
        error = QStringLiteral("cannot read %1: it is a folder").arg(fileName);
        return false;
    }
    file.setFileName(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        error = QStringLiteral("cannot read %1: %2").arg(fileName, file.errorString());
        return false;
    }
    return true;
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
    QFile input;
    if (!openInput(input, options.file, error))
        return CliCommand::usageError(QStringLiteral("decode: %1").arg(error));
    const QString inputName = options.file == QLatin1String("-") ? QStringLiteral("standard input") : options.file;

    TJsonLineWriter writer(stdout);
    TKelmor kelmor;
    HistoryCollector history;
    kelmor.OnMonitorTrameReceived = [&writer](const TMonitorTrame& m) { writer.monitor(m); };
    kelmor.OnHistoryHeaderReceived = [&writer, &history](const THistoryHeader& header) {
        writer.header(header);
        history.onHeader(header);
    };
    kelmor.OnHistoryTrameReceived = [&kelmor, &writer, &history](const THistoryTrame& h) {
        writer.event(h, kelmor.HistoryLogCounter());
        history.onEvent(h);
    };
    const auto feed = [&kelmor, &options](const QByteArray& bytes) {
        const qsizetype step = options.chunk > 0 ? options.chunk : bytes.size();
        for (qsizetype at = 0; at < bytes.size(); at += step) {
            kelmor.PushData(reinterpret_cast<const uint8_t*>(bytes.constData() + at),
                            int(qMin(step, bytes.size() - at)));
            kelmor.EvalTrame();
        }
    };

    // The input is read a block at a time, so memory stays flat whatever its size.
    constexpr qint64 kBlock = 256 * 1024;
    QByteArray block(kBlock, Qt::Uninitialized);
    QByteArray bytes;
    THexStream hex;
    for (;;) {
        const qint64 got = input.read(block.data(), kBlock);
        if (got < 0) {
            writer.flush();
            return CliCommand::usageError(
                QStringLiteral("decode: cannot read %1: %2").arg(inputName, input.errorString()));
        }
        if (got == 0)
            break;
        if (options.hex) {
            bytes.clear();
            if (!hex.feed(block.constData(), got, bytes, error)) {
                writer.flush();
                return CliCommand::usageError(
                    QStringLiteral("decode: %1 is not a hexadecimal text: %2").arg(inputName, error));
            }
            feed(bytes);
        } else {
            feed(QByteArray::fromRawData(block.constData(), got));
        }
    }
    if (options.hex && !hex.finish(error)) {
        writer.flush();
        return CliCommand::usageError(QStringLiteral("decode: %1 is not a hexadecimal text: %2").arg(inputName, error));
    }
    writer.summary(kelmor.NbTrame(), kelmor.NbErrTrame(), qulonglong(kelmor.PendingSize()));
    if (!writer.flush()) {
        CliCommand::err(QStringLiteral("decode: cannot write the output"));
        return CliCommand::ExitRefused;
    }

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
