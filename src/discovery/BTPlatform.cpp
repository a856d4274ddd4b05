/*
 * Chooses and holds the process-wide Bluetooth platform, and turns a stack value into its display
 * name. BTPlatform builds the platform lazily in a function-local slot. It picks the simulated
 * platform when the installation's simulate list parses, and the QtBluetooth platform otherwise.
 * SetBTPlatform and ApplySimulateOption replace the platform in that same slot.
 */
#include "BTPlatform.h"

#include "BTPlatformQt.h"
#include "BTSimulated.h"
#include "Installation.h"
#include "Log.h"

QString BTStackName(TBTStack stack)
{
    switch (stack) {
    case TBTStack::BlueSoleil:
        return QStringLiteral("BlueSoleil");
    case TBTStack::Microsoft:
        return QStringLiteral("Microsoft");
    case TBTStack::Toshiba:
        return QStringLiteral("Toshiba");
    case TBTStack::WidComm:
        return QStringLiteral("WidComm");
    case TBTStack::Unknown:
        break;
    }
    // Unknown, and any value outside the listed enumerators, falls through to this text.
    return QStringLiteral("Inconnu");
}

namespace {

std::unique_ptr<TBTPlatform>& platformSlot()
{
    // A function-local static is created on the first call, so the slot exists before any use
    // whatever the static initialization order.
    static std::unique_ptr<TBTPlatform> platform;
    return platform;
}

} // namespace

TBTPlatform& BTPlatform()
{
    auto& slot = platformSlot();
    if (!slot) {
        const TInstallation& installation = Installation();
        QList<TSimulatedBTPlatform::TEndpoint> endpoints;
        QString error;
        // The entries are joined with commas so that ParseEndpoints sees one text. A parse error
        // does not fail the call: it leads to the real platform below.
        if (!installation.simulateList().isEmpty() &&
            TSimulatedBTPlatform::ParseEndpoints(installation.simulateList().join(u','), endpoints, error)) {
            slot = std::make_unique<TSimulatedBTPlatform>(endpoints, installation.pairingPin());
        } else {
            // The log line appears only when a list was actually given; gLog may be null.
            if (!installation.simulateList().isEmpty() && gLog)
                gLog->LogD(QStringLiteral("Liste de pompes simulées ignorée : ") + error);
            slot = std::make_unique<TQtBTPlatform>();
        }
    }
    return *slot;
}

void SetBTPlatform(std::unique_ptr<TBTPlatform> platform)
{
    platformSlot() = std::move(platform);
}

bool ApplySimulateOption(QStringList& args, QString& error)
{
    QString value;
    bool given = false;
    // i advances only when nothing was removed, so the argument that slides into place i is
    // examined next. A later occurrence overrides the value of an earlier one.
    for (qsizetype i = 0; i < args.size();) {
        const QString& arg = args.at(i);
        if (arg == QLatin1String("--simulate")) {
            if (i + 1 >= args.size()) {
                error = QStringLiteral("--simulate needs HOST:PORT[,HOST:PORT...]");
                return false;
            }
            value = args.at(i + 1);
            given = true;
            args.remove(i, 2);
        } else if (arg.startsWith(QLatin1String("--simulate="))) {
            // 11 is the length of "--simulate=", so "--simulate=a:1" gives "a:1".
            value = arg.mid(11);
            given = true;
            args.remove(i);
        } else {
            ++i;
        }
    }
    if (!given)
        return true;
    QList<TSimulatedBTPlatform::TEndpoint> endpoints;
    if (!TSimulatedBTPlatform::ParseEndpoints(value, endpoints, error)) {
        error = QStringLiteral("--simulate: ") + error;
        return false;
    }
    // Reached only after a successful parse, so a bad list leaves the current platform in place.
    SetBTPlatform(std::make_unique<TSimulatedBTPlatform>(endpoints, Installation().pairingPin()));
    return true;
}
