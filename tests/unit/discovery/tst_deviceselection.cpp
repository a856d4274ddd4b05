/*
 * Runs TDeviceSelection's automatic discovery against a fake platform to check which discovered
 * names become choices for the stored technician. initTestCase writes an installation file and
 * stores technician tech, authorised for 0042 and 0057. Each row then scripts one inquiry whose
 * devices carry the row's names. It checks the resulting choices and, for a single choice, the
 * stored default and pairing.
 */
#include "DeviceSelection.h"
#include "FakeBTPlatform.h"
#include "Installation.h"
#include "Settings.h"
#include "UsageStats.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class tst_DeviceSelection : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void authorisedNames_data();
    void authorisedNames();
};

void tst_DeviceSelection::initTestCase()
{
    // Static so the directory and its installation file last until the program ends, not just
    // until this slot returns.
    static QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString installation = dir.filePath(QStringLiteral("installation.ini"));
    QFile file(installation);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Bluetooth]\r\nPairingPin=1234\r\n[Security]\r\nScrambleKey=QWERTY\r\n");
    file.close();
    ReloadInstallation(installation);
    CreateKelmorSettings();
    KelmorSettings->setTechnicianId(QStringLiteral("tech"), 7);
    KelmorSettings->setTechnicianAuthorizedDevices(QStringLiteral("tech"), QStringLiteral("0042;0057"));
    KelmorSettings->setLastTechnician(QStringLiteral("tech"));
}

void tst_DeviceSelection::authorisedNames_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("choices");
    // The prefix matches without regard to case, and the name is kept as written. A trailing blank
    // rejects a name, while a doubled prefix still matches. Names differing only in case collapse
    // to the first spelling.
    QTest::newRow("lower-case prefix") << QStringList{"kelmor-0042"} << QStringList{"kelmor-0042"};
    QTest::newRow("trailing blank") << QStringList{"KELMOR-0042 "} << QStringList{};
    QTest::newRow("not authorised") << QStringList{"KELMOR-0099", "PHONE"} << QStringList{};
    QTest::newRow("prefix twice") << QStringList{"KELMOR-KELMOR-0057"} << QStringList{"KELMOR-KELMOR-0057"};
    QTest::newRow("same name twice") << QStringList{"KELMOR-0042", "kelmor-0042", "KELMOR-0057"}
                                     << QStringList{"KELMOR-0042", "KELMOR-0057"};
}

void tst_DeviceSelection::authorisedNames()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, choices);
    TFakeBTPlatform platform;
    platform.radios = {{QStringLiteral("R"), QStringLiteral("(00:00:00:00:00:01)"), true, TBTStack::Microsoft}};
    QStringList addresses;
    for (int i = 0; i < names.size(); ++i) {
        // Addresses start at 0x10, so the first name gets (00:00:00:00:00:10).
        addresses << BTAddressText(quint64(0x10 + i));
        platform.names.insert(addresses.last(), names.at(i));
    }
    platform.inquiries = {{TFakeBTPlatform::TInquiry::Complete, addresses}};

    TDeviceSelection selection(platform);
    QCOMPARE(selection.Create(), 0);
    selection.setAutomaticMode(true);
    bool ended = false;
    bool several = false;
    selection.OnFinished = [&](TDeviceSelection::TResult) { ended = true; };
    selection.OnChoose = [&] { several = true; };
    const qint64 statsBefore = QFile(StatFileName()).size();
    selection.Discover();
    // Waits for either outcome: OnChoose when two or more choices remain, otherwise OnFinished.
    QTRY_VERIFY(ended || several);
    QCOMPARE(selection.Choices(), choices);
    QCOMPARE(several, choices.size() >= 2);
    if (several) // no statistic on the way to the choice
        QCOMPARE(QFile(StatFileName()).size(), statsBefore);
    // A single choice is taken automatically: it is stored as the default and its device is
    // paired.
    if (choices.size() == 1) {
        QCOMPARE(KelmorSettings->getDefaultName(), choices.first());
        QVERIFY(platform.paired.contains(addresses.at(names.indexOf(choices.first()))));
    }
}

QTEST_GUILESS_MAIN(tst_DeviceSelection)
#include "tst_deviceselection.moc"
