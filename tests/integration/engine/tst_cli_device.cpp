#include "Clock.h"
#include "ParamFile.h"
#include "TestSupport.h"
#include "VirtualPump.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// brevion-cli's device commands against an in-process virtual pump; the test
// keeps its event loop running while the command runs. BREVION_TIME_SCALE 20
// reaches the child through the environment.
class TstCliDevice : public QObject
{
    Q_OBJECT
private:
    struct Run
    {
        int exitCode = -1;
        QString out;
        QString err;
    };

    std::unique_ptr<TVirtualPump> pump;
    QTemporaryDir dir;

    QString device() const { return QStringLiteral("tcp:127.0.0.1:%1").arg(pump->serverPort()); }

    static std::unique_ptr<QProcess> launch(const QStringList& args)
    {
        auto process = std::make_unique<QProcess>();
        process->start(TestSupport::binaryPath(QStringLiteral("bin/brevion-cli")), args);
        return process;
    }

    static Run finish(QProcess& process)
    {
        Run run;
        // Waiting in slices keeps the pump's events running.
        QElapsedTimer clock;
        clock.start();
        while (process.state() != QProcess::NotRunning && clock.elapsed() < 120000)
            QTest::qWait(20);
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    Run cli(const QStringList& args)
    {
        auto process = launch(args);
        return finish(*process);
    }

    QString writeFile(const QString& name, const QByteArray& content)
    {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write(content);
        return file.fileName();
    }

private slots:
    void init()
    {
        pump = std::make_unique<TVirtualPump>();
        QVERIFY(pump->listen());
    }
    void cleanup() { pump.reset(); }

    void badArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no device") << QStringList{"counter", "USER_1", "3"};
        QTest::newRow("bad address") << QStringList{"monitor", "--device", "nowhere"};
        QTest::newRow("bad counter") << QStringList{"counter", "--device", "tcp:127.0.0.1:9", "USER_9", "3"};
        QTest::newRow("bad value") << QStringList{"counter", "--device", "tcp:127.0.0.1:9", "USER_1", "x"};
        QTest::newRow("bad hex") << QStringList{"command", "--device", "tcp:127.0.0.1:9", "1B4", "--expect", "00"};
        QTest::newRow("missing firmware") << QStringList{"firmware", "--device", "tcp:127.0.0.1:9", "/nonexistent"};
        QTest::newRow("params verb") << QStringList{"params", "copy"};
        QTest::newRow("params missing file") << QStringList{"params",   "write",    "--device", "tcp:127.0.0.1:9",
                                                            "--nature", "mattress", "--file",   "/nonexistent.csv"};
    }
    void badArguments()
    {
        QFETCH(QStringList, args);
        const Run run = cli(args);
        QCOMPARE(run.exitCode, 2);
        QVERIFY(!run.err.isEmpty());
    }

