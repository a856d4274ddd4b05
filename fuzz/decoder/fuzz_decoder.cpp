// Feeds the input to the frame decoder whole and in chunks whose sizes derive
// from the input (with the other checksum form), and aborts unless both give the
// same records, counters and pending bytes.
#include "Crc8.h"
#include "KelmorClass.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

struct Record
{
    int kind = 0; // 1 monitor, 2 event, 3 header
    TMonitorTrame monitor;
    THistoryTrame history;
    THistoryHeader header{};
    int32_t count = 0;

    friend bool operator==(const Record&, const Record&) = default;
};

struct Outcome
{
    std::vector<Record> records;
    int32_t frames = 0;
    int32_t errors = 0;
    size_t pending = 0;

    friend bool operator==(const Outcome&, const Outcome&) = default;
};

// Chunk sizes from a small generator seeded by the input's FNV-1a hash, so each
// input is cut its own way, reproducibly.
struct Chunker
{
    uint64_t state;
    size_t largest;

    Chunker(const uint8_t* data, size_t size)
    {
        state = 1469598103934665603ull;
        for (size_t i = 0; i < size; ++i)
            state = (state ^ data[i]) * 1099511628211ull;
        state |= 1;
        largest = 1 + size_t(state % 40);
    }

    size_t next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return 1 + size_t(state % largest);
    }
};

Outcome decode(const uint8_t* data, size_t size, Chunker* chunker)
{
    Outcome out;
    TKelmor kelmor;
    kelmor.OnMonitorTrameReceived = [&](const TMonitorTrame& m) {
        Record r;
        r.kind = 1;
        r.monitor = m;
        out.records.push_back(r);
    };
    kelmor.OnHistoryTrameReceived = [&](const THistoryTrame& h) {
        Record r;
        r.kind = 2;
        r.history = h;
        r.count = kelmor.HistoryLogCounter();
        out.records.push_back(r);
    };
    kelmor.OnHistoryHeaderReceived = [&](const THistoryHeader& header) {
        Record r;
        r.kind = 3;
        r.header = header;
        out.records.push_back(r);
    };
    for (size_t at = 0; at < size;) {
        const size_t step = chunker ? std::min(chunker->next(), size - at) : size;
        kelmor.PushData(data + at, int(step));
        kelmor.EvalTrame();
        at += step;
    }
    out.frames = kelmor.NbTrame();
    out.errors = kelmor.NbErrTrame();
    out.pending = kelmor.PendingSize();
    // A decoder that keeps no frame start never holds more than a frame's worth.
    if (out.pending > 24)
        std::abort();
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (size_t(1) << 20))
        return 0;
    // Whole with the checksum form this processor prefers, in chunks with the
    // table form: both must agree.
    const Outcome whole = decode(data, size, nullptr);
    Chunker chunker(data, size);
    Crc8::allowClmul(false);
    const Outcome chunked = decode(data, size, &chunker);
    Crc8::allowClmul(true);
    if (!(whole == chunked))
        std::abort();
    return 0;
}
