#pragma once

#include "KelmorOrders.h"

#include <QByteArray>

#include <cstdint>
#include <span>

// Everything the tool and the virtual pump know about one test order, in one
// row: the frame the tool sends, the answer the pump sends back, how the answer
// is recognised and what it carries, what the order worker hands back, and how
// the virtual pump replies. The frame builder, the recognisers, the workers and
// the virtual pump all read this table, so an order is described once.

// How an answer is judged once its head is at the front of the buffer.
enum class TRecogniser : uint8_t
{
    WholeAnswer, // compared byte for byte, checksum included (the test-mode answer)
    Head,        // the head and the length decide; the value, if any, is taken
    Unsolicited, // the pump's own frame between answers: dropped
    NotAnswered, // the pump never answers this order
};

// The value an answer carries and where the recogniser stores it.
enum class TAnswerValue : uint8_t
{
    None,
    SoftwareVersion,  // bytes 8 + 256 x 9 -> actualSoftVersion
    CompParamVersion, // bytes 5 + 256 x 6 -> actualCompParamVersion
    ComErrors,        // byte 6 -> comErrorNb
    MattressType,     // bytes 6 + 256 x 7 -> matType (and the newest version for it)
    MatParamVersion,  // bytes 5 + 256 x 6 -> actualMatParamVersion
    DistributorIndex, // bit 0 of byte 5 -> the distributor index
    Pressure,         // (bytes 5 + 256 x 6) / 10 -> the current pressure
};

// What an order worker hands to the UI thread once its answer came: which
// engine callback it calls, with which argument.
enum class TWorkerFamily : uint8_t
{
    TestMode,               // OnTestMode(true)
    SoftwareConformity,     // OnSoftwareConformity(the software version, -1 if no number)
    CompressorSettings,     // OnCompressorSettings()
    Communication,          // OnCommunication(the error count, -1 if no number)
    SupportSettings,        // OnSupportSettings()
    SupportSettingsVersion, // OnSupportSettingsVersion()
    DistributorIndex,       // OnDistributorIndex(the index)
    Pressure,               // OnPressure(the pressure)
    PumpState,              // OnPumpState(the order, true)
    Silent,                 // no callback
};

// How the virtual pump answers the order's frame.
enum class TPumpReply : uint8_t
{
    TestModeName,      // "MD09_000", only once the technician put the pump in test mode
    SoftwareVersion,   // "MD09" and the software version
    Switch,            // switches the pump or the distributor as the frame says; echoes its two bytes
    Reading,           // the value named by the frame's byte 4 (pressure, index, a version, link errors)
    MattressParameter, // the mattress parameter at the frame's address, as any parameter read
    Restart,           // restarts, without an answer
    Nothing,           // not a request: never sent by the tool
};

struct TOrderSpec
{
    TOrder order;
    const char* name; // the log name; null for the unsolicited frame, logged "Inconnu"
    // The request without its checksum (empty: nothing is sent).
    uint8_t frame[6];
    int frameSize;
    // The bytes that identify the answer at the front of the receive buffer.
    uint8_t answerHead[6];
    int answerHeadSize;
    // The whole answer's length, checksum included: the recogniser decides once
    // that many bytes are buffered, and removes that many.
    int answerLength;
    TRecogniser recogniser;
    TAnswerValue value;
    TWorkerFamily family;
    TPumpReply reply;

    QByteArray frameBytes() const;
    QByteArray answerHeadBytes() const;
};

namespace OrderTable {

// Every row, IsInTestMode to IgnoreTrame in the order of TOrder.
std::span<const TOrderSpec> rows();
// The row of `order`; null for a value outside the enumeration.
const TOrderSpec* find(TOrder order);
// The row whose answer head begins `data` (at least 6 bytes), or null.
const TOrderSpec* findAnswer(const uint8_t* data);
// The row of the request `request` (checksum included or not): the order whose
// frame it is, else the first order with its command code (a variant the tool
// never sends is answered as its kind); null when no order has that code.
const TOrderSpec* findRequest(const QByteArray& request);

// The whole test-mode answer: "MD09_000" and its checksum.
inline constexpr uint8_t TestModeAnswer[13] = {0x1B, 0xC0, 0x00, 0x08, 0x4D, 0x44, 0x30,
                                               0x39, 0x5F, 0x30, 0x30, 0x30, 0x13};
// The eight characters the pump answers to the test-mode order.
inline constexpr char TestModeName[] = "MD09_000";

} // namespace OrderTable
