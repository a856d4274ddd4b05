// When the hardware module cannot be loaded (a file missing or damaged), every
// need of it ends in a clear answer: the connection fails with the reason, the
// search finds no radio and says why in the log, nothing is remembered.
#include "BTPlatformQt.h"
#include "BTRadio.h"
#include "Configuration.h"
#include "DialogDriver.h"
#include "HardwareModule.h"
#include "Log.h"
#include "PumpLink.h"
#include "Settings.h"
#include "TestSupport.h"

using namespace TestSupport;

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

// The slots run in the order written, after initTestCase has pointed the hardware loader at a
// damaged file, so each one meets a module that cannot be loaded; FDamaged is the path the
// expected messages name.
class TestHardwareModuleMissing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        CreateLogs();
        CreateKelmorSettings();
        // Not a library at all: the loader must say so, not crash.
        FDamaged = QDir(TestSupport::dataDir()).filePath(QStringLiteral("brevion-hardware.so"));
        TestSupport::writeText(FDamaged, "not a library\n");
        // Set before any slot runs, so every later need of the module tries this file.
        Hardware::SetModuleFile(FDamaged);
    }

    void connectionFailsWithTheReason_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("start");
        // The expected start depends on the address kind: a parenthesised address gives
        // "Bluetooth: ", "serial:/dev/ttyS0" gives "Serial port /dev/ttyS0: ".
        QTest::newRow("bluetooth") << QStringLiteral("(00:11:22:33:44:55)") << QStringLiteral("Bluetooth: ");
        QTest::newRow("serial") << QStringLiteral("serial:/dev/ttyS0") << QStringLiteral("Serial port /dev/ttyS0: ");
    }
    void connectionFailsWithTheReason()
    {
        QFETCH(QString, address);
        QFETCH(QString, start);
        TPumpLink link;
        QSignalSpy errors(&link, &TPumpLink::errorOccurred);
        QSignalSpy connected(&link, &TPumpLink::connected);
        // connectTo still answers true; the failure arrives later through errorOccurred, which the
        // spy waits up to 5000 ms for.
        QVERIFY(link.connectTo(address));
        QVERIFY(errors.wait(5000));
        // The first emission's first argument is the message.
        const QString message = errors.first().first().toString();
        QVERIFY2(message.startsWith(start +
                                    QStringLiteral("the hardware module (Bluetooth, serial ports, "
                                                   "credential store) cannot be loaded from ") +
                                    FDamaged + u':'),
                 qPrintable(message));
        QCOMPARE(connected.count(), 0);
        // A write after the failed connection must not report WriteOk.
        QVERIFY(link.write(QByteArray("\x01", 1)) != TPumpLink::WriteOk);
        QVERIFY(!Hardware::ModuleLoaded());
    }

    void searchFindsNoRadioAndLogsWhy()
    {
        TQtBTPlatform platform;
        TBTRadioList radios(platform);
        QVERIFY(!radios.GetRadioList());
        QCOMPARE(radios.Count(), 0);
        QString name;
        bool paired = true;
        QVERIFY(!platform.RemoteName({}, QStringLiteral("(00:11:22:33:44:55)"), name));
        QVERIFY(!platform.RemotePaired({}, QStringLiteral("(00:11:22:33:44:55)"), paired));
        QVERIFY(!platform.ServiceAnswers());
        QVERIFY2(platform.UnavailableReason().startsWith(QStringLiteral("the hardware module")),
                 qPrintable(platform.UnavailableReason()));
        // The expected text is plain ASCII, so reading the log as Latin-1 does not change the
        // match; on failure only its last 400 characters are printed.
        const QString log = QString::fromLatin1(TestSupport::readText(gLog->FileName()));
        QVERIFY2(log.contains(QStringLiteral("Bluetooth indisponible : the hardware module")),
                 qPrintable(log.right(400)));
    }

    // The device search of the window names the cause, then ends the program
    // as it does without Bluetooth.
    void deviceSearchSaysWhy()
    {
        // The language root lets messageText find StrNoHardwareModule; the check at the end of
        // this slot makes sure that text is not empty, so the comparison of the box texts cannot
        // pass on an empty message.
        TfBase::setLanguageRoot(TestSupport::sourcePath(QStringLiteral("lang/")));
        TQtBTPlatform platform;
        TBoxCloser boxes;
        TfrmConfig dialog(nullptr, platform);
        int ends = 0;
        // Counts OnProgramEnd calls, which must be exactly one once the dialog is rejected.
        dialog.OnProgramEnd = [&] { ++ends; };
        QCOMPARE(dialog.Ferr(), 1);
        dialog.setAutomaticMode(true);
        QCOMPARE(runDialog(dialog), int(QDialog::Rejected));
        QCOMPARE(ends, 1);
        QCOMPARE(boxes.texts, QStringList{messageText(QStringLiteral("StrNoHardwareModule")) + QStringLiteral("\n\n") +
                                          platform.UnavailableReason()});
        QVERIFY(!messageText(QStringLiteral("StrNoHardwareModule")).isEmpty());
    }

    void nothingIsRemembered()
    {
        // Remembering fails and nothing comes back, while forgetting a password that was never
        // stored still answers true.
        QVERIFY(!KelmorSettings->rememberPassword(QStringLiteral("demo"), QStringLiteral("secret")));
        QCOMPARE(KelmorSettings->rememberedPassword(QStringLiteral("demo")), QString());
        QVERIFY(KelmorSettings->forgetRememberedPassword(QStringLiteral("demo")));
    }

    // The command-line tool copied without the module says what is missing,
    // for a search and for a connection.
    void commandLineToolSaysWhy_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("expected");
        // The search's message starts with "devices: ", the monitor's with the serial port named
        // by --device.
        QTest::newRow("devices") << QStringList{QStringLiteral("devices")} << QStringLiteral("devices: ");
        QTest::newRow("monitor") << QStringList{QStringLiteral("monitor"), QStringLiteral("--device"),
                                                QStringLiteral("serial:/dev/ttyS0")}
                                 << QStringLiteral("Serial port /dev/ttyS0: ");
    }
    void commandLineToolSaysWhy()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, expected);
        // The tool is copied into a folder of its own, with no module file beside it, and only
        // when absent, so the second data row reuses the first row's copy.
        const QString folder = QDir(TestSupport::dataDir()).filePath(QStringLiteral("alone"));
        QVERIFY(QDir().mkpath(folder));
        const QString cli = QDir(folder).filePath(QStringLiteral("brevion-cli"));
        if (!QFile::exists(cli))
            QVERIFY(QFile::copy(TestSupport::binaryPath(QStringLiteral("bin/brevion-cli")), cli));
        QProcess process;
        // --lang gb keeps the messages in English, matching the expected texts.
        process.start(cli, QStringList{QStringLiteral("--lang"), QStringLiteral("gb")} + args);
        QVERIFY(process.waitForFinished(30000));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        // Only a nonzero exit is required here, not a particular code.
        QVERIFY2(process.exitCode() != 0, qPrintable(err));
        // The path is built with native separators and without a file suffix, and the check stops
        // at the path.
        const QString reason = QStringLiteral("the hardware module (Bluetooth, serial ports, credential store) "
                                              "cannot be loaded from ") +
                               QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("brevion-hardware")));
        QVERIFY2(err.contains(expected + reason), qPrintable(err));
    }

private:
    QString FDamaged;
};

QTEST_MAIN(TestHardwareModuleMissing)
#include "tst_hardware_module_missing.moc"
