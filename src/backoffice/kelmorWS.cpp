/*
 * Client side of the back-office SOAP service. The encode functions turn each request record into
 * a TSoapValue tree whose members follow wire order. A private proxy class wraps each tree as
 * "Input", posts the envelope through an HTTP transport, and the decode functions turn the result
 * back into records. Endpoints are built from two process-wide bases that setBackOfficeHosts must
 * set before any proxy is made with an empty address; otherwise the address is the bare path with
 * no host. The upload helpers make a header, format the date and time, join the lines with CR LF,
 * call one operation on a fresh proxy to URLWS and return the low 32 bits of the status code.
 */
#include "kelmorWS.h"

#include <QLocale>
#include <QUrl>

using Soap::TSoapError;
using Soap::TSoapValue;

// Read on each upload call; when it is empty, ServiceWebPortAddress substitutes the production
// endpoint.
QString URLWS;

namespace {

// Stored without trailing slashes, so appending a path that starts with "/" gives exactly one
// slash.
QString gProductionBase;
QString gDevelopmentBase;

QString types()
{
    return QString::fromLatin1(kelmorWS::kTypesNs);
}

TSoapValue str(const char* name, const QString& v)
{
    return TSoapValue::string(QString::fromLatin1(name), v);
}
TSoapValue i64(const char* name, qint64 v)
{
    return TSoapValue::int64(QString::fromLatin1(name), v);
}
// Records go in the kTypesNs namespace unless `ns` says otherwise; only the statistics request
// overrides it.
TSoapValue record(const QString& name, const char* type, QList<TSoapValue> members, const QString& ns = types())
{
    return TSoapValue::structure(name, ns, QString::fromLatin1(type), std::move(members));
}

// The member order here is the order the fields travel in.
TSoapValue header(const TWS_Header& h)
{
    return record(QStringLiteral("Header"), "TWS_Header",
                  {str("Identifier", h.Identifier), str("Language", h.Language), str("Version", h.Version),
                   i64("UserId", h.UserId)});
}

// A record member that must be there: a missing record is a malformed answer.
const TSoapValue& need(const TSoapValue& parent, const char* name)
{
    const TSoapValue* m = parent.member(QString::fromLatin1(name));
    if (!m)
        throw TSoapError(TSoapError::Malformed, QStringLiteral("Réponse SOAP illisible : \"%1\" absent").arg(name));
    return *m;
}

QString base(const QString& b)
{
    QString s = b.trimmed();
    while (s.endsWith(u'/'))
        s.chop(1);
    return s;
}

// Each operation encodes its request as "Input", posts it with call() and decodes what comes back.
// The result returned by call() is a reference into FLastResponse, so it is valid only until the
// next call on the same proxy; each method finishes decoding before it returns.
class TServiceWebPort final : public ServiceWebPortType
{
public:
    TServiceWebPort(QString endpoint, std::shared_ptr<THttpTransport> transport)
        : FEndpoint(std::move(endpoint)), FTransport(std::move(transport))
    {
    }

