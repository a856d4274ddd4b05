/*
 * Chooses, fetches and keeps the update files named by the back office. Name helpers pull a
 * version, and for .enc files a check value after "_", from a file's upper-cased base name by
 * removing a known prefix. decide and newest compare those versions through CompareVersions across
 * the files matching a mask in one folder, optionally only among files a filter accepts.
 * TUpdateFiles::Run asks the web service for a list of addresses and keeps those on the configured
 * update host that have an acceptable name and a known prefix. For each one decide judges newer,
 * it downloads into a temporary folder, checks the content, and only then writes the file into the
 * update folder and records it.
 */
#include "UpdateFiles.h"

#include "BackOfficeConfig.h"
#include "FileIo.h"
#include "HttpTransport.h"
#include "Installation.h"
#include "Log.h"
#include "Paths.h"
#include "SelfUpdate.h"
#include "Settings.h"
#include "UpdateRecord.h"
#include "kelmorWS.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// The first prefix contained in a name gives that name's type in getMastressFileVersion.
const char* const kMattressPrefixes[] = {"VKLM6_MA_AUTO_V", "VKLM6_MA_MAXDV_V", "VKLM6_MA_MAX_V", "VKLM6_MA_DEMO_V",
                                         "VKLM6_CO_AUTO_V"};

// The name is upper-cased so that prefix matching ignores letter case: "x_v1.2.3.enc" gives
// "X_V1.2.3". A name whose only dot is its first character is kept whole.
QString baseName(const QString& sFile)
{
    const QString name = QFileInfo(sFile).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // The extension is what follows the last dot; versions carry dots of their own.
    return (dot > 0 ? name.left(dot) : name).toUpper();
}

// The shared decision: the destination is new and no file of the mask has a
// greater version. Versions compare as dotted numbers (1.10 is newer than 1.9).
// With `counts`, only the files it accepts are compared (and an existing
// destination it does not accept is no reason to skip).
bool decide(const QString& sFile, const QString& mask, const std::function<QString(const QString&)>& version,
            const std::function<bool(const QString& path)>& counts = {})
{
    // With a filter, the destination counts as present only if the filter accepts it, so an
    // unaccepted file of that name does not stop the download.
    if (counts ? counts(sFile) : QFileInfo::exists(sFile))
        return false;
    const QString newVersion = version(sFile).trimmed();
    QStringList files;
    getFileList(files, QFileInfo(sFile).absolutePath() + u'/' + mask);
    if (counts) {
        const QString dir = QFileInfo(sFile).absolutePath() + u'/';
        files.removeIf([&](const QString& f) { return !counts(dir + f); });
    }
    // With no comparable file there is nothing newer, so the file is wanted.
    if (files.isEmpty())
        return true;
    bool ok = false;
    // Comparing the version with itself serves only to fill `ok`, which tests that the new version
    // parses; a version that does not parse is never wanted.
    CompareVersions(newVersion, newVersion, &ok);
    if (!ok)
        return false;
    // Any file whose version is greater, or does not parse, blocks the download. An equal version
    // does not block, so 1.2 with a different check value suffix is still fetched when its own
    // name is absent.
    for (const QString& f : files) {
        if (CompareVersions(version(f).trimmed(), newVersion, &ok) > 0 || !ok)
            return false;
    }
    return true;
}

// Returns a bare file name, not a path, or empty when no version parses. getFileList sorts by name
// and only a strictly greater version replaces the current best, so on a tie the earlier name
// stays. The filter receives full paths.
QString newest(const QString& folder, const QString& mask, const std::function<QString(const QString&)>& version,
               QString* newestVersion, const std::function<bool(const QString& path)>& counts)
{
    QStringList files;
    getFileList(files, QDir(folder).absolutePath() + u'/' + mask);
    if (counts)
        files.removeIf([&](const QString& f) { return !counts(QDir(folder).absoluteFilePath(f)); });
    QString best;
    QString bestVersion;
    for (const QString& f : files) {
        const QString v = version(f).trimmed();
        bool ok = false;
        CompareVersions(v, v, &ok);
        if (!ok)
            continue;
        if (best.isEmpty() || CompareVersions(v, bestVersion) > 0) {
            best = f;
            bestVersion = v;
        }
    }
    if (newestVersion)
        *newestVersion = bestVersion;
    return best;
}

} // namespace

