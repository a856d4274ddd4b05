#pragma once

#include <functional>

// Ctrl-C, SIGTERM and a closed terminal (SIGHUP) for the long commands: instead of
// dying with the pump in test mode or a transfer half done, the command hears of
// the signal, ends its work the way the window's stop does, and exits with
// CliCommand::ExitInterrupted.
//
// While a TInterruptGuard lives, the three signals only set requested() and call
// `onInterrupt` on the thread that created the guard (from its event loop: any
// PassiveSleep or wait that processes events delivers it). Keep `onInterrupt`
// short: set flags or ask the engine to stop; do the cleanup in the command's own
// loop, never inside the callback (it may run inside an engine callback). A second
// signal during the cleanup ends the process at once with ExitInterrupted. The
// previous handlers come back when the guard is destroyed. One guard at a time,
// on the main thread.
class TInterruptGuard
{
public:
    explicit TInterruptGuard(std::function<void()> onInterrupt = {});
    ~TInterruptGuard();
    TInterruptGuard(const TInterruptGuard&) = delete;
    TInterruptGuard& operator=(const TInterruptGuard&) = delete;

    // A signal came since the guard was created.
    static bool requested();
    // The name of the signal that came ("SIGINT", ...), or null.
    static const char* signalName();
    // For tests: behaves as if `signal` had been received.
    static void raiseForTest(int signal);

private:
    struct Impl;
    Impl* FImpl;
};
