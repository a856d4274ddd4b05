/*
 * Tests the update-file helpers. They parse names and versions of firmware (.enc), pump parameter
 * and mattress files, decide whether a candidate is newer than what a folder holds, pick the
 * newest file, check the CRC-32 a firmware name may carry, keep the per-account record of
 * downloaded files, and handle the signed self-update manifest. Most slots build files in a
 * QTemporaryDir with touch and call the functions on real paths. recordedFiles writes into the
 * real update folder and removes its two files at the end. Signatures are made with libsodium's
 * detached signing, and releaseKeyRecipe runs the release script through sh.
 */
#include "Paths.h"
#include "SelfUpdate.h"
#include "TestSupport.h"
#include "UpdateFiles.h"
#include "UpdateRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sodium.h>

namespace {

// Creates or truncates the file with the given content. QVERIFY inside this void helper returns
// only from the helper, so a failed open marks the test failed while the caller carries on.
void touch(const QString& path, const QByteArray& content = "x")
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

} // namespace

// Qt Test fixture. Each private slot is a test function, and a slot with a _data twin runs once
// for each row added there.
class TestUpdateFiles : public QObject
{
    Q_OBJECT

private slots:
    // The name is the text after the last '/'. A string with no slash comes back whole, and a
    // trailing slash gives an empty name.
    void extractName()
    {
        QCOMPARE(ExtractUrlFileName(QStringLiteral("http://h/a/b/KELMOR6_V1.4.enc")),
                 QStringLiteral("KELMOR6_V1.4.enc"));
        QCOMPARE(ExtractUrlFileName(QStringLiteral("KELMOR6_V1.4.enc")), QStringLiteral("KELMOR6_V1.4.enc"));
        QCOMPARE(ExtractUrlFileName(QStringLiteral("http://h/dir/")), QString());
    }

