// brevion-cli record: the service record of the pumps this workstation
// serviced: list, show, the visit sheet in PDF, and the import of the data
// folder's files.
#include "CliCommand.h"
#include "CliRecord.h"
#include "CliText.h"
#include "DeviceSession.h"
#include "ServiceRecord.h"
#include "VisitSheet.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Every usage error of record ends with this text through usage(). It is also the help's usage
// line.
constexpr const char* kUsage = "record list [--pump SERIAL] [--json] | show [--pump SERIAL] [--visit N] [--json] | "
                               "pdf --pump SERIAL [--visit N] --out FILE | import [--folder DIR]";
constexpr CliCommand::Help kHelp{kUsage, "RecordBrief", "RecordSummary", "RecordOptions"};
// This name prefixes every failure line of the command.
const QString kName = QStringLiteral("record");

// Every argument error goes through here, ending in ExitUsage with the usage text appended.
int usage(const QString& message)
{
    return CliCommand::fail(CliCommand::ExitUsage, kName, message + T("UsageSuffix", kUsage));
}

// A visit with no verdict shows "-", as does any value outside the three cases.
QString verdict(TRecordVerdict v)
{
    switch (v) {
    case TRecordVerdict::Conform:
        return T("RecordConform");
    case TRecordVerdict::NotConform:
        return T("RecordNotConform");
    case TRecordVerdict::None:
        break;
    }
    return QStringLiteral("-");
}

// A state outside the four cases gives an empty string.
QString stateText(TReportState state)
{
    switch (state) {
    case TReportState::Queued:
        return T("RecordQueued");
    case TReportState::Sent:
        return T("RecordSent");
    case TReportState::Produced:
        return T("RecordProduced");
    case TReportState::Failed:
        return T("RecordFailed");
    }
    return QString();
}

// Gives local time to the minute for text output; an invalid time shows "-".
QString when(const QDateTime& time)
{
    return time.isValid() ? time.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QStringLiteral("-");
}

// Converting to the time's own offset makes the ISO text end with an explicit offset such as
// +01:00. An invalid time gives an empty string in JSON, not "-".
QString iso(const QDateTime& time)
{
    return time.isValid() ? time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate) : QString();
}

