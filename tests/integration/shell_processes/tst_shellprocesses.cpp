// Two processes of the tool writing the same files at the same time. The test
// binary re-invokes itself with a "child-..." argument to play the other process.
#include "Log.h"
#include "Paths.h"
#include "Settings.h"
#include "TextCodec.h"
#include "UsageStats.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <QThread>

#include <csignal>
#include <cstring>
#include <sys/stat.h>

namespace {

// Lines each child writes to each file. The checks below expect exactly twice this many when two
// children write, and exactly this many when one child writes.
constexpr int kLines = 5000;

// Reads a whole file and splits it on CRLF. `ansi` picks TextCodec::fromAnsi over UTF-8, so the é
// characters only match the patterns when the caller names the codec that file was written in. An
// unopenable file gives an empty list, which then fails the size checks.
QStringList fileLines(const QString& fileName, bool ansi)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    QStringList lines = (ansi ? TextCodec::fromAnsi(bytes) : QString::fromUtf8(bytes)).split(QStringLiteral("\r\n"));
    // Text ending in CRLF splits into a trailing empty element. Dropping it makes the count equal
    // the number of written lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A settings document of a few megabytes, so that writing dominates the writer's
// loop and a kill often lands during a save. `generation` marks every value.
void fillSettings(TCustomMemIniFile& ini, int generation)
{
    // 40 sections of 200 keys give 8000 values of over 500 characters each.
    for (int s = 0; s < 40; ++s)
        for (int k = 0; k < 200; ++k)
            ini.WriteString(QStringLiteral("tech%1").arg(s), QStringLiteral("KEY%1").arg(k),
                            QStringLiteral("generation %1 %2").arg(generation).arg(QString(500, u'v')));
    // The parent reads this entry back and rebuilds the expected document for that same
    // generation.
    ini.WriteInteger(QStringLiteral("GENERAL"), QStringLiteral("GENERATION"), generation);
}

// Child body. Each pass appends one line to the statistics file and one to the log, so two
// children interleave their appends on both files. Every line carries the tag and the index, which
// the parent uses for uniqueness and order. The 30 non-ASCII characters make a wrong codec fail
// the patterns.
int childAppend(const QString& tag)
{
    // The child is a separate process, so it sets up gLog for itself before logging.
    CreateLogs();
    for (int i = 0; i < kLines; ++i) {
        const QString text = QStringLiteral("%1 %2 %3").arg(tag).arg(i).arg(QString(30, u'é'));
        AddStat(tag, QStringLiteral("TEST"), text);
        gLog->LogD(text);
    }
    return 0;
}

// Never returns; the parent ends it with SIGKILL. Each pass rewrites every value with the next
// generation and saves, so a complete file on disk is always exactly one generation.
int childSaveForever()
{
    TCustomMemIniFile ini(GetSettingsFileName());
    for (int generation = 1;; ++generation) {
        fillSettings(ini, generation);
        ini.UpdateFile();
    }
}

} // namespace

class TestShellProcesses : public QObject
{
    Q_OBJECT

