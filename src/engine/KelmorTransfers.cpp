/*
 * Carries out the engine's pump transfers: parameter reads and writes, whole parameter files,
 * caller-built commands, raw frames and firmware images. Each public call builds one worker, runs
 * it through runWorker and turns the worker's result into a value or a true/false result. A
 * parameter-file update first reads a few positions from the pump into the loaded file and
 * recomputes the file's checksum. It then reads the fixed-parameter version and writes every
 * position up to the checksum; the engine's Mode is set to eRead or eWrite before the same
 * parameter worker runs. A firmware update parses the whole hex file into length-prefixed frames
 * first, then sends them one by one and stops at the first reply other than 17.
 */
#include "BoundedInput.h"
#include "EngineLog.h"
#include "FileIo.h"
#include "KelmorTest.h"
#include "ParamFile.h"

#include <cmath>

// The engine's transfers: parameter reads and writes, parameter tables, caller
// built commands and the firmware image, each synchronous for its caller.

int TKelmorTest::ReadParamComp(int, TParam& p)
{
    // The int argument is not used. When the worker ends with 0, the engine's ParamResult is
    // copied into p.Default, so the caller's parameter carries the value. Callers treat -1 as the
    // failure mark.
    const int result = runWorker(std::make_shared<TParamThread>(this, p, 30000, eCompresseur), 100);
    if (result == 0) {
        p.Default = ParamResult;
        return ParamResult;
    }
    ParamResult = -1;
    return -1;
}

int TKelmorTest::ReadParamSupport(int nIndex, TParamFile& p)
{
    // An index outside the file's parameter list fails at once with -1 and sends nothing.
    if (nIndex < 0 || nIndex >= p.Params().size())
        return -1;
    // This is a reference into the file, so a successful read sets Default on the file's own
    // entry, not on a copy.
    TParam& param = p.Params()[nIndex];
    const int result = runWorker(std::make_shared<TParamThread>(this, param, 30000, eSupport), 100);
    if (result == 0) {
        param.Default = ParamResult;
        return ParamResult;
    }
    ParamResult = -1;
    return -1;
}

bool TKelmorTest::UpdateUserCounter(TUserCounter User_Counter, int Value)
{
    // Index and address both take the counter number. The read fills param.Default, and that value
    // is then replaced by Value before the write worker sends the parameter.
    TParam param;
    param.Index = User_Counter;
    param.Address = User_Counter;
    Mode = eRead;
    ReadParamComp(0, param);
    param.Default = Value;
    Mode = eWrite;
    // True only when the write worker ends with 0.
    return runWorker(std::make_shared<TParamThread>(this, param, 30000, eCompresseur), 100) == 0;
}

bool TKelmorTest::UpdateParameters(eNature nature, const QString& sFile)
{
    // Cleared first, so a false return carries this call's message only. A file that fails to load
    // leaves its TParamFileError message here.
    FLastError.clear();
    const bool compressor = nature == eCompresseur;
    TParamFile file(nature);
    try {
        file.setFileName(sFile);
    } catch (const TParamFileError& error) {
        FLastError = error.message();
        EngineLog::general(FLastError);
        return false;
    }
    Mode = eRead;
    // These positions keep the pump's current values instead of the file's. Each read stores the
    // value into the file's own entry before anything is written.
    const std::vector<int> fromPump = compressor ? std::vector<int>{1, 2, 4, 5} : std::vector<int>{1, 2};
    for (const int position : fromPump) {
        const int value =
            compressor ? ReadParamComp(position, file.Params()[position]) : ReadParamSupport(position, file);
        if (value == -1) {
            FLastError = QStringLiteral("Lecture du paramètre %1 impossible").arg(file.Params()[position].ParamName);
            return false;
        }
    }
    // The reads changed the file's contents, so its checksum is recomputed before the file is
    // written back.
    file.RecalcCRC();
    // This is the last stop check while the pump is still untouched. The write loop below looks at
    // no further stop request from this function.
    if (TransferStopRequested()) {
        FLastError = QStringLiteral("Transfert interrompu avant la première écriture");
        EngineLog::general(FLastError);
        return false;
    }
    const eNature versionRead = compressor ? eReadParamFixComp : eReadParamFixSupport;
    // The version read uses an empty TParam. Any result other than 0 ends the update before the
    // first write.
    if (runWorker(std::make_shared<TParamThread>(this, TParam{}, 30000, versionRead), 100) != 0) {
        FLastError = QStringLiteral("Lecture de la version des paramètres impossible");
        return false;
    }
    Mode = eWrite;
    const int last = TParamFile::checksumPosition(nature);
    // Positions 0 through the checksum position are written in order. A write without an answer
    // stops here, and the earlier positions stay sent.
    for (int position = 0; position <= last; ++position) {
        if (runWorker(std::make_shared<TParamThread>(this, file.Params()[position], 30000, nature), 100) != 0) {
            FLastError = QStringLiteral("Ecriture du paramètre %1 sans réponse").arg(file.Params()[position].ParamName);
            return false;
        }
    }
    return true;
}

