// brevion-cli params: reads a parameter table from the pump into a parameter
// file, writes a parameter file's table into the pump (and reads it back), or
// shows what a write would change.
#include "CliCommand.h"
#include "DeviceSession.h"
#include "Interrupt.h"
#include "KelmorTest.h"
#include "Maintenance.h"
#include "ParamFile.h"
#include "TextCodec.h"

#include <QFileInfo>
#include <QSaveFile>

namespace {

constexpr const char* kUsage =
    "params read|write|diff --device ADDRESS --nature compressor|mattress --file F [--template T] [--verify]";
constexpr CliCommand::Help kHelp{
    kUsage, "read, write or compare the pump's parameter tables",
    "Reads the pump's compressor or mattress parameter table into a parameter file, writes one into it, or shows "
    "what a write would change. A file the loader refuses exits 2 with its line and the reason; a value that did "
    "not stick after --verify exits 1.",
    "  read|write|diff   read from the pump into F, write F into the pump, or compare F with the pump\n"
    "                    (diff writes nothing: position, name, address, pump value and file value of each\n"
    "                    parameter that differs; the entries the pump keeps and the checksum are shown as\n"
    "                    the write would send them)\n"
    "  --device ADDRESS  the pump (brevion-cli --help lists the address forms)\n"
    "  --nature N        compressor or mattress\n"
    "  --file F          the parameter file\n"
    "  --template T      read only: the parameter file giving the names and addresses to read\n"
    "  --verify          write only: read every address back after the write; exit 1 naming each address\n"
    "                    (and parameter) whose value did not stick"};

QString rowText(const Maintenance::TParamRow& row)
{
    return QStringLiteral("%1\t%2\t%3\t%4\t%5")
        .arg(row.Position)
        .arg(row.Name)
        .arg(row.Address)
        .arg(row.PumpValue)
        .arg(row.FileValue);
}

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
    const QStringList actions{QStringLiteral("read"), QStringLiteral("write"), QStringLiteral("diff")};
    if (args.isEmpty() || !actions.contains(args.first()))
        return CliCommand::usageError(
            QStringLiteral("params: read, write or diff first; usage: brevion-cli %1").arg(kUsage));
    const QString action = args.takeFirst();
    const bool read = action == QLatin1String("read");
    const bool diff = action == QLatin1String("diff");
    const bool verify = args.removeAll(QStringLiteral("--verify")) > 0;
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
    if (error.isEmpty() && verify && action != QLatin1String("write"))
        error = QStringLiteral("--verify only goes with write");
    if (error.isEmpty() && !args.isEmpty())
        error = QStringLiteral("unexpected \"%1\"").arg(args.first());
    if (!error.isEmpty())
        return CliCommand::usageError(QStringLiteral("params: %1; usage: brevion-cli %2").arg(error, kUsage));
    const eNature nature = natureText == QLatin1String("compressor") ? eCompresseur : eSupport;

    TParamFile table(nature);
    if (read) {
        if (!layoutFor(nature, templateFile, table, error))
            return CliCommand::usageError(QStringLiteral("params: ") + error);
    } else if (!Maintenance::loadParamFile(table, fileName, error)) {
        // The line and the reason, so the file can be mended.
        return CliCommand::usageError(QStringLiteral("params: %1: %2").arg(fileName, error));
    }

    TDeviceSession session;
    if (!session.open(address, error))
        return CliCommand::fail(session.openFailure(), QStringLiteral("params"), error);
    TKelmorTest& engine = session.engine();
    TInterruptGuard interrupt([&engine] { engine.RequestTransferStop(); });
    CliCommand::TProgress progress(QStringLiteral("params"));
    const auto readProgress = [&progress](int done, int total) {
        progress.update(done * 100 / total);
        return !TInterruptGuard::requested();
    };
    if (diff) {
        QList<int> pump;
        if (!Maintenance::readTable(engine, table, pump, error, readProgress)) {
            progress.finish();
            if (TInterruptGuard::requested())
                return CliCommand::fail(CliCommand::ExitInterrupted, QStringLiteral("params"),
                                        QStringLiteral("interrupted (%1)").arg(TInterruptGuard::signalName()));
            return CliCommand::fail(CliCommand::ExitUnreachable, QStringLiteral("params"), error);
        }
        const auto rows = Maintenance::compareTable(Maintenance::tableToWrite(table, pump), pump);
        const auto changed = Maintenance::differences(rows);
        if (!changed.isEmpty())
            CliCommand::out(QStringLiteral("position\tname\taddress\tpump\tfile"));
        for (const auto& row : changed)
            CliCommand::out(rowText(row));
        CliCommand::out(QStringLiteral("params: %1 of %2 %3 parameters differ from %4 (%5 unchanged not shown)")
                            .arg(changed.size())
                            .arg(rows.size())
                            .arg(natureText, fileName)
                            .arg(rows.size() - changed.size()));
        return CliCommand::ExitDone;
    }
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
        progress.update(100);
        if (verify) {
            CliCommand::TProgress check(QStringLiteral("verify"));
            QList<Maintenance::TParamRow> mismatches;
            if (!Maintenance::verifyWrite(engine, table, mismatches, error, [&check](int done, int total) {
                    check.update(done * 100 / total);
                    return true;
                })) {
                check.finish();
                session.logChange(what, QStringLiteral("ECHEC (relecture : %1)").arg(error));
                return CliCommand::fail(CliCommand::ExitRefused, QStringLiteral("params"),
                                        QStringLiteral("written, but the read-back failed: %1").arg(error));
            }
            if (!mismatches.isEmpty()) {
                QStringList names;
                for (const auto& row : mismatches) {
                    CliCommand::err(QStringLiteral("params: address %1 (%2): wrote %3, the pump holds %4")
                                        .arg(row.Address)
                                        .arg(row.Name)
                                        .arg(row.FileValue)
                                        .arg(row.PumpValue));
                    names.append(QStringLiteral("%1 (%2)").arg(row.Name).arg(row.Address));
                }
                session.logChange(what, QStringLiteral("ECHEC (valeurs non retenues : %1)").arg(names.join(", ")));
                return CliCommand::fail(CliCommand::ExitRefused, QStringLiteral("params"),
                                        QStringLiteral("%1 value(s) did not stick").arg(mismatches.size()));
            }
        }
        session.logChange(what, verify ? QStringLiteral("OK (relu)") : QStringLiteral("OK"));
        CliCommand::out(QStringLiteral("params: %1 %2 parameters written%3")
                            .arg(TParamFile::checksumPosition(nature) + 1)
                            .arg(natureText, verify ? QStringLiteral(" and read back") : QString()));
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
