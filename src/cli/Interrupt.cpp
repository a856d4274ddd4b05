#include "Interrupt.h"

#include "CliCommand.h"

#include <QSocketNotifier>

#include <atomic>
#include <csignal>
#include <iterator>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<int> gSignal{0};
std::atomic<int> gWriteFd{-1};

extern "C" void onSignal(int signal)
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

} // namespace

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
    case SIGHUP:
        return "SIGHUP";
    default:
        return nullptr;
    }
}

void TInterruptGuard::raiseForTest(int signal)
{
    onSignal(signal);
}
