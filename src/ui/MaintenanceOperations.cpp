// The maintenance page's operations with the pump: here the frame they share,
// the versions and the parameter tables (the counters and the firmware have
// files of their own). Each waits for test mode, runs with the page's engine
// (the window routes the pump's bytes to it), and ends with one verdict, one
// log line and one usage statistic. A lost link, a stop, or a value that reads
// back different is never a success.
#include "Clock.h"
#include "KelmorTest.h"
#include "MaintenancePage.h"
#include "ParamFile.h"
#include "PumpLink.h"
#include "UpdateFiles.h"

#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTabWidget>

namespace {

constexpr int kListedChanges = 12; // changes listed in a confirmation; the rest counted

// Any nature other than eCompresseur is named "support".
QString natureText(eNature nature)
{
    return nature == eCompresseur ? QStringLiteral("compresseur") : QStringLiteral("support");
}

// A file is first tried as a mattress file, where a non-empty prefix means it was recognised;
// otherwise a name containing VKLM6_POMPE_AUTO_V in any case gives the parameter file version, and
// anything else gives "?".
QString paramVersion(const QString& fileName)
{
    QString prefix;
    const QString mattress = getMastressFileVersion(fileName, prefix);
    if (!prefix.isEmpty())
        return mattress;
    const QString name = QFileInfo(fileName).completeBaseName().toUpper();
    return name.contains(QLatin1String("VKLM6_POMPE_AUTO_V")) ? getParamFileVersion(fileName) : QStringLiteral("?");
}
} // namespace

// ------------------------------------------------------------------ frame

void TMaintenancePage::prepare(const QString& what, const QString& action, const QString& detail)
{
    // Kept for the verdict: FWhat heads the log line, and FAction with FDetail form the statistic.
    FWhat = what;
    FAction = action;
    FDetail = detail;
    // Its verdict shows on its own tab, which comes to the front.
    FResultTab = action.contains(QLatin1String("VERSIONS"))     ? 0
                 : action.contains(QLatin1String("PARAMETERS")) ? 1
                 : action.contains(QLatin1String("COUNTERS"))   ? 2
                                                                : 3;
    // The tab comes from words in the action: for example, "MAINTENANCE PARAMETERS DIFF" gives 1
    // and "MAINTENANCE FIRMWARE" gives 3.
    FTabs->setCurrentIndex(FResultTab);
    // Reset here so a stop or loss from an earlier operation does not end this one.
    FDropped = false;
    FStopped = false;
    FProgressText = {};
    FProgressLabel->clear();
}

// Each running phase restarts the progress clock and empties the bar.
void TMaintenancePage::setRunning(const QString& key, const QString& french)
{
    FOutcome = TOutcome::Running;
    FResult = {key, french, {}, {}};
    FProgressStart = TClock::now();
    FProgress->setValue(0);
    showResult();
}

bool TMaintenancePage::begin()
{
    // Without a connected link the operation fails here and no engine is made.
    if (!FLink || !FLink->isConnected()) {
        fail({QStringLiteral("StrMaintNotConnected"), QStringLiteral("Le compresseur n'est pas connecté."), {}, {}},
             QStringLiteral("ECHEC (compresseur non connecté)"));
        return false;
    }
    // A new engine is made for each operation and given to OnBegin as a raw pointer; end destroys
    // it.
    FEngine = std::make_unique<TKelmorTest>();
    FEngine->setBTClient(FLink);
    if (OnBegin)
        OnBegin(FEngine.get());
    updateButtons();
    setRunning(QStringLiteral("StrMaintReading"), QStringLiteral("Lecture en cours..."));
    return true;
}

bool TMaintenancePage::awaitTestMode(QString& error)
{
    FGuideLabel->show();
    // Called with the time left in ms, rounded up to whole seconds: 2001 ms shows 3 s and 1000 ms
    // shows 1 s; returning keepGoing lets a stop or loss end the wait.
    const bool ok = Maintenance::waitForTestMode(*FEngine, error, [this](qint64 leftMs) {
        FGuide = {QStringLiteral("StrMaintGuide"),
                  QStringLiteral("Mettez le compresseur en mode test : maintenez sa touche Test appuyée pendant 3 "
                                 "secondes (encore %1 s)."),
                  {QString::number((leftMs + 999) / 1000)},
                  {}};
        FGuideLabel->setText(render(FGuide));
        return keepGoing();
    });
    // The guide is cleared whether or not test mode came.
    FGuide = {};
    FGuideLabel->clear();
    FGuideLabel->hide();
    // A stop or loss arriving just as test mode is seen still fails.
    return ok && keepGoing();
}

