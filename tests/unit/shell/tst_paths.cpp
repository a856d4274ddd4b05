/*
 * Checks which path GetInstallationFileName returns. Each row creates the file beside the program
 * and the system file in two temporary folders as asked, sets or clears the environment variable,
 * and compares the result. The variable is cleared again right after the call so no later test
 * inherits it.
 */
#include "Paths.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <utility>

// Where the installation file is looked for: the environment variable, then a
// file beside the program, then the system-wide file.
class TstPaths : public QObject
{
    Q_OBJECT
private slots:
    void installationFile_data()
    {
        QTest::addColumn<bool>("besideExists");
        QTest::addColumn<bool>("systemExists");
        QTest::addColumn<bool>("fromEnvironment");
        QTest::addColumn<QString>("expected"); // "beside", "system" or "env"
        QTest::newRow("only the system file") << false << true << false << "system";
        QTest::newRow("beside wins over the system file") << true << true << false << "beside";
        // With neither file present, the name beside the program is still returned even though
        // that file does not exist.
        QTest::newRow("neither: the name beside") << false << false << false << "beside";
        QTest::newRow("the environment wins") << true << true << true << "env";
    }
    void installationFile()
    {
        QFETCH(bool, besideExists);
        QFETCH(bool, systemExists);
        QFETCH(bool, fromEnvironment);
        QFETCH(QString, expected);
        QTemporaryDir program, etc;
        const QString programDir = program.path() + u'/';
        const QString system = etc.filePath(QStringLiteral("installation.ini"));
        // The file the variable names is never created, so the variable wins without any check
        // that its file exists.
        const QString env = etc.filePath(QStringLiteral("other.ini"));
        for (const auto& [wanted, path] : {std::pair{besideExists, programDir + QStringLiteral("installation.ini")},
                                           std::pair{systemExists, system}}) {
            // Opening for writing creates an empty file; only whether the file exists matters.
            QFile file(path);
            if (wanted)
                QVERIFY(file.open(QIODevice::WriteOnly));
        }
        if (fromEnvironment)
            qputenv("BREVION_INSTALLATION_FILE", env.toUtf8());
        else
            qunsetenv("BREVION_INSTALLATION_FILE");
        const QString chosen = GetInstallationFileName(programDir, system);
        qunsetenv("BREVION_INSTALLATION_FILE");
        const QString want = expected == QLatin1String("system") ? system
                             : expected == QLatin1String("env")  ? env
                                                                 : programDir + QStringLiteral("installation.ini");
        QCOMPARE(chosen, want);
    }
};

QTEST_GUILESS_MAIN(TstPaths)
#include "tst_paths.moc"