    // Rejected names come back empty. The rows cover parent references, backslashes, a drive
    // prefix, device names with or without extension, a leading or trailing dot and control
    // characters. CONSOLE shows that a device name must match the whole base name, not just its
    // start.
    void safeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("firmware") << QStringLiteral("KELMOR6_V1.4.enc") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("dot dot") << QStringLiteral("..") << false;
        QTest::newRow("dots inside") << QStringLiteral("a..b.csv") << false;
        QTest::newRow("backslash") << QStringLiteral("..\\..\\evil.exe") << false;
        QTest::newRow("drive") << QStringLiteral("C:evil.enc") << false;
        QTest::newRow("device") << QStringLiteral("CON") << false;
        QTest::newRow("device with extension") << QStringLiteral("nul.csv") << false;
        QTest::newRow("com port") << QStringLiteral("COM1.enc") << false;
        QTest::newRow("hidden") << QStringLiteral(".profile") << false;
        QTest::newRow("trailing dot") << QStringLiteral("x.enc.") << false;
        QTest::newRow("control") << QStringLiteral("a\nb.csv") << false;
        QTest::newRow("console-like but longer") << QStringLiteral("CONSOLE.csv") << true;
    }
    void safeNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        // Only emptiness is checked, not the form of an accepted name.
        QCOMPARE(SafeUpdateFileName(name).isEmpty(), !safe);
    }

    void versionReaders()
    {
        // The version is found case-insensitively in the file name of a full path.
        QCOMPARE(getUpdateFileVersion(QStringLiteral("/x/kelmor6_v1.4.enc")), QStringLiteral("1.4"));
        QCOMPARE(getParamFileVersion(QStringLiteral("VKLM6_POMPE_AUTO_V2.1.csv")), QStringLiteral("2.1"));
        QString type = QStringLiteral("unchanged");
        // Also writes the kind prefix, up to and including "_V", into type, so MAXDV and MAX stay
        // apart.
        QCOMPARE(getMastressFileVersion(QStringLiteral("VKLM6_MA_MAXDV_V1.05.csv"), type), QStringLiteral("1.05"));
        QCOMPARE(type, QStringLiteral("VKLM6_MA_MAXDV_V"));
        QCOMPARE(getMastressFileVersion(QStringLiteral("VKLM6_MA_MAX_V1.2.csv"), type), QStringLiteral("1.2"));
        QCOMPARE(type, QStringLiteral("VKLM6_MA_MAX_V"));
        type = QStringLiteral("unchanged");
        // An unknown mattress kind returns empty and leaves type untouched.
        QCOMPARE(getMastressFileVersion(QStringLiteral("OTHER_V1.csv"), type), QString());
        QCOMPARE(type, QStringLiteral("unchanged"));
        // The check value is the hex text after the underscore that follows the version.
        QCOMPARE(getUpdateFileCRC(QStringLiteral("KELMOR6_V1.4_A1B2.enc")), QStringLiteral("A1B2"));
        // The version ends before the check value, so such names compare.
        QCOMPARE(getUpdateFileVersion(QStringLiteral("KELMOR6_V1.4_A1B2.enc")), QStringLiteral("1.4"));
    }

    // Each row lists the files already present and a candidate name. download is what the check
    // must answer for that candidate.
    void decisions_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<bool>("download");
        QTest::newRow("newer firmware") << QStringList{"KELMOR6_V1.3.enc"} << "KELMOR6_V1.4.enc" << true;
        QTest::newRow("older firmware") << QStringList{"KELMOR6_V1.5.enc"} << "KELMOR6_V1.4.enc" << false;
        // Parts are compared as numbers one by one: 10 > 9, so 1.10 is newer.
        QTest::newRow("dotted: 1.10 after 1.9") << QStringList{"KELMOR6_V1.9.enc"} << "KELMOR6_V1.10.enc" << true;
        QTest::newRow("dotted: 1.9 before 1.10") << QStringList{"KELMOR6_V1.10.enc"} << "KELMOR6_V1.9.enc" << false;
        // With two files present, the candidate is compared against the newer one, 1.2.9.
        QTest::newRow("dotted: three parts")
            << QStringList{"KELMOR6_V1.2.9.enc", "KELMOR6_V1.2.enc"} << "KELMOR6_V1.2.10.enc" << true;
        QTest::newRow("pump params 2.10 after 2.9")
            << QStringList{"VKLM6_POMPE_AUTO_V2.9.csv"} << "VKLM6_POMPE_AUTO_V2.10.csv" << true;
        QTest::newRow("mattress 1.9 before 1.10")
            << QStringList{"VKLM6_MA_MAX_V1.10.csv"} << "VKLM6_MA_MAX_V1.9.csv" << false;
        QTest::newRow("already there") << QStringList{"KELMOR6_V1.4.enc"} << "KELMOR6_V1.4.enc" << false;
        // In an empty folder any name is taken, even one whose version is not a number.
        QTest::newRow("empty folder, odd name") << QStringList{} << "KELMOR6_Vbeta.enc" << true;
        // Once a numbered file is present, a candidate whose version is not a number is refused.
        QTest::newRow("not a number") << QStringList{"KELMOR6_V1.0.enc"} << "KELMOR6_Vbeta.enc" << false;
        QTest::newRow("pump newer") << QStringList{"VKLM6_POMPE_AUTO_V2.0.csv"} << "VKLM6_POMPE_AUTO_V2.1.csv" << true;
        // Only files of the same mattress kind count, so the 9.0 file of the other kind is
        // ignored.
        QTest::newRow("mattress ignores other kind")
            << QStringList{"VKLM6_MA_MAXDV_V9.0.csv"} << "VKLM6_MA_MAX_V1.2.csv" << true;
        QTest::newRow("mattress same kind older")
            << QStringList{"VKLM6_MA_MAX_V1.3.csv"} << "VKLM6_MA_MAX_V1.2.csv" << false;
        // A mattress name of no known kind is refused even in an empty folder.
        QTest::newRow("mattress without kind") << QStringList{} << "VKLM6_MA_OTHER_V1.csv" << false;
    }
    // Picks the check by name prefix: KELMOR6_ for firmware, VKLM6_POMPE for compressor, anything
    // else for mattress. The candidate file itself is never created, only its path is passed.
    void decisions()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, candidate);
        QFETCH(bool, download);
        QTemporaryDir dir;
        for (const QString& f : present)
            touch(dir.filePath(f));
        const QString dest = dir.filePath(candidate);
        const QString upper = candidate.toUpper();
        bool answer = false;
        if (upper.contains(QLatin1String("KELMOR6_")))
            answer = CheckNewUpdateFile(dest);
        else if (upper.contains(QLatin1String("VKLM6_POMPE")))
            answer = CheckNewCompressorUpdateFile(dest);
        else
            answer = CheckNewMastressUpdateFile(dest);
        QCOMPARE(answer, download);
    }

    // Each row gives the files present, which finder to call, and the file name and version it
    // must report. An empty pair means nothing matched.
    void newestFile_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("newest");
        QTest::addColumn<QString>("version");
        QTest::newRow("firmware 1.10 over 1.9")
            << QStringList{"KELMOR6_V1.9.enc", "KELMOR6_V1.10.enc", "KELMOR6_V1.2.enc"} << "firmware"
            << "KELMOR6_V1.10.enc"
            << "1.10";
        // A name whose version is not a number is passed over, not picked.
        QTest::newRow("firmware odd name passed over")
            << QStringList{"KELMOR6_Vbeta.enc", "KELMOR6_V1.0.enc"} << "firmware"
            << "KELMOR6_V1.0.enc"
            << "1.0";
        QTest::newRow("no firmware") << QStringList{"VKLM6_POMPE_AUTO_V2.0.csv"} << "firmware"
                                     << ""
                                     << "";
        QTest::newRow("compressor 2.10 over 2.9")
            << QStringList{"VKLM6_POMPE_AUTO_V2.9.csv", "VKLM6_POMPE_AUTO_V2.10.csv"} << "compressor"
            << "VKLM6_POMPE_AUTO_V2.10.csv"
            << "2.10";
        QTest::newRow("mattress of its kind only")
            << QStringList{"VKLM6_MA_MAXDV_V9.0.csv", "VKLM6_MA_MAX_V1.9.csv", "VKLM6_MA_MAX_V1.10.csv"}
            << "VKLM6_MA_MAX_V"
            << "VKLM6_MA_MAX_V1.10.csv"
            << "1.10";
        // Files of another mattress kind are not returned.
        QTest::newRow("mattress kind absent") << QStringList{"VKLM6_MA_MAX_V1.0.csv"} << "VKLM6_MA_DEMO_V"
                                              << ""
                                              << "";
    }
    void newestFile()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, kind);
        QFETCH(QString, newest);
        QFETCH(QString, version);
        QTemporaryDir dir;
        for (const QString& f : present)
            touch(dir.filePath(f));
        // Starts as "unset", so the rows that expect an empty version show that the finders write
        // it even when nothing matches.
        QString v = QStringLiteral("unset");
        QString name;
        if (kind == QLatin1String("firmware"))
            name = NewestFirmwareFile(dir.path(), &v);
        else if (kind == QLatin1String("compressor"))
            name = NewestCompressorFile(dir.path(), &v);
        else
            name = NewestMattressFile(dir.path(), kind, &v);
        QCOMPARE(name, newest);
        QCOMPARE(v, version);
    }

    // Tags match in any letter case (MXSIGNATURE), values are trimmed (" 1.2 " gives "1.2") and
    // &amp; is decoded.
    void updatePage()
    {
        const TUpdateInfo info =
            ParseUpdatePage("<html><mxVersion> 1.2 </mxVersion>\n<mxDownload>http://h/s.exe?a=1&amp;b=2</mxDownload>"
                            "<MXSIGNATURE>ab01</MXSIGNATURE><mxRunParameters>/S</mxRunParameters></html>");
        QCOMPARE(info.Version, QStringLiteral("1.2"));
        QCOMPARE(info.Download, QStringLiteral("http://h/s.exe?a=1&b=2"));
        QCOMPARE(info.Signature, QStringLiteral("ab01"));
        QCOMPARE(info.RunParameters, QStringLiteral("/S"));
        QVERIFY(ParseUpdatePage("nothing").Version.isEmpty());
    }

    void versions()
    {
        QVERIFY(CompareVersions(QStringLiteral("1.10"), QStringLiteral("1.9")) > 0);
        // Missing parts count as zero, so "1" equals "1.0".
        QVERIFY(CompareVersions(QStringLiteral("1.0"), QStringLiteral("1")) == 0);
        QVERIFY(CompareVersions(QStringLiteral("0.9"), QStringLiteral("1.0")) < 0);
        bool ok = true;
        // The optional ok flag reports a version that does not parse.
        CompareVersions(QStringLiteral("1.x"), QStringLiteral("1.0"), &ok);
        QVERIFY(!ok);
        // Only plain decimal parts count as a version.
        for (const char* bad : {"9.0x", "9.+1", "9. 1", "9..1", "", "0x10", "1.-2"}) {
            ok = true;
            CompareVersions(QString::fromLatin1(bad), QStringLiteral("1.0"), &ok);
            QVERIFY2(!ok, bad);
        }
    }

    // A firmware name may carry the CRC-32 of its file after the version.
    void checkValue_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("none carried") << "KELMOR6_V1.4.enc" << true;
        QTest::newRow("matching") << "KELMOR6_V1.4_CBF43926.enc" << true;
        // Both the name and the hex digits match in any letter case.
        QTest::newRow("matching, lower case") << "kelmor6_v1.4_cbf43926.enc" << true;
        QTest::newRow("wrong") << "KELMOR6_V1.4_CBF43927.enc" << false;
        QTest::newRow("not hexadecimal") << "KELMOR6_V1.4_XYZ.enc" << false;
        // Nine hex digits, one more than a CRC-32 has.
        QTest::newRow("too long") << "KELMOR6_V1.4_0CBF43926.enc" << false;
        // Parameter files carry no check value and are accepted.
        QTest::newRow("parameter file") << "VKLM6_POMPE_AUTO_V2.1.csv" << true;
    }
    void checkValue()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        // The CRC-32 check value of "123456789". Every row's name is then checked against those
        // same nine bytes.
        QCOMPARE(Crc32("123456789"), 0xCBF43926u);
        QString why;
        QCOMPARE(UpdateFileMatchesCheckValue(name, "123456789", &why), accepted);
        // The reason is empty exactly when the name is accepted.
        QCOMPARE(why.isEmpty(), accepted);
    }

    // A file of the update folder counts only as this account recorded it.
    void recordedFiles()
    {
        // The real per-account folder, not a temporary one. The path must end with a separator,
        // since file names are appended to it directly.
        const QString folder = GetUpdateAppDataDirectory();
        QDir().mkpath(folder);
        const QString mine = folder + QStringLiteral("KELMOR6_V2.0.enc");
        const QString planted = folder + QStringLiteral("KELMOR6_V99999.enc");
        // Both files have the same length and differ only in content.
        touch(mine, "0001AA\n");
        touch(planted, "0001BB\n");
        // Only mine is recorded, with the content it holds now.
        RecordUpdateFile(QStringLiteral("KELMOR6_V2.0.enc"), "0001AA\n");
        QString why;
        QVERIFY2(IsRecordedUpdateFile(mine, &why), qPrintable(why));
        QVERIFY(!IsRecordedUpdateFile(planted, &why));
        // The French reason text says the file was not downloaded.
        QVERIFY(why.contains(QStringLiteral("pas été téléchargé")));
        // The record is the account's own.
        QCOMPARE(QFileInfo(UpdateRecordFileName()).permissions() &
                     (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
        // Only recorded files are the newest on offer, and they count for the decision.
        const auto recorded = [](const QString& path) { return IsRecordedUpdateFile(path); };
        // Without a filter, the highest version wins, which is the file that was never recorded.
        QCOMPARE(NewestFirmwareFile(folder), QStringLiteral("KELMOR6_V99999.enc"));
        QCOMPARE(NewestFirmwareFile(folder, nullptr, recorded), QStringLiteral("KELMOR6_V2.0.enc"));
        // Replaced after its download, same size: no longer counts.
        touch(mine, "0001CC\n");
        QVERIFY(!IsRecordedUpdateFile(mine, &why));
        // The reason text says the file has changed.
        QVERIFY(why.contains(QStringLiteral("a changé")));
        QVERIFY(NewestFirmwareFile(folder, nullptr, recorded).isEmpty());
        // Cleans up the real folder so later runs start the same way.
        QFile::remove(mine);
        QFile::remove(planted);
    }

    // The signed manifest: what it says is all the update believes.
    void manifest()
    {
        TUpdateManifest m;
        m.Name = QStringLiteral("setupBrevion-2.1.exe");
        m.Version = QStringLiteral("2.1");
        m.Size = 1234;
        // 32 bytes, the length of a SHA-256 digest.
        m.Sha256 = QByteArray(32, '\x5a');
        m.Parameters = QStringLiteral("/S /D=x");
        TUpdateManifest back;
        // Formatting then parsing must give back every field.
        QVERIFY(ParseUpdateManifest(FormatUpdateManifest(m), &back));
        QCOMPARE(back.Name, m.Name);
        QCOMPARE(back.Version, m.Version);
        QCOMPARE(back.Size, m.Size);
        QCOMPARE(back.Sha256, m.Sha256);
        QCOMPARE(back.Parameters, m.Parameters);
        const QByteArray text = FormatUpdateManifest(m);
        // A version that does not parse fails the whole manifest.
        QVERIFY(!ParseUpdateManifest(QByteArray(text).replace("version=2.1", "version=9.0x"), &back));
        QVERIFY(!ParseUpdateManifest(QByteArray(text).replace("size=1234", "size=12a"), &back));
        // Dropping one line must fail, so every field is required.
        QVERIFY(!ParseUpdateManifest(QByteArray(text).replace("parameters=/S /D=x\n", ""), &back));
        // A repeated key must fail rather than override the first one.
        QVERIFY(!ParseUpdateManifest(text + "version=3.0\n", &back));

        // sodium_init returns 0, or 1 if it was already set up, and -1 on failure.
        QVERIFY(sodium_init() >= 0);
        unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
        crypto_sign_keypair(pk, sk);
        unsigned char sig[crypto_sign_BYTES];
        // The detached signature covers exactly the formatted manifest bytes.
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(text.constData()),
                             static_cast<unsigned long long>(text.size()), sk);
        const QByteArray publicKey(reinterpret_cast<const char*>(pk), sizeof pk);
        const QByteArray signature(reinterpret_cast<const char*>(sig), sizeof sig);
        QVERIFY(VerifySignature(text, signature, publicKey));
        // A signature no longer matches once one character of the text changes.
        QVERIFY(!VerifySignature(QByteArray(text).replace("2.1", "2.2"), signature, publicKey));
        // An empty key must be refused.
        QVERIFY(!VerifySignature(text, signature, QByteArray()));
    }

    // The release recipe: a key pair and a signed manifest made with the script
    // verify with the program's own checks, and CMake takes the public key.
    void releaseKeyRecipe()
    {
        // The script needs openssl, so the test is skipped where it is not on PATH.
        if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
            QSKIP("openssl missing");
        QTemporaryDir dir;
        const QString script = TestSupport::sourcePath(QStringLiteral("scripts/make-release-key.sh"));
        QProcess keygen;
        // keygen writes release-public.key and release-signing.pem into dir.
        keygen.start(QStringLiteral("sh"), {script, QStringLiteral("keygen"), dir.path()});
        QVERIFY(keygen.waitForFinished(30000));
        QCOMPARE(keygen.exitCode(), 0);
        QFile pub(dir.filePath(QStringLiteral("release-public.key")));
        QVERIFY(pub.open(QIODevice::ReadOnly));
        // The public key file holds hex text, which must decode to 32 bytes.
        const QByteArray publicKey = QByteArray::fromHex(pub.readAll().trimmed());
        QCOMPARE(publicKey.size(), 32);
        // The private key file must not be readable by group or others.
        QVERIFY(!(QFileInfo(dir.filePath(QStringLiteral("release-signing.pem"))).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther)));

        const QString setup = dir.filePath(QStringLiteral("setupBrevion-3.2.exe"));
        // A 5000-byte file named as an installer, for the manifest's size to match.
        touch(setup, QByteArray(5000, 's'));
        QProcess sign;
        // The sign arguments are the private key, the file, its version and its run parameters.
        sign.start(QStringLiteral("sh"),
                   {script, QStringLiteral("sign"), dir.filePath(QStringLiteral("release-signing.pem")), setup,
                    QStringLiteral("3.2"), QStringLiteral("/S /NORESTART")});
        QVERIFY(sign.waitForFinished(30000));
        QCOMPARE(sign.exitCode(), 0);
        // The script prints an update page whose Manifest and hex Signature are read back here.
        const TUpdateInfo page = ParseUpdatePage(sign.readAllStandardOutput());
        QVERIFY(VerifySignature(page.Manifest, QByteArray::fromHex(page.Signature.toLatin1()), publicKey));
        TUpdateManifest m;
        QVERIFY(ParseUpdateManifest(page.Manifest, &m));
        QCOMPARE(m.Name, QStringLiteral("setupBrevion-3.2.exe"));
        QCOMPARE(m.Version, QStringLiteral("3.2"));
        QCOMPARE(m.Size, 5000);
        QCOMPARE(m.Parameters, QStringLiteral("/S /NORESTART"));
        QCOMPARE(m.Sha256.size(), 32);

        QProcess bad;
        // An invalid version with no parameters must make the script exit with code 2.
        bad.start(QStringLiteral("sh"),
                  {script, QStringLiteral("sign"), dir.filePath(QStringLiteral("release-signing.pem")), setup,
                   QStringLiteral("9.0x")});
        QVERIFY(bad.waitForFinished(30000));
        QCOMPARE(bad.exitCode(), 2);
    }

    void signatures()
    {
        QVERIFY(sodium_init() >= 0);
        unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
        crypto_sign_keypair(pk, sk);
        const QByteArray publicKey(reinterpret_cast<const char*>(pk), sizeof pk);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("setup.bin"));
        // 100003 bytes are signed and written to the file as one block.
        const QByteArray content = QByteArray(100000, 'a') + "end";
        touch(file, content);
        unsigned char sig[crypto_sign_BYTES];
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(content.constData()),
                             static_cast<unsigned long long>(content.size()), sk);
        QByteArray signature(reinterpret_cast<const char*>(sig), sizeof sig);
        QVERIFY(VerifyFileSignature(file, signature, publicKey));
        // A fresh key pair differs from the built-in key, so the check must fail.
        QVERIFY(!VerifyFileSignature(file, signature, BuiltInUpdatePublicKey()));
        // One byte short of crypto_sign_BYTES (64).
        QVERIFY(!VerifyFileSignature(file, signature.left(63), publicKey));
        // Flips one bit of the signature.
        signature[5] = char(signature[5] ^ 1);
        QVERIFY(!VerifyFileSignature(file, signature, publicKey));
        // A release key, or none at all (self-update off); never the stub's demo key,
        // whose private half is in the repository.
        const QByteArray builtIn = BuiltInUpdatePublicKey();
        // The built-in key is either empty or a 32-byte public key.
        QVERIFY(builtIn.isEmpty() || builtIn.size() == 32);
        // Self-update is on exactly when a 32-byte key is built in.
        QCOMPARE(SelfUpdateEnabled(), builtIn.size() == 32);
        QFile demo(TestSupport::sourcePath(QStringLiteral("backoffice-stub/keys/update-public.key")));
        QVERIFY(demo.open(QIODevice::ReadOnly));
        // The built-in key must differ from the hex key file of the stub.
        QVERIFY(builtIn != QByteArray::fromHex(demo.readAll().trimmed()));
    }
};

// Gives a main that runs the slots under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestUpdateFiles)
#include "tst_updatefiles.moc"
