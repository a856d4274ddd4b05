/*
 * Checks for a newer build of the program and installs it. The update page is fetched and its mx
 * tags read, and the base64 manifest is trusted only after its Ed25519 signature verifies against
 * PublicKey. Its version must also be strictly newer than Version. Once OnUpdateAvailable allows
 * it, the setup is downloaded into a kept temporary folder, checked against the manifest's size
 * and SHA-256, made owner-executable and started with the manifest's parameters, and then the
 * application ends. PrepareCheck fills ProductURL and Version before a check, and each failure
 * after the signature step goes through failDownload.
 */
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
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sodium.h>

namespace {

// The pattern is lazy and spans lines, so the first <name>...</name> pair wins whatever its letter
// case; a missing tag gives an empty string.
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
    // &amp; is decoded last so that "&amp;lt;" becomes the text "&lt;" and not "<".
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
    // fromBase64 reports no error on bad input, so a damaged manifest only shows up later as a
    // signature that does not verify.
    info.Manifest = QByteArray::fromBase64(tag(text, "mxManifest").toLatin1());
    info.Redirection = tag(text, "mxRedirection");
    info.Author = tag(text, "mxAuthor");
    info.Email = tag(text, "mxEmail");
    return info;
}

int CompareVersions(const QString& a, const QString& b, bool* ok)
{
    static const QRegularExpression part(QStringLiteral("^[0-9]{1,9}$"));
    const QStringList pa = a.split(u'.');
    const QStringList pb = b.split(u'.');
    if (ok)
        *ok = true;
    // Every part of both strings is checked before any comparison, so "1.2" against "1.x" is
    // invalid as a whole even though the first parts already differ.
    for (const QString& p : pa + pb) {
        if (!part.match(p).hasMatch()) {
            if (ok)
                *ok = false;
            return 0;
        }
    }
    // Missing parts count as 0: "2" against "2.0" gives 0, and "1.10" against "1.9" compares 10
    // with 9 and gives 1. At most nine digits keep each part well inside qulonglong.
    for (qsizetype i = 0; i < qMax(pa.size(), pb.size()); ++i) {
        const qulonglong va = i < pa.size() ? pa[i].toULongLong() : 0;
        const qulonglong vb = i < pb.size() ? pb[i].toULongLong() : 0;
        if (va != vb)
            return va < vb ? -1 : 1;
    }
    return 0;
}

QByteArray BuiltInUpdatePublicKey()
{
    return QByteArray::fromHex(BREVION_UPDATE_PUBLIC_KEY);
}

bool SelfUpdateEnabled()
{
    // Any key whose decoded length is not the Ed25519 public-key size turns self-update off.
    return BuiltInUpdatePublicKey().size() == crypto_sign_PUBLICKEYBYTES;
}

QString SelfUpdateStatusText()
{
    return SelfUpdateEnabled() ? QStringLiteral("self-update: on (release key built in)")
                               : QStringLiteral("self-update: off (built without a release key)");
}

// Lines are split on '\n' with any '\r' removed, and blank lines are skipped. A line without '=',
// a line with an empty key, or a key given twice rejects the whole manifest. Unknown keys are
// ignored but still count as duplicates.
bool ParseUpdateManifest(const QByteArray& text, TUpdateManifest* manifest)
{
    TUpdateManifest m;
    QStringList seen;
    for (const QByteArray& raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw).remove(u'\r');
        if (line.isEmpty())
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            return false;
        const QString key = line.left(eq);
        const QString value = line.mid(eq + 1);
        if (seen.contains(key))
            return false;
        seen << key;
        bool ok = true;
        if (key == QLatin1String("name"))
            m.Name = value;
        else if (key == QLatin1String("version"))
            m.Version = value;
        else if (key == QLatin1String("size"))
            m.Size = value.toLongLong(&ok);
        else if (key == QLatin1String("sha256"))
            m.Sha256 = QByteArray::fromHex(value.toLatin1());
        else if (key == QLatin1String("parameters"))
            m.Parameters = value;
        // ok stays true for every key but size, so only an unreadable size number fails here.
        if (!ok)
            return false;
    }
    // The version is checked by comparing it with itself, which tests only that each part has one
    // to nine digits. Size stays -1 when its key is absent. A sha256 that does not decode to 32
    // bytes fails the length test. The parameters key must be present but may be empty.
    bool versionOk = false;
    CompareVersions(m.Version, m.Version, &versionOk);
    if (m.Name.isEmpty() || !versionOk || m.Size < 0 || m.Sha256.size() != crypto_hash_sha256_BYTES ||
        !seen.contains(QLatin1String("parameters")))
        return false;
    *manifest = m;
    return true;
}

