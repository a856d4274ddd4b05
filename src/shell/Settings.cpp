/*
 * Keeps the tool's settings as INI documents held in memory. Writes change the in-memory document
 * and are also recorded in a list of changes. UpdateFile() takes a process lock, replays those
 * changes onto a fresh read of the file, and replaces the file atomically, so keys other processes
 * saved in between are kept. The settings class pairs the shared file with a per-account file in
 * an Accounts/<account>/ folder. That file holds technician password hashes, plus ids and
 * authorised devices scrambled with the installation's key. One global instance is created by the
 * creation function near the end.
 */
#include "Settings.h"

#include "AppendFile.h"
#include "BrevionVersion.h"
#include "Clock.h"
#include "HardwareModule.h"
#include "Installation.h"
#include "Log.h"
#include "PasswordHash.h"
#include "Secrets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const QString kGeneral = QStringLiteral("GENERAL");
// Every value WriteString() stores is wrapped in this marker at both ends, and Unwrap() removes
// one such pair on reading.
const QString kMarker = QStringLiteral("***");

} // namespace

// ---------------------------------------------------------------------------
// TCustomMemIniFile

TCustomMemIniFile::TCustomMemIniFile(const QString& fileName, int fileMode, TFolderCheck folderCheck)
    : FFileName(fileName), FFileMode(fileMode), FFolderCheck(std::move(folderCheck))
{
    QString error;
    // Without a folder check the file is read at once. A failing check leaves the document empty
    // and logs only when it gives a reason; a missing account folder, when not creating, gives
    // none.
    if (!FFolderCheck || FFolderCheck(false, &error))
        FDocument.parse(readText(fileName));
    else if (!error.isEmpty())
        WriteLog(QStringLiteral("Paramètres non lus : %1").arg(error));
}

QString TCustomMemIniFile::readText(const QString& fileName)
{
    QByteArray bytes;
    QString error;
    // A missing or unreadable file reads as empty text; only a refusal because the name is a link
    // is logged.
    if (!ReadFileNoFollow(fileName, bytes, &error)) {
        if (error.endsWith(LinkRefusedReason()))
            WriteLog(QStringLiteral("Paramètres non lus : %1").arg(error));
        return QString();
    }
    return TIniDocument::decode(bytes);
}

QString TCustomMemIniFile::Unwrap(const QString& stored)
{
    // At least six characters are needed so both markers come off without overlapping: "***x***"
    // gives "x", "******" gives an empty text, and "*****" comes back unchanged.
    if (stored.size() >= 6 && stored.startsWith(kMarker) && stored.endsWith(kMarker))
        return stored.mid(3, stored.size() - 6);
    return stored;
}

QString TCustomMemIniFile::ReadString(const QString& Section, const QString& Ident, const QString& Default) const
{
    return Unwrap(FDocument.value(Section, Ident, Default));
}

void TCustomMemIniFile::WriteString(const QString& Section, const QString& Ident, const QString& Value)
{
    // The change is both applied and recorded, so UpdateFile() can replay it on the file as it is
    // on disk at save time.
    FDocument.setValue(Section, Ident, kMarker + Value + kMarker);
    FChanges.append({Section, Ident, kMarker + Value + kMarker, false});
}

void TCustomMemIniFile::DeleteKey(const QString& Section, const QString& Ident)
{
    FDocument.removeKey(Section, Ident);
    // A deletion is recorded as well, so the key is also removed if another process wrote it since
    // this one read the file.
    FChanges.append({Section, Ident, QString(), true});
}

int TCustomMemIniFile::ReadInteger(const QString& Section, const QString& Ident, int Default) const
{
    // Decimal, or hexadecimal after a 0x/0X prefix: "0x1F" gives 31. An empty, non-numeric or
    // out-of-range text gives Default.
    const QString text = ReadString(Section, Ident, QString()).trimmed();
    bool ok = false;
    int value = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toInt(&ok, 16);
    else
        value = text.toInt(&ok, 10);
    return ok ? value : Default;
}

