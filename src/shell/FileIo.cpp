/*
 * Holds the file primitives of the tool: an exception type carrying a French message and the file
 * name, a POSIX open that refuses links and non-regular files, and an atomic replacement through a
 * temporary beside the target. TAtomicFile must be used as open, then write as often as needed,
 * then commit; cancel or the destructor drops the temporary instead. On Windows it delegates to
 * QSaveFile; elsewhere it uses mkostemp and rename, with a rewrite in place for a target it may
 * not replace. Whole-file read and write helpers, the removal of leftover temporaries and the
 * dated result names build on these.
 */
#include "FileIo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifndef Q_OS_WIN
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

TFileError::TFileError(const QString& message, const QString& fileName)
    : std::runtime_error(message.toStdString()), FFileName(fileName)
{
}

QString LinkRefusedReason()
{
    return QStringLiteral("lien symbolique refusé");
}

QString LinkRefusedText(const QString& fileName)
{
    return QStringLiteral("%1 : %2").arg(fileName, LinkRefusedReason());
}

namespace {

QString writeErrorText(const QString& fileName, const QString& reason)
{
    return QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(fileName, reason);
}

#ifndef Q_OS_WIN
QString errnoText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

bool writeAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}
#endif

} // namespace

#ifndef Q_OS_WIN
int OpenFileNoFollow(const QString& fileName, int flags, int createMode, QString* error)
{
    const QByteArray path = QFile::encodeName(fileName);
    // errno is set again after the message is built, so the caller sees the code of the failure
    // and not one left by the text conversion.
    auto fail = [&](int code) {
        if (error != nullptr)
            *error =
                code == ELOOP ? LinkRefusedText(fileName) : QStringLiteral("%1 : %2").arg(fileName, errnoText(code));
        errno = code;
        return -1;
    };
    // Open what is there first: in a sticky folder, O_CREAT on another account's
    // existing file may be refused even though the file itself may be opened.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // O_NONBLOCK keeps the open of a FIFO from waiting for a writer before fstat rejects it.
        // O_NOCTTY keeps a terminal from becoming the controlling one.
        int fd = ::open(path.constData(), flags | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        bool created = false;
        // Creation is tried only for a missing file and only when createMode asks for it; any
        // other failure of the first open is final.
        if (fd < 0 && errno == ENOENT && createMode >= 0) {
            // The file is created 0600 and widened later with fchmod, which the file-creation mask
            // does not touch.
            fd = ::open(path.constData(), flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
            if (fd < 0 && errno == EEXIST)
                continue; // created meanwhile by another process: open it
            created = fd >= 0;
        }
        // After 8 lost races with another creator, the loop ends with an EEXIST failure at its
        // end.
        if (fd < 0)
            return fail(errno);
        struct stat st = {};
        // The type is checked on the opened descriptor and not on the path, so it describes the
        // very file that will be used.
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            if (error != nullptr)
                *error = QStringLiteral("%1 : pas un fichier ordinaire").arg(fileName);
            errno = EINVAL;
            return -1;
        }
        // Blocking again for the reads and writes that follow.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        // Only a file made here gets createMode; an existing file keeps its mode.
        if (created && ::fchmod(fd, mode_t(createMode)) != 0) {
            const int code = errno;
            ::close(fd);
            return fail(code);
        }
        return fd;
    }
    return fail(EEXIST);
}
#else
int OpenFileNoFollow(const QString& fileName, int, int, QString* error)
{
    if (error != nullptr)
        *error = QStringLiteral("%1 : non pris en charge").arg(fileName);
    return -1;
}
#endif

// ---------------------------------------------------------------------------
// TAtomicFile

struct TAtomicFile::TImpl
{
#ifdef Q_OS_WIN
    std::unique_ptr<QSaveFile> file;
#else
    int fd = -1;
    QByteArray temporary;
#endif
};

TAtomicFile::TAtomicFile(const QString& fileName, int mode) : FFileName(fileName), FMode(mode) {}

// An uncommitted save is abandoned, its temporary removed.
TAtomicFile::~TAtomicFile()
{
    cancel();
}

#ifdef Q_OS_WIN