QByteArray FormatUpdateManifest(const TUpdateManifest& m)
{
    // The five keys are written in a fixed order with a lowercase hex hash and a final newline, so
    // for fields without line breaks ParseUpdateManifest reads the same values back.
    return QStringLiteral("name=%1\nversion=%2\nsize=%3\nsha256=%4\nparameters=%5\n")
        .arg(m.Name, m.Version)
        .arg(m.Size)
        .arg(QString::fromLatin1(m.Sha256.toHex()), m.Parameters)
        .toUtf8();
}

bool VerifySignature(const QByteArray& data, const QByteArray& signature, const QByteArray& publicKey)
{
    // Wrong lengths are refused before libsodium is used; sodium_init may be called repeatedly and
    // is negative only when initialisation fails.
    if (signature.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    if (sodium_init() < 0)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                       reinterpret_cast<const unsigned char*>(data.constData()),
                                       static_cast<unsigned long long>(data.size()),
                                       reinterpret_cast<const unsigned char*>(publicKey.constData())) == 0;
}

namespace {
// SHA-256 of a whole file; empty when it cannot be read.
QByteArray fileSha256(const QString& fileName)
{
    // The file is hashed in 64 KiB chunks so a large setup is never held whole in memory. A read
    // error gives an empty digest, which never equals a 32-byte manifest hash.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || sodium_init() < 0)
        return QByteArray();
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(1 << 16);
        if (chunk.isEmpty() && file.error() != QFileDevice::NoError)
            return QByteArray();
        crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(chunk.constData()),
                                  static_cast<unsigned long long>(chunk.size()));
    }
    QByteArray digest(crypto_hash_sha256_BYTES, '\0');
    crypto_hash_sha256_final(&state, reinterpret_cast<unsigned char*>(digest.data()));
    return digest;
}
} // namespace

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
    // The file is memory-mapped when possible and read whole otherwise. An empty file has no
    // mapping, so a one-byte placeholder pointer is passed with length 0.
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
    WriteLog(QStringLiteral("Mise à jour refusée : %1").arg(reason));
    // An empty folder means nothing was downloaded yet, so nothing is removed.
    if (!folder.isEmpty())
        QDir(folder).removeRecursively();
    if (OnDownloadError)
        OnDownloadError(reason);
}

void TSelfUpdate::PrepareCheck()
{
    WriteLog(QStringLiteral("Vérification de la mise à jour"));
    ProductURL = UpdatePageAddress();
    Version = ApplicationVersion(QStringLiteral("Short"));
}

