#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <stdexcept>

// SOAP 1.1 RPC/encoded: the envelope we send and the reading of what comes back.
// The reader matches namespaces by URI (never by prefix), resolves the prefixes
// inside xsi:type and SOAP-ENC:arrayType from its own record of the namespace
// declarations in scope, follows href/id multi-references, reads SOAP-ENC arrays
// and raises faults. Documents carrying a DTD are refused. Pure functions; any thread.
namespace Soap {

inline constexpr const char* kEnvelopeNs = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr const char* kEncodingNs = "http://schemas.xmlsoap.org/soap/encoding/";
inline constexpr const char* kXsdNs = "http://www.w3.org/2001/XMLSchema";
inline constexpr const char* kXsiNs = "http://www.w3.org/2001/XMLSchema-instance";

// A text that came from the server (a fault string, a status message) made fit
// for one log line or one terminal line: control characters escaped ("\r" "\n"
// "\t" "\xNN") so it cannot forge another line, and cut to `maxChars`
// characters with "…" when longer.
QString BoundedText(const QString& text, qsizetype maxChars = 300);

// Every error of a back-office call. `message` is what a technician may read:
// one line, bounded (BoundedText).
class TSoapError : public std::runtime_error
{
public:
    enum Kind
    {
        Transport, // no connection, refused, DNS, TLS
        Timeout,   // the transfer time-out ran out
        Http,      // an HTTP error status without a SOAP fault
        TooLarge,  // the answer is larger than the size cap
        Malformed, // not XML, a DTD, no envelope, a value of the wrong type
        Fault,     // a SOAP fault; `faultCode` and the message carry it
        Argument   // the call could not be made from the values given
    };
    TSoapError(Kind kind, const QString& message, const QString& faultCode = QString());
    Kind kind() const { return FKind; }
    QString message() const { return FMessage; }
    QString faultCode() const { return FFaultCode; }

private:
    Kind FKind;
    QString FMessage;
    QString FFaultCode;
};

// One value of a SOAP message: a simple value (text), a struct (named members in
// order) or an array (members named "item" or whatever the peer chose).
struct TSoapValue
{
    QString name;     // local name of the element
    QString typeNs;   // namespace URI of xsi:type, empty when untyped
    QString typeName; // local name of xsi:type
    QString text;     // simple content
    bool isNil = false;
    bool isArray = false; // carries SOAP-ENC:arrayType or an array type
    QString arrayItemNs;  // for requests: the item type of an array
    QString arrayItemType;
    QList<TSoapValue> members;

    // The first member named `memberName`, letter case ignored; nullptr when absent.
    const TSoapValue* member(const QString& memberName) const;

    static TSoapValue string(const QString& name, const QString& value);
    static TSoapValue int64(const QString& name, qint64 value);
    static TSoapValue structure(const QString& name, const QString& typeNs, const QString& typeName,
                                QList<TSoapValue> members);
};

// The whole request envelope for operation `operation` of namespace `operationNs`
// with its parameters (one per RPC part), UTF-8, on one line.
QByteArray buildRequest(const QString& operationNs, const QString& operation, const QList<TSoapValue>& parts);

// Limits that keep a hostile answer from eating memory or the stack.
struct TParseLimits
{
    int maxDepth = 48;     // element nesting
    int maxNodes = 200000; // values after multi-references are followed
};

// Reads a response envelope and answers the RPC response element (its members are
// the output parts, multi-references already followed). A fault raises
// TSoapError::Fault with its fault string; anything unreadable raises Malformed.
TSoapValue parseResponse(const QByteArray& body, const TParseLimits& limits = TParseLimits());

// The result of an RPC response: the member named "Result" or "Return" in any
// letter case, else the first member. Raises Malformed when there is none.
const TSoapValue& resultOf(const TSoapValue& response);

// Typed readers for record fields: the member's text, or `Malformed` when the
// member is missing (for int64 also when its text is not a 64-bit integer). A
// nil member reads as empty text or 0.
QString readString(const TSoapValue& record, const QString& member);
qint64 readInt64(const TSoapValue& record, const QString& member);

} // namespace Soap
