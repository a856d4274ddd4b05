// Writes the sample pump capture (docs/samples/pump-capture.bin): a few seconds of
// monitoring after the pump starts streaming, some line noise, a frame damaged in
// transit, a short history upload, and a frame cut off by the end of the capture.
//
//   make_pump_capture OUTPUT        writes the capture
//   make_pump_capture --check FILE  exits 1 unless FILE holds exactly that capture
#include "KelmorFrames.h"

#include <QFile>

#include <cstdio>

namespace {

QByteArray capture()
{
    QByteArray s;
    TMonitorTrame m;
    m.nSN = 21034567;
    m.nMastressType = 13;
    m.nMastressSN = 1109876;
    m.dpressureSet = 30.0;
    m.nAngle = 25;
    m.nMode = TMode::Dynamic;
    m.nAlarm = TAlarm::Ok;
    m.nPompe = 1;

    // The pump starts streaming: the first frame announces 300 s of monitoring.
    s += QByteArray::fromHex("00FF");
    const double pressures[] = {24.5, 26.1, 27.8, 29.2, 30.1, 30.0};
    for (int second = 0; second < 6; ++second) {
        m.nTimer = 300 - 10 * second;
        m.dPression = pressures[second];
        m.nDistributeur = 1 + second % 2;
        m.nPompe = pressures[second] < 30.0 ? 1 : 0;
        s += KelmorFrames::monitor(m, second == 0);
        if (second == 2)
            s += QByteArray::fromHex("1B550013371BC07099"); // line noise and a broken start
    }
    // A frame damaged in transit: dropped whole and counted.
    QByteArray damaged = KelmorFrames::monitor(m);
    damaged[16] = char(damaged[16] ^ 0x40);
    s += damaged;

    // The technician starts the history upload: ten counters, then the events.
    const uint16_t counters[10] = {1520, 312, 48, 0, 0, 0, 0, 0, 0, 5};
    for (uint8_t i = 0; i < 10; ++i)
        s += KelmorFrames::historyCounter(i, counters[i]);
    struct Event
    {
        uint8_t subKind;
        uint8_t valueLow;
        uint16_t eventTime;
        uint8_t type;
        uint8_t value;
    };
    const Event events[] = {
        {9, 1, 1210, 8, 13}, // mattress reference
        {0, 2, 1233, 1, 1},  // mode
        {1, 3, 1380, 0, 5},  // alarm
        {9, 4, 1455, 2, 1},  // angle
        {9, 5, 1519, 3, 2},  // regulation
    };
    for (const Event& e : events)
        s += KelmorFrames::historyEvent(
            uint32_t(e.subKind) | (uint32_t(e.valueLow) << 8) | (uint32_t(e.eventTime) << 16), e.type, e.value);

    // Monitoring resumes; the capture ends in the middle of a frame.
    m.nMode = TMode::Static;
    m.nAlarm = TAlarm::Ok;
    for (int second = 0; second < 2; ++second) {
        m.nTimer = 240 - 10 * second;
        m.dPression = 30.0;
        s += KelmorFrames::monitor(m);
    }
    s += KelmorFrames::monitor(m).left(9);
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    const QByteArray bytes = capture();
    if (argc == 3 && QByteArray(argv[1]) == "--check") {
        QFile file(QString::fromLocal8Bit(argv[2]));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", argv[2]);
            return 1;
        }
        if (file.readAll() != bytes) {
            std::fprintf(stderr, "%s is not the capture this generator writes; regenerate it\n", argv[2]);
            return 1;
        }
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_pump_capture OUTPUT | --check FILE\n");
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
