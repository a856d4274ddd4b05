// The network module's entry: Qt Network behind NetworkModule.h — the back
// office's HTTP transfers, TCP to the virtual pumps, the system's online state.
#include "NetworkModule.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace {

// How much of a body the reply may hold before it stops reading from the
// connection, and the size of each piece handed to the sink.
constexpr qint64 kReadChunkBytes = 256 * 1024;

// The transfers running now, for abortHttp (the thread of the windows).
QList<QPointer<QNetworkReply>> gRunning;

Net::THttpOutcome::TError ErrorOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::NoError:
        return Net::THttpOutcome::TError::None;
    case QNetworkReply::OperationCanceledError:
        return Net::THttpOutcome::TError::Canceled;
    case QNetworkReply::TimeoutError:
        return Net::THttpOutcome::TError::Timeout;
    default:
        return Net::THttpOutcome::TError::Other;
    }
}

// Runs `reply` to its end on a local event loop. The body is taken piece by
// piece as it arrives and every piece goes to the sink; the reply holds at most
// kReadChunkBytes meanwhile, so a body beyond the cap (announced or not) is
// ended at the cap without ever being held whole.
Net::THttpOutcome RunReply(QNetworkReply* reply, const Net::THttpRequest& r)
{
    Net::THttpOutcome outcome;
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
    deadline.start(r.deadlineMs);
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
            if (received > r.maxBytes)
                return tooLarge();
            if (r.sink)
                r.sink(chunk);
        }
    };
    // An announced length beyond the cap ends the transfer before its body.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        bool known = false;
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && announced > r.maxBytes && !outcome.tooLarge)
            tooLarge();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, drain);
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 got, qint64 total) {
        if (total > r.maxBytes && !outcome.tooLarge)
            return tooLarge();
        if (r.progress && !outcome.tooLarge)
            r.progress(got, total);
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    gRunning.append(reply);
    if (!reply->isFinished())
        loop.exec(r.userInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    gRunning.removeAll(reply);
    drain();
    outcome.error = ErrorOf(reply->error());
    outcome.errorText = reply->errorString();
    outcome.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return outcome;
}

// A TCP connection as a stream of the hardware module's kind.
class TTcpStream : public Hardware::TStream
{
public:
    TTcpStream(const QString& host, quint16 port, Hardware::TStreamEvents events)
        : FHost(host), FPort(port), FEvents(std::move(events))
    {
        QObject::connect(&FSocket, &QTcpSocket::connected, &FSocket, [this] {
            FSocket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
            FOpen = true;
            if (FEvents.opened)
                FEvents.opened();
        });
        QObject::connect(&FSocket, &QTcpSocket::errorOccurred, &FSocket, [this](QAbstractSocket::SocketError) {
            if (!FOpen && FEvents.failed)
                FEvents.failed(FSocket.errorString());
        });
        QObject::connect(&FSocket, &QTcpSocket::disconnected, &FSocket, [this] {
            if (FOpen) {
                FOpen = false;
                if (FEvents.closed)
                    FEvents.closed();
            }
        });
        QObject::connect(&FSocket, &QTcpSocket::readyRead, &FSocket, [this] {
            const QByteArray bytes = FSocket.readAll();
            if (!bytes.isEmpty() && FEvents.received)
                FEvents.received(bytes);
        });
    }
    ~TTcpStream() override
    {
        // Nothing is reported once destroyed.
        FSocket.disconnect();
        FSocket.abort();
    }

    void open() override { FSocket.connectToHost(FHost, FPort); }
    void close() override
    {
        FSocket.disconnectFromHost();
        if (FSocket.state() != QAbstractSocket::UnconnectedState)
            FSocket.abort();
    }
    bool write(const QByteArray& bytes) override { return FOpen && FSocket.write(bytes) == bytes.size(); }

private:
    QString FHost;
    quint16 FPort;
    Hardware::TStreamEvents FEvents;
    bool FOpen = false;
    QTcpSocket FSocket;
};

} // namespace

class TNetworkModule : public QObject, public Net::TModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID BREVION_NETWORK_IID)
    Q_INTERFACES(Net::TModule)
public:
    Net::THttpOutcome http(const Net::THttpRequest& r) override
    {
        QNetworkRequest request(r.url);
        request.setTransferTimeout(r.transferTimeoutMs);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, r.followRedirects
                                                                           ? QNetworkRequest::SameOriginRedirectPolicy
                                                                           : QNetworkRequest::ManualRedirectPolicy);
        request.setMaximumRedirectsAllowed(5);
        for (const auto& [name, value] : r.headers)
            request.setRawHeader(name, value);
        QNetworkAccessManager manager;
        std::unique_ptr<QNetworkReply> reply(r.post ? manager.post(request, r.body) : manager.get(request));
        return RunReply(reply.get(), r);
    }

    void abortHttp() override
    {
        for (const QPointer<QNetworkReply>& reply : std::as_const(gRunning))
            if (reply)
                reply->abort();
    }

    std::unique_ptr<Hardware::TStream> tcpStream(const QString& host, quint16 port,
                                                 Hardware::TStreamEvents events) override
    {
        return std::make_unique<TTcpStream>(host, port, std::move(events));
    }

    int online() override
    {
        if (!QNetworkInformation::instance())
            QNetworkInformation::loadDefaultBackend();
        const QNetworkInformation* info = QNetworkInformation::instance();
        if (!info || !info->supports(QNetworkInformation::Feature::Reachability))
            return -1;
        return info->reachability() == QNetworkInformation::Reachability::Disconnected ? 0 : 1;
    }

    bool ipv4Address(const QString& host, quint32& address) override
    {
        bool ok = false;
        address = QHostAddress(host).toIPv4Address(&ok);
        return ok;
    }
};

#include "Module.moc"
