// brevion-cli counter: sets one of the pump's four user counters.
#include "CliCommand.h"
#include "CliText.h"
#include "DeviceSession.h"
#include "KelmorTest.h"

namespace {

constexpr const char* kUsage = "counter --device ADDRESS USER_1|USER_2|USER_3|USER_4 VALUE";
constexpr CliCommand::Help kHelp{kUsage, "CounterBrief", "CounterSummary", "CounterOptions"};

int counter(QStringList args)
{
    QString address;
    QString error = TDeviceSession::takeDevice(args, address);
    // `names` and `counters` are parallel lists: the position of a name in `names` selects the
    // counter sent to the pump.
    static const QStringList names{QStringLiteral("USER_1"), QStringLiteral("USER_2"), QStringLiteral("USER_3"),
                                   QStringLiteral("USER_4")};
    const TUserCounter counters[] = {USER_1, USER_2, USER_3, USER_4};
    bool ok = false;
    // The value is parsed only when there are exactly two arguments. Otherwise `ok` stays false,
    // but the check on the next line reports its own error first.
    const int value = args.size() == 2 ? args.at(1).toInt(&ok) : 0;
    if (error.isEmpty() && (args.size() != 2 || !names.contains(args.at(0))))
        error = T("CounterRequired");
    // Accepted values run from 0 to 65535 inclusive, so "70000", "-1" and "abc" are all rejected.
    if (error.isEmpty() && (!ok || value < 0 || value > 65535))
        error = T("CounterBadValue", args.at(1));
    if (!error.isEmpty())
        return CliCommand::fail(CliCommand::ExitUsage, QStringLiteral("counter"), error + T("UsageSuffix", kUsage));

    TDeviceSession session;
    if (!session.open(address, error))
        return CliCommand::fail(session.openFailure(), QStringLiteral("counter"), error);
    // A nonzero result from `authoriseChange` is returned unchanged as the exit code.
    if (const int refused = session.authoriseChange(QStringLiteral("counter")))
        return refused;
    const QString what = QStringLiteral("compteur %1 := %2").arg(args.at(0)).arg(value);
    // The change is recorded before it is sent, so the record exists even when the pump does not
    // acknowledge it.
    session.recordAs(QStringLiteral("counter"), QStringLiteral("counter"), {}, args.at(0) + u'=' + args.at(1));
    // `indexOf` cannot return -1 here, because the name was checked against `names` above.
    if (!session.engine().UpdateUserCounter(counters[names.indexOf(args.at(0))], value)) {
        session.logChange(what, QStringLiteral("ECHEC (%1)").arg(session.engine().LastError()));
        return CliCommand::fail(CliCommand::ExitRefused, QStringLiteral("counter"),
                                T("CounterNotAcknowledged", args.at(0)));
    }
    session.logChange(what, QStringLiteral("OK"));
    CliCommand::out(T("Prefix", "counter", T("CounterSet", args.at(0), value)));
    return CliCommand::ExitDone;
}

const CliCommand::Registrar registrar("counter", kHelp, counter);

} // namespace
