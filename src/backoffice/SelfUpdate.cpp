#include "SelfUpdate.h"

#include "BackOfficeConfig.h"
#include "HttpTransport.h"
#include "Log.h"
#include "Settings.h"
#include "SoapCodec.h"
#include "UpdateFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sodium.h>

namespace {

void log(const QString& line)
{
    if (gLog)
        gLog->LogD(line);
}

QString tag(const QString& page, const char* name)
{
    const QRegularExpression re(QStringLiteral("<%1>(.*?)</%1>").arg(QLatin1String(name)),
                                QRegularExpression::CaseInsensitiveOption |
                                    QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(page);
    if (!m.hasMatch())
        return QString();
    QString v = m.captured(1).trimmed();
    v.replace(QLatin1String("&lt;"), QLatin1String("<"));
    v.replace(QLatin1String("&gt;"), QLatin1String(">"));
    v.replace(QLatin1String("&quot;"), QLatin1String("\""));
    v.replace(QLatin1String("&#39;"), QLatin1String("'"));
    v.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return v;
}

} // namespace

TUpdateInfo ParseUpdatePage(const QByteArray& page)
{
    const QString text = QString::fromUtf8(page);
    TUpdateInfo info;
    info.Product = tag(text, "mxProduct");
    info.Version = tag(text, "mxVersion");
    info.Download = tag(text, "mxDownload");
    info.ClientSideName = tag(text, "mxClientSideName");
    info.RunParameters = tag(text, "mxRunParameters");
    info.Signature = tag(text, "mxSignature");
    info.Redirection = tag(text, "mxRedirection");
    info.Author = tag(text, "mxAuthor");
    info.Email = tag(text, "mxEmail");
    return info;
}

int CompareVersions(const QString& a, const QString& b, bool* ok)
{
    const QStringList pa = a.trimmed().split(u'.');
    const QStringList pb = b.trimmed().split(u'.');
    if (ok)
        *ok = true;
    for (qsizetype i = 0; i < qMax(pa.size(), pb.size()); ++i) {
        bool okA = true, okB = true;
        const qulonglong va = i < pa.size() ? pa[i].toULongLong(&okA) : 0;
        const qulonglong vb = i < pb.size() ? pb[i].toULongLong(&okB) : 0;
        if (!okA || !okB) {
            if (ok)
                *ok = false;
            return 0;
        }
        if (va != vb)
            return va < vb ? -1 : 1;
    }
    return 0;
}

QByteArray BuiltInUpdatePublicKey()
{
    return QByteArray::fromHex(BREVION_UPDATE_PUBLIC_KEY);
}

bool VerifyFileSignature(const QString& fileName, const QByteArray& signature, const QByteArray& publicKey)
{
    if (signature.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    if (sodium_init() < 0)
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    const uchar* data = size > 0 ? file.map(0, size) : nullptr;
    QByteArray fallback;
    if (size > 0 && !data) {
        fallback = file.readAll();
        data = reinterpret_cast<const uchar*>(fallback.constData());
    }
    static const uchar empty = 0;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                       data ? data : &empty, static_cast<unsigned long long>(size),
                                       reinterpret_cast<const unsigned char*>(publicKey.constData())) == 0;
}

void TSelfUpdate::failDownload(const QString& reason, const QString& folder)
{
    LastError = reason;
    log(QStringLiteral("Mise à jour refusée : %1").arg(reason));
    if (!folder.isEmpty())
        QDir(folder).removeRecursively();
    if (OnDownloadError)
        OnDownloadError(reason);
}

void TSelfUpdate::PrepareCheck()
{
    log(QStringLiteral("Vérification de la mise à jour"));
    ProductURL = UpdatePageAddress();
    Version = ApplicationVersion(QStringLiteral("Short"));
}

bool TSelfUpdate::CheckForUpdate()
{
    LastError.clear();
    LastSetup.clear();
    TUpdateInfo info;
    try {
        THttpTransport http;
        http.setMaxBytes(256 * 1024);
        info = ParseUpdatePage(http.get(QUrl(ProductURL)));
    } catch (const Soap::TSoapError& e) {
        LastError = e.message();
        log(QStringLiteral("Page de mise à jour illisible : %1").arg(e.message()));
        return false;
    }
    bool versionOk = false;
    if (info.Version.isEmpty() || CompareVersions(info.Version, Version, &versionOk) <= 0 || !versionOk) {
        if (!info.Version.isEmpty() && versionOk && CompareVersions(info.Version, Version) < 0)
            log(QStringLiteral("Mise à jour ignorée : la version %1 est plus ancienne que %2")
                    .arg(info.Version, Version));
        return false;
    }

    bool mayUpdate = true;
    if (OnUpdateAvailable)
        OnUpdateAvailable(Version, info.Version, mayUpdate);
    if (!mayUpdate)
        return true;

    const QByteArray signature = QByteArray::fromHex(info.Signature.toLatin1());
    const QString name = SafeUpdateFileName(
        info.ClientSideName.isEmpty() ? ExtractUrlFileName(QUrl(info.Download).path()) : info.ClientSideName);
    if (info.Download.isEmpty() || name.isEmpty()) {
        failDownload(QStringLiteral("adresse ou nom du programme d'installation absent ou refusé"), QString());
        return true;
    }
    if (signature.size() != crypto_sign_BYTES) {
        failDownload(QStringLiteral("signature absente ou mal formée"), QString());
        return true;
    }

    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/brevion-update-XXXXXX"));
    if (!folder.isValid()) {
        failDownload(QStringLiteral("dossier temporaire impossible : %1").arg(folder.errorString()), QString());
        return true;
    }
    folder.setAutoRemove(false);
    const QString setup = folder.path() + u'/' + name;
    try {
        THttpTransport http;
        http.setMaxBytes(512LL * 1024 * 1024);
        http.download(QUrl(info.Download), setup, [this](qint64 got, qint64 total) {
            if (OnDownloadProgress)
                OnDownloadProgress(total, got);
        });
    } catch (const Soap::TSoapError& e) {
        failDownload(QStringLiteral("téléchargement impossible : %1").arg(e.message()), folder.path());
        return true;
    }
    if (!VerifyFileSignature(setup, signature, PublicKey)) {
        failDownload(QStringLiteral("signature invalide pour %1").arg(name), folder.path());
        return true;
    }
    log(QStringLiteral("Mise à jour %1 téléchargée et vérifiée").arg(info.Version));
    if (OnAfterDownload)
        OnAfterDownload(setup);
    QFile::setPermissions(setup, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QStringList arguments = QProcess::splitCommand(info.RunParameters);
    const bool started = OnRunSetup ? OnRunSetup(setup, arguments) : QProcess::startDetached(setup, arguments);
    if (!started) {
        failDownload(QStringLiteral("le programme d'installation n'a pas démarré"), folder.path());
        return true;
    }
    LastSetup = setup;
    if (OnTerminate)
        OnTerminate();
    else if (QCoreApplication::instance())
        QCoreApplication::exit(0);
    return true;
}
