// The maintenance page's firmware transfer: the image checked whole first, the
// pump in test mode, a confirmation, the frames with their progress, then the
// pump's versions read again.
#include "BoundedInput.h"
#include "FileIo.h"
#include "KelmorTest.h"
#include "MaintenancePage.h"
#include "UpdateFiles.h"

#include <QFileInfo>

#include <utility>

namespace {

QString firmwareVersion(const QString& fileName)
{
    const QString name = QFileInfo(fileName).completeBaseName().toUpper();
    return name.contains(QLatin1String("KELMOR6_V")) ? getUpdateFileVersion(fileName) : QStringLiteral("?");
}

// Line (from 1) and column (from 1) of byte `at` of `text`.
std::pair<int, int> lineAndColumn(const QByteArray& text, qsizetype at)
{
    const QByteArray before = text.left(at);
    const qsizetype lastBreak = before.lastIndexOf('\n');
    return {int(before.count('\n')) + 1, int(at - lastBreak)};
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

// What is wrong with a firmware image, in the technician's words: where (the
// line) and what, never the file's raw bytes. Empty when the image is whole.
QStringList TMaintenancePage::firmwareProblem(const QByteArray& content) const
{
    qsizetype size = content.size();
    if (content.endsWith("\r\n"))
        size -= 2;
    else if (content.endsWith('\n') || content.endsWith('\r'))
        size -= 1;
    if (size <= 0)
        return {QStringLiteral("StrMaintImageEmpty"), QStringLiteral("le fichier est vide.")};
    qsizetype digits = 0;
    qsizetype firstBreak = -1;
    QByteArray hex;
    hex.reserve(size);
    for (qsizetype i = 0; i < size; ++i) {
        const char c = content.at(i);
        if (isHexDigit(c)) {
            ++digits;
            hex.append(c);
            continue;
        }
        // Line breaks are told last: the lines' numbers lead to a worse fault first.
        if (c == '\n' || c == '\r') {
            if (firstBreak < 0)
                firstBreak = i;
            continue;
        }
        const auto [line, column] = lineAndColumn(content, i);
        const auto byte = uint8_t(c);
        if (byte < 0x20 || byte >= 0x7F)
            return {QStringLiteral("StrMaintImageBinary"),
                    QStringLiteral("ligne %1 : ce n'est pas un fichier texte de chiffres hexadécimaux (un fichier "
                                   "chiffré ou d'un autre appareil ?)."),
                    QString::number(line)};
        return {QStringLiteral("StrMaintImageBadChar"),
                QStringLiteral("ligne %1, colonne %2 : « %3 » n'est pas un chiffre hexadécimal."),
                QString::number(line), QString::number(column), QString(QLatin1Char(c))};
    }
    if (digits % 2 != 0)
        return {QStringLiteral("StrMaintImageOdd"),
                QStringLiteral("ligne %1 : le dernier octet n'a qu'un chiffre, le fichier est coupé."),
                QString::number(lineAndColumn(content, size).first)};
    // Each frame: two length bytes, then that many bytes.
    const QByteArray bytes = QByteArray::fromHex(hex);
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype length =
            at + 2 <= bytes.size() ? qsizetype(uint8_t(bytes.at(at))) * 256 + uint8_t(bytes.at(at + 1)) : -1;
        if (length < 0 || at + 2 + length > bytes.size())
            return {QStringLiteral("StrMaintImageTruncated"),
                    QStringLiteral("ligne %1 : la dernière trame est incomplète, le fichier est coupé."),
                    QString::number(lineAndColumn(content, size).first)};
        at += 2 + length;
    }
    if (firstBreak >= 0)
        return {QStringLiteral("StrMaintImageLines"),
                QStringLiteral("ligne %1 : l'image doit tenir sur une seule ligne de chiffres hexadécimaux."),
                QString::number(lineAndColumn(content, firstBreak).first)};
    return {};
}

// ------------------------------------------------------------------ firmware

bool TMaintenancePage::SendFirmware()
{
    if (Busy())
        return false;
    const QString name = QFileInfo(FFirmwareFile).fileName();
    const QString version = firmwareVersion(FFirmwareFile);
    prepare(QStringLiteral("mise à jour du logiciel depuis %1 (version %2)")
                .arg(QFileInfo(FFirmwareFile).absoluteFilePath(), version),
            QStringLiteral("MAINTENANCE FIRMWARE"), name);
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
    QString unrecorded;
    if (!FFirmwareFile.isEmpty() && !Maintenance::usableFile(FFirmwareFile, unrecorded)) {
        fail({QStringLiteral("StrMaintUnrecordedFile"),
              QStringLiteral("Fichier refusé %1 : ce compte ne l'a pas téléchargé, ou il a changé depuis. "
                             "Reconnectez-vous en ligne pour le télécharger à nouveau."),
              {QFileInfo(FFirmwareFile).fileName()},
              {}},
             QStringLiteral("REFUSE (%1)").arg(unrecorded));
        return false;
    }
    // The image is checked whole before anything is sent.
    TKelmorFirmwareImage image;
    QString why;
    try {
        if (!image.parse(BoundedInput::ReadFile(FFirmwareFile, BoundedInput::FirmwareFileLimit), &why) && why.isEmpty())
            why = QStringLiteral("?");
    } catch (const TFileError& e) {
        why = e.message();
    }
    if (!why.isEmpty()) {
        // Said as the technician can act on it; the log keeps the engine's own words.
        QByteArray content;
        try {
            content = BoundedInput::ReadFile(FFirmwareFile, BoundedInput::FirmwareFileLimit);
        } catch (const TFileError&) {
        }
        const QStringList problem = content.isEmpty() && !QFileInfo(FFirmwareFile).exists()
                                        ? QStringList{QStringLiteral("StrMaintImageMissing"),
                                                      QStringLiteral("le fichier est introuvable ou illisible.")}
                                        : firmwareProblem(content);
        TText t{QStringLiteral("StrMaintBadImageWhy"),
                QStringLiteral("Fichier refusé %1 : ce n'est pas une image de logiciel entière."),
                {name},
                {}};
        if (!problem.isEmpty())
            t.lines << problem;
        fail(t, QStringLiteral("REFUSE (%1)").arg(why));
        return false;
    }
    const int frames = int(image.frames().size());
    const qsizetype bytes = image.bytes().size();
    if (!begin())
        return false;
    QString error;
    Maintenance::TPumpVersions before;
    const bool testMode = awaitTestMode(error);
    if (!testMode || !Maintenance::readVersions(*FEngine, before, error) || !keepGoing()) {
        end();
        failOperation(testMode, error);
        return false;
    }
    if (!confirmWrite(
            {QStringLiteral("StrMaintConfirmFirmware"),
             QStringLiteral("Envoyer %1 (version %2, %3 trames) au compresseur ? Son logiciel actuel est %4."),
             {name, version, QString::number(frames), before.Software},
             {}},
            {QStringLiteral("StrActSendFirmware"), QStringLiteral("Envoyer le logiciel"), {}, {}}))
        return false;
    setRunning(QStringLiteral("StrMaintWriting"), QStringLiteral("Écriture en cours..."));
    int frame = 0;
    FEngine->OnFirmwareFrame = [&](int number, int count) {
        frame = number;
        const auto& f = image.frames().at(qBound(0, number - 1, frames - 1));
        progress(number - 1, count, QStringLiteral("StrMaintFirmwareProgress"),
                 QStringLiteral("Trame %1 / %2, %3 / %4 octets - encore %5 s"),
                 {QString::number(f.offset), QString::number(bytes)});
    };
    const bool sent = FEngine->UpdateFile(FFirmwareFile) && keepGoing();
    FEngine->OnFirmwareFrame = nullptr;
    if (!sent) {
        const bool lost = FDropped || FEngine->LastFirmwareOutcome() == TKelmorTest::TFirmwareOutcome::NoAnswer;
        const QString engineError = FDropped ? QStringLiteral("liaison perdue") : FEngine->LastError();
        end();
        const QStringList args{QString::number(frame), QString::number(frames)};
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
    progress(frames, frames, QStringLiteral("StrMaintFirmwareProgress"),
             QStringLiteral("Trame %1 / %2, %3 / %4 octets - encore %5 s"),
             {QString::number(bytes), QString::number(bytes)});
    // The pump is checked again: what it reports now is the result.
    setRunning(QStringLiteral("StrMaintReading"), QStringLiteral("Lecture en cours..."));
    Maintenance::TPumpVersions after;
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
    FVersions = after;
    FVersionsRead = true;
    FVersionRows = Maintenance::compareVersions(after, FUpdateFolder);
    fillVersionTable();
    succeed({QStringLiteral("StrMaintFirmwareSent"),
             QStringLiteral("%1 trames acceptées. Le compresseur indique maintenant le logiciel %2 (fichier : %3)."),
             {QString::number(frames), after.Software, version},
             {}},
            QStringLiteral("OK (%1 trames, logiciel relu : %2)").arg(frames).arg(after.Software));
    return true;
}
