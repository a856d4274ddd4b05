#pragma once

#include "HttpTransport.h"
#include "SoapCodec.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// The back-office contract: its records (fields in wire order), the service
// interface `ServiceWebPortType` with its eight operations, the endpoint
// addresses and the upload helpers the report and the sending pass use.
// Every call is blocking, runs on the calling thread (the UI thread or the
// background instance's timer) and raises Soap::TSoapError on a transport
// failure, an HTTP error, a SOAP fault or a malformed answer.

// ---- records ------------------------------------------------------------

struct TWS_Header
{
    QString Identifier;
    QString Language;
    QString Version;
    qint64 UserId = 0;
};

struct TWS_Status
{
    qint64 Code = 0;
    QString Message_; // "Message" on the wire
};

struct TWS_Client
{
    QString Nom;
    QString Adress1;
    QString Adress2;
    QString Tel;
    QString Mail;
};

struct TWS_Reference
{
    QString NameCompressor;
    QString SerialNumberCompressor;
    QString NameMattress;
    QString SerialNumberMattress;
};

struct TWS_History
{
    QString Date;
    QString Hour;
    QString Data;
    QString SerialNumber;
};

struct TWS_Test
{
    QString Date;
    QString Hour;
    QString Data;
    QString SerialNumber;
};

struct TWS_Stat
{
    QString Data;
};

struct TWS_Product
{
    qint64 Id = 0;
    QString NumeroSerie;
};

using TWS_ProductList = QList<TWS_Product>;

struct TWS_GetAvailableServeurWebRequest
{
    TWS_Header Header;
};
struct TWS_GetAvailableServeurWebResponse
{
    TWS_Status Status;
};

struct TWS_GetUserRequest
{
    TWS_Header Header;
    QString Login;
    QString Password;
};
struct TWS_GetUserResponse
{
    TWS_ProductList ProductList;
    qint64 UserId = 0;
    TWS_Status Status;
};
struct TWS_GetAllUserResponse
{
    QString ProductList;
    qint64 UserId = 0;
    TWS_Status Status;
};

struct TWS_SetHistoryRequest
{
    TWS_Header Header;
    TWS_History History;
};
struct TWS_SetHistoryResponse
{
    TWS_Status Status;
};

struct TWS_SetStatRequest
{
    TWS_Header Header;
    TWS_Stat Stat;
};
struct TWS_SetStatResponse
{
    TWS_Status Status;
};

struct TWS_SetTestRequest
{
    TWS_Header Header;
    TWS_Test Test;
};
struct TWS_SetTestResponse
{
    TWS_Status Status;
};

struct TWS_GetReportRequest
{
    TWS_Header Header;
    TWS_Client Client;
    TWS_Reference Reference;
    QString SerialNumber;
    qint64 HistoricId = 0;
    qint64 TestId = 0;
    QString Language;
};
struct TWS_GetReportResponse
{
    QString DownloadURL;
    TWS_Status Status;
};

struct TWS_GetUpdateFileRequest
{
    TWS_Header Header;
    QString Login;
    QString Password;
};
struct TWS_GetUpdateFileResponse
{
    QString URLs;
    TWS_Status Status;
};

// ---- wire names ---------------------------------------------------------

namespace kelmorWS {
inline constexpr const char* kOperationNs = "uri:ServiceWeb";
inline constexpr const char* kTypesNs = "urn:WSFunctions";
inline constexpr const char* kStatTypesNs = "urn:kelmorWS";
inline constexpr const char* kEndpointPath = "/scripts/ws/kelmor.php";
inline constexpr const char* kWsdlPath = "/scripts/ws/kelmor.wsdl";

// Encoders and decoders of the records, exposed for the tests and the fuzz target.
Soap::TSoapValue encode(const QString& name, const TWS_GetUserRequest& r);
Soap::TSoapValue encode(const QString& name, const TWS_SetHistoryRequest& r);
Soap::TSoapValue encode(const QString& name, const TWS_SetTestRequest& r);
Soap::TSoapValue encode(const QString& name, const TWS_SetStatRequest& r);
Soap::TSoapValue encode(const QString& name, const TWS_GetReportRequest& r);
Soap::TSoapValue encode(const QString& name, const TWS_GetUpdateFileRequest& r);
Soap::TSoapValue encode(const QString& name, const TWS_GetAvailableServeurWebRequest& r);
TWS_Status decodeStatus(const Soap::TSoapValue& record);
TWS_GetAllUserResponse decodeGetAllUser(const Soap::TSoapValue& result);
TWS_GetUserResponse decodeGetUser(const Soap::TSoapValue& result);
TWS_GetReportResponse decodeGetReport(const Soap::TSoapValue& result);
TWS_GetUpdateFileResponse decodeGetUpdateFile(const Soap::TSoapValue& result);
} // namespace kelmorWS

