// brevion-connect: the technician's program. Interactive by default (login,
// device selection, main window); with "sendmode" (-sendmode or /sendmode, any
// letter case) the hidden background instance that sends the queued reports and
// the usage statistics every five minutes; "localserver" selects the development
// back office; "--simulate HOST:PORT[,HOST:PORT]" searches virtual pumps
// instead of the Bluetooth radio.
#include "Main.h"

#include "BTPlatform.h"
#include "BackOfficeConfig.h"
#include "KelmorReport.h"
#include "Log.h"
#include "LoginWindow.h"
#include "Secrets.h"
#include "SelfUpdate.h"
#include "SendModeInstance.h"
#include "Settings.h"

#if __has_include("Configuration.h")
#include "Configuration.h"
#define BREVION_HAVE_DEVICE_DIALOG 1
#endif

#include <QApplication>
#include <QStringList>

#include <BrevionVersion.h>
#include <cstdio>
#include <memory>

namespace {

// The last technician's login, read at start-up.
QString sLastLogin;

// Whether `name` was given as -name or /name (or --name), in any letter case.
bool HasSwitch(const QStringList& args, const QString& name)
{
    for (qsizetype i = 1; i < args.size(); ++i) {
        QString a = args.at(i);
        if (a.startsWith(QLatin1String("--")))
            a.remove(0, 2);
        else if (a.startsWith(u'-') || a.startsWith(u'/'))
            a.remove(0, 1);
        else
            continue;
        if (a.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// What --help prints; it and --version need no display, so they are answered
// before the window system is opened.
const char* const kHelp = "usage: brevion-connect [-sendmode] [-localserver] [--simulate HOST:PORT[,HOST:PORT...]]\n"
                          "       brevion-connect --help | --version\n"
                          "\n"
                          "The service tool of the Brevion pumps: login, device search, monitoring, history,\n"
                          "conformity test, parameters and firmware, intervention reports.\n"
                          "\n"
                          "options:\n"
                          "  -sendmode        the hidden background instance that sends the queued reports and\n"
                          "                   the usage statistics every five minutes (also /sendmode, any case)\n"
                          "  -localserver     use the development back office of the installation file\n"
                          "  --simulate LIST  search the virtual pumps at HOST:PORT (comma-separated) instead of\n"
                          "                   the Bluetooth radio\n"
                          "  --help, -h       this text;  --version  the version\n"
                          "\n"
                          "environment: BREVION_DATA_DIR (data folder), BREVION_INSTALLATION_FILE (installation\n"
                          "file; default installation.ini beside the program, else\n"
                          "/etc/brevion-connect/installation.ini), BREVION_TIME_SCALE, BREVION_OFFLINE.\n"
                          "The command-line tool is brevion-cli.\n";

} // namespace

int main(int argc, char** argv)
{
    // Before a password can be in memory: no core file carries one away.
    ProtectSecretsFromDumps();
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--help" || arg == "-h" || arg == "-help" || arg == "/?") {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (arg == "--version" || arg == "-version") {
            std::printf("brevion-connect %s\n%s\n", BREVION_VERSION_STRING, qPrintable(SelfUpdateStatusText()));
            return 0;
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("brevion-connect"));
    // No display name for the windows: the platform would append it to every
    // title, and each title already names the product once.
    QStringList args = QApplication::arguments();
    const bool sendMode = HasSwitch(args, QStringLiteral("sendmode"));
    const bool localServer = HasSwitch(args, QStringLiteral("localserver"));

    // The settings store and the two logs exist before any window.
    CreateKelmorSettings();
    CreateLogs();
    gLog->LogD(QStringLiteral("Démarrage de Brevion® Connect ") + ApplicationVersion(QStringLiteral("long")) +
               (sendMode ? QStringLiteral(" (envoi différé)") : QString()));
    if (!SelfUpdateEnabled())
        gLog->LogD(QStringLiteral("Mise à jour automatique désactivée : programme construit sans clé de publication"));

    // The Bluetooth interface: real radios, or the virtual pumps of --simulate.
    QString error;
    if (!ApplySimulateOption(args, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    BTPlatform();

    sLastLogin = KelmorSettings->getLastTechnician().trimmed();
    int result = 0;
    if (sendMode) {
        if (sLastLogin.isEmpty()) {
            gLog->LogD(QStringLiteral("Envoi différé : aucun technicien connu, fin du programme"));
            return 0;
        }
        QApplication::setQuitOnLastWindowClosed(false);
        QApplication::setApplicationDisplayName(QStringLiteral("Brevion® Connect ") +
                                                ApplicationVersion(QStringLiteral("short")));
        // The interactive program's login window sets the back-office address; here nobody else does.
        ConfigureBackOffice(localServer);
        TKelmorReport::BackgroundInstance = true;
        // No window: the notification-area icon and the send timer do the work.
        TSendModeInstance sender;
        QObject::connect(&sender, &TSendModeInstance::finished, &app, &QCoreApplication::quit);
        sender.Start();
        KelmorReportInitialization();
        result = QApplication::exec();
    } else {
        auto login = std::make_unique<TFormLogin>(localServer);
        login->FillFromSettings();
        if (login->exec() != QDialog::Accepted)
            return 0;
        TMainWindow main;
#ifdef BREVION_HAVE_DEVICE_DIALOG
        TfrmConfig dialog(&main);
        TConfigurationPort port(dialog);
        main.setDeviceDialog(&port);
#endif
        main.show();
        result = QApplication::exec();
        login.reset();
    }
    sLastLogin.clear();
    return result;
}