    TWS_GetAvailableServeurWebResponse
    WS_GetAvailableServeurWeb(const TWS_GetAvailableServeurWebRequest& request) override
    {
        const TSoapValue& result =
            call("WS_GetAvailableServeurWeb", kelmorWS::encode(QStringLiteral("Input"), request));
        // Status must be present; if it is missing, need() raises Malformed.
        return {kelmorWS::decodeStatus(need(result, "Status"))};
    }
    TWS_GetUserResponse WS_GetUser(const TWS_GetUserRequest& request) override
    {
        return kelmorWS::decodeGetUser(call("WS_GetUser", kelmorWS::encode(QStringLiteral("Input"), request)));
    }
    TWS_GetAllUserResponse WS_GetAllUser(const TWS_GetUserRequest& request) override
    {
        // Reuses the WS_GetUser request record; only the operation name and the decoder differ.
        return kelmorWS::decodeGetAllUser(call("WS_GetAllUser", kelmorWS::encode(QStringLiteral("Input"), request)));
    }
    TWS_SetHistoryResponse WS_SetHistory(const TWS_SetHistoryRequest& request) override
    {
        const TSoapValue& result = call("WS_SetHistory", kelmorWS::encode(QStringLiteral("Input"), request));
        return {kelmorWS::decodeStatus(need(result, "Status"))};
    }
    TWS_SetStatResponse WS_SetStat(const TWS_SetStatRequest& request) override
    {
        const TSoapValue& result = call("WS_SetStat", kelmorWS::encode(QStringLiteral("Input"), request));
        return {kelmorWS::decodeStatus(need(result, "Status"))};
    }
    TWS_SetTestResponse WS_SetTest(const TWS_SetTestRequest& request) override
    {
        const TSoapValue& result = call("WS_SetTest", kelmorWS::encode(QStringLiteral("Input"), request));
        return {kelmorWS::decodeStatus(need(result, "Status"))};
    }
    TWS_GetReportResponse WS_GetReport(const TWS_GetReportRequest& request) override
    {
        return kelmorWS::decodeGetReport(call("WS_GetReport", kelmorWS::encode(QStringLiteral("Input"), request)));
    }
    TWS_GetUpdateFileResponse WS_GetUpdateFile(const TWS_GetUpdateFileRequest& request) override
    {
        return kelmorWS::decodeGetUpdateFile(
            call("WS_GetUpdateFile", kelmorWS::encode(QStringLiteral("Input"), request)));
    }

private:
    const TSoapValue& call(const char* operation, const TSoapValue& input)
    {
        const QByteArray envelope =
            Soap::buildRequest(QString::fromLatin1(kelmorWS::kOperationNs), QString::fromLatin1(operation), {input});
        // The SOAPAction header can name a different address from the one posted to; see
        // SoapActionFor.
        const QByteArray body = FTransport->postSoap(QUrl(FEndpoint), SoapActionFor(FEndpoint), envelope);
        // The parsed answer is stored before resultOf, because the returned reference points into
        // it.
        FLastResponse = Soap::parseResponse(body);
        return Soap::resultOf(FLastResponse);
    }

    QString FEndpoint;
    std::shared_ptr<THttpTransport> FTransport;
    TSoapValue FLastResponse;
};

} // namespace

