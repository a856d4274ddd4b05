/*
 * Runs the technician login. A power user is let in at once. Otherwise, with network, the back
 * office's WS_GetAllUser answer is checked and stored and the update files are fetched. When the
 * server cannot be reached (-2), the stored hash of a known technician decides instead. A success
 * records the CONNECTION statistic, the last technician, the account and the remembered password.
 * Settings saves that fail are logged and shown, but only the save of the online answer stops the
 * login.
 */
#include "Login.h"

#include "BackOfficeConfig.h"
#include "FileIo.h"
#include "Installation.h"
#include "Log.h"
#include "MiscCatalog.h"
#include "Settings.h"
#include "UpdateFiles.h"
#include "UsageStats.h"
#include "kelmorWS.h"

#include <QUrl>

namespace {

// Calls CreateKelmorSettings before each use and hands back the global KelmorSettings, so every
// method here reads and writes the same store.
TKelmorSettings& settings()
{
    CreateKelmorSettings();
    return *KelmorSettings;
}

} // namespace

// Only TFileError is caught; any other exception thrown by `save` goes on to the caller.
template <typename Fn> void TLoginService::saveOrSay(Fn&& save)
{
    // An unwritable settings file does not stop the login: the value holds in
    // memory and goes out with the next save that works.
    try {
        save();
    } catch (const TFileError& e) {
        WriteLog(QStringLiteral("Paramètres non enregistrés : %1").arg(e.message()));
        message(TMessageKind::Error, QString(), e.message());
    }
}

// With no OnMessage handler the message goes nowhere, and the login logic behaves the same either
// way.
void TLoginService::message(TMessageKind kind, const QString& key, const QString& text)
{
    if (OnMessage)
        OnMessage(kind, key, text);
}

// A login counts as known as soon as any authorised device text is stored for it, and only then is
// the offline password check tried.
bool TLoginService::isKnowUser(const QString& login)
{
    return !settings().getTechnicianAuthorizedDevices(login).isEmpty();
}

// Entries are split on both '|' and newlines, so "tech1=KELMOR-1;KELMOR-2|tech2=KELMOR-3" gives
// ("tech1", "1;2") and ("tech2", "3"). An entry without '=' or with a blank login is skipped. The
// device part is kept untrimmed, and a repeated login is returned once per entry, in order.
QList<QPair<QString, QString>> TLoginService::ParseProductList(const QString& productList)
{
    QList<QPair<QString, QString>> result;
    QString text = productList;
    text.replace(u'|', u'\n');
    const QStringList entries = text.split(u'\n');
    for (const QString& entry : entries) {
        const qsizetype eq = entry.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString login = entry.left(eq).trimmed();
        if (login.isEmpty())
            continue;
        QString devices = entry.mid(eq + 1);
        devices.remove(QStringLiteral("KELMOR-"), Qt::CaseSensitive);
        result.append({login, devices});
    }
    return result;
}

void TLoginService::StoreProductList(const QString& productList)
{
    for (const auto& [login, devices] : ParseProductList(productList))
        settings().setTechnicianAuthorizedDevices(login, devices);
}

QString TLoginService::MissingBackOfficeText()
{
    return StrTranslate(QStringLiteral("StrNoBackOffice"),
                        QStringLiteral("Le fichier d'installation %1 n'indique pas le serveur (ProductionHost)."))
        .arg(Installation().fileName());
}

// A power user gets 0 at once, without any call and with nUserId left untouched. A service address
// with no host gives -2 before any call is made.
int TLoginService::WS_GetAllUserAvailableDevice(const QString& aLogin, const QString& aPassword, qint32& nUserId)
{
    TKelmorSettings& store = settings();
    if (store.IsPowerUser(aLogin, aPassword))
        return 0;
    LastError.clear();
    if (QUrl(ServiceWebPortAddress(false, URLWS)).host().isEmpty()) {
        LastError = MissingBackOfficeText();
        WriteLog(LastError);
        return -2;
    }
    TWS_GetAllUserResponse answer;
    try {
        TWS_GetUserRequest request;
        request.Header = MakeHeader(0);
        // The login sent is the typed one, followed by ';' and what the store holds as users for
        // it.
        request.Login = aLogin + u';' + store.getUsers(aLogin);
        request.Password = aPassword;
        answer = GetServiceWebPort(false, URLWS)->WS_GetAllUser(request);
    } catch (const Soap::TSoapError& e) {
        LastError = e.message();
        WriteLog(QStringLiteral("Service web injoignable : %1").arg(LastError));
        return -2;
    }
    // A non-200 status is a refusal (-1), so Login does not fall back to the offline check.
    if (answer.Status.Code != 200) {
        const QString text = Soap::BoundedText(answer.Status.Message_);
        WriteLog(QStringLiteral("Connexion refusée par le serveur : %1").arg(text));
        message(TMessageKind::Error, QString(), text);
        return -1;
    }
    // Everything the answer brings is stored in one save; a save that fails is
    // handled like an unreachable server (the offline check decides).
    try {
        store.storeOnlineLogin(aLogin, aPassword, qint32(answer.UserId), ParseProductList(answer.ProductList));
    } catch (const TFileError& e) {
        LastError = e.message();
        WriteLog(QStringLiteral("Connexion non enregistrée : %1").arg(LastError));
        message(TMessageKind::Error, QString(), LastError);
        return -2;
    }
    // nUserId is written only after the answer has been saved, so a failed save leaves the
    // caller's identifier unchanged.
    nUserId = qint32(answer.UserId);
    return 0;
}

