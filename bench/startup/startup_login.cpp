// The interactive program's start up to its login window on the screen, as
// brevion-connect does it: the settings store and the logs, the Bluetooth
// platform chosen, the login window filled from the settings and shown.
#include "BTPlatform.h"
#include "ExposedExit.h"
#include "Log.h"
#include "LoginWindow.h"
#include "Secrets.h"
#include "Settings.h"

#include <QApplication>

int main(int argc, char** argv)
{
    ProtectSecretsFromDumps();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("brevion-connect"));
    CreateKelmorSettings();
    CreateLogs();
    QStringList args = QApplication::arguments();
    QString error;
    if (!ApplySimulateOption(args, error))
        return 2;
    BTPlatform();
    TFormLogin login(false);
    login.FillFromSettings();
    login.show();
    return BenchSupport::ExitWhenExposed(login);
}
