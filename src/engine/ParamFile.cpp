/*
 * Loads a compressor or mattress parameter table from a text file and validates it. setFileName
 * reads the bytes and decodes them to text, and ParseParamFile then turns each line into an entry
 * through StoreParam. After the lines are read, the value in the checksum entry must equal
 * crc_Table over the covered range. RecalcCRC later rewrites that entry with the checksum over
 * every entry before it. crc_Table feeds each value to PlusCrc as two bytes.
 */
#include "ParamFile.h"

#include "BoundedInput.h"
#include "Crc8.h"
#include "TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

// Shared head of every validation message; each failing check appends its own reason after a CR
// LF.
const QString kInvalid = QStringLiteral("Le fichier n'est pas valide.");

// An integer field; -1 when it is no integer (as the file format reads it).
int integerOf(const QString& field)
{
    // A field that reads exactly -1 cannot be told apart from one that is not a number at all, so
    // StoreParam refuses both.
    bool ok = false;
    const int value = field.trimmed().toInt(&ok);
    return ok ? value : -1;
}

} // namespace

TParamFileError::TParamFileError(const QString& message) : std::runtime_error(message.toStdString()), FMessage(message)
{
}

TParamFile::TParamFile(eNature Nature) : FNature(Nature) {}

QString TParamFile::decode(const QByteArray& bytes)
{
    // encodingForData only answers when the bytes carry a byte-order mark. The decoded text may
    // still begin with U+FEFF, which is stripped so the first line is clean.
    if (const auto encoding = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*encoding);
        QString text = decoder.decode(bytes);
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    // Without a mark, the text is taken as the workstation's ANSI code page.
    return TextCodec::fromAnsi(bytes);
}

void TParamFile::setFileName(const QString& fileName)
{
    QFile file(fileName);
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly))
        throw TParamFileError(QStringLiteral("Le fichier n'existe pas."));
    // A table has a few dozen lines: a file far larger is refused, not read whole.
    if (file.size() > BoundedInput::TextFileLimit)
        throw TParamFileError(
            QStringLiteral("Fichier trop volumineux (%1, au plus %2).")
                .arg(BoundedInput::SizeText(file.size()), BoundedInput::SizeText(BoundedInput::TextFileLimit)));
    // At most TextFileLimit bytes are read, so the size check above also bounds memory.
    const QString text = decode(file.read(BoundedInput::TextFileLimit));
    // The old entries are cleared before parsing, so a throw leaves only the entries stored before
    // the bad line. The file name is kept only after a successful parse.
    FParams.clear();
    ParseParamFile(TextCodec::splitLines(text));
    FFileName = fileName;
}

bool TParamFile::ParseParamFile(const QStringList& lines)
{
    bool ok = true;
    const int position = checksumPosition(FNature);
    // Index 0 is the header line. The loop also stops at the first line StoreParam refuses.
    for (qsizetype i = 1; i < lines.size() && ok; ++i) {
        QStringList fields = lines.at(i).split(QLatin1Char(';'));
        if (fields.size() > 1 && fields.last().isEmpty())
            fields.removeLast(); // one separator at the very end of a line
        if (fields.size() < 2 || fields.first().trimmed().isEmpty())
            continue;
        // The pump's table ends with its checksum entry: anything past it can
        // only be a wrong file, and each entry would cost a read from the pump.
        if (FParams.size() > position)
            throw TParamFileError(kInvalid + QStringLiteral("\r\n(plus de %1 paramètres)").arg(position + 1));
        ok = StoreParam(fields);
    }
    if (!ok)
        throw TParamFileError(kInvalid + QStringLiteral("\r\n(Paramètre)"));
    if (FParams.size() <= position)
        throw TParamFileError(kInvalid +
                              QStringLiteral("\r\n(%1 paramètres, %2 attendus)").arg(FParams.size()).arg(position + 1));
    // The file checksum covers entries from fileChecksumStart up to the one before the checksum,
    // for example 6 to 99 for a compressor.
    if (FParams.at(position).Default != crc_Table(FParams, fileChecksumStart(FNature), position))
        throw TParamFileError(kInvalid + QStringLiteral("\r\n(CRC)"));
    return true;
}

bool TParamFile::StoreParam(const QStringList& fields)
{
    if (fields.size() != 3)
        return false;
    TParam param;
    param.Index = 0;
    param.ParamName = fields.at(0);
    param.Address = integerOf(fields.at(1));
    param.Default = integerOf(fields.at(2));
    if (param.Address == -1 || param.Default == -1)
        return false;
    FParams.append(param);
    return true;
}

void TParamFile::RecalcCRC()
{
    const int position = checksumPosition(FNature);
    if (FParams.size() > position)
        FParams[position].Default = crc_Table(FParams, 0, position);
}

int TParamFile::crc_Table(const QList<TParam>& list, int nStartIndex, int nEndIndex)
{
    // An end index equal to the list size is refused, so the checksum entry itself must exist.
    if (nStartIndex >= list.size() || nEndIndex >= list.size() || nStartIndex < 0 || nEndIndex < 0)
        return -1;
    if (nEndIndex - 1 < nStartIndex)
        return 0;
    int crc = 0;
    for (int i = nStartIndex; i <= nEndIndex - 1; ++i) {
        const int v = list.at(i).Default;
        // For example 300 gives q = 1 and r = 44, fed as 44 then 1. A negative value such as -300
        // gives q = -1 and r = -44, and the masks in PlusCrc turn those into 0xFF and 0xD4.
        const int q = v / 256; // truncated toward zero
        const int r = v - 256 * q;
        crc = PlusCrc(crc, r);
        crc = PlusCrc(crc, q);
    }
    return crc;
}

int TParamFile::PlusCrc(int crc, int valCourante)
{
    return Crc8::updateByte(static_cast<uint8_t>(crc & 0xFF), static_cast<uint8_t>(valCourante & 0xFF));
}
