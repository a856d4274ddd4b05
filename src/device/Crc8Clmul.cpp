// Built with carry-less multiplication enabled (see CMakeLists.txt).
#include "Crc8Clmul.h"

#include "Crc8.h"

#include <atomic>
#include <cstring>

namespace Crc8 {

namespace {
std::atomic<bool> clmulAllowed{true};
}

bool hasClmul()
{
#ifdef BREVION_CRC8_CLMUL
    static const bool has = [] {
        __builtin_cpu_init(); // in case the first call comes before the static constructors ran
        return __builtin_cpu_supports("pclmul") != 0;
    }();
    return has && clmulAllowed.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

void allowClmul(bool allowed)
{
    clmulAllowed.store(allowed, std::memory_order_relaxed);
}

uint8_t maximClmul(const uint8_t* data, size_t size, uint8_t crc)
{
#ifdef BREVION_CRC8_CLMUL
    // Leading zero bytes leave a checksum from 0 unchanged, so a short head is the
    // low end of a word whose first bytes are zero; the running value goes into the
    // message's first byte.
    const size_t head = size % 8;
    __m128i running = _mm_cvtsi32_si128(crc);
    if (head != 0) {
        uint64_t m = 0;
        std::memcpy(&m, data, head);
        running = Clmul::reduce(_mm_cvtsi64_si128(static_cast<long long>((m ^ crc) << (8 * (8 - head)))));
        data += head;
        size -= head;
    }
    for (; size > 0; data += 8, size -= 8)
        running = Clmul::step(data, running);
    return Clmul::byteOf(running);
#else
    return maxim(data, size, crc);
#endif
}

} // namespace Crc8