bool TSelfUpdate::CheckForUpdate()
{
    // Both results are reset so that a check ending early never reports an earlier run's reason or
    // setup.
    LastError.clear();
    LastSetup.clear();
    if (PublicKey.size() != crypto_sign_PUBLICKEYBYTES) {
        LastError = QStringLiteral("mise à jour automatique désactivée : programme construit sans clé de publication");
        WriteLog(QStringLiteral("Mise à jour automatique désactivée : programme construit sans clé de publication"));
        return false;
    }
    TUpdateInfo info;
    try {
        THttpTransport http;
        // The update page is capped at 256 KiB.
        http.setMaxBytes(256 * 1024);
        info = ParseUpdatePage(http.get(QUrl(ProductURL)));
    } catch (const Soap::TSoapError& e) {
        LastError = e.message();
        WriteLog(QStringLiteral("Page de mise à jour illisible : %1").arg(e.message()));
        return false;
    }
    // A page with neither a version nor a manifest counts as no update, and no error is recorded.
    if (info.Version.isEmpty() && info.Manifest.isEmpty())
        return false;

    // Nothing of the page is believed before its manifest's signature verifies.
    TUpdateManifest manifest;
    // The signature arrives as hex; anything that does not decode to 64 bytes is refused by
    // VerifySignature.
    if (!VerifySignature(info.Manifest, QByteArray::fromHex(info.Signature.toLatin1()), PublicKey)) {
        failDownload(QStringLiteral("signature du manifeste absente ou invalide"), QString());
        return false;
    }
    if (!ParseUpdateManifest(info.Manifest, &manifest)) {
        failDownload(QStringLiteral("manifeste signé illisible"), QString());
        return false;
    }
    bool versionOk = false;
    const int newer = CompareVersions(manifest.Version, Version, &versionOk);
    // Only a strictly newer manifest version goes on. An equal, older or unreadable version
    // returns false and records no LastError.
    if (!versionOk || newer <= 0) {
        if (versionOk)
            WriteLog(QStringLiteral("Mise à jour ignorée : la version %1 n'est pas plus récente que %2")
                         .arg(manifest.Version, Version));
        else
            WriteLog(QStringLiteral("Mise à jour ignorée : version \"%1\" illisible").arg(manifest.Version));
        return false;
    }

    bool mayUpdate = true;
    if (OnUpdateAvailable)
        OnUpdateAvailable(Version, manifest.Version, mayUpdate);
    // A declined update still counts as offered, so true is returned.
    if (!mayUpdate)
        return true;

    const QString name = SafeUpdateFileName(manifest.Name);
    if (info.Download.isEmpty() || name.isEmpty()) {
        failDownload(QStringLiteral("adresse ou nom du programme d'installation absent ou refusé"), QString());
        return true;
    }

    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/brevion-update-XXXXXX"));
    if (!folder.isValid()) {
        failDownload(QStringLiteral("dossier temporaire impossible : %1").arg(folder.errorString()), QString());
        return true;
    }
    // Auto-removal is turned off because the setup runs detached from this folder after the
    // QTemporaryDir goes out of scope; on failure, failDownload removes the folder itself.
    folder.setAutoRemove(false);
    const QString setup = folder.path() + u'/' + name;
    try {
        THttpTransport http;
        // The transfer is capped at the manifest's size (at least one byte), and the file's exact
        // size and SHA-256 are still compared afterwards.
        http.setMaxBytes(qMax<qint64>(manifest.Size, 1));
        // The transport's (got, total) progress is passed on in the handler's (total, downloaded)
        // order.
        http.download(QUrl(info.Download), setup, [this](qint64 got, qint64 total) {
            if (OnDownloadProgress)
                OnDownloadProgress(total, got);
        });
    } catch (const Soap::TSoapError& e) {
        failDownload(QStringLiteral("téléchargement impossible : %1").arg(e.message()), folder.path());
        return true;
    }
    if (QFileInfo(setup).size() != manifest.Size || fileSha256(setup) != manifest.Sha256) {
        failDownload(QStringLiteral("%1 ne correspond pas au manifeste signé (taille ou empreinte)").arg(name),
                     folder.path());
        return true;
    }
    WriteLog(QStringLiteral("Mise à jour %1 téléchargée et vérifiée").arg(manifest.Version));
    if (OnAfterDownload)
        OnAfterDownload(setup);
    // Permissions are set to owner read, write and execute only, replacing whatever the download
    // left.
    QFile::setPermissions(setup, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The parameters are split like a shell command line, so quoted arguments stay whole.
    const QStringList arguments = QProcess::splitCommand(manifest.Parameters);
    const bool started = OnRunSetup ? OnRunSetup(setup, arguments) : QProcess::startDetached(setup, arguments);
    if (!started) {
        failDownload(QStringLiteral("le programme d'installation n'a pas démarré"), folder.path());
        return true;
    }
    // LastSetup is set only once the setup has started. Without OnTerminate, the program exits
    // only if an application object exists.
    LastSetup = setup;
    if (OnTerminate)
        OnTerminate();
    else if (QCoreApplication::instance())
        QCoreApplication::exit(0);
    return true;
}
