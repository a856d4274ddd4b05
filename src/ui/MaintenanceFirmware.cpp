// The maintenance page's firmware transfer: the image checked whole first, the
// pump in test mode, a confirmation, the frames with their progress, then the
// pump's versions read again.
#include "BoundedInput.h"
#include "FileIo.h"
#include "KelmorTest.h"
#include "MaintenancePage.h"
#include "UpdateFiles.h"

#include <QFileInfo>

namespace {

// The version comes from getUpdateFileVersion only when the base name contains KELMOR6_V in any
// letter case, since it is uppercased first; any other name gives "?".
QString firmwareVersion(const QString& fileName)
{
    const QString name = QFileInfo(fileName).completeBaseName().toUpper();
    return name.contains(QLatin1String("KELMOR6_V")) ? getUpdateFileVersion(fileName) : QStringLiteral("?");
}

} // namespace

// ------------------------------------------------------------------ firmware

bool TMaintenancePage::SendFirmware()
{
    if (Busy())
        return false;
    // Name and version are taken before the checks so every refusal is logged with them; the name
    // is also the statistic's detail.
    const QString name = QFileInfo(FFirmwareFile).fileName();
    const QString version = firmwareVersion(FFirmwareFile);
    // The action contains none of VERSIONS, PARAMETERS or COUNTERS, so prepare shows the verdict
    // on tab 3.
    prepare(QStringLiteral("mise à jour du logiciel depuis %1 (version %2)")
                .arg(QFileInfo(FFirmwareFile).absoluteFilePath(), version),
            QStringLiteral("MAINTENANCE FIRMWARE"), name);
    // The permission is checked before the file, so an unauthorised technician is refused even
    // when no file is chosen.
    if (!FWritesAllowed) {
        fail({QStringLiteral("StrMaintNotAllowed"),
              QStringLiteral("Modifier ce compresseur est réservé aux techniciens autorisés pour lui."),
              {},
              {}},
             QStringLiteral("REFUSE (technicien non autorisé pour ce compresseur)"));
        return false;
    }
    if (FFirmwareFile.isEmpty()) {
        fail({QStringLiteral("StrMaintNoFirmwareFile"),
              QStringLiteral("Aucun fichier de logiciel : choisissez-en un."),
              {},
              {}},
             QStringLiteral("REFUSE (aucun fichier)"));
        return false;
    }
    // The image is checked whole before anything is sent.
    TKelmorFirmwareImage image;
    QString why;
    try {
        // A failed parse with no reason gives "?", and a TFileError from reading within
        // FirmwareFileLimit gives its message; the refusal below rests only on why being
        // non-empty.
        if (!image.parse(BoundedInput::ReadFile(FFirmwareFile, BoundedInput::FirmwareFileLimit), &why) && why.isEmpty())
            why = QStringLiteral("?");
    } catch (const TFileError& e) {
        why = e.message();
    }
    if (!why.isEmpty()) {
        fail({QStringLiteral("StrMaintBadImage"),
              QStringLiteral("Fichier refusé %1 : ce n'est pas une image de logiciel entière (%2)."),
              {name, why},
              {}},
             QStringLiteral("REFUSE (%1)").arg(why));
        return false;
    }
    // Frame count and byte total come from the accepted image and feed the confirmation, progress
    // and verdicts.
    const int frames = int(image.frames().size());
    const qsizetype bytes = image.bytes().size();
    // begin comes only after the image is accepted, so a bad file never creates an engine or needs
    // test mode.
    if (!begin())
        return false;
    QString error;
    Maintenance::TPumpVersions before;
    const bool testMode = awaitTestMode(error);
    // The versions read first give the software now in the pump, which is shown in the question.
    if (!testMode || !Maintenance::readVersions(*FEngine, before, error) || !keepGoing()) {
        end();
        failOperation(testMode, error);
        return false;
    }
    // On a refusal, confirmWrite has already ended the engine and reported the outcome.
    if (!confirmWrite(
            {QStringLiteral("StrMaintConfirmFirmware"),
             QStringLiteral("Envoyer %1 (version %2, %3 trames) au compresseur ? Son logiciel actuel est %4."),
             {name, version, QString::number(frames), before.Software},
             {}}))
        return false;
    setRunning(QStringLiteral("StrMaintWriting"), QStringLiteral("Écriture en cours..."));
    // Holds the last frame number the engine reported, for the failure messages; it stays 0 if the
    // transfer fails before any frame is reported.
    int frame = 0;
    // The callback captures frame, image and bytes by reference and is cleared right after
    // UpdateFile returns, so the engine never calls it once they go out of scope.
    FEngine->OnFirmwareFrame = [&](int number, int count) {
        frame = number;
        // qBound clamps the index to 0..frames-1, so number 0 uses the first frame and a number
        // past the count uses the last; progress gets number - 1 as frames done, plus that frame's
        // byte offset and the total bytes.
        const auto& f = image.frames().at(qBound(0, number - 1, frames - 1));
        progress(number - 1, count, QStringLiteral("StrMaintFirmwareProgress"),
                 QStringLiteral("Trame %1 / %2, %3 / %4 octets - encore %5 s"),
                 {QString::number(f.offset), QString::number(bytes)});
    };
    // keepGoing is also checked when UpdateFile succeeds, so a stop or loss at the very end still
    // counts as failure.
    const bool sent = FEngine->UpdateFile(FFirmwareFile) && keepGoing();
    FEngine->OnFirmwareFrame = nullptr;
    if (!sent) {
        // The link counts as lost when FDropped is set or when the engine's last error is the
        // no-answer text.
        const bool lost = FDropped || FEngine->LastError() == QStringLiteral("Pas de réponse de la pompe");
        const QString engineError = FDropped ? QStringLiteral("liaison perdue") : FEngine->LastError();
        end();
        const QStringList args{QString::number(frame), QString::number(frames)};
        // Verdicts are chosen in order: a user stop (only if the link was not dropped), then a
        // lost link, otherwise the frame is taken as refused by the pump.
        if (FStopped && !FDropped)
            fail({QStringLiteral("StrMaintFirmwareStopped"),
                  QStringLiteral("Envoi arrêté avant la trame %1 sur %2 : le compresseur contient une image "
                                 "incomplète. Renvoyez le fichier."),
                  args,
                  {}},
                 QStringLiteral("INTERROMPU avant la trame %1 sur %2").arg(frame).arg(frames));
        else if (lost)
            fail({QStringLiteral("StrMaintFirmwareLost"),
                  QStringLiteral("Liaison perdue à la trame %1 sur %2 : le compresseur contient une image "
                                 "incomplète. Reconnectez le compresseur et renvoyez le fichier."),
                  args,
                  {}},
                 QStringLiteral("ECHEC à la trame %1 sur %2 (%3)").arg(frame).arg(frames).arg(engineError));
        else
            fail({QStringLiteral("StrMaintFirmwareRefused"),
                  QStringLiteral("Trame %1 sur %2 refusée par le compresseur : il contient une image incomplète. "
                                 "Vérifiez que le fichier est destiné à ce compresseur, puis renvoyez-le."),
                  args,
                  {}},
                 QStringLiteral("ECHEC à la trame %1 sur %2 (%3)").arg(frame).arg(frames).arg(engineError));
        return false;
    }
    // Shows the bar full, with bytes / bytes, before the versions are read again.
    progress(frames, frames, QStringLiteral("StrMaintFirmwareProgress"),
             QStringLiteral("Trame %1 / %2, %3 / %4 octets - encore %5 s"),
             {QString::number(bytes), QString::number(bytes)});
    // The pump is checked again: what it reports now is the result.
    setRunning(QStringLiteral("StrMaintReading"), QStringLiteral("Lecture en cours..."));
    Maintenance::TPumpVersions after;
    // A stop or lost link during this read also fails it.
    const bool checked = Maintenance::readVersions(*FEngine, after, error) && keepGoing();
    end();
    if (!checked) {
        fail({QStringLiteral("StrMaintFirmwareNotChecked"),
              QStringLiteral("%1 trames acceptées, mais les versions n'ont pas pu être relues : lisez-les à "
                             "nouveau."),
              {QString::number(frames)},
              {}},
             QStringLiteral("ECHEC (%1 trames acceptées, versions non relues : %2)")
                 .arg(frames)
                 .arg(FDropped ? QStringLiteral("liaison perdue") : error));
        return false;
    }
    // The stored versions and the version table change only after a successful read back.
    FVersions = after;
    FVersionsRead = true;
    FVersionRows = Maintenance::compareVersions(after, FUpdateFolder);
    fillVersionTable();
    // The success shows the software the pump reports next to the file's version; the two are
    // shown side by side, not compared.
    succeed({QStringLiteral("StrMaintFirmwareSent"),
             QStringLiteral("%1 trames acceptées. Le compresseur indique maintenant le logiciel %2 (fichier : %3)."),
             {QString::number(frames), after.Software, version},
             {}},
            QStringLiteral("OK (%1 trames, logiciel relu : %2)").arg(frames).arg(after.Software));
    return true;
}