namespace kelmorWS {

TSoapValue encode(const QString& name, const TWS_GetAvailableServeurWebRequest& r)
{
    return record(name, "TWS_GetAvailableServeurWebRequest", {header(r.Header)});
}

TSoapValue encode(const QString& name, const TWS_GetUserRequest& r)
{
    return record(name, "TWS_GetUserRequest", {header(r.Header), str("Login", r.Login), str("Password", r.Password)});
}

// A history and a test travel as the same four fields under their own type.
template <class TFile> TSoapValue fileRecord(const QString& name, const char* type, const TFile& f)
{
    // Date, hour, data and serial number, in this order for both record types.
    return record(name, type,
                  {str("Date", f.Date), str("Hour", f.Hour), str("Data", f.Data), str("SerialNumber", f.SerialNumber)});
}

TSoapValue encode(const QString& name, const TWS_SetHistoryRequest& r)
{
    return record(name, "TWS_SetHistoryRequest",
                  {header(r.Header), fileRecord(QStringLiteral("History"), "TWS_History", r.History)});
}

TSoapValue encode(const QString& name, const TWS_SetTestRequest& r)
{
    return record(name, "TWS_SetTestRequest",
                  {header(r.Header), fileRecord(QStringLiteral("Test"), "TWS_Test", r.Test)});
}

TSoapValue encode(const QString& name, const TWS_SetStatRequest& r)
{
    const QString statNs = QString::fromLatin1(kStatTypesNs);
    // Both the request and its Stat member use kStatTypesNs, while the Header built by header()
    // keeps kTypesNs.
    return record(name, "TWS_SetStatRequest",
                  {header(r.Header), record(QStringLiteral("Stat"), "TWS_Stat", {str("Data", r.Stat.Data)}, statNs)},
                  statNs);
}

TSoapValue encode(const QString& name, const TWS_GetReportRequest& r)
{
    const TWS_Client& c = r.Client;
    const TWS_Reference& f = r.Reference;
    // Member order is the wire order: header, client, reference, serial number, the two ids, then
    // language.
    return record(
        name, "TWS_GetReportRequest",
        {header(r.Header),
         record(QStringLiteral("Client"), "TWS_Client",
                {str("Nom", c.Nom), str("Adress1", c.Adress1), str("Adress2", c.Adress2), str("Tel", c.Tel),
                 str("Mail", c.Mail)}),
         record(QStringLiteral("Reference"), "TWS_Reference",
                {str("NameCompressor", f.NameCompressor), str("SerialNumberCompressor", f.SerialNumberCompressor),
                 str("NameMattress", f.NameMattress), str("SerialNumberMattress", f.SerialNumberMattress)}),
         str("SerialNumber", r.SerialNumber), i64("HistoricId", r.HistoricId), i64("TestId", r.TestId),
         str("Language", r.Language)});
}

TSoapValue encode(const QString& name, const TWS_GetUpdateFileRequest& r)
{
    return record(name, "TWS_GetUpdateFileRequest",
                  {header(r.Header), str("Login", r.Login), str("Password", r.Password)});
}

TWS_Status decodeStatus(const TSoapValue& record)
{
    // "Message" on the wire is stored in Message_.
    return {Soap::readInt64(record, QStringLiteral("Code")), Soap::readString(record, QStringLiteral("Message"))};
}

TWS_GetAllUserResponse decodeGetAllUser(const TSoapValue& result)
{
    TWS_GetAllUserResponse r;
    // ProductList arrives as plain text here, unlike WS_GetUser's list of records.
    r.ProductList = Soap::readString(result, QStringLiteral("ProductList"));
    r.UserId = Soap::readInt64(result, QStringLiteral("UserId"));
    r.Status = decodeStatus(need(result, "Status"));
    return r;
}

TWS_GetUserResponse decodeGetUser(const TSoapValue& result)
{
    TWS_GetUserResponse r;
    // A missing or nil ProductList leaves the list empty, and so does one with no members and only
    // blank text. A list with items is read item by item (Id, NumeroSerie); non-blank text with no
    // members is not a list, so it raises Malformed.
    if (const TSoapValue* list = result.member(QStringLiteral("ProductList")); list && !list->isNil) {
        if (!list->members.isEmpty() || list->text.trimmed().isEmpty()) {
            for (const TSoapValue& item : list->members)
                r.ProductList.append({Soap::readInt64(item, QStringLiteral("Id")),
                                      Soap::readString(item, QStringLiteral("NumeroSerie"))});
        } else {
            throw TSoapError(TSoapError::Malformed, QStringLiteral("Réponse SOAP illisible : liste attendue"));
        }
    }
    r.UserId = Soap::readInt64(result, QStringLiteral("UserId"));
    r.Status = decodeStatus(need(result, "Status"));
    return r;
}

TWS_GetReportResponse decodeGetReport(const TSoapValue& result)
{
    TWS_GetReportResponse r;
    r.DownloadURL = Soap::readString(result, QStringLiteral("DownloadURL"));
    // Status is optional here: when it is absent or nil, Code stays 0 and the message stays empty.
    if (const TSoapValue* status = result.member(QStringLiteral("Status")); status && !status->isNil)
        r.Status = decodeStatus(*status);
    return r;
}

TWS_GetUpdateFileResponse decodeGetUpdateFile(const TSoapValue& result)
{
    TWS_GetUpdateFileResponse r;
    // All addresses come back in one string, which is left as it came.
    r.URLs = Soap::readString(result, QStringLiteral("URLs"));
    r.Status = decodeStatus(need(result, "Status"));
    return r;
}

} // namespace kelmorWS

// Both bases are normalised by base(), so either may be given with a trailing "/".
void setBackOfficeHosts(const QString& productionBase, const QString& developmentBase)
{
    gProductionBase = base(productionBase);
    gDevelopmentBase = base(developmentBase);
}

QString productionEndpoint()
{
    return gProductionBase + QLatin1String(kelmorWS::kEndpointPath);
}
QString developmentEndpoint()
{
    return gDevelopmentBase + QLatin1String(kelmorWS::kEndpointPath);
}

QString ServiceWebPortAddress(bool UseWSDL, const QString& Addr)
{
    // A non-empty `Addr` is used as given. With UseWSDL it only has its ".wsdl" suffix replaced.
    QString address = Addr;
    if (address.isEmpty())
        address = UseWSDL ? gProductionBase + QLatin1String(kelmorWS::kWsdlPath) : productionEndpoint();
    // The description is published beside the endpoint, so its endpoint is known
    // without fetching it.
    if (UseWSDL && address.endsWith(QLatin1String(".wsdl"), Qt::CaseInsensitive))
        address = address.left(address.size() - 5) + QStringLiteral(".php");
    return address;
}

