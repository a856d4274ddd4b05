#include "PtyServer.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

TPtyServer::TPtyServer(QObject* parent) : QObject(parent) {}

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
