#include "HttpTransport.h"

#include "Clock.h"
#include "FileIo.h"
#include "SoapCodec.h"

#include <QEventLoop>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

using Soap::TSoapError;

namespace {

int64_t gDefaultTimeoutMs = THttpTransport::kDefaultTimeoutMs;
// The technician gave up waiting: the running transfer ends and no new one starts.
bool gCancelled = false;
bool gUserInput = false;
QList<QNetworkReply*> gRunning;

const char* const kCancelledText = "Annulé par le technicien : %1";

void checkCancelled(const QUrl& url)
{
    if (gCancelled)
        throw TSoapError(TSoapError::Transport,
                         QString::fromUtf8(kCancelledText).arg(url.toDisplayString(QUrl::RemoveUserInfo)));
}

void checkScheme(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        throw TSoapError(TSoapError::Transport, QStringLiteral("Adresse invalide : \"%1\"").arg(url.toDisplayString()));
}

// What one transfer ended with, read once the reply has finished.
struct TOutcome
{
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorText;
    int status = 0;
    bool tooLarge = false;
    bool deadline = false;
    bool cancelled = false;
};

// How much of a body the reply may hold before it stops reading from the
// connection, and the size of each piece handed to the sink.
constexpr qint64 kReadChunkBytes = 256 * 1024;

// Runs `reply` to its end on a local event loop. The body is taken piece by
// piece as it arrives and every piece goes to `sink`; the reply holds at most
// kReadChunkBytes meanwhile, so a body beyond `maxBytes` (announced or not) is
// ended at the cap without ever being held whole.
TOutcome runReply(QNetworkReply* reply, qint64 maxBytes, int64_t deadlineMs,
                  const std::function<void(const QByteArray&)>& sink, const THttpTransport::Progress& progress)
{
    TOutcome outcome;
    // The connection is read only as fast as this loop takes the body. The limit
    // reaches the network thread only if set once the request was handed to it,
    // which is at once for a GET and at the next turns of the event loop for a
    // request with a body or a followed redirect: it is set now and again right
    // after those. Without it, a fast peer keeps that thread reading, and the
    // body piles up before any of it gets here.
    const auto limitReading = [reply] {
        reply->setReadBufferSize(kReadChunkBytes);
        QMetaObject::invokeMethod(
            reply,
            [reply] {
                reply->setReadBufferSize(kReadChunkBytes);
                QMetaObject::invokeMethod(
                    reply, [reply] { reply->setReadBufferSize(kReadChunkBytes); }, Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
    };
    limitReading();
    QObject::connect(reply, &QNetworkReply::redirected, reply, limitReading);
    // The transfer time-out only sees a lack of progress: a peer that trickles a
    // byte now and then is ended by the total deadline.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, [&] {
        outcome.deadline = true;
        reply->abort();
    });
    deadline.start(TClock::realInterval(deadlineMs));
    qint64 received = 0;
    QEventLoop loop;
    const auto tooLarge = [&] {
        outcome.tooLarge = true;
        reply->abort();
    };
    auto drain = [&] {
        QByteArray chunk;
        while (!outcome.tooLarge && reply->isOpen() && reply->bytesAvailable() > 0) {
            chunk.resize(qMin(reply->bytesAvailable(), kReadChunkBytes));
            const qint64 got = reply->read(chunk.data(), chunk.size());
            if (got <= 0)
                return;
            chunk.truncate(got);
            received += got;
            if (received > maxBytes)
                return tooLarge();
            if (sink)
                sink(chunk);
        }
    };
    // An announced length beyond the cap ends the transfer before its body.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        bool known = false;
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && announced > maxBytes && !outcome.tooLarge)
            tooLarge();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, drain);
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 got, qint64 total) {
        if (total > maxBytes && !outcome.tooLarge)
            return tooLarge();
        if (progress && !outcome.tooLarge)
            progress(got, total);
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    gRunning.append(reply);
    if (!reply->isFinished())
        loop.exec(gUserInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    gRunning.removeAll(reply);
    outcome.cancelled = gCancelled;
    drain();
    outcome.error = reply->error();
    outcome.errorText = reply->errorString();
    outcome.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return outcome;
}

QNetworkRequest makeRequest(const QUrl& url, int64_t timeoutMs, bool followRedirects)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(TClock::realInterval(timeoutMs));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, followRedirects
                                                                       ? QNetworkRequest::SameOriginRedirectPolicy
                                                                       : QNetworkRequest::ManualRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    return request;
}

