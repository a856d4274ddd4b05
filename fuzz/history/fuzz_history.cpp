// Reads the input as a history file. Whatever the input, the reader must either
// refuse the header or load: every event line counted once as loaded or skipped,
// and what it loaded must save and read back to the same records.
#include "KelmorHistory.h"
#include "TextCodec.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = TextCodec::fromAnsi(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QLocale locale = QLocale::c();
    THistoryList list;
    THistoryHeader header{};
    int skipped = 0;
    if (!ParseHistory(
            text, list, header, [&skipped](int) { ++skipped; }, locale))
        return 0;
    if (list.size() + skipped != TextCodec::splitLines(text).size() - 1)
        std::abort();

    // Saved and read again, the records come back the same (eventId as stored).
    const QString saved = TextCodec::fromAnsi(TextCodec::ansiLines(HistoryLines(list, header, locale)));
    THistoryList again;
    THistoryHeader againHeader{};
    int skippedAgain = 0;
    if (!ParseHistory(
            saved, again, againHeader, [&skippedAgain](int) { ++skippedAgain; }, locale))
        std::abort();
    if (again.size() != list.size())
        std::abort();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const THistoryTrame& a = list[i];
        const THistoryTrame& b = again[i];
        if (a.EventTime != b.EventTime || a.EventType != b.EventType || a.EventValue != b.EventValue)
            std::abort();
    }
    return 0;
}
