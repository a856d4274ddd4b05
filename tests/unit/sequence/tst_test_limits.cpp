/*
 * Pins the judgement tables and number handling of TestLimits. It covers the accepted software,
 * compressor and per-type mattress versions, the pass bounds of each measured check, the
 * difference of two recorded pressures, and how a pressure is shown. Data rows sit on both sides
 * of each bound, so moving a limit by one step fails a row. tables then fixes the size of each
 * version list.
 */
#include "KelmorTestFileStructure.h"
#include "TestSequence.h"

#include <QTest>

// The limits and accepted versions the conformity test judges by.
class TstTestLimits : public QObject
{
    Q_OBJECT
private slots:
    void versions_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("conform");
        // Accepted software versions form a list, not a range: 61 passes, 62 fails, and 41387 is
        // the newest.
        QTest::newRow("software 61") << "software"
                                     << ""
                                     << "61" << true;
        QTest::newRow("software 62") << "software"
                                     << ""
                                     << "62" << false;
        QTest::newRow("software newest") << "software"
                                         << ""
                                         << "41387" << true;
        QTest::newRow("software 32564") << "software"
                                        << ""
                                        << "32564" << true;
        // Versions compare as text, so "061" does not match "61".
        QTest::newRow("software text with zero") << "software"
                                                 << ""
                                                 << "061" << false;
        QTest::newRow("compressor 69") << "compressor"
                                       << ""
                                       << "69" << true;
        QTest::newRow("compressor 168") << "compressor"
                                        << ""
                                        << "168" << true;
        // Compressor 100 lies between the accepted 69 and 168 yet fails, which again shows a list
        // rather than a range.
        QTest::newRow("compressor 100") << "compressor"
                                        << ""
                                        << "100" << false;
        // The mattress type chooses which list applies, so a version can pass for one type and
        // fail for another.
        QTest::newRow("type 1 version 222") << "mattress"
                                            << "1"
                                            << "222" << true;
        QTest::newRow("type 2 version 6") << "mattress"
                                          << "2"
                                          << "6" << true;
        QTest::newRow("type 2 version 9") << "mattress"
                                          << "2"
                                          << "9" << false;
        QTest::newRow("type 9 version 217") << "mattress"
                                            << "9"
                                            << "217" << true;
        QTest::newRow("type 9 version 154") << "mattress"
                                            << "9"
                                            << "154" << false;
        QTest::newRow("type 10 version 234") << "mattress"
                                             << "10"
                                             << "234" << true;
        QTest::newRow("type 13 version 214") << "mattress"
                                             << "13"
                                             << "214" << true;
        // A type with no list refuses every version.
        QTest::newRow("type 5 has none") << "mattress"
                                         << "5"
                                         << "0" << false;
        QTest::newRow("type 11 has none") << "mattress"
                                          << "11"
                                          << "224" << false;
    }
    void versions()
    {
        QFETCH(QString, kind);
        QFETCH(QString, type);
        QFETCH(QString, version);
        QFETCH(bool, conform);
        if (kind == QLatin1String("software"))
            QCOMPARE(TestLimits::softwareConform(version), conform);
        else if (kind == QLatin1String("compressor"))
            QCOMPARE(TestLimits::compParamConform(version), conform);
        else
            QCOMPARE(TestLimits::matParamConform(type, version), conform);
    }

    void measures_data()
    {
        QTest::addColumn<QString>("check");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("conform");
        // Up to 3 link errors pass.
        QTest::newRow("link 3 errors") << "link" << 3.0 << true;
        QTest::newRow("link 4 errors") << "link" << 4.0 << false;
        // The distributor bounds are strict on both sides: 33000 and 35000 fail, while 33001 and
        // 34999 pass.
        QTest::newRow("distributor 34000") << "distributor" << 34000.0 << true;
        QTest::newRow("distributor 33001") << "distributor" << 33001.0 << true;
        QTest::newRow("distributor 33000") << "distributor" << 33000.0 << false;
        QTest::newRow("distributor 35000") << "distributor" << 35000.0 << false;
        QTest::newRow("distributor 34999") << "distributor" << 34999.0 << true;
        // The pump must reach 2.0 and the deflate 5, both inclusive; the leak may reach 15
        // inclusive.
        QTest::newRow("pump 2.0") << "pump" << 2.0 << true;
        QTest::newRow("pump 1.9") << "pump" << 1.9 << false;
        QTest::newRow("leak 15.0") << "leak" << 15.0 << true;
        QTest::newRow("leak 15.1") << "leak" << 15.1 << false;
        QTest::newRow("deflate 5") << "deflate" << 5.0 << true;
        QTest::newRow("deflate 4.9") << "deflate" << 4.9 << false;
    }
    void measures()
    {
        QFETCH(QString, check);
        QFETCH(double, value);
        QFETCH(bool, conform);
        // Each check name selects one TestLimits call; link counts go in as int and distributor
        // values as 64-bit integers.
        if (check == QLatin1String("link"))
            QCOMPARE(TestLimits::mattressLinkConform(int(value)), conform);
        else if (check == QLatin1String("distributor"))
            QCOMPARE(TestLimits::distributorConform(int64_t(value)), conform);
        else if (check == QLatin1String("pump"))
            QCOMPARE(TestLimits::pumpConform(value), conform);
        else if (check == QLatin1String("leak"))
            QCOMPARE(TestLimits::leakConform(value), conform);
        else
            QCOMPARE(TestLimits::deflateConform(value), conform);
    }

    // Differences of recorded pressures are judged as the record shows them:
    // 40.2 - 25.2 computes as 15.000000000000004 in binary but is a drop of 15.
    void differencesAsRecorded_data()
    {
        QTest::addColumn<double>("after");
        QTest::addColumn<double>("before");
        QTest::addColumn<double>("difference");
        QTest::newRow("rise of 2") << 22.0 << 20.0 << 2.0;
        // Subtracting the doubles gives 15.000000000000004 for this pair, which would fail the
        // inclusive leak limit of 15.
        QTest::newRow("leak of 15") << 40.2 << 25.2 << 15.0;
        QTest::newRow("leak of 15 too") << 35.7 << 20.7 << 15.0;
        QTest::newRow("deflate of 5") << 12.3 << 7.3 << 5.0;
        QTest::newRow("negative") << 20.0 << 22.5 << -2.5;
    }
    void differencesAsRecorded()
    {
        QFETCH(double, after);
        QFETCH(double, before);
        QFETCH(double, difference);
        // Each pressure is first turned into its record text, so the difference comes from what
        // the record holds.
        const double d = TestLimits::pressureDifference(TKelmorTestFileStructure::pressureText(after),
                                                        TKelmorTestFileStructure::pressureText(before));
        QCOMPARE(d, difference);
        // The difference's own record text must equal that of the intended value.
        QCOMPARE(TKelmorTestFileStructure::pressureText(d), TKelmorTestFileStructure::pressureText(difference));
    }
    void unreadablePressureIsZero()
    {
        // Text that does not parse reads as 0, so a difference with one bad side equals the other
        // side.
        QCOMPARE(TestLimits::readPressure(QStringLiteral("abc")), 0.0);
        QCOMPARE(TestLimits::pressureDifference(QStringLiteral("3"), QStringLiteral("x")), 3.0);
    }
    // What people see of a pressure is rounded to its tenth, in the given locale;
    // the record's own text is left as it is.
    void shownPressures_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("shown");
        // Rounding to a tenth hides the binary noise: 3.09999999999999 shows as 3.1.
        QTest::newRow("binary noise") << 3.09999999999999 << "C"
                                      << "3.1";
        QTest::newRow("difference of two reads") << (40.2 - 37.1) << "C"
                                                 << "3.1";
        QTest::newRow("whole") << 2.0 << "C"
                               << "2.0";
        QTest::newRow("half up") << 15.05 << "C"
                                 << "15.1";
        // A small negative rounds to "0.0" with no minus sign.
        QTest::newRow("negative") << -0.04 << "C"
                                  << "0.0";
        QTest::newRow("french comma") << 3.09999999999999 << "fr_FR"
                                      << "3,1";
        // No group separator is added, so 1234.56 shows as "1234,6" in German.
        QTest::newRow("german thousands") << 1234.56 << "de_DE"
                                          << "1234,6";
    }
    void shownPressures()
    {
        QFETCH(double, value);
        QFETCH(QString, locale);
        QFETCH(QString, shown);
        const QLocale where(locale);
        // shownNumber takes a count of decimals and a locale; pressureDecimals is the count used
        // for pressures.
        QCOMPARE(TestLimits::shownNumber(value, TestLimits::pressureDecimals, where), shown);
        // The record text is written in the same locale and must read back to the same shown
        // value.
        const QString record = TKelmorTestFileStructure::pressureText(value, where);
        QCOMPARE(TestLimits::shownNumber(where.toDouble(record), 1, where), shown);
    }

    void tables()
    {
        // Seven software versions and six compressor versions are accepted; the newest are 41387
        // and 168.
        QCOMPARE(TestLimits::acceptedSoftVersions().size(), 7);
        QCOMPARE(TestLimits::newestSoftVersion(), QStringLiteral("41387"));
        QCOMPARE(TestLimits::acceptedCompParamVersions().size(), 6);
        QCOMPARE(TestLimits::newestCompParamVersion(), QStringLiteral("168"));
        int accepted = 0;
        // Types 0 to 14 are asked for, and the expected total is 27; a type without a list adds 0.
        for (int type = 0; type <= 14; ++type)
            accepted += int(TestLimits::acceptedMatParamVersions(QString::number(type)).size());
        QCOMPARE(accepted, 3 + 4 + 3 + 3 + 3 + 3 + 3 + 1 + 2 + 1 + 1);
    }
};

QTEST_GUILESS_MAIN(TstTestLimits)
#include "tst_test_limits.moc"
