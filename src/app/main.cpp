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
#include "Login.h"
#include "SelfUpdate.h"
#include "Settings.h"

#if __has_include("Configuration.h")
#include "Configuration.h"
#define BREVION_HAVE_DEVICE_DIALOG 1
#endif

#include <QApplication>
#include <QStringList>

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

} // namespace

int main(int argc, char** argv)
{
    // Answered before any window system is needed.
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--version") == 0) {
            std::printf("brevion-connect %s\n%s\n", qPrintable(ApplicationVersion(QStringLiteral("long"))),
                        qPrintable(SelfUpdateStatusText()));
            return 0;
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("brevion-connect"));
    QApplication::setApplicationDisplayName(QStringLiteral("Brevion® Connect"));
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
        TFormMain main(true);
        KelmorReportInitialization();
        result = QApplication::exec();
    } else {
        auto login = std::make_unique<TFormLogin>(localServer);
        login->FillFromSettings();
        if (login->exec() != QDialog::Accepted)
            return 0;
        QApplication::setApplicationDisplayName(QStringLiteral("Brevion® Connect"));
        TFormMain main(false);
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
