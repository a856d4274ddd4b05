// Transfers against the virtual pump, each beside its reference in the same run:
//   - `params write --verify` of a full compressor table (207 exchanges) at
//     --slow MS, against 207 × MS, and against an immediate pump (ms an exchange);
//   - a firmware image of 500 frames of 64 bytes at --slow MS, against a bare client
//     that sends the same frames, each as soon as the last is acknowledged.
// The tool and the pump run as the programs beside this one, at time scale 1.
//
//   bench_transfers [--slow MS] [--rounds N]
#include "FileIo.h"
#include "ParamFile.h"
#include "Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QString binary(const QString& name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
}

// A pump of its own for one measure; stopped when it goes out of scope.
class Pump
{
public:
    explicit Pump(int slowMs)
    {
        QStringList args{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")};
        if (slowMs > 0)
            args << QStringLiteral("--slow") << QString::number(slowMs);
        FProcess.setProgram(binary(QStringLiteral("brevion-pump-sim")));
        FProcess.setArguments(args);
        FProcess.setProcessChannelMode(QProcess::SeparateChannels);
        FProcess.start();
        static const QRegularExpression listening(QStringLiteral("listening ([0-9.]+):([0-9]+)"));
        QByteArray out;
        while (FProcess.waitForReadyRead(5000)) {
            out += FProcess.readAllStandardOutput();
            if (const auto m = listening.match(QString::fromLatin1(out)); m.hasMatch()) {
                FAddress = QStringLiteral("tcp:%1:%2").arg(m.captured(1), m.captured(2));
                FPort = quint16(m.captured(2).toUInt());
                return;
            }
        }
        std::fprintf(stderr, "the virtual pump did not start: %s\n", out.constData());
    }
    ~Pump()
    {
        FProcess.kill();
        FProcess.waitForFinished(3000);
    }
    QString address() const { return FAddress; }
    quint16 port() const { return FPort; }

private:
    QProcess FProcess;
    QString FAddress;
    quint16 FPort = 0;
};

// Seconds the CLI took for `args`, or -1 when it failed.
double runCli(const QStringList& args)
{
    QProcess cli;
    cli.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    cli.start(binary(QStringLiteral("brevion-cli")), args);
    cli.waitForFinished(600000);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (cli.exitStatus() != QProcess::NormalExit || cli.exitCode() != 0) {
        std::fprintf(stderr, "brevion-cli %s: exit %d\n%s\n", qPrintable(args.join(' ')), cli.exitCode(),
                     cli.readAll().right(2000).constData());
        return -1;
    }
    return seconds;
}

QString compressorFile(const QString& folder)
{
    QList<TParam> params(101);
    for (int i = 0; i < 101; ++i) {
        params[i].Address = i;
        params[i].Default = (i * 37) % 200;
    }
    params[100].Default = TParamFile::crc_Table(params, TParamFile::fileChecksumStart(eCompresseur), 100);
    QByteArray text = "Nom;Adresse;Valeur\r\n";
    for (int i = 0; i < 101; ++i)
        text += QStringLiteral("P%1;%2;%3\r\n").arg(i).arg(params[i].Address).arg(params[i].Default).toLatin1();
    const QString path = folder + QStringLiteral("/compressor.csv");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return path;
}

QList<QByteArray> firmwareFrames()
{
    QList<QByteArray> frames;
    for (int f = 0; f < 500; ++f) {
        QByteArray frame(64, '\0');
        frame[0] = 0;
        frame[1] = 62;
        for (int i = 2; i < 64; ++i)
            frame[i] = char((f * 31 + i * 7) & 0xFF);
        frames.append(frame);
    }
    return frames;
}

QString firmwareFile(const QString& folder)
{
    QByteArray text;
    for (const QByteArray& frame : firmwareFrames())
        text += frame.toHex().toUpper();
    const QString path = folder + QStringLiteral("/image.enc");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return path;
}

// Seconds a bare client takes to send the frames, each on the last one's acknowledgement.
double bareFirmware(const Pump& pump)
{
    const QList<QByteArray> frames = firmwareFrames();
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), pump.port());
    if (!socket.waitForConnected(5000))
        return -1;
    QElapsedTimer clock;
    clock.start();
    for (const QByteArray& frame : frames) {
        socket.readAll(); // monitoring frames sent before the transfer
        socket.write(frame);
        socket.flush();
        for (;;) {
            if (!socket.waitForReadyRead(10000))
                return -1;
            if (socket.readAll().endsWith('\x11'))
                break;
        }
    }
    return double(clock.nsecsElapsed()) / 1e9;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qputenv("BREVION_TIME_SCALE", "1");
    int slow = 30;
    int rounds = 3;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--slow"))
            slow = args[i + 1].toInt();
        if (args[i] == QLatin1String("--rounds"))
            rounds = std::max(1, args[i + 1].toInt());
    }
    QTemporaryDir folder;
    qputenv("BREVION_DATA_DIR", folder.path().toLocal8Bit());
    // Writing to a pump needs a technician authorised for it (the virtual pump is 42),
    // as an online login from this account would leave.
    try {
        CreateKelmorSettings();
        KelmorSettings->storeOnlineLogin(QStringLiteral("bench"), QStringLiteral("bench-password"), 1,
                                         {{QStringLiteral("bench"), QStringLiteral("42")}});
        KelmorSettings->setLastTechnician(QStringLiteral("bench"));
        KelmorSettings->setAccountLogin(QStringLiteral("bench"));
    } catch (const TFileError& e) {
        std::fprintf(stderr, "the technician's login cannot be stored: %s\n", qPrintable(e.message()));
        return 1;
    }
    const QString table = compressorFile(folder.path());
    const QString image = firmwareFile(folder.path());
    constexpr int exchanges = 207;

    std::vector<double> slowWrite, fastWrite, tool, bare;
    for (int round = 0; round < rounds; ++round) {
        {
            Pump pump(slow);
            slowWrite.push_back(runCli({"params", "write", "--verify", "--device", pump.address(), "--nature",
                                        "compressor", "--file", table}));
        }
        {
            Pump pump(0);
            fastWrite.push_back(runCli({"params", "write", "--verify", "--device", pump.address(), "--nature",
                                        "compressor", "--file", table}));
        }
        {
            Pump pump(slow);
            tool.push_back(runCli({"firmware", "--device", pump.address(), image}));
        }
        {
            Pump pump(slow);
            bare.push_back(bareFirmware(pump));
        }
    }
    for (const auto* runs : {&slowWrite, &fastWrite, &tool, &bare})
        if (std::find(runs->begin(), runs->end(), -1.0) != runs->end()) {
            std::fprintf(stderr, "a run failed (above): no figures\n");
            return 1;
        }
    const double write = median(slowWrite);
    const double floor = exchanges * slow / 1000.0;
    const double limit = 1.1 * floor + 1.0;
    std::printf("params write --verify, full compressor table, --slow %d (median of %d)\n", slow, rounds);
    std::printf("  tool %.2f s   207 x %d ms = %.2f s   ratio %.3f   goal <= 1.1x + 1 s = %.2f s\n", write, slow, floor,
                write / floor, limit);
    const double fast = median(fastWrite);
    std::printf("params write --verify, immediate pump: %.2f s, %.2f ms an exchange (goal <= 5 ms)\n", fast,
                fast * 1000.0 / exchanges);
    // The tool's transfer pauses 2 s before the first frame: its frames/s is counted
    // without that pause, which the bare client does not have.
    const double toolSeconds = median(tool);
    const double bareSeconds = median(bare);
    const double toolRate = 500.0 / std::max(1e-9, toolSeconds - 2.0);
    const double bareRate = 500.0 / bareSeconds;
    std::printf("firmware, 500 frames of 64 bytes, --slow %d\n", slow);
    std::printf("  tool %.2f s, %.1f frames/s without its 2 s pause (%.1f with it)   bare client %.2f s = %.1f "
                "frames/s\n  ratio %.3f without the pause, %.3f with it (goal >= 0.8)\n",
                toolSeconds, toolRate, 500.0 / toolSeconds, bareSeconds, bareRate, toolRate / bareRate,
                500.0 / toolSeconds / bareRate);
    return 0;
}
