// The guided conformity test against the virtual pump (on a thread of its own),
// at BREVION_TIME_SCALE 10 unless the environment says otherwise.
//
// With a pump that answers at once, every wait of the run is either a pause the
// test prescribes or the time the pump's physics take (the distributor's cycle,
// the inflation): its floor is the run less the time from each order to its
// callback, which is the tool's own. The ratio run / floor is printed.
//
// With --slow MS, the distributor's index reads are counted against its measured
// positioning time: reads / (positioning time / MS).
//
//   bench_guided_test [--slow MS]
#include "Clock.h"
#include "EngineLog.h"
#include "KelmorTest.h"
#include "PumpLink.h"
#include "TestSequence.h"
#include "VirtualPump.h"

#include <QCoreApplication>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <memory>

namespace {

class TQuietView : public ITestSequenceView
{
public:
    bool done = false;
    TTestOutcome outcome = TTestOutcome::Completed;
    void setIndicator(TTestIndicator, TIndicatorState) override {}
    void showResultPage() override {}
    void showMessage(const QString&) override {}
    void showPlainMessage(const QString&) override {}
    void setBusy(bool) override {}
    void setTestWarningVisible(bool) override {}
    void setStartEnabled(bool) override {}
    void checkDone(TTestCheck, const QString&, const QString&, bool) override {}
    void phaseChanged(TTestPhase, int64_t) override {}
    void resultSaved(const QString&, const QString&) override {}
    void testFinished(TTestOutcome how) override
    {
        outcome = how;
        done = true;
    }
};

struct Line
{
    int64_t at;
    QString text;
};

// The first line each order's callback writes.
QString callbackLine(const QString& order)
{
    static const QHash<QString, QString> lines{
        {QStringLiteral("SoftwareTest"), QStringLiteral("SoftwareConformity Callback")},
        {QStringLiteral("CompressorSettings"), QStringLiteral("OnCompressorSettings Callback")},
        {QStringLiteral("Communication"), QStringLiteral("OnCommunication Callback")},
        {QStringLiteral("SupportSettings"), QStringLiteral("OnSupportSetting Callback")},
        {QStringLiteral("SupportSettingsVersion"), QStringLiteral("OnSupportSettingsVersion Callback")},
        {QStringLiteral("DistributorIndex"), QStringLiteral("Distributeur Index étape : ")},
        {QStringLiteral("Pressure"), QStringLiteral("OnPressure (pompe) calback étape : ")},
    };
    return lines.value(order);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("BREVION_TIME_SCALE"))
        qputenv("BREVION_TIME_SCALE", "10");
    QTemporaryDir data;
    qputenv("BREVION_DATA_DIR", data.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    int slow = 0;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); ++i)
        if (args[i] == QLatin1String("--slow"))
            slow = args[i + 1].toInt();

    QMutex lock;
    QList<Line> lines;
    EngineLog::setTap([&](EngineLog::Channel, const QString& line) {
        const int64_t now = TClock::now();
        QMutexLocker locker(&lock);
        lines.append({now, line});
    });

    QThread pumpThread;
    pumpThread.start();
    QObject* anchor = new QObject;
    anchor->moveToThread(&pumpThread);
    TVirtualPump* pump = nullptr;
    quint16 port = 0;
    QMetaObject::invokeMethod(
        anchor,
        [&] {
            TVirtualPumpSettings settings;
            settings.faults.slowMs = slow;
            pump = new TVirtualPump(settings);
            if (pump->listen())
                port = pump->serverPort();
            pump->enterTestMode();
        },
        Qt::BlockingQueuedConnection);
    TPumpLink link;
    link.connectTo(QStringLiteral("tcp:127.0.0.1:%1").arg(port));
    if (!link.waitForConnected()) {
        std::fprintf(stderr, "no virtual pump\n");
        return 1;
    }
    TQuietView view;
    auto sequence = std::make_unique<TTestSequence>(&link, &view);
    QObject::connect(&link, &TPumpLink::dataReceived, sequence.get(),
                     [&](const QByteArray& bytes) { sequence->RouteData(bytes); });
    const int64_t start = TClock::now();
    sequence->Start();
    while (!view.done)
        TKelmorTest::PassiveSleep(50);
    const int64_t run = TClock::now() - start;
    const bool conform = sequence->CompressorConform() && sequence->SupportConform();
    sequence.reset();
    EngineLog::setTap({});

    // Time from each order to its callback, and the distributor's reads.
    int64_t toolMs = 0;
    int orders = 0;
    int reads = 0;
    int readsInCycle = 0;
    int64_t measured = -1;
    bool inCycle = false;
    {
        QMutexLocker locker(&lock);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString& text = lines[i].text;
            if (text.startsWith(QStringLiteral("Distributeur Index étape : "))) {
                ++reads;
                readsInCycle += inCycle ? 1 : 0;
            }
            if (text == QStringLiteral("DistributorIndex vaut 0 => prochaine étape 2"))
                inCycle = true;
            if (text == QStringLiteral("DistributorIndex vaut 1 => prochaine étape 3"))
                inCycle = false;
            if (text.startsWith(QStringLiteral("Valeur mesurée : ")))
                measured = text.mid(17).toLongLong();
            if (!text.startsWith(QLatin1String("Envoie ordre : ")))
                continue;
            const QString wanted = callbackLine(text.mid(15));
            if (wanted.isEmpty())
                continue;
            for (qsizetype j = i + 1; j < lines.size(); ++j) {
                if (lines[j].text.startsWith(wanted)) {
                    toolMs += lines[j].at - lines[i].at;
                    ++orders;
                    break;
                }
                if (lines[j].text.startsWith(QLatin1String("Envoie ordre : ")))
                    break; // another order went out first: not a wait of this one alone
            }
        }
    }
    std::printf("guided test, time scale %g, pump answering %d ms late: %s\n", TClock::scale(), slow,
                conform ? "conform" : "NOT conform");
    std::printf("  run %.2f s (virtual), order-to-callback time %.2f s over %d orders\n", run / 1000.0, toolMs / 1000.0,
                orders);
    if (slow == 0) {
        const double floor = double(run - toolMs);
        std::printf("  floor %.2f s   ratio run / floor %.4f (goal <= 1.01)\n", floor / 1000.0, double(run) / floor);
    } else if (measured > 0) {
        const double expected = double(measured) / slow;
        std::printf("  positioning time %lld ms; index reads %d in the whole check, %d inside the cycle\n",
                    static_cast<long long>(measured), reads, readsInCycle);
        std::printf("  reads / (positioning / %d ms) = %.3f whole check, %.3f inside the cycle (goal >= 0.9)\n", slow,
                    reads / expected, readsInCycle / expected);
    }
    QMetaObject::invokeMethod(
        anchor,
        [&] {
            delete pump;
            delete anchor;
        },
        Qt::BlockingQueuedConnection);
    pumpThread.quit();
    pumpThread.wait();
    return 0;
}
