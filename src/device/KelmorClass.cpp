#include "KelmorClass.h"

#include "Crc8.h"
#include "Log.h"
#include "MiscCatalog.h"

#include <QMutexLocker>

#include <cstring>

namespace {

constexpr uint8_t kStart0 = 0x1B;
constexpr uint8_t kStart1 = 0xC0;
constexpr size_t kHeaderSize = 4;
// Start bytes, header byte 2 and length: the checksum follows the L bytes from offset 4.
constexpr size_t kFrameOverhead = 5;

// Smallest length byte (L) each decoded type needs for its fields.
constexpr uint8_t kMonitorMinLength = 20;
constexpr uint8_t kCounterMinLength = 4;
constexpr uint8_t kEventMinLength = 7;

// Only these five headers (bytes 0 to 3) start a frame.
bool isHeader(const uint8_t* p)
{
    if (p[0] != kStart0 || p[1] != kStart1)
        return false;
    if (p[2] == 0x70)
        return p[3] == 0x06 || p[3] == 0x07 || p[3] == 0x0B || p[3] == 0x14;
    return p[2] == 0x00 && p[3] == 0x08;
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

bool TKelmor::IsSerialOk(const QString& sSerial)
{
    Q_UNUSED(sSerial);
    return true;
}

std::optional<TMonitorTrame> TKelmor::FirstMonitorTrame(const QByteArray& stream)
{
    TKelmor decoder;
    std::optional<TMonitorTrame> first;
    decoder.OnMonitorTrameReceived = [&first](const TMonitorTrame& trame) {
        if (!first)
            first = trame;
    };
    decoder.PushData(stream);
    decoder.EvalTrame();
    return first;
}

void TKelmor::PushData(const uint8_t* Buffer, int Size)
{
    if (Buffer == nullptr || Size <= 0)
        return;
    QMutexLocker lock(&FCS);
    // Cut the consumed front only when it is at least as large as what remains:
    // every byte moved is paid for by a byte consumed, so the cost stays linear.
    if (FStart > 0 && FStart >= available()) {
        FCurrentBuffer.erase(FCurrentBuffer.begin(), FCurrentBuffer.begin() + static_cast<std::ptrdiff_t>(FStart));
        FStart = 0;
    }
    FCurrentBuffer.insert(FCurrentBuffer.end(), Buffer, Buffer + Size);
}

void TKelmor::PushData(const QByteArray& Buffer)
{
    PushData(reinterpret_cast<const uint8_t*>(Buffer.constData()), static_cast<int>(Buffer.size()));
}

void TKelmor::consume(size_t count)
{
    FStart += count;
    if (FStart >= FCurrentBuffer.size()) {
        FCurrentBuffer.clear();
        FStart = 0;
    }
}

int TKelmor::CheckHeader()
{
    QMutexLocker lock(&FCS);
    return checkHeaderLocked();
}

int TKelmor::checkHeaderLocked()
{
    if (available() < kHeaderSize)
        return -1;
    while (available() > kHeaderSize) {
        if (front()[0] != kStart0) {
            // Bytes before a 0x1B go one by one, but never below 4 buffered bytes.
            const size_t scan = available() - kHeaderSize;
            const void* hit = std::memchr(front(), kStart0, scan);
            consume(hit ? size_t(static_cast<const uint8_t*>(hit) - front()) : scan);
            if (available() <= kHeaderSize)
                break;
        }
        if (front()[1] == kStart1 && isHeader(front()))
            break;
        // 0x1B followed by anything but 0xC0, or 1B C0 with none of the five
        // headers: both bytes go and the hunt goes on, so the stream stays
        // decodable.
        consume(2);
    }
    if (available() < kFrameOverhead || !isHeader(front()))
        return -1;
    return front()[4];
}

bool TKelmor::CheckCRC(const uint8_t* Data, size_t n, uint8_t Checksum)
{
    if (Data == nullptr || n == 0)
        return false;
    return Crc8::maxim(Data, n - 1) == Checksum;
}

void TKelmor::EvalTrame()
{
    QMutexLocker lock(&FCS);
    if (FEvaluating)
        return;
    FEvaluating = true;
    try {
        for (;;) {
            const int type = checkHeaderLocked();
            if (type < 0)
                break;
            const uint8_t* p = front();
            const size_t frameSize = size_t(p[3]) + kFrameOverhead;
            if (available() < frameSize)
                break;
            FPending = TPending::None;
            if (CheckCRC(p, frameSize, p[frameSize - 1])) {
                if (ProcessTrame(type) == -2)
                    ++FNbErrTrame;
                else
                    ++FNbTrame;
            } else {
                ++FNbErrTrame;
            }
            // The lock stays held for the whole pass: it is recursive, so a callback
            // on this thread may push bytes or read the accessors, and another
            // thread's bytes wait for the end of the pass. Nothing is decoded while
            // a callback runs, so the record is handed over in place; the frame is
            // removed after its callback returns.
            switch (FPending) {
            case TPending::Monitor:
                if (OnMonitorTrameReceived)
                    OnMonitorTrameReceived(FMonitorTrame);
                break;
            case TPending::History:
                if (OnHistoryTrameReceived)
                    OnHistoryTrameReceived(FHistoryTrame);
                break;
            case TPending::HistoryHeader:
                if (OnHistoryHeaderReceived)
                    OnHistoryHeaderReceived(FHistoryCounter);
                break;
            case TPending::None:
                break;
            }
            consume(frameSize);
        }
    } catch (const std::exception& e) {
        // A failing callback ends this evaluation; its frame stays buffered.
        WriteLog(QStringLiteral("Trame non traitée : %1").arg(QString::fromUtf8(e.what())));
    }
    FEvaluating = false;
}

int TKelmor::ProcessTrame(int type)
{
    const uint8_t length = front()[3];
    switch (type) {
    case TypeMonitor:
    case TypeFirstMonitor:
        if (length < kMonitorMinLength)
            return -2;
        ProcessMonitorTrame(type == TypeFirstMonitor);
        return 0;
    case TypeHistoryCounter:
        if (length < kCounterMinLength)
            return -2;
        ProcessHistoryTrameCompteur();
        return 0;
    case TypeHistoryEvent:
        if (length < kEventMinLength)
            return -2;
        ProcessHistoryTrameLog();
        return 0;
    default:
        return -1;
    }
}

void TKelmor::ProcessMonitorTrame(bool firstTrame)
{
    const uint8_t* p = front();
    TMonitorTrame& m = FMonitorTrame;
    m.nTimer = firstTrame ? 300 : int32_t(p[5]) * 10;
    m.nSN = le32(p + 6);
    m.nMastressType = p[10];
    m.nMastressSN = le32(p + 11);
    m.dPression = le16(p + 15) / 10.0;
    m.dpressureSet = le16(p + 17) / 10.0;
    m.nAngle = p[19];
    m.nMode = p[20] <= 3 ? TMode(p[20]) : TMode::ModeErrorValue;
    m.nAlarm = p[21] <= 13 ? TAlarm(p[21]) : TAlarm::AlarmErrorValue;
    m.nPompe = p[22];
    m.nDistributeur = p[23];
    FPending = TPending::Monitor;
}

void TKelmor::ProcessHistoryTrameCompteur()
{
    const uint8_t* p = front();
    const int32_t index = p[5];
    // Counters only follow each other; anything else waits for the expected index.
    if (index != FLastHistoryCounter + 1)
        return;
    FHistoryCounter[size_t(index)] = le16(p + 6);
    FLastHistoryCounter = index;
    if (index == HistoryHeaderSize - 1) {
        FCurrentHistoryLog = 0;
        FLastHistoryCounter = -1;
        FPending = TPending::HistoryHeader;
    }
}

void TKelmor::ProcessHistoryTrameLog()
{
    const uint8_t* p = front();
    ++FCurrentHistoryLog;
    THistoryTrame& h = FHistoryTrame;
    h.EventTime = le16(p + 7);
    h.EventType = p[9];
    h.EventValue = p[10];
    h.usedTime = 0;
    h.usedTimeSinceService = 0;
    h.logNumber = 0;
    const int32_t value = le16(p + 6);
    switch (p[5]) {
    case 0:
        h.usedTime = value;
        break;
    case 1:
        h.usedTimeSinceService = value;
        break;
    case 9:
        h.logNumber = value;
        break;
    default:
        break;
    }
    static constexpr char digits[] = "0123456789ABCDEF";
    for (int i = 0; i < 4; ++i) {
        const uint8_t byte = p[8 - i];
        h.eventId[size_t(2 * i)] = digits[byte >> 4];
        h.eventId[size_t(2 * i + 1)] = digits[byte & 0x0F];
    }
    h.eventId[8] = '\0';
    FPending = TPending::History;
}

int32_t TKelmor::NbTrame() const
{
    QMutexLocker lock(&FCS);
    return FNbTrame;
}

int32_t TKelmor::NbErrTrame() const
{
    QMutexLocker lock(&FCS);
    return FNbErrTrame;
}

size_t TKelmor::PendingSize() const
{
    QMutexLocker lock(&FCS);
    return available();
}

int32_t TKelmor::HistoryLogCounter() const
{
    QMutexLocker lock(&FCS);
    return FCurrentHistoryLog;
}

int32_t TKelmor::LastHistoryCounter() const
{
    QMutexLocker lock(&FCS);
    return FLastHistoryCounter;
}

THistoryHeader TKelmor::HistoryCounter() const
{
    QMutexLocker lock(&FCS);
    return FHistoryCounter;
}

TMonitorTrame TKelmor::MonitorTrame() const
{
    QMutexLocker lock(&FCS);
    return FMonitorTrame;
}

THistoryTrame TKelmor::HistoryTrame() const
{
    QMutexLocker lock(&FCS);
    return FHistoryTrame;
}

// ---------------------------------------------------------------------------
// Code texts

namespace {

const char* const kAlarmKeys[] = {
    "StrAlarmNone",    "StrAlarmComSupport", "StrAlarmCRCSupport", "StrAlarmNoSupport",  "StrAlarmFirstInflate",
    "StrAlarmInflate", "StrAlarmFlow",       "StrAlarmPressure",   "StrAlarmNoPressure", "StrAlarmDistri",
    "StrAlarmCRCComp", "StrAlarmCRCSoft",    "StrAlarmSector",     "StrAlarmWire",
};

// Mattress references, codes 0 to 13: the history text (also its translation key)
// and the fixed monitoring label, empty where the label is the code itself.
struct TMastressRef
{
    const char* history;
    const char* label;
};
const TMastressRef kMastressRefs[] = {
    {"Pas de support", ""},
    {"VKLM6 / MA / AUTO", "VKLM6/MA/AUTO"},
    {"VKLM6 / MA / MAX", "VKLM6/MA/MAX"},
    {"VKLM6 / MA / DEMO", "VKLM6/MA/DEMO"},
    {"VKLM6/CO/AUTO", "VKLM6/CO/AUTO"},
    {"Interne", ""},
    {"VKLM6 / MA / AUTO", "VKLM6/MA/AUTO"},
    {"VKLM6 / MA / MAX", "VKLM6/MA/MAX"},
    {"VKLM6 / MA / MAX-DV", "VKLM6/MA/MAX-DV"},
    {"VKLM6 / MA / DEMO", "VKLM6/MA/DEMO"},
    {"VKLM6 / MA / AT20", "VKLM6/MA/AT20"},
    {"interne", ""},
    {"VKLM6 / MA / AT20-80", "VKLM6/MA/AT20-80"},
    {"VKLM6 / MA / AUTO-80", "VKLM6/MA/AUTO-80"},
};
constexpr int kMastressRefCount = int(sizeof(kMastressRefs) / sizeof(kMastressRefs[0]));

QString keyed(const char* prefix, int code)
{
    return StrTranslate(QLatin1String(prefix) + QString::number(code), QString());
}

} // namespace

QString AlarmStr(TAlarm m)
{
    const int code = int(m);
    if (code <= int(TAlarm::Pneumatique))
        return StrTranslate(QLatin1String(kAlarmKeys[code]), QString());
    return QString::number(code);
}

QString ModeStr(TMode m)
{
    return keyed("StrMode", int(m));
}

QString EventTypeStr(TEventType et)
{
    return keyed("StrType", int(et));
}

QString RegulationStr(int m)
{
    return keyed("StrRegul", m);
}

QString AngleStr(int m)
{
    switch (m) {
    case 0:
        return QStringLiteral("0-10°");
    case 1:
        return QStringLiteral("10-40°");
    case 2:
        return QStringLiteral("40-60°");
    case 3:
        return QStringLiteral(">60°");
    default:
        return QStringLiteral("-");
    }
}

QString EventTypeString(int AValue)
{
    QString result = QStringLiteral("-");
    // Every type byte has its key: a type the table does not know reads as the
    // catalogue's text for it, empty when there is none, as readers of stored files expect.
    if (AValue >= 0 && AValue <= 0xFF)
        result = EventTypeStr(TEventType(AValue));
    return result;
}

QString EventAngleString(int AValue)
{
    return AngleStr(AValue);
}

QString EventRegulationString(int AValue)
{
    return RegulationStr(AValue);
}

QString EventRefString(int AValue)
{
    QString result = QStringLiteral("-");
    if (AValue >= 0 && AValue < kMastressRefCount) {
        const QString reference = QString::fromUtf8(kMastressRefs[AValue].history);
        result = StrTranslate(reference, reference);
    } else if (AValue >= kMastressRefCount) {
        result = QString::number(AValue);
    }
    return result;
}

QString MastressLabelStr(int nMastressType)
{
    if (nMastressType >= 0 && nMastressType < kMastressRefCount && *kMastressRefs[nMastressType].label != '\0')
        return QString::fromUtf8(kMastressRefs[nMastressType].label);
    return QString::number(nMastressType);
}
