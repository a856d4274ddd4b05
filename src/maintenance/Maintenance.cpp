/*
 * Helpers for pump maintenance: loading a parameter file and locating a load error, building and
 * comparing parameter tables against values read from the pump, reading the pump's versions in
 * test mode, and comparing those versions with the newest update files in a folder. Waiting on the
 * test engine follows one pattern. The engine's callbacks are pointed at local flags, an order is
 * started, and the code polls with PassiveSleep against TClock until a flag is set or time runs
 * out. It then calls WaitOrderThread and clears the callbacks, since they capture locals by
 * reference.
 */
#include "Maintenance.h"

#include "BoundedInput.h"
#include "Clock.h"
#include "KelmorTest.h"
#include "SelfUpdate.h"
#include "TextCodec.h"
#include "UpdateFiles.h"
#include "UpdateRecord.h"

#include <QFile>

namespace Maintenance {

namespace {

QString oneLine(QString text)
{
    // Only CR LF pairs become a space; a lone LF or CR stays.
    return text.replace(QLatin1String("\r\n"), QLatin1String(" "));
}

// Where the loader's refusal lies: the same walk over the lines as the loader's,
// remembering the line of each entry (numbered from 1, the header is line 1).
QString locate(const QString& fileName, eNature nature)
{
    QFile file(fileName);
    // An empty result makes the caller report the message without a place.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QStringList lines = TextCodec::splitLines(TParamFile::decode(file.read(BoundedInput::TextFileLimit)));
    TParamFile scratch(nature);
    QList<int> lineOf;
    const int position = TParamFile::checksumPosition(nature);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QStringList fields = lines.at(i).split(QLatin1Char(';'));
        // A trailing ';' yields an empty last field, which is dropped.
        if (fields.size() > 1 && fields.last().isEmpty())
            fields.removeLast();
        // Lines with fewer than two fields or an empty first field are skipped and not counted as
        // entries.
        if (fields.size() < 2 || fields.first().trimmed().isEmpty())
            continue;
        // The first entry after the checksum position, or one StoreParam refuses, is where the
        // walk stops and which line it names.
        if (lineOf.size() > position || !scratch.StoreParam(fields))
            return QStringLiteral("line %1").arg(i + 1);
        lineOf.append(int(i + 1));
    }
    // Fewer entries than position + 1 means the file ended before the checksum entry.
    if (lineOf.size() <= position)
        return QStringLiteral("line %1 (end of file)").arg(lines.size());
    return QStringLiteral("line %1").arg(lineOf.at(position));
}

int readOne(TKelmorTest& engine, TParamFile& table, int position)
{
    // A compressor table reads one parameter into its own slot; other natures read through the
    // whole table. readTable treats -1 as no answer.
    if (table.Nature() == eCompresseur)
        return engine.ReadParamComp(position, table.Params()[position]);
    return engine.ReadParamSupport(position, table);
}

// Starts one order of the conformity test and waits (processing events) for
// its answer or its time-out.
bool await(TKelmorTest& engine, std::function<void()>& callbackSlot, const std::function<void()>& start,
           qint64 limitMs = 120000)
{
    bool answered = false;
    bool timedOut = false;
    // The callbacks write into locals captured by reference. They are cleared before returning, so
    // nothing writes into them after this frame ends.
    callbackSlot = [&answered] { answered = true; };
    engine.OnTimeOut = [&timedOut] { timedOut = true; };
    start();
    const int64_t begin = TClock::now();
    // Polls every 20 ms, up to limitMs (120 s by default) of TClock time. Only an answer gives
    // true; a time-out or reaching the limit gives false.
    while (!answered && !timedOut && TClock::now() - begin < limitMs)
        TKelmorTest::PassiveSleep(20);
    // The order thread is waited for before the callbacks are cleared.
    engine.WaitOrderThread();
    callbackSlot = nullptr;
    engine.OnTimeOut = nullptr;
    return answered;
}

} // namespace

bool loadParamFile(TParamFile& file, const QString& fileName, QString& error)
{
    try {
        // setFileName loads the file and throws TParamFileError when it refuses it.
        file.setFileName(fileName);
        return true;
    } catch (const TParamFileError& e) {
        // The line is located only for an existing file. The error then reads "line N: message" on
        // one line.
        const QString where = QFile::exists(fileName) ? locate(fileName, file.Nature()) : QString();
        error = where.isEmpty() ? oneLine(e.message()) : where + QStringLiteral(": ") + oneLine(e.message());
        return false;
    }
}

QList<int> pumpOwnedPositions(eNature nature)
{
    // Positions that keep the pump's own values when a table is written: 1, 2, 4 and 5 for the
    // compressor, and 1 and 2 otherwise.
    return nature == eCompresseur ? QList<int>{1, 2, 4, 5} : QList<int>{1, 2};
}

