#pragma once

// The decoding pass of TKelmor, shared by the sources that build it with the table
// checksum (KelmorClass.cpp) and with carry-less multiplication
// (KelmorDecodeClmul.cpp). Private to this folder; its helpers live in an unnamed
// namespace, so each source keeps its own copy built with its own instruction set.

#include "Crc8.h"
#include "Crc8Clmul.h"
#include "KelmorClass.h"

#include <QtEndian>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <array>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace {

constexpr uint8_t kStart0 = 0x1B;
constexpr uint8_t kStart1 = 0xC0;
constexpr size_t kHeaderSize = 4;
// Start bytes, header byte 2 and length: the checksum follows the L bytes from offset 4.
constexpr size_t kFrameOverhead = 5;
constexpr size_t kLongestFrame = 0x14 + kFrameOverhead;

// Smallest length byte (L) each decoded type needs for its fields.
constexpr uint8_t kMonitorMinLength = 20;
constexpr uint8_t kCounterMinLength = 4;
constexpr uint8_t kEventMinLength = 7;

// Only these five headers (bytes 0 to 3) start a frame: 1B C0 70 with a length of
// 06, 07, 0B or 14, and 1B C0 00 08. Indexed by the length byte: the byte 2 it
// goes with, or 0x100 where no header has that length.
constexpr std::array<uint16_t, 256> makeHeaderByte2()
{
    std::array<uint16_t, 256> table{};
    table.fill(0x100);
    for (uint8_t length : {0x06, 0x07, 0x0B, 0x14})
        table[length] = 0x70;
    table[0x08] = 0x00;
    return table;
}
constexpr std::array<uint16_t, 256> kHeaderByte2 = makeHeaderByte2();

Q_ALWAYS_INLINE bool isHeader(const uint8_t* p)
{
    // One test for the start bytes, one look-up for the other two: the frame types
    // arrive in no predictable order, so the fewer branches the better.
    const uint16_t start = static_cast<uint16_t>(p[0] | (p[1] << 8));
    return start == (kStart0 | (kStart1 << 8)) && kHeaderByte2[p[3]] == p[2];
}

