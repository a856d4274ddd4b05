// record_writer FILE NAME COUNT: writes COUNT rounds (0: until killed) to the
// service record FILE, each round a maintenance operation, a test result and a
// history upload of one pump by one technician, and prints the round's number
// once it is committed. Exit 3 when a write fails.
#include "ServiceRecord.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    const QString name = args[2];
    const int count = args[3].toInt();
    TServiceRecord record(args[1]);
    if (!record.open()) {
        std::fprintf(stderr, "%s\n", qPrintable(record.errorString()));
        return 3;
    }
    record.setTechnician({QStringLiteral("7"), QStringLiteral("writer")});
    const TRecordPump pump{QStringLiteral("4242"), QStringLiteral("KELMOR 6"), {}, {}};
    TKelmorTestFileStructure result;
    result.leakPressure = QStringLiteral("3");
    THistoryList events;
    for (int i = 0; i < 200; ++i) {
        THistoryTrame t;
        t.EventTime = i;
        t.EventType = 0;
        t.EventValue = 1 + i % 13;
        events.append(t);
    }
    THistoryHeader header{};
    header[0] = 300;
    for (int i = 1; count == 0 || i <= count; ++i) {
        const TRecordMaintenance op{
            0, {}, QStringLiteral("counter"), {}, {}, TRecordVerdict::Conform, name + u':' + QString::number(i)};
        if (record.recordMaintenance(pump, op) == 0 || record.recordTestResult(pump, result, {}) == 0 ||
            record.recordHistoryUpload(pump, {}, events, header) == 0) {
            std::fprintf(stderr, "%s\n", qPrintable(record.errorString()));
            return 3;
        }
        std::printf("%d\n", i);
        std::fflush(stdout);
    }
    return 0;
}
