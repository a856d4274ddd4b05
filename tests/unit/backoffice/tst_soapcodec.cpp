/*
 * Runs the SOAP reader and writer end to end. Recorded or inline envelopes go through
 * Soap::parseResponse, Soap::resultOf picks the result element, and the kelmorWS decoders turn it
 * into typed responses. Malformed, oversized or ill-typed input must throw TSoapError with a
 * non-empty message, and faults must come back as the Fault kind. Requests built by
 * Soap::buildRequest are parsed back by the same reader to check names, type URIs and field order.
 * The endpoints and soapAction slots change process-wide host settings through setBackOfficeHosts,
 * and hourWithoutZone changes the default QLocale and sets it back to C when it ends.
 */
#include "SoapCodec.h"
#include "TestSupport.h"
#include "kelmorWS.h"

#include <QFile>
#include <QTest>

using Soap::TSoapError;
using Soap::TSoapValue;

namespace {

// Loads a captured envelope from the data folder under the source tree. A file that cannot be
// opened stops the whole run through qFatal, not just one test.
QByteArray recorded(const char* name)
{
    QFile f(TestSupport::sourcePath(QStringLiteral("tests/unit/backoffice/data/") + QLatin1String(name)));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing recorded envelope %s", name);
    return f.readAll();
}

// PHP's own answer with multi-references, 64-bit ids and escaped text.
const char* kMultiRef =
    R"(<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" xmlns:ns1="urn:ProbeService" xmlns:SOAP-ENC="http://schemas.xmlsoap.org/soap/encoding/" xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" SOAP-ENV:encodingStyle="http://schemas.xmlsoap.org/soap/encoding/"><SOAP-ENV:Body><ns1:ListRecordsResponse><return SOAP-ENC:arrayType="ns1:Record[2]" xsi:type="ns1:ArrayOfRecord"><item xsi:type="ns1:Record"><Id xsi:type="xsd:long">9223372036854775801</Id><Name xsi:type="xsd:string">Rec ä 1</Name><Status xsi:type="ns1:Status" id="ref1"><Code xsi:type="xsd:long">7</Code><Message xsi:type="xsd:string">shared &lt;&amp;&gt; status</Message></Status></item><item xsi:type="ns1:Record"><Id xsi:type="xsd:long">9223372036854775802</Id><Name xsi:type="xsd:string">Rec ä 2</Name><Status href="#ref1"/></item></return></ns1:ListRecordsResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>)";

// Wraps a body in a SOAP 1.1 envelope that binds E to the envelope namespace and also declares
// xsi, xsd and enc, so test bodies can write xsi:type="xsd:..." without their own declarations.
// The start tag ends with a space before extraNs, so one extra attribute can be passed as it is.
QByteArray envelope(const QByteArray& body, const QByteArray& extraNs = QByteArray())
{
    return "<E:Envelope xmlns:E=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
           "xmlns:enc=\"http://schemas.xmlsoap.org/soap/encoding/\" " +
           extraNs + "><E:Body>" + body + "</E:Body></E:Envelope>";
}

} // namespace

// Qt Test fixture. Each private slot is a test function, and a slot with a _data twin runs once
// for each row added there.
class TestSoapCodec : public QObject
{
    Q_OBJECT

private slots:
    // Checks a recorded PHP answer. The response element keeps its local name, resultOf picks
    // "return", its xsi:type prefix resolves to the namespace URI plus a local name, and
    // decodeGetAllUser fills the fields and the nested Status.
    void phpGetAllUser()
    {
        const TSoapValue response = Soap::parseResponse(recorded("php-getalluser.xml"));
        QCOMPARE(response.name, QStringLiteral("WS_GetAllUserResponse"));
        const TSoapValue& result = Soap::resultOf(response);
        QCOMPARE(result.name, QStringLiteral("return"));
        QCOMPARE(result.typeNs, QStringLiteral("urn:WSFunctions"));
        QCOMPARE(result.typeName, QStringLiteral("TWS_GetAllUserResponse"));
        const TWS_GetAllUserResponse r = kelmorWS::decodeGetAllUser(result);
        // ProductList stays one string, with its '=', '|' and ';' separators passed through
        // unchanged.
        QCOMPARE(r.ProductList, QStringLiteral("demo=KELMOR-12345|paul=KELMOR-12345;KELMOR-20001"));
        QCOMPARE(r.UserId, 42);
        QCOMPARE(r.Status.Code, 200);
        QCOMPARE(r.Status.Message_, QStringLiteral("OK"));
    }

