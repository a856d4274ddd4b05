#include "Crc8.h"
#include "KelmorClass.h"
#include "TestSupport.h"

#include <QTest>

#include <random>
#include <vector>

class TestCrc8 : public QObject
{
    Q_OBJECT

private slots:
    void checkValue()
    {
        const char digits[] = "123456789";
        QCOMPARE(Crc8::maxim(reinterpret_cast<const uint8_t*>(digits), 9), uint8_t(0xA1));
        uint8_t crc = 0;
        for (int i = 0; i < 9; ++i)
            crc = Crc8::updateByte(crc, uint8_t(digits[i]));
        QCOMPARE(crc, uint8_t(0xA1));
    }

    // The table must agree with the per-byte form for every running value and byte.
    void tableMatchesPerByteForm()
    {
        for (int crc = 0; crc < 256; ++crc) {
            for (int byte = 0; byte < 256; ++byte) {
                const uint8_t data = uint8_t(byte);
                const uint8_t expected = Crc8::updateByte(uint8_t(crc), data);
                if (Crc8::maxim(&data, 1, uint8_t(crc)) != expected)
                    QFAIL(qPrintable(QStringLiteral("crc %1 byte %2").arg(crc).arg(byte)));
            }
        }
    }

    // Eight bytes a step and the byte-by-byte tail must give the per-byte result for
    // every length around the step boundaries, every split of one buffer into two
    // calls, and any running value.
    void eightBytesAStepMatchesPerByteForm()
    {
        QByteArray data;
        for (int i = 0; i < 67; ++i)
            data.append(char((i * 73 + 11) & 0xFF));
        const auto* bytes = reinterpret_cast<const uint8_t*>(data.constData());
        for (int initial : {0x00, 0x5A, 0xFF}) {
            for (int length = 0; length <= data.size(); ++length) {
                uint8_t expected = uint8_t(initial);
                for (int i = 0; i < length; ++i)
                    expected = Crc8::updateByte(expected, bytes[i]);
                QCOMPARE(Crc8::maxim(bytes, size_t(length), uint8_t(initial)), expected);
                for (int split = 0; split <= length; split += 3) {
                    const uint8_t first = Crc8::maxim(bytes, size_t(split), uint8_t(initial));
                    QCOMPARE(Crc8::maxim(bytes + split, size_t(length - split), first), expected);
                }
            }
        }
    }

    // The carry-less multiplication form must give the table's result for every
    // length (whole words and every short head), running value and word pattern:
    // single bits reach each power of its reduction, random words the rest.
    void clmulMatchesTables()
    {
        if (!Crc8::hasClmul())
            QSKIP("this processor has no carry-less multiplication");
        std::mt19937_64 rng(0xC1A5u);
        std::vector<uint8_t> data(70);
        for (int round = 0; round < 400; ++round) {
            for (size_t i = 0; i < data.size(); ++i)
                data[i] = round < 64 ? uint8_t(i == size_t(round / 8) ? 1u << (round % 8) : 0) : uint8_t(rng());
            for (int initial : {0x00, 0x01, 0x80, 0x5A, 0xFF}) {
                for (size_t length = 0; length <= data.size(); ++length) {
                    const uint8_t expected = Crc8::maxim(data.data(), length, uint8_t(initial));
                    if (Crc8::maximClmul(data.data(), length, uint8_t(initial)) != expected)
                        QFAIL(qPrintable(
                            QStringLiteral("round %1 initial %2 length %3").arg(round).arg(initial).arg(length)));
                }
            }
        }
    }

    void emptyInputKeepsInitialValue()
    {
        QCOMPARE(Crc8::maxim(nullptr, 0), uint8_t(0));
        QCOMPARE(Crc8::maxim(nullptr, 0, 0x5A), uint8_t(0x5A));
    }

    void workedFrames_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("monitoring") << TestSupport::fromHex(
            "1B C0 70 14 40 0C 39 30 00 00 01 D2 04 00 00 F4 01 2C 01 1E 01 00 01 01 04");
        QTest::newRow("history event") << TestSupport::fromHex("1B C0 70 07 22 09 2C 01 00 03 02 67");
        QTest::newRow("history counter") << TestSupport::fromHex("1B C0 70 06 20 09 E8 03 00 00 99");
    }

    void workedFrames()
    {
        QFETCH(QByteArray, frame);
        const auto* data = reinterpret_cast<const uint8_t*>(frame.constData());
        const size_t n = size_t(frame.size());
        QVERIFY(TKelmor::CheckCRC(data, n, data[n - 1]));
        // Any other last byte fails.
        for (int other = 0; other < 256; ++other)
            if (other != data[n - 1])
                QVERIFY(!TKelmor::CheckCRC(data, n, uint8_t(other)));
        // So does any single flipped bit before it.
        for (size_t i = 0; i + 1 < n; ++i) {
            QByteArray copy = frame;
            copy[qsizetype(i)] = char(copy[qsizetype(i)] ^ 0x10);
            const auto* changed = reinterpret_cast<const uint8_t*>(copy.constData());
            QVERIFY(!TKelmor::CheckCRC(changed, n, changed[n - 1]));
        }
    }
};

QTEST_GUILESS_MAIN(TestCrc8)
#include "tst_crc8.moc"
