// brevion-cli params: reads a parameter table from the pump into a parameter
// file, writes a parameter file's table into the pump (and reads it back), or
// shows what a write would change.
#include "CliCommand.h"
#include "CliText.h"
#include "DeviceSession.h"
#include "Interrupt.h"
#include "KelmorTest.h"
#include "Maintenance.h"
#include "ParamFile.h"
#include "TextCodec.h"
#include "UpdateFiles.h"

#include <QFileInfo>
#include <QSaveFile>

namespace {

// Every usage error of params ends with this text through UsageSuffix. It is also the help's usage
// line, so both must change together when an option is added.
constexpr const char* kUsage =
    "params read|write|diff --device ADDRESS --nature compressor|mattress --file F [--template T] [--verify]";
constexpr CliCommand::Help kHelp{kUsage, "ParamsBrief", "ParamsSummary", "ParamsOptions"};
// This name prefixes each failure, progress and result line of the command. It is also the name
// given to the session for authorising, recording and logging a write.
const QString kName = QStringLiteral("params");

// Builds one tab-separated line of the diff listing: position, name, address, pump value, file
// value. The order must match the ParamsDiffColumns heading printed above it. For example, a row
// at position 3 for address 12 that holds 40 in the pump and 45 in the file prints as 3, name, 12,
// 40, 45.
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
    // A template gives the names and addresses of the entries to read. Its load errors can span
    // lines, so CRLF pairs are turned into spaces to keep the failure on one line.
    if (!templateFile.isEmpty()) {
        try {
            table.setFileName(templateFile);
        } catch (const TParamFileError& e) {
            error = T("Prefix", templateFile, CliText::core(e.message().replace(QLatin1String("\r\n"), " ")));
            return false;
        }
        return true;
    }
    // Without a template, the table has one entry per address from 0 up to and including the
    // checksum position, named Param0, Param1 and so on. A checksum position of 5 would give six
    // entries, Param0 to Param5.
    for (int address = 0; address <= TParamFile::checksumPosition(nature); ++address) {
        TParam param;
        param.ParamName = QStringLiteral("Param%1").arg(address);
        param.Address = address;
        table.Params().append(param);
    }
    return true;
}

