#pragma once

// A synthetic pump stream for the decoding benchmarks: mixed frame types (55 %
// monitoring, history counters and events, unknown types), about 5 % of the
// frames damaged in transit, runs of line noise; padded at the end with bytes
// that start nothing. The same seed every time, so runs compare.

#include "KelmorClass.h"
#include "KelmorFrames.h"

#include <QByteArray>

#include <cstdint>
#include <random>
#include <vector>

namespace BenchSupport {

inline std::vector<uint8_t> toVector(const QByteArray& bytes)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

inline std::vector<uint8_t> makePumpStream(size_t size)
{
    std::mt19937 rng(0xB7E5u);
    std::vector<uint8_t> s;
    s.reserve(size);
    int serial = 0;
    for (;;) {
        QByteArray frame;
        const unsigned pick = rng() % 100;
        if (pick < 55) {
            TMonitorTrame m;
            m.nTimer = int32_t(rng() % 256) * 10;
            m.nSN = 21034567;
            m.nMastressType = int32_t(rng() % 14);
            m.nMastressSN = 1109876;
            m.dPression = double(rng() % 600) / 10.0;
            m.dpressureSet = 30.0;
            m.nAngle = int32_t(rng() % 90);
            m.nMode = TMode(rng() % 4);
            m.nAlarm = TAlarm(rng() % 14);
            m.nPompe = int32_t(rng() % 2);
            m.nDistributeur = int32_t(rng() % 3);
            frame = KelmorFrames::monitor(m, rng() % 50 == 0);
        } else if (pick < 70) {
            frame = KelmorFrames::historyCounter(uint8_t(serial++ % 10), uint16_t(rng()));
        } else if (pick < 90) {
            frame = KelmorFrames::historyEvent(uint32_t(rng()), uint8_t(rng() % 9), uint8_t(rng()));
        } else if (pick < 95) {
            frame = KelmorFrames::frame(0x70, 0x0B, uint8_t(0x50 + rng() % 16), QByteArray(10, '\x5A'));
        }
        std::vector<uint8_t> bytes;
        if (frame.isEmpty()) {
            // A run of line noise, with the odd escape byte in it.
            bytes.resize(1 + rng() % 24);
            for (uint8_t& b : bytes)
                b = rng() % 8 == 0 ? uint8_t(0x1B) : uint8_t(rng());
        } else {
            bytes = toVector(frame);
            if (rng() % 20 == 0) // about 5 % of the frames damaged in transit
                bytes[4 + rng() % (bytes.size() - 4)] ^= uint8_t(1 + rng() % 255);
        }
        if (s.size() + bytes.size() > size)
            break;
        s.insert(s.end(), bytes.begin(), bytes.end());
    }
    // Pad with bytes that start nothing, so that each pass ends on a clean buffer.
    s.resize(size, 0x00);
    return s;
}

} // namespace BenchSupport