QList<TParam> tableToWrite(const TParamFile& file, const QList<int>& pump)
{
    TParamFile table(file.Nature());
    table.Params() = file.Params();
    // Only positions that both lists reach are replaced. A pump list shorter than 5 leaves
    // positions 4 and 5 as the file has them.
    for (const int position : pumpOwnedPositions(file.Nature()))
        if (position < table.Params().size() && position < pump.size())
            table.Params()[position].Default = pump.at(position);
    // The checksum is recomputed after the replacements, so it matches the table as it will be
    // written.
    table.RecalcCRC();
    return table.Params();
}

QList<TParamRow> compareTable(const QList<TParam>& table, const QList<int>& pump)
{
    QList<TParamRow> rows;
    // Rows cover only the positions both lists have.
    for (qsizetype i = 0; i < table.size() && i < pump.size(); ++i) {
        TParamRow row;
        row.Position = int(i);
        row.Name = table.at(i).ParamName.trimmed();
        row.Address = table.at(i).Address;
        row.PumpValue = pump.at(i);
        row.FileValue = table.at(i).Default;
        rows.append(row);
    }
    return rows;
}

QList<TParamRow> differences(const QList<TParamRow>& rows)
{
    QList<TParamRow> out;
    for (const TParamRow& row : rows)
        if (row.differs())
            out.append(row);
    return out;
}

bool readTable(TKelmorTest& engine, const TParamFile& layout, QList<int>& values, QString& error,
               const std::function<bool(int, int)>& progress)
{
    values.clear();
    TParamFile table(layout.Nature());
    table.Params() = layout.Params();
    // The engine is put in read mode before the first read.
    engine.Mode = eRead;
    const int total = int(table.Params().size());
    for (int i = 0; i < total; ++i) {
        const int value = readOne(engine, table, i);
        if (value == -1) {
            error = QStringLiteral("no answer reading %1 (address %2)")
                        .arg(table.Params().at(i).ParamName.trimmed())
                        .arg(table.Params().at(i).Address);
            return false;
        }
        values.append(value);
        // progress gets the count done and the total after each value; returning false stops the
        // reads. On failure, `values` keeps the reads done so far.
        if (progress && !progress(i + 1, total)) {
            error = QStringLiteral("stopped after %1 of %2 reads").arg(i + 1).arg(total);
            return false;
        }
    }
    return true;
}

bool verifyWrite(TKelmorTest& engine, const TParamFile& file, QList<TParamRow>& mismatches, QString& error,
                 const std::function<bool(int, int)>& progress)
{
    mismatches.clear();
    QList<int> back;
    if (!readTable(engine, file, back, error, progress))
        return false;
    // The pump-owned entries were written with what the pump held: what reads back
    // there is what was sent, and the checksum follows from them.
    mismatches = differences(compareTable(tableToWrite(file, back), back));
    return true;
}

bool waitForTestMode(TKelmorTest& engine, QString& error, const std::function<bool(qint64)>& waiting)
{
    bool inTestMode = false;
    bool timedOut = false;
    // Once OnTestMode reports true, the flag stays true even if a later call reports false.
    engine.OnTestMode = [&inTestMode](bool value) { inTestMode = inTestMode || value; };
    engine.OnTimeOut = [&timedOut] { timedOut = true; };
    engine.DetectTestMode();
    const qint64 limit = 30 * 1000; // the detection's own 30 tries of 1 s
    const int64_t begin = TClock::now();
    // Waits up to 5 s beyond the detection's 30 s. `waiting` gets the remaining milliseconds,
    // never below 0, and can stop the wait by returning false.
    while (!inTestMode && !timedOut && TClock::now() - begin < limit + 5000) {
        if (waiting && !waiting(qMax<qint64>(0, limit - (TClock::now() - begin))))
            break;
        TKelmorTest::PassiveSleep(100);
    }
    // StopThread only when test mode was not reached, to end a detection that may still be
    // running.
    if (!inTestMode)
        engine.StopThread();
    engine.WaitOrderThread();
    engine.OnTestMode = nullptr;
    engine.OnTimeOut = nullptr;
    if (!inTestMode)
        error = QStringLiteral("the pump did not enter test mode");
    return inTestMode;
}

