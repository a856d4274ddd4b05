/*
 * Checks the history upload rules of THistoryDownload: how the announced event count is read from
 * a header, how events are counted only between Begin and completion, and how a lost session ends
 * an upload as a failure. Each upload row builds a fresh TPumpSession and download, spies on the
 * completed and progress signals, and compares the counters afterwards.
 */
#include "HistoryDownload.h"
#include "PumpSession.h"

#include <QSignalSpy>
#include <QTest>

#include <limits>

// The one set of rules for a history upload, shared by the window and the CLI.
class tst_HistoryDownload : public QObject
{
    Q_OBJECT
private slots:
    void announcedCount_data();
    void announcedCount();
    void upload_data();
    void upload();
    void lostLinkFails();
};

void tst_HistoryDownload::announcedCount_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("count");
    QTest::newRow("zero") << 0.0 << 0;
    QTest::newRow("ten") << 10.0 << 10;
    QTest::newRow("fraction truncated") << 7.9 << 7;
    QTest::newRow("largest counter") << 65535.0 << 65535;
    // The count is kept only in 0..65535: 65536, negatives and NaN all give 0, and a fractional
    // value is cut toward zero, so 7.9 gives 7.
    QTest::newRow("not a counter") << 65536.0 << 0;
    QTest::newRow("negative") << -3.0 << 0;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0;
}

void tst_HistoryDownload::announcedCount()
{
    QFETCH(double, value);
    QFETCH(int, count);
    THistoryHeader header{};
    // Element 9 of the header is the slot AnnouncedCount reads in each of these rows.
    header[9] = value;
    QCOMPARE(THistoryDownload::AnnouncedCount(header), count);
}

void tst_HistoryDownload::upload_data()
{
    QTest::addColumn<int>("before"); // events before any header
    QTest::addColumn<int>("announced");
    QTest::addColumn<int>("sent");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<int>("kept");
    QTest::newRow("whole") << 0 << 3 << 3 << true << 3;
    QTest::newRow("empty: complete at once") << 0 << 0 << 0 << true << 0;
    QTest::newRow("short: still waiting") << 0 << 4 << 2 << false << 2;
    QTest::newRow("extra events ignored") << 0 << 2 << 5 << true << 2;
    // With 4 announced and 2 sent the download stays active; with 2 announced, 5 sent keep 2 and
    // complete once; 3 events added before Begin are not counted.
    QTest::newRow("events before the header ignored") << 3 << 2 << 2 << true << 2;
}

void tst_HistoryDownload::upload()
{
    QFETCH(int, before);
    QFETCH(int, announced);
    QFETCH(int, sent);
    QFETCH(bool, complete);
    QFETCH(int, kept);
    TPumpSession session;
    THistoryDownload download(session);
    QSignalSpy completed(&download, &THistoryDownload::completed);
    QSignalSpy progress(&download, &THistoryDownload::progress);
    THistoryTrame event{};
    for (int i = 0; i < before; ++i)
        download.Add(event);
    QVERIFY(!download.Announced());
    THistoryHeader header{};
    header[9] = announced;
    download.Begin(header);
    for (int i = 0; i < sent; ++i)
        download.Add(event);
    QCOMPARE(download.Complete(), complete);
    QCOMPARE(completed.count(), complete ? 1 : 0);
    QCOMPARE(download.Received(), kept);
    // One progress signal per kept event, so events before the header or past the announced count
    // emit none.
    QCOMPARE(progress.count(), kept);
    QCOMPARE(download.Active(), !complete);
}

void tst_HistoryDownload::lostLinkFails()
{
    TPumpSession session;
    THistoryDownload download(session);
    QSignalSpy failed(&download, &THistoryDownload::failed);
    QSignalSpy completed(&download, &THistoryDownload::completed);
    THistoryHeader header{};
    header[9] = 5;
    download.Begin(header);
    download.Add(THistoryTrame{});
    // The download reacts to the session's lost signal by itself; nothing is called on the
    // download to end the upload.
    emit session.lost();
    QCOMPARE(failed.count(), 1);
    QCOMPARE(completed.count(), 0);
    QVERIFY(!download.Active());
    QVERIFY(!download.Complete());
    // A drop outside an upload fails nothing.
    emit session.lost();
    QCOMPARE(failed.count(), 1);
}

QTEST_GUILESS_MAIN(tst_HistoryDownload)
#include "tst_historydownload.moc"
