#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

// The technician login without its window: online against the back office
// (WS_GetAllUser), offline against the hash stored at the last online login made
// from this Unix account (in that account's own file: another account's logins
// never count), the authorised pumps of every technician known here, and the
// "CONNECTION" statistic. The login window and `brevion-cli login` drive it. UI thread; the
// back-office calls block.
class TLoginService
{
public:
    enum class TMessageKind
    {
        Warning,
        Error
    };
    enum class TOutcome
    {
        LoggedIn,
        StayOpen
    };

    // A message the window shows in a box with one OK button (the command-line
    // tool prints it). `key` is the translation key ("StrLoginError", ...) whose
    // default French text is `text`; for the back office's own message the key is
    // empty and the text is shown as it comes.
    std::function<void(TMessageKind kind, const QString& key, const QString& text)> OnMessage;

    // The self-update check of the window. `run` false: only its preparation
    // (log line, progress bar, label); true: also the check itself.
    std::function<void(bool run)> OnUpdateCheck;

    // Progress of the update-file step: shown (true) before the downloads and
    // hidden (false) after them.
    std::function<void(bool visible)> OnUpdateFilesProgress;

    // The back-office identifier returned during this object's life; 0 until then.
    qint32 UserId = 0;

    // The statistic detail of the last Login: "NETWORK DETECTED" or "NO NETWORK".
    QString LastDetail;

    // "Se connecter": runs the whole login with the texts typed. `retainLogin` is
    // the state of "Mémoriser les identifiants": it is stored for the previous
    // technician as before, and on success the password goes to the OS credential
    // store (when one answers) or is forgotten there. Errors of the update-file
    // step are not caught (Soap::TSoapError, TFileError): the window shows them
    // and stays open.
    TOutcome Login(const QString& login, const QString& password, bool retainLogin);

    // 0 logged in (and the answer stored in one save), -1 refused by the back
    // office (its message shown), -2 the back office could not be reached, is not
    // configured, answered something unreadable, or the answer could not be
    // saved (LastError says which). `nUserId` receives the identifier on success.
    int WS_GetAllUserAvailableDevice(const QString& aLogin, const QString& aPassword, qint32& nUserId);

    // The update-file step (see UpdateFiles.h) with this object's messages.
    bool WS_GetUpdateFile(const QString& aLogin, const QString& aPassword, qint32 nUserId);

    // Whether pumps are stored for `login` on this workstation.
    static bool isKnowUser(const QString& login);

    // Applies a `ProductList` answer: "login=KELMOR-1;KELMOR-2|other=..." stores
    // each entry's serial numbers, without "KELMOR-", for its login.
    static void StoreProductList(const QString& productList);
    // The entries of a `ProductList` answer: login and serial numbers without "KELMOR-".
    static QList<QPair<QString, QString>> ParseProductList(const QString& productList);

    // Why the last online attempt could not reach the back office (one short
    // line: "Erreur HTTP 302 ...", "Délai dépassé ...", the installation file
    // lacking the host, a settings save that failed); empty otherwise.
    QString LastError;

    // The text shown when the installation file names no back office.
    static QString MissingBackOfficeText();

private:
    void message(TMessageKind kind, const QString& key, const QString& text);
    template <typename Fn> void saveOrSay(Fn&& save);
};
