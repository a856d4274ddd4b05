#pragma once

#include <cstdint>

// How the virtual pump's pneumatics behave.
struct TPumpPhysicsSettings
{
    double initialPressure = 20.0; // mbar
    double pumpRate = 5.0;         // mbar/s while the pump runs
    double leakRate = 0.1;         // mbar/s always
    double deflateRate = 0.4;      // mbar/s while the distributor runs
    double maxPressure = 110.0;    // the pump cannot go beyond
    int64_t indexOnePhaseMs = 2000;
    int64_t indexZeroPhaseMs = 34000;
};

// The pneumatics of the virtual pump, advanced in virtual milliseconds: the
// pump raises the mattress pressure, a small leak lowers it, the running
// distributor both lets air out and turns its index (1 for a short phase, then
// 0 for the rest of its period).
class TPumpPhysics
{
public:
    using Settings = TPumpPhysicsSettings;

    TPumpPhysics() : TPumpPhysics(Settings()) {}
    explicit TPumpPhysics(const Settings& settings);

    // Brings the state to virtual time `nowMs` (never goes back).
    void advance(int64_t nowMs);

    void setPump(bool on, int64_t nowMs);
    void setDistributor(bool on, int64_t nowMs);
    bool pump() const { return FPump; }
    bool distributor() const { return FDistributor; }

    double pressure() const { return FPressure; }
    // Index bit of the distributor: 1 during the first phase of each turn.
    int distributorIndex() const;
    Settings& settings() { return FSettings; }

private:
    Settings FSettings;
    double FPressure;
    bool FPump = false;
    bool FDistributor = false;
    int64_t FLast = -1;
    int64_t FDistributorRunMs = 0;
};
