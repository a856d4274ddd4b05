// Feeds the input to the engine's answer recognisers in chunks whose sizes
// derive from the input, polling every recogniser in turn, and aborts if
// consumption ever exceeds what was received. Then checks the resynchronisation
// promise: line noise without start bytes in front of a valid answer never
// costs that answer.
#include "KelmorOrders.h"
#include "KelmorTest.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    {
        TKelmorTest engine;
        TParam param;
        param.Address = data[0];
        const TCommand expected = TCommand(reinterpret_cast<const char*>(data), qsizetype(size < 7 ? size : 7));
        size_t at = 1;
        int pushed = 0;
        int consumed = 0;
        unsigned step = 0;
        while (at < size) {
            const size_t chunk = 1 + data[at] % 23;
            const size_t take = chunk < size - at ? chunk : size - at;
            engine.PushData(data + at, int(take));
            pushed += int(take);
            at += take;
            const int before = engine.BufferedSize();
            engine.Mode = (step & 1) ? eRead : eWrite;
            switch (step++ % 8) {
            case 0:
                engine.TrameOk(static_cast<TOrder>(data[0] % 14));
                break;
            case 1:
                engine.ParamCompResponseOk(param);
                break;
            case 2:
                engine.ParamSupportResponseOk(param);
                break;
            case 3:
                engine.ParamFixCompResponseOk(param);
                break;
            case 4:
                engine.ParamFixSupportResponseOk(param);
                break;
            case 5:
                engine.CommandResponseOk(expected);
                break;
            case 6:
                engine.DetectResponse();
                break;
            default:
                engine.ResponseReceive();
            }
            const int after = engine.BufferedSize();
            if (after > before)
                std::abort();
            consumed += before - after;
            if (consumed > pushed || after != pushed - consumed)
                std::abort();
        }
    }
    {
        // Noise without a start byte, then a pressure answer: one pass finds it.
        TKelmorTest engine;
        std::vector<uint8_t> noise(data, data + size);
        for (uint8_t& byte : noise)
            if (byte == KelmorOrders::StartByte)
                byte ^= 0x01;
        engine.PushData(noise.data(), int(noise.size()));
        engine.PushData(KelmorOrders::withChecksum(QByteArray::fromHex("1BC01203032C01")));
        if (!engine.TrameOk(TOrder::Pressure) || engine.CurrentPressure() != 30.0 || engine.BufferedSize() != 0)
            std::abort();
    }
    return 0;
}
