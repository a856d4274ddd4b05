#include "Login.h"

#include "BackOfficeConfig.h"
#include "Log.h"
#include "MiscCatalog.h"
#include "Settings.h"
#include "UpdateFiles.h"
#include "UsageStats.h"
#include "kelmorWS.h"

namespace {

void log(const QString& line)
{
    if (gLog)
        gLog->LogD(line);
}

TKelmorSettings& settings()
{
    CreateKelmorSettings();
    return *KelmorSettings;
}

} // namespace

void TLoginService::message(TMessageKind kind, const QString& key, const QString& text)
{
    if (OnMessage)
        OnMessage(kind, key, text);
}

bool TLoginService::isKnowUser(const QString& login)
{
    return !settings().getTechnicianAuthorizedDevices(login).isEmpty();
}

void TLoginService::StoreProductList(const QString& productList)
{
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
        settings().setTechnicianAuthorizedDevices(login, devices);
    }
}

int TLoginService::WS_GetAllUserAvailableDevice(const QString& aLogin, const QString& aPassword, qint32& nUserId)
{
    TKelmorSettings& store = settings();
    if (store.IsPowerUser(aLogin, aPassword))
        return 0;
    TWS_GetAllUserResponse answer;
    try {
        TWS_GetUserRequest request;
        request.Header = MakeHeader(0);
        request.Login = aLogin + u';' + store.getUsers(aLogin);
        request.Password = aPassword;
        answer = GetServiceWebPort(false, URLWS)->WS_GetAllUser(request);
    } catch (const Soap::TSoapError& e) {
        log(QStringLiteral("Service web injoignable : %1").arg(e.message()));
        return -2;
    }
    if (answer.Status.Code != 200) {
        message(TMessageKind::Error, QString(), answer.Status.Message_);
        return -1;
    }
    nUserId = qint32(answer.UserId);
    StoreProductList(answer.ProductList);
    store.setTechnicianPassword(aLogin, aPassword);
    store.setTechnicianId(aLogin, nUserId);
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
    log(QStringLiteral("Login"));
    if (!store.IsPowerUser(login, password) && !store.getLastTechnician().trimmed().isEmpty())
        store.setKeepLogin(store.getLastTechnician().trimmed(), retainLogin);
    if (OnUpdateCheck)
        OnUpdateCheck(true);
    if (store.IsPowerUser(login, password))
        return TOutcome::LoggedIn;

    int result = -2;
    if (isConnectToNetwork()) {
        log(QStringLiteral("Réseau connecté"));
        LastDetail = QStringLiteral("NETWORK DETECTED");
        result = WS_GetAllUserAvailableDevice(login, password, UserId);
        if (result == 0)
            WS_GetUpdateFile(login, password, UserId);
    }
    if (result == -2) {
        log(QStringLiteral("Réseau déconnecté ou problème réseau (connectivité limitée ?)"));
        LastDetail = QStringLiteral("NO NETWORK");
        if (isKnowUser(login)) {
            log(QStringLiteral("Utilisateur connu"));
            if (store.checkTechnicianPassword(login, password))
                result = 0;
            else
                message(TMessageKind::Warning, QStringLiteral("StrLoginError"),
                        StrTranslate(QStringLiteral("StrLoginError"),
                                     QStringLiteral("Identifiant ou mot de passe incorrect.")));
        } else {
            log(QStringLiteral("Utilisateur inconnu"));
            message(TMessageKind::Warning, QStringLiteral("StrNoInternet"),
                    StrTranslate(QStringLiteral("StrNoInternet"),
                                 QStringLiteral("Le serveur est injoignable et cet identifiant n'est pas connu sur ce "
                                                "poste : une première connexion en ligne est nécessaire.")));
        }
    }
    if (result == 0) {
        AddStat(UserId, QStringLiteral("CONNECTION"), LastDetail);
        if (!store.IsPowerUser(login, password))
            store.setLastTechnician(login);
        // An unticked box must not leave an earlier remembered password behind.
        if (retainLogin)
            store.rememberPassword(login, password);
        else
            store.forgetRememberedPassword(login);
        if (OnUpdateCheck)
            OnUpdateCheck(isConnectToNetwork());
    }
    log(QStringLiteral("Sortie de connection"));
    return result == 0 ? TOutcome::LoggedIn : TOutcome::StayOpen;
}
