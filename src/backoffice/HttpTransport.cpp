/*
 * Sends HTTP requests through the loaded network module and turns every unsuccessful outcome into
 * a TSoapError. Each public call checks the URL and the cancel flag, builds a Net::THttpRequest
 * with a sink that collects or writes the body, and hands it to run. Each call then decides which
 * statuses count as success. Everything else goes to raise, which picks the error kind. The
 * default timeout, the cancel flag and the user-input flag are globals shared by every transport
 * instance.
 */
#include "HttpTransport.h"

#include "Clock.h"
#include "FileIo.h"
#include "NetworkModule.h"
#include "SoapCodec.h"

using Net::THttpOutcome;
using Soap::TSoapError;

namespace {

// Starts at kDefaultTimeoutMs; in this file it is changed and read only through
// setDefaultTimeoutMs and defaultTimeoutMs.
int64_t gDefaultTimeoutMs = THttpTransport::kDefaultTimeoutMs;
// The technician gave up waiting: the running transfer ends and no new one starts.
bool gCancelled = false;
// Copied into every request that run builds, so changing it affects only transfers that start
// afterwards.
bool gUserInput = false;

// The placeholder receives the URL with any user information removed.
const char* const kCancelledText = "Annulé par le technicien : %1";

void checkCancelled(const QUrl& url)
{
    // Checked before a transfer starts. After setCancelled(true), every new call throws until the
    // flag is cleared again.
    if (gCancelled)
        throw TSoapError(TSoapError::Transport,
                         QString::fromUtf8(kCancelledText).arg(url.toDisplayString(QUrl::RemoveUserInfo)));
}

void checkScheme(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    // Requires a valid URL with the http or https scheme, in any case, and a non-empty host.
    // Anything else fails before a request is built.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        throw TSoapError(TSoapError::Transport, QStringLiteral("Adresse invalide : \"%1\"").arg(url.toDisplayString()));
}

// What one transfer ended with.
struct TOutcome : THttpOutcome
{
    // Set from the global flag after the transfer, so a cancellation that arrives during a
    // transfer is recorded even if the module returned a status.
    bool cancelled = false;
};

// Runs one transfer through the network module; without the module it fails
// as a transfer that could not start, with the reason.
TOutcome run(Net::THttpRequest request, int64_t timeoutMs, int64_t deadlineMs)
{
    QString error;
    Net::TModule* network = Net::Module(&error);
    if (!network)
        throw TSoapError(TSoapError::Transport,
                         QStringLiteral("%1 : %2").arg(error, request.url.toDisplayString(QUrl::RemoveUserInfo)));
    // Both limits are passed through TClock::realInterval before the request reaches the module.
    request.transferTimeoutMs = TClock::realInterval(timeoutMs);
    request.deadlineMs = TClock::realInterval(deadlineMs);
    request.userInput = gUserInput;
    TOutcome outcome;
    // Assigns only the base part, which keeps the cancelled flag separate from what the module
    // reports.
    static_cast<THttpOutcome&>(outcome) = network->http(request);
    outcome.cancelled = gCancelled;
    return outcome;
}

[[noreturn]] void raise(const TOutcome& o, const QUrl& url, qint64 maxBytes, int64_t deadlineMs)
{
    // Checks run in priority order. A transfer that was cancelled and also exceeded the limit is
    // reported as cancelled.
    if (o.cancelled)
        throw TSoapError(TSoapError::Transport,
                         QString::fromUtf8(kCancelledText).arg(url.toDisplayString(QUrl::RemoveUserInfo)));
    if (o.tooLarge)
        throw TSoapError(TSoapError::TooLarge, QStringLiteral("Réponse trop grande (plus de %1 octets) de %2")
                                                   .arg(maxBytes)
                                                   .arg(url.toDisplayString(QUrl::RemoveUserInfo)));
    if (o.deadline)
        throw TSoapError(TSoapError::Timeout, QStringLiteral("Délai total dépassé (%1 s) : %2")
                                                  .arg(deadlineMs / 1000)
                                                  .arg(url.toDisplayString(QUrl::RemoveUserInfo)));
    // A cancellation reported by the module without the flag set, which means it was aborted by
    // the transfer timeout, is reported as a timeout.
    if (o.error == THttpOutcome::TError::Canceled || o.error == THttpOutcome::TError::Timeout)
        throw TSoapError(TSoapError::Timeout,
                         QStringLiteral("Délai dépassé : %1").arg(url.toDisplayString(QUrl::RemoveUserInfo)));
    const QString where = url.toDisplayString(QUrl::RemoveUserInfo);
    // A success status whose body was cut short is a broken transfer, not an HTTP error.
    if (o.status >= 200 && o.status < 300)
        throw TSoapError(
            TSoapError::Transport,
            QStringLiteral("Réponse interrompue (HTTP %1, %2) : %3").arg(o.status).arg(o.errorText, where));
    // A 3xx status only gets this far without being followed; postSoap does not set
    // followRedirects.
    if (o.status >= 300 && o.status < 400)
        throw TSoapError(TSoapError::Http,
                         QStringLiteral("Erreur HTTP %1 (redirection refusée) : %2").arg(o.status).arg(where));
    if (o.status != 0)
        throw TSoapError(TSoapError::Http, QStringLiteral("Erreur HTTP %1 : %2").arg(o.status).arg(where));
    // A status of 0 means no HTTP answer was received, so the module's error text is the only
    // explanation.
    throw TSoapError(TSoapError::Transport, QStringLiteral("%1 : %2").arg(o.errorText, where));
}

} // namespace