bool TKelmorTest::UpdateCompressorParameters(const QString& sFile)
{
    return UpdateParameters(eCompresseur, sFile);
}

bool TKelmorTest::UpdateMastressParameters(const QString& sFile)
{
    return UpdateParameters(eSupport, sFile);
}

bool TKelmorTest::SendCommand(const TCommand& Command, const TCommand& ExpectedAnswer)
{
    return runWorker(std::make_shared<TSendCommandThread>(this, Command, ExpectedAnswer, 30000), 100) == 0;
}

int TKelmorTest::WriteDirect(const QByteArray& bytes)
{
    // UpdateFile reads this result as the pump's reply: 17 means accepted, -1 means no reply.
    return runWorker(std::make_shared<TWriteThread>(this, bytes), 10);
}

namespace {

// Returns the value of one hex digit of either case ('b' gives 11), or -1 for any other character.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

bool TKelmorFirmwareImage::parse(const QByteArray& text, QString* error)
{
    // Both outputs are cleared first, so a failed parse leaves an empty image. An empty text gives
    // no bytes and no frames, and the parse succeeds.
    FBytes.clear();
    FFrames.clear();
    auto fail = [error](const QString& message) {
        if (error != nullptr)
            *error = message;
        return false;
    };
    // One final line end, as any editor leaves it, is not part of the image.
    qsizetype size = text.size();
    if (text.endsWith("\r\n"))
        size -= 2;
    else if (text.endsWith('\n') || text.endsWith('\r'))
        size -= 1;
    // Every character before the stripped line end must be a hex digit, so spaces or inner line
    // breaks fail. The message reports the offset and an excerpt starting there.
    for (qsizetype i = 0; i < size; ++i) {
        if (hexDigit(text.at(i)) < 0)
            return fail(QStringLiteral("Caractère non hexadécimal à l'octet %1 : \"%2\"")
                            .arg(i)
                            .arg(BoundedInput::Excerpt(QByteArrayView(text).sliced(i), 8)));
    }
    if (size % 2 != 0)
        return fail(QStringLiteral("Nombre impair de caractères (%1)").arg(size));
    FBytes.reserve(size / 2);
    // Two characters make one byte, high digit first: "1A" gives 1*16+10 = 26.
    for (qsizetype i = 0; i < size; i += 2)
        FBytes.append(char(hexDigit(text.at(i)) * 16 + hexDigit(text.at(i + 1))));
    // Every frame is its two length bytes and that many bytes more; the last must end
    // with the file.
    for (qsizetype at = 0; at < FBytes.size();) {
        if (at + 2 > FBytes.size())
            return fail(
                QStringLiteral("Fichier incomplet : dernière trame tronquée (octet %1 du fichier)").arg(at * 2));
        // The length is big-endian: bytes 01 02 give 1*256+2 = 258, so that frame covers 260
        // bytes. Error offsets are doubled so they count characters of the file.
        const qsizetype length = qsizetype(uint8_t(FBytes.at(at))) * 256 + uint8_t(FBytes.at(at + 1));
        if (at + 2 + length > FBytes.size())
            return fail(QStringLiteral("Fichier incomplet : la trame de l'octet %1 du fichier annonce %2 octets, "
                                       "il en reste %3")
                            .arg(at * 2)
                            .arg(length)
                            .arg(FBytes.size() - at - 2));
        // Each frame is stored as its start and its full size, length bytes included, so it is
        // sent with its own length prefix.
        FFrames.append({at, 2 + length});
        at += 2 + length;
    }
    return true;
}

bool TKelmorTest::UpdateFile(const QString& sFile)
{
    FLastError.clear();
    // Set first, so every return before the first frame reports a bad file. A TFileError from
    // reading the file also returns here, without a log line.
    FFirmwareOutcome = TFirmwareOutcome::BadFile;
    // The whole image is read and checked before the first frame goes out: a pump
    // must never receive part of a file that turns out to be damaged.
    TKelmorFirmwareImage image;
    try {
        if (!image.parse(BoundedInput::ReadFile(sFile, BoundedInput::FirmwareFileLimit), &FLastError)) {
            EngineLog::general(FLastError);
            EngineLog::general(QStringLiteral("========>  Mise à jour interrompue"));
            return false;
        }
    } catch (const TFileError& e) {
        FLastError = e.message();
        return false;
    }
    PassiveSleep(2000);

    bool error = false;
    bool interrupted = false; // the transfer stopped for want of an answer
    const QByteArray& bytes = image.bytes();
    const qsizetype total = bytes.size();
    int frameNumber = 0;
    for (const auto& [offset, frameSize] : image.frames()) {
        // Checked before each frame, so a stop never cuts a frame in half. Total cannot be zero
        // inside this loop. For a frame ending at byte 250 of a 1000-byte image, the progress
        // below reports 25.
        if (TransferStopRequested()) {
            FLastError = QStringLiteral("Mise à jour interrompue par l'opérateur");
            FFirmwareOutcome = TFirmwareOutcome::Stopped;
            error = interrupted = true;
            break;
        }
        // Progress once a frame, in percent of the image up to the end of this frame.
        if (OnUpdateProgress)
            OnUpdateProgress(static_cast<int>(std::nearbyint(double(offset + frameSize) * 100.0 / double(total))), 100);
        // Frames are numbered from 1 and reported against the frame count.
        ++frameNumber;
        if (OnFirmwareFrame)
            OnFirmwareFrame(frameNumber, int(image.frames().size()));
        EngineLog::general(QStringLiteral("FrameSize=") + QString::number(frameSize));
        const int response = WriteDirect(bytes.mid(offset, frameSize));
        EngineLog::general(QStringLiteral("Response : ") + QString::number(response));
        // Only reply 17 lets the next frame go. Any other value counts as a refusal, and -1 means
        // no reply came within the write worker's wait.
        if (response == 17) {
            EngineLog::general(QStringLiteral("OK"));
            continue;
        }
        EngineLog::general(QStringLiteral("NOK"));
        FLastError = response == -1 ? QStringLiteral("Pas de réponse de la pompe")
                                    : QStringLiteral("Trame refusée (réponse %1)").arg(response);
        FFirmwareOutcome = response == -1 ? TFirmwareOutcome::NoAnswer : TFirmwareOutcome::Refused;
        error = true;
        // A refusal is not logged as an interruption; a stop or a missing reply is.
        interrupted = response == -1;
        break;
    }
    // Reached without error only when every frame was answered with 17.
    if (!error)
        FFirmwareOutcome = TFirmwareOutcome::Sent;
    if (interrupted)
        EngineLog::general(QStringLiteral("========>  Mise à jour interrompue"));
    return !error;
}
