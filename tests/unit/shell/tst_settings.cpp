/*
 * Unit tests of the settings store, the installation file, password hashing and the path helpers.
 * Stored values are wrapped in "***…***", and technician fields are scrambled with the key the
 * installation file names. So initTestCase loads an installation naming kKey, and the tests that
 * change the installation reload that one at their end. Passwords, identifiers and authorised
 * devices are read from a per-account file whose name AccountFileName derives from the shared
 * file. main doubles as a child-process entry so that the concurrency test can start copies of
 * this same executable.
 */
#include "FileIo.h"
#include "Installation.h"
#include "PasswordHash.h"
#include "Paths.h"
#include "Settings.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The scramble key the test installation names; test values are scrambled and read with it.
const QString kKey = QStringLiteral("QWERTY");

// Gives an empty string when the file cannot be opened.
QString readText(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Uses lstat so a link reports its own mode. Only the permission bits are returned, or -1 when
// nothing is at the path.
int fileMode(const QString& fileName)
{
    struct stat st = {};
    return ::lstat(QFile::encodeName(fileName).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Creates missing parent folders and truncates any old content. A failed QVERIFY returns only from
// this helper, not from the calling test.
void writeText(const QString& fileName, const QString& text)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile f(fileName);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;
    QString FInstallation;

    QString iniPath(const char* name) const { return FDir.filePath(QString::fromLatin1(name)); }

    // Writes the text and reloads, so that Installation() reflects it at once.
    void useInstallation(const QString& text)
    {
        writeText(FInstallation, text);
        ReloadInstallation(FInstallation);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        FInstallation = FDir.filePath(QStringLiteral("installation.ini"));
        useInstallation(QStringLiteral("[Security]\r\nScrambleKey=%1\r\n").arg(kKey));
    }

    void unwrapping_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("read");
        // Exactly six asterisks is a wrapped empty value, giving "" rather than the default.
        QTest::newRow("six asterisks") << "******"
                                       << "";
        // Five asterisks are too short to hold both markers, so the value is returned as stored.
        QTest::newRow("five asterisks") << "*****"
                                        << "*****";
        // Only a value that both starts and ends with "***" is unwrapped.
        QTest::newRow("marker then letters") << "***abc"
                                             << "***abc";
        QTest::newRow("wrapped") << "***2***"
                                 << "2";
        QTest::newRow("blanks kept") << "***  a b ***"
                                     << "  a b ";
        QTest::newRow("hand written") << "plain"
                                      << "plain";
        // Only one layer of markers is removed.
        QTest::newRow("inner markers") << "******x******"
                                       << "***x***";
    }
    void unwrapping()
    {
        QFETCH(QString, stored);
        QFETCH(QString, read);
        writeText(iniPath("wrap.ini"), QStringLiteral("[S]\r\nK=") + stored + QStringLiteral("\r\n"));
        const TCustomMemIniFile ini(iniPath("wrap.ini"));
        // The value was written under "S" and "K" and is read as "s" and "k", so section and key
        // lookups ignore case.
        QCOMPARE(ini.ReadString("s", "k", "default"), read);
    }

    void typedReads_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("integer");
        QTest::addColumn<bool>("boolean");
        QTest::newRow("wrapped") << "***3***" << 3 << true;
        QTest::newRow("hand written") << "3" << 3 << true;
        // Integer reads accept a 0x prefix: 0x1F gives 31.
        QTest::newRow("hexadecimal") << "***0x1F***" << 31 << true;
        QTest::newRow("negative") << "***-1***" << -1 << true;
        QTest::newRow("zero") << "***0***" << 0 << false;
        // A value that is not a number gives the integer default 77; in this and the empty row the
        // boolean read gives true.
        QTest::newRow("not a number") << "***abc***" << 77 << true;
        QTest::newRow("empty") << "******" << 77 << true;
    }
    void typedReads()
    {
        QFETCH(QString, stored);
        QFETCH(int, integer);
        QFETCH(bool, boolean);
        writeText(iniPath("typed.ini"), QStringLiteral("[S]\r\nK=") + stored + QStringLiteral("\r\n"));
        const TCustomMemIniFile ini(iniPath("typed.ini"));
        QCOMPARE(ini.ReadInteger("S", "K", 77), integer);
        QCOMPARE(ini.ReadBool("S", "K", true), boolean);
    }

    void writesWrappedValuesAndKeepsBlanksAcrossReload()
    {
        const QString file = iniPath("blanks.ini");
        TCustomMemIniFile ini(file);
        ini.WriteString("Sec", "Text", "  padded  ");
        ini.WriteInteger("Sec", "Int", -42);
        ini.WriteBool("Sec", "Flag", true);
        // The Write calls change memory only; UpdateFile writes the file, in the wrapped form the
        // text checks expect.
        ini.UpdateFile();
        const QString text = readText(file);
        QVERIFY(text.contains("Text=***  padded  ***\r\n"));
        QVERIFY(text.contains("Int=***-42***\r\n"));
        QVERIFY(text.contains("Flag=***1***\r\n"));
        const TCustomMemIniFile again(file);
        // The leading and trailing blanks survive because the markers enclose them.
        QCOMPARE(again.ReadString("SEC", "TEXT", {}), QStringLiteral("  padded  "));
        QCOMPARE(again.ReadInteger("sec", "int", 0), -42);
        QVERIFY(again.ReadBool("sec", "flag", false));
    }

    void languageLineAndCaseInsensitiveSections()
    {
        const QString file = iniPath("lang.ini");
        writeText(file, QStringLiteral("; comment\r\n[general]\r\nlanguage=3\r\n[Anne]\r\nx=1\r\n"));
        TKelmorSettings settings(file);
        QCOMPARE(settings.getLanguage(), 3);
        // setLanguage saves at once, and the saved file keeps section order but drops the file's
        // comment.
        settings.setLanguage(2);
        const QString text = readText(file);
        QVERIFY(text.contains("language=***2***"));
        QVERIFY(!text.contains("comment"));
        QVERIFY(text.indexOf("[general]") < text.indexOf("[Anne]"));
        QCOMPARE(TKelmorSettings(file).getLanguage(), 2);
    }

    void defaultsOnMissingFile()
    {
        // The file's folder does not exist, and reading creates neither the folder nor the file.
        TKelmorSettings settings(iniPath("absent/never.ini"));
        QCOMPARE(settings.getDefaultAddress(), QString());
        QCOMPARE(settings.getDefaultName(), QString());
        QCOMPARE(settings.getDefaultRadio(), QString());
        QCOMPARE(settings.getLastTechnician(), QString());
        QCOMPARE(settings.getLanguage(), 0);
        // An unknown technician's id is -1, while UserID is 0 when no last technician is set.
        QCOMPARE(settings.getTechnicianId("anne"), -1);
        QCOMPARE(settings.getTechnicianAuthorizedDevices("anne"), QString());
        QVERIFY(!settings.getKeepLogin("anne"));
        QVERIFY(!settings.hasTechnicianPassword("anne"));
        QCOMPARE(settings.UserID(), 0);
        QVERIFY(!QFileInfo::exists(iniPath("absent/never.ini")));
    }

    void settersSaveAtOnce()
    {
        const QString file = iniPath("setters.ini");
        TKelmorSettings settings(file);
        // Each setter, and WriteString here, saves at once, so a new store on the same file sees
        // every value.
        settings.setDefaultDevice("KELMOR-0042", "(00:11:22:AA:BB:CC)");
        settings.setDefaultRadio("Radio (BlueZ)");
        settings.setKeepLogin("anne", true);
        settings.setTechnicianId("anne", 1234);
        settings.setTechnicianAuthorizedDevices("anne", "0042;0043;");
        settings.WriteString("LAST_CLIENT", "NAME", "Clinique");
        settings.setLastTechnician("anne");
        // UserID is the stored id of the last technician.
        QCOMPARE(settings.UserID(), 1234);

        const TKelmorSettings again(file);
        QCOMPARE(again.getDefaultName(), QStringLiteral("KELMOR-0042"));
        QCOMPARE(again.getDefaultAddress(), QStringLiteral("(00:11:22:AA:BB:CC)"));
        QCOMPARE(again.getDefaultRadio(), QStringLiteral("Radio (BlueZ)"));
        // Technician sections are found in any case.
        QVERIFY(again.getKeepLogin("ANNE"));
        QCOMPARE(again.getTechnicianId("anne"), 1234);
        QCOMPARE(again.getTechnicianAuthorizedDevices("anne"), QStringLiteral("0042;0043;"));
        QCOMPARE(again.ReadString("last_client", "name", {}), QStringLiteral("Clinique"));
        QCOMPARE(again.getLastTechnician(), QStringLiteral("anne"));
        // Scrambled, not in the clear.
        QVERIFY(!readText(file).contains("0042;0043;"));
        QVERIFY(!readText(file).contains("1234"));
    }

    void lastTechnicianWithoutIdGivesMinusOne()
    {
        TKelmorSettings settings(iniPath("noid.ini"));
        settings.setTechnicianId("paul", 7);
        settings.setLastTechnician("paul");
        QCOMPARE(settings.UserID(), 7);
        // A last technician with no stored id gives -1, not the 0 of no last technician at all.
        settings.setLastTechnician("nobody");
        QCOMPARE(settings.UserID(), -1);
    }

    void failedSaveRaisesAndKeepsMemory()
    {
        const QString blocker = iniPath("blocker");
        writeText(blocker, "a file where a folder should be");
        // The settings file's folder would lie beneath a regular file, so the save cannot create
        // it.
        TKelmorSettings settings(blocker + QStringLiteral("/sub/settings.ini"));
        QVERIFY_THROWS_EXCEPTION(TFileError, settings.setLanguage(4));
        // The setter throws, yet the new value stays in memory.
        QCOMPARE(settings.getLanguage(), 4);
    }

    void getUsers_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("users");
        // The users are the sections other than GENERAL and the login's own, in file order, each
        // followed by ';'.
        QTest::newRow("others listed") << "[GENERAL]\nLANGUAGE=1\n[ANNE]\nID=x\n[paul]\nPASSWORD=h\n[zoe]\n"
                                          "KEEP_LOGIN=***0***\n[max]\nAUTHORIZED_DEVICE=d\n"
                                       << "anne"
                                       << "paul;zoe;max;";
        // The customer and the window are no technicians.
        QTest::newRow("other sections left out")
            << "[GENERAL]\nLAST_LOGIN=anne\n[anne]\nID=x\n[paul]\nID=y\n[LAST_CLIENT]\nNAME=n\n[WINDOW]\nGEOMETRY=g\n"
            << "anne"
            << "paul;";
        QTest::newRow("none left") << "[GENERAL]\n[anne]\nID=x\n"
                                   << "anne"
                                   << "";
        // GENERAL matches in any case, and the login "PAUL" leaves out section "Paul", so nothing
        // remains.
        QTest::newRow("case of general") << "[general]\nID=x\n[Paul]\nID=y\n"
                                         << "PAUL"
                                         << "";
        QTest::newRow("empty file") << ""
                                    << "anne"
                                    << "";
    }
    void getUsers()
    {
        QFETCH(QString, file);
        QFETCH(QString, login);
        QFETCH(QString, users);
        writeText(iniPath("users.ini"), file);
        QCOMPARE(TKelmorSettings(iniPath("users.ini")).getUsers(login), users);
    }

    void scrambling()
    {
        // Trans of 'A' with key 'B' scrambles below zero and wraps to code 255.
        QCOMPARE(TKelmorSettings::Trans(u'A', u'B', -1), QChar(char16_t(255)));
        // A shift of +1 undoes -1: 255 comes back as 'A'.
        QCOMPARE(TKelmorSettings::Trans(QChar(char16_t(255)), u'B', +1), QChar(u'A'));
        // An empty text or an empty key gives an empty result.
        QCOMPARE(TKelmorSettings::Code(QString(), kKey), QString());
        QCOMPARE(TKelmorSettings::Decode(QString(), kKey), QString());
        QCOMPARE(TKelmorSettings::Code("abc", QString()), QString());

        // The seventh character uses the first key character again.
        const QString seven = QStringLiteral("AAAAAAA");
        const QString coded = TKelmorSettings::Code(seven, kKey);
        QCOMPARE(coded.size(), 7);
        // The key has six characters, so position 6 reuses key position 0; the same plain
        // character then gives the same coded one.
        QCOMPARE(coded[6], coded[0]);
        QVERIFY(coded[1] != coded[0]);

        QString all;
        for (char16_t c = 32; c <= 255; ++c)
            all += QChar(c);
        // Every character from 32 to 255 survives Code followed by Decode.
        QCOMPARE(TKelmorSettings::Decode(TKelmorSettings::Code(all, kKey), kKey), all);
        // Above 255 only the low byte comes back; below 32 the character is lost.
        QCOMPARE(TKelmorSettings::Decode(TKelmorSettings::Code(QString(QChar(char16_t(0x141))), kKey), kKey),
                 QString(QChar(char16_t(0x41))));
        QVERIFY(TKelmorSettings::Decode(TKelmorSettings::Code(QStringLiteral("\t"), kKey), kKey) != "\t");
    }

    void scrambledValuesSurviveTheFile()
    {
        // Every character 32..255 must read back from the file unchanged.
        QString all;
        for (char16_t c = 32; c <= 255; ++c)
            all += QChar(c);
        const QString file = iniPath("scrambled.ini");
        TKelmorSettings settings(file);
        settings.setTechnicianAuthorizedDevices("anne", all);
        // The wrapping and the file's text encoding must also keep all 224 characters.
        QCOMPARE(TKelmorSettings(file).getTechnicianAuthorizedDevices("anne"), all);
    }

    void passwordIsHashedAndChecked()
    {
        const QString file = iniPath("password.ini");
        TKelmorSettings settings(file);
        // The password is saved as an Argon2id hash, never as given.
        settings.setTechnicianPassword("anne", "s3cret é");
        // In this account's own file, never in the shared one.
        const QString text = readText(TKelmorSettings::AccountFileName(file));
        QVERIFY(text.contains("PASSWORD=***$argon2id$"));
        QVERIFY(!text.contains("s3cret"));
        QVERIFY(!readText(file).contains("PASSWORD"));

        TKelmorSettings again(file);
        QVERIFY(again.hasTechnicianPassword("ANNE"));
        QVERIFY(again.checkTechnicianPassword("anne", "s3cret é"));
        QVERIFY(!again.checkTechnicianPassword("anne", "s3cret"));
        // Neither an empty password nor a technician with no password is accepted.
        QVERIFY(!again.checkTechnicianPassword("anne", ""));
        QVERIFY(!again.checkTechnicianPassword("paul", "s3cret é"));
    }

    void olderScrambledPasswordIsUpgraded()
    {
        const QString file = iniPath("legacy.ini");
        const QString account = TKelmorSettings::AccountFileName(file);
        writeText(account,
                  QStringLiteral("[anne]\r\nPASSWORD=***%1***\r\n").arg(TKelmorSettings::Code("old pw", kKey)));
        TKelmorSettings settings(file);
        QVERIFY(!settings.checkTechnicianPassword("anne", "wrong"));
        // A failed check leaves the older form in place; only a successful check upgrades it.
        QVERIFY(!readText(account).contains("$argon2id$"));
        QVERIFY(settings.checkTechnicianPassword("anne", "old pw"));
        QVERIFY(readText(account).contains("PASSWORD=***$argon2id$"));
        // A new store on the same file accepts the password, so the upgraded hash was saved.
        QVERIFY(TKelmorSettings(file).checkTechnicianPassword("anne", "old pw"));
    }

    // What any account of the group can write, the shared file, decides no
    // offline login and no authorised pump: a hash, an identifier or pumps copied
    // into another technician's section there count for nothing.
    void sharedFileDecidesNoOfflineLogin_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("hash") << HashPassword("intruder pw");
        QTest::newRow("older scrambled form") << TKelmorSettings::Code("intruder pw", kKey);
    }
    void sharedFileDecidesNoOfflineLogin()
    {
        QFETCH(QString, password);
        const QString file = iniPath("planted.ini");
        // The planted identifier and devices are scrambled with the current key, so they would
        // decode if the shared file were read for them.
        writeText(file, QStringLiteral("[demo]\r\nPASSWORD=***%1***\r\nID=***%2***\r\nAUTHORIZED_DEVICE=***%3***\r\n")
                            .arg(password, TKelmorSettings::Code("42", kKey), TKelmorSettings::Code("12345", kKey)));
        TKelmorSettings settings(file);
        QVERIFY(!settings.hasTechnicianPassword("demo"));
        QVERIFY(!settings.checkTechnicianPassword("demo", "intruder pw"));
        QCOMPARE(settings.getTechnicianId("demo"), -1);
        QCOMPARE(settings.getTechnicianAuthorizedDevices("demo"), QString());

        // An online login keeps them in the account's own file, 0600, and removes
        // the copies from the shared one.
        settings.storeOnlineLogin("demo", "demo pw", 42, {{"demo", "12345"}});
        QVERIFY(settings.checkTechnicianPassword("demo", "demo pw"));
        QVERIFY(!readText(file).contains("PASSWORD"));
        QVERIFY(!readText(file).contains("AUTHORIZED_DEVICE"));
        const QString account = TKelmorSettings::AccountFileName(file);
        QCOMPARE(fileMode(account), 0600);
        QCOMPARE(fileMode(QFileInfo(account).absolutePath()), 0700);
        // The account file is removed once the checks are done.
        QFile::remove(account);
    }

    // The account folder must be this account's: one made by another account,
    // or a link, is neither read nor written.
    void foreignAccountFolderRefused_data()
    {
        QTest::addColumn<bool>("link");
        QTest::newRow("a link") << true;
        QTest::newRow("another account's folder") << false;
    }
    void foreignAccountFolderRefused()
    {
        QFETCH(bool, link);
        // Giving the folder to another account with chown needs root.
        if (!link && ::geteuid() != 0)
            QSKIP("needs root to give the folder to another account");
        const QString file = iniPath(link ? "foreign-link/foreign.ini" : "foreign-owner/foreign.ini");
        const QString account = TKelmorSettings::AccountFileName(file);
        const QString folder = QFileInfo(account).absolutePath();
        const QString elsewhere = iniPath("elsewhere");
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(QDir().mkpath(QFileInfo(folder).absolutePath()));
        if (link) {
            // The account folder's place is taken by a link to another folder.
            QVERIFY(QFile::link(elsewhere, folder));
        } else {
            QVERIFY(QDir().mkpath(folder));
            // The folder's owner is changed while gid_t(-1) leaves its group as it was.
            QCOMPARE(::chown(QFile::encodeName(folder).constData(), 65534, gid_t(-1)), 0);
        }
        TKelmorSettings settings(file);
        QVERIFY_THROWS_EXCEPTION(TFileError, settings.setTechnicianId("demo", 42));
        QVERIFY(!QFileInfo::exists(account));
        // Nothing was written through the link.
        QVERIFY(QDir(elsewhere).isEmpty());
    }

    void installationFile()
    {
        const QString hash = HashPassword("power pw");
        useInstallation(QStringLiteral("[BackOffice]\r\nProductionHost=https://bo.example:8443\r\n"
                                       "DevelopmentHost=127.0.0.1:8080\r\n[Bluetooth]\r\nPairingPin=1234\r\n"
                                       "Simulate=127.0.0.1:5000; 127.0.0.1:5001;\r\n[Security]\r\nScrambleKey=%1\r\n"
                                       "[PowerUsers]\r\nBoss=%2\r\nbroken=plaintext\r\n")
                            .arg(kKey, hash));
        const TInstallation& inst = Installation();
        QVERIFY(inst.isLoaded());
        QCOMPARE(inst.productionHost(), QStringLiteral("https://bo.example:8443"));
        QCOMPARE(inst.developmentHost(), QStringLiteral("127.0.0.1:8080"));
        // The file names no update host, so the update host is the production host.
        QCOMPARE(inst.updateHost(), inst.productionHost());
        QCOMPARE(inst.pairingPin(), QStringLiteral("1234"));
        // The list is split on ';', blanks are trimmed and the empty entry after the last ';' is
        // dropped.
        QCOMPARE(inst.simulateList(), (QStringList{"127.0.0.1:5000", "127.0.0.1:5001"}));
        QCOMPARE(inst.scrambleKey(), kKey);
        QCOMPARE(inst.powerUserLogins(), QStringList{"Boss"});
        // "broken" is left out because its value is not a password hash, and it is the one problem
        // noted.
        QCOMPARE(inst.problems().size(), 1);

        TKelmorSettings settings(iniPath("power.ini"));
        // The login matches in any case, and the spelling from the installation file, "Boss",
        // becomes the current user.
        QVERIFY(settings.IsPowerUser("boss", "power pw"));
        QVERIFY(!settings.IsPowerUser("Boss", "wrong"));
        QCOMPARE(settings.CurrentUser(), QStringLiteral("Boss"));
        // Even a failed check records the user and password given, in memory but not in the
        // settings file.
        QCOMPARE(settings.CurrentPassword(), QStringLiteral("wrong"));
        QVERIFY(!settings.IsPowerUser("broken", "plaintext"));
        QVERIFY(!readText(iniPath("power.ini")).contains("wrong"));

        // Both values are bad this time: the PIN holds a letter and the key has small letters.
        useInstallation(QStringLiteral("[Bluetooth]\r\nPairingPin=12a4\r\n[Security]\r\nScrambleKey=qwerty\r\n"));
        QCOMPARE(Installation().pairingPin(), QString());
        // A bad key is ignored for the program's own.
        QCOMPARE(Installation().scrambleKey(), QString::fromLatin1(kBuiltInScrambleKey));
        QCOMPARE(Installation().problems().size(), 2);
        // The newly loaded installation lists no power users, so the earlier account no longer
        // counts.
        QVERIFY(!settings.IsPowerUser("boss", "power pw"));

        // Nothing installed: no power users, the program's scramble key.
        ReloadInstallation(iniPath("no-such-installation.ini"));
        QVERIFY(!Installation().isLoaded());
        QCOMPARE(Installation().scrambleKey(), QString::fromLatin1(kBuiltInScrambleKey));
        QVERIFY(Installation().powerUserLogins().isEmpty());
        useInstallation(QStringLiteral("[Security]\r\nScrambleKey=%1\r\n").arg(kKey));
    }

    // Power-user accounts come only from a file no technician can change; hosts
    // and PIN come from any file (BREVION_INSTALLATION_FILE may name one's own).
    void powerUsersOnlyFromAClosedFile_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("owner");
        QTest::addColumn<bool>("counted");
        // The mode is set with chmod after writing, and owner -1 leaves the file as this
        // account's.
        QTest::newRow("closed, own file") << 0644 << -1 << true;
        QTest::newRow("group-writable") << 0664 << -1 << false;
        QTest::newRow("world-writable") << 0646 << -1 << false;
        QTest::newRow("another account's") << 0644 << 65534 << false;
    }
    void powerUsersOnlyFromAClosedFile()
    {
        QFETCH(int, mode);
        QFETCH(int, owner);
        QFETCH(bool, counted);
        if (owner >= 0 && ::geteuid() != 0)
            QSKIP("needs root to give the file to another account");
        const QString file = FDir.filePath(QStringLiteral("power-installation.ini"));
        writeText(file,
                  QStringLiteral("[BackOffice]\r\nProductionHost=127.0.0.1:9\r\n[Bluetooth]\r\nPairingPin=4321\r\n"
                                 "[PowerUsers]\r\nBoss=%1\r\n")
                      .arg(HashPassword("power pw")));
        QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode_t(mode)), 0);
        if (owner >= 0)
            QCOMPARE(::chown(QFile::encodeName(file).constData(), uid_t(owner), gid_t(-1)), 0);
        ReloadInstallation(file);
        // The hosts and PIN are read whatever the file's mode or owner.
        QCOMPARE(Installation().productionHost(), QStringLiteral("127.0.0.1:9"));
        QCOMPARE(Installation().pairingPin(), QStringLiteral("4321"));
        QCOMPARE(Installation().isPowerUser("boss", "power pw"), counted);
        // A refused power-user section is noted as a problem.
        QCOMPARE(Installation().problems().isEmpty(), counted);
        QVERIFY(QFile::remove(file));
        useInstallation(QStringLiteral("[Security]\r\nScrambleKey=%1\r\n").arg(kKey));
    }

    // The installation file's PIN is four digits and its key six capital
    // letters, no more, no less; anything else is ignored with a problem noted.
    void installationPinAndKey_data()
    {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("pinTaken");
        QTest::addColumn<bool>("keyTaken");
        QTest::newRow("both right") << QStringLiteral("0042") << QStringLiteral("QWERTY") << true << true;
        QTest::newRow("one too few") << QStringLiteral("123") << QStringLiteral("QWERT") << false << false;
        QTest::newRow("one too many") << QStringLiteral("12345") << QStringLiteral("QWERTYU") << false << false;
        QTest::newRow("a letter, a small one") << QStringLiteral("12a4") << QStringLiteral("QWeRTY") << false << false;
        QTest::newRow("other scripts' digits and letters")
            << QString::fromUtf8("١٢٣٤") << QString::fromUtf8("QWÉRTY") << false << false;
    }

    void installationPinAndKey()
    {
        QFETCH(QString, pin);
        QFETCH(QString, key);
        QFETCH(bool, pinTaken);
        QFETCH(bool, keyTaken);
        useInstallation(
            QStringLiteral("[Bluetooth]\r\nPairingPin=%1\r\n[Security]\r\nScrambleKey=%2\r\n").arg(pin, key));
        QCOMPARE(Installation().pairingPin(), pinTaken ? pin : QString());
        // Compares against the key given rather than the PIN flag, since a refused key falls back
        // to the built-in one.
        QCOMPARE(Installation().scrambleKey() == key, keyTaken);
        QCOMPARE(Installation().problems().size(), int(!pinTaken) + int(!keyTaken));
        useInstallation(QStringLiteral("[Security]\r\nScrambleKey=%1\r\n").arg(kKey));
    }

    // The installation file as shipped names no scramble key: the stored
    // technician fields must still read back (they came back empty before).
    void builtInScrambleKey()
    {
        // The key lines are commented out, so the program's built-in key is used for scrambling.
        useInstallation(QStringLiteral("[BackOffice]\r\n;ScrambleKey=ABCDEF\r\n[Security]\r\n;ScrambleKey=ABCDEF\r\n"));
        const QString file = iniPath("builtin-key.ini");
        {
            TKelmorSettings settings(file);
            settings.setTechnicianId("demo", 42);
            settings.setTechnicianAuthorizedDevices("demo", "12345;");
        }
        TKelmorSettings again(file);
        QCOMPARE(again.getTechnicianId("demo"), 42);
        QCOMPARE(again.getTechnicianAuthorizedDevices("demo"), QStringLiteral("12345;"));
        // The devices are still scrambled on disk under the built-in key.
        QVERIFY(!readText(file).contains("12345"));
        useInstallation(QStringLiteral("[Security]\r\nScrambleKey=%1\r\n").arg(kKey));
    }

    // A field that would read back differently is refused, never stored.
    void unstorableFieldIsAnError()
    {
        const QString file = iniPath("unstorable.ini");
        TKelmorSettings settings(file);
        settings.setTechnicianAuthorizedDevices("anne", "0042;");
        // A tab and a character above 255 would not read back after scrambling, so the setter
        // throws and the stored value stays as it was.
        QVERIFY_THROWS_EXCEPTION(TFileError, settings.setTechnicianAuthorizedDevices("anne", "0042;\t0043;"));
        QVERIFY_THROWS_EXCEPTION(TFileError, settings.setTechnicianAuthorizedDevices("anne", QStringLiteral("0042;ł")));
        QCOMPARE(TKelmorSettings(file).getTechnicianAuthorizedDevices("anne"), QStringLiteral("0042;"));
        // A login keeps everything or nothing.
        QVERIFY_THROWS_EXCEPTION(TFileError, settings.storeOnlineLogin("paul", "pw", 7, {{"paul", "1\n2"}}));
        TKelmorSettings after(file);
        QVERIFY(!after.hasTechnicianPassword("paul"));
        QCOMPARE(after.getTechnicianId("paul"), -1);
        // One login may store devices for other technicians too.
        settings.storeOnlineLogin("paul", "pw", 7, {{"paul", "0007;"}, {"anne", "0042;0043;"}});
        TKelmorSettings stored(file);
        QVERIFY(stored.checkTechnicianPassword("paul", "pw"));
        QCOMPARE(stored.getTechnicianId("paul"), 7);
        QCOMPARE(stored.getTechnicianAuthorizedDevices("paul"), QStringLiteral("0007;"));
        QCOMPARE(stored.getTechnicianAuthorizedDevices("anne"), QStringLiteral("0042;0043;"));
    }

    // Two processes (here two stores on one file, each loaded before the other
    // saved) never lose each other's sections or keys.
    void savesMergeWithTheFile()
    {
        const QString file = iniPath("shared.ini");
        // Both stores load before either saves, so each save must merge the file's current
        // contents with its own changes instead of overwriting them.
        TKelmorSettings program(file);
        TKelmorSettings cli(file);
        program.setTechnicianId("anne", 1);
        cli.setTechnicianId("paul", 2);
        program.setLanguage(3);
        cli.WriteString("LAST_CLIENT", "NAME", "Clinique");
        cli.setDefaultRadio("hci0");
        const TKelmorSettings merged(file);
        QCOMPARE(merged.getTechnicianId("anne"), 1);
        QCOMPARE(merged.getTechnicianId("paul"), 2);
        QCOMPARE(merged.getLanguage(), 3);
        QCOMPARE(merged.getDefaultRadio(), QStringLiteral("hci0"));
        QCOMPARE(merged.ReadString("LAST_CLIENT", "NAME", {}), QStringLiteral("Clinique"));
        // The saving store also sees what the other one wrote.
        QCOMPARE(cli.getTechnicianId("anne"), 1);
        QCOMPARE(cli.getLanguage(), 3);
    }

    // Several processes logging in at the same moment: every section is kept.
    void concurrentProcessesKeepEverySection()
    {
        const QString file = iniPath("race.ini");
        QList<QProcess*> children;
        constexpr int kProcesses = 4;
        for (int i = 0; i < kProcesses; ++i) {
            // Each child is this executable run in --child-save mode; parenting it to the test
            // object deletes it with that object.
            auto* p = new QProcess(this);
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--child-save"), file, QStringLiteral("tech%1").arg(i)});
            children << p;
        }
        for (QProcess* p : children) {
            QVERIFY(p->waitForFinished(60000));
            QCOMPARE(p->exitCode(), 0);
        }
        const TKelmorSettings merged(file);
        // Each child wrote K0 to K9 in its own section, with the number as the value.
        for (int i = 0; i < kProcesses; ++i)
            for (int n = 0; n < 10; ++n)
                QCOMPARE(merged.ReadString(QStringLiteral("tech%1").arg(i), QStringLiteral("K%1").arg(n), {}),
                         QString::number(n));
    }

    // Group members share the data folder; the settings file is never world-readable.
    void settingsFileStaysInTheGroup()
    {
        const QString file = iniPath("mode.ini");
        TKelmorSettings settings(file);
        settings.setLanguage(1);
        const QFileDevice::Permissions p = QFileInfo(file).permissions();
        // Group members may read and write the file, while others may do neither.
        QVERIFY(p & QFileDevice::WriteGroup);
        QVERIFY(p & QFileDevice::ReadGroup);
        QVERIFY(!(p & (QFileDevice::ReadOther | QFileDevice::WriteOther)));
    }

    void hashesFromOtherTools()
    {
        // A hash made with PHP's password_hash(..., PASSWORD_ARGON2ID), as the
        // installation notes suggest for power-user accounts.
        const QString php = QStringLiteral(
            "$argon2id$v=19$m=65536,t=4,p=1$RHJua09Md3VyZkJPNlBqcg$Gy/08aENHSR08u4IAf1fFed5iIGr+t8xBv/Vh/DRh/U");
        QVERIFY(IsPasswordHash(php));
        QVERIFY(VerifyPassword(php, "power pw"));
        QVERIFY(!VerifyPassword(php, "power pW"));
        // A string with the hash prefix but no valid parameters is rejected.
        QVERIFY(!VerifyPassword("$argon2id$v=19$garbage", "power pw"));
        // The older scrambled form is not taken for a hash, and neither is an empty string.
        QVERIFY(!IsPasswordHash(TKelmorSettings::Code("old pw", kKey)));
        QVERIFY(!IsPasswordHash(QString()));
    }

    void rememberedPasswordNeedsAStore()
    {
        // Without an OS credential store nothing is remembered (and nothing hangs);
        // with one, the password comes back.
        TKelmorSettings settings(iniPath("keychain.ini"));
        // rememberPassword returns false when no credential store is available, which skips the
        // round trip.
        if (settings.rememberPassword("anne-test", "kept pw")) {
            QCOMPARE(settings.rememberedPassword("anne-test"), QStringLiteral("kept pw"));
            QVERIFY(settings.forgetRememberedPassword("anne-test"));
        }
        QCOMPARE(settings.rememberedPassword("anne-test"), QString());
        // The remembered password never reaches the settings file.
        QVERIFY(!readText(iniPath("keychain.ini")).contains("kept pw"));
    }

    void applicationVersion()
    {
        // The selector ignores case.
        const QString longForm = ApplicationVersion("long");
        QCOMPARE(ApplicationVersion("LONG"), longForm);
        // The long form has four dot-separated parts: the two-part short form, then more, ending
        // in the build part.
        QCOMPARE(longForm.split(u'.').size(), 4);
        QVERIFY(longForm.startsWith(ApplicationVersion("Short") + u'.'));
        QCOMPARE(ApplicationVersion("short").split(u'.').size(), 2);
        QVERIFY(longForm.endsWith(u'.' + ApplicationVersion("build")));
        // An unknown selector gives the first part of the long form.
        QCOMPARE(ApplicationVersion("other"), longForm.section(u'.', 0, 0));
    }

    void paths()
    {
        // In tests, the data folder lies beneath TestSupport::dataDir.
        const QString base = QDir::fromNativeSeparators(TestSupport::dataDir());
        QVERIFY(GetKelmorAppDataDirectory().startsWith(base));
        QVERIFY(GetKelmorAppDataDirectory().endsWith("/Kelmor/"));
        const QStringList made = {GetUpdateAppDataDirectory(), GetDataAppDataDirectory(), GetDataWaitAppDataDirectory(),
                                  GetStatsAppDataDirectory(), GetLogsDirectory()};
        const QStringList tails = {"Kelmor/Update/", "Kelmor/Data/", "Kelmor/Data/Wait/", "Kelmor/Data/Stats/",
                                   "Kelmor/Logs/"};
        for (int i = 0; i < made.size(); ++i) {
            QVERIFY2(made[i].endsWith(tails[i]), qPrintable(made[i]));
            // Each getter creates its folder.
            QVERIFY(QFileInfo(made[i]).isDir());
        }
        QVERIFY(GetKelmorAppLangDirectory().endsWith("/lang/"));
        QVERIFY(GetSettingsFileName().startsWith(GetKelmorAppDataDirectory()));
    }

    // Runs after the last test and reloads the installation with no file named, instead of a file
    // in the temporary folder.
    void cleanupTestCase() { ReloadInstallation(); }
};

// "--child-save FILE SECTION": one process of the concurrency test, saving ten
// keys of its own section one save at a time.
int main(int argc, char** argv)
{
    // Child mode needs exactly three arguments after the program name. Each of its ten keys is
    // written and saved on its own, so the saves of concurrent children interleave.
    if (argc == 4 && qstrcmp(argv[1], "--child-save") == 0) {
        QCoreApplication app(argc, argv);
        TKelmorSettings settings(QString::fromLocal8Bit(argv[2]));
        for (int n = 0; n < 10; ++n) {
            settings.WriteString(QString::fromLocal8Bit(argv[3]), QStringLiteral("K%1").arg(n), QString::number(n));
            settings.UpdateFile();
        }
        return 0;
    }
    // Otherwise this is a normal test run.
    QCoreApplication app(argc, argv);
    TestSettings test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_settings.moc"
