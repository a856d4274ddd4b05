#pragma once

#include "FileIo.h"
#include "IniDocument.h"
#include "Paths.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// An INI document in memory, loaded from one file and saved whole by UpdateFile.
// Every value it writes is wrapped between "***" markers (so leading and trailing
// blanks survive a save), and every read unwraps a text of six characters or more
// that begins and ends with "***"; other texts read unchanged. Typed reads and
// writes go through ReadString/WriteString. Not thread-safe: UI thread.
class TCustomMemIniFile
{
public:
    // Loads `fileName` when it exists; otherwise the document starts empty. A
    // symbolic link in its place is never read (the document starts empty).
    // Saves give the file `fileMode` (-1: SharedFileMode()).
    // `folderCheck`, when given, vouches for the file's folder before it is read
    // (create false) or saved (create true: it may create the folder); on false
    // the file is not read, or the save fails with its `error`.
    using TFolderCheck = std::function<bool(bool create, QString* error)>;
    explicit TCustomMemIniFile(const QString& fileName, int fileMode = -1, TFolderCheck folderCheck = {});
    virtual ~TCustomMemIniFile() = default;

    const QString& FileName() const { return FFileName; }

    // The stored text (or `Default` when the key is absent), unwrapped.
    virtual QString ReadString(const QString& Section, const QString& Ident, const QString& Default) const;
    // Stores "***" + Value + "***" in memory, creating section and key when new.
    // Does not save.
    virtual void WriteString(const QString& Section, const QString& Ident, const QString& Value);

    // Decimal (or "0x" hexadecimal) integer; `Default` when absent or not a number.
    int ReadInteger(const QString& Section, const QString& Ident, int Default) const;
    void WriteInteger(const QString& Section, const QString& Ident, int Value);
    // Integer read, any non-zero number being true; written as "0" or "1".
    bool ReadBool(const QString& Section, const QString& Ident, bool Default) const;
    void WriteBool(const QString& Section, const QString& Ident, bool Value);

    bool SectionExists(const QString& Section) const { return FDocument.hasSection(Section); }
    bool ValueExists(const QString& Section, const QString& Ident) const { return FDocument.hasKey(Section, Ident); }
    // Section names in file order.
    QStringList ReadSections() const { return FDocument.sections(); }
    void DeleteKey(const QString& Section, const QString& Ident);

    // Saves the changes made in memory since the last save. Several processes
    // (the program, its background instance, the command-line tool) share the
    // file, so the save is a read-merge-write under the cross-process lock
    // "<file>.lock": the file is read again, this store's changes are applied to
    // it, and the result is written whole (through a temporary file renamed into
    // place) and becomes the store's memory. Another process's sections and keys
    // are thus never lost. The temporary is created with the file's final mode;
    // a link in place of the file is refused. Throws TFileError when the file
    // cannot be locked or written; memory keeps the changes, which go out with
    // the next save.
    void UpdateFile();

    // Saves that may not replace the file (another account's, in a sticky
    // shared folder) rewrite it in place instead, under the same lock.
    void setRewriteInPlace(bool value) { FRewriteInPlace = value; }

    // The document as it would be saved (UTF-8 text, CR LF).
    QString ToText() const { return FDocument.toText(); }

    // The unwrapping rule, for a stored text.
    static QString Unwrap(const QString& stored);

protected:
    TIniDocument FDocument;

private:
    // One change since the last save: a value written (`removed` false) or a key
    // deleted.
    struct TChange
    {
        QString section;
        QString key;
        QString value;
        bool removed = false;
    };

    // The file's content, read without following a link; empty when missing,
    // unreadable or a link (said in the log).
    static QString readText(const QString& fileName);

    QString FFileName;
    int FFileMode;
    TFolderCheck FFolderCheck;
    bool FRewriteInPlace = false;
    QList<TChange> FChanges;
};

// The settings store of the tool: one INI file shared by every user of the
// machine (GetSettingsFileName()). UI thread only. Every named setter saves the
// whole file before it returns and throws TFileError when that save fails (the
// value stays changed in memory).
//
// What decides an offline login and which pumps a technician may use lives
// apart, in the file of the Unix account that logged in online
// (AccountFileName(): "Accounts/<uid>/" beside the shared file, the folder 0700
// and the file 0600, both owned by the account): "PASSWORD" holds an Argon2id
// hash for the offline check, "ID" the back-office identifier and
// "AUTHORIZED_DEVICE" the authorised pumps, in that file's technician sections.
// No other account can change them, and the same keys in the shared file are
// ignored. "Remember my credentials" keeps the password in the OS credential
// store when one answers. The technician identifier and authorised devices are
// scrambled with the installation's scramble key.
class TKelmorSettings : public TCustomMemIniFile
{
public:
    explicit TKelmorSettings(const QString& fileName = GetSettingsFileName());
    ~TKelmorSettings() override;

    // The file of this Unix account that keeps its technicians' offline data, for
    // the shared file `fileName`.
    static QString AccountFileName(const QString& fileName);
    // The folder of AccountFileName(fileName), made 0700 when missing; empty with
    // `error` when it is a link or another account's.
    static QString AccountFolder(const QString& fileName, QString* error);
    // The store on AccountFileName(FileName()).
    TCustomMemIniFile& technicianStore() { return *FAccount; }

    QString getDefaultAddress() const;
    QString getDefaultName() const;
    QString getDefaultRadio() const;
    void setDefaultAddress(const QString& sAddress);
    void setDefaultName(const QString& sName);
    // setDefaultName then setDefaultAddress: two saves, the name first.
    void setDefaultDevice(const QString& sName, const QString& sAddress);
    void setDefaultRadio(const QString& sName);

