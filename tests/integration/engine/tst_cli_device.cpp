#include "CliRunner.h"
#include "Clock.h"
#include "KelmorHistory.h"
#include "ParamFile.h"
#include "ParamFixtures.h"
#include "PasswordHash.h"
#include "Paths.h"
#include "Technician.h"
#include "TestSupport.h"
#include "VirtualPump.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/types.h>

// brevion-cli's device commands against an in-process virtual pump; the test
// keeps its event loop running while the command runs. BREVION_TIME_SCALE 20
// reaches the child through the environment.
class TstCliDevice : public QObject
{
    Q_OBJECT
private:
    using Run = TestSupport::TCliRun;

    std::unique_ptr<TVirtualPump> pump;
    QTemporaryDir dir;

    QString device() const { return QStringLiteral("tcp:127.0.0.1:%1").arg(pump->serverPort()); }

    static Run cli(const QStringList& args) { return TestSupport::runCli(args); }

    QString writeFile(const QString& name, const QByteArray& content)
    {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write(content);
        return file.fileName();
    }

    // A valid mattress file: the virtual pump's own values, except `changed`
    // (position -> value), the checksum over 3..53 as the loader wants it.
    QString mattressFile(const QString& name, const QMap<int, int>& changed = {})
    {
        return writeFile(name,
                         TestSupport::mattressFileText([this](int i) { return pump->mattressParameter(i); }, changed));
    }

private slots:
    // Every order the pump received, of any kind.
    int ordersReceived() const
    {
        int orders = 0;
        for (int command = 0; command < 256; ++command)
            orders += pump->orderCount(uint8_t(command));
        return orders;
    }

    void init()
    {
        pump = std::make_unique<TVirtualPump>();
        QVERIFY(pump->listen());
        // The pump's technician has logged in and chosen it, as before any change.
        TestSupport::logInTechnician(QStringLiteral("anne"), QStringLiteral("41;42"));
        TestSupport::chooseDevice(QStringLiteral("KELMOR-42"), device());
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

    // A live stream reaches a pipe record by record while the command runs, not
    // in one block when it ends: `monitor | jq` sees the pump as it goes.
    void monitorStreamsOnAPipe()
    {
        TestSupport::TCliProcess process({"monitor", "--device", device(), "--seconds", "3600"});
        QVERIFY(process.started());
        QByteArray seen;
        const bool live = QTest::qWaitFor(
            [&] {
                seen += process.process().readAllStandardOutput();
                return seen.count('\n') >= 3 || process.process().state() == QProcess::NotRunning;
            },
            60000);
        QVERIFY2(live && process.process().state() == QProcess::Running,
                 qPrintable(QStringLiteral("%1 lines before the end").arg(seen.count('\n'))));
        // Each line seen so far is a whole record.
        const QList<QByteArray> lines = seen.left(seen.lastIndexOf('\n')).split('\n');
        for (const QByteArray& line : lines)
            QVERIFY2(line.startsWith("{\"kind\":\"monitor\",") && line.endsWith('}'), line.constData());
        process.process().terminate();
        const Run run = process.finish();
        QCOMPARE(run.exitCode, 130);
    }

    // The pump drops in the middle: a line says so, another when it is back,
    // and the records go on.
    void monitorFindsThePumpAgain()
    {
        TestSupport::TCliProcess process({"monitor", "--device", device(), "--seconds", "40"});
        QTRY_VERIFY_WITH_TIMEOUT(pump->hasClient(), 20000);
        QTest::qWait(TClock::realInterval(3000)); // a few records first
        pump->disconnectClient();
        const Run run = process.finish();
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
        TestSupport::TCliProcess process({"history", "--device", device(), "--out", out, "--timeout", "120"});
        QTRY_VERIFY_WITH_TIMEOUT(pump->hasClient(), 20000);
        pump->uploadHistory();
        const Run run = process.finish();
        QCOMPARE(run.exitCode, 0);
        QVERIFY(QFileInfo(out).size() > 0);
        QVERIFY(run.err.contains(QStringLiteral("100%")));
        QVERIFY(run.out.contains(QString::number(TVirtualPump::HistoryEventCount) + QStringLiteral(" events")));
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

    // The diff reads the table and writes nothing: each changed row with its
    // position, name, address, pump value and file value; unchanged rows folded.
    void paramsDiff()
    {
        const int pump10 = pump->mattressParameter(10);
        const QString in = mattressFile(QStringLiteral("diff.csv"), {{10, 1234}, {20, 4321}});
        const Run run = cli({"params", "diff", "--device", device(), "--nature", "mattress", "--file", in});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains(QStringLiteral("\n10\tM10\t10\t%1\t1234\n").arg(pump10)), qPrintable(run.out));
        QVERIFY2(run.out.contains(QStringLiteral("\n20\tM20\t20\t%1\t4321\n").arg(pump->mattressParameter(20))),
                 qPrintable(run.out));
        QVERIFY2(!run.out.contains(QStringLiteral("\tM11\t")), qPrintable(run.out)); // folded
        QVERIFY2(run.out.contains(QStringLiteral("unchanged not shown")), qPrintable(run.out));
        QCOMPARE(pump->parameterWrites(), 0);
        QCOMPARE(pump->mattressParameter(10), pump10);
    }

    void paramsWriteVerified()
    {
        const QString in = mattressFile(QStringLiteral("verified.csv"), {{10, 1234}, {20, 4321}});
        const Run run =
            cli({"params", "write", "--verify", "--device", device(), "--nature", "mattress", "--file", in});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains(QStringLiteral("written and read back")), qPrintable(run.out));
        QCOMPARE(pump->mattressParameter(20), 4321);
        // Nothing differs any more.
        const Run again = cli({"params", "diff", "--device", device(), "--nature", "mattress", "--file", in});
        QVERIFY2(again.out.contains(QStringLiteral("0 of 55")), qPrintable(again.out));
    }