    QProcess* startChild(const QStringList& args)
    {
        // Parented to the test object, so a child not deleted by a test is released with it.
        auto* child = new QProcess(this);
        // Child output goes straight to the test's own output and is never buffered here, so it
        // needs no reading.
        child->setProcessChannelMode(QProcess::ForwardedChannels);
        // The child is this same binary; main sends a "child-..." first argument to the child
        // functions instead of running the tests.
        child->start(QCoreApplication::applicationFilePath(), args);
        return child;
    }

private slots:
    void twoProcessesAppendTheSameFiles()
    {
        // gLog must exist before its FileName() is used below.
        CreateLogs();
        // Both files start absent, so the counts see only what the two children write.
        QFile::remove(StatFileName());
        QFile::remove(gLog->FileName());
        QProcess* a = startChild({"child-append", "1001"});
        QProcess* b = startChild({"child-append", "1002"});
        QVERIFY(a->waitForStarted(30000));
        QVERIFY(b->waitForStarted(30000));
        // Five minutes each, for 5000 lines written to two files by two competing processes.
        QVERIFY(a->waitForFinished(300000));
        QVERIFY(b->waitForFinished(300000));
        QCOMPARE(a->exitCode(), 0);
        QCOMPARE(b->exitCode(), 0);

        const QStringList stats = fileLines(StatFileName(), true);
        // The start-up notes about the installation file are not part of the test.
        QStringList logs = fileLines(gLog->FileName(), false);
        logs.removeIf([](const QString& line) { return line.contains(QStringLiteral("\tFichier d'installation")); });
        QCOMPARE(stats.size(), 2 * kLines);
        QCOMPARE(logs.size(), 2 * kLines);

        // The \1 backreference requires the tag in the first field to equal the tag in the text. A
        // line that mixes two writers' bytes therefore fails to match.
        const QRegularExpression statShape(QStringLiteral("^(100[12]);TEST;[^;]+;\\1 (\\d+) é{30}$"));
        // A four-part timestamp and a tab, then the same text the child wrote.
        const QRegularExpression logShape(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d\\t(100[12]) (\\d+) é{30}$"));
        // The same checks run on both files: every line matches its shape, no tag and index pair
        // appears twice, and each tag's indexes come in order 0, 1, 2….
        for (const auto& [lines, shape] : {std::pair{stats, statShape}, std::pair{logs, logShape}}) {
            QSet<QString> seen;
            QHash<QString, int> next;
            for (const QString& line : lines) {
                const auto m = shape.match(line);
                QVERIFY2(m.hasMatch(), qPrintable(line));
                // For example "1001 42". A line written twice is caught here.
                const QString key = m.captured(1) + u' ' + m.captured(2);
                QVERIFY2(!seen.contains(key), qPrintable(line));
                seen.insert(key);
                // Each process's own lines stay in its order.
                QCOMPARE(m.captured(2).toInt(), next[m.captured(1)]++);
            }
            // 2 × kLines lines with no repeat means every line of both children is present exactly
            // once.
            QCOMPARE(seen.size(), 2 * kLines);
        }
    }

    void senderRenamesWhileTheOtherProcessAppends()
    {
        // No current file and no taken files at the start, so every line found later came from
        // this child.
        QFile::remove(StatFileName());
        // Files already renamed by TakeStatFileForUpload are listed here and removed as well.
        for (const QString& taken : StatFilesAwaitingUpload())
            QFile::remove(taken);
        QProcess* writer = startChild({"child-append", "2001"});
        QVERIFY(writer->waitForStarted(30000));
        int renames = 0;
        // Polls every 5 ms. While the child appends, the parent keeps taking the current file, and
        // each non-empty returned name counts as one rename.
        while (!writer->waitForFinished(5)) {
            if (!TakeStatFileForUpload().isEmpty())
                ++renames;
        }
        QCOMPARE(writer->exitCode(), 0);

        // Every line is in exactly one of the renamed files or the current file.
        QStringList all;
        // The lines are split over every taken file plus whatever the child wrote after the last
        // rename.
        for (const QString& taken : StatFilesAwaitingUpload())
            all += fileLines(taken, true);
        all += fileLines(StatFileName(), true);
        // The total equals kLines only if no line was lost or doubled across the renames.
        QCOMPARE(all.size(), kLines);
        QSet<int> seen;
        const QRegularExpression shape(QStringLiteral("^2001;TEST;[^;]+;2001 (\\d+) é{30}$"));
        for (const QString& line : all) {
            const auto m = shape.match(line);
            QVERIFY2(m.hasMatch(), qPrintable(line));
            seen.insert(m.captured(1).toInt());
        }
        // Distinct indexes equal to kLines means no line was lost or written twice.
        QCOMPARE(seen.size(), kLines);
        // At least one rename must have happened, or the race with the writer was never exercised.
        QVERIFY(renames > 0);
    }

    void killedSaveLeavesOldOrNewFile()
    {
        const QString file = GetSettingsFileName();
        // Removed so that the wait below sees the writer's own first save.
        QFile::remove(file);
        // Sixteen kills at random moments, to land at different points of a save.
        for (int round = 0; round < 16; ++round) {
            QProcess* writer = startChild({"child-save"});
            QVERIFY(writer->waitForStarted(30000));
            // Waits for the first save so there is a file to judge. That is why generation ≥ 1 is
            // required below.
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(file), 60000);
            // 20 to 319 ms after the file appears, because bounded(300) gives 0 to 299.
            QThread::msleep(20 + QRandomGenerator::global()->bounded(300));
            ::kill(static_cast<pid_t>(writer->processId()), SIGKILL);
            QVERIFY(writer->waitForFinished(30000));

            // Whatever the moment of the kill, neither the file nor a temporary left
            // beside it is readable by other accounts...
            const QDir folder = QFileInfo(file).absoluteDir();
            // The pattern takes the file and every name that starts with it, that is its
            // temporaries. QDir::Hidden includes names starting with a dot.
            for (const QString& name :
                 folder.entryList({QFileInfo(file).fileName() + QStringLiteral("*")}, QDir::Files | QDir::Hidden)) {
                struct stat st = {};
                // lstat inspects the entry itself rather than a link target.
                QCOMPARE(::lstat(QFile::encodeName(folder.filePath(name)).constData(), &st), 0);
                // No read, write or execute bit may be set for other users.
                QVERIFY2((st.st_mode & S_IRWXO) == 0, qPrintable(name));
            }
            // ... and the file is one whole generation.
            const TCustomMemIniFile ini(file);
            // -1 is returned when the entry cannot be read, and it fails the next check.
            const int generation = ini.ReadInteger("GENERAL", "GENERATION", -1);
            QVERIFY2(generation >= 1, qPrintable(QStringLiteral("round %1").arg(round)));
            // Built only in memory, then filled with the same generation, so a torn file or one
            // with mixed generations gives different text.
            TCustomMemIniFile expected(QStringLiteral("/nonexistent/expected.ini"));
            fillSettings(expected, generation);
            QCOMPARE(ini.ToText(), expected.ToText());
            // Deleted each round, so sixteen finished processes are not kept until the test object
            // goes.
            delete writer;
        }
        // The next start removes the temporaries the kills left (one more stands
        // for a kill that happened to leave none).
        QFile planted(file + QStringLiteral(".Xy12Zw"));
        // An empty file named like a temporary, with a six-character suffix, so the clean-up
        // always has something to remove.
        QVERIFY(planted.open(QIODevice::WriteOnly));
        planted.close();
        // Plays the next start of the tool.
        CreateKelmorSettings();
        const QDir folder = QFileInfo(file).absoluteDir();
        QCOMPARE(folder.entryList({QFileInfo(file).fileName() + QStringLiteral(".??????")}, QDir::Files | QDir::Hidden),
                 QStringList());
    }
};

int main(int argc, char** argv)
{
    // A first argument starting with "child-" always runs as a child and never reaches QTest. An
    // unknown child name, or child-append without a tag, returns 2.
    if (argc >= 2 && std::strncmp(argv[1], "child-", 6) == 0) {
        QCoreApplication app(argc, argv);
        if (std::strcmp(argv[1], "child-append") == 0 && argc >= 3)
            return childAppend(QString::fromLatin1(argv[2]));
        if (std::strcmp(argv[1], "child-save") == 0)
            return childSaveForever();
        return 2;
    }
    // Normal run: QTest receives the unchanged arguments.
    QCoreApplication app(argc, argv);
    TestShellProcesses test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shellprocesses.moc"