// Checksum of the first `count` bytes of a header, computed bit by bit: a frame's
// checksum then starts from it and skips the bytes each header repeats.
constexpr uint8_t crcOfHeader(uint8_t byte2, uint8_t length, size_t count = kHeaderSize)
{
    const uint8_t header[kHeaderSize] = {kStart0, kStart1, byte2, length};
    uint8_t crc = 0;
    for (size_t i = 0; i < count; ++i) {
        crc ^= header[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<uint8_t>((crc >> 1) ^ 0x8C) : static_cast<uint8_t>(crc >> 1);
    }
    return crc;
}
static_assert(crcOfHeader(0x70, 0x14) == 0xB5, "CRC-8/MAXIM of 1B C0 70 14");

// K bytes folded in one step of the slicing tables (K <= 8).
template <size_t... I> Q_ALWAYS_INLINE uint8_t crcStep(const uint8_t* data, uint8_t crc, std::index_sequence<I...>)
{
    constexpr size_t k = sizeof...(I);
    return static_cast<uint8_t>(
        (Crc8::kSlices[k - 1][crc ^ data[0]] ^ ... ^ (I == 0 ? 0 : Crc8::kSlices[k - 1 - I][data[I]])));
}

// The checksum of exactly N bytes, unrolled: no loop whose end the processor
// would have to guess, frame after frame of varying length.
template <size_t N> Q_ALWAYS_INLINE uint8_t crcFixed(const uint8_t* data, uint8_t crc)
{
    if constexpr (N == 0)
        return crc;
    else {
        constexpr size_t k = N < 8 ? N : 8;
        return crcFixed<N - k>(data + k, crcStep(data, crc, std::make_index_sequence<k>{}));
    }
}

// Whether the checksum of a whole frame whose header says Byte2 and Length matches
// its last byte. Two ways to compute it, chosen once per pass.
struct TTableCrc
{
    template <uint8_t Byte2, uint8_t Length> static Q_ALWAYS_INLINE bool frameOk(const uint8_t* p)
    {
        return crcFixed<Length>(p + kHeaderSize, crcOfHeader(Byte2, Length)) == p[kHeaderSize + Length];
    }
};

#ifdef BREVION_CRC8_CLMUL
// Eight bytes a step by carry-less multiplication. A frame's n = 4 + Length covered
// bytes go in whole words ending at its checksum byte; the n mod 8 bytes before
// them are header bytes, whose checksum is a constant, or else (more than four)
// the low end of a word whose first bytes are zero, which a checksum from 0 ignores.
// Every load stays inside the frame.
struct TClmulCrc
{
    template <size_t At, size_t End> static Q_ALWAYS_INLINE __m128i words(const uint8_t* p, __m128i crc)
    {
        if constexpr (At >= End)
            return crc;
        else
            return words<At + 8, End>(p, Crc8::Clmul::step(p + At, crc));
    }

    template <uint8_t Byte2, uint8_t Length> static Q_ALWAYS_INLINE bool frameOk(const uint8_t* p)
    {
        constexpr size_t n = kHeaderSize + Length;
        constexpr size_t head = n % 8;
        __m128i crc;
        if constexpr (head > kHeaderSize)
            crc = Crc8::Clmul::reduce(_mm_slli_epi64(Crc8::Clmul::load64(p), int(8 * (8 - head))));
        else
            crc = _mm_cvtsi32_si128(crcOfHeader(Byte2, Length, head));
        return Crc8::Clmul::byteOf(words<head, n>(p, crc)) == p[n];
    }
};
#endif

// The hunt for a frame start in bytes [pos, size) of base: bytes before a 0x1B
// go, but never below 4 buffered bytes; 0x1B followed by anything but 0xC0, or
// 1B C0 with none of the five headers, drops both bytes and the hunt goes on, so
// the stream stays decodable. Returns the position reached, where a header with
// its type byte is when more than 4 bytes remain from it (found()). By value: the
// position of the decoding loop stays in a register.
Q_NEVER_INLINE size_t huntHeaderSlow(const uint8_t* base, size_t size, size_t pos)
{
    while (size - pos > kHeaderSize) {
        if (base[pos] != kStart0) {
            const size_t scan = size - pos - kHeaderSize;
            const void* hit = std::memchr(base + pos, kStart0, scan);
            pos = hit ? size_t(static_cast<const uint8_t*>(hit) - base) : pos + scan;
            if (size - pos <= kHeaderSize)
                return pos;
        }
        if (isHeader(base + pos))
            return pos;
        pos += 2;
    }
    return pos;
}

// The common case inline: the next frame follows the last one directly.
Q_ALWAYS_INLINE size_t huntHeader(const uint8_t* base, size_t size, size_t pos)
{
    if (size - pos > kHeaderSize && isHeader(base + pos))
        return pos;
    return huntHeaderSlow(base, size, pos);
}

Q_ALWAYS_INLINE bool found(size_t size, size_t pos)
{
    return size - pos > kHeaderSize;
}

// Writes the 8 upper-case hexadecimal digits of value, most significant first, to
// out: every digit at once instead of a look-up each.
Q_ALWAYS_INLINE void upperHex(uint32_t value, char* out)
{
#ifdef __SSE2__
    // The bytes most significant first, each split into its two nibbles side by side;
    // then '0' plus the digit, and 7 more for the digits 10 to 15.
    const __m128i bytes = _mm_cvtsi32_si128(int(qToBigEndian(value)));
    const __m128i low = _mm_set1_epi8(0x0F);
    const __m128i digits = _mm_unpacklo_epi8(_mm_and_si128(_mm_srli_epi16(bytes, 4), low), _mm_and_si128(bytes, low));
    const __m128i letters = _mm_and_si128(_mm_cmpgt_epi8(digits, _mm_set1_epi8(9)), _mm_set1_epi8(7));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_add_epi8(digits, _mm_add_epi8(letters, _mm_set1_epi8('0'))));
#else
    // Byte k of the word (in value, not in memory) takes nibble 7-k of value.
    uint64_t x = (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
    x = (x | (x << 16)) & 0x0000FFFF0000FFFFull; // one byte per 16-bit lane
    x = (x | (x << 8)) & 0x00FF00FF00FF00FFull;
    x = ((x >> 4) & 0x000F000F000F000Full) | ((x & 0x000F000F000F000Full) << 8);
    // Digits 10-15 carry into bit 4 when 6 is added: those take 7 more.
    const uint64_t letters = ((x + 0x0606060606060606ull) >> 4) & 0x0101010101010101ull;
    const uint64_t text = qToLittleEndian(x + 0x3030303030303030ull + letters * 7);
    std::memcpy(out, &text, sizeof text);
#endif
}

uint16_t le16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

int32_t le32(const uint8_t* p)
{
    return static_cast<int32_t>(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
                                (uint32_t(p[3]) << 24));
}

} // namespace