// ".../a/b.enc" gives "b.enc"; a query string stays in the name, e.g. "b.enc?x=1", which
// SafeUpdateFileName then refuses for its '?'.
QString ExtractUrlFileName(const QString& AUrl)
{
    const qsizetype slash = AUrl.lastIndexOf(u'/');
    return slash < 0 ? AUrl : AUrl.mid(slash + 1);
}

// Returns the name unchanged when acceptable, else empty. It refuses separators and characters
// some file systems forbid, names made only of dots, runs of dots, leading or trailing dots and
// trailing spaces, and device names with or without an extension, such as "con.txt".
QString SafeUpdateFileName(const QString& name)
{
    if (name.isEmpty() || name.size() > 255 || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    for (const QChar c : name)
        if (c.unicode() < 32 || c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' || c == u'"' ||
            c == u'<' || c == u'>' || c == u'|' || c.unicode() == 127)
            return QString();
    if (name.startsWith(u'.') || name.endsWith(u'.') || name.endsWith(u' ') || name.contains(QLatin1String("..")))
        return QString();
    static const QRegularExpression reserved(QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9])(\\..*)?$"),
                                             QRegularExpression::CaseInsensitiveOption);
    // The name is trimmed first, so a leading space cannot hide a device name: " NUL" is still
    // refused.
    if (reserved.match(name.trimmed()).hasMatch())
        return QString();
    return name;
}

// The prefix followed by "1.2.3_AB12.enc" gives "1.2.3". Every occurrence of the prefix is
// removed, not only a leading one.
QString getUpdateFileVersion(const QString& sFile)
{
    // A check value may follow the version after "_" (getUpdateFileCRC): the
    // version ends there, so that such names still compare.
    return baseName(sFile).remove(QStringLiteral("KELMOR6_V")).section(u'_', 0, 0);
}

// Everything left after removing the prefix is the version: the prefix followed by "2.1.csv" gives
// "2.1".
QString getParamFileVersion(const QString& sFile)
{
    return baseName(sFile).remove(QStringLiteral("VKLM6_POMPE_AUTO_V"));
}

// sType is written only when a prefix matches, so callers pass it empty and test it afterwards; an
// unmatched name gives an empty version.
QString getMastressFileVersion(const QString& sFile, QString& sType)
{
    const QString name = baseName(sFile);
    for (const char* prefix : kMattressPrefixes) {
        const QString p = QString::fromLatin1(prefix);
        if (name.contains(p)) {
            sType = p;
            return QString(name).remove(p);
        }
    }
    return QString();
}

// 9 is the length of the searched prefix, so `rest` starts after it. With no "_", the whole rest,
// version included, comes back; the result is capped at 255 characters.
QString getUpdateFileCRC(const QString& sFile)
{
    const QString name = baseName(sFile);
    const qsizetype at = name.indexOf(QLatin1String("KELMOR6_V"));
    const QString rest = at < 0 ? name : name.mid(at + 9);
    const qsizetype underscore = rest.indexOf(u'_');
    return (underscore < 0 ? rest : rest.mid(underscore + 1)).left(255);
}