    void unreachablePump()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 port = closed.serverPort();
        closed.close();
        const Run run = cli({"counter", "--device", QStringLiteral("tcp:127.0.0.1:%1").arg(port), "USER_1", "3"});
        QCOMPARE(run.exitCode, 3);
        QVERIFY(run.err.contains(QStringLiteral("cannot connect")));
    }

    void monitor()
    {
        const Run run = cli({"monitor", "--device", device(), "--seconds", "3"});
        QCOMPARE(run.exitCode, 0);
        const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
        QVERIFY(lines.size() >= 2);
        QVERIFY(lines.first().startsWith(QStringLiteral("{\"kind\":\"monitor\",\"nTimer\":300,\"nSN\":42,")));
    }

    // The pump drops in the middle: a line says so, another when it is back,
    // and the records go on.
    void monitorFindsThePumpAgain()
    {
        auto process = launch({"monitor", "--device", device(), "--seconds", "40"});
        QTRY_VERIFY_WITH_TIMEOUT(pump->hasClient(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(process->canReadLine(), 20000);
        QTest::qWait(TClock::realInterval(2000));
        pump->disconnectClient();
        const Run run = finish(*process);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.contains(QStringLiteral("monitor: link lost")), qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("monitor: link back")), qPrintable(run.err));
        QVERIFY(run.err.indexOf(QStringLiteral("link lost")) < run.err.indexOf(QStringLiteral("link back")));
        // Two streams: the first frame of the second connection starts from the full countdown again.
        const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.filter(QStringLiteral("{\"kind\":\"monitor\",\"nTimer\":300,")).size(), 2);
    }

    void history()
    {
        const QString out = dir.filePath(QStringLiteral("history.csv"));
        auto process = launch({"history", "--device", device(), "--out", out, "--timeout", "120"});
        QTRY_VERIFY_WITH_TIMEOUT(pump->hasClient(), 20000);
        pump->uploadHistory();
        const Run run = finish(*process);
        QCOMPARE(run.exitCode, 0);
        QVERIFY(QFileInfo(out).size() > 0);
        QVERIFY(run.err.contains(QStringLiteral("100%")));
        QVERIFY(run.out.contains(QStringLiteral("18 events")));
    }

    void historyNeverStarted()
    {
        const Run run = cli({"history", "--device", device(), "--out", dir.filePath("none.csv"), "--timeout", "5"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(!QFileInfo::exists(dir.filePath("none.csv")));
    }

    void paramsWriteThenRead()
    {
        // A valid mattress file: addresses 0..54, the checksum over 3..53.
        QList<TParam> params(55);
        for (int i = 0; i < 55; ++i) {
            params[i].Address = i;
            params[i].Default = 2000 + i;
        }
        params[54].Default = TParamFile::crc_Table(params, 3, 54);
        QByteArray text = "Nom;Adresse;Valeur\r\n";
        for (int i = 0; i < 55; ++i)
            text += QStringLiteral("M%1;%2;%3\r\n").arg(i).arg(params[i].Address).arg(params[i].Default).toLatin1();
        const QString in = writeFile(QStringLiteral("mattress.csv"), text);
        Run run = cli({"params", "write", "--device", device(), "--nature", "mattress", "--file", in});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(pump->mattressParameter(10), 2010);

        const QString out = dir.filePath(QStringLiteral("read.csv"));
        run = cli({"params", "read", "--device", device(), "--nature", "mattress", "--file", out, "--template", in});
        QCOMPARE(run.exitCode, 0);
        TParamFile read(eSupport);
        read.setFileName(out); // valid again: its checksum entry covers the file's range
        QCOMPARE(read.Params().size(), 55);
        QCOMPARE(read.Params()[10].Default, 2010);
        QCOMPARE(read.Params()[10].ParamName, QStringLiteral("M10"));
    }

    void counter()
    {
        const Run run = cli({"counter", "--device", device(), "USER_2", "300"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(pump->compressorParameter(104), 300);
    }

    void command()
    {
        Run run = cli({"command", "--device", device(), "1B 40 92 01 10", "--expect", "1BC0120310A800"});
        QCOMPARE(run.exitCode, 0);
        run = cli({"command", "--device", device(), "1B 40 92 01 10", "--expect", "1BC0120310A900"});
        QCOMPARE(run.exitCode, 1);
    }

    void firmware()
    {
        const QString good = writeFile(QStringLiteral("good.hex"), "0003AABBCC0001DD\n");
        Run run = cli({"firmware", "--device", device(), good});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(pump->firmwareImage(), QByteArray::fromHex("AABBCCDD"));
        QVERIFY(run.err.contains(QStringLiteral("100%")));
        const QString bad = writeFile(QStringLiteral("bad.hex"), "0003AABBZZ");
        QCOMPARE(cli({"firmware", "--device", device(), bad}).exitCode, 2);
        const QString truncated = writeFile(QStringLiteral("short.hex"), "0003AABB");
        QCOMPARE(cli({"firmware", "--device", device(), truncated}).exitCode, 2);
        pump->faults().refuseFirmware = true;
        QCOMPARE(cli({"firmware", "--device", device(), good}).exitCode, 1);
    }
};

QTEST_GUILESS_MAIN(TstCliDevice)
#include "tst_cli_device.moc"