// One pass over the buffer with the lock held throughout. It is recursive, so a
// callback on this thread may push bytes or read the accessors, and another
// thread's bytes wait for the end of the pass. The read position lives in a local
// and is written back before each callback (which sees its own frame still
// buffered, and leaves it there if it fails) and at the end; after a callback the
// buffer is looked up again, as the bytes it pushed may have moved it. The frame
// counts live in locals too, written back with the position.
template <class TCrc> Q_ALWAYS_INLINE void TKelmor::decodePass()
{
    const uint8_t* base = FCurrentBuffer.data();
    size_t size = FCurrentBuffer.size();
    size_t pos = FStart;
    int32_t frames = FNbTrame;
    int32_t errors = FNbErrTrame;
    for (;;) {
        // While the longest frame still fits before the end, a header at pos needs
        // no bounds check; near the end, or off a frame start, the careful hunt.
        if (size - pos < kLongestFrame || !isHeader(base + pos)) {
            pos = huntHeader(base, size, pos);
            if (!found(size, pos) || size - pos < size_t(base[pos + 3]) + kFrameOverhead)
                break;
        }
        const uint8_t* p = base + pos;
        const size_t frameSize = size_t(p[3]) + kFrameOverhead;
        // One dispatch on the length byte: the checksum and the decoding that
        // follow are then specialised to it.
        TPending pending = TPending::Invalid;
        switch (p[3]) {
        case 0x06:
            pending = decodeFrame<TCrc, 0x70, 0x06>(p);
            break;
        case 0x07:
            pending = decodeFrame<TCrc, 0x70, 0x07>(p);
            break;
        case 0x08:
            pending = decodeFrame<TCrc, 0x00, 0x08>(p);
            break;
        case 0x0B:
            pending = decodeFrame<TCrc, 0x70, 0x0B>(p);
            break;
        case 0x14:
            pending = decodeFrame<TCrc, 0x70, 0x14>(p);
            break;
        default:
            break;
        }
        if (pending == TPending::Invalid)
            ++errors;
        else
            ++frames;
        const bool raise = (pending == TPending::Monitor && OnMonitorTrameReceived) ||
                           (pending == TPending::History && OnHistoryTrameReceived) ||
                           (pending == TPending::HistoryHeader && OnHistoryHeaderReceived);
        if (raise) {
            FStart = pos;
            FNbTrame = frames;
            FNbErrTrame = errors;
            switch (pending) {
            case TPending::Monitor:
                OnMonitorTrameReceived(FMonitorTrame);
                break;
            case TPending::History:
                OnHistoryTrameReceived(FHistoryTrame);
                break;
            case TPending::HistoryHeader:
                OnHistoryHeaderReceived(FHistoryCounter);
                break;
            default:
                break;
            }
            base = FCurrentBuffer.data();
            size = FCurrentBuffer.size();
            pos = FStart;
        }
        pos += frameSize;
    }
    FStart = pos;
    FNbTrame = frames;
    FNbErrTrame = errors;
    if (FStart >= FCurrentBuffer.size()) {
        FCurrentBuffer.clear();
        FStart = 0;
    }
}

