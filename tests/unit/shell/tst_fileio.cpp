// Files of the shared data folder are opened and created without following a
// symbolic link that another account may have put in their place, and are never
// readable beyond their mode, not even while they are being written.
#include "AppendFile.h"
#include "FileIo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

int fileMode(const QString& fileName)
{
    struct stat st = {};
    return ::lstat(QFile::encodeName(fileName).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

QByteArray content(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The process's file-creation mask, set for one scope.
struct TUmask
{
    mode_t saved;
    explicit TUmask(mode_t mask) : saved(::umask(mask)) {}
    ~TUmask() { ::umask(saved); }
};

} // namespace

class TstFileIo : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;

    QString path(const QString& name) const { return FDir.filePath(name); }

private slots:
    // A link where a file is expected: refused, saying so; the link's target is
    // neither created nor changed, and the link stays a link.
    void linkInPlaceIsRefused_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<bool>("targetExists");
        for (const char* writer : {"whole file", "append", "lock"}) {
            QTest::addRow("%s, existing target", writer) << QString::fromLatin1(writer) << true;
            QTest::addRow("%s, dangling link", writer) << QString::fromLatin1(writer) << false;
        }
    }
    void linkInPlaceIsRefused()
    {
        QFETCH(QString, writer);
        QFETCH(bool, targetExists);
        const QString victim = path(QStringLiteral("victim-") + QString::number(qHash(QTest::currentDataTag())));
        const QString name = path(QStringLiteral("shared-") + QString::number(qHash(QTest::currentDataTag())));
        if (targetExists) {
            QFile v(victim);
            QVERIFY(v.open(QIODevice::WriteOnly));
            v.write("private\n");
            v.close();
            QVERIFY(v.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        }
        QVERIFY(QFile::link(victim, writer == QLatin1String("lock") ? name + QStringLiteral(".lock") : name));

        QString error;
        if (writer == QLatin1String("whole file")) {
            try {
                WriteWholeFile(name, "settings\n");
                QFAIL("written through a link");
            } catch (const TFileError& e) {
                error = e.message();
            }
        } else if (writer == QLatin1String("append")) {
            TAppendFile log(name);
            QFile::remove(name + QStringLiteral(".lock"));
            QVERIFY(!log.append("a line\r\n", 1000, &error));
        } else {
            TProcessLock lock(name + QStringLiteral(".lock"), 1000);
            QVERIFY(!lock.locked());
            error = lock.error();
        }
        QVERIFY2(error.contains(QStringLiteral("lien symbolique refusé")), qPrintable(error));
        QCOMPARE(QFileInfo::exists(victim), targetExists);
        if (targetExists) {
            QCOMPARE(content(victim), QByteArray("private\n"));
            QCOMPARE(fileMode(victim), 0600);
        }
        QVERIFY(QFileInfo(writer == QLatin1String("lock") ? name + QStringLiteral(".lock") : name).isSymLink());
    }

    // The mode is set on the open file whatever the creation mask, and a file
    // replaced whole keeps no temporary behind.
    void modeSetOnTheOpenFile_data()
    {
        QTest::addColumn<int>("mask");
        QTest::newRow("open mask") << 0;
        QTest::newRow("usual mask") << 022;
        QTest::newRow("closed mask") << 077;
    }
    void modeSetOnTheOpenFile()
    {
        QFETCH(int, mask);
        const TUmask umask(static_cast<mode_t>(mask));
        const QString folder = path(QStringLiteral("modes-%1").arg(mask));
        const QString whole = folder + QStringLiteral("/whole.ini");
        WriteWholeFile(whole, "one\n");
        WriteWholeFile(whole, "two\n");
        QCOMPARE(content(whole), QByteArray("two\n"));
        QCOMPARE(fileMode(whole), 0660);
        TAtomicFile privateFile(folder + QStringLiteral("/private.ini"), 0600);
        QVERIFY(privateFile.open());
        QVERIFY(privateFile.write("secret\n"));
        // The temporary already has the final mode before anything is committed.
        const QStringList temporaries = QDir(folder).entryList({QStringLiteral("private.ini.*")}, QDir::Files);
        QCOMPARE(temporaries.size(), 1);
        QCOMPARE(fileMode(folder + u'/' + temporaries.first()), 0600);
        QVERIFY(privateFile.commit());
        QCOMPARE(fileMode(folder + QStringLiteral("/private.ini")), 0600);

        TAppendFile log(folder + QStringLiteral("/day.log"));
        QVERIFY(log.append("line\r\n", 1000));
        QCOMPARE(fileMode(folder + QStringLiteral("/day.log")), 0660);
        QCOMPARE(fileMode(folder + QStringLiteral("/day.log.lock")), 0660);
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 4);
    }

    // Temporaries of an interrupted save are removed at the next start; other
    // files whose names only look alike stay.
    void staleTemporariesRemoved()
    {
        const QString folder = path(QStringLiteral("stale"));
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/brevion-connect.ini");
        WriteWholeFile(file, "[GENERAL]\r\n");
        for (const char* name : {"brevion-connect.ini.Ab12Cd", "brevion-connect.ini.zzzzzz", "brevion-connect.ini.lock",
                                 "brevion-connect.ini.toolong1", "other.ini.Ab12Cd"}) {
            QFile f(folder + u'/' + QLatin1String(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        RemoveStaleTemporaries(file);
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
                 (QStringList{"brevion-connect.ini", "brevion-connect.ini.lock", "brevion-connect.ini.toolong1",
                              "other.ini.Ab12Cd"}));
    }
};

QTEST_GUILESS_MAIN(TstFileIo)
#include "tst_fileio.moc"
