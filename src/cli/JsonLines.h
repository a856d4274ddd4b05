#pragma once

#include "KelmorClass.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdio>
#include <string>

// The JSON lines of `decode` and `monitor`, one object per decoded record, built
// straight into an output buffer: numbers with std::to_chars, texts looked up
// once per code, no temporary strings per line. Output goes out in large writes,
// or line by line when the stream is a terminal (someone is watching) or the
// records are live.
class TJsonLineWriter
{
public:
    enum class Flush
    {
        // Line by line on a terminal, in large writes elsewhere: a file decoded at full speed.
        WhenTerminal,
        // Every line written and flushed as it is made, wherever the stream goes:
        // records that come as they happen, read live through a pipe.
        EveryLine,
    };

    // `stream` stays owned by the caller (stdout in the tool).
    explicit TJsonLineWriter(FILE* stream, Flush flush = Flush::WhenTerminal);
    ~TJsonLineWriter();
    TJsonLineWriter(const TJsonLineWriter&) = delete;
    TJsonLineWriter& operator=(const TJsonLineWriter&) = delete;

    void monitor(const TMonitorTrame& m);
    void header(const THistoryHeader& header);
    void event(const THistoryTrame& h, int32_t count);
    void summary(int32_t frames, int32_t errors, qulonglong pending);

    // Writes what is buffered. False once a write has failed (a closed pipe, a full disk).
    bool flush();

    // `text` as a JSON string, quotes included (UTF-8).
    static void appendString(QByteArray& out, const QString& text);

private:
    void endLine();
    template <size_t N> void put(const char (&literal)[N]) { FBuffer.append(literal, N - 1); }
    void put(const QByteArray& bytes) { FBuffer.append(bytes.constData(), size_t(bytes.size())); }
    void appendInt(qint64 value);
    void appendPressure(double millibar);
    const QByteArray& modeText(int code);
    const QByteArray& alarmText(int code);

    FILE* FStream;
    bool FLineBuffered;
    bool FFailed = false;
    std::string FBuffer; // plain appends: no checks or reallocation once reserved
    std::array<QByteArray, 256> FModes;
    std::array<QByteArray, 256> FAlarms;
    std::array<bool, 256> FModeKnown{};
    std::array<bool, 256> FAlarmKnown{};
};