bool TAtomicFile::open()
{
    // Failure to create the folders shows up as the open failure that follows.
    QDir().mkpath(QFileInfo(FFileName).absolutePath());
    FImpl = std::make_unique<TImpl>();
    FImpl->file = std::make_unique<QSaveFile>(FFileName);
    if (!FImpl->file->open(QIODevice::WriteOnly)) {
        FError = FImpl->file->errorString();
        FImpl.reset();
        return false;
    }
    return true;
}

bool TAtomicFile::write(const QByteArray& data)
{
    // A short write counts as a failure, as does a write before open.
    if (!FImpl || FImpl->file->write(data) != data.size()) {
        FError = FImpl ? FImpl->file->errorString() : QStringLiteral("fichier non ouvert");
        return false;
    }
    return true;
}

bool TAtomicFile::commit()
{
    if (!FImpl)
        return false;
    const bool ok = FImpl->file->commit();
    if (!ok)
        FError = FImpl->file->errorString();
    // The state is dropped whatever the outcome, so a second commit reports failure.
    FImpl.reset();
    return ok;
}

void TAtomicFile::cancel()
{
    if (FImpl)
        FImpl->file->cancelWriting();
    FImpl.reset();
}

// On Windows nothing is scanned: saves there go through QSaveFile, not mkostemp temporaries.
void RemoveStaleTemporaries(const QString&) {}

#else

