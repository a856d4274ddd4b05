#include "Installation.h"

#include "IniDocument.h"
#include "PasswordHash.h"
#include "Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <algorithm>
#include <memory>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Whether `text` is exactly `length` characters, each accepted by `accept`.
template <typename Accept> bool AllOf(const QString& text, qsizetype length, Accept accept)
{
    return text.size() == length && std::all_of(text.begin(), text.end(), accept);
}

#ifndef Q_OS_WIN
// Root, or the owner of the program's folder (who can replace the program itself
// anyway: a build folder, a portable installation).
bool trustedOwner(uid_t owner)
{
    if (owner == 0)
        return true;
    struct stat program = {};
    return ::stat(QFile::encodeName(GetProgramDirectory()).constData(), &program) == 0 && program.st_uid == owner;
}

// No account but the owner may change the file, nor replace it in its folder.
bool closedToOthers(const struct stat& st, bool folder)
{
    if (!trustedOwner(st.st_uid))
        return false;
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) == 0)
        return true;
    return folder && (st.st_mode & S_ISVTX) != 0;
}
#endif

} // namespace

bool TInstallation::isTrustedFile(const QString& fileName)
{
#ifdef Q_OS_WIN
    Q_UNUSED(fileName);
    return true;
#else
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    struct stat st = {};
    if (::fstat(file.handle(), &st) != 0 || !S_ISREG(st.st_mode) || !closedToOthers(st, false))
        return false;
    const QString real = QFileInfo(fileName).canonicalFilePath();
    struct stat folder = {};
    return !real.isEmpty() && ::stat(QFile::encodeName(QFileInfo(real).absolutePath()).constData(), &folder) == 0 &&
           closedToOthers(folder, true);
#endif
}

TInstallation::TInstallation(const QString& fileName) : FFileName(fileName)
{
    TIniDocument ini;
    FLoaded = ini.load(fileName);

    FProductionHost = ini.value(QStringLiteral("BackOffice"), QStringLiteral("ProductionHost"));
    FDevelopmentHost = ini.value(QStringLiteral("BackOffice"), QStringLiteral("DevelopmentHost"));
    FUpdateHost = ini.value(QStringLiteral("BackOffice"), QStringLiteral("UpdateHost"));
    if (FUpdateHost.isEmpty())
        FUpdateHost = FProductionHost;

    const QString pin = ini.value(QStringLiteral("Bluetooth"), QStringLiteral("PairingPin"));
    if (AllOf(pin, 4, [](QChar c) { return c >= u'0' && c <= u'9'; }))
        FPairingPin = pin;
    else if (!pin.isEmpty())
        FProblems << QStringLiteral("PairingPin ignoré : quatre chiffres attendus");

    for (const QString& entry : ini.value(QStringLiteral("Bluetooth"), QStringLiteral("Simulate")).split(u';'))
        if (!entry.trimmed().isEmpty())
            FSimulate << entry.trimmed();

    // The key only obscures the stored fields of a file every account may read:
    // it is no secret, so the program carries one, and a fleet whose settings were
    // written with another key names it here.
    FScrambleKey = QString::fromLatin1(kBuiltInScrambleKey);
    const QString key = ini.value(QStringLiteral("Security"), QStringLiteral("ScrambleKey"));
    if (AllOf(key, 6, [](QChar c) { return c >= u'A' && c <= u'Z'; }))
        FScrambleKey = key;
    else if (!key.isEmpty())
        FProblems << QStringLiteral(
            "ScrambleKey ignorée : six lettres majuscules attendues (clé du programme utilisée)");

    // Power-user rights come only from a file no technician can write: any account
    // may name a file of its own in BREVION_INSTALLATION_FILE, which then still
    // gives hosts and PIN, never rights.
    const QStringList powerUsers = ini.keys(QStringLiteral("PowerUsers"));
    if (!powerUsers.isEmpty() && !isTrustedFile(fileName)) {
        FProblems << QStringLiteral(
            "Comptes PowerUsers ignorés : le fichier doit appartenir à root (ou au "
            "propriétaire du dossier du programme) et n'être modifiable par aucun autre compte");
        return;
    }
    for (const QString& login : powerUsers) {
        const QString hash = ini.value(QStringLiteral("PowerUsers"), login);
        if (IsPasswordHash(hash))
            FPowerUsers.append({login, hash});
        else
            FProblems << QStringLiteral("Compte %1 ignoré : empreinte Argon2id attendue").arg(login);
    }
}

QStringList TInstallation::powerUserLogins() const
{
    QStringList logins;
    for (const auto& account : FPowerUsers)
        logins << account.first;
    return logins;
}

bool TInstallation::isPowerUser(const QString& login, const QString& password) const
{
    for (const auto& account : FPowerUsers)
        if (account.first.compare(login, Qt::CaseInsensitive) == 0)
            return VerifyPassword(account.second, password);
    return false;
}

namespace {
struct Current
{
    QMutex mutex;
    std::shared_ptr<const TInstallation> installation;
    // Earlier installations stay alive so that references handed out remain valid.
    QList<std::shared_ptr<const TInstallation>> retired;
};

Current& current()
{
    static Current instance;
    return instance;
}
} // namespace

const TInstallation& Installation()
{
    Current& c = current();
    QMutexLocker locker(&c.mutex);
    if (!c.installation)
        c.installation = std::make_shared<const TInstallation>(GetInstallationFileName());
    return *c.installation;
}

void ReloadInstallation(const QString& fileName)
{
    auto fresh = std::make_shared<const TInstallation>(fileName.isEmpty() ? GetInstallationFileName() : fileName);
    Current& c = current();
    QMutexLocker locker(&c.mutex);
    if (c.installation)
        c.retired << c.installation;
    c.installation = std::move(fresh);
}
