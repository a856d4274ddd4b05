#include "OrderTable.h"

#include <array>
#include <cstring>

namespace {

using R = TRecogniser;
using V = TAnswerValue;
using W = TWorkerFamily;
using P = TPumpReply;

// Rows in the order of TOrder, so a row is found by its order's value. Columns:
// order, log name, request and its size, answer head and its size, answer length,
// recogniser, value taken, worker family, the virtual pump's reply.
// clang-format off
constexpr TOrderSpec kOrders[] = {
    {TOrder::IsInTestMode, "IsInTestMode",
     {0x1B, 0x40, 0x80, 0x00},              4, {0x1B, 0xC0, 0x00, 0x08},              4, 13,
     R::WholeAnswer, V::None,             W::TestMode,               P::TestModeName},
    {TOrder::SoftwareTest, "SoftwareTest",
     {0x1B, 0x40, 0x81, 0x00},              4, {0x1B, 0xC0, 0x01, 0x06},              4, 11,
     R::Head,        V::SoftwareVersion,  W::SoftwareConformity,     P::SoftwareVersion},
    {TOrder::CompressorSettings, "CompressorSettings",
     {0x1B, 0x40, 0x92, 0x01, 0x10},        5, {0x1B, 0xC0, 0x12, 0x03, 0x10},        5,  8,
     R::Head,        V::CompParamVersion, W::CompressorSettings,     P::Reading},
    {TOrder::Communication, "Communication",
     {0x1B, 0x40, 0x92, 0x01, 0x06},        5, {0x1B, 0xC0, 0x12, 0x03, 0x06},        5,  8,
     R::Head,        V::ComErrors,        W::Communication,          P::Reading},
    {TOrder::SupportSettings, "SupportSettings",
     {0x1B, 0x40, 0x93, 0x02, 0x03, 0x00},  6, {0x1B, 0xC0, 0x13, 0x04, 0x03, 0x00},  6,  9,
     R::Head,        V::MattressType,     W::SupportSettings,        P::MattressParameter},
    {TOrder::SupportSettingsVersion, "SupportSettingsVersion",
     {0x1B, 0x40, 0x92, 0x01, 0x11},        5, {0x1B, 0xC0, 0x12, 0x03, 0x11},        5,  8,
     R::Head,        V::MatParamVersion,  W::SupportSettingsVersion, P::Reading},
    {TOrder::DistributorIndex, "DistributorIndex",
     {0x1B, 0x40, 0x92, 0x01, 0x0E},        5, {0x1B, 0xC0, 0x12, 0x03, 0x0E},        5,  8,
     R::Head,        V::DistributorIndex, W::DistributorIndex,       P::Reading},
    {TOrder::DistributorOn, "DistributorOn",
     {0x1B, 0x40, 0x8F, 0x02, 0x02, 0x01},  6, {0x1B, 0xC0, 0x0F, 0x02, 0x02, 0x01},  6,  7,
     R::Head,        V::None,             W::Silent,                 P::Switch},
    {TOrder::DistributorOff, "DistributorOff",
     {0x1B, 0x40, 0x8F, 0x02, 0x02, 0x00},  6, {0x1B, 0xC0, 0x0F, 0x02, 0x02, 0x00},  6,  7,
     R::Head,        V::None,             W::Silent,                 P::Switch},
    {TOrder::Pressure, "Pressure",
     {0x1B, 0x40, 0x92, 0x01, 0x03},        5, {0x1B, 0xC0, 0x12, 0x03, 0x03},        5,  8,
     R::Head,        V::Pressure,         W::Pressure,               P::Reading},
    {TOrder::PumpOn, "PumpOn",
     {0x1B, 0x40, 0x8F, 0x02, 0x01, 0x01},  6, {0x1B, 0xC0, 0x0F, 0x02, 0x01, 0x01},  6,  7,
     R::Head,        V::None,             W::PumpState,              P::Switch},
    {TOrder::PumpOff, "PumpOff",
     {0x1B, 0x40, 0x8F, 0x02, 0x01, 0x00},  6, {0x1B, 0xC0, 0x0F, 0x02, 0x01, 0x00},  6,  7,
     R::Head,        V::None,             W::PumpState,              P::Switch},
    {TOrder::Reboot, "Reboot",
     {0x1B, 0x40, 0x96, 0x01, 0x88},        5, {},                                    0,  0,
     R::NotAnswered, V::None,             W::Silent,                 P::Restart},
    {TOrder::IgnoreTrame, nullptr,
     {},                                    0, {0x1B, 0x40, 0x08, 0x01, 0x02},        5,  6,
     R::Unsolicited, V::None,             W::Silent,                 P::Nothing},
};
// clang-format on

// The rows by the command byte (offset 2) of their answer head: the first row
// with each byte, and after each row the next one with the same byte; -1 ends.
// A chain runs from the last row up, so a pressure read, the answer received
// most often, is the first of the readings compared.
struct TAnswerChains
{
    std::array<int8_t, 256> first{};
    std::array<int8_t, std::size(kOrders)> next{};
};

constexpr TAnswerChains makeAnswerChains()
{
    TAnswerChains chains;
    chains.first.fill(-1);
    chains.next.fill(-1);
    for (int i = 0; i < int(std::size(kOrders)); ++i) {
        if (kOrders[i].answerHeadSize < 3)
            continue;
        const uint8_t command = kOrders[i].answerHead[2];
        chains.next[size_t(i)] = chains.first[command];
        chains.first[command] = int8_t(i);
    }
    return chains;
}

constexpr TAnswerChains kAnswerChains = makeAnswerChains();

bool startsWith(const uint8_t* data, const uint8_t* head, int size)
{
    return size > 0 && std::memcmp(data, head, static_cast<size_t>(size)) == 0;
}

} // namespace

QByteArray TOrderSpec::frameBytes() const
{
    return QByteArray(reinterpret_cast<const char*>(frame), frameSize);
}

QByteArray TOrderSpec::answerHeadBytes() const
{
    return QByteArray(reinterpret_cast<const char*>(answerHead), answerHeadSize);
}

namespace OrderTable {

std::span<const TOrderSpec> rows()
{
    return kOrders;
}

const TOrderSpec* find(TOrder order)
{
    const auto index = static_cast<size_t>(order);
    return index < std::size(kOrders) ? &kOrders[index] : nullptr;
}

const TOrderSpec* findAnswer(const uint8_t* data)
{
    // This runs once or twice per answer received, so only the rows whose head
    // has the answer's command byte are compared. The heads exclude each other:
    // the first that matches is the only one.
    if (data[0] != KelmorOrders::StartByte)
        return nullptr;
    for (int index = kAnswerChains.first[data[2]]; index >= 0; index = kAnswerChains.next[size_t(index)]) {
        // From the last byte: rows sharing a command differ at its end.
        const TOrderSpec& row = kOrders[index];
        int i = row.answerHeadSize - 1;
        while (i > 0 && row.answerHead[i] == data[i])
            --i;
        if (i == 0)
            return &row;
    }
    return nullptr;
}

const TOrderSpec* findRequest(const QByteArray& request)
{
    const auto* data = reinterpret_cast<const uint8_t*>(request.constData());
    const auto size = static_cast<int>(request.size());
    if (size < 3)
        return nullptr;
    for (const TOrderSpec& row : kOrders)
        if ((size == row.frameSize || size == row.frameSize + 1) && startsWith(data, row.frame, row.frameSize))
            return &row;
    for (const TOrderSpec& row : kOrders)
        if (row.frameSize > 2 && row.frame[2] == data[2])
            return &row;
    return nullptr;
}

} // namespace OrderTable