    // Two recordings. One holds an array of two product records. In the other the array is empty,
    // which must give an empty list rather than an error while Status is still decoded.
    void phpArrays()
    {
        const TWS_GetUserResponse two =
            kelmorWS::decodeGetUser(Soap::resultOf(Soap::parseResponse(recorded("php-getuser-array.xml"))));
        QCOMPARE(two.ProductList.size(), 2);
        QCOMPARE(two.ProductList[1].Id, 2);
        QCOMPARE(two.ProductList[1].NumeroSerie, QStringLiteral("KELMOR-20001"));
        const TWS_GetUserResponse none =
            kelmorWS::decodeGetUser(Soap::resultOf(Soap::parseResponse(recorded("php-getuser-empty.xml"))));
        QVERIFY(none.ProductList.isEmpty());
        QCOMPARE(none.Status.Code, 403);
        QCOMPARE(none.Status.Message_, QStringLiteral("Compte suspendu, contactez le support"));
    }

    // A SOAP fault must throw instead of returning a value. Entities in faultstring are decoded,
    // and faultcode keeps its prefix as written.
    void phpFault()
    {
        try {
            Soap::parseResponse(recorded("php-fault.xml"));
            // Only reached if parseResponse returns normally.
            QFAIL("a fault must raise");
        } catch (const TSoapError& e) {
            QCOMPARE(e.kind(), TSoapError::Fault);
            QCOMPARE(e.message(), QStringLiteral("Panne simulée <&>"));
            QCOMPARE(e.faultCode(), QStringLiteral("SOAP-ENV:Server"));
        }
    }

    // In kMultiRef the second item's Status is only href="#ref1", which points at an element
    // inside the first item. The reader must put the referenced element in its place, so the
    // second record reads the shared values. arrayItemNs comes from the prefix in
    // SOAP-ENC:arrayType, resolved to its URI.
    void multiReferences()
    {
        const TSoapValue& list = Soap::resultOf(Soap::parseResponse(kMultiRef));
        QVERIFY(list.isArray);
        QCOMPARE(list.arrayItemNs, QStringLiteral("urn:ProbeService"));
        QCOMPARE(list.members.size(), 2);
        // The id is six below the largest qint64, so an exact compare shows that no digits are
        // lost.
        QCOMPARE(Soap::readInt64(list.members[0], QStringLiteral("Id")), Q_INT64_C(9223372036854775801));
        QCOMPARE(Soap::readString(list.members[1], QStringLiteral("Name")), QStringLiteral("Rec ä 2"));
        const TSoapValue* shared = list.members[1].member(QStringLiteral("Status"));
        QVERIFY(shared);
        QCOMPARE(shared->name, QStringLiteral("Status"));
        QCOMPARE(shared->typeName, QStringLiteral("Status"));
        QCOMPARE(Soap::readString(*shared, QStringLiteral("Message")), QStringLiteral("shared <&> status"));
    }