[[noreturn]] void raise(const TOutcome& o, const QUrl& url, qint64 maxBytes, int64_t deadlineMs)
{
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
    if (o.error == QNetworkReply::OperationCanceledError || o.error == QNetworkReply::TimeoutError)
        throw TSoapError(TSoapError::Timeout,
                         QStringLiteral("Délai dépassé : %1").arg(url.toDisplayString(QUrl::RemoveUserInfo)));
    const QString where = url.toDisplayString(QUrl::RemoveUserInfo);
    // A success status whose body was cut short is a broken transfer, not an HTTP error.
    if (o.status >= 200 && o.status < 300)
        throw TSoapError(
            TSoapError::Transport,
            QStringLiteral("Réponse interrompue (HTTP %1, %2) : %3").arg(o.status).arg(o.errorText, where));
    if (o.status >= 300 && o.status < 400)
        throw TSoapError(TSoapError::Http,
                         QStringLiteral("Erreur HTTP %1 (redirection refusée) : %2").arg(o.status).arg(where));
    if (o.status != 0)
        throw TSoapError(TSoapError::Http, QStringLiteral("Erreur HTTP %1 : %2").arg(o.status).arg(where));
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
    if (!cancelled)
        return;
    for (QNetworkReply* reply : std::as_const(gRunning))
        reply->abort();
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
    QNetworkAccessManager manager;
    QNetworkRequest request = makeRequest(url, FTimeoutMs, false);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=utf-8"));
    request.setRawHeader("SOAPAction", '"' + soapAction.toUtf8() + '"');
    std::unique_ptr<QNetworkReply> reply(manager.post(request, envelope));
    QByteArray body;
    const TOutcome o = runReply(
        reply.get(), FMaxBytes, totalDeadlineMs(), [&](const QByteArray& c) { body += c; }, Progress());
    if (o.tooLarge)
        raise(o, url, FMaxBytes, totalDeadlineMs());
    // A fault travels with status 500 and a body; the codec raises it.
    if ((o.status >= 200 && o.status < 300 && o.error == QNetworkReply::NoError) ||
        (o.status == 500 && !body.isEmpty() && !o.deadline && !o.cancelled &&
         o.error != QNetworkReply::OperationCanceledError))
        return body;
    raise(o, url, FMaxBytes, totalDeadlineMs());
}

QByteArray THttpTransport::get(const QUrl& url, const Progress& progress) const
{
    checkScheme(url);
    checkCancelled(url);
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(manager.get(makeRequest(url, FTimeoutMs, true)));
    QByteArray body;
    const TOutcome o = runReply(
        reply.get(), FMaxBytes, totalDeadlineMs(), [&](const QByteArray& c) { body += c; }, progress);
    if (!o.tooLarge && !o.cancelled && o.error == QNetworkReply::NoError && o.status >= 200 && o.status < 300)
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
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(manager.get(makeRequest(url, FTimeoutMs, true)));
    bool writeFailed = false;
    const TOutcome o = runReply(
        reply.get(), FMaxBytes, totalDeadlineMs(),
        [&](const QByteArray& c) {
            if (!writeFailed && !file.write(c))
                writeFailed = true;
        },
        progress);
    if (o.tooLarge || o.cancelled || o.error != QNetworkReply::NoError || o.status < 200 || o.status >= 300) {
        file.cancel();
        raise(o, url, FMaxBytes, totalDeadlineMs());
    }
    if (writeFailed || !file.commit())
        throw TSoapError(TSoapError::Transport,
                         QStringLiteral("Impossible d'écrire \"%1\" : %2").arg(destination, file.errorString()));
}
