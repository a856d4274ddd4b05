/*
 * Keeps this account's record of the update files it downloaded, and checks files against that
 * record and against the CRC-32 a firmware name carries. RecordUpdateFile rewrites the whole
 * record each time: it reads the current one, drops blank lines and any earlier line for the same
 * name, appends "name;size;sha256" and writes the result in one step. IsRecordedUpdateFile runs
 * the cheap checks first (folder, record entry, file type and size) and hashes the file only when
 * they all pass. UpdateFileMatchesCheckValue compares Crc32 of the content with the hexadecimal
 * value read from the name.
 */
#include "UpdateRecord.h"

#include "FileIo.h"
#include "Paths.h"
#include "Settings.h"
#include "TextCodec.h"
#include "UpdateFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>

namespace {

// One parsed record line; `sha256` keeps the hexadecimal text as stored, so it is compared byte
// for byte with a freshly computed toHex().
struct TEntry
{
    qint64 size = -1;
    QByteArray sha256; // hexadecimal
};

// Bounded: a record never holds more than the update folder's kinds of files.
constexpr qint64 kRecordMaxBytes = 1024 * 1024;

// A missing or unreadable record reads as empty, so no file counts as recorded. Anything past
// kRecordMaxBytes is ignored.
QByteArray readRecord()
{
    QByteArray content;
    if (!ReadFileNoFollow(UpdateRecordFileName(), content, nullptr))
        return QByteArray();
    return content.left(kRecordMaxBytes);
}

// The key ends in ';', so "A.enc" never matches a line for "A.enc.bak". The first matching line
// decides: if it does not hold exactly two fields or its size is not numeric, the answer is false
// without looking further. For example, "X.csv;1024;ab12…" gives size 1024.
bool lookUp(const QByteArray& record, const QString& name, TEntry* entry)
{
    const QByteArray key = name.toUtf8() + ';';
    for (const QByteArray& line : record.split('\n')) {
        if (!line.startsWith(key))
            continue;
        // trimmed() drops a trailing '\r' or blanks before the split, so a record edited with CR
        // LF still parses.
        const QList<QByteArray> fields = line.trimmed().mid(key.size()).split(';');
        if (fields.size() != 2)
            return false;
        bool ok = false;
        entry->size = fields[0].toLongLong(&ok);
        entry->sha256 = fields[1];
        return ok;
    }
    return false;
}

// Lower-case hexadecimal, the same form IsRecordedUpdateFile compares against.
QByteArray sha256Of(const QByteArray& content)
{
    return QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex();
}

} // namespace

QString UpdateRecordFileName()
{
    // Beside the account's offline data: only this Unix account can change it,
    // and it needs no home folder.
    return QFileInfo(TKelmorSettings::AccountFileName(GetSettingsFileName())).absolutePath() +
           QStringLiteral("/update-record.txt");
}

void RecordUpdateFile(const QString& name, const QByteArray& content)
{
    const QByteArray key = name.toUtf8() + ';';
    QByteArray record;
    // Every other entry is kept, trimmed, so the record stays at one line per name and carries no
    // blank lines.
    for (const QByteArray& line : readRecord().split('\n'))
        if (!line.trimmed().isEmpty() && !line.startsWith(key))
            record += line.trimmed() + '\n';
    record += key + QByteArray::number(content.size()) + ';' + sha256Of(content) + '\n';
    const QString fileName = UpdateRecordFileName();
    QString why;
    // Without an account folder the write is refused before anything is touched, and the folder
    // lookup's own reason goes into the error.
    if (TKelmorSettings::AccountFolder(GetSettingsFileName(), &why).isEmpty())
        throw TFileError(QStringLiteral("Impossible d'écrire \"%1\" : %2").arg(fileName, why), fileName);
    TAtomicFile file(fileName, 0600);
    // Open, write and commit must all succeed; the first step that fails raises with the file's
    // error text.
    if (!file.open() || !file.write(record) || !file.commit())
        throw TFileError(QStringLiteral("Impossible d'écrire \"%1\" : %2").arg(fileName, file.errorString()), fileName);
}

// Only the directory has to exist, not the file. Both sides are canonical, so links and ".."
// resolve before the comparison; when the update folder itself does not exist, canonicalPath() is
// empty and the answer is false.
bool IsInUpdateFolder(const QString& path)
{
    const QString folder = QDir(GetUpdateAppDataDirectory()).canonicalPath();
    const QString dir = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    return !folder.isEmpty() && dir == folder;
}

bool IsRecordedUpdateFile(const QString& path, QString* why)
{
    const auto refuse = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    const QFileInfo info(path);
    if (!IsInUpdateFolder(path))
        return refuse(QStringLiteral("%1 n'est pas dans le dossier des mises à jour").arg(info.fileName()));
    TEntry entry;
    if (!lookUp(readRecord(), info.fileName(), &entry))
        return refuse(QStringLiteral("%1 n'a pas été téléchargé par ce compte").arg(info.fileName()));
    // isSymLink is tested because QFileInfo follows links for isFile and size, so without this
    // test a link to a recorded file would pass.
    if (info.isSymLink() || !info.isFile() || info.size() != entry.size)
        return refuse(QStringLiteral("%1 a changé depuis son téléchargement").arg(info.fileName()));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("%1 ne peut pas être lu").arg(info.fileName()));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // addData streams the file and answers false on a read error, which refuses the file like a
    // mismatch does.
    if (!hash.addData(&file) || hash.result().toHex() != entry.sha256)
        return refuse(QStringLiteral("%1 a changé depuis son téléchargement").arg(info.fileName()));
    return true;
}

// Table-driven CRC-32, one byte per step. The function-local static builds the 256 entries once,
// on the first call.
quint32 Crc32(const QByteArray& data)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char b : data)
        crc = table[(crc ^ static_cast<quint8>(b)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

bool UpdateFileMatchesCheckValue(const QString& name, const QByteArray& content, QString* why)
{
    const QString upper = QFileInfo(name).fileName().toUpper();
    const qsizetype at = upper.indexOf(QLatin1String("KELMOR6_V"));
    // A check value exists only if a "_" follows the nine characters of "KELMOR6_V".
    // "KELMOR6_V1.2.enc" carries none, so any content passes.
    if (at < 0 || upper.indexOf(u'_', at + 9) < 0)
        return true; // no check value carried
    const QString check = getUpdateFileCRC(name);
    bool ok = false;
    const quint32 expected = check.toUInt(&ok, 16);
    // More than eight hexadecimal digits cannot fit in 32 bits, and toUInt fails on
    // non-hexadecimal text. The parse ignores letter case, so "cbf43926" and "CBF43926" both match
    // the CRC of "123456789".
    if (!ok || check.isEmpty() || check.size() > 8) {
        if (why)
            *why = QStringLiteral("valeur de contrôle illisible \"%1\"").arg(check.left(16));
        return false;
    }
    const quint32 actual = Crc32(content);
    if (actual != expected) {
        if (why)
            *why = QStringLiteral("valeur de contrôle %1, fichier %2")
                       .arg(check.toUpper(), QString::number(actual, 16).rightJustified(8, u'0').toUpper());
        return false;
    }
    return true;
}