void TMaintenancePage::end()
{
    // OnEnd runs while the engine still exists; only then is it destroyed.
    if (OnEnd)
        OnEnd();
    FEngine.reset();
    FGuide = {};
    FGuideLabel->hide();
    FProgressText = {};
    FProgressLabel->clear();
    updateButtons();
}

bool TMaintenancePage::keepGoing() const
{
    return !FDropped && !FStopped;
}

// Ignored when no operation runs; otherwise the flag is set and the engine asked to stop its
// transfer, so its loop returns and keepGoing turns false.
void TMaintenancePage::PumpLost()
{
    if (!FEngine)
        return;
    FDropped = true;
    FEngine->RequestTransferStop();
}

void TMaintenancePage::Stop()
{
    if (!FEngine)
        return;
    FStopped = true;
    FEngine->RequestTransferStop();
}

// succeed, fail and cancelled each set one result, log one line with the verdict, and send one
// statistic of the detail plus a suffix, trimmed so an empty detail gives just "OK".
void TMaintenancePage::succeed(const TText& t, const QString& verdict)
{
    FOutcome = TOutcome::Success;
    FResult = t;
    showResult();
    if (OnLog)
        OnLog(FWhat, verdict);
    if (OnStat)
        OnStat(FAction, (FDetail + QStringLiteral(" OK")).trimmed());
}

void TMaintenancePage::fail(const TText& t, const QString& verdict)
{
    FOutcome = TOutcome::Failure;
    FResult = t;
    showResult();
    if (OnLog)
        OnLog(FWhat, verdict);
    if (OnStat)
        OnStat(FAction, (FDetail + QStringLiteral(" FAILED")).trimmed());
}

void TMaintenancePage::cancelled()
{
    FOutcome = TOutcome::None;
    FResult = {QStringLiteral("StrMaintCancelled"), QStringLiteral("Rien n'a été changé."), {}, {}};
    showResult();
    if (OnLog)
        OnLog(FWhat, QStringLiteral("ANNULE"));
    if (OnStat)
        OnStat(FAction, (FDetail + QStringLiteral(" CANCELLED")).trimmed());
}

// Causes are chosen in order: lost link, then stop, then no test mode, then no answer with the
// engine's error.
void TMaintenancePage::failOperation(bool testMode, const QString& error)
{
    if (FDropped)
        fail({QStringLiteral("StrMaintLinkLost"),
              QStringLiteral("Liaison perdue avec le compresseur : l'opération a échoué. Reconnectez le compresseur "
                             "et recommencez."),
              {},
              {}},
             QStringLiteral("ECHEC (liaison perdue)"));
    else if (FStopped)
        fail({QStringLiteral("StrMaintStopped"), QStringLiteral("Opération arrêtée."), {}, {}},
             QStringLiteral("INTERROMPU"));
    else if (!testMode)
        fail({QStringLiteral("StrMaintNoTestMode"),
              QStringLiteral("Le mode test n'a pas été détecté : refaites la manipulation, puis recommencez."),
              {},
              {}},
             QStringLiteral("ECHEC (mode test non détecté)"));
    else
        fail({QStringLiteral("StrMaintNoAnswer"), QStringLiteral("Le compresseur ne répond pas."), {}, {}},
             QStringLiteral("ECHEC (%1)").arg(error));
}

bool TMaintenancePage::confirmWrite(const TText& t, const TText& action)
{
    // The rendered action text is held only while the question is open.
    FConfirmAction = render(action);
    // Without an OnConfirm handler the write counts as confirmed.
    const bool confirmed = !OnConfirm || OnConfirm(render(t));
    FConfirmAction.clear();
    if (confirmed && keepGoing())
        return true;
    // A refusal cancels; a pump lost while the question was open fails the operation.
    end();
    // Still able to go on means the user said no, which is a cancel; otherwise a stop or lost link
    // during the question is reported through failOperation.
    if (keepGoing())
        cancelled();
    else
        failOperation(true, QString());
    return false;
}

// ------------------------------------------------------------------ versions

