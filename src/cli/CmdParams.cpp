// brevion-cli params: reads a parameter table from the pump into a parameter
// file, or writes a parameter file's table into the pump.
#include "CliCommand.h"
#include "DeviceSession.h"
#include "Interrupt.h"
#include "KelmorTest.h"
#include "ParamFile.h"
#include "TextCodec.h"

#include <QFileInfo>
#include <QSaveFile>

namespace {

constexpr const char* kUsage =
    "params read|write --device ADDRESS --nature compressor|mattress --file F [--template T]";
constexpr CliCommand::Help kHelp{
    kUsage, "read or write the pump's parameter tables",
    "Reads the pump's compressor or mattress parameter table into a parameter file, or writes one into it.",
    "  read|write        read from the pump into F, or write F into the pump\n"
    "  --device ADDRESS  the pump (brevion-cli --help lists the address forms)\n"
    "  --nature N        compressor or mattress\n"
    "  --file F          the parameter file\n"
    "  --template T      read only: the parameter file giving the names and addresses to read"};

// The table layout for a read: the template's entries, or addresses 0..N.
bool layoutFor(eNature nature, const QString& templateFile, TParamFile& table, QString& error)
{
    if (!templateFile.isEmpty()) {
        try {
            table.setFileName(templateFile);
        } catch (const TParamFileError& e) {
            error = QStringLiteral("%1: %2").arg(templateFile, e.message().replace(QLatin1String("\r\n"), " "));
            return false;
        }
        return true;
    }
    for (int address = 0; address <= TParamFile::checksumPosition(nature); ++address) {
        TParam param;
        param.ParamName = QStringLiteral("Param%1").arg(address);
        param.Address = address;
        table.Params().append(param);
    }
    return true;
}

bool saveTable(const QString& fileName, const TParamFile& table, QString& error)
{
    QStringList lines{QStringLiteral("Nom;Adresse;Valeur")};
    for (const TParam& p : table.Params())
        lines.append(QStringLiteral("%1;%2;%3").arg(p.ParamName).arg(p.Address).arg(p.Default));
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    file.write(TextCodec::ansiLines(lines));
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

int params(QStringList args)
{
    if (args.isEmpty() || (args.first() != QLatin1String("read") && args.first() != QLatin1String("write")))
        return CliCommand::usageError(QStringLiteral("params: read or write first; usage: brevion-cli %1").arg(kUsage));
    const bool read = args.takeFirst() == QLatin1String("read");
    QString address, natureText, fileName, templateFile;
    QString error = TDeviceSession::takeDevice(args, address);
    if (error.isEmpty() && !TDeviceSession::takeOption(args, QStringLiteral("--nature"), natureText))
        error = QStringLiteral("--nature needs compressor or mattress");
    if (error.isEmpty() && natureText != QLatin1String("compressor") && natureText != QLatin1String("mattress"))
        error = QStringLiteral("--nature is compressor or mattress");
    if (error.isEmpty() &&
        (!TDeviceSession::takeOption(args, QStringLiteral("--file"), fileName) || fileName.isEmpty()))
        error = QStringLiteral("--file F is required");
    if (error.isEmpty() && !TDeviceSession::takeOption(args, QStringLiteral("--template"), templateFile))
        error = QStringLiteral("--template needs a file");
    if (error.isEmpty() && !read && !templateFile.isEmpty())
        error = QStringLiteral("--template only goes with read");
    if (error.isEmpty() && !args.isEmpty())
        error = QStringLiteral("unexpected \"%1\"").arg(args.first());
    if (!error.isEmpty())
        return CliCommand::usageError(QStringLiteral("params: %1; usage: brevion-cli %2").arg(error, kUsage));
    const eNature nature = natureText == QLatin1String("compressor") ? eCompresseur : eSupport;

    TParamFile table(nature);
    if (read) {
        if (!layoutFor(nature, templateFile, table, error))
            return CliCommand::usageError(QStringLiteral("params: ") + error);
    } else {
        try {
            TParamFile check(nature);
            check.setFileName(fileName);
        } catch (const TParamFileError& e) {
            return CliCommand::usageError(
                QStringLiteral("params: %1: %2").arg(fileName, e.message().replace(QLatin1String("\r\n"), " ")));
        }
    }

    TDeviceSession session;
    if (!session.open(address, error))
        return CliCommand::fail(CliCommand::ExitUnreachable, QStringLiteral("params"), error);
    TKelmorTest& engine = session.engine();
    TInterruptGuard interrupt([&engine] { engine.RequestTransferStop(); });
    CliCommand::TProgress progress(QStringLiteral("params"));
    if (!read) {
        const QString what =
            QStringLiteral("écriture des paramètres %1 depuis %2")
                .arg(nature == eCompresseur ? QStringLiteral("compresseur") : QStringLiteral("support"),
                     QFileInfo(fileName).absoluteFilePath());
        // Each parameter read first (and the version read) and each one written reports once.
        const int total = TParamFile::checksumPosition(nature) + 1 + (nature == eCompresseur ? 5 : 3);
        int written = 0;
        engine.OnParamUpdated = [&](const TParam&) { progress.update(qMin(99, ++written * 100 / total)); };
        progress.update(0);
        const bool done = nature == eCompresseur ? engine.UpdateCompressorParameters(fileName)
                                                 : engine.UpdateMastressParameters(fileName);
        engine.OnParamUpdated = nullptr;
        if (!done)
            progress.finish();
        if (!done && TInterruptGuard::requested()) {
            session.logChange(what, QStringLiteral("INTERROMPU (%1)").arg(engine.LastError()));
            return CliCommand::fail(CliCommand::ExitInterrupted, QStringLiteral("params"),
                                    QStringLiteral("interrupted (%1) before the first write: the pump is unchanged")
                                        .arg(QLatin1String(TInterruptGuard::signalName())));
        }
        if (!done) {
            session.logChange(what, QStringLiteral("ECHEC (%1)").arg(engine.LastError()));
            return CliCommand::fail(CliCommand::ExitRefused, QStringLiteral("params"),
                                    QStringLiteral("the pump refused or did not answer: %1").arg(engine.LastError()));
        }
        session.logChange(what, QStringLiteral("OK"));
        progress.update(100);
        CliCommand::out(QStringLiteral("params: %1 %2 parameters written")
                            .arg(TParamFile::checksumPosition(nature) + 1)
                            .arg(natureText));
        if (TInterruptGuard::requested()) {
            // The table was being written: it was finished rather than left half done.
            CliCommand::err(QStringLiteral("params: interrupted (%1) after the table was complete")
                                .arg(TInterruptGuard::signalName()));
            return CliCommand::ExitInterrupted;
        }
        return CliCommand::ExitDone;
    }
    engine.Mode = eRead;
    const qsizetype count = table.Params().size();
    for (qsizetype i = 0; i < count; ++i) {
        if (TInterruptGuard::requested()) {
            progress.finish();
            return CliCommand::fail(CliCommand::ExitInterrupted, QStringLiteral("params"),
                                    QStringLiteral("interrupted (%1): %2 not written")
                                        .arg(QLatin1String(TInterruptGuard::signalName()), fileName));
        }
        const int value = nature == eCompresseur ? engine.ReadParamComp(int(i), table.Params()[i])
                                                 : engine.ReadParamSupport(int(i), table);
        if (value == -1) {
            progress.finish();
            return CliCommand::fail(CliCommand::ExitRefused, QStringLiteral("params"),
                                    QStringLiteral("the pump did not answer for %1").arg(table.Params()[i].ParamName));
        }
        progress.update(int((i + 1) * 100 / count));
    }
    // The checksum entry is rewritten over the file's range, so the file loads again.
    const int position = TParamFile::checksumPosition(nature);
    if (table.Params().size() > position)
        table.Params()[position].Default =
            TParamFile::crc_Table(table.Params(), TParamFile::fileChecksumStart(nature), position);
    if (!saveTable(fileName, table, error))
        return CliCommand::usageError(QStringLiteral("params: cannot write %1: %2").arg(fileName, error));
    CliCommand::out(QStringLiteral("params: %1 %2 parameters read into %3").arg(count).arg(natureText, fileName));
    return 0;
}

const CliCommand::Registrar registrar("params", kHelp, params);

} // namespace