void THttpTransport::setDefaultTimeoutMs(int64_t ms)
{
    gDefaultTimeoutMs = ms;
}
int64_t THttpTransport::defaultTimeoutMs()
{
    return gDefaultTimeoutMs;
}

void THttpTransport::setCancelled(bool cancelled)
{
    gCancelled = cancelled;
    // Clearing the flag only allows new transfers; it does not restart or abort anything.
    if (!cancelled)
        return;
    // Only transfers of a loaded module can be running.
    if (Net::ModuleLoaded())
        Net::Module()->abortHttp();
}

bool THttpTransport::cancelled()
{
    return gCancelled;
}

void THttpTransport::setUserInputDuringCalls(bool on)
{
    gUserInput = on;
}

QByteArray THttpTransport::postSoap(const QUrl& url, const QString& soapAction, const QByteArray& envelope) const
{
    checkScheme(url);
    checkCancelled(url);
    Net::THttpRequest request;
    request.url = url;
    request.post = true;
    request.body = envelope;
    request.headers = {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/xml; charset=utf-8")},
                       {QByteArrayLiteral("SOAPAction"), '"' + soapAction.toUtf8() + '"'}};
    request.maxBytes = FMaxBytes;
    QByteArray body;
    request.sink = [&](const QByteArray& c) { body += c; };
    const TOutcome o = run(request, FTimeoutMs, totalDeadlineMs());
    // Checked first because the status-500 branch below does not look at tooLarge; without this
    // check, a truncated fault body could be returned.
    if (o.tooLarge)
        raise(o, url, FMaxBytes, totalDeadlineMs());
    // A fault travels with status 500 and a body; the codec raises it.
    if ((o.status >= 200 && o.status < 300 && o.error == THttpOutcome::TError::None) ||
        (o.status == 500 && !body.isEmpty() && !o.deadline && !o.cancelled &&
         o.error != THttpOutcome::TError::Canceled))
        return body;
    // raise never returns, so no return statement is needed after it.
    raise(o, url, FMaxBytes, totalDeadlineMs());
}

QByteArray THttpTransport::get(const QUrl& url, const Progress& progress) const
{
    checkScheme(url);
    checkCancelled(url);
    Net::THttpRequest request;
    request.url = url;
    request.followRedirects = true;
    request.maxBytes = FMaxBytes;
    request.progress = progress;
    QByteArray body;
    request.sink = [&](const QByteArray& c) { body += c; };
    const TOutcome o = run(request, FTimeoutMs, totalDeadlineMs());
    // Only a complete 2xx transfer returns the body; every other outcome, redirects included, is
    // handled by raise.
    if (!o.tooLarge && !o.cancelled && o.error == THttpOutcome::TError::None && o.status >= 200 && o.status < 300)
        return body;
    raise(o, url, FMaxBytes, totalDeadlineMs());
}

void THttpTransport::download(const QUrl& url, const QString& destination, const Progress& progress) const
{
    checkScheme(url);
    checkCancelled(url);
    // Never written through a link another account planted in the shared folder;
    // the temporary has the final mode from its creation.
    TAtomicFile file(destination);
    if (!file.open())
        throw TSoapError(TSoapError::Transport,
                         QStringLiteral("Impossible d'écrire \"%1\" : %2").arg(destination, file.errorString()));
    Net::THttpRequest request;
    request.url = url;
    request.followRedirects = true;
    request.maxBytes = FMaxBytes;
    request.progress = progress;
    bool writeFailed = false;
    request.sink = [&](const QByteArray& c) {
        // After the first failed write, later chunks are ignored. The transfer is allowed to
        // finish, and the write failure is reported after the status checks.
        if (!writeFailed && !file.write(c))
            writeFailed = true;
    };
    TOutcome o;
    try {
        o = run(request, FTimeoutMs, totalDeadlineMs());
    } catch (...) {
        // If run throws, for example because there is no network module, the file is cancelled
        // before the exception is rethrown.
        file.cancel();
        throw;
    }
    if (o.tooLarge || o.cancelled || o.error != THttpOutcome::TError::None || o.status < 200 || o.status >= 300) {
        file.cancel();
        raise(o, url, FMaxBytes, totalDeadlineMs());
    }
    // The file is committed only if every chunk was written; if commit itself fails, the same
    // write error is thrown.
    if (writeFailed || !file.commit())
        throw TSoapError(TSoapError::Transport,
                         QStringLiteral("Impossible d'écrire \"%1\" : %2").arg(destination, file.errorString()));
}