    // Stores the Argon2id hash of `sPassword` as "PASSWORD" of the login section
    // and saves. Call after a successful online login.
    void setTechnicianPassword(const QString& sLogin, const QString& sPassword);
    // Offline check: whether `sTyped` is the password stored for `sLogin`. A
    // settings file from an older version holding a scrambled password is checked
    // against it and, when it matches, upgraded to a hash at once (the save's
    // failure is then ignored: the check itself succeeded). False when nothing is
    // stored or the password is empty.
    bool checkTechnicianPassword(const QString& sLogin, const QString& sTyped);
    // Whether any password (hash or older scrambled form) is stored for `sLogin`.
    bool hasTechnicianPassword(const QString& sLogin) const;

    // "Remember my credentials": keeps `sPassword` in the OS credential store under
    // the login. Blocks (processing events) at most a few seconds. False when no
    // credential store answers; nothing is then written anywhere.
    bool rememberPassword(const QString& sLogin, const QString& sPassword);
    // The password remembered for `sLogin`, or empty when none (or no store).
    QString rememberedPassword(const QString& sLogin);
    // Removes the remembered password; true when none is left.
    bool forgetRememberedPassword(const QString& sLogin);

    // The identifier and the authorised devices are stored scrambled; a value the
    // scrambling cannot give back unchanged (a character outside U+0020..U+00FF)
    // is not stored: TFileError, logged.
    void setTechnicianId(const QString& sLogin, int nId);
    // -1 when absent or not a number.
    int getTechnicianId(const QString& sLogin) const;
    void setTechnicianAuthorizedDevices(const QString& sLogin, const QString& sDevice);
    QString getTechnicianAuthorizedDevices(const QString& sLogin) const;

    // Writes "GENERAL"/"LAST_LOGIN", saves, then sets UserID to getTechnicianId.
    void setLastTechnician(const QString& sLogin);
    QString getLastTechnician() const;
    // Sets UserID as the last login left it (getTechnicianId of getLastTechnician),
    // writing nothing: for a program that works under the last login without one
    // of its own (the command-line tool). UserID stays as it is when no login is stored.
    void useLastTechnician();

    // The login (technician or power user) that last logged in from this Unix
    // account, online or offline, kept in the account's own file: what the
    // command-line tool's changes to a pump are made by. Saves.
    void setAccountLogin(const QString& sLogin);
    QString getAccountLogin() const;
    // Whether `sLogin` may change the pump of serial `sSerial`: a power-user
    // account of the installation, or a technician of this account whose
    // authorised pumps hold the serial (as the device search compares them).
    bool mayChangePump(const QString& sLogin, const QString& sSerial) const;

    void setKeepLogin(const QString& sLogin, bool bValue);
    bool getKeepLogin(const QString& sLogin) const;

    // Every technician section (one holding a technician key: PASSWORD, ID,
    // AUTHORIZED_DEVICE or KEEP_LOGIN) of this account's file, then of the shared
    // file, except `sLogin` (compared in upper case), each once and followed by
    // ";"; empty when none remain. Other sections (GENERAL, LAST_CLIENT, the
    // window's) are no technicians.
    QString getUsers(const QString& sLogin) const;

    void setLanguage(int nLang);
    int getLanguage() const;

    // Back-office identifier of the current technician: 0 at creation, set by
    // setLastTechnician or useLastTechnician.
    int UserID() const { return FUserID; }
    // The login and password last passed to IsPowerUser (memory only).
    const QString& CurrentUser() const { return FCurrentUser; }
    const QString& CurrentPassword() const { return FCurrentPassword; }

    // Records the pair as the current user and password, then answers whether it
    // is a power-user account of the installation file (none by default).
    bool IsPowerUser(const QString& aLogin, const QString& aPassword);

    // The program version (see the free ApplicationVersion).
    static QString ApplicationVersion(const QString& VersionType);

    // The shift cipher of the stored technician fields over the character codes
    // 32..255 (Sens -1 scrambles, +1 unscrambles). Empty when S or Clef is empty.
    static QString Code(const QString& S, const QString& Clef);
    static QString Decode(const QString& S, const QString& Clef);
    static QChar Trans(QChar Ch1, QChar Ch2, int Sens);

    // What an online login keeps, in one save: the password's hash, the
    // identifier and the authorised pumps of every login of `devicesByLogin`.
    // Every value is checked first: on TFileError nothing of it is stored. They go
    // to this account's file; the same keys left in the shared file by an
    // earlier version are removed from it.
    void storeOnlineLogin(const QString& sLogin, const QString& sPassword, int nId,
                          const QList<QPair<QString, QString>>& devicesByLogin);

private:
    QString scrambleKey() const;
    // Code(value), or TFileError when it would not read back as `value`.
    QString scrambled(const QString& sLogin, const QString& sKey, const QString& value) const;

    // The account file, checked to be this account's before every read and save.
    std::unique_ptr<TCustomMemIniFile> FAccount;
    int FUserID = 0;
    QString FCurrentUser;
    QString FCurrentPassword;
};

// The one settings store; null until CreateKelmorSettings has run.
extern TKelmorSettings* KelmorSettings;

// Creates the "Kelmor/" folder and the store on the settings file, once (later
// calls do nothing). UI thread, before the first window.
void CreateKelmorSettings();

// The program version from the build: "LONG" major.minor.release.build, "SHORT"
// major.minor, "BUILD" build, anything else major (compared in upper case).
QString ApplicationVersion(const QString& VersionType);
