#include "BackOfficeConfig.h"
#include "HttpTransport.h"
#include "SoapCodec.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

namespace {

// A loopback HTTP server answering each request through `answer(path, socket)`;
// it runs on the test's thread, served by the transport's own event loop.
class TTinyServer : public QTcpServer
{
public:
    std::function<void(const QByteArray& path, QTcpSocket* socket)> answer;
    QList<QByteArray> paths;

    TTinyServer()
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                auto* request = new QByteArray;
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
                    *request += socket->readAll();
                    if (!request->contains("\r\n\r\n"))
                        return;
                    const QByteArray path = request->split(' ').value(1);
                    request->clear();
                    paths << path;
                    answer(path, socket);
                });
                connect(socket, &QTcpSocket::disconnected, socket, [socket, request] {
                    delete request;
                    socket->deleteLater();
                });
            }
        });
    }
    QString url(const char* path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path); }
};

// A peer on a thread of its own that answers one request with an endless body
// (chunked, or under a huge Content-Length) as fast as the connection takes it,
// and counts what it managed to hand over until the client went away.
class TFloodServer
{
public:
    explicit TFloodServer(bool chunked)
    {
        FListen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(FListen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(FListen, 1);
        socklen_t len = sizeof a;
        ::getsockname(FListen, reinterpret_cast<sockaddr*>(&a), &len);
        FPort = ntohs(a.sin_port);
        FThread = std::thread([this, chunked] { serve(chunked); });
    }
    ~TFloodServer()
    {
        ::shutdown(FListen, SHUT_RDWR);
        FThread.join();
        ::close(FListen);
    }
    QString url(const char* path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(FPort).arg(path); }
    // Waits for the peer to see the connection closed; answers the body bytes sent.
    qint64 sentWhenClosed()
    {
        for (int i = 0; i < 6000 && !FDone; ++i)
            QThread::msleep(10);
        return FSent;
    }

    // Far more than any cap: an old client reading it whole would be seen.
    static constexpr qint64 kBodyBytes = qint64(1) << 30;

private:
    void serve(bool chunked)
    {
        const int c = ::accept(FListen, nullptr, nullptr);
        if (c < 0) {
            FDone = true;
            return;
        }
        // A client that stops reading without closing ends the flood too.
        timeval patience{5, 0};
        ::setsockopt(c, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
        ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        QByteArray request;
        char in[4096];
        // The whole request first, body included, as a real server reads it.
        const auto complete = [&request] {
            const qsizetype end = request.indexOf("\r\n\r\n");
            if (end < 0)
                return false;
            const QByteArray head = request.left(end).toLower();
            const qsizetype at = head.indexOf("content-length:");
            const qsizetype length =
                at < 0 ? 0 : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
            return request.size() >= end + 4 + length;
        };
        while (!complete()) {
            const ssize_t n = ::recv(c, in, sizeof in, 0);
            if (n <= 0)
                break;
            request.append(in, n);
        }
        const QByteArray head =
            chunked ? QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")
                    : "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(kBodyBytes) + "\r\n\r\n";
        ::send(c, head.constData(), head.size(), MSG_NOSIGNAL);
        const QByteArray payload(64 * 1024, 'x');
        const QByteArray block = chunked ? QByteArray::number(payload.size(), 16) + "\r\n" + payload + "\r\n" : payload;
        while (FSent < kBodyBytes) {
            const ssize_t n = ::send(c, block.constData(), block.size(), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            FSent += n;
        }
        ::close(c);
        FDone = true;
    }

    int FListen = -1;
    quint16 FPort = 0;
    std::thread FThread;
    std::atomic<qint64> FSent{0};
    std::atomic<bool> FDone{false};
};

} // namespace

class TestHttpTransport : public QObject
{
    Q_OBJECT

private slots:
    // A peer that trickles one byte now and then never trips the no-progress
    // time-out: the total deadline ends the call, with its cause.
    void totalDeadline()
    {
        TTinyServer server;
        server.answer = [](const QByteArray&, QTcpSocket* socket) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
            auto* timer = new QTimer(socket);
            QObject::connect(timer, &QTimer::timeout, socket, [socket] { socket->write("x"); });
            timer->start(50);
        };
        THttpTransport http;
        http.setTimeoutMs(300);
        http.setDeadlineMs(800);
        QElapsedTimer clock;
        clock.start();
        try {
            http.get(QUrl(server.url("/slow")));
            QFAIL("a trickling answer must end with the deadline");
        } catch (const Soap::TSoapError& e) {
            QCOMPARE(e.kind(), Soap::TSoapError::Timeout);
            QVERIFY2(e.message().contains(QStringLiteral("Délai total")), qPrintable(e.message()));
        }
        QVERIFY(clock.elapsed() < 20000);
        // A SOAP call and a download get deadlines fitting their size caps.
        QCOMPARE(THttpTransport().deadlineMs(), THttpTransport::kCallDeadlineMs);
        THttpTransport download;
        download.setMaxBytes(THttpTransport::kDownloadMaxBytes);
        QVERIFY(download.deadlineMs() > THttpTransport::kCallDeadlineMs);
    }

    // An answer beyond the cap is read as it arrives and ended at the cap: the
    // client never takes in much more than the cap, whether the body is chunked
    // or announced by a Content-Length, for a SOAP call, a page or a download.
    void answerBeyondTheCap_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("chunked");
        for (const char* call : {"soap", "get", "download"}) {
            QTest::addRow("%s chunked", call) << QString::fromLatin1(call) << true;
            QTest::addRow("%s content-length", call) << QString::fromLatin1(call) << false;
        }
    }
    void answerBeyondTheCap()
    {
        QFETCH(QString, call);
        QFETCH(bool, chunked);
        TFloodServer server(chunked);
        THttpTransport http;
        http.setMaxBytes(call == QLatin1String("download") ? THttpTransport::kDownloadMaxBytes
                                                           : THttpTransport::kSoapMaxBytes);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("file.enc"));
        try {
            if (call == QLatin1String("soap"))
                http.postSoap(QUrl(server.url("/scripts/ws/kelmor.php")), server.url("/x"), "<x/>");
            else if (call == QLatin1String("get"))
                http.get(QUrl(server.url("/page")));
            else
                http.download(QUrl(server.url("/file.enc")), target);
            QFAIL("an answer beyond the cap must raise");
        } catch (const Soap::TSoapError& e) {
            QCOMPARE(e.kind(), Soap::TSoapError::TooLarge);
            QVERIFY2(e.message().contains(QStringLiteral("trop grande")), qPrintable(e.message()));
        }
        QVERIFY(!QFileInfo::exists(target));
        // What the connection itself holds (socket buffers of both ends) comes on
        // top of the cap; a client that kept reading would take far more.
        const qint64 sent = server.sentWhenClosed();
        QVERIFY2(sent <= http.maxBytes() + 24 * 1024 * 1024,
                 qPrintable(QStringLiteral("%1 bytes taken for a cap of %2").arg(sent).arg(http.maxBytes())));
    }

    // A body cut short under status 200 is a broken transfer, not "HTTP error 200".
    void cutShortUnder200()
    {
        TTinyServer server;
        server.answer = [](const QByteArray&, QTcpSocket* socket) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nonly this");
            socket->flush();
            socket->disconnectFromHost();
        };
        try {
            THttpTransport().postSoap(QUrl(server.url("/scripts/ws/kelmor.php")), server.url("/x"), "<x/>");
            QFAIL("a cut body must raise");
        } catch (const Soap::TSoapError& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("Réponse interrompue (HTTP 200")), qPrintable(e.message()));
        }
    }

    // Downloads follow a redirect on the same host only.
    void redirects()
    {
        TTinyServer other;
        other.answer = [](const QByteArray&, QTcpSocket* socket) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nother");
        };
        TTinyServer server;
        server.answer = [&](const QByteArray& path, QTcpSocket* socket) {
            if (path == "/away")
                socket->write("HTTP/1.1 302 Found\r\nLocation: " + other.url("/file").toUtf8() +
                              "\r\nContent-Length: 0\r\n\r\n");
            else if (path == "/here")
                socket->write("HTTP/1.1 302 Found\r\nLocation: /file\r\nContent-Length: 0\r\n\r\n");
            else
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nmine");
        };
        THttpTransport http;
        QCOMPARE(http.get(QUrl(server.url("/here"))), QByteArray("mine"));
        try {
            http.get(QUrl(server.url("/away")));
            QFAIL("a redirect to another host must not be followed");
        } catch (const Soap::TSoapError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("302")), qPrintable(e.message()));
        }
        QVERIFY(other.paths.isEmpty());
    }

    // A host written without a scheme is reached over HTTPS.
    void httpsByDefault_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("base");
        QTest::newRow("bare host") << "service.example.com"
                                   << "https://service.example.com";
        QTest::newRow("host and port") << "127.0.0.1:8443/"
                                       << "https://127.0.0.1:8443";
        QTest::newRow("explicit http") << "http://127.0.0.1:8080"
                                       << "http://127.0.0.1:8080";
        QTest::newRow("explicit https") << "HTTPS://bo.example"
                                        << "HTTPS://bo.example";
        QTest::newRow("empty") << ""
                               << "";
    }
    void httpsByDefault()
    {
        QFETCH(QString, written);
        QFETCH(QString, base);
        QCOMPARE(HostBase(written), base);
    }
};

QTEST_GUILESS_MAIN(TestHttpTransport)
#include "tst_httptransport.moc"