void TCustomMemIniFile::WriteInteger(const QString& Section, const QString& Ident, int Value)
{
    WriteString(Section, Ident, QString::number(Value));
}

bool TCustomMemIniFile::ReadBool(const QString& Section, const QString& Ident, bool Default) const
{
    // Any non-zero integer reads as true; a text that is not an integer gives Default.
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TCustomMemIniFile::WriteBool(const QString& Section, const QString& Ident, bool Value)
{
    WriteString(Section, Ident, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

// The steps run in this order: folder check, lock, read of the current file, replay of this
// object's changes, atomic write. Only after a successful commit do the in-memory document and the
// change list take the merged state, so a throw leaves the pending changes for the next save to
// retry.
void TCustomMemIniFile::UpdateFile()
{
    // Real milliseconds another process may hold the file (its save is short).
    constexpr int kLockTimeoutMs = 10000;
    auto failure = [this](const QString& why) {
        // Every failure of a save becomes a TFileError naming the file and is thrown to the
        // caller.
        return TFileError(QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(FFileName, why), FFileName);
    };
    QString error;
    // For an account file this creates and checks its folder before anything is written.
    if (FFolderCheck && !FFolderCheck(true, &error))
        throw failure(error);
    // The lock file beside the settings serialises the saves of every process using the same file;
    // not getting it within the timeout throws.
    TProcessLock lock(FFileName + QStringLiteral(".lock"), kLockTimeoutMs);
    if (!lock.locked())
        throw failure(lock.error());
    // A link in place of the file is neither read nor written through.
    QByteArray current;
    // Any other read failure, such as a missing file, merges onto an empty document.
    if (!ReadFileNoFollow(FFileName, current, &error) && error.endsWith(LinkRefusedReason())) {
        WriteLog(QStringLiteral("Paramètres non enregistrés : %1").arg(error));
        throw failure(error);
    }
    TIniDocument merged;
    merged.parse(TIniDocument::decode(current));
    // Changes replay in the order they were made, so a later write or delete of the same key wins.
    for (const TChange& change : std::as_const(FChanges)) {
        if (change.removed)
            merged.removeKey(change.section, change.key);
        else
            merged.setValue(change.section, change.key, change.value);
    }
    // UTF-8: every character from U+0020 to U+00FF (scrambled values use them all)
    // reads back unchanged, and the reader also accepts an older ANSI file. The
    // temporary has the final mode from its creation: never readable outside the
    // technicians' group, not even for a moment.
    TAtomicFile file(FFileName, FFileMode >= 0 ? FFileMode : SharedFileMode());
    file.setRewriteInPlace(FRewriteInPlace);
    if (!file.open() || !file.write(merged.toText().toUtf8()) || !file.commit()) {
        if (file.errorString() == LinkRefusedReason())
            WriteLog(QStringLiteral("Paramètres non enregistrés : %1").arg(LinkRefusedText(FFileName)));
        throw failure(file.errorString());
    }
    // Taking the merged document also brings in the keys other processes saved since this one last
    // read the file.
    FDocument = merged;
    FChanges.clear();
}

// ---------------------------------------------------------------------------
// Scrambling

QChar TKelmorSettings::Trans(QChar Ch1, QChar Ch2, int Sens)
{
    // Only the low byte of each character counts, lowered by 32; the key's value times Sens is
    // added, wrapped by 224, then raised by 32 again. Example: Ch1 'A' (65), Ch2 '!' (33), Sens -1
    // give x 33, k 1, v 32, and the result '@' (64).
    const int x = (Ch1.unicode() & 0xFF) - 32;
    const int k = (Ch2.unicode() & 0xFF) - 32;
    int v = x + Sens * k;
    if (v < 0)
        v += 224;
    if (v >= 224)
        v -= 224;
    return QChar(char16_t(v + 32));
}

namespace {
QString shift(const QString& S, const QString& Clef, int Sens)
{
    // An empty text or an empty key gives an empty text.
    if (S.isEmpty() || Clef.isEmpty())
        return QString();
    QString out(S.size(), Qt::Uninitialized);
    qsizetype j = 0;
    for (qsizetype i = 0; i < S.size(); ++i) {
        out[i] = TKelmorSettings::Trans(S[i], Clef[j], Sens);
        // The key repeats cyclically: a five-character text with a two-character key uses key
        // positions 0, 1, 0, 1, 0.
        j = (j + 1) % Clef.size();
    }
    return out;
}
} // namespace

QString TKelmorSettings::Code(const QString& S, const QString& Clef)
{
    // Coding subtracts the key and decoding adds it back, so Decode(Code(S, k), k) gives S back
    // only when every character lies from U+0020 to U+00FF.
    return shift(S, Clef, -1);
}

QString TKelmorSettings::Decode(const QString& S, const QString& Clef)
{
    return shift(S, Clef, +1);
}

// ---------------------------------------------------------------------------
// TKelmorSettings

namespace {

const QString kPassword = QStringLiteral("PASSWORD");
const QString kId = QStringLiteral("ID");
const QString kAuthorizedDevice = QStringLiteral("AUTHORIZED_DEVICE");

QString accountName()
{
#ifdef Q_OS_WIN
    return qEnvironmentVariable("USERNAME");
#else
    // On Unix the account folder is named by the numeric effective user id; on Windows by
    // USERNAME.
    return QString::number(::geteuid());
#endif
}

// The account folder must be a folder of this account that no other may enter:
// created 0700 when `create`, refused when it is a link or another account's.
bool checkAccountFolder(const QString& folder, bool create, QString* error)
{
#ifdef Q_OS_WIN
    return !create || QDir().mkpath(folder);
#else
    const QByteArray path = QFile::encodeName(folder);
    if (create) {
        // The parents are created first with the shared folder modes. mkdir then makes the account
        // folder itself with 0700 (subject to the umask), and an existing one is accepted and
        // checked below.
        CreateDataFolder(QFileInfo(folder).absolutePath());
        if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
            *error = QStringLiteral("%1 : %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
    }
    // O_NOFOLLOW and O_DIRECTORY refuse a link or a non-folder at the final name; the owner and
    // mode checks then run on this same descriptor.
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // When not creating, a missing folder fails without a reason, so the constructor reads
        // nothing and logs nothing.
        if (errno == ELOOP || errno == ENOTDIR)
            *error = LinkRefusedText(folder);
        else if (errno != ENOENT || create)
            *error = QStringLiteral("%1 : %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    struct stat st = {};
    // Only a folder owned by the effective user passes. A different mode on it is tightened to
    // 0700, and a failing chmod fails the check.
    bool ok = ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid();
    if (!ok)
        *error = QStringLiteral("%1 : dossier d'un autre compte refusé").arg(folder);
    else if ((st.st_mode & 07777) != 0700)
        ok = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return ok;
#endif
}

} // namespace

QString TKelmorSettings::AccountFileName(const QString& fileName)
{
    const QFileInfo info(fileName);
    // Example: "/d/settings.ini" for user id 1000 gives "/d/Accounts/1000/settings.ini".
    return info.absolutePath() + QStringLiteral("/Accounts/") + accountName() + u'/' + info.fileName();
}

QString TKelmorSettings::AccountFolder(const QString& fileName, QString* error)
{
    const QString folder = QFileInfo(AccountFileName(fileName)).absolutePath();
    // An empty result means the folder could not be used. On Unix failures write through `error`
    // without a null check, so callers pass one.
    return checkAccountFolder(folder, true, error) ? folder : QString();
}

TKelmorSettings::TKelmorSettings(const QString& fileName) : TCustomMemIniFile(fileName)
{
    // Every account rewrites the shared file; in a sticky folder only its owner
    // may replace it.
    setRewriteInPlace(true);
    // The account file is written with mode 0600. Its folder check creates the folder on the first
    // save and refuses a link or another account's folder.
    const QString account = AccountFileName(fileName);
    const QString folder = QFileInfo(account).absolutePath();
    FAccount = std::make_unique<TCustomMemIniFile>(
        account, 0600, [folder](bool create, QString* error) { return checkAccountFolder(folder, create, error); });
}

TKelmorSettings::~TKelmorSettings()
{
    // The password kept by IsPowerUser() is overwritten before the object's memory is freed.
    WipeSecret(FCurrentPassword);
}

QString TKelmorSettings::scrambleKey() const
{
    return Installation().scrambleKey();
}

QString TKelmorSettings::scrambled(const QString& sLogin, const QString& sKey, const QString& value) const
{
    const QString key = scrambleKey();
    const QString coded = Code(value, key);
    // The value must come back unchanged from Code and Decode. A character outside U+0020..U+00FF,
    // or an empty key with a non-empty value, is logged and thrown instead of storing a text that
    // would read back differently.
    if (Decode(coded, key) != value) {
        const QString message =
            QStringLiteral("%1 du technicien %2 non enregistré : caractère non pris en charge").arg(sKey, sLogin);
        WriteLog(message);
        throw TFileError(message, FileName());
    }
    return coded;
}

QString TKelmorSettings::getDefaultAddress() const
{
    return ReadString(kGeneral, QStringLiteral("DEFAULT_ADDRESS"), QString());
}

QString TKelmorSettings::getDefaultName() const
{
    return ReadString(kGeneral, QStringLiteral("DEFAULT_NAME"), QString());
}

QString TKelmorSettings::getDefaultRadio() const
{
    return ReadString(kGeneral, QStringLiteral("DEFAULT_RADIO"), QString());
}

void TKelmorSettings::setDefaultAddress(const QString& sAddress)
{
    WriteString(kGeneral, QStringLiteral("DEFAULT_ADDRESS"), sAddress);
    UpdateFile();
}

void TKelmorSettings::setDefaultName(const QString& sName)
{
    WriteString(kGeneral, QStringLiteral("DEFAULT_NAME"), sName);
    UpdateFile();
}

void TKelmorSettings::setDefaultDevice(const QString& sName, const QString& sAddress)
{
    // These are two separate saves: if the second throws, the name is already on disk and the
    // address change stays pending.
    setDefaultName(sName);
    setDefaultAddress(sAddress);
}

void TKelmorSettings::setDefaultRadio(const QString& sName)
{
    WriteString(kGeneral, QStringLiteral("DEFAULT_RADIO"), sName);
    UpdateFile();
}

void TKelmorSettings::setTechnicianPassword(const QString& sLogin, const QString& sPassword)
{
    const QString hash = HashPassword(sPassword);
    // An empty hash means hashing failed. It is thrown rather than stored, since an empty stored
    // password reads as none.
    if (hash.isEmpty())
        throw TFileError(QStringLiteral("Mot de passe non enregistré : mémoire insuffisante"), FileName());
    FAccount->WriteString(sLogin, kPassword, hash);
    FAccount->UpdateFile();
}

bool TKelmorSettings::hasTechnicianPassword(const QString& sLogin) const
{
    // Only the account file is consulted.
    return !FAccount->ReadString(sLogin, kPassword, QString()).isEmpty();
}

bool TKelmorSettings::checkTechnicianPassword(const QString& sLogin, const QString& sTyped)
{
    if (sTyped.isEmpty())
        return false;
    const QString stored = FAccount->ReadString(sLogin, kPassword, QString());
    if (stored.isEmpty())
        return false;
    // A stored Argon2 hash is checked by the library; any other stored text is taken as a
    // scrambled password.
    if (IsPasswordHash(stored))
        return VerifyPassword(stored, sTyped);

    // A password scrambled by an older version: check it once, then keep only a hash.
    const QString key = scrambleKey();
    // With no key the scrambled form cannot match. The comparison time does not depend on where
    // the texts differ.
    if (key.isEmpty() || !ConstantTimeEquals(Decode(stored, key), sTyped))
        return false;
    // A matching scrambled password is replaced by a hash and saved; if that save fails it is
    // logged, and the login still succeeds.
    try {
        setTechnicianPassword(sLogin, sTyped);
    } catch (const TFileError&) {
        WriteLog(QStringLiteral("Mise à niveau du mot de passe enregistré impossible"));
    }
    return true;
}

namespace {

const QString kKeychainService = QStringLiteral("Brevion Connect");

// The credential store lives in the hardware module, loaded here on first use;
// a module that cannot be loaded is no store, and the log says why once.
Hardware::TModule* credentialStore()
{
    QString error;
    Hardware::TModule* module = Hardware::Module(&error);
    // A plain static flag, so only the first failure of the process is logged.
    static bool said = false;
    if (!module && !said) {
        said = true;
        WriteLog(QStringLiteral("Mémorisation des identifiants indisponible : ") + error);
    }
    return module;
}

} // namespace

bool TKelmorSettings::rememberPassword(const QString& sLogin, const QString& sPassword)
{
    Hardware::TModule* store = credentialStore();
    return store && store->writeSecret(kKeychainService, sLogin, sPassword);
}

QString TKelmorSettings::rememberedPassword(const QString& sLogin)
{
    Hardware::TModule* store = credentialStore();
    QString password;
    // No module, or a failed read, answers an empty text.
    return store && store->readSecret(kKeychainService, sLogin, password) ? password : QString();
}

bool TKelmorSettings::forgetRememberedPassword(const QString& sLogin)
{
    // Without the module nothing can have been remembered through it.
    Hardware::TModule* store = credentialStore();
    // No module counts as forgotten.
    return !store || store->deleteSecret(kKeychainService, sLogin);
}

void TKelmorSettings::setTechnicianId(const QString& sLogin, int nId)
{
    // The id is stored scrambled; reading decodes it with the key current at that time.
    FAccount->WriteString(sLogin, kId, scrambled(sLogin, kId, QString::number(nId)));
    FAccount->UpdateFile();
}

int TKelmorSettings::getTechnicianId(const QString& sLogin) const
{
    const QString stored = FAccount->ReadString(sLogin, kId, QString());
    bool ok = false;
    // Any stored text that does not decode to a decimal integer, a missing one included, gives -1.
    const int id = Decode(stored, scrambleKey()).toInt(&ok, 10);
    return ok ? id : -1;
}

void TKelmorSettings::setTechnicianAuthorizedDevices(const QString& sLogin, const QString& sDevice)
{
    FAccount->WriteString(sLogin, kAuthorizedDevice, scrambled(sLogin, kAuthorizedDevice, sDevice));
    FAccount->UpdateFile();
}

void TKelmorSettings::storeOnlineLogin(const QString& sLogin, const QString& sPassword, int nId,
                                       const QList<QPair<QString, QString>>& devicesByLogin)
{
    // Everything that can throw (hashing, scrambling each value) runs before the first write, so a
    // refused value leaves the account file untouched.
    const QString hash = HashPassword(sPassword);
    if (hash.isEmpty())
        throw TFileError(QStringLiteral("Mot de passe non enregistré : mémoire insuffisante"), FileName());
    const QString id = scrambled(sLogin, QStringLiteral("ID"), QString::number(nId));
    QList<QPair<QString, QString>> devices;
    for (const auto& [login, list] : devicesByLogin)
        devices.append({login, scrambled(login, QStringLiteral("AUTHORIZED_DEVICE"), list)});
    // The device lists of every login given, then this login's hash and id, all go out in one save
    // of the account file.
    for (const auto& [login, coded] : std::as_const(devices))
        FAccount->WriteString(login, kAuthorizedDevice, coded);
    FAccount->WriteString(sLogin, kPassword, hash);
    FAccount->WriteString(sLogin, kId, id);
    FAccount->UpdateFile();

    // What an earlier version kept in the shared file: a hash every account could
    // read, and values any account could change. They count no more.
    QStringList logins{sLogin};
    // The same three keys are removed from the shared file for this login and every device login.
    // A failing save there is only logged, since the account file already holds the values.
    for (const auto& entry : devicesByLogin)
        logins << entry.first;
    bool stale = false;
    for (const QString& login : std::as_const(logins))
        for (const QString& key : {kPassword, kId, kAuthorizedDevice})
            if (ValueExists(login, key)) {
                // DeleteKey records a removal, so the save below removes the key from the file as
                // it is then.
                DeleteKey(login, key);
                stale = true;
            }
    if (stale) {
        try {
            UpdateFile();
        } catch (const TFileError& e) {
            WriteLog(QStringLiteral("Paramètres non enregistrés : %1").arg(e.message()));
        }
    }
}

QString TKelmorSettings::getTechnicianAuthorizedDevices(const QString& sLogin) const
{
    // Decoded ';'-separated list; empty when none is stored or the key is empty.
    return Decode(FAccount->ReadString(sLogin, kAuthorizedDevice, QString()), scrambleKey());
}

void TKelmorSettings::setLastTechnician(const QString& sLogin)
{
    WriteString(kGeneral, QStringLiteral("LAST_LOGIN"), sLogin);
    UpdateFile();
    // FUserID follows the new last technician; it is -1 when that login has no readable id.
    FUserID = getTechnicianId(sLogin);
}

QString TKelmorSettings::getLastTechnician() const
{
    return ReadString(kGeneral, QStringLiteral("LAST_LOGIN"), QString());
}

void TKelmorSettings::useLastTechnician()
{
    const QString last = getLastTechnician();
    // A blank or all-space last login leaves FUserID as it was.
    if (!last.trimmed().isEmpty())
        FUserID = getTechnicianId(last);
}

void TKelmorSettings::setAccountLogin(const QString& sLogin)
{
    // The account file keeps its own last login, apart from the shared one.
    FAccount->WriteString(kGeneral, QStringLiteral("LAST_LOGIN"), sLogin);
    FAccount->UpdateFile();
}

QString TKelmorSettings::getAccountLogin() const
{
    return FAccount->ReadString(kGeneral, QStringLiteral("LAST_LOGIN"), QString()).trimmed();
}

bool TKelmorSettings::mayChangePump(const QString& sLogin, const QString& sSerial) const
{
    const QString login = sLogin.trimmed();
    const QString serial = sSerial.trimmed().toUpper();
    if (login.isEmpty())
        return false;
    // Power users, matched without regard to case, may change any pump, even with an empty serial.
    if (Installation().powerUserLogins().contains(login, Qt::CaseInsensitive))
        return true;
    if (serial.isEmpty())
        return false;
    // Otherwise the serial must equal one ';'-separated entry of the login's list, both sides
    // trimmed and upper-cased: "ab12" matches a stored " AB12;CD34".
    const QStringList authorised = getTechnicianAuthorizedDevices(login).split(u';');
    return std::any_of(authorised.cbegin(), authorised.cend(),
                       [&serial](const QString& entry) { return entry.trimmed().toUpper() == serial; });
}

void TKelmorSettings::setKeepLogin(const QString& sLogin, bool bValue)
{
    // KEEP_LOGIN lives in the shared file, under the login's own section.
    WriteBool(sLogin, QStringLiteral("KEEP_LOGIN"), bValue);
    UpdateFile();
}

bool TKelmorSettings::getKeepLogin(const QString& sLogin) const
{
    return ReadBool(sLogin, QStringLiteral("KEEP_LOGIN"), false);
}

QString TKelmorSettings::getUsers(const QString& sLogin) const
{
    // A section counts as a technician when it holds any of these keys.
    static const QStringList technicianKeys = {kPassword, kId, kAuthorizedDevice, QStringLiteral("KEEP_LOGIN")};
    // Names are compared upper-cased. The given login and GENERAL are skipped, and a name met in
    // the account file hides the same name in the shared file. Example: account section "Ana" and
    // shared "ANA" and "Bo", all with a password, give "Ana;Bo;".
    QStringList seen{sLogin.toUpper(), kGeneral};
    QString users;
    for (const TCustomMemIniFile* store :
         {static_cast<const TCustomMemIniFile*>(FAccount.get()), static_cast<const TCustomMemIniFile*>(this)}) {
        for (const QString& section : store->ReadSections()) {
            const QString upper = section.toUpper();
            if (seen.contains(upper))
                continue;
            const bool technician = std::any_of(technicianKeys.cbegin(), technicianKeys.cend(),
                                                [&](const QString& key) { return store->ValueExists(section, key); });
            if (technician) {
                users += section + u';';
                seen << upper;
            }
        }
    }
    return users;
}

void TKelmorSettings::setLanguage(int nLang)
{
    WriteInteger(kGeneral, QStringLiteral("LANGUAGE"), nLang);
    UpdateFile();
}

int TKelmorSettings::getLanguage() const
{
    return ReadInteger(kGeneral, QStringLiteral("LANGUAGE"), 0);
}

bool TKelmorSettings::IsPowerUser(const QString& aLogin, const QString& aPassword)
{
    // Keeps the login and password for the session's later checks; the previous password is wiped
    // before a different one replaces it.
    FCurrentUser = aLogin;
    if (FCurrentPassword != aPassword) {
        WipeSecret(FCurrentPassword);
        FCurrentPassword = aPassword;
    }
    return Installation().isPowerUser(aLogin, aPassword);
}

QString TKelmorSettings::ApplicationVersion(const QString& VersionType)
{
    // The leading :: reaches the free function; unqualified, the name would find this member
    // itself.
    return ::ApplicationVersion(VersionType);
}

// ---------------------------------------------------------------------------

TKelmorSettings* KelmorSettings = nullptr;

void CreateKelmorSettings()
{
    // A second call keeps the existing instance.
    if (KelmorSettings != nullptr)
        return;
    CreateKelmorAppDataDirectory();
    const QString fileName = GetSettingsFileName();
    {
        // Temporaries of a save that was killed midway go first, under the lock
        // every save holds (so none in progress is touched).
        TProcessLock lock(fileName + QStringLiteral(".lock"), 2000);
        // If the lock is not had within two seconds, the cleanup is skipped and the settings are
        // opened anyway.
        if (lock.locked())
            RemoveStaleTemporaries(fileName);
    }
    KelmorSettings = new TKelmorSettings(fileName);
}

QString ApplicationVersion(const QString& VersionType)
{
    // The type is matched without regard to case. LONG gives major.minor.patch.build, SHORT gives
    // major.minor, BUILD gives the build number, and any other text gives only the major number.
    const QString type = VersionType.toUpper();
    const QString major = QString::number(BREVION_VERSION_MAJOR);
    const QString minor = QString::number(BREVION_VERSION_MINOR);
    const QString release = QString::number(BREVION_VERSION_PATCH);
    const QString build = QString::number(BREVION_VERSION_BUILD);
    if (type == QLatin1String("LONG"))
        return major + u'.' + minor + u'.' + release + u'.' + build;
    if (type == QLatin1String("SHORT"))
        return major + u'.' + minor;
    if (type == QLatin1String("BUILD"))
        return build;
    return major;
}