template <class TCrc, uint8_t Byte2, uint8_t Length>
Q_ALWAYS_INLINE TKelmor::TPending TKelmor::decodeFrame(const uint8_t* p)
{
    if (!TCrc::template frameOk<Byte2, Length>(p))
        return TPending::Invalid;
    // The types this length can hold come first, in the order the pump uses the
    // lengths (monitoring 14, events 07 and 0B, counters 06): one test for the
    // usual frame. A type too short for its fields is an error, any other ignored.
    const uint8_t type = p[4];
    const bool monitor = (type | 1) == TypeFirstMonitor;
    if constexpr (Length >= kMonitorMinLength) {
        if (monitor) {
            ProcessMonitorTrame(p);
            return TPending::Monitor;
        }
    }
    if constexpr (Length >= kEventMinLength) {
        if (type == TypeHistoryEvent) {
            ProcessHistoryTrameLog(p);
            return TPending::History;
        }
    }
    if constexpr (Length >= kCounterMinLength) {
        if (type == TypeHistoryCounter)
            return ProcessHistoryTrameCompteur(p) ? TPending::HistoryHeader : TPending::None;
    }
    const bool tooShort = (Length < kMonitorMinLength && monitor) ||
                          (Length < kEventMinLength && type == TypeHistoryEvent) ||
                          (Length < kCounterMinLength && type == TypeHistoryCounter);
    return tooShort ? TPending::Invalid : TPending::None;
}

Q_ALWAYS_INLINE void TKelmor::ProcessMonitorTrame(const uint8_t* p)
{
    TMonitorTrame& m = FMonitorTrame;
    m.nTimer = p[4] == TypeFirstMonitor ? 300 : int32_t(p[5]) * 10;
    m.nSN = le32(p + 6);
    m.nMastressType = p[10];
    m.nMastressSN = le32(p + 11);
#ifdef __SSE2__
    // Both pressures in one division of a pair: lane by lane the same correctly
    // rounded quotients as two divisions, for one use of the divider.
    static_assert(offsetof(TMonitorTrame, dpressureSet) == offsetof(TMonitorTrame, dPression) + sizeof(double));
    uint32_t pair;
    std::memcpy(&pair, p + 15, sizeof pair);
    const __m128i words = _mm_unpacklo_epi16(_mm_cvtsi32_si128(int(qFromLittleEndian(pair))), _mm_setzero_si128());
    _mm_storeu_pd(&m.dPression, _mm_div_pd(_mm_cvtepi32_pd(words), _mm_set1_pd(10.0)));
#else
    m.dPression = le16(p + 15) / 10.0;
    m.dpressureSet = le16(p + 17) / 10.0;
#endif
    m.nAngle = p[19];
    m.nMode = p[20] <= 3 ? TMode(p[20]) : TMode::ModeErrorValue;
    m.nAlarm = p[21] <= 13 ? TAlarm(p[21]) : TAlarm::AlarmErrorValue;
    m.nPompe = p[22];
    m.nDistributeur = p[23];
}

Q_ALWAYS_INLINE void TKelmor::ProcessHistoryTrameLog(const uint8_t* p)
{
    ++FCurrentHistoryLog;
    THistoryTrame& h = FHistoryTrame;
    h.EventTime = le16(p + 7);
    h.EventType = p[9];
    h.EventValue = p[10];
    const int32_t value = le16(p + 6);
    const uint8_t kind = p[5];
    h.usedTime = kind == 0 ? value : 0;
    h.usedTimeSinceService = kind == 1 ? value : 0;
    h.logNumber = kind == 9 ? value : 0;
    upperHex(static_cast<uint32_t>(le32(p + 5)), h.eventId.data());
    h.eventId[8] = '\0';
}