    // Detached multi-references after the response element, and prefixes that
    // change between answers: types are matched by URI.
    void detachedReferencesAndPrefixes()
    {
        // The result is an href to a multiRef that sits after the response element, and that
        // multiRef refers on to a second one. Each multiRef declares its own prefix (q, then p)
        // for the same URI.
        const QByteArray doc = envelope(
            "<zz:R xmlns:zz=\"uri:ServiceWeb\"><Result href=\"#a\"/></zz:R>"
            "<multiRef id=\"a\" xmlns:q=\"urn:WSFunctions\" xsi:type=\"q:TWS_GetReportResponse\">"
            "<DownloadURL xsi:type=\"xsd:string\">http://h/r.html</DownloadURL><Status href=\"#b\"/></multiRef>"
            "<multiRef id=\"b\" xmlns:p=\"urn:WSFunctions\" xsi:type=\"p:TWS_Status\"><Code>200</Code>"
            "<Message>OK</Message></multiRef>");
        const TSoapValue response = Soap::parseResponse(doc);
        // The name is the local part only, without the zz prefix.
        QCOMPARE(response.name, QStringLiteral("R"));
        const TSoapValue& result = Soap::resultOf(response);
        // Resolved from the q prefix declared on the multiRef itself, not from any prefix on the
        // envelope.
        QCOMPARE(result.typeNs, QStringLiteral("urn:WSFunctions"));
        const TWS_GetReportResponse r = kelmorWS::decodeGetReport(result);
        QCOMPARE(r.DownloadURL, QStringLiteral("http://h/r.html"));
        QCOMPARE(r.Status.Code, 200);
    }

    // The rows fix the order resultOf follows. A member named return in any letter case wins, then
    // one named result, and otherwise the first member. In the first two rows the chosen member is
    // not the first one.
    void resultChoice_data()
    {
        QTest::addColumn<QByteArray>("members");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Return any case") << QByteArray("<a>1</a><RETURN>2</RETURN>") << QStringLiteral("2");
        QTest::newRow("result") << QByteArray("<a>1</a><result>3</result>") << QStringLiteral("3");
        QTest::newRow("first otherwise") << QByteArray("<first>4</first><b>5</b>") << QStringLiteral("4");
    }
    // Wraps each row's members in an operation element X and compares the text of the member that
    // was chosen.
    void resultChoice()
    {
        QFETCH(QByteArray, members);
        QFETCH(QString, expected);
        const TSoapValue response =
            Soap::parseResponse(envelope("<o:X xmlns:o=\"uri:ServiceWeb\">" + members + "</o:X>"));
        QCOMPARE(Soap::resultOf(response).text, expected);
    }

