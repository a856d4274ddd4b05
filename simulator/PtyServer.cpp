#include "PtyServer.h"

#include <QSocketNotifier>

#ifndef Q_OS_WIN
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#endif

TPtyServer::TPtyServer(QObject* parent) : QObject(parent) {}

#ifdef Q_OS_WIN

// Windows has no pseudo-terminals: the virtual pump serves TCP only there (a
// virtual COM port pair is a driver of its own, not ours to make).
TPtyServer::~TPtyServer() = default;

bool TPtyServer::open()
{
    FError = QStringLiteral("pseudo-terminals exist on Unix only; use --listen");
    return false;
}

bool TPtyServer::write(const QByteArray&)
{
    return false;
}

#else

TPtyServer::~TPtyServer()
{
    delete FNotifier;
    if (FMaster >= 0)
        ::close(FMaster);
    if (FSlaveKeep >= 0)
        ::close(FSlaveKeep);
}

bool TPtyServer::open()
{
    FMaster = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (FMaster < 0 || ::grantpt(FMaster) != 0 || ::unlockpt(FMaster) != 0) {
        FError = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const char* name = ::ptsname(FMaster);
    if (name == nullptr) {
        FError = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    FSlavePath = QString::fromLocal8Bit(name);
    // Raw mode, so the protocol's bytes pass unchanged (no echo, no CR/LF mapping).
    FSlaveKeep = ::open(name, O_RDWR | O_NOCTTY);
    if (FSlaveKeep >= 0) {
        termios attributes{};
        if (::tcgetattr(FSlaveKeep, &attributes) == 0) {
            ::cfmakeraw(&attributes);
            ::tcsetattr(FSlaveKeep, TCSANOW, &attributes);
        }
    }
    ::fcntl(FMaster, F_SETFL, ::fcntl(FMaster, F_GETFL) | O_NONBLOCK);
    FNotifier = new QSocketNotifier(FMaster, QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, [this] {
        char chunk[4096];
        for (;;) {
            const ssize_t count = ::read(FMaster, chunk, sizeof chunk);
            if (count <= 0)
                break;
            emit dataReceived(QByteArray(chunk, static_cast<qsizetype>(count)));
        }
    });
    return true;
}

bool TPtyServer::write(const QByteArray& bytes)
{
    qsizetype done = 0;
    while (FMaster >= 0 && done < bytes.size()) {
        const ssize_t count = ::write(FMaster, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return false; // nobody reads the line and its buffer is full: the bytes are lost, as on a wire
        }
        done += count;
    }
    return done == bytes.size();
}

#endif