bool readVersions(TKelmorTest& engine, TPumpVersions& versions, QString& error,
                  const std::function<bool(qint64)>& waiting)
{
    if (!waitForTestMode(engine, error, waiting))
        return false;
    // The four callbacks below share this slot; await sets it for each order in turn and clears it
    // afterwards.
    std::function<void()> slot;
    auto step = [&](const char* what, const std::function<void()>& start) {
        if (!await(engine, slot, start)) {
            error = QStringLiteral("no answer reading the %1").arg(QLatin1String(what));
            return false;
        }
        return true;
    };
    // The callbacks of this order carry a value; the value is read from the result record.
    engine.OnSoftwareConformity = [&slot](int) {
        if (slot)
            slot();
    };
    engine.OnCompressorSettings = [&slot] {
        if (slot)
            slot();
    };
    engine.OnSupportSettings = [&slot] {
        if (slot)
            slot();
    };
    engine.OnSupportSettingsVersion = [&slot] {
        if (slot)
            slot();
    };
    // The && chain stops at the first order without an answer, and `error` names that order.
    const bool ok = step("software version", [&engine] { engine.StartSoftwareConformity(); }) &&
                    step("compressor parameter-set version", [&engine] { engine.StartCompressorSettings(); }) &&
                    step("mattress type", [&engine] { engine.StartSupportSettings(); }) &&
                    step("mattress parameter-set version", [&engine] { engine.StartSupportSettingsVersion(); });
    engine.OnSoftwareConformity = nullptr;
    engine.OnCompressorSettings = nullptr;
    engine.OnSupportSettings = nullptr;
    engine.OnSupportSettingsVersion = nullptr;
    if (!ok)
        return false;
    // The versions are taken from the result record only after all four orders answered.
    const TKelmorTestFileStructure r = engine.Result();
    versions.Software = r.actualSoftVersion;
    versions.Compressor = r.actualCompParamVersion;
    versions.MattressType = r.matType;
    versions.Mattress = r.actualMatParamVersion;
    return true;
}

QStringList mattressPrefixes()
{
    // The prefixes searched when the caller names none.
    return {QStringLiteral("VKLM6_MA_AUTO_V"), QStringLiteral("VKLM6_MA_MAXDV_V"), QStringLiteral("VKLM6_MA_MAX_V"),
            QStringLiteral("VKLM6_MA_DEMO_V"), QStringLiteral("VKLM6_CO_AUTO_V")};
}

QString stateText(TVersionState state)
{
    switch (state) {
    case TVersionState::UpToDate:
        return QStringLiteral("up to date");
    case TVersionState::NewerAvailable:
        return QStringLiteral("newer available");
    case TVersionState::NoFile:
        return QStringLiteral("no file");
    case TVersionState::Unknown:
        break;
    }
    return QStringLiteral("unknown");
}

bool usableFile(const QString& path, QString& why)
{
    // A file outside the update folder is always usable. Inside it, a file is usable only when
    // recorded; otherwise `why` gets the reason.
    return !IsInUpdateFolder(path) || IsRecordedUpdateFile(path, &why);
}

std::function<bool(const QString& path)> offeredFiles()
{
    return [](const QString& path) {
        QString why;
        return usableFile(path, why);
    };
}

QList<TVersionRow> compareVersions(const TPumpVersions& pump, const QString& folder, const QStringList& prefixes)
{
    auto row = [](const QString& kind, const QString& pumpVersion, const QString& file, const QString& fileVersion) {
        TVersionRow r;
        r.Kind = kind;
        r.PumpVersion = pumpVersion;
        r.File = file;
        r.FileVersion = fileVersion;
        // No file gives NoFile. A version pair that cannot be compared gives Unknown. A file
        // version above the pump's gives NewerAvailable, and an equal or lower one gives UpToDate.
        if (file.isEmpty()) {
            r.State = TVersionState::NoFile;
            return r;
        }
        bool ok = false;
        const int order = CompareVersions(fileVersion, pumpVersion.trimmed(), &ok);
        r.State = !ok ? TVersionState::Unknown : (order > 0 ? TVersionState::NewerAvailable : TVersionState::UpToDate);
        return r;
    };
    QList<TVersionRow> rows;
    QString version;
    const auto offered = offeredFiles();
    QString name = NewestFirmwareFile(folder, &version, offered);
    rows.append(row(QStringLiteral("software"), pump.Software, name, version));
    name = NewestCompressorFile(folder, &version, offered);
    rows.append(row(QStringLiteral("compressor"), pump.Compressor, name, version));
    // Prefixes chosen by the caller each get a row, with or without a file. Default prefixes get a
    // row only when a file exists.
    const bool chosen = !prefixes.isEmpty();
    for (const QString& prefix : chosen ? prefixes : mattressPrefixes()) {
        name = NewestMattressFile(folder, prefix, &version, offered);
        if (name.isEmpty() && !chosen)
            continue;
        rows.append(row(prefix, pump.Mattress, name, version));
    }
    // Exactly two rows means no mattress row was added, which only happens with the default
    // prefixes and no mattress file. A single "mattress" NoFile row is added then.
    if (rows.size() == 2)
        rows.append(row(QStringLiteral("mattress"), pump.Mattress, QString(), QString()));
    return rows;
}

} // namespace Maintenance
