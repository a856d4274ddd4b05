#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The receive side of the pump link: the frames the pump streams in normal mode
// (monitoring, history counters, history events), their records and the texts of
// their codes.

// Operating mode reported by the pump. Values outside 0-3 in a monitoring frame
// are read as ModeErrorValue.
enum class TMode : uint8_t
{
    Start = 0,
    Dynamic = 1,
    Static = 2,
    Care = 3,
    ModeErrorValue = 4,
    TestMode = 5,
    ResetHard = 6,
    ResetWatchDog = 7,
    ResetOther = 8,
};

// Alarm reported by the pump. Values outside 0-13 in a monitoring frame are read
// as AlarmErrorValue (99).
enum class TAlarm : uint8_t
{
    Ok = 0,
    Com = 1,
    CRC = 2,
    Support = 3,
    Flow1 = 4,
    Flow = 5,
    FlowUnrepair = 6,
    OverPressure = 7,
    NulPressure = 8,
    Dist = 9,
    CompressorCRC = 10,
    SoftCRC = 11,
    Sector = 12,
    Pneumatique = 13,
    AlarmErrorValue = 99,
};

// Kind of a history event; the meaning of its value depends on it.
enum class TEventType : uint8_t
{
    Alarm = 0,
    Mode = 1,
    angle = 2,
    regulation = 3,
    support1 = 4,
    support2 = 5,
    support3 = 6,
    support4 = 7,
    ref_support = 8,
};

// One decoded monitoring frame.
struct TMonitorTrame
{
    int32_t nTimer = 0;        // seconds of monitoring the pump still announces
    int32_t nSN = 0;           // pump serial number
    int32_t nMastressType = 0; // mattress (support) type code
    int32_t nMastressSN = 0;   // mattress serial number
    double dPression = 0.0;    // measured pressure, millibar
    double dpressureSet = 0.0; // set-point pressure, millibar
    int32_t nAngle = 0;        // bed angle, degrees
    TMode nMode = TMode::Start;
    TAlarm nAlarm = TAlarm::Ok;
    int32_t nPompe = 0;        // 1 = pump running
    int32_t nDistributeur = 0; // 0 = none, 1 = position A, 2 = position B

    friend bool operator==(const TMonitorTrame&, const TMonitorTrame&) = default;
};

// One decoded history event. Copied by value and stored whole in history lists.
struct THistoryTrame
{
    int32_t EventTime = 0; // operating hours
    int32_t EventType = 0; // a TEventType code
    int32_t EventValue = 0;
    int32_t usedTime = 0;
    int32_t usedTimeSinceService = 0;
    int32_t logNumber = 0;
    // 8 upper-case hexadecimal digits: the 32-bit little-endian number at offset 5.
    std::array<char, 9> eventId{};

    QString eventIdText() const { return QString::fromLatin1(eventId.data()); }

    friend bool operator==(const THistoryTrame&, const THistoryTrame&) = default;
};

// The history header: index 0 total operating hours, 1 hours since maintenance,
// 2 hours since the last reset, 3-8 stored uninterpreted, 9 the number of event
// frames that follow. Extended precision (long double) as the history file keeps it.
inline constexpr int HistoryHeaderSize = 10;
using THistoryHeader = std::array<long double, HistoryHeaderSize>;

using TMonitorTrameEvent = std::function<void(const TMonitorTrame&)>;
using THistoryTrameEvent = std::function<void(const THistoryTrame&)>;
using THistoryHeaderEvent = std::function<void(const THistoryHeader& HistoryHeader)>;

// Frame decoder of the pump's normal stream.
//
// Threads: PushData may be called from any thread. EvalTrame and the accessors
// may be called from any thread too; the callbacks run on the thread that called
// EvalTrame, synchronously. One recursive lock is taken per evaluation: a callback
// may push more bytes or read the accessors, while another thread pushing waits
// for the evaluation to end. Set the callbacks before the first EvalTrame and not
// during one.
class TKelmor
{
public:
    // Type bytes (offset 4) of the frames that raise a callback.
    static constexpr uint8_t TypeMonitor = 0x40;
    static constexpr uint8_t TypeFirstMonitor = 0x41;
    static constexpr uint8_t TypeHistoryCounter = 0x20;
    static constexpr uint8_t TypeHistoryEvent = 0x22;

    TKelmor() = default;
    TKelmor(const TKelmor&) = delete;
    TKelmor& operator=(const TKelmor&) = delete;

    // Whether a stored device name may be used. Every text is accepted.
    static bool IsSerialOk(const QString& sSerial);

    // The first whole monitoring frame of `stream`, the bytes a pump sent from the
    // start of a connection: how a probe learns which pump answers without a
    // stream of its own to feed. None while no whole monitoring frame is there.
    static std::optional<TMonitorTrame> FirstMonitorTrame(const QByteArray& stream);