std::unique_ptr<ServiceWebPortType> GetServiceWebPort(bool UseWSDL, const QString& Addr,
                                                      std::shared_ptr<THttpTransport> transport)
{
    // Without a transport each proxy makes its own; a transport that is passed in is shared
    // through the shared_ptr.
    if (!transport)
        transport = std::make_shared<THttpTransport>();
    return std::make_unique<TServiceWebPort>(ServiceWebPortAddress(UseWSDL, Addr), std::move(transport));
}

QString FormatMySQLDate(const QDateTime& dt)
{
    const QDate d = dt.date();
    int year = d.year();
    // Two-digit years count from 2000: year 24 gives "2024-03-07" for 7 March. Year 1999 stays as
    // it is.
    if (year < 100)
        year += 2000;
    return QStringLiteral("%1-%2-%3")
        .arg(year)
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

QString FormatLongTime(const QDateTime& dt)
{
    // Whatever the workstation's locale: the back office reads one format.
    return dt.time().toString(QStringLiteral("HH:mm:ss"));
}

QString SoapActionFor(const QString& endpoint)
{
    // Once a production base is set, even a call sent to the development endpoint carries the
    // production endpoint as its SOAPAction.
    return gProductionBase.isEmpty() ? endpoint : productionEndpoint();
}

qint32 LowCode(qint64 code)
{
    // Keeps the low 32 bits and reinterprets them as signed: 0x100000005 gives 5, 0xFFFFFFFF gives
    // -1, and -1 stays -1.
    return qint32(quint32(quint64(code) & 0xffffffffu));
}

QString JoinCrLf(const QStringList& lines)
{
    // Every line, the last included, ends in CR LF: {"a","b"} gives "a\r\nb\r\n", and an empty
    // list gives an empty string.
    QString text;
    for (const QString& line : lines)
        text += line + QLatin1String("\r\n");
    return text;
}

TWS_Header MakeHeader(qint64 userId, const QString& language)
{
    return {QStringLiteral("-----"), language, QStringLiteral("1.0"), userId};
}

qint32 WS_SetHistoric(const QStringList& iFile, qint32 nUserId, const QString& sSerial, const QDateTime& dtDate)
{
    TWS_SetHistoryRequest request;
    // The 32-bit id widens to the header's 64-bit UserId; the language is "FR".
    request.Header = MakeHeader(nUserId);
    request.History = {FormatMySQLDate(dtDate), FormatLongTime(dtDate), JoinCrLf(iFile), sSerial};
    const auto port = GetServiceWebPort(false, URLWS);
    return LowCode(port->WS_SetHistory(request).Status.Code);
}

qint32 WS_SetTest(const QStringList& iFile, const QString& sSerial, const QString& UserId, const QDateTime& dtDate)
{
    bool ok = false;
    // Blanks around the id are ignored, so " 42 " reads 42. Empty or non-numeric text raises
    // before any request is built.
    const qint64 id = UserId.trimmed().toLongLong(&ok);
    if (!ok)
        throw TSoapError(TSoapError::Argument,
                         QStringLiteral("Identifiant de technicien invalide : \"%1\"").arg(UserId));
    TWS_SetTestRequest request;
    request.Header = MakeHeader(id);
    request.Test = {FormatMySQLDate(dtDate), FormatLongTime(dtDate), JoinCrLf(iFile), sSerial};
    const auto port = GetServiceWebPort(false, URLWS);
    return LowCode(port->WS_SetTest(request).Status.Code);
}

qint32 WS_SetStats(const QStringList& iFile, qint32 nUserId)
{
    TWS_SetStatRequest request;
    request.Header = MakeHeader(nUserId);
    request.Stat.Data = JoinCrLf(iFile);
    // A fresh proxy per upload, to URLWS or the production endpoint when URLWS is empty.
    const auto port = GetServiceWebPort(false, URLWS);
    return LowCode(port->WS_SetStat(request).Status.Code);
}