    // A faulty cell acknowledges the write and keeps its value: never a success.
    void paramsFaultyCellNamed()
    {
        pump->faults().stuckMattressAddress = 20;
        const int before = pump->mattressParameter(20);
        const QString in = mattressFile(QStringLiteral("stuck.csv"), {{10, 1234}, {20, 4321}});
        const Run run =
            cli({"params", "write", "--verify", "--device", device(), "--nature", "mattress", "--file", in});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("address 20 (M20): wrote 4321, the pump holds %1").arg(before)),
                 qPrintable(run.err));
        QVERIFY2(!run.err.contains(QStringLiteral("address 10 ")), qPrintable(run.err));
        QVERIFY2(!run.out.contains(QStringLiteral("written")), qPrintable(run.out));
    }

    // The link dropped on the fifth write (position 4): the command names it and fails.
    void paramsDropMidWrite()
    {
        pump->faults().disconnectOnParameterWrite = 5;
        const QString in = mattressFile(QStringLiteral("drop.csv"), {{10, 1234}});
        const Run run =
            cli({"params", "write", "--verify", "--device", device(), "--nature", "mattress", "--file", in});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("M4")), qPrintable(run.err));
        QVERIFY2(!run.out.contains(QStringLiteral("written")), qPrintable(run.out));
        QVERIFY(pump->mattressParameter(10) != 1234);
    }

    // A file the loader refuses: the line and the reason, and the pump is not touched.
    void paramsRefusedFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        const QByteArray good = TestSupport::mattressEntriesWithoutChecksum();
        QByteArray badValue = good;
        badValue.replace("M3;3;0", "M3;3;x");
        QTest::newRow("bad value") << badValue + "M54;54;0\r\n"
                                   << "line 5: The file is not valid. (Parameter)";
        QTest::newRow("too few") << good << "line 55 (end of file): The file is not valid. (54 parameters";
        QTest::newRow("checksum") << good + "M54;54;77\r\n"
                                  << "line 56: The file is not valid. (CRC)";
    }
    void paramsRefusedFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        const QString in = writeFile(QStringLiteral("refused.csv"), content);
        for (const char* action : {"diff", "write"}) {
            const Run run = cli({"params", action, "--device", device(), "--nature", "mattress", "--file", in});
            QCOMPARE(run.exitCode, 2);
            QVERIFY2(run.err.contains(message), qPrintable(run.err));
        }
        QCOMPARE(pump->parameterWrites(), 0);
    }

    void firmwareRefusedFrame()
    {
        // Firmware goes to a pump in test mode, which streams no monitoring frames.
        pump->enterTestMode();
        pump->faults().refuseFirmwareFrame = 2;
        const QString image = writeFile(QStringLiteral("three.hex"), "0001AA0001BB0001CC\n");
        const Run run = cli({"firmware", "--device", device(), image});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("frame 2 of 3")), qPrintable(run.err));
        QCOMPARE(pump->firmwareFrames(), 2); // nothing after the refused frame
    }

    // A link lost in the middle of the transfer is no verdict on the file: the
    // technician is told to reconnect, and the exit says the pump is unreachable.
    void firmwareLinkLost()
    {
        pump->enterTestMode();
        pump->faults().disconnectAfterFirmwareFrames = 2;
        const QString image = writeFile(QStringLiteral("lost.hex"), "0001AA0001BB0001CC\n");
        const Run run = cli({"firmware", "--device", device(), image});
        QCOMPARE(run.exitCode, 3);
        QVERIFY2(run.err.contains(QStringLiteral("reconnect the pump")), qPrintable(run.err));
        QVERIFY2(!run.err.contains(QStringLiteral("check the file")), qPrintable(run.err));
    }

    // A file of the shared update folder that this account did not download (or
    // that changed since) is never written to a pump.
    void unrecordedUpdateFileRefused()
    {
        pump->enterTestMode();
        const QString folder = GetUpdateAppDataDirectory();
        QVERIFY(QDir().mkpath(folder));
        QFile firmware(folder + QStringLiteral("KELMOR6_V99999.enc"));
        QVERIFY(firmware.open(QIODevice::WriteOnly));
        firmware.write("0001AA0001BB\n");
        firmware.close();
        Run run = cli({"firmware", "--device", device(), firmware.fileName()});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("this account did not download it")), qPrintable(run.err));
        QCOMPARE(pump->firmwareFrames(), 0);

        const QString mattress = mattressFile(QStringLiteral("VKLM6_MA_MAX_V9.csv"), {{10, 1234}});
        const QString planted = folder + QStringLiteral("VKLM6_MA_MAX_V9.csv");
        QVERIFY(QFile::copy(mattress, planted));
        run = cli({"params", "write", "--device", device(), "--nature", "mattress", "--file", planted});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("this account did not download it")), qPrintable(run.err));
        QCOMPARE(pump->parameterWrites(), 0);
        // The same file elsewhere is the technician's own choice.
        QCOMPARE(cli({"params", "write", "--device", device(), "--nature", "mattress", "--file", mattress}).exitCode,
                 0);
        QFile::remove(firmware.fileName());
        QFile::remove(planted);
    }

    // A signal during the read-back after a complete write: the table stays
    // written, the check is not done, and the exit says it was interrupted.
    void paramsInterruptedDuringReadBack()
    {
        const QString in = mattressFile(QStringLiteral("readback.csv"), {{10, 1234}});
        int before = pump->parameterWrites();
        QCOMPARE(cli({"params", "write", "--device", device(), "--nature", "mattress", "--file", in}).exitCode, 0);
        const int writes = pump->parameterWrites() - before;
        QVERIFY(writes > 0);
        // Read-back answers come late enough to be interrupted.
        pump->faults().slowMs = 40;
        before = pump->parameterWrites();
        TestSupport::TCliProcess process(
            {"params", "write", "--verify", "--device", device(), "--nature", "mattress", "--file", in});
        QVERIFY(process.started());
        QTRY_VERIFY_WITH_TIMEOUT(pump->parameterWrites() - before >= writes, 120000);
        QTest::qWait(300);
        QCOMPARE(::kill(pid_t(process.processId()), SIGTERM), 0);
        const Run run = process.finish();
        QCOMPARE(run.exitCode, 130);
        QVERIFY2(run.err.contains(QStringLiteral("written whole but not read back")), qPrintable(run.err));
        QCOMPARE(pump->mattressParameter(10), 1234);
    }

    void firmwareCheckWithoutPump_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("whole") << QByteArray("0003AABBCC0001DD\n") << 0 << "2 frames, 8 bytes";
        QTest::newRow("truncated") << QByteArray("0001DD0003AABB") << 2 << "byte 6";
        QTest::newRow("bad character") << QByteArray("0001+D") << 2 << "byte 4";
    }
    void firmwareCheckWithoutPump()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const QString image = writeFile(QStringLiteral("check.hex"), content);
        const Run run = cli({"firmware", "--check", image});
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2((run.out + run.err).contains(message), qPrintable(run.out + run.err));
        QCOMPARE(pump->firmwareFrames(), 0);
    }

    // The pump reports software 41387, compressor 168, mattress 226 (type 2).
    // Dotted numbers: 168.10 is newer than 168.9, which a decimal reading gets wrong.
    void versions_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("up to date") << QStringList{"KELMOR6_V41387.enc", "KELMOR6_V40000.enc",
                                                   "VKLM6_POMPE_AUTO_V168.csv", "VKLM6_MA_MAX_V226.csv"}
                                    << QStringList{"software\tpump 41387\tKELMOR6_V41387.enc (41387)\tup to date",
                                                   "compressor\tpump 168\tVKLM6_POMPE_AUTO_V168.csv (168)\tup to date",
                                                   "VKLM6_MA_MAX_V\tpump 226\tVKLM6_MA_MAX_V226.csv (226)\tup to date"};
        QTest::newRow("newer available")
            << QStringList{"KELMOR6_V41387.1.enc", "VKLM6_POMPE_AUTO_V168.9.csv", "VKLM6_POMPE_AUTO_V168.10.csv",
                           "VKLM6_MA_MAX_V226.csv", "VKLM6_MA_DEMO_V300.csv"}
            << QStringList{"software\tpump 41387\tKELMOR6_V41387.1.enc (41387.1)\tnewer available",
                           "compressor\tpump 168\tVKLM6_POMPE_AUTO_V168.10.csv (168.10)\tnewer available",
                           "VKLM6_MA_MAX_V\tpump 226\tVKLM6_MA_MAX_V226.csv (226)\tup to date",
                           "VKLM6_MA_DEMO_V\tpump 226\tVKLM6_MA_DEMO_V300.csv (300)\tnewer available"};
    }
    void versions()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, lines);
        QTemporaryDir folder;
        for (const QString& f : files) {
            QFile file(folder.filePath(f));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        pump->enterTestMode();
        const Run run = cli({"versions", "--device", device(), "--folder", folder.path()});
        QCOMPARE(run.exitCode, 0);
        for (const QString& line : lines)
            QVERIFY2(run.out.contains(line + u'\n'), qPrintable(run.out));
        QCOMPARE(pump->parameterWrites(), 0);
        // One mattress kind asked for: only that line.
        const Run one =
            cli({"versions", "--device", device(), "--folder", folder.path(), "--mattress-kind", "VKLM6_MA_MAX_V"});
        QCOMPARE(one.exitCode, 0);
        QVERIFY2(!one.out.contains(QStringLiteral("VKLM6_MA_DEMO_V")), qPrintable(one.out));
    }

    void versionsWithoutTestMode()
    {
        const Run run = cli({"versions", "--device", device(), "--folder", dir.path()});
        QCOMPARE(run.exitCode, 3);
        QVERIFY2(run.err.contains(QStringLiteral("test mode")), qPrintable(run.err));
    }

    void counter()
    {
        const Run run = cli({"counter", "--device", device(), "USER_2", "300"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(pump->compressorParameter(104), 300);
    }

    // A change reaches the pump only for the login of this Unix account authorised
    // for it, or a power user; a refusal sends the pump nothing at all.
    void changeNeedsAuthorisedLogin_data()
    {
        QTest::addColumn<QString>("who");     // "", a technician's pumps, or "power user"
        QTest::addColumn<QString>("command"); // counter, params or firmware
        QTest::addColumn<bool>("testMode");   // the pump already in test mode: no serial from its frames
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        const QString noLogin = QStringLiteral("no technician has logged in from this account");
        const QString other = QStringLiteral("anne is not authorised for pump KELMOR-42: nothing was written");
        for (const char* command : {"counter", "params", "firmware"}) {
            const bool testMode = QByteArray(command) == "firmware";
            QTest::addRow("%s, nobody logged in", command) << QString() << command << testMode << 1 << noLogin;
            QTest::addRow("%s, another pump", command)
                << QStringLiteral("43;420;12345") << command << testMode << 1 << other;
            QTest::addRow("%s, authorised", command)
                << QStringLiteral("41;42") << command << testMode << 0 << QString();
            QTest::addRow("%s, power user", command)
                << QStringLiteral("power user") << command << testMode << 0 << QString();
        }
        // A pump in test mode that is not the chosen device cannot say who it is.
        QTest::addRow("firmware, unknown pump in test mode")
            << QStringLiteral("41;42") << "firmware" << true << 3 << QStringLiteral("sent no monitoring frame");
    }
    void changeNeedsAuthorisedLogin()
    {
        QFETCH(QString, who);
        QFETCH(QString, command);
        QFETCH(bool, testMode);
        QFETCH(int, code);
        QFETCH(QString, message);

        TestSupport::TCliOptions options;
        if (who.isEmpty()) {
            TestSupport::forgetAccountLogin();
        } else if (who == QLatin1String("power user")) {
            // The installation's power user logs in for real; its file is this test's own, closed to others.
            const QString installation = dir.filePath(QStringLiteral("installation.ini"));
            TestSupport::writeText(
                installation, "[PowerUsers]\nchief=" + HashPassword(QStringLiteral("chief-password")).toUtf8() + '\n');
            QVERIFY(QFile::setPermissions(installation, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
            options.env.insert(QStringLiteral("BREVION_INSTALLATION_FILE"), installation);
            options.input = "chief-password\n";
            const Run login = TestSupport::runCli({"login", "--user", "chief", "--password-stdin"}, options);
            QVERIFY2(login.exitCode == 0, qPrintable(login.err));
            options.input.clear();
        } else {
            TestSupport::logInTechnician(QStringLiteral("anne"), who);
        }
        if (QTest::currentTestFailed())
            return;
        if (code == 3)
            TestSupport::chooseDevice(QStringLiteral("KELMOR-42"), QStringLiteral("tcp:127.0.0.1:9"));

        QStringList args;
        if (command == QLatin1String("counter"))
            args = {"counter", "--device", device(), "USER_2", "300"};
        else if (command == QLatin1String("params"))
            args = {"params",   "write",    "--device", device(),
                    "--nature", "mattress", "--file",   mattressFile(QStringLiteral("changed.csv"), {{10, 1234}})};
        else
            args = {"firmware", "--device", device(), writeFile(QStringLiteral("good.hex"), "0003AABBCC0001DD\n")};
        if (testMode)
            pump->enterTestMode();
        const int mattressBefore = pump->mattressParameter(10);
        const Run run = TestSupport::runCli(args, options);
        QVERIFY2(run.exitCode == code, qPrintable(QStringLiteral("exit %1: %2").arg(run.exitCode).arg(run.err)));
        if (code != 0) {
            QVERIFY2(run.err.contains(message), qPrintable(run.err));
            QCOMPARE(ordersReceived(), 0);
            QCOMPARE(pump->compressorParameter(104), 0);
            QCOMPARE(pump->mattressParameter(10), mattressBefore);
            QCOMPARE(pump->firmwareFrames(), 0);
        } else if (command == QLatin1String("counter")) {
            QCOMPARE(pump->compressorParameter(104), 300);
        } else if (command == QLatin1String("params")) {
            QCOMPARE(pump->mattressParameter(10), 1234);
        } else {
            QCOMPARE(pump->firmwareImage(), QByteArray::fromHex("AABBCCDD"));
        }
    }

    void command()
    {
        Run run = cli({"command", "--device", device(), "1B 40 92 01 10", "--expect", "1BC0120310A800"});
        QCOMPARE(run.exitCode, 0);
        run = cli({"command", "--device", device(), "1B 40 92 01 10", "--expect", "1BC0120310A900"});
        QCOMPARE(run.exitCode, 1);
    }

    // Every change made to a pump is in the general log: operator, pump, what, verdict.
    void changesAreLogged()
    {
        const QString logs = qEnvironmentVariable("BREVION_DATA_DIR") + QStringLiteral("/Kelmor/Logs");
        const auto logText = [&logs] {
            QString all;
            for (const QFileInfo& info : QDir(logs).entryInfoList({QStringLiteral("*.log")}, QDir::Files)) {
                QFile f(info.filePath());
                if (f.open(QIODevice::ReadOnly))
                    all += QString::fromUtf8(f.readAll());
            }
            return all;
        };
        QVERIFY(cli({"counter", "--device", device(), "USER_3", "500"}).exitCode == 0);
        QString text = logText();
        QVERIFY2(text.contains(QStringLiteral("opérateur : anne - pompe : KELMOR-42 - compteur USER_3 := 500 : OK")),
                 qPrintable(text));

        QVERIFY(cli({"command", "--device", device(), "1B 40 92 01 10", "--expect", "1BC0120310A900"}).exitCode == 1);
        text = logText();
        QVERIFY2(
            text.contains(QStringLiteral("commande 1B 40 92 01 10, réponse attendue 1B C0 12 03 10 A9 00 : ECHEC")),
            qPrintable(text));

        const QString image = writeFile(QStringLiteral("logged.hex"), "0001DD\r\n");
        pump->enterTestMode(); // firmware goes to a pump in test mode
        QVERIFY(cli({"firmware", "--device", device(), image}).exitCode == 0);
        text = logText();
        QVERIFY2(text.contains(QStringLiteral("mise à jour du logiciel depuis %1 (1 trames) : OK").arg(image)),
                 qPrintable(text));
    }

    // An image is checked whole before the first frame goes out: a bad character or
    // a last frame running past the end sends nothing, and the message gives the offset.
    void firmwareCheckedBeforeSending_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("leading space in a pair") << QByteArray("0001DD00 01EE") << "byte 8";
        QTest::newRow("trailing space") << QByteArray("0001DD ") << "byte 6";
        QTest::newRow("two line ends") << QByteArray("0001DD\n\n") << "byte 6";
        QTest::newRow("last frame truncated") << QByteArray("0001DD0003AABB") << "byte 6";
        QTest::newRow("sign") << QByteArray("0001+D") << "byte 4";
    }
    void firmwareCheckedBeforeSending()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        const QString file = writeFile(QStringLiteral("checked.hex"), content);
        const Run run = cli({"firmware", "--device", device(), file});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QCOMPARE(pump->firmwareFrames(), 0);
    }

    // A finished upload whose --out cannot be written is kept in the data folder.
    void historyKeptWhenOutIsUnwritable()
    {
        const QString out = dir.filePath(QStringLiteral("no-such-folder/sub/history.csv"));
        QFile blocker(dir.filePath(QStringLiteral("no-such-folder")));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        TestSupport::TCliProcess process({"history", "--device", device(), "--out", out, "--timeout", "120"});
        QTRY_VERIFY_WITH_TIMEOUT(pump->hasClient(), 20000);
        pump->uploadHistory();
        const Run run = process.finish();
        QCOMPARE(run.exitCode, 2);
        const QRegularExpression kept(QStringLiteral("kept in (\\S+History-\\S*\\.csv)"));
        const auto match = kept.match(run.err);
        QVERIFY2(match.hasMatch(), qPrintable(run.err));
        THistoryList events;
        THistoryHeader header{};
        LoadHistory(match.captured(1), events, header);
        QCOMPARE(events.size(), qsizetype(TVirtualPump::HistoryEventCount));
    }

    // The captures we ship replay through monitor: raw and timed text.
    void replayShippedCaptures_data()
    {
        QTest::addColumn<QString>("capture");
        QTest::newRow("raw") << "docs/samples/pump-capture.bin";
        QTest::newRow("text") << "docs/samples/pump-capture.txt";
    }
    void replayShippedCaptures()
    {
        QFETCH(QString, capture);
        const Run run = cli({"monitor", "--device", "replay:" + TestSupport::sourcePath(capture)});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out.count(QStringLiteral("{\"kind\":\"monitor\"")), 8);
        QVERIFY(run.err.contains(QStringLiteral("monitor: 8 records")));
    }

    // A capture that is no capture is unreadable input: refused with a short message, never echoed.
    void replayRefusesWithoutEchoing()
    {
        QByteArray junk = "1B C0 ";
        junk += QByteArray(200000, 'Z');
        const QString file = writeFile(QStringLiteral("junk.txt"), junk + "\n");
        Run run = cli({"monitor", "--device", "replay:" + file});
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.err.size() < 400);
        QVERIFY(!run.err.contains(QStringLiteral("ZZZZZZZZZZZZZZZZZZZZZZZZZZ")));
        const QString bad = writeFile(QStringLiteral("bad.txt"), "+10 1B C0\n+10 1B " + QByteArray(5000, 'Q') + "\n");
        run = cli({"monitor", "--device", "replay:" + bad});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(QStringLiteral("line 2")), qPrintable(run.err));
        QVERIFY(run.err.size() < 400);
    }

    // A timed capture plays as it is read: a long one starts at once and
    // --seconds ends it, however far its end lies; a malformed line is met when
    // its turn comes and ends the replay with its number.
    void replayPlaysAsItReads()
    {
        const QByteArray frame = "+1000 1B C0 70 14 41 1E 47 F6 40 01 0D 74 EF 10 00 F5 00 2C 01 19 01 00 01 01 FA\n";
        QByteArray capture;
        capture.reserve(frame.size() * 200000 + 16);
        for (int i = 0; i < 200000; ++i)
            capture += frame;
        const QString longer = writeFile(QStringLiteral("long.txt"), capture + "+10 1B ZZ\n");
        Run run = cli({"monitor", "--device", "replay:" + longer, "--seconds", "5"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(run.out.count(QStringLiteral("{\"kind\":\"monitor\"")) >= 1);

        const QString shorter = writeFile(QStringLiteral("short.txt"), frame + frame + "+10 1B ZZ\n");
        run = cli({"monitor", "--device", "replay:" + shorter});
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out.count(QStringLiteral("{\"kind\":\"monitor\"")), 2);
        QVERIFY2(run.err.contains(QStringLiteral("line 3")), qPrintable(run.err));
    }

    void firmware()
    {
        // Firmware goes to a pump in test mode, which streams no monitoring frames.
        pump->enterTestMode();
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