// ---- endpoints ----------------------------------------------------------

// The back-office hosts come from the installation file; the program (or the
// command-line tool) sets them once at start. A base is a scheme, host and
// optional port, such as "https://backoffice.example:8443". UI thread.
void setBackOfficeHosts(const QString& productionBase, const QString& developmentBase);
QString productionEndpoint(); // production base + "/scripts/ws/kelmor.php"
QString developmentEndpoint();

// The process-wide endpoint address; empty means the production endpoint.
extern QString URLWS;

// ---- service ------------------------------------------------------------

class ServiceWebPortType
{
public:
    virtual ~ServiceWebPortType() = default;
    virtual TWS_GetAvailableServeurWebResponse WS_GetAvailableServeurWeb(const TWS_GetAvailableServeurWebRequest&) = 0;
    virtual TWS_GetUserResponse WS_GetUser(const TWS_GetUserRequest&) = 0;
    virtual TWS_GetAllUserResponse WS_GetAllUser(const TWS_GetUserRequest&) = 0;
    virtual TWS_SetHistoryResponse WS_SetHistory(const TWS_SetHistoryRequest&) = 0;
    virtual TWS_SetStatResponse WS_SetStat(const TWS_SetStatRequest&) = 0;
    virtual TWS_SetTestResponse WS_SetTest(const TWS_SetTestRequest&) = 0;
    virtual TWS_GetReportResponse WS_GetReport(const TWS_GetReportRequest&) = 0;
    virtual TWS_GetUpdateFileResponse WS_GetUpdateFile(const TWS_GetUpdateFileRequest&) = 0;
};

// A proxy of the service. With `UseWSDL` the address is the description's and
// the proxy derives the endpoint from it (the description lives beside the
// endpoint, so the description is not fetched). An empty `Addr` means the
// production endpoint. Without `transport` the proxy makes and owns its own.
std::unique_ptr<ServiceWebPortType> GetServiceWebPort(bool UseWSDL = false, const QString& Addr = QString(),
                                                      std::shared_ptr<THttpTransport> transport = nullptr);

// The endpoint a proxy made with these arguments sends to (for tests and logs).
QString ServiceWebPortAddress(bool UseWSDL, const QString& Addr);

// ---- helpers ------------------------------------------------------------

// Calendar date as YYYY-MM-DD; years below 100 count from 2000.
QString FormatMySQLDate(const QDateTime& dt);

// The time of day as "HH:mm:ss" (24 hours, no time zone), whatever the
// workstation's locale: the one formatter of every time sent to the back office
// (the "Hour" field of histories and tests).
QString FormatLongTime(const QDateTime& dt);

// The SOAPAction of every call: always a full address, the production
// endpoint's, or `endpoint` (the one in use) when no production host is set.
QString SoapActionFor(const QString& endpoint);

// Low 32 bits of a status code, as a signed integer.
qint32 LowCode(qint64 code);

// Uploads a history (WS_SetHistory) and answers the low 32 bits of the status
// code: the id of the stored history, > 0 when stored. Raises on failure.
qint32 WS_SetHistoric(const QStringList& iFile, qint32 nUserId, const QString& sSerial, const QDateTime& dtDate);

// Uploads a test (WS_SetTest); `UserId` is read as a decimal integer (raises
// Argument when it is not one). Answers the id of the stored test.
qint32 WS_SetTest(const QStringList& iFile, const QString& sSerial, const QString& UserId, const QDateTime& dtDate);

// Uploads the statistics lines (WS_SetStat); answers the low 32 bits of the code.
qint32 WS_SetStats(const QStringList& iFile, qint32 nUserId);

// The lines joined, each followed by CR LF.
QString JoinCrLf(const QStringList& lines);

// The header every call sends: "-----", `language`, "1.0", `userId`.
TWS_Header MakeHeader(qint64 userId, const QString& language = QStringLiteral("FR"));