bool TMaintenancePage::ReadVersions()
{
    if (Busy())
        return false;
    prepare(QStringLiteral("lecture des versions"), QStringLiteral("MAINTENANCE VERSIONS"), QString());
    if (!begin())
        return false;
    QString error;
    Maintenance::TPumpVersions read;
    const bool testMode = awaitTestMode(error);
    // Short-circuit: versions are read only once test mode is reached, and a stop or loss after
    // the read still fails.
    const bool ok = testMode && Maintenance::readVersions(*FEngine, read, error) && keepGoing();
    end();
    if (!ok) {
        failOperation(testMode, error);
        return false;
    }
    // Stored versions and rows change only on success.
    FVersions = read;
    FVersionsRead = true;
    FVersionRows = Maintenance::compareVersions(read, FUpdateFolder);
    fillVersionTable();
    QStringList summary;
    // One summary part per row, "kind pump version / file : state", with "-" where no file
    // matches.
    for (const Maintenance::TVersionRow& row : FVersionRows)
        summary << QStringLiteral("%1 %2 / %3 : %4")
                       .arg(row.Kind, row.PumpVersion, row.File.isEmpty() ? QStringLiteral("-") : row.File,
                            Maintenance::stateText(row.State));
    succeed({QStringLiteral("StrMaintVersionsRead"), QStringLiteral("Versions lues."), {}, {}},
            QStringLiteral("OK (support type %1 ; %2)").arg(read.MattressType, summary.join(QStringLiteral(" ; "))));
    return true;
}

// ------------------------------------------------------------------ parameters

bool TMaintenancePage::loadParameters(TParamFile& table)
{
    // Checked before any engine exists, so a missing file never reaches the pump.
    if (FParamFile.isEmpty()) {
        fail({QStringLiteral("StrMaintNoParamFile"),
              QStringLiteral("Aucun fichier de paramètres : choisissez-en un."),
              {},
              {}},
             QStringLiteral("REFUSE (aucun fichier)"));
        return false;
    }
    QString error;
    if (Maintenance::loadParamFile(table, FParamFile, error))
        return true;
    const QString name = QFileInfo(FParamFile).fileName();
    static const QRegularExpression located(QStringLiteral("^line (\\d+)(?: \\(end of file\\))?: (.*)$"));
    const QRegularExpressionMatch m = located.match(error);
    if (m.hasMatch())
        fail({QStringLiteral("StrMaintRefusedLine"),
              QStringLiteral("Fichier refusé %1, ligne %2 : %3"),
              {name, m.captured(1), m.captured(2)},
              {}},
             QStringLiteral("REFUSE (%1)").arg(error));
    else
        fail({QStringLiteral("StrMaintRefusedFile"), QStringLiteral("Fichier refusé %1 : %2"), {name, error}, {}},
             QStringLiteral("REFUSE (%1)").arg(error));
    return false;
}

bool TMaintenancePage::CompareParameters()
{
    if (Busy())
        return false;
    const eNature nature = ParameterNature();
    prepare(QStringLiteral("comparaison des paramètres %1 avec %2 (version %3)")
                .arg(natureText(nature), QFileInfo(FParamFile).absoluteFilePath(), paramVersion(FParamFile)),
            QStringLiteral("MAINTENANCE PARAMETERS DIFF"), QFileInfo(FParamFile).fileName());
    TParamFile table(nature);
    // Short-circuit: the file is loaded before begin, and a load failure has already been reported
    // by loadParameters.
    if (!loadParameters(table) || !begin())
        return false;
    QString error;
    QList<int> pump;
    const bool testMode = awaitTestMode(error);
    // The progress callback returns keepGoing so a stop or loss ends the table read.
    const bool read = testMode && Maintenance::readTable(*FEngine, table, pump, error, [this](int done, int total) {
                          progress(done, total);
                          return keepGoing();
                      });
    end();
    if (!read) {
        failOperation(testMode, error);
        return false;
    }
    FDiffFile = FParamFile;
    // The rows compare what would be written (tableToWrite of the file and the pump values) with
    // what the pump holds.
    FDiffRows = Maintenance::compareTable(Maintenance::tableToWrite(table, pump), pump);
    fillDiffTable();
    const qsizetype changed = Maintenance::differences(FDiffRows).size();
    succeed({QStringLiteral("StrMaintCompared"),
             QStringLiteral("%1 paramètre(s) à changer sur %2."),
             {QString::number(changed), QString::number(FDiffRows.size())},
             {}},
            QStringLiteral("OK (%1 sur %2 différents)").arg(changed).arg(FDiffRows.size()));
    return true;
}

void TMaintenancePage::afterWrite(const QList<Maintenance::TParamRow>& mismatches)
{
    // After a write every row is taken to hold its file value, except rows whose Position matches
    // a mismatch, which take the value read back.
    for (Maintenance::TParamRow& row : FDiffRows) {
        row.PumpValue = row.FileValue;
        for (const Maintenance::TParamRow& bad : mismatches)
            if (bad.Position == row.Position)
                row.PumpValue = bad.PumpValue;
    }
    fillDiffTable();
}

