/*
 * Integrates the mattress pressure over virtual time. Each switch first advances the state to its
 * own time, so the elapsed interval runs under the old pump and distributor states. The index
 * depends only on how long the distributor has run.
 */
#include "PumpPhysics.h"

#include <algorithm>

TPumpPhysics::TPumpPhysics(const Settings& settings) : FSettings(settings), FPressure(settings.initialPressure) {}

void TPumpPhysics::advance(int64_t nowMs)
{
    if (FLast < 0 || nowMs <= FLast) {
        FLast = std::max(FLast, nowMs);
        return;
    }
    const double seconds = double(nowMs - FLast) / 1000.0;
    double rate = -FSettings.leakRate;
    if (FPump)
        rate += FSettings.pumpRate;
    if (FDistributor) {
        rate -= FSettings.deflateRate;
        FDistributorRunMs += nowMs - FLast;
    }
    FPressure = std::clamp(FPressure + rate * seconds, 0.0, FSettings.maxPressure);
    FLast = nowMs;
}

void TPumpPhysics::setPump(bool on, int64_t nowMs)
{
    advance(nowMs);
    FPump = on;
}

void TPumpPhysics::setDistributor(bool on, int64_t nowMs)
{
    advance(nowMs);
    FDistributor = on;
}

int TPumpPhysics::distributorIndex() const
{
    const int64_t period = FSettings.indexOnePhaseMs + FSettings.indexZeroPhaseMs;
    if (period <= 0)
        return 0;
    // With the defaults the period is 36000 ms, so 37000 ms of running gives 1000 % ... → 1000 <
    // 2000 → index 1.
    return FDistributorRunMs % period < FSettings.indexOnePhaseMs ? 1 : 0;
}
