#include "Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <mutex>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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
    CreateDataFolder(path);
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

#ifndef Q_OS_WIN
bool gShared = false;

// Every technician account of the workstation's group uses the same data folder
// (the package makes it root:users 3770): what one account creates there must be
// writable by the others of the group (setgid folders pass the group on); the
// files and folders of the tree get their modes explicitly (SharedFileMode,
// SharedFolderMode), closed to other accounts. Checked once per process.
QString sharedWithGroup(const QString& folder)
{
    static std::once_flag once;
    std::call_once(once, [&folder] {
        struct stat st = {};
        gShared = ::stat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
                  (st.st_mode & (S_ISGID | S_IWGRP)) != 0;
        if (gShared)
            ::umask(::umask(0) & mode_t(~S_IRWXG));
    });
    return folder;
}
#endif

} // namespace

QString GetMachineAppDataDirectory()
{
    const QString fromEnv = qEnvironmentVariable("BREVION_DATA_DIR");
#ifdef Q_OS_WIN
    if (!fromEnv.isEmpty())
        return withSlash(fromEnv);
    return withSlash(qEnvironmentVariable("ProgramData", QStringLiteral("C:/ProgramData")));
#else
    return sharedWithGroup(withSlash(fromEnv.isEmpty() ? unixMachineFolder() : fromEnv));
#endif
}

bool IsSharedDataFolder()
{
#ifdef Q_OS_WIN
    return true;
#else
    GetMachineAppDataDirectory();
    return gShared;
#endif
}

int SharedFileMode()
{
    // Readable by the group even in one account's own folder: the folders (0700
    // there) are what close it.
    return 0660;
}

int SharedFolderMode(bool sticky)
{
#ifdef Q_OS_WIN
    Q_UNUSED(sticky);
    return 0770;
#else
    return IsSharedDataFolder() ? ((sticky ? S_ISVTX : 0) | S_ISGID | 0770) : 0700;
#endif
}

bool CreateDataFolder(const QString& path)
{
    if (!QDir().mkpath(path))
        return false;
#ifndef Q_OS_WIN
    const QString machine = GetMachineAppDataDirectory();
    const QString queue = GetKelmorAppDataDirectory() + QStringLiteral("Data");
    QString folder = QDir::cleanPath(QDir::fromNativeSeparators(path));
    // From the given folder up to (not including) the machine folder.
    while (folder.size() + 1 > machine.size() && folder.startsWith(machine)) {
        const bool shared = folder == queue || folder.startsWith(queue + u'/');
        const mode_t wanted = mode_t(SharedFolderMode(!shared));
        const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            struct stat st = {};
            if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 07777) != wanted)
                ::fchmod(fd, wanted);
            ::close(fd);
        }
        folder = QFileInfo(folder).absolutePath();
    }
#endif
    return true;
}

QString GetKelmorAppDataDirectory()
{
    return GetMachineAppDataDirectory() + QStringLiteral("Kelmor/");
}

bool CreateKelmorAppDataDirectory()
{
    return CreateDataFolder(GetKelmorAppDataDirectory());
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
