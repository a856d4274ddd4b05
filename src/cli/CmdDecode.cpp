// brevion-cli decode: runs a captured pump stream through the frame decoder and
// prints one JSON object per record, then a summary.
#include "CliCommand.h"
#include "CliText.h"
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
constexpr CliCommand::Help kHelp{kUsage, "DecodeBrief", "DecodeSummary", "DecodeOptions"};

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
    // `header` and `events` belong to the upload being collected. An `expected` of -1 means no
    // upload is open, and events are then ignored.
    THistoryHeader header{};
    THistoryList events;
    qsizetype expected = -1;
    std::optional<std::pair<THistoryHeader, THistoryList>> lastComplete;

    void onHeader(const THistoryHeader& h)
    {
        header = h;
        events.clear();
        // Entry 9 of the header is the announced event count. A value outside 0–65535 leaves
        // `expected` at -1, so events are dropped until a valid header arrives.
        expected = h[9] >= 0 && h[9] <= 65535 ? qsizetype(h[9]) : -1;
        // Checking here completes at once a header that announces zero events.
        checkComplete();
    }
    void onEvent(const THistoryTrame& e)
    {
        // Events beyond the announced count are dropped, so a finished upload is not overwritten
        // by later events before the next header.
        if (expected < 0 || events.size() >= expected)
            return;
        events.append(e);
        checkComplete();
    }
    void checkComplete()
    {
        // Each completion replaces the previous one, so after the whole stream only the last
        // complete upload is kept. An upload left unfinished later does not replace it.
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
        // `FOffset` and the pending half-byte survive between calls, so error offsets count from
        // the start of the whole input, and a pair may be split across two blocks.
        for (qsizetype i = 0; i < size; ++i, ++FOffset) {
            const char c = text[i];
            // White space ends a group of digits. A pair split by white space, as in "A B", is
            // therefore reported as an odd group.
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
                if (!endGroup(error))
                    return false;
                // The next group starts at the character after this white space.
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
                error = T("DecodeNotHexDigit", FOffset);
                return false;
            }
            // `FHigh` is -1 when no high digit is pending. For example, '1' then 'f' gives the
            // byte 0x1F.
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
        // A high digit still pending when a group ends means the group had an odd number of
        // digits. For "abc " the byte AB is appended, and the error gives the offset where the
        // group started.
        if (FHigh < 0)
            return true;
        error = T("DecodeOddDigits", FGroupStart);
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
        // The helper moves `i` past the value it takes, so the value is not read again as an
        // argument. It returns false when the option is the last argument.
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
                return T("DecodeChunkNeeded");
            bool ok = false;
            const qlonglong n = text.toLongLong(&ok);
            // `--chunk` must be a whole number of at least 1.
            if (!ok || n < 1)
                return T("DecodeChunkBad", text);
            options.chunk = qsizetype(n);
        } else if (arg == QLatin1String("--lang-dir")) {
            if (!value(options.langDir) || options.langDir.isEmpty())
                return T("DecodeLangDirNeeded");
        } else if (arg == QLatin1String("--save-history")) {
            if (!value(options.saveHistory) || options.saveHistory.isEmpty())
                return T("DecodeSaveHistoryNeeded");
        } else if (arg.startsWith(QLatin1String("--")) && arg != QLatin1String("-")) {
            return T("UnknownOption", arg);
        } else if (fileGiven) {
            return T("DecodeOneFile");
        } else {
            options.file = arg;
            fileGiven = true;
        }
    }
    if (!fileGiven)
        return T("DecodeNoFile");
    options.lang = CliCommand::language();
    // Only the folder of the history target must already exist. This is checked before any input
    // is read.
    if (!options.saveHistory.isEmpty() && !QFileInfo(QFileInfo(options.saveHistory).absolutePath()).isDir())
        return T("FolderMissing", options.saveHistory);
    return QString();
}

