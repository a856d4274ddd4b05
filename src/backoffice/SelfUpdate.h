#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// The tool's own update. The update information page carries "mx..." tags:
// mxVersion, mxDownload (the setup's address), mxClientSideName,
// mxRunParameters, mxManifest (base64 of the signed manifest), mxSignature (the
// manifest's Ed25519 signature, hexadecimal), mxProduct, mxAuthor, mxEmail,
// mxRedirection. Only the manifest is trusted: its name, version, size, SHA-256
// and run parameters are what counts, the page's own version and parameters are
// not. A manifest whose signature does not verify against the public key built
// into the program, or whose version is not strictly newer than the running one,
// is not offered. An accepted setup is downloaded into a fresh private folder
// (capped at the manifest's size), checked against the manifest's size and hash,
// and only then run with the manifest's parameters; the program then ends. Any
// failure runs nothing, deletes the download and is logged with its reason. A
// build without a release key has self-update off. UI thread; blocking.

struct TUpdateInfo
{
    QString Product;
    QString Version;
    QString Download;
    QString ClientSideName;
    QString RunParameters;
    QString Signature;   // hexadecimal, of the manifest
    QByteArray Manifest; // decoded from base64
    QString Redirection;
    QString Author;
    QString Email;
};

// Reads the tags of an update page (text between <mxTag> and </mxTag>, HTML
// entities &lt; &gt; &amp; &quot; &#39; decoded, surrounding blanks trimmed).
TUpdateInfo ParseUpdatePage(const QByteArray& page);

// Compares dotted versions number by number ("1.10" > "1.9"; missing parts are
// 0). Answers <0, 0 or >0; a part that is not one to nine decimal digits ("0x",
// "+1", " 2", "") makes the comparison invalid: `ok` (when given) is then false
// and the answer 0.
int CompareVersions(const QString& a, const QString& b, bool* ok = nullptr);

// The public key self-updates are checked against (32 bytes), fixed at build
// time; empty when the program was built without a release key (self-update off).
QByteArray BuiltInUpdatePublicKey();
// Whether this build can update itself, and the line `--version` prints about it.
bool SelfUpdateEnabled();
QString SelfUpdateStatusText();

// The signed description of one setup: "key=value" lines (name, version, size,
// sha256, parameters), UTF-8.
struct TUpdateManifest
{
    QString Name;
    QString Version;
    qint64 Size = -1;
    QByteArray Sha256; // 32 bytes
    QString Parameters;
};
// Reads a manifest; false when a field is missing or malformed.
bool ParseUpdateManifest(const QByteArray& text, TUpdateManifest* manifest);
// The manifest text for these fields (what scripts/make-release-key.sh signs).
QByteArray FormatUpdateManifest(const TUpdateManifest& manifest);
// Whether `signature` (64 bytes) is a valid Ed25519 signature of `data`.
bool VerifySignature(const QByteArray& data, const QByteArray& signature, const QByteArray& publicKey);

// Whether `signature` (64 bytes) is a valid Ed25519 signature of the file's
// whole content for `publicKey` (32 bytes).
bool VerifyFileSignature(const QString& fileName, const QByteArray& signature, const QByteArray& publicKey);

class TSelfUpdate
{
public:
    // The four events of the window. `mayUpdate` starts true; leaving it true
    // accepts the update.
    std::function<void(const QString& currentVersion, const QString& newVersion, bool& mayUpdate)> OnUpdateAvailable;
    std::function<void(qint64 total, qint64 downloaded)> OnDownloadProgress;
    std::function<void(const QString& reason)> OnDownloadError;
    std::function<void(const QString& fileName)> OnAfterDownload;

    // Starts the verified setup; the default starts it detached. False when it
    // could not be started.
    std::function<bool(const QString& program, const QStringList& arguments)> OnRunSetup;
    // Ends the program once the setup runs; the default quits the application.
    std::function<void()> OnTerminate;

    QString ProductURL; // the update page
    QString Version;    // the running version ("short" form)
    QByteArray PublicKey = BuiltInUpdatePublicKey();

    // The preparation of a check: the log line, the update page from the
    // installation file and the running version.
    void PrepareCheck();

    // Fetches the page and, when it offers a newer version, raises
    // OnUpdateAvailable. Answers true when a newer version was found and offered
    // (whatever followed), false otherwise (also when the page cannot be read).
    bool CheckForUpdate();

    // Why the last check did not run a setup (empty when it did or none was due).
    QString LastError;
    // The setup that ran (the file in its private folder), empty otherwise.
    QString LastSetup;

private:
    void failDownload(const QString& reason, const QString& folder);
};
