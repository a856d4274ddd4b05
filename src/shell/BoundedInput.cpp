/*
 * Reads untrusted files within a byte limit and turns bytes and sizes into short text for French
 * messages. ReadFile throws TFileError, built with SizeText, at each failure; Excerpt works on its
 * own and escapes what it quotes.
 */
#include "BoundedInput.h"

#include "FileIo.h"

#include <QFile>

#include <algorithm>

namespace BoundedInput {

QByteArray ReadFile(const QString& fileName, qint64 limit)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw TFileError(QStringLiteral("Impossible de lire le fichier %1 : %2").arg(fileName, file.errorString()),
                         fileName);
    // The size may be unknown (a pipe, a device) or change while reading: the read
    // itself is bounded, not only the announced size.
    const qint64 announced = file.size();
    if (announced > limit)
        throw TFileError(QStringLiteral("Fichier trop volumineux : %1 (%2, au plus %3)")
                             .arg(fileName, SizeText(announced), SizeText(limit)),
                         fileName);
    // Asking for one byte past the limit is what catches growth beyond it. With the 16 MiB text
    // limit, a pipe that yields more returns 16 MiB + 1 bytes and fails the next check, and
    // nothing further is read.
    QByteArray data = file.read(limit + 1);
    if (data.size() > limit)
        throw TFileError(QStringLiteral("Fichier trop volumineux : %1 (plus de %2)").arg(fileName, SizeText(limit)),
                         fileName);
    // A short read is not taken as the end of the file: the device's error state decides between
    // success and failure.
    if (file.error() != QFileDevice::NoError)
        throw TFileError(QStringLiteral("Impossible de lire le fichier %1 : %2").arg(fileName, file.errorString()),
                         fileName);
    return data;
}

QString Excerpt(QByteArrayView bytes, int maxBytes)
{
    static const char hex[] = "0123456789ABCDEF";
    // A negative maxBytes counts as 0, which leaves only "..." for non-empty input.
    const qsizetype shown = std::min<qsizetype>(bytes.size(), std::max(0, maxBytes));
    QString text;
    text.reserve(shown * 4 + 3);
    for (qsizetype i = 0; i < shown; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // The backslash is escaped too, so each backslash in the output starts an \xHH. The bytes
        // 'A', 0x0A and '\' give A\x0A\x5C.
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            text += QLatin1Char(char(c));
        } else {
            text += QLatin1String("\\x");
            text += QLatin1Char(hex[c >> 4]);
            text += QLatin1Char(hex[c & 0x0F]);
        }
    }
    if (shown < bytes.size())
        text += QLatin1String("...");
    return text;
}

QString SizeText(qint64 bytes)
{
    return QString::number(bytes) + QStringLiteral(" octets");
}

} // namespace BoundedInput
