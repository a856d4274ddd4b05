#pragma once

#include <cstdint>

// The one clock of the tool. Every wait, time-out, timer interval and tick count
// goes through it, so BREVION_TIME_SCALE (a speed-up factor, default 1) makes the
// whole tool, and the virtual pump that honours the same variable, run faster
// with every threshold unchanged in virtual time.
class TClock
{
public:
    // Monotonic virtual milliseconds since the first use of the clock. Any thread.
    static int64_t now();

    // The speed-up factor read once from BREVION_TIME_SCALE (values <= 0 or
    // unreadable mean 1). setScale overrides it (tests).
    static double scale();
    static void setScale(double factor);

    // Real milliseconds that `virtualMs` virtual milliseconds last, at least 1
    // for a positive duration. For QTimer intervals and socket time-outs.
    static int realInterval(int64_t virtualMs);

    // Blocks the calling thread for `virtualMs` virtual milliseconds.
    static void sleep(int64_t virtualMs);
};