bool TLoginService::WS_GetUpdateFile(const QString& aLogin, const QString& aPassword, qint32 nUserId)
{
    TUpdateFiles updater;
    updater.OnMessage = [this](const QString& text) { message(TMessageKind::Error, QString(), text); };
    updater.OnProgress = OnUpdateFilesProgress;
    return updater.Run(aLogin, aPassword, nUserId);
}

TLoginService::TOutcome TLoginService::Login(const QString& login, const QString& password, bool retainLogin)
{
    TKelmorSettings& store = settings();
    WriteLog(QStringLiteral("Login"));
    // The keep-login choice is saved for the technician who logged in last, before the new
    // credentials are checked, and not when they are a power user's.
    if (!store.IsPowerUser(login, password) && !store.getLastTechnician().trimmed().isEmpty())
        saveOrSay([&] { store.setKeepLogin(store.getLastTechnician().trimmed(), retainLogin); });
    if (OnUpdateCheck)
        OnUpdateCheck(true);
    // A power user is logged in without network, statistic, last-technician or remembered-password
    // handling.
    if (store.IsPowerUser(login, password)) {
        saveOrSay([&] { store.setAccountLogin(login); });
        return TOutcome::LoggedIn;
    }

    // result starts at -2 so that having no network at all takes the same offline path as an
    // unreachable server; a -1 refusal skips that path.
    int result = -2;
    LastError.clear();
    if (isConnectToNetwork()) {
        WriteLog(QStringLiteral("Réseau connecté"));
        LastDetail = QStringLiteral("NETWORK DETECTED");
        result = WS_GetAllUserAvailableDevice(login, password, UserId);
        // Errors of the update-file step are not caught here and leave Login without returning an
        // outcome.
        if (result == 0)
            WS_GetUpdateFile(login, password, UserId);
    }
    if (result == -2) {
        WriteLog(QStringLiteral("Réseau déconnecté ou problème réseau (connectivité limitée ?)"));
        LastDetail = QStringLiteral("NO NETWORK");
        if (isKnowUser(login)) {
            WriteLog(QStringLiteral("Utilisateur connu"));
            if (store.checkTechnicianPassword(login, password))
                result = 0;
            else
                message(TMessageKind::Warning, QStringLiteral("StrLoginError"),
                        StrTranslate(QStringLiteral("StrLoginError"),
                                     QStringLiteral("Identifiant ou mot de passe incorrect.")));
        } else {
            WriteLog(QStringLiteral("Utilisateur inconnu"));
            QString text =
                StrTranslate(QStringLiteral("StrNoInternet"),
                             QStringLiteral("Le serveur est injoignable et cet identifiant n'est pas connu "
                                            "sur ce poste : une première connexion en ligne est nécessaire."));
            // The cause the technician or the administrator can act on.
            if (!LastError.isEmpty())
                text += u'\n' + LastError;
            message(TMessageKind::Warning, QStringLiteral("StrNoInternet"), text);
        }
    }
    if (result == 0) {
        try {
            AddStat(UserId, QStringLiteral("CONNECTION"), LastDetail);
        } catch (const TFileError& e) {
            // The line stays pending and goes out with the next one.
            WriteLog(QStringLiteral("Statistique de connexion en attente : %1").arg(e.message()));
        }
        saveOrSay([&] { store.setLastTechnician(login); });
        saveOrSay([&] { store.setAccountLogin(login); });
        // An unticked box must not leave an earlier remembered password behind.
        if (retainLogin)
            store.rememberPassword(login, password);
        else
            store.forgetRememberedPassword(login);
        // The update check itself runs only if the network is still there at this point; otherwise
        // only its preparation runs.
        if (OnUpdateCheck)
            OnUpdateCheck(isConnectToNetwork());
    }
    WriteLog(QStringLiteral("Sortie de connection"));
    return result == 0 ? TOutcome::LoggedIn : TOutcome::StayOpen;
}
