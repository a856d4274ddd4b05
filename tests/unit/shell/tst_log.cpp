/*
 * Tests of the log writer. They cover the line format (time to the millisecond, a tab, then the
 * message), the daily file names in the Logs folder with an optional prefix, and appending across
 * instances. They also check that lines which failed to write are kept, that writers on several
 * threads are serialised, and that the two global logs are created once. init empties the Logs
 * folder before each test, so every test counts only its own lines.
 */
#include "Log.h"
#include "Paths.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <vector>

namespace {

// Reads the file as UTF-8 and splits it on CRLF. An unreadable or missing file gives an empty
// list.
QStringList fileLines(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    // Example: "a\r\nb\r\n" splits into "a", "b" and "", and the trailing empty piece is dropped
    // to leave two lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

class TestLog : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function.
    void init() { QDir(GetKelmorAppDataDirectory() + "Logs").removeRecursively(); }

    void lineFormat_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("line");
        // The milliseconds are padded to three digits, so 5 becomes 005.
        QTest::newRow("morning") << QTime(9, 3, 7, 5) << "Connexion"
                                 << "09:03:07:005\tConnexion";
        QTest::newRow("afternoon") << QTime(23, 59, 59, 999) << "é ü"
                                   << "23:59:59:999\té ü";
        // An empty message still gets the tab after the time.
        QTest::newRow("empty message") << QTime(0, 0, 0, 0) << ""
                                       << "00:00:00:000\t";
    }
    void lineFormat()
    {
        QFETCH(QTime, time);
        QFETCH(QString, message);
        QFETCH(QString, line);
        QCOMPARE(TLog::formatLine(time, message), line);
    }

    void fileNamesAndFolder()
    {
        const QString date = QDate::currentDate().toString("yyyy-MM-dd");
        // The empty prefix gives a file named only by the date, and "trame" is put before the
        // date.
        TLog general{QString()};
        TLog frames{QStringLiteral("trame")};
        QCOMPARE(general.FileName(), GetKelmorAppDataDirectory() + "Logs/" + date + ".log");
        QCOMPARE(frames.FileName(), GetKelmorAppDataDirectory() + "Logs/trame" + date + ".log");
        // Constructing a log creates no file; only the first LogD does.
        QVERIFY(!QFile::exists(general.FileName()));

        general.LogD("un");
        frames.LogD("deux");
        QCOMPARE(fileLines(general.FileName()).size(), 1);
        QCOMPARE(fileLines(frames.FileName()).size(), 1);
        QVERIFY(fileLines(general.FileName()).first().endsWith("\tun"));
    }

    void laterStartKeepsEarlierLines()
    {
        QString name;
        {
            TLog first{QStringLiteral("keep")};
            first.LogD("avant");
            name = first.FileName();
        }
        // The first log is destroyed in the inner scope before the second opens the same file,
        // which the second must append to rather than truncate.
        TLog second{QStringLiteral("keep")};
        second.LogD("après");
        const QStringList lines = fileLines(name);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].endsWith("\tavant"));
        QVERIFY(lines[1].endsWith("\taprès"));
        QVERIFY(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d\\t").match(lines[1]).hasMatch());
    }

    void failedWritesStayPending()
    {
        TLog log{QStringLiteral("pending")};
        const QString logs = GetKelmorAppDataDirectory() + "Logs";
        // The folder replaced by a file: nothing can be written.
        QVERIFY(QDir(logs).removeRecursively());
        // A regular file at the folder's path makes creating the folder, and so every write, fail.
        QFile blocker(logs);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        log.LogD("perdu 1");
        log.LogD("perdu 2");
        // The failed lines are held in memory.
        QVERIFY(log.pendingSize() > 0);

        QVERIFY(QFile::remove(logs));
        // Once the folder can be made again, the next write flushes the held lines first and in
        // order, then its own.
        log.LogD("retour");
        QCOMPARE(log.pendingSize(), 0);
        const QStringList lines = fileLines(log.FileName());
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].endsWith("\tperdu 1"));
        QVERIFY(lines[1].endsWith("\tperdu 2"));
        QVERIFY(lines[2].endsWith("\tretour"));
    }

    void threadsNeverInterleave()
    {
        TLog log{QStringLiteral("threads")};
        constexpr int kThreads = 4;
        constexpr int kLines = 1500;
        std::vector<QThread*> threads;
        for (int t = 0; t < kThreads; ++t) {
            // The log is captured by reference, which holds only because every thread is joined
            // before the log goes out of scope.
            threads.push_back(QThread::create([&log, t] {
                for (int i = 0; i < kLines; ++i)
                    log.LogD(QStringLiteral("thread %1 ligne %2 %3").arg(t).arg(i).arg(QString(40, u'x')));
            }));
            threads.back()->start();
        }
        for (QThread* thread : threads) {
            // Each thread gets up to two minutes to finish.
            QVERIFY(thread->wait(120000));
            delete thread;
        }
        const QStringList lines = fileLines(log.FileName());
        QCOMPARE(lines.size(), kThreads * kLines);
        // Each line must match whole from start to end, so a line torn by another thread's write
        // fails the match.
        const QRegularExpression shape("^(\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d)\\tthread (\\d) ligne (\\d+) x{40}$");
        std::vector<int> next(kThreads, 0);
        QString previousTime;
        for (const QString& line : lines) {
            const auto m = shape.match(line);
            QVERIFY2(m.hasMatch(), qPrintable(line));
            const int t = m.captured(2).toInt();
            // Within each thread, line numbers must arrive in order 0, 1, 2 and so on, with none
            // lost or repeated.
            QCOMPARE(m.captured(3).toInt(), next[size_t(t)]++);
            // The clock is read under the lock: the later line has the later time
            // (unless the test runs across midnight).
            QVERIFY(m.captured(1) >= previousTime || previousTime.startsWith("23"));
            previousTime = m.captured(1);
        }
    }

    void createLogsOnce()
    {
        // The globals must still be null on entry, so no earlier test in this process may create
        // them.
        QVERIFY(gLog == nullptr && gLogTrame == nullptr);
        CreateLogs();
        TLog* const general = gLog;
        // A second call keeps the existing logs rather than replacing them.
        CreateLogs();
        QCOMPARE(gLog, general);
        QVERIFY(gLogTrame != nullptr);
        QVERIFY(gLog->FileName() != gLogTrame->FileName());
    }
};

QTEST_GUILESS_MAIN(TestLog)
#include "tst_log.moc"