bool TMaintenancePage::WriteParameters()
{
    if (Busy())
        return false;
    const eNature nature = ParameterNature();
    const QString version = paramVersion(FParamFile);
    prepare(QStringLiteral("écriture des paramètres %1 depuis %2 (version %3)")
                .arg(natureText(nature), QFileInfo(FParamFile).absoluteFilePath(), version),
            QStringLiteral("MAINTENANCE PARAMETERS"), QFileInfo(FParamFile).fileName());
    if (!FWritesAllowed) {
        fail({QStringLiteral("StrMaintNotAllowed"),
              QStringLiteral("Modifier ce compresseur est réservé aux techniciens autorisés pour lui."),
              {},
              {}},
             QStringLiteral("REFUSE (technicien non autorisé pour ce compresseur)"));
        return false;
    }
    QString unrecorded;
    // Checked only for a named file; an empty name is refused by loadParameters.
    if (!FParamFile.isEmpty() && !Maintenance::usableFile(FParamFile, unrecorded)) {
        fail({QStringLiteral("StrMaintUnrecordedFile"),
              QStringLiteral("Fichier refusé %1 : ce compte ne l'a pas téléchargé, ou il a changé depuis. "
                             "Reconnectez-vous en ligne pour le télécharger à nouveau."),
              {QFileInfo(FParamFile).fileName()},
              {}},
             QStringLiteral("REFUSE (%1)").arg(unrecorded));
        return false;
    }
    TParamFile table(nature);
    if (!loadParameters(table) || !begin())
        return false;
    QString error;
    QList<int> pump;
    // Shared by the first read and the read back, so both report progress and stop on a stop or
    // loss.
    const auto readProgress = [this](int done, int total) {
        progress(done, total);
        return keepGoing();
    };
    const bool testMode = awaitTestMode(error);
    // The pump's table is read first to find which parameters would change.
    if (!testMode || !Maintenance::readTable(*FEngine, table, pump, error, readProgress)) {
        end();
        failOperation(testMode, error);
        return false;
    }
    FDiffFile = FParamFile;
    FDiffRows = Maintenance::compareTable(Maintenance::tableToWrite(table, pump), pump);
    fillDiffTable();
    const QList<Maintenance::TParamRow> changed = Maintenance::differences(FDiffRows);
    // Nothing differs, so the engine is ended and success reported without a question or any
    // write.
    if (changed.isEmpty()) {
        end();
        succeed({QStringLiteral("StrMaintNothingToWrite"),
                 QStringLiteral("Le compresseur contient déjà les valeurs du fichier : rien n'a été écrit."),
                 {},
                 {}},
                QStringLiteral("OK (rien à écrire)"));
        return true;
    }
    TText question{QStringLiteral("StrMaintConfirmParams"),
                   QStringLiteral("Écrire %1 (version %2) dans le compresseur ? %3 paramètre(s) changeront :"),
                   {QFileInfo(FParamFile).fileName(), version, QString::number(changed.size())},
                   {}};
    // At most kListedChanges rows are listed: for example, 15 changes give 12 rows and "... et 3
    // autre(s)".
    for (qsizetype i = 0; i < changed.size() && i < kListedChanges; ++i)
        question.lines << QStringList{QStringLiteral("StrMaintChangeRow"),
                                      QStringLiteral("%1 (adresse %2) : %3 → %4"),
                                      changed.at(i).Name,
                                      QString::number(changed.at(i).Address),
                                      QString::number(changed.at(i).PumpValue),
                                      QString::number(changed.at(i).FileValue)};
    if (changed.size() > kListedChanges)
        question.lines << QStringList{QStringLiteral("StrMaintMore"), QStringLiteral("... et %1 autre(s)"),
                                      QString::number(changed.size() - kListedChanges)};
    if (!confirmWrite(question, {QStringLiteral("StrActWriteParams"),
                                 QStringLiteral("Écrire %1 paramètres"),
                                 {QString::number(changed.size())},
                                 {}}))
        return false;

    setRunning(QStringLiteral("StrMaintWriting"), QStringLiteral("Écriture en cours..."));
    // Each read of the pump's own entries, the version read and each write report once.
    const int total =
        TParamFile::checksumPosition(nature) + 1 + int(Maintenance::pumpOwnedPositions(nature).size()) + 1;
    // reported counts every callback and is clamped to total so the bar never runs past full;
    // written counts only callbacks while the engine is in write mode.
    int reported = 0;
    int written = 0;
    // Captures locals by reference and is cleared as soon as the update returns.
    FEngine->OnParamUpdated = [&](const TParam&) {
        if (FEngine->Mode == eWrite)
            ++written;
        progress(qMin(++reported, total), total);
    };
    // The nature picks the compressor or the mattress update path, both from the same file.
    const bool done = nature == eCompresseur ? FEngine->UpdateCompressorParameters(FParamFile)
                                             : FEngine->UpdateMastressParameters(FParamFile);
    FEngine->OnParamUpdated = nullptr;
    // Whether the engine had reached write mode decides if the pump may hold a partial table.
    const bool writing = FEngine->Mode == eWrite;
    // A lost link fails the write even when the engine reports success.
    if (!done || FDropped) {
        const QString engineError = FEngine->LastError();
        end();
        if (!writing) {
            // Nothing was written: the pump is as it was.
            failOperation(true, engineError);
            return false;
        }
        // Index written names the entry after those counted in write mode, clamped to the table's
        // last entry: for example, 3 counted writes name table.Params()[3].
        const TParam& at = table.Params().at(qMin(written, int(table.Params().size()) - 1));
        TText t{QStringLiteral("StrMaintWriteFailed"),
                QStringLiteral("L'écriture a échoué au paramètre %1 (adresse %2) : le compresseur contient une table "
                               "incomplète. Écrivez le fichier à nouveau."),
                {at.ParamName.trimmed(), QString::number(at.Address)},
                {}};
        if (FDropped)
            t.lines << QStringList{QStringLiteral("StrMaintLinkLost"),
                                   QStringLiteral("Liaison perdue avec le compresseur : l'opération a échoué. "
                                                  "Reconnectez le compresseur et recommencez.")};
        fail(t, QStringLiteral("ECHEC au paramètre %1 (adresse %2) après %3 écritures (%4)")
                    .arg(at.ParamName.trimmed())
                    .arg(at.Address)
                    .arg(written)
                    .arg(FDropped ? QStringLiteral("liaison perdue") : engineError));
        return false;
    }

    // Each address is read back to prove the values were kept.
    setRunning(QStringLiteral("StrMaintReadBack"), QStringLiteral("Relecture de chaque adresse..."));
    QList<Maintenance::TParamRow> mismatches;
    const bool verified = Maintenance::verifyWrite(*FEngine, table, mismatches, error, readProgress);
    end();
    // Without a successful read back, even a complete write is not a success.
    if (!verified || FDropped) {
        TText t{QStringLiteral("StrMaintNotVerified"),
                QStringLiteral("Le fichier a été écrit mais la relecture a échoué : rien ne prouve que les valeurs "
                               "sont retenues. Comparez à nouveau."),
                {},
                {}};
        if (FDropped)
            t.lines << QStringList{QStringLiteral("StrMaintLinkLost"),
                                   QStringLiteral("Liaison perdue avec le compresseur : l'opération a échoué. "
                                                  "Reconnectez le compresseur et recommencez.")};
        fail(t, QStringLiteral("ECHEC (relecture : %1)").arg(FDropped ? QStringLiteral("liaison perdue") : error));
        return false;
    }
    // The diff table is updated before the verdict, so it shows read-back values for the
    // mismatched rows.
    afterWrite(mismatches);
    if (!mismatches.isEmpty()) {
        TText t{QStringLiteral("StrMaintMismatch"), QStringLiteral("Valeurs non retenues après l'écriture :"), {}, {}};
        QStringList names;
        for (const Maintenance::TParamRow& row : mismatches) {
            t.lines << QStringList{QStringLiteral("StrMaintMismatchRow"),
                                   QStringLiteral("%1 (adresse %2) : écrit %3, le compresseur contient %4"),
                                   row.Name,
                                   QString::number(row.Address),
                                   QString::number(row.FileValue),
                                   QString::number(row.PumpValue)};
            names << QStringLiteral("%1 (%2)").arg(row.Name).arg(row.Address);
        }
        fail(t, QStringLiteral("ECHEC (valeurs non retenues : %1)").arg(names.join(QStringLiteral(", "))));
        return false;
    }
    // The count given is the size of the whole table.
    succeed({QStringLiteral("StrMaintParamsWritten"),
             QStringLiteral("%1 paramètres écrits et relus : toutes les valeurs sont retenues."),
             {QString::number(table.Params().size())},
             {}},
            QStringLiteral("OK (relu)"));
    return true;
}
