/*
 * Holds the buffering, locking and accessor side of the pump frame decoder, plus the texts of pump
 * codes. Bytes enter through PushData into a vector read from an offset; EvalTrame takes the
 * recursive lock, refuses nested runs and starts a decode pass chosen by processor support, which
 * raises the callbacks. Accessors copy state under that same lock. The text functions map codes
 * through fixed tables or the translation catalogue.
 */
#include "KelmorClass.h"

#include "KelmorDecode.h"
#include "Log.h"
#include "MiscCatalog.h"

#include <QMutexLocker>

bool TKelmor::IsSerialOk(const QString& sSerial)
{
    Q_UNUSED(sSerial);
    return true;
}

// Uses a throwaway decoder whose callback keeps only the first monitoring frame and ignores later
// ones; one EvalTrame decodes everything buffered.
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
    // Empty input returns before the lock is taken.
    if (Buffer == nullptr || Size <= 0)
        return;
    QMutexLocker lock(&FCS);
    // Cut the consumed front only when it is at least as large as what remains:
    // every byte moved is paid for by a byte consumed, so the cost stays linear.
    if (FStart > 0 && FStart >= available()) {
        // With 100 bytes consumed and 40 left, the 100 go and the 40 move to the front; with 10
        // consumed and 40 left, nothing moves yet.
        FCurrentBuffer.erase(FCurrentBuffer.begin(), FCurrentBuffer.begin() + static_cast<std::ptrdiff_t>(FStart));
        FStart = 0;
    }
    FCurrentBuffer.insert(FCurrentBuffer.end(), Buffer, Buffer + Size);
}

void TKelmor::PushData(const QByteArray& Buffer)
{
    PushData(reinterpret_cast<const uint8_t*>(Buffer.constData()), static_cast<int>(Buffer.size()));
}

// Once all bytes are consumed, the buffer is emptied and the offset reset, so no compaction is
// needed and an overshooting count is harmless.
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

// Bytes before the position huntHeader returns are dropped whether or not a header was found; the
// type byte at offset 4 is read only when found says a header sits there.
int TKelmor::checkHeaderLocked()
{
    const size_t size = FCurrentBuffer.size();
    const size_t pos = huntHeader(FCurrentBuffer.data(), size, FStart);
    const bool atHeader = found(size, pos);
    consume(pos - FStart);
    return atHeader ? front()[4] : -1;
}

bool TKelmor::CheckCRC(const uint8_t* Data, size_t n, uint8_t Checksum)
{
    if (Data == nullptr || n == 0)
        return false;
    // The last byte is left out of the sum; for n = 1 the checksum of no bytes is the initial 0,
    // so a one-byte frame passes only with Checksum 0.
    return Crc8::maxim(Data, n - 1) == Checksum;
}

void TKelmor::EvalTrame()
{
    QMutexLocker lock(&FCS);
    // The recursive lock lets a callback on the same thread get this far; the flag makes that
    // nested call return so the running pass is not re-entered.
    if (FEvaluating)
        return;
    FEvaluating = true;
    try {
        decodeLocked();
    } catch (const std::exception& e) {
        // A failing callback ends this evaluation; its frame stays buffered.
        WriteLog(QStringLiteral("Trame non traitée : %1").arg(QString::fromUtf8(e.what())));
    }
    // Reached after a caught failure too, so a throwing callback does not leave later evaluations
    // refused.
    FEvaluating = false;
}

void TKelmor::decodeLocked()
{
    // Decided on each pass, not per frame: the check is a cached flag.
    if (Crc8::hasClmul())
        decodePassClmul();
    else
        decodePass<TTableCrc>();
}

// The sequence starts at -1, so index 0 is expected first; repeats or skipped indexes are ignored.
// After index 9 the history log count goes to 0 and the sequence back to -1, so index never
// exceeds 9 when it reaches the array.
bool TKelmor::ProcessHistoryTrameCompteur(const uint8_t* p)
{
    const int32_t index = p[5];
    // Counters only follow each other; anything else waits for the expected index.
    if (index != FLastHistoryCounter + 1)
        return false;
    FHistoryCounter[size_t(index)] = le16(p + 6);
    FLastHistoryCounter = index;
    if (index != HistoryHeaderSize - 1)
        return false;
    FCurrentHistoryLog = 0;
    FLastHistoryCounter = -1;
    return true;
}

// Each accessor takes the decoder's lock, so it never copies a frame half written; from a callback
// the recursive lock lets it through.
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

// Indexed by alarm code 0 to 13; the order must follow TAlarm.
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
// Indexed by mattress code; an empty label makes MastressLabelStr show the code number.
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
// Derived from the table, so the range checks below follow any added row.
constexpr int kMastressRefCount = int(sizeof(kMastressRefs) / sizeof(kMastressRefs[0]));

// Key is prefix plus the decimal code, e.g. "StrMode" and 2 give "StrMode2"; an untranslated key
// gives an empty text.
QString keyed(const char* prefix, int code)
{
    return StrTranslate(QLatin1String(prefix) + QString::number(code), QString());
}

} // namespace

QString AlarmStr(TAlarm m)
{
    const int code = int(m);
    // TAlarm is unsigned, so only 0 to 13 index the table; 99 gives "99".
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
    // Negative codes stay "-"; code 13 gives "VKLM6 / MA / AUTO-80" unless the catalogue
    // translates it.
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
    // Code 5 has an empty label, so it gives "5".
    if (nMastressType >= 0 && nMastressType < kMastressRefCount && *kMastressRefs[nMastressType].label != '\0')
        return QString::fromUtf8(kMastressRefs[nMastressType].label);
    return QString::number(nMastressType);
}
