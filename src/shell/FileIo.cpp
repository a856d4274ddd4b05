#include "FileIo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

TFileError::TFileError(const QString& message, const QString& fileName)
    : std::runtime_error(message.toStdString()), FFileName(fileName)
{
}

void WriteWholeFile(const QString& fileName, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw TFileError(QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(fileName, file.errorString()),
                         fileName);
    if (file.write(data) != data.size() || !file.commit())
        throw TFileError(QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(fileName, file.errorString()),
                         fileName);
}

QByteArray ReadWholeFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw TFileError(QStringLiteral("Impossible de lire le fichier %1 : %2").arg(fileName, file.errorString()),
                         fileName);
    return file.readAll();
}

QString DatedFileName(const QString& folder, const QString& prefix, const QString& extension, const QDateTime& when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    const QString stem = folder + prefix + QString::number(d.year()) + QString::number(d.month()) +
                         QString::number(d.day()) + u'-' + QString::number(t.hour()) + QString::number(t.minute()) +
                         QString::number(t.second());
    QString name = stem + extension;
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = stem + u'-' + QString::number(n) + extension;
    return name;
}
