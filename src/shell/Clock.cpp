/*
 * Virtual time is real steady-clock time since a fixed origin, multiplied by a process-wide factor
 * kept in an atomic and read without ordering, so any thread may read or change it. Real intervals
 * come back by dividing by the same factor.
 */
#include "Clock.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

using SteadyClock = std::chrono::steady_clock;

const SteadyClock::time_point& origin()
{
    static const SteadyClock::time_point start = SteadyClock::now();
    return start;
}

double scaleFromEnvironment()
{
    bool ok = false;
    const double value = qEnvironmentVariable("BREVION_TIME_SCALE").toDouble(&ok);
    return ok && value > 0 && std::isfinite(value) ? value : 1.0;
}

std::atomic<double>& currentScale()
{
    static std::atomic<double> factor{scaleFromEnvironment()};
    return factor;
}

} // namespace

int64_t TClock::now()
{
    const auto real = std::chrono::duration<double, std::milli>(SteadyClock::now() - origin()).count();
    return static_cast<int64_t>(real * scale());
}

double TClock::scale()
{
    return currentScale().load(std::memory_order_relaxed);
}

void TClock::setScale(double factor)
{
    (void)origin();
    // Bad factors fall back to 1, as with the environment. The origin is fixed first, so it never
    // starts later than the scale change.
    currentScale().store(factor > 0 && std::isfinite(factor) ? factor : 1.0, std::memory_order_relaxed);
}

int TClock::realInterval(int64_t virtualMs)
{
    if (virtualMs <= 0)
        return 0;
    const double real = std::ceil(static_cast<double>(virtualMs) / scale());
    // 1000 virtual ms at scale 3 give ceil(333.3) = 334; 1 ms at scale 10 gives 1; a result beyond
    // INT_MAX is clamped to it.
    return real < 1 ? 1 : real > 2147483647.0 ? 2147483647 : static_cast<int>(real);
}

void TClock::sleep(int64_t virtualMs)
{
    if (virtualMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(realInterval(virtualMs)));
}
