#include "Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <mutex>

namespace {

QString withSlash(QString path)
{
    path = QDir::fromNativeSeparators(path);
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

QString created(const QString& path)
{
    QDir().mkpath(path);
    return path;
}

#ifndef Q_OS_WIN
bool writableFolder(const QString& path)
{
    if (!QDir().mkpath(path))
        return false;
    const QFileInfo info(path);
    return info.isDir() && info.isWritable();
}

// Chosen once per process: both instances of the tool run as the same user and so
// make the same choice.
QString unixMachineFolder()
{
    static std::once_flag once;
    static QString folder;
    std::call_once(once, [] {
        const QString machine = QStringLiteral("/var/lib/brevion-connect");
        if (writableFolder(machine + QStringLiteral("/Kelmor"))) {
            folder = machine;
            return;
        }
        QString user = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (user.isEmpty())
            user = QDir::homePath() + QStringLiteral("/.local/share");
        folder = user + QStringLiteral("/brevion-connect");
    });
    return folder;
}
#endif

} // namespace

QString GetMachineAppDataDirectory()
{
    const QString fromEnv = qEnvironmentVariable("BREVION_DATA_DIR");
    if (!fromEnv.isEmpty())
        return withSlash(fromEnv);
#ifdef Q_OS_WIN
    return withSlash(qEnvironmentVariable("ProgramData", QStringLiteral("C:/ProgramData")));
#else
    return withSlash(unixMachineFolder());
#endif
}

QString GetKelmorAppDataDirectory()
{
    return GetMachineAppDataDirectory() + QStringLiteral("Kelmor/");
}

bool CreateKelmorAppDataDirectory()
{
    return QDir().mkpath(GetKelmorAppDataDirectory());
}

QString GetUpdateAppDataDirectory()
{
    return created(GetKelmorAppDataDirectory() + QStringLiteral("Update/"));
}

QString GetDataAppDataDirectory()
{
    return created(GetKelmorAppDataDirectory() + QStringLiteral("Data/"));
}

QString GetDataWaitAppDataDirectory()
{
    return created(GetKelmorAppDataDirectory() + QStringLiteral("Data/Wait/"));
}

QString GetStatsAppDataDirectory()
{
    return created(GetKelmorAppDataDirectory() + QStringLiteral("Data/Stats/"));
}

QString GetLogsDirectory()
{
    return created(GetKelmorAppDataDirectory() + QStringLiteral("Logs/"));
}

QString GetProgramDirectory()
{
    if (QCoreApplication::instance() != nullptr)
        return withSlash(QCoreApplication::applicationDirPath());
    return withSlash(QDir::currentPath());
}

QString GetKelmorAppLangDirectory()
{
    return GetProgramDirectory() + QStringLiteral("lang/");
}

QString GetSettingsFileName()
{
    return GetKelmorAppDataDirectory() + QStringLiteral("brevion-connect.ini");
}

QString GetInstallationFileName()
{
#ifdef Q_OS_WIN
    return GetInstallationFileName(GetProgramDirectory(), QString());
#else
    // Where the Linux package puts it, with the other configuration of the machine.
    return GetInstallationFileName(GetProgramDirectory(), QStringLiteral("/etc/brevion-connect/installation.ini"));
#endif
}

QString GetInstallationFileName(const QString& programDirectory, const QString& systemFile)
{
    const QString fromEnv = qEnvironmentVariable("BREVION_INSTALLATION_FILE");
    if (!fromEnv.isEmpty())
        return QDir::fromNativeSeparators(fromEnv);
    const QString beside = programDirectory + QStringLiteral("installation.ini");
    if (!systemFile.isEmpty() && !QFileInfo::exists(beside) && QFileInfo::exists(systemFile))
        return systemFile;
    return beside;
}