    // Appends Size bytes to the receive buffer. Decodes nothing. A negative or
    // zero Size appends nothing.
    void PushData(const uint8_t* Buffer, int Size);
    void PushData(const QByteArray& Buffer);

    // Decodes every complete frame now buffered, in stream order, raising the
    // callbacks as it goes; returns when no complete frame is left. A failure
    // escaping a callback ends the evaluation quietly, and the frame it came from
    // stays buffered, so the next evaluation decodes it again. A call made from
    // inside a callback (or while another thread evaluates) returns at once: the
    // running evaluation decodes the bytes pushed meanwhile before it returns.
    void EvalTrame();

    // Hunts for a frame start, dropping what cannot start one, and returns the
    // type byte of the frame at the front of the buffer, or -1 when no frame start
    // is buffered yet.
    int CheckHeader();

    // Whether the CRC-8/MAXIM of the first n-1 bytes of Data equals the received
    // checksum (normally Data[n-1]).
    static bool CheckCRC(const uint8_t* Data, size_t n, uint8_t Checksum);

    // Frames whose checksum matched / did not match (or whose type needed more
    // bytes than the frame holds).
    int32_t NbTrame() const;
    int32_t NbErrTrame() const;
    // Bytes received and not yet consumed.
    size_t PendingSize() const;

    // History events decoded since the last complete header.
    int32_t HistoryLogCounter() const;
    // Index of the last history counter accepted in the open sequence, or -1.
    int32_t LastHistoryCounter() const;
    // The history header being collected (complete after index 9).
    THistoryHeader HistoryCounter() const;
    // The last decoded monitoring frame and history event.
    TMonitorTrame MonitorTrame() const;
    THistoryTrame HistoryTrame() const;

    // Callbacks; each may be left empty.
    TMonitorTrameEvent OnMonitorTrameReceived;
    THistoryTrameEvent OnHistoryTrameReceived;
    THistoryHeaderEvent OnHistoryHeaderReceived;

private:
    enum class TPending
    {
        None,
        Monitor,
        History,
        HistoryHeader,
        Invalid, // wrong checksum, or too short for its type's fields
    };

    // All below run with FCS held.
    const uint8_t* front() const { return FCurrentBuffer.data() + FStart; }
    size_t available() const { return FCurrentBuffer.size() - FStart; }
    void consume(size_t count);
    int checkHeaderLocked();
    void decodeLocked();
    // The pass itself, with the checksum computed by TCrc (KelmorDecode.h); the
    // carry-less multiplication one is built in a source of its own.
    template <class TCrc> void decodePass();
    void decodePassClmul();
    // Check and decode the whole frame at p, whose header says Byte2 and Length,
    // into the members and say which callback it raises.
    template <class TCrc, uint8_t Byte2, uint8_t Length> TPending decodeFrame(const uint8_t* p);
    void ProcessMonitorTrame(const uint8_t* p);
    // Whether the counter completes the header.
    bool ProcessHistoryTrameCompteur(const uint8_t* p);
    void ProcessHistoryTrameLog(const uint8_t* p);

    mutable QRecursiveMutex FCS;
    // Received bytes; those before FStart are consumed. The consumed front is
    // cut off only once it outweighs what is left, so each byte is moved at most
    // a bounded number of times whatever the block sizes.
    std::vector<uint8_t> FCurrentBuffer;
    size_t FStart = 0;
    bool FEvaluating = false;

    int32_t FNbTrame = 0;
    int32_t FNbErrTrame = 0;
    int32_t FLastHistoryCounter = -1;
    THistoryHeader FHistoryCounter{};
    int32_t FCurrentHistoryLog = 0;
    TMonitorTrame FMonitorTrame;
    THistoryTrame FHistoryTrame;
};

// Texts of the pump's codes. Translated ones come from the shared message
// catalogue (StrTranslate, section "MESSAGE" of misc.ini); without a translation
// they are empty, except where said. Any thread.

// "StrAlarm..." text of codes 0-13; any other code in decimal (99 gives "99").
QString AlarmStr(TAlarm m);
// Translation of "StrMode<code>".
QString ModeStr(TMode m);
// Translation of "StrType<code>".
QString EventTypeStr(TEventType et);
// Translation of "StrRegul<code>".
QString RegulationStr(int m);
// Angle class text: "0-10°", "10-40°", "40-60°", ">60°"; "-" for other codes.
QString AngleStr(int m);
// The history file's texts: as the operations above, "-" when the code cannot be
// looked up (an event type outside 0-8, a negative mattress type).
QString EventTypeString(int AValue);
QString EventAngleString(int AValue);
QString EventRegulationString(int AValue);
// Mattress type text of the history: codes 0-13 translated with the reference
// itself as default ("VKLM6 / MA / AUTO-80"), 14 and above in decimal.
QString EventRefString(int AValue);
// Mattress type text of the monitoring page (fixed, e.g. "VKLM6/MA/AUTO"); the
// code in decimal where the table has no reference (0, 5, 11, 14 and above).
QString MastressLabelStr(int nMastressType);
