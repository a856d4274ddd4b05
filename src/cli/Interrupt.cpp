#include "Interrupt.h"

#include "CliCommand.h"

#include <QObject>

#include <atomic>
#include <csignal>
#include <iterator>
#include <utility>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

std::atomic<int> gSignal{0};

#ifdef Q_OS_WIN

// The console's events, as the Unix signals they stand for: Ctrl-C and
// Ctrl-Break interrupt, a closed console window, a log-off or a shutdown end the
// command.
int signalOf(DWORD event)
{
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? SIGINT : SIGTERM;
}

// Where the console handler, which runs on a thread of its own, posts the call.
std::atomic<QObject*> gReceiver{nullptr};
std::function<void()>* gOnInterrupt = nullptr; // used on the receiver's thread only

void deliver(int signal)
{
    int expected = 0;
    if (!gSignal.compare_exchange_strong(expected, signal)) {
        // The cleanup of the first event is running and the user insists.
        ::ExitProcess(CliCommand::ExitInterrupted);
    }
    if (QObject* receiver = gReceiver.load()) {
        QMetaObject::invokeMethod(
            receiver,
            [] {
                if (gOnInterrupt && *gOnInterrupt)
                    (*gOnInterrupt)();
            },
            Qt::QueuedConnection);
    }
}

BOOL WINAPI onConsoleEvent(DWORD event)
{
    deliver(signalOf(event));
    return TRUE;
}

#else

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<int> gWriteFd{-1};

void deliver(int signal)
{
    // Only async-signal-safe calls here.
    int expected = 0;
    if (!gSignal.compare_exchange_strong(expected, signal)) {
        // The cleanup of the first signal is running and the user insists.
        _exit(CliCommand::ExitInterrupted);
    }
    const int fd = gWriteFd.load();
    if (fd >= 0) {
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write(fd, &byte, 1);
    }
}

extern "C" void onSignal(int signal)
{
    deliver(signal);
}

#endif

} // namespace

#ifdef Q_OS_WIN

struct TInterruptGuard::Impl
{
    QObject receiver;
    std::function<void()> onInterrupt;
};

TInterruptGuard::TInterruptGuard(std::function<void()> onInterrupt) : FImpl(new Impl)
{
    FImpl->onInterrupt = std::move(onInterrupt);
    gSignal.store(0);
    gOnInterrupt = &FImpl->onInterrupt;
    gReceiver.store(&FImpl->receiver);
    ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

TInterruptGuard::~TInterruptGuard()
{
    ::SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    gReceiver.store(nullptr);
    gOnInterrupt = nullptr;
    delete FImpl;
}

#else

struct TInterruptGuard::Impl
{
    int fds[2] = {-1, -1};
    QSocketNotifier* notifier = nullptr;
    struct sigaction previous[std::size(kSignals)] = {};
    std::function<void()> onInterrupt;
};

TInterruptGuard::TInterruptGuard(std::function<void()> onInterrupt) : FImpl(new Impl)
{
    FImpl->onInterrupt = std::move(onInterrupt);
    gSignal.store(0);
    // The handler only writes a byte; the notifier turns it into a call on this
    // thread, where Qt and the engine may be used.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, FImpl->fds) == 0) {
        gWriteFd.store(FImpl->fds[0]);
        FImpl->notifier = new QSocketNotifier(FImpl->fds[1], QSocketNotifier::Read);
        Impl* impl = FImpl;
        QObject::connect(FImpl->notifier, &QSocketNotifier::activated, FImpl->notifier, [impl] {
            char buffer[16];
            while (::read(impl->fds[1], buffer, sizeof buffer) > 0) {
            }
            if (impl->onInterrupt)
                impl->onInterrupt();
        });
    }
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &action, &FImpl->previous[i]);
}

TInterruptGuard::~TInterruptGuard()
{
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &FImpl->previous[i], nullptr);
    gWriteFd.store(-1);
    delete FImpl->notifier;
    for (int fd : FImpl->fds)
        if (fd >= 0)
            ::close(fd);
    delete FImpl;
}

#endif

bool TInterruptGuard::requested()
{
    return gSignal.load() != 0;
}

const char* TInterruptGuard::signalName()
{
    switch (gSignal.load()) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
#ifdef SIGHUP
    case SIGHUP:
        return "SIGHUP";
#endif
    default:
        return nullptr;
    }
}

void TInterruptGuard::raiseForTest(int signal)
{
    deliver(signal);
}