// Prints one compact object per line, so each JSON result can be read line by line.
void json(const QJsonObject& object)
{
    CliCommand::out(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

// Both list and show use this object, so a field renamed here changes both outputs. The counts
// stay JSON numbers, and the verdict comes from verdictText rather than translated text.
QJsonObject visitJson(const TRecordVisitSummary& v)
{
    return {{QStringLiteral("visit"), v.id},
            {QStringLiteral("serial"), v.serial},
            {QStringLiteral("technicianId"), v.technician.id},
            {QStringLiteral("technician"), v.technician.name},
            {QStringLiteral("start"), iso(v.start)},
            {QStringLiteral("end"), iso(v.end)},
            {QStringLiteral("verdict"), TServiceRecord::verdictText(v.verdict)},
            {QStringLiteral("tests"), v.tests},
            {QStringLiteral("histories"), v.historyUploads},
            {QStringLiteral("maintenances"), v.maintenances},
            {QStringLiteral("reports"), v.reports}};
}

// Holds the parsed options of one action. A visit of 0 means none was given, since readOptions
// refuses values of 0 or less.
struct TOptions
{
    QString pump;
    QString visitText;
    qint64 visit = 0;
    QString out;
    QString folder;
    bool json = false;
};

// Reads the options `allowed` of an action; an error text when one is wrong.
QString readOptions(QStringList args, const QStringList& allowed, TOptions& o)
{
    // Options may come in any order; a repeated option overwrites the earlier value.
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        // A word starting with -- is reported as an unknown option, anything else as unexpected.
        if (!allowed.contains(arg))
            return arg.startsWith(QLatin1String("--")) ? T("UnknownOption", arg) : T("Unexpected", arg);
        if (arg == QLatin1String("--json")) {
            o.json = true;
            continue;
        }
        // A value option needs a following argument that is not empty. For example, --pump as the
        // last word gives RecordValueNeeded.
        if (args.isEmpty() || args.first().isEmpty())
            return T("RecordValueNeeded", arg);
        const QString value = args.takeFirst();
        if (arg == QLatin1String("--pump")) {
            // Spaces around the serial are trimmed, so " A12 " matches the pump A12.
            o.pump = value.trimmed();
        } else if (arg == QLatin1String("--visit")) {
            bool ok = false;
            o.visit = value.toLongLong(&ok);
            // Only a positive whole number is accepted: "0", "-3" and "x" are refused.
            if (!ok || o.visit <= 0)
                return T("RecordVisitBad", value);
        } else if (arg == QLatin1String("--out")) {
            o.out = value;
        } else if (arg == QLatin1String("--folder")) {
            o.folder = value;
        }
    }
    return {};
}

// The visit the options name: --visit (of --pump when given), else the pump's
// last. 0 with the failure already said.
qint64 chosenVisit(TServiceRecord& record, const TOptions& o, int& exitCode)
{
    // The exit code is set first, so every 0 return below carries ExitRefused.
    exitCode = CliCommand::ExitRefused;
    if (o.visit > 0) {
        const auto visit = record.visit(o.visit);
        // A visit that exists but belongs to another pump is refused, naming both the visit and
        // the pump.
        if (!visit || (!o.pump.isEmpty() && visit->pump.serial != o.pump)) {
            CliCommand::fail(CliCommand::ExitRefused, kName,
                             o.pump.isEmpty() ? T("RecordNoVisit", o.visit)
                                              : T("RecordNoVisitOfPump", o.visit, o.pump));
            return 0;
        }
        return o.visit;
    }
    // Without --visit, both show and pdf have already required --pump, so the pump serial here is
    // not empty.
    if (!record.pump(o.pump)) {
        CliCommand::fail(CliCommand::ExitRefused, kName, T("RecordNoPump", o.pump));
        return 0;
    }
    const QList<TRecordVisitSummary> visits = record.visits(o.pump);
    if (visits.isEmpty()) {
        CliCommand::fail(CliCommand::ExitRefused, kName, T("RecordNoVisitYet", o.pump));
        return 0;
    }
    // Takes the first entry that visits() returns, which this function treats as the pump's last
    // visit.
    return visits.first().id;
}

// Without --pump, the listing has one line per pump; with it, one line per visit of that pump.
int list(TServiceRecord& record, const TOptions& o)
{
    if (o.pump.isEmpty()) {
        const QList<TRecordPumpSummary> pumps = record.pumps();
        // Headings are printed only as text, so JSON output stays one object per line.
        if (!o.json)
            CliCommand::out(T("RecordPumpColumns"));
        for (const TRecordPumpSummary& p : pumps) {
            if (o.json) {
                QJsonObject object{{QStringLiteral("serial"), p.pump.serial},
                                   {QStringLiteral("compressorRef"), p.pump.compressorRef},
                                   {QStringLiteral("mattressSerial"), p.pump.mattressSerial},
                                   {QStringLiteral("mattressType"), p.pump.mattressType},
                                   {QStringLiteral("visits"), p.visits}};
                // A pump with no visit has no lastVisit id, so the key is left out rather than
                // filled with an empty visit.
                if (p.lastVisit.id > 0)
                    object.insert(QStringLiteral("lastVisit"), visitJson(p.lastVisit));
                json(object);
            } else {
                // Columns are serial, visit count, start of the last visit, technician and
                // verdict; a missing technician prints "-".
                CliCommand::out(
                    QStringLiteral("%1\t%2\t%3\t%4\t%5")
                        .arg(p.pump.serial)
                        .arg(p.visits)
                        .arg(when(p.lastVisit.start),
                             p.lastVisit.technician.name.isEmpty() ? QStringLiteral("-") : p.lastVisit.technician.name,
                             verdict(p.lastVisit.verdict)));
            }
        }
        return CliCommand::ExitDone;
    }
    // An unknown pump is refused. A known pump with no visits prints only the heading.
    if (!record.pump(o.pump))
        return CliCommand::fail(CliCommand::ExitRefused, kName, T("RecordNoPump", o.pump));
    if (!o.json)
        CliCommand::out(T("RecordVisitColumns"));
    for (const TRecordVisitSummary& v : record.visits(o.pump)) {
        // The last column holds four counts separated by slashes: history uploads, tests,
        // maintenances and reports. For example, 1/2/0/1.
        if (o.json)
            json(visitJson(v));
        else
            CliCommand::out(QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6/%7/%8/%9")
                                .arg(v.id)
                                .arg(when(v.start), when(v.end),
                                     v.technician.name.isEmpty() ? QStringLiteral("-") : v.technician.name,
                                     verdict(v.verdict))
                                .arg(v.historyUploads)
                                .arg(v.tests)
                                .arg(v.maintenances)
                                .arg(v.reports));
    }
    return CliCommand::ExitDone;
}

int show(TServiceRecord& record, const TOptions& o)
{
    int code = 0;
    const qint64 id = chosenVisit(record, o, code);
    if (id == 0)
        return code;
    // chosenVisit has returned a non-zero id, which is read here without a null test.
    const TRecordVisit v = *record.visit(id);
    if (o.json) {
        // JSON output adds the pump fields and five arrays to the summary object that list prints.
        QJsonObject object = visitJson(v.summary);
        object.insert(QStringLiteral("compressorRef"), v.pump.compressorRef);
        object.insert(QStringLiteral("mattressSerial"), v.pump.mattressSerial);
        object.insert(QStringLiteral("mattressType"), v.pump.mattressType);
        QJsonArray versions, histories, tests, maintenances, reports;
        for (const TRecordVersions& r : v.versions)
            versions.append(QJsonObject{{QStringLiteral("at"), iso(r.at)},
                                        {QStringLiteral("software"), r.software},
                                        {QStringLiteral("compressorParams"), r.compressorParams},
                                        {QStringLiteral("mattressType"), r.mattressType},
                                        {QStringLiteral("mattressParams"), r.mattressParams}});
        for (const TRecordHistoryUpload& h : v.historyUploads) {
            QJsonObject alarms;
            // JSON keys are strings, so each alarm kind is written as its number in text. For
            // example, kind 3 with 2 alarms gives "3": 2.
            for (auto it = h.alarmsByKind.cbegin(); it != h.alarmsByKind.cend(); ++it)
                alarms.insert(QString::number(it.key()), it.value());
            histories.append(QJsonObject{{QStringLiteral("at"), iso(h.at)},
                                         {QStringLiteral("file"), h.fileName},
                                         {QStringLiteral("events"), h.events},
                                         {QStringLiteral("alarms"), alarms}});
        }
        for (const TRecordTest& t : v.tests) {
            QJsonArray checks;
            for (const TRecordCheck& c : t.checks)
                checks.append(QJsonObject{{QStringLiteral("check"), c.name},
                                          {QStringLiteral("value"), c.value},
                                          {QStringLiteral("limit"), c.limit},
                                          {QStringLiteral("unit"), c.unit},
                                          {QStringLiteral("conform"), c.conform}});
            tests.append(QJsonObject{{QStringLiteral("at"), iso(t.at)},
                                     {QStringLiteral("file"), t.fileName},
                                     {QStringLiteral("verdict"), TServiceRecord::verdictText(t.verdict)},
                                     {QStringLiteral("checks"), checks}});
        }
        for (const TRecordMaintenance& m : v.maintenances)
            maintenances.append(QJsonObject{{QStringLiteral("at"), iso(m.at)},
                                            {QStringLiteral("what"), m.what},
                                            {QStringLiteral("file"), m.fileName},
                                            {QStringLiteral("version"), m.version},
                                            {QStringLiteral("verdict"), TServiceRecord::verdictText(m.verdict)},
                                            {QStringLiteral("detail"), m.detail}});
        for (const TRecordReport& r : v.reports)
            reports.append(QJsonObject{{QStringLiteral("at"), iso(r.at)},
                                       {QStringLiteral("key"), r.key},
                                       {QStringLiteral("state"), TServiceRecord::reportStateText(r.state)},
                                       {QStringLiteral("historyId"), r.historyId},
                                       {QStringLiteral("testId"), r.testId},
                                       {QStringLiteral("url"), r.reportUrl}});
        object.insert(QStringLiteral("versionsRead"), versions);
        object.insert(QStringLiteral("historyUploads"), histories);
        object.insert(QStringLiteral("testResults"), tests);
        object.insert(QStringLiteral("maintenanceOperations"), maintenances);
        object.insert(QStringLiteral("reportRequests"), reports);
        json(object);
        return CliCommand::ExitDone;
    }
    // Empty text fields print as "-" so each text line keeps its columns.
    const QString dash = QStringLiteral("-");
    CliCommand::out(T("RecordShowVisit", v.summary.id, v.pump.serial,
                      v.summary.technician.name.isEmpty() ? dash : v.summary.technician.name, when(v.summary.start),
                      when(v.summary.end), verdict(v.summary.verdict)));
    CliCommand::out(T("RecordShowPump", v.pump.compressorRef.isEmpty() ? dash : v.pump.compressorRef,
                      v.pump.mattressSerial.isEmpty() ? dash : v.pump.mattressSerial,
                      v.pump.mattressType.isEmpty() ? dash : v.pump.mattressType));
    for (const TRecordVersions& r : v.versions)
        CliCommand::out(
            T("RecordShowVersions", when(r.at), r.software, r.compressorParams, r.mattressType, r.mattressParams));
    for (const TRecordHistoryUpload& h : v.historyUploads) {
        QStringList alarms;
        for (auto it = h.alarmsByKind.cbegin(); it != h.alarmsByKind.cend(); ++it)
            alarms << QStringLiteral("%1×%2").arg(it.key()).arg(it.value());
        CliCommand::out(T("RecordShowHistory", when(h.at), h.fileName.isEmpty() ? dash : h.fileName, h.events,
                          alarms.isEmpty() ? dash : alarms.join(QStringLiteral(", "))));
    }
    for (const TRecordTest& t : v.tests) {
        CliCommand::out(T("RecordShowTest", when(t.at), t.fileName.isEmpty() ? dash : t.fileName, verdict(t.verdict)));
        // The value is joined to its unit by a space when there is a unit. A check with no limit
        // prints "-".
        for (const TRecordCheck& c : t.checks)
            CliCommand::out(QStringLiteral("  %1\t%2\t%3\t%4")
                                .arg(c.name, c.value + (c.unit.isEmpty() ? QString() : u' ' + c.unit),
                                     c.limit.isEmpty() ? dash : c.limit,
                                     c.conform ? T("RecordConform") : T("RecordNotConform")));
    }
    for (const TRecordMaintenance& m : v.maintenances)
        CliCommand::out(T("RecordShowMaintenance", when(m.at), m.what, m.fileName.isEmpty() ? dash : m.fileName,
                          m.version.isEmpty() ? dash : m.version, verdict(m.verdict)));
    for (const TRecordReport& r : v.reports)
        CliCommand::out(T("RecordShowReport", when(r.at), r.key, stateText(r.state), r.historyId, r.testId,
                          r.reportUrl.isEmpty() ? dash : r.reportUrl));
    return CliCommand::ExitDone;
}

// pdf has already required --pump and --out; without --visit it uses the pump's last visit.
int pdf(TServiceRecord& record, const TOptions& o)
{
    int code = 0;
    const qint64 id = chosenVisit(record, o, code);
    if (id == 0)
        return code;
    QString error;
    // A sheet that cannot be written ends with ExitUsage and the reason.
    if (!TVisitSheet::write(record, id, CliCommand::language(), o.out, &error))
        return CliCommand::fail(CliCommand::ExitUsage, kName, CliText::core(error));
    CliCommand::out(T("RecordPdfWritten", id, o.pump, o.out));
    return CliCommand::ExitDone;
}

int importFiles(TServiceRecord& record, const TOptions& o)
{
    // An empty --folder skips this check and is passed on as it is. A folder that is given must
    // exist as a directory.
    if (!o.folder.isEmpty() && !QFileInfo(o.folder).isDir())
        return usage(T("RecordNoFolder", o.folder));
    const TRecordImportResult r = record.importDataFolder(o.folder);
    CliCommand::out(T("RecordImportDone", r.historyFiles, r.testFiles, r.skipped, r.unreadable));
    // Any unreadable file makes the exit code ExitRefused, even when other files were imported.
    return r.unreadable > 0 ? CliCommand::ExitRefused : CliCommand::ExitDone;
}

// The action comes first, and each action accepts only its own options; these are checked before
// the record is opened.
int recordCommand(QStringList args)
{
    if (args.isEmpty())
        return usage(T("RecordActionNeeded"));
    const QString action = args.takeFirst();
    TOptions o;
    QString error;
    if (action == QLatin1String("list"))
        error = readOptions(args, {QStringLiteral("--pump"), QStringLiteral("--json")}, o);
    else if (action == QLatin1String("show"))
        error = readOptions(args, {QStringLiteral("--pump"), QStringLiteral("--visit"), QStringLiteral("--json")}, o);
    else if (action == QLatin1String("pdf"))
        error = readOptions(args, {QStringLiteral("--pump"), QStringLiteral("--visit"), QStringLiteral("--out")}, o);
    else if (action == QLatin1String("import"))
        error = readOptions(args, {QStringLiteral("--folder")}, o);
    else
        error = T("UnknownAction", action);
    // show needs either a pump or a visit to choose from.
    if (error.isEmpty() && action == QLatin1String("show") && o.pump.isEmpty() && o.visit == 0)
        error = T("RecordPumpOrVisit");
    if (error.isEmpty() && action == QLatin1String("pdf") && o.pump.isEmpty())
        error = T("Required", QStringLiteral("--pump"));
    if (error.isEmpty() && action == QLatin1String("pdf") && o.out.isEmpty())
        error = T("Required", QStringLiteral("--out"));
    if (!error.isEmpty())
        return usage(error);

    // The record is opened only once the arguments are valid. A null record ends with ExitUsage
    // and no message from this function.
    TServiceRecord* record = CliRecord::open(kName);
    if (record == nullptr)
        return CliCommand::ExitUsage;
    if (action == QLatin1String("list"))
        return list(*record, o);
    if (action == QLatin1String("show"))
        return show(*record, o);
    if (action == QLatin1String("pdf"))
        return pdf(*record, o);
    // Unknown actions were refused above, so import is the only action left here.
    return importFiles(*record, o);
}

const CliCommand::Registrar registrar("record", kHelp, recordCommand);

} // namespace