// Lists names only, sorted by name, hidden and system files included. The mask's last segment is
// the wildcard, and its directory is the folder listed.
void getFileList(QStringList& iList, const QString& sMask)
{
    iList.clear();
    const QFileInfo mask(sMask);
    QDir dir(mask.absolutePath());
    iList = dir.entryList({mask.fileName()}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

bool CheckNewUpdateFile(const QString& sFile)
{
    return decide(sFile, QStringLiteral("*.enc"), getUpdateFileVersion);
}

bool CheckNewCompressorUpdateFile(const QString& sFile)
{
    return decide(sFile, QStringLiteral("VKLM6_POMPE*.csv"), getParamFileVersion);
}

// The type in the destination name narrows the mask. Files of another type get an empty version,
// so they are never compared as if they were the same kind; an unknown type is never wanted.
bool CheckNewMastressUpdateFile(const QString& sFile, const FileFilter& counts)
{
    QString type;
    getMastressFileVersion(sFile, type);
    if (type.isEmpty())
        return false;
    return decide(
        sFile, type + QStringLiteral("*.csv"),
        [type](const QString& f) {
            QString t;
            const QString v = getMastressFileVersion(f, t);
            return t == type ? v : QString();
        },
        counts);
}

QString NewestFirmwareFile(const QString& folder, QString* version, const FileFilter& counts)
{
    return newest(folder, QStringLiteral("KELMOR6_V*.enc"), getUpdateFileVersion, version, counts);
}

QString NewestCompressorFile(const QString& folder, QString* version, const FileFilter& counts)
{
    return newest(folder, QStringLiteral("VKLM6_POMPE_AUTO_V*.csv"), getParamFileVersion, version, counts);
}

QString NewestMattressFile(const QString& folder, const QString& prefix, QString* version, const FileFilter& counts)
{
    // Upper-cased to match the type that getMastressFileVersion takes from an upper-cased base
    // name.
    const QString type = prefix.toUpper();
    return newest(
        folder, type + QStringLiteral("*.csv"),
        [type](const QString& f) {
            QString t;
            const QString v = getMastressFileVersion(f, t);
            return t == type ? v : QString();
        },
        version, counts);
}

// The size cap is set before the transfer starts.
void DownloadFile(const QString& sUrl, const QString& sDestinationFile)
{
    THttpTransport http;
    http.setMaxBytes(THttpTransport::kDownloadMaxBytes);
    http.download(QUrl(sUrl), sDestinationFile);
}

// Downloaded and Skipped are cleared so they describe this pass only. false means the service
// answered a status other than 200, whose bounded message went to OnMessage; true means the list
// was processed, even if every address was skipped.
bool TUpdateFiles::Run(const QString& aLogin, const QString& aPassword, qint32 nUserId)
{
    Downloaded.clear();
    Skipped.clear();
    CreateKelmorSettings();
    TWS_GetUpdateFileRequest request;
    request.Header = MakeHeader(nUserId);
    request.Login = aLogin + u';' + KelmorSettings->getUsers(aLogin);
    request.Password = aPassword;
    const TWS_GetUpdateFileResponse answer = GetServiceWebPort(false, URLWS)->WS_GetUpdateFile(request);
    if (answer.Status.Code != 200) {
        if (OnMessage)
            OnMessage(Soap::BoundedText(answer.Status.Message_));
        return false;
    }
    QString urls = answer.URLs;
    // '|' and line breaks both separate addresses, and blank entries are dropped.
    urls.replace(u'|', u'\n');
    QStringList addresses;
    // Addresses reach the log and the terminal: bounded, control characters escaped.
    for (const QString& line : urls.split(u'\n'))
        if (!line.trimmed().isEmpty())
            addresses << Soap::BoundedText(line.trimmed(), 2000);

    if (OnProgress)
        OnProgress(true);
    // THide holds a reference to OnProgress and calls it with false from its destructor, so the
    // progress display is hidden on every return and also when a download or file error throws.
    struct THide
    {
        const std::function<void(bool)>& fn;
        ~THide()
        {
            if (fn)
                fn(false);
        }
    } hide{OnProgress};

    const QString folder = GetUpdateAppDataDirectory();
    // Files come only from the configured update host, over the scheme the
    // installation file gives it (HTTPS unless it writes "http://").
    const QUrl updateHost(HostBase(Installation().updateHost()));
    // Only what this account downloaded and recorded counts: a file another
    // account put in the shared folder neither blocks a download nor is kept.
    const auto recorded = [](const QString& path) { return IsRecordedUpdateFile(path); };
    // Counts the downloads started, including files later refused by their check value, against
    // kMaxDownloadsPerPass.
    int fetched = 0;
    for (QString address : addresses) {
        // An address without a scheme is reached over HTTPS, like the back office.
        if (!address.contains(QLatin1String("://")))
            address.prepend(QLatin1String("https://"));
        const QUrl url(address);
        // Scheme, host and effective port must all match, with a missing port counted as 80 for
        // http and 443 otherwise. An address without a port therefore matches an https update host
        // written with :443. An empty update host skips every address.
        if (updateHost.isEmpty() || url.scheme().compare(updateHost.scheme(), Qt::CaseInsensitive) != 0 ||
            url.host().compare(updateHost.host(), Qt::CaseInsensitive) != 0 ||
            url.port(url.scheme().toLower() == QLatin1String("http") ? 80 : 443) !=
                updateHost.port(updateHost.scheme().toLower() == QLatin1String("http") ? 80 : 443)) {
            WriteLog(QStringLiteral("Fichier de mise à jour ignoré (hors du site de mise à jour %1) : %2")
                         .arg(updateHost.toDisplayString(), address));
            Skipped << address;
            continue;
        }
        const QString name = SafeUpdateFileName(ExtractUrlFileName(address));
        if (name.isEmpty()) {
            WriteLog(QStringLiteral("Fichier de mise à jour ignoré (nom refusé) : %1").arg(address));
            Skipped << address;
            continue;
        }
        const QString destination = folder + name;
        // The type comes from the whole upper-cased address, path included, and the .enc test is
        // tried first.
        const QString upper = address.toUpper();
        bool wanted = false;
        if (upper.contains(QLatin1String("KELMOR6_")))
            wanted = decide(destination, QStringLiteral("*.enc"), getUpdateFileVersion, recorded);
        else if (upper.contains(QLatin1String("VKLM6_POMPE")))
            wanted = decide(destination, QStringLiteral("VKLM6_POMPE*.csv"), getParamFileVersion, recorded);
        else if (upper.contains(QLatin1String("VKLM6_MA_")) || upper.contains(QLatin1String("VKLM6_CO_")))
            wanted = CheckNewMastressUpdateFile(destination, recorded);
        else {
            WriteLog(QStringLiteral("Fichier de mise à jour ignoré (type inconnu) : %1").arg(address));
            Skipped << address;
            continue;
        }
        if (!wanted)
            continue;
        // A list gone wild must not fill the disk nor hold the login for ever.
        if (fetched >= kMaxDownloadsPerPass) {
            WriteLog(QStringLiteral("Fichier de mise à jour ignoré (plus de %1 téléchargements) : %2")
                         .arg(kMaxDownloadsPerPass)
                         .arg(address));
            Skipped << address;
            continue;
        }
        ++fetched;
        WriteLog(QStringLiteral("Téléchargement de %1").arg(address));
        // Fetched into a private folder first: the file reaches the update folder
        // only once whole and checked, and is recorded with what was written.
        QTemporaryDir scratch;
        // Failing to create the scratch folder throws and ends the pass; THide still hides the
        // progress display.
        if (!scratch.isValid())
            throw TFileError(QStringLiteral("Dossier temporaire impossible : %1").arg(scratch.errorString()),
                             scratch.path());
        // `scratch` removes its folder when it goes out of scope at the end of each iteration,
        // including after a refused file.
        const QString fetchedFile = scratch.filePath(name);
        DownloadFile(address, fetchedFile);
        // The file is read back from disk, so the check, the comparison and the final write all
        // use the bytes actually received.
        const QByteArray content = ReadWholeFile(fetchedFile);
        QString why;
        if (!UpdateFileMatchesCheckValue(name, content, &why)) {
            WriteLog(QStringLiteral("Fichier de mise à jour refusé (%1) : %2").arg(why, address));
            Skipped << address;
            continue;
        }
        // Another account may have fetched the very same file: in the sticky
        // update folder only its owner may replace it, and there is no need to.
        QByteArray present;
        // Writes only when the destination cannot be read without following a link, or when it
        // differs. Identical bytes already in place are left alone but are still recorded for this
        // account.
        if (!ReadFileNoFollow(destination, present, nullptr) || present != content)
            WriteWholeFile(destination, content);
        RecordUpdateFile(name, content);
        Downloaded << name;
    }
    return true;
}