// Writes a semicolon file with the header Nom;Adresse;Valeur, then one line per entry with its
// name, address and Default value. This is the layout that write and diff load back.
bool saveTable(const QString& fileName, const TParamFile& table, QString& error)
{
    QStringList lines{QStringLiteral("Nom;Adresse;Valeur")};
    for (const TParam& p : table.Params())
        lines.append(QStringLiteral("%1;%2;%3").arg(p.ParamName).arg(p.Address).arg(p.Default));
    // QSaveFile writes to a temporary file and replaces the target only on commit. A failed open,
    // write or commit therefore leaves any earlier file at that path as it was.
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

// The action must come first. The options may follow in any order; each one taken is removed, so
// whatever is left over is refused as unexpected.
int params(QStringList args)
{
    const QStringList actions{QStringLiteral("read"), QStringLiteral("write"), QStringLiteral("diff")};
    if (args.isEmpty() || !actions.contains(args.first()))
        return CliCommand::fail(CliCommand::ExitUsage, kName, T("ParamsActionFirst") + T("UsageSuffix", kUsage));
    const QString action = args.takeFirst();
    const bool read = action == QLatin1String("read");
    const bool diff = action == QLatin1String("diff");
    // removeAll returns the number removed, so --verify is accepted anywhere in the arguments and
    // any number of times.
    const bool verify = args.removeAll(QStringLiteral("--verify")) > 0;
    QString address, natureText, fileName, templateFile;
    QString error = TDeviceSession::takeDevice(args, address);
    // A failed take and any value other than compressor or mattress, an empty one included, give
    // the same message.
    if (error.isEmpty() && !TDeviceSession::takeOption(args, QStringLiteral("--nature"), natureText))
        error = T("ParamsNatureNeeded");
    if (error.isEmpty() && natureText != QLatin1String("compressor") && natureText != QLatin1String("mattress"))
        error = T("ParamsNatureNeeded");
    // All three actions need a non-empty file. A read creates it, while write and diff load it.
    if (error.isEmpty() &&
        (!TDeviceSession::takeOption(args, QStringLiteral("--file"), fileName) || fileName.isEmpty()))
        error = T("ParamsFileRequired");
    if (error.isEmpty() && !TDeviceSession::takeOption(args, QStringLiteral("--template"), templateFile))
        error = T("ParamsTemplateNeeded");
    // A template only lays out a table to read. For write and diff the table comes from the file
    // itself.
    if (error.isEmpty() && !read && !templateFile.isEmpty())
        error = T("ParamsTemplateReadOnly");
    if (error.isEmpty() && verify && action != QLatin1String("write"))
        error = T("ParamsVerifyWriteOnly");
    if (error.isEmpty() && !args.isEmpty())
        error = T("Unexpected", args.first());
    if (!error.isEmpty())
        return CliCommand::fail(CliCommand::ExitUsage, kName, error + T("UsageSuffix", kUsage));
    // mattress maps to eSupport; every later choice between the two natures tests against
    // eCompresseur.
    const eNature nature = natureText == QLatin1String("compressor") ? eCompresseur : eSupport;

    // For a read, the table gets its layout from layoutFor. Otherwise it is loaded from the file,
    // whose load error carries the line and reason.
    TParamFile table(nature);
    if (read) {
        if (!layoutFor(nature, templateFile, table, error))
            return CliCommand::fail(CliCommand::ExitUsage, kName, error);
    } else if (!Maintenance::loadParamFile(table, fileName, error)) {
        // The line and the reason, so the file can be mended.
        return CliCommand::fail(CliCommand::ExitUsage, kName, T("Prefix", fileName, CliText::core(error)));
    }
    // From the update folder, only what this account downloaded, unchanged since.
    QString unrecorded;
    // Only write and diff send or compare a file, so only they require it to be usable; a read
    // creates its file.
    if (!read && !Maintenance::usableFile(fileName, unrecorded))
        return CliCommand::fail(CliCommand::ExitRefused, kName,
                                T("UnrecordedUpdateFile", QFileInfo(fileName).fileName()));

    // The device is opened only after every argument and file check has passed, so bad input never
    // reaches the pump.
    TDeviceSession session;
    if (!session.open(address, error))
        return CliCommand::fail(session.openFailure(), kName, error);
    // Only a write changes the pump, so only a write asks for authorisation. A non-zero result is
    // the exit code of the refusal.
    if (!read && !diff)
        if (const int refused = session.authoriseChange(kName))
            return refused;
    TKelmorTest& engine = session.engine();
    // A signal does not end the process here. It asks the engine to stop its transfer, and each
    // loop and callback below tests requested() to stop at a clean point.
    TInterruptGuard interrupt([&engine] { engine.RequestTransferStop(); });
    CliCommand::TProgress progress(kName);
    // Turns a count into a percentage: 7 done of 28 gives 25. Returning false asks the read to
    // stop once a signal has arrived.
    const auto readProgress = [&progress](int done, int total) {
        progress.update(done * 100 / total);
        return !TInterruptGuard::requested();
    };
    // diff only reads. It compares the table a write would send, built from the file and the
    // pump's values, with what the pump holds, and lists only the rows that differ.
    if (diff) {
        QList<int> pump;
        if (!Maintenance::readTable(engine, table, pump, error, readProgress)) {
            progress.finish();
            if (TInterruptGuard::requested())
                return CliCommand::fail(CliCommand::ExitInterrupted, kName,
                                        T("Interrupted", TInterruptGuard::signalName()));
            return CliCommand::fail(CliCommand::ExitUnreachable, kName, CliText::core(error));
        }
        const auto rows = Maintenance::compareTable(Maintenance::tableToWrite(table, pump), pump);
        const auto changed = Maintenance::differences(rows);
        if (!changed.isEmpty())
            CliCommand::out(T("ParamsDiffColumns"));
        for (const auto& row : changed)
            CliCommand::out(rowText(row));
        // The summary gives the changed count, the row count, the file and the unchanged count.
        // For example, 40 rows with 3 changed report 37 unchanged.
        CliCommand::out(T("Prefix", kName,
                          T(nature == eCompresseur ? "ParamsDifferCompressor" : "ParamsDifferMattress", changed.size(),
                            rows.size(), fileName, rows.size() - changed.size())));
        return CliCommand::ExitDone;
    }
    if (!read) {
        // The French description is the log entry text for every outcome of this write:
        // interrupted, failed, mismatched or OK.
        const QString what =
            QStringLiteral("écriture des paramètres %1 depuis %2")
                .arg(nature == eCompresseur ? QStringLiteral("compresseur") : QStringLiteral("support"),
                     QFileInfo(fileName).absoluteFilePath());
        // The write is recorded with its kind, file and file version before the transfer starts.
        session.recordAs(kName,
                         nature == eCompresseur ? QStringLiteral("compressorParams") : QStringLiteral("mattressParams"),
                         fileName, getUpdateFileVersion(fileName));
        // Each parameter read first (and the version read) and each one written reports once.
        const int total = TParamFile::checksumPosition(nature) + 1 + (nature == eCompresseur ? 5 : 3);
        int written = 0;
        // Progress is capped at 99, so 100 appears only after the engine reports success. For
        // example, 36 of 36 reports still shows 99.
        engine.OnParamUpdated = [&](const TParam&) { progress.update(qMin(99, ++written * 100 / total)); };
        progress.update(0);
        const bool done = nature == eCompresseur ? engine.UpdateCompressorParameters(fileName)
                                                 : engine.UpdateMastressParameters(fileName);
        // The callback captures locals of this call by reference, so it is cleared before they can
        // go out of scope.
        engine.OnParamUpdated = nullptr;
        if (!done)
            progress.finish();
        // Interruption is tested before the generic failure, so a stop asked by a signal is logged
        // as INTERROMPU and exits with ExitInterrupted rather than ExitRefused.
        if (!done && TInterruptGuard::requested()) {
            session.logChange(what, QStringLiteral("INTERROMPU (%1)").arg(engine.LastError()));
            return CliCommand::fail(CliCommand::ExitInterrupted, kName,
                                    T("ParamsInterruptedUnchanged", TInterruptGuard::signalName()));
        }
        if (!done) {
            session.logChange(what, QStringLiteral("ECHEC (%1)").arg(engine.LastError()));
            return CliCommand::fail(CliCommand::ExitRefused, kName,
                                    T("ParamsRefused", CliText::core(engine.LastError())));
        }
        progress.update(100);
        // The read-back compares each written parameter with the file's table. Its own progress
        // bar and the same signal test let it stop early.
        if (verify) {
            CliCommand::TProgress check(kName);
            QList<Maintenance::TParamRow> mismatches;
            if (!Maintenance::verifyWrite(engine, table, mismatches, error, [&check](int done, int total) {
                    check.update(done * 100 / total);
                    return !TInterruptGuard::requested();
                })) {
                check.finish();
                // Stopped by a signal, a read may end without its answer: the
                // table itself was written whole, only the check is missing.
                if (TInterruptGuard::requested()) {
                    session.logChange(what, QStringLiteral("INTERROMPU (écrit, non relu)"));
                    return CliCommand::fail(CliCommand::ExitInterrupted, kName,
                                            T("ParamsInterruptedNotVerified", TInterruptGuard::signalName()));
                }
                session.logChange(what, QStringLiteral("ECHEC (relecture : %1)").arg(error));
                return CliCommand::fail(CliCommand::ExitRefused, kName,
                                        T("ParamsReadBackFailed", CliText::core(error)));
            }
            // Each mismatch is printed with address, name, file value and pump value. The log
            // lists them as Name (address).
            if (!mismatches.isEmpty()) {
                QStringList names;
                for (const auto& row : mismatches) {
                    CliCommand::err(
                        T("Prefix", kName, T("ParamsMismatch", row.Address, row.Name, row.FileValue, row.PumpValue)));
                    names.append(QStringLiteral("%1 (%2)").arg(row.Name).arg(row.Address));
                }
                session.logChange(what, QStringLiteral("ECHEC (valeurs non retenues : %1)").arg(names.join(", ")));
                return CliCommand::fail(CliCommand::ExitRefused, kName, T("ParamsNotStuck", mismatches.size()));
            }
        }
        // The log says OK (relu) only when the read-back ran and found every value in place.
        session.logChange(what, verify ? QStringLiteral("OK (relu)") : QStringLiteral("OK"));
        CliCommand::out(T("Prefix", kName,
                          T(nature == eCompresseur ? "ParamsWrittenCompressor" : "ParamsWrittenMattress",
                            TParamFile::checksumPosition(nature) + 1, verify ? T("ParamsReadBack") : QString())));
        // A signal that arrived during a successful write is still reported. The exit code is
        // ExitInterrupted even though the table was written whole.
        if (TInterruptGuard::requested()) {
            // The table was being written: it was finished rather than left half done.
            CliCommand::err(T("Prefix", kName, T("ParamsInterruptedComplete", TInterruptGuard::signalName())));
            return CliCommand::ExitInterrupted;
        }
        return CliCommand::ExitDone;
    }
    // The loop below only reads from the pump.
    engine.Mode = eRead;
    const qsizetype count = table.Params().size();
    // The signal is tested before each read, so an interrupted read returns before the file is
    // written.
    for (qsizetype i = 0; i < count; ++i) {
        if (TInterruptGuard::requested()) {
            progress.finish();
            return CliCommand::fail(CliCommand::ExitInterrupted, kName,
                                    T("ParamsInterruptedNotWritten", TInterruptGuard::signalName(), fileName));
        }
        // A compressor entry is read on its own, while a mattress read is given the index and the
        // whole table.
        const int value = nature == eCompresseur ? engine.ReadParamComp(int(i), table.Params()[i])
                                                 : engine.ReadParamSupport(int(i), table);
        // -1 means no answer for that entry. The read stops there and the file is not written.
        if (value == -1) {
            progress.finish();
            return CliCommand::fail(CliCommand::ExitRefused, kName, T("ParamsNoAnswer", table.Params()[i].ParamName));
        }
        // Progress is (i + 1) * 100 / count; the 10th of 40 entries shows 25.
        progress.update(int((i + 1) * 100 / count));
    }
    // The checksum entry is rewritten over the file's range, so the file loads again.
    const int position = TParamFile::checksumPosition(nature);
    // A template may have fewer entries than the checksum position, in which case no checksum is
    // written.
    if (table.Params().size() > position)
        table.Params()[position].Default =
            TParamFile::crc_Table(table.Params(), TParamFile::fileChecksumStart(nature), position);
    // A file that cannot be saved is reported with its name and the reason, with exit code
    // ExitUsage.
    if (!saveTable(fileName, table, error))
        return CliCommand::fail(CliCommand::ExitUsage, kName, T("CannotWrite", fileName, CliText::core(error)));
    CliCommand::out(
        T("Prefix", kName, T(nature == eCompresseur ? "ParamsReadCompressor" : "ParamsReadMattress", count, fileName)));
    return 0;
}

const CliCommand::Registrar registrar("params", kHelp, params);

} // namespace