bool TAtomicFile::open()
{
    // Reopening first drops any temporary from an earlier open.
    cancel();
    FError.clear();
    QDir().mkpath(QFileInfo(FFileName).absolutePath());
    const QByteArray target = QFile::encodeName(FFileName);
    struct stat st = {};
    // A missing target is accepted and is created by the rename; an existing one must be a regular
    // file and not a link.
    if (::lstat(target.constData(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            FError = LinkRefusedReason();
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            FError = QStringLiteral("%1 : pas un fichier ordinaire").arg(FFileName);
            return false;
        }
    }
    auto impl = std::make_unique<TImpl>();
    // mkostemp replaces the six X characters in place, so the buffer then holds the temporary's
    // real name for rename and unlink.
    impl->temporary = target + QByteArrayLiteral(".XXXXXX");
    // mkostemp creates exclusively (never through a link) with mode 0600; the
    // final mode is set on the descriptor before any content goes in.
    impl->fd = ::mkostemp(impl->temporary.data(), O_CLOEXEC);
    if (impl->fd < 0) {
        FError = errnoText(errno);
        return false;
    }
    // A failed fchmod removes the temporary at once, as nothing else refers to it.
    if (::fchmod(impl->fd, mode_t(FMode)) != 0) {
        FError = errnoText(errno);
        ::close(impl->fd);
        ::unlink(impl->temporary.constData());
        return false;
    }
    FImpl = std::move(impl);
    return true;
}

bool TAtomicFile::write(const QByteArray& data)
{
    if (!FImpl) {
        FError = QStringLiteral("fichier non ouvert");
        return false;
    }
    if (!writeAll(FImpl->fd, data.constData(), data.size())) {
        FError = errnoText(errno);
        return false;
    }
    return true;
}

namespace {

// Copies the temporary's content over the target's, through a descriptor that
// follows no link, and cuts the target to that length.
bool rewriteInPlace(int from, const QByteArray& target, QString* error)
{
    // No O_TRUNC: the old content is overwritten and the file is cut only after the copy, so a
    // failed open leaves it whole.
    const int to = ::open(target.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (to < 0) {
        *error = errno == ELOOP ? LinkRefusedReason() : errnoText(errno);
        return false;
    }
    struct stat st = {};
    bool ok = ::fstat(to, &st) == 0 && S_ISREG(st.st_mode);
    if (!ok)
        *error = QStringLiteral("pas un fichier ordinaire");
    off_t length = 0;
    char buffer[16384];
    while (ok) {
        // pread with an explicit offset, because after writing the temporary's own position is at
        // its end.
        const ssize_t n = ::pread(from, buffer, sizeof buffer, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        // A short pwrite counts as a failure; the length still advances, but the loop then stops.
        ok = ::pwrite(to, buffer, size_t(n), length) == n;
        length += n;
    }
    if (ok)
        ok = ::ftruncate(to, length) == 0 && ::fsync(to) == 0;
    // errno text is used only when no earlier reason, such as the non-regular target, was
    // recorded; commit clears FError beforehand for this.
    if (!ok && error->isEmpty())
        *error = errnoText(errno);
    ::close(to);
    return ok;
}

} // namespace

bool TAtomicFile::commit()
{
    if (!FImpl) {
        FError = QStringLiteral("fichier non ouvert");
        return false;
    }
    const QByteArray target = QFile::encodeName(FFileName);
    // fsync before the rename, so the name never points to content that is not yet on disk.
    bool ok = ::fsync(FImpl->fd) == 0;
    if (!ok)
        FError = errnoText(errno);
    // rename() replaces whatever name stands there, a link included, and never
    // writes through it.
    if (ok && ::rename(FImpl->temporary.constData(), target.constData()) != 0) {
        const int code = errno;
        struct stat st = {};
        // The in-place path is taken only when the rename was refused, the target is a regular
        // file, and it belongs to another account, as in a sticky shared folder.
        if (FRewriteInPlace && (code == EPERM || code == EACCES) && ::lstat(target.constData(), &st) == 0 &&
            S_ISREG(st.st_mode) && st.st_uid != ::geteuid()) {
            FError.clear();
            ok = rewriteInPlace(FImpl->fd, target, &FError);
        } else {
            ok = false;
            FError = errnoText(code);
        }
        ::unlink(FImpl->temporary.constData());
    }
    ::close(FImpl->fd);
    FImpl.reset();
    return ok;
}

void TAtomicFile::cancel()
{
    if (!FImpl)
        return;
    ::close(FImpl->fd);
    ::unlink(FImpl->temporary.constData());
    FImpl.reset();
}

void RemoveStaleTemporaries(const QString& fileName)
{
    const QFileInfo info(fileName);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    // "NAME." and the six characters mkostemp adds; compared by hand, as the
    // program's start does this before its window.
    const QByteArray prefix = QFile::encodeName(info.fileName()) + '.';
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name.size() != prefix.size() + 6 || !name.startsWith(prefix))
            continue;
        const QByteArray path = folder + '/' + name;
        struct stat st = {};
        // Only the temporaries this account left: another's cannot be removed here.
        if (::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
            ::unlink(path.constData());
    }
    ::closedir(dir);
}

#endif

void WriteWholeFile(const QString& fileName, const QByteArray& data)
{
    TAtomicFile file(fileName);
    // The first failing step stops the chain, and errorString holds that step's reason.
    if (!file.open() || !file.write(data) || !file.commit())
        throw TFileError(writeErrorText(fileName, file.errorString()), fileName);
}

QByteArray ReadWholeFile(const QString& fileName)
{
#ifndef Q_OS_WIN
    // In the shared data folder a link may be another account's doing: what it
    // points to is never read in place of the tool's own file.
    if (fileName.startsWith(GetMachineAppDataDirectory())) {
        QByteArray content;
        QString error;
        if (!ReadFileNoFollow(fileName, content, &error))
            throw TFileError(QStringLiteral("Impossible de lire le fichier %1").arg(error), fileName);
        return content;
    }
#endif
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw TFileError(QStringLiteral("Impossible de lire le fichier %1 : %2").arg(fileName, file.errorString()),
                         fileName);
    return file.readAll();
}

bool ReadFileNoFollow(const QString& fileName, QByteArray& content, QString* error)
{
    content.clear();
#ifdef Q_OS_WIN
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error != nullptr)
            *error = file.errorString();
        return false;
    }
    content = file.readAll();
    return true;
#else
    const int fd = OpenFileNoFollow(fileName, O_RDONLY, -1, error);
    if (fd < 0)
        return false;
    QFile file;
    // The QFile takes the descriptor, so it is closed when the QFile goes; on failure it is closed
    // by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    content = file.readAll();
    return true;
#endif
}

QString DatedFileName(const QString& folder, const QString& prefix, const QString& extension, const QDateTime& when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    // 5 January 2026 at 09:03:07 gives "202615-937". Because no field is padded, 11 January and 1
    // November both give "2026111".
    const QString stem = folder + prefix + QString::number(d.year()) + QString::number(d.month()) +
                         QString::number(d.day()) + u'-' + QString::number(t.hour()) + QString::number(t.minute()) +
                         QString::number(t.second());
    QString name = stem + extension;
    // "-2" is the first suffix tried; the search ends at the first name that does not exist.
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = stem + u'-' + QString::number(n) + extension;
    return name;
}