    // Every row must raise the Malformed kind. The rows run from bytes that are not XML to
    // documents that parse but break the reader's limits on references, depth, entities and
    // structure.
    void malformed_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<int>("kind");
        const int bad = TSoapError::Malformed;
        QTest::newRow("empty") << QByteArray() << bad;
        QTest::newRow("not xml") << QByteArray("HTTP 200 OK but <html") << bad;
        // Cut at 400 bytes, in the middle of kMultiRef.
        QTest::newRow("truncated") << QByteArray(kMultiRef).left(400) << bad;
        // A DOCTYPE that declares an internal entity must be rejected, not expanded into the body.
        QTest::newRow("dtd") << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE E [<!ENTITY x \"boom\">]>") +
                                    envelope("<o:X xmlns:o=\"u\"><r>&x;</r></o:X>")
                             << bad;
        // A DOCTYPE whose entity names an outside file through SYSTEM must also be rejected.
        QTest::newRow("external entity") << QByteArray("<!DOCTYPE E [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>") +
                                                envelope("<o:X xmlns:o=\"u\"><r>&x;</r></o:X>")
                                         << bad;
        // An entity reference with no declaration at all.
        QTest::newRow("undeclared entity") << envelope("<o:X xmlns:o=\"u\"><r>&x;</r></o:X>") << bad;
        // The root element has the right local name but lies in another namespace.
        QTest::newRow("wrong envelope namespace")
            << QByteArray("<E:Envelope xmlns:E=\"urn:other\"><E:Body><X/></E:Body></E:Envelope>") << bad;
        // An envelope with no Body element.
        QTest::newRow("no body") << QByteArray("<E:Envelope xmlns:E=\"http://schemas.xmlsoap.org/soap/envelope/\"/>")
                                 << bad;
        // The xsi:type prefix zz is never declared, so its URI cannot be resolved.
        QTest::newRow("undeclared type prefix")
            << envelope("<o:X xmlns:o=\"u\"><r xsi:type=\"zz:T\">1</r></o:X>") << bad;
        // An href to an id that no element carries.
        QTest::newRow("missing reference") << envelope("<o:X xmlns:o=\"u\"><r href=\"#nope\"/></o:X>") << bad;
        // An href that does not start with '#' must not be followed.
        QTest::newRow("external reference") << envelope("<o:X xmlns:o=\"u\"><r href=\"http://evil/x\"/></o:X>") << bad;
        // Element a contains an href back to a, so following the references would never end.
        QTest::newRow("reference cycle")
            << envelope("<o:X xmlns:o=\"u\"><r href=\"#a\"/></o:X><m id=\"a\"><s href=\"#a\"/></m>") << bad;
        // Two elements share the id a, so the href is ambiguous.
        QTest::newRow("duplicate id") << envelope("<o:X xmlns:o=\"u\"><r href=\"#a\"/></o:X><m id=\"a\"/><m id=\"a\"/>")
                                      << bad;
        // Builds 200 nested start tags, beyond the depth the reader accepts.
        QByteArray deep;
        for (int i = 0; i < 200; ++i)
            deep += "<d>";
        QTest::newRow("too deep") << envelope("<o:X xmlns:o=\"u\">" + deep + "</o:X>") << bad;
        // Each level references the next twice: 2^30 values if followed blindly.
        QByteArray laughs = "<o:X xmlns:o=\"u\"><r href=\"#l0\"/></o:X>";
        // Elements l0 to l29 each hold two hrefs to the next one, and l30 is the leaf.
        for (int i = 0; i < 30; ++i)
            laughs +=
                QStringLiteral("<m id=\"l%1\"><a href=\"#l%2\"/><b href=\"#l%2\"/></m>").arg(i).arg(i + 1).toUtf8();
        laughs += "<m id=\"l30\">x</m>";
        QTest::newRow("reference explosion") << envelope(laughs) << bad;
        // A second element after the closing Envelope tag.
        QTest::newRow("content after envelope") << envelope("<o:X xmlns:o=\"u\"/>") + "<more/>" << bad;
    }
    // The kind is compared as an int because the data column stores an int.
    void malformed()
    {
        QFETCH(QByteArray, document);
        QFETCH(int, kind);
        try {
            Soap::parseResponse(document);
            QFAIL("malformed input must raise");
        } catch (const TSoapError& e) {
            QCOMPARE(int(e.kind()), kind);
            QVERIFY(!e.message().isEmpty());
        }
    }

    // Each row is a return body that parses as XML but must make decodeGetAllUser throw.
    void wrongTypes_data()
    {
        QTest::addColumn<QByteArray>("result");
        QTest::newRow("code not a number")
            << QByteArray("<ProductList/><UserId>1</UserId><Status><Code>abc</Code><Message/></Status>");
        // Twenty digits, above the largest qint64 of 9223372036854775807.
        QTest::newRow("code beyond 64 bits")
            << QByteArray("<ProductList/><UserId>1</UserId><Status><Code>99999999999999999999</Code></Status>");
        QTest::newRow("status missing") << QByteArray("<ProductList/><UserId>1</UserId>");
        // ProductList holds a child element where the decoder expects text.
        QTest::newRow("text given a struct")
            << QByteArray("<ProductList><x>1</x></ProductList><UserId>1</UserId><Status><Code>200</Code></Status>");
    }
    // parseResponse runs outside the throw check, so it must succeed, and only the decoding may
    // throw.
    void wrongTypes()
    {
        QFETCH(QByteArray, result);
        const TSoapValue response =
            Soap::parseResponse(envelope("<o:X xmlns:o=\"uri:ServiceWeb\"><return>" + result + "</return></o:X>"));
        QVERIFY_THROWS_EXCEPTION(TSoapError, kelmorWS::decodeGetAllUser(Soap::resultOf(response)));
    }

    // The whole 64-bit code is compared for success; uploads read its low 32 bits.
    void statusCodeWidth()
    {
        // 2^32 + 200 = 4294967496.
        const qint64 code = (Q_INT64_C(1) << 32) + 200;
        const QByteArray doc = envelope("<o:X xmlns:o=\"uri:ServiceWeb\"><return><ProductList/><UserId>1</UserId>"
                                        "<Status><Code>" +
                                        QByteArray::number(code) + "</Code></Status></return></o:X>");
        const TWS_GetAllUserResponse r = kelmorWS::decodeGetAllUser(Soap::resultOf(Soap::parseResponse(doc)));
        // The decoded code keeps all 64 bits, so it is not taken as 200.
        QVERIFY(r.Status.Code != 200);
        // LowCode keeps the low 32 bits: 4294967496 − 4294967296 = 200.
        QCOMPARE(LowCode(r.Status.Code), 200);
        QCOMPARE(LowCode(-5), -5);
        // The low 32 bits of 0xFFFFFFFF read as signed give -1.
        QCOMPARE(LowCode(Q_INT64_C(0xFFFFFFFF)), -1);
    }

    // What we send: the operation qualified by "uri:ServiceWeb", the part "Input",
    // records typed by URI, fields in wire order, CR LF kept, UTF-8.
    void requestEnvelope()
    {
        TWS_GetReportRequest request;
        // UserId -1 is read back from the Header below.
        request.Header = MakeHeader(-1, QString());
        // The address holds '<' and '&' so the test can check that they are escaped on the way out
        // and read back unchanged.
        request.Client = {QStringLiteral("Clinique Saint-Éloi"), QStringLiteral("1 rue <A&B>"),
                          QStringLiteral("75001 Paris"), QStringLiteral("0102030405"), QStringLiteral("a@b.fr")};
        // The largest qint64, which must survive the round trip exactly.
        request.HistoricId = 9223372036854775807LL;
        request.TestId = 7;
        const QByteArray doc = Soap::buildRequest(QStringLiteral("uri:ServiceWeb"), QStringLiteral("WS_GetReport"),
                                                  {kelmorWS::encode(QStringLiteral("Input"), request)});
        // The raw bytes are the UTF-8 form of the accented client name, so the request must be
        // encoded as UTF-8.
        QVERIFY(doc.contains("Saint-\xc3\x89loi"));
        // Our own reader reads it back (a request has the shape of a response).
        const TSoapValue op = Soap::parseResponse(doc);
        QCOMPARE(op.name, QStringLiteral("WS_GetReport"));
        QCOMPARE(op.members.size(), 1);
        const TSoapValue& input = op.members[0];
        QCOMPARE(input.name, QStringLiteral("Input"));
        QCOMPARE(input.typeNs, QStringLiteral("urn:WSFunctions"));
        QCOMPARE(input.typeName, QStringLiteral("TWS_GetReportRequest"));
        QStringList order;
        for (const TSoapValue& m : input.members)
            order << m.name;
        // The members must come out in this wire order, whatever the struct order.
        QCOMPARE(order,
                 (QStringList{"Header", "Client", "Reference", "SerialNumber", "HistoricId", "TestId", "Language"}));
        QCOMPARE(input.members[0].typeName, QStringLiteral("TWS_Header"));
        QCOMPARE(Soap::readInt64(input.members[0], QStringLiteral("UserId")), -1);
        QCOMPARE(Soap::readString(input.members[1], QStringLiteral("Adress1")), QStringLiteral("1 rue <A&B>"));
        // HistoricId is the member at index 4 and is typed xsd:long by URI.
        QCOMPARE(input.members[4].typeNs, QStringLiteral("http://www.w3.org/2001/XMLSchema"));
        QCOMPARE(input.members[4].typeName, QStringLiteral("long"));
        QCOMPARE(Soap::readInt64(input, QStringLiteral("HistoricId")), 9223372036854775807LL);

        // A second request. Its record is typed under urn:kelmorWS while its Header stays
        // urn:WSFunctions, so each record carries its own type namespace.
        TWS_SetStatRequest stat;
        stat.Header = MakeHeader(12);
        // JoinCrLf ends every line, the last one included, with CR LF, as the comparison below
        // shows.
        stat.Stat.Data = JoinCrLf({QStringLiteral("12;TEST;01/02/2026 10:00:00"), QStringLiteral("x")});
        const TSoapValue statOp =
            Soap::parseResponse(Soap::buildRequest(QStringLiteral("uri:ServiceWeb"), QStringLiteral("WS_SetStat"),
                                                   {kelmorWS::encode(QStringLiteral("Input"), stat)}));
        const TSoapValue& statInput = statOp.members[0];
        QCOMPARE(statInput.typeNs, QStringLiteral("urn:kelmorWS"));
        QCOMPARE(statInput.members[0].typeNs, QStringLiteral("urn:WSFunctions"));
        QCOMPARE(statInput.members[1].typeNs, QStringLiteral("urn:kelmorWS"));
        QCOMPARE(Soap::readString(statInput.members[1], QStringLiteral("Data")),
                 QStringLiteral("12;TEST;01/02/2026 10:00:00\r\nx\r\n"));
    }

    void mysqlDate_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("expected");
        QTest::newRow("padding") << QDate(2024, 12, 9) << QStringLiteral("2024-12-09");
        QTest::newRow("march") << QDate(2021, 3, 5) << QStringLiteral("2021-03-05");
        // QDate(21, 7, 14) is year 21, yet the expected text is 2021, so FormatMySQLDate must
        // place two-digit years in the 2000s.
        QTest::newRow("two-digit year") << QDate(21, 7, 14) << QStringLiteral("2021-07-14");
    }
    void mysqlDate()
    {
        QFETCH(QDate, date);
        QFETCH(QString, expected);
        // The time part must be dropped.
        QCOMPARE(FormatMySQLDate(QDateTime(date, QTime(10, 0))), expected);
    }

    void endpoints()
    {
        // The production host ends with '/', and the expected address shows the slash is not
        // doubled.
        setBackOfficeHosts(QStringLiteral("https://prod.example:8443/"), QStringLiteral("http://dev.example"));
        QCOMPARE(ServiceWebPortAddress(false, QString()),
                 QStringLiteral("https://prod.example:8443/scripts/ws/kelmor.php"));
        // With no explicit endpoint, true still gives the production address.
        QCOMPARE(ServiceWebPortAddress(true, QString()),
                 QStringLiteral("https://prod.example:8443/scripts/ws/kelmor.php"));
        // An explicit endpoint overrides the production host.
        QCOMPARE(ServiceWebPortAddress(false, developmentEndpoint()),
                 QStringLiteral("http://dev.example/scripts/ws/kelmor.php"));
    }

    // SOAPAction is always a full address: the production endpoint's, or the
    // endpoint in use when no production host is set (never a bare path).
    void soapAction_data()
    {
        QTest::addColumn<QString>("production");
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("expected");
        QTest::newRow("production set") << "https://prod.example"
                                        << "http://dev.example/scripts/ws/kelmor.php"
                                        << "https://prod.example/scripts/ws/kelmor.php";
        // An empty production host makes the endpoint in use the action itself.
        QTest::newRow("no production host") << ""
                                            << "http://127.0.0.1:9/scripts/ws/kelmor.php"
                                            << "http://127.0.0.1:9/scripts/ws/kelmor.php";
    }
    void soapAction()
    {
        QFETCH(QString, production);
        QFETCH(QString, endpoint);
        QFETCH(QString, expected);
        // The second host is cleared for each row. The setting stays in place for the slots after
        // this one.
        setBackOfficeHosts(production, QString());
        QCOMPARE(SoapActionFor(endpoint), expected);
    }

    // The envelope binds the SOAP envelope namespace to one prefix only.
    void envelopeNamespaceOnce()
    {
        // Only the envelope is checked here, so any request type serves.
        TWS_GetUserRequest request;
        request.Header = MakeHeader(0);
        const QString doc =
            QString::fromUtf8(Soap::buildRequest(QStringLiteral("uri:ServiceWeb"), QStringLiteral("WS_GetAllUser"),
                                                 {kelmorWS::encode(QStringLiteral("Input"), request)}));
        // Counts the quoted URI, so exactly one xmlns declaration of it may appear.
        QCOMPARE(doc.count(QLatin1String("\"http://schemas.xmlsoap.org/soap/envelope/\"")), 1);
        QVERIFY2(doc.contains(QLatin1String("<SOAP-ENV:Envelope ")), qPrintable(doc));
    }

    // The "Hour" of histories and tests: one format whatever the locale, without
    // a time zone.
    void hourWithoutZone_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("C") << "C";
        QTest::newRow("en_US") << "en_US";
        QTest::newRow("fr_FR") << "fr_FR";
        QTest::newRow("de_DE") << "de_DE";
    }
    void hourWithoutZone()
    {
        QFETCH(QString, locale);
        // The default locale is process-wide and is set back to C at the end.
        QLocale::setDefault(QLocale(locale));
        // Both times must print as 24-hour, zero-padded wall-clock time in their own time spec,
        // with no conversion and no zone suffix.
        const QDateTime utc(QDate(2026, 12, 15), QTime(22, 10, 10), Qt::UTC);
        const QDateTime local(QDate(2026, 12, 15), QTime(9, 5, 7), Qt::LocalTime);
        QCOMPARE(FormatLongTime(utc), QStringLiteral("22:10:10"));
        QCOMPARE(FormatLongTime(local), QStringLiteral("09:05:07"));
        QLocale::setDefault(QLocale::c());
    }

    // What the server says reaches a log or terminal line bounded and without
    // line breaks or control characters.
    void boundedServerText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "Identifiant inconnu"
                               << "Identifiant inconnu";
        // CR, LF and tab become backslash escapes, so the forged text stays on the same line.
        QTest::newRow("forged line") << "refus\r\n10:00:00:000\tConnexion OK"
                                     << "refus\\r\\n10:00:00:000\\tConnexion OK";
        // ESC becomes a \x1b escape while the printable characters around it are kept.
        QTest::newRow("control") << QStringLiteral("a") + QChar(0x1b) + QStringLiteral("[2Jb") << "a\\x1b[2Jb";
    }
    void boundedServerText()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(Soap::BoundedText(text), expected);
    }
    void boundedFault()
    {
        // A 1 MB fault string becomes a short message.
        const QByteArray huge(1024 * 1024, 'x');
        // One MiB of 'x' followed by CR LF and more text inside faultstring.
        const QByteArray fault = envelope("<E:Fault><faultcode>E:Server</faultcode><faultstring>" + huge +
                                          "\r\nforged</faultstring></E:Fault>");
        try {
            Soap::parseResponse(fault);
            QFAIL("a fault must raise");
        } catch (const TSoapError& e) {
            QCOMPARE(e.kind(), TSoapError::Fault);
            // The message must be cut down to at most 301 characters and have no line breaks.
            QVERIFY(e.message().size() <= 301);
            QVERIFY(!e.message().contains(u'\n') && !e.message().contains(u'\r'));
            // what() must be bounded as well, not only message().
            QVERIFY(QString::fromUtf8(e.what()).size() <= 301);
        }
    }
};

// Gives a main that runs the slots under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestSoapCodec)
#include "tst_soapcodec.moc"