// Opens the input: a file, or standard input for "-". False with `error` set.
bool openInput(QFile& file, const QString& fileName, QString& error)
{
    if (fileName == QLatin1String("-")) {
        // Standard input is opened unbuffered, like the file below, so that the reads are done in
        // blocks of the chosen size.
        if (!file.open(stdin, QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            error = T("CannotReadStdin", CliText::core(file.errorString()));
            return false;
        }
        return true;
    }
    // A folder is rejected explicitly, so it gets its own message instead of a generic open error.
    if (QFileInfo(fileName).isDir()) {
        error = T("CannotReadFolder", fileName);
        return false;
    }
    file.setFileName(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        error = T("CannotReadWhy", fileName, CliText::core(file.errorString()));
        return false;
    }
    return true;
}

int decode(const QStringList& args)
{
    Options options;
    const QString argumentError = parseArguments(args, options);
    if (!argumentError.isEmpty())
        return CliCommand::fail(CliCommand::ExitUsage, QStringLiteral("decode"),
                                argumentError + T("UsageSuffix", kUsage));

    // Without --lang-dir the texts come from lang/ beside the program, loaded at start.
    if (!options.langDir.isEmpty()) {
        // The catalogue is looked for at DIR/<language>/misc.ini. For example, `--lang-dir texts`
        // with language fr gives texts/fr/misc.ini.
        const QString misc = QDir(options.langDir).filePath(options.lang + QStringLiteral("/misc.ini"));
        if (!QFileInfo(misc).isFile())
            return CliCommand::fail(CliCommand::ExitUsage, QStringLiteral("decode"), T("DecodeNoLangFile", misc));
        MiscCatalog::load(misc);
    }

    QString error;
    QFile input;
    if (!openInput(input, options.file, error))
        return CliCommand::fail(CliCommand::ExitUsage, QStringLiteral("decode"), error);
    const QString inputName = options.file == QLatin1String("-") ? T("StandardInput") : options.file;

    TJsonLineWriter writer(stdout);
    TKelmor kelmor;
    HistoryCollector history;
    // All callbacks are set before any data is pushed, so no decoded record is missed.
    kelmor.OnMonitorTrameReceived = [&writer](const TMonitorTrame& m) { writer.monitor(m); };
    kelmor.OnHistoryHeaderReceived = [&writer, &history](const THistoryHeader& header) {
        writer.header(header);
        history.onHeader(header);
    };
    kelmor.OnHistoryTrameReceived = [&kelmor, &writer, &history](const THistoryTrame& h) {
        // The event line is given the decoder's history counter as it stands when the event is
        // decoded.
        writer.event(h, kelmor.HistoryLogCounter());
        history.onEvent(h);
    };
    const auto feed = [&kelmor, &options](const QByteArray& bytes) {
        // With `--chunk` 3, ten bytes are pushed as 3, 3, 3 and 1, and frames are evaluated after
        // each push. Without it, each block is pushed in one call. An empty `bytes` never enters
        // the loop.
        const qsizetype step = options.chunk > 0 ? options.chunk : bytes.size();
        for (qsizetype at = 0; at < bytes.size(); at += step) {
            kelmor.PushData(reinterpret_cast<const uint8_t*>(bytes.constData() + at),
                            int(qMin(step, bytes.size() - at)));
            kelmor.EvalTrame();
        }
    };

    // The input is read a block at a time, so memory stays flat whatever its size.
    constexpr qint64 kBlock = 256 * 1024;
    // One buffer is reused for every read.
    QByteArray block(kBlock, Qt::Uninitialized);
    QByteArray bytes;
    THexStream hex;
    for (;;) {
        const qint64 got = input.read(block.data(), kBlock);
        if (got < 0) {
            // Records already written are flushed before failing, so output produced so far is
            // kept.
            writer.flush();
            return CliCommand::fail(CliCommand::ExitUsage, QStringLiteral("decode"),
                                    T("CannotReadWhy", inputName, CliText::core(input.errorString())));
        }
        if (got == 0)
            break;
        if (options.hex) {
            // Decoded bytes are cleared for each block, while any half-byte still pending stays
            // inside `hex`.
            bytes.clear();
            if (!hex.feed(block.constData(), got, bytes, error)) {
                writer.flush();
                return CliCommand::fail(CliCommand::ExitUsage, QStringLiteral("decode"),
                                        T("DecodeNotHexText", inputName, error));
            }
            feed(bytes);
        } else {
            // `fromRawData` wraps the buffer without copying it. This works because `block` is not
            // written again until `feed` has returned.
            feed(QByteArray::fromRawData(block.constData(), got));
        }
    }
    // `finish` catches a final group with an odd number of digits, which no white space closed.
    if (options.hex && !hex.finish(error)) {
        writer.flush();
        return CliCommand::fail(CliCommand::ExitUsage, QStringLiteral("decode"),
                                T("DecodeNotHexText", inputName, error));
    }
    // The summary gives the frame count, the error count and the number of bytes still waiting in
    // the decoder.
    writer.summary(kelmor.NbTrame(), kelmor.NbErrTrame(), qulonglong(kelmor.PendingSize()));
    // If the output cannot be written, the command fails with the refused exit code instead of
    // returning 0.
    if (!writer.flush()) {
        return CliCommand::fail(CliCommand::ExitRefused, QStringLiteral("decode"), T("DecodeCannotWrite"));
    }

    // The history is saved only after the whole input has been decoded, from the last complete
    // upload.
    if (!options.saveHistory.isEmpty()) {
        if (!history.lastComplete)
            return CliCommand::fail(CliCommand::ExitRefused, QStringLiteral("decode"), T("DecodeNoHistory"));
        try {
            SaveHistory(options.saveHistory, history.lastComplete->second, history.lastComplete->first);
        } catch (const TFileError& e) {
            return CliCommand::fail(CliCommand::ExitUsage, QStringLiteral("decode"), CliText::core(e.message()));
        }
        CliCommand::err(
            T("Prefix", "decode", T("DecodeHistorySaved", history.lastComplete->second.size(), options.saveHistory)));
    }
    return 0;
}

// `decodeSafely` is the function registered. Any `std::exception` that escapes `decode` becomes a
// usage failure with its message.
int decodeSafely(const QStringList& args)
{
    try {
        return decode(args);
    } catch (const std::exception& e) {
        return CliCommand::fail(CliCommand::ExitUsage, QStringLiteral("decode"),
                                CliText::core(QString::fromLocal8Bit(e.what())));
    }
}

const CliCommand::Registrar registrar("decode", kHelp, decodeSafely);

} // namespace
