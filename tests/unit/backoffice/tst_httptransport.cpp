#include "BackOfficeConfig.h"
#include "HttpTransport.h"
#include "SoapCodec.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <functional>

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
