/*
 * Builds SOAP 1.1 RPC/encoded request envelopes and turns response envelopes back into TSoapValue
 * trees. Writing first collects every namespace URI the parts use into a URI-to-prefix map. It
 * then declares all of them on Envelope and writes each part recursively, naming types in xsi:type
 * and SOAP-ENC:arrayType through that map. Reading takes two passes: TResponseReader streams the
 * XML into a flat list of TRawNode records indexed by position and id, keeping its own stack of
 * namespace scopes so prefixes inside attribute values can be resolved. resolve then rebuilds the
 * tree from the chosen body element, following href references under a node budget. Every failure
 * leaves as a TSoapError whose message is cut by BoundedText.
 */
#include "SoapCodec.h"

#include <QHash>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <utility>

namespace Soap {

// The cap is checked against the output, so an escape begun below it is written whole. With
// maxChars 3, the input "ab", a line feed, "cd" gives a, b, backslash, n and then "…", because
// input characters remain unread.
QString BoundedText(const QString& text, qsizetype maxChars)
{
    QString out;
    qsizetype used = 0;
    for (; used < text.size() && out.size() < maxChars; ++used) {
        const QChar c = text[used];
        const char16_t u = c.unicode();
        // CR, LF and tab get two-character escapes. Other C0 and C1 controls, DEL and the Unicode
        // line and paragraph separators become "\x" plus at least two hex digits (0x2028 gives
        // \x2028), so none of them can break the line.
        if (u == u'\r')
            out += QLatin1String("\\r");
        else if (u == u'\n')
            out += QLatin1String("\\n");
        else if (u == u'\t')
            out += QLatin1String("\\t");
        else if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || u == 0x2028 || u == 0x2029)
            out += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    // The ellipsis is added only when input remains unread, so a 300-character text with the
    // default cap comes back unchanged.
    if (used < text.size())
        out += QChar(0x2026);
    return out;
}

// The message is bounded for both what() and message(), so both carry the same single line; the
// fault code is capped at 80 characters.
TSoapError::TSoapError(Kind kind, const QString& message, const QString& faultCode)
    : std::runtime_error(BoundedText(message).toStdString()), FKind(kind), FMessage(BoundedText(message)),
      FFaultCode(BoundedText(faultCode, 80))
{
}

// Linear scan in member order; the first case-insensitive match wins, so with members "Id" then
// "ID" a lookup of "id" returns "Id".
const TSoapValue* TSoapValue::member(const QString& memberName) const
{
    for (const TSoapValue& m : members)
        if (m.name.compare(memberName, Qt::CaseInsensitive) == 0)
            return &m;
    return nullptr;
}

// Typed xsd:string, so writeValue emits xsi:type with the prefix of the XSD namespace.
TSoapValue TSoapValue::string(const QString& name, const QString& value)
{
    TSoapValue v;
    v.name = name;
    v.typeNs = QString::fromLatin1(kXsdNs);
    v.typeName = QStringLiteral("string");
    v.text = value;
    return v;
}

// Written in decimal and typed xsd:long; for example, -42 gives the text "-42".
TSoapValue TSoapValue::int64(const QString& name, qint64 value)
{
    TSoapValue v;
    v.name = name;
    v.typeNs = QString::fromLatin1(kXsdNs);
    v.typeName = QStringLiteral("long");
    v.text = QString::number(value);
    return v;
}

// Members are taken by value and moved in; a struct given no members is written by writeValue as
// an element with empty text.
TSoapValue TSoapValue::structure(const QString& name, const QString& typeNs, const QString& typeName,
                                 QList<TSoapValue> members)
{
    TSoapValue v;
    v.name = name;
    v.typeNs = typeNs;
    v.typeName = typeName;
    v.members = std::move(members);
    return v;
}

// ---------------------------------------------------------------- writing

namespace {

// buildRequest creates a fresh writer for each call, so prefix numbering starts again at ns1 in
// every request.
class TRequestWriter
{
public:
    explicit TRequestWriter(QByteArray* out) : FXml(out) {}

    // Namespaces are collected before anything is written because every declaration has to sit on
    // Envelope; nested elements then reach prefixes only through qname.
    void write(const QString& operationNs, const QString& operation, const QList<TSoapValue>& parts)
    {
        collectNamespaces(operationNs, parts);
        FXml.writeStartDocument();
        // Declared before the element starts, so the writer does not invent a
        // second prefix ("n1") for the envelope namespace.
        FXml.writeNamespace(QLatin1String(kEnvelopeNs), QStringLiteral("SOAP-ENV"));
        FXml.writeStartElement(QLatin1String(kEnvelopeNs), QStringLiteral("Envelope"));
        FXml.writeNamespace(QLatin1String(kEncodingNs), QStringLiteral("SOAP-ENC"));
        FXml.writeNamespace(QLatin1String(kXsdNs), QStringLiteral("xsd"));
        FXml.writeNamespace(QLatin1String(kXsiNs), QStringLiteral("xsi"));
        // Only non-standard collected URIs are declared here, since the standard four were
        // declared just above. Iteration follows QHash order, so ns1, ns2 and so on may appear in
        // any order, which XML ignores.
        for (auto it = FPrefixes.cbegin(); it != FPrefixes.cend(); ++it)
            if (!isStandard(it.key()))
                FXml.writeNamespace(it.key(), it.value());
        // encodingStyle sits on Envelope in the envelope namespace and marks the whole body as
        // SOAP encoded.
        FXml.writeAttribute(QLatin1String(kEnvelopeNs), QStringLiteral("encodingStyle"), QLatin1String(kEncodingNs));
        FXml.writeStartElement(QLatin1String(kEnvelopeNs), QStringLiteral("Body"));
        // operationNs was collected first, so its prefix is ns1 unless it is empty, the XSD URI or
        // the encoding URI.
        FXml.writeStartElement(operationNs, operation);
        for (const TSoapValue& part : parts)
            writeValue(part);
        // These three ends close the operation, Body and Envelope, in that order.
        FXml.writeEndElement();
        FXml.writeEndElement();
        FXml.writeEndElement();
        FXml.writeEndDocument();
    }

private:
    // These four URIs are declared explicitly on Envelope, so the declaration loop must not
    // declare them again.
    static bool isStandard(const QString& uri)
    {
        return uri == QLatin1String(kEnvelopeNs) || uri == QLatin1String(kEncodingNs) || uri == QLatin1String(kXsdNs) ||
               uri == QLatin1String(kXsiNs);
    }

    // Empty URIs (untyped values) and URIs already seen get no new prefix. XSD and encoding URIs
    // reuse their fixed prefixes; any other URI gets the next number, so two custom type
    // namespaces become ns1 and ns2 in first-seen order.
    void addNamespace(const QString& uri)
    {
        if (uri.isEmpty() || FPrefixes.contains(uri))
            return;
        if (uri == QLatin1String(kXsdNs))
            FPrefixes.insert(uri, QStringLiteral("xsd"));
        else if (uri == QLatin1String(kEncodingNs))
            FPrefixes.insert(uri, QStringLiteral("SOAP-ENC"));
        else
            FPrefixes.insert(uri, QStringLiteral("ns%1").arg(++FCount));
    }

    // Walks the whole tree depth-first, so members nested in structs and arrays also get their
    // type namespaces declared.
    void collect(const TSoapValue& v)
    {
        addNamespace(v.typeNs);
        addNamespace(v.arrayItemNs);
        for (const TSoapValue& m : v.members)
            collect(m);
    }

    void collectNamespaces(const QString& operationNs, const QList<TSoapValue>& parts)
    {
        addNamespace(operationNs);
        for (const TSoapValue& p : parts)
            collect(p);
    }

    // Builds the prefixed name used inside attribute values; for example, (XSD URI, "string")
    // gives "xsd:string".
    QString qname(const QString& uri, const QString& local) const { return FPrefixes.value(uri) + u':' + local; }

    // A raw CR would reach the peer as LF (XML end-of-line handling), so it goes
    // out as a character reference and data files keep their CR LF.
    void writeText(const QString& text)
    {
        // Splits at each CR: "a\r\nb" writes "a", then &#13;, then "\nb". Text without CR goes out
        // in the single call after the loop.
        qsizetype start = 0;
        for (qsizetype cr = text.indexOf(u'\r'); cr >= 0; cr = text.indexOf(u'\r', start)) {
            FXml.writeCharacters(text.mid(start, cr - start));
            FXml.writeEntityReference(QStringLiteral("#13"));
            start = cr + 1;
        }
        FXml.writeCharacters(text.mid(start));
    }

    // Attributes come in this order: xsi:type, then arrayType, then xsi:nil. arrayType counts the
    // members present, so three string members give "xsd:string[3]".
    void writeValue(const TSoapValue& v)
    {
        // RPC/encoded parts and record members are unqualified.
        FXml.writeStartElement(v.name);
        if (!v.typeName.isEmpty())
            FXml.writeAttribute(QLatin1String(kXsiNs), QStringLiteral("type"), qname(v.typeNs, v.typeName));
        if (v.isArray)
            FXml.writeAttribute(QLatin1String(kEncodingNs), QStringLiteral("arrayType"),
                                qname(v.arrayItemNs, v.arrayItemType) + QStringLiteral("[%1]").arg(v.members.size()));
        // Nil takes precedence over content: a nil value writes neither its text nor its members.
        if (v.isNil) {
            FXml.writeAttribute(QLatin1String(kXsiNs), QStringLiteral("nil"), QStringLiteral("true"));
        } else if (v.members.isEmpty()) {
            writeText(v.text);
        } else {
            for (const TSoapValue& m : v.members)
                writeValue(m);
        }
        FXml.writeEndElement();
    }

    QXmlStreamWriter FXml;
    QHash<QString, QString> FPrefixes; // URI -> prefix
    // The last number handed out to an ns prefix; it starts at 0, so the first one is ns1.
    int FCount = 0;
};

} // namespace

// The writer appends into `out` through the pointer, so `out` holds the whole envelope once write
// returns.
QByteArray buildRequest(const QString& operationNs, const QString& operation, const QList<TSoapValue>& parts)
{
    QByteArray out;
    TRequestWriter(&out).write(operationNs, operation, parts);
    return out;
}

// ---------------------------------------------------------------- reading

namespace {

// A value as read, before multi-references are followed.
struct TRawNode
{
    TSoapValue value; // members stay empty here; children hold them
    QString href;     // "#id" reference, without the '#'
    // Indices into TResponseReader::FNodes of the child elements, in document order.
    QList<int> children;
};

// parseResponse builds a fresh reader for each body, so the node list, id map and scope stack
// always start empty.
class TResponseReader
{
public:
    TResponseReader(const QByteArray& body, const TParseLimits& limits) : FXml(body), FLimits(limits) {}

    TSoapValue read()
    {
        // Envelope, then Body (a Header may come first and is skipped).
        if (!nextChildStart())
            fail(QStringLiteral("document vide"));
        if (!isEnv(QStringLiteral("Envelope")))
            fail(QStringLiteral("pas d'enveloppe SOAP"));
        // This must run while the reader still stands on Envelope's start element, so that the
        // declarations it records are Envelope's own.
        pushScope();
        bool sawBody = false;
        QList<int> bodyChildren;
        while (nextChildStart()) {
            if (isEnv(QStringLiteral("Body"))) {
                sawBody = true;
                pushScope();
                // Each direct child of Body is read whole at depth 1, so multi-reference elements
                // after the response also land in bodyChildren.
                while (nextChildStart())
                    bodyChildren.append(readNode(1));
                popScope();
            } else {
                skipElement();
            }
        }
        popScope();
        // After the envelope closes, only whitespace, comments and processing instructions may
        // follow; a further start element or a DTD fails.
        drainToEnd();
        if (!sawBody || bodyChildren.isEmpty())
            fail(QStringLiteral("corps SOAP vide"));

        const TRawNode& first = FNodes.at(bodyChildren.first());
        // A fault is raised only when the first body child is named Fault and was in the envelope
        // namespace; an element named Fault in any other namespace is read as an ordinary
        // response.
        if (first.value.name == QLatin1String("Fault") && FFirstIsFault)
            raiseFault(bodyChildren.first());
        // The response is the first body element that is not a detached multi-reference.
        int response = bodyChildren.first();
        // For body children [#0 with id="r1", #1 without id], the response is #1 even though the
        // referenced value comes first. If every child carries an id, the first child is kept.
        for (int idx : bodyChildren)
            if (!FIsIdTarget.value(idx)) {
                response = idx;
                break;
            }
        // This budget is separate from the raw node count checked in readNode, because shared
        // references are expanded once per use.
        int budget = FLimits.maxNodes;
        return resolve(response, 0, &budget);
    }

private:
    // Every parse failure becomes Malformed, with the reason appended to a fixed prefix;
    // [[noreturn]] lets callers omit a break or return after it.
    [[noreturn]] void fail(const QString& why)
    {
        throw TSoapError(TSoapError::Malformed, QStringLiteral("Réponse SOAP illisible : %1").arg(why));
    }

    // Truncated input gets its own reason; any other reader error passes on the reader's own
    // message.
    void checkError()
    {
        if (FXml.hasError()) {
            if (FXml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                fail(QStringLiteral("document tronqué"));
            fail(FXml.errorString());
        }
    }

    // Reads tokens up to the next start element at the current level; false at the
    // enclosing end element (or the end of the document).
    bool nextChildStart()
    {
        // Characters, comments and processing instructions between elements are passed over.
        // Reaching atEnd here means the document stopped before the enclosing element closed,
        // reported as truncation unless the reader recorded a more specific error.
        while (!FXml.atEnd()) {
            const auto token = FXml.readNext();
            switch (token) {
            case QXmlStreamReader::StartElement:
                return true;
            case QXmlStreamReader::EndElement:
                return false;
            // fail never returns, so these cases do not fall through.
            case QXmlStreamReader::DTD:
                fail(QStringLiteral("DTD refusée"));
            case QXmlStreamReader::EntityReference:
                fail(QStringLiteral("entité inconnue"));
            default:
                break;
            }
        }
        checkError();
        fail(QStringLiteral("document tronqué"));
    }

    void drainToEnd()
    {
        while (!FXml.atEnd()) {
            const auto token = FXml.readNext();
            if (token == QXmlStreamReader::DTD)
                fail(QStringLiteral("DTD refusée"));
            if (token == QXmlStreamReader::StartElement)
                fail(QStringLiteral("contenu après l'enveloppe"));
        }
        checkError();
    }

    // Used for Header and any other non-Body child of Envelope. depth counts open elements,
    // starting at 1 for the skipped one, so its end element brings it to 0. maxDepth also applies
    // inside the skipped subtree, and the push and pop keep the scope stack balanced.
    void skipElement()
    {
        pushScope();
        int depth = 1;
        while (depth > 0) {
            if (FXml.atEnd()) {
                checkError();
                fail(QStringLiteral("document tronqué"));
            }
            const auto token = FXml.readNext();
            if (token == QXmlStreamReader::DTD)
                fail(QStringLiteral("DTD refusée"));
            if (token == QXmlStreamReader::StartElement) {
                if (++depth > FLimits.maxDepth)
                    fail(QStringLiteral("imbrication trop profonde"));
            } else if (token == QXmlStreamReader::EndElement) {
                --depth;
            }
        }
        popScope();
    }

    // Compares the local name and the resolved URI, never the prefix, so "soap:Body" and
    // "SOAP-ENV:Body" both match when bound to the envelope namespace.
    bool isEnv(const QString& local) const
    {
        return FXml.name() == local && FXml.namespaceUri() == QLatin1String(kEnvelopeNs);
    }

    // Namespace declarations in scope, innermost last, recorded ourselves because
    // QXmlStreamReader does not resolve prefixes inside attribute values.
    void pushScope()
    {
        // A default namespace declaration is stored under the empty prefix, so unprefixed names in
        // xsi:type resolve to it.
        QHash<QString, QString> scope;
        const auto decls = FXml.namespaceDeclarations();
        for (const QXmlStreamNamespaceDeclaration& d : decls)
            scope.insert(d.prefix().toString(), d.namespaceUri().toString());
        FScopes.append(scope);
    }
    // Must pair with pushScope; readNode pops at its own end element.
    void popScope() { FScopes.removeLast(); }

    // Splits "prefix:local" and answers the URI bound to the prefix.
    std::pair<QString, QString> resolveQName(const QString& qname)
    {
        // "xsd:int", with xsd bound on Envelope, gives (XSD URI, "int"). Scopes are searched
        // innermost first, so an inner redeclaration wins. "xml" is always bound, an unknown
        // non-empty prefix fails, and an unprefixed name with no default namespace gets an empty
        // URI.
        const qsizetype colon = qname.indexOf(u':');
        const QString prefix = colon < 0 ? QString() : qname.left(colon);
        const QString local = colon < 0 ? qname : qname.mid(colon + 1);
        for (qsizetype i = FScopes.size() - 1; i >= 0; --i) {
            const auto it = FScopes.at(i).constFind(prefix);
            if (it != FScopes.at(i).cend())
                return {it.value(), local};
        }
        if (prefix == QLatin1String("xml"))
            return {QStringLiteral("http://www.w3.org/XML/1998/namespace"), local};
        if (!prefix.isEmpty())
            fail(QStringLiteral("préfixe non déclaré \"%1\"").arg(prefix));
        return {QString(), local};
    }

    // The raw node is appended before its children, so indices follow document preorder and a
    // parent's index is smaller than its children's.
    int readNode(int depth)
    {
        // Limits are checked on entry: depth is 1 for a Body child, and the count fails once
        // maxNodes raw elements exist, before this one is added.
        if (depth > FLimits.maxDepth)
            fail(QStringLiteral("imbrication trop profonde"));
        if (FNodes.size() >= FLimits.maxNodes)
            fail(QStringLiteral("trop d'éléments"));
        pushScope();
        TRawNode node;
        node.value.name = FXml.name().toString();
        const QXmlStreamAttributes attrs = FXml.attributes();
        QString id;
        for (const QXmlStreamAttribute& a : attrs) {
            const auto ns = a.namespaceUri();
            const auto n = a.name();
            if (ns == QLatin1String(kXsiNs) && n == QLatin1String("type")) {
                // The value is trimmed before splitting; a type of SOAP-ENC:Array marks an array
                // even without arrayType.
                auto [uri, local] = resolveQName(a.value().toString().trimmed());
                node.value.typeNs = uri;
                node.value.typeName = local;
                if (uri == QLatin1String(kEncodingNs) && local == QLatin1String("Array"))
                    node.value.isArray = true;
            } else if (ns == QLatin1String(kXsiNs) && n == QLatin1String("nil")) {
                // Only "true" or "1" set nil; any other value, "false" included, leaves it clear.
                node.value.isNil = a.value() == QLatin1String("true") || a.value() == QLatin1String("1");
            } else if (ns == QLatin1String(kEncodingNs) && n == QLatin1String("arrayType")) {
                node.value.isArray = true;
                // Dimensions are cut off before resolving: "xsd:string[3]" becomes "xsd:string",
                // which gives (XSD URI, "string").
                QString t = a.value().toString().trimmed();
                const qsizetype bracket = t.indexOf(u'[');
                if (bracket >= 0)
                    t.truncate(bracket);
                auto [uri, local] = resolveQName(t);
                node.value.arrayItemNs = uri;
                node.value.arrayItemType = local;
            } else if (ns.isEmpty() && n == QLatin1String("href")) {
                // Only same-document references are accepted; the '#' is dropped so the value
                // compares with an id as written.
                const QString ref = a.value().toString();
                if (!ref.startsWith(u'#'))
                    fail(QStringLiteral("référence externe refusée"));
                node.href = ref.mid(1);
            } else if (ns.isEmpty() && n == QLatin1String("id")) {
                id = a.value().toString();
            }
        }
        // Records whether the first raw node of the body is a Fault in the envelope namespace;
        // read checks this against the first body child.
        if (depth == 1 && FNodes.isEmpty())
            FFirstIsFault =
                FXml.namespaceUri() == QLatin1String(kEnvelopeNs) && node.value.name == QLatin1String("Fault");

        const int index = int(FNodes.size());
        FNodes.append(node);
        // Duplicate ids are refused so each href has exactly one target; FIsIdTarget lets read
        // pass over detached values when choosing the response.
        if (!id.isEmpty()) {
            if (FIds.contains(id))
                fail(QStringLiteral("identifiant \"%1\" en double").arg(id));
            FIds.insert(id, index);
            FIsIdTarget.insert(index, true);
        }

        QString text;
        QList<int> children;
        // Character tokens are concatenated, so text split over several tokens (around a CDATA
        // section, say) reads as one string.
        while (!FXml.atEnd()) {
            const auto token = FXml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                children.append(readNode(depth + 1));
            } else if (token == QXmlStreamReader::Characters) {
                text += FXml.text();
            } else if (token == QXmlStreamReader::EndElement) {
                popScope();
                // The node is fetched again by index because the recursive readNode calls above
                // append to FNodes and may move its storage.
                TRawNode& stored = FNodes[index];
                stored.children = children;
                // Text is kept only for leaves, so whitespace between a struct's child elements is
                // dropped.
                if (children.isEmpty())
                    stored.value.text = text;
                return index;
            } else if (token == QXmlStreamReader::DTD) {
                fail(QStringLiteral("DTD refusée"));
            } else if (token == QXmlStreamReader::EntityReference) {
                fail(QStringLiteral("entité inconnue"));
            }
        }
        checkError();
        fail(QStringLiteral("document tronqué"));
    }

    // Builds the value tree of node `index`, following href references. Every
    // built value spends one unit of the budget, so shared or cyclic references
    // cannot blow up memory.
    TSoapValue resolve(int index, int depth, int* budget)
    {
        // A cycle such as a pointing to b and b to a adds one depth per hop and fails once depth
        // passes maxDepth. A node referenced from ten places is built ten times and costs ten
        // units of the budget.
        if (depth > FLimits.maxDepth)
            fail(QStringLiteral("références trop profondes ou circulaires"));
        if (--*budget < 0)
            fail(QStringLiteral("trop d'éléments"));
        const TRawNode& node = FNodes.at(index);
        // A referring element contributes only its name; its own type, text and children give way
        // to the target's.
        if (!node.href.isEmpty()) {
            const auto it = FIds.constFind(node.href);
            if (it == FIds.cend())
                fail(QStringLiteral("référence \"%1\" introuvable").arg(node.href));
            TSoapValue target = resolve(it.value(), depth + 1, budget);
            target.name = node.value.name; // the referring element names the value
            return target;
        }
        // Copies the raw value, which has no members, and appends the resolved children in
        // document order.
        TSoapValue v = node.value;
        v.members.reserve(node.children.size());
        for (int child : node.children)
            v.members.append(resolve(child, depth + 1, budget));
        return v;
    }

    // The fault gets a budget of its own and is resolved like any value, so a faultstring given by
    // href is followed. A missing or blank faultstring gives a fixed message, and a missing
    // faultcode gives an empty code.
    [[noreturn]] void raiseFault(int index)
    {
        int budget = FLimits.maxNodes;
        const TSoapValue fault = resolve(index, 0, &budget);
        const TSoapValue* code = fault.member(QStringLiteral("faultcode"));
        const TSoapValue* text = fault.member(QStringLiteral("faultstring"));
        QString message = text ? text->text.trimmed() : QString();
        if (message.isEmpty())
            message = QStringLiteral("Erreur du service (faute SOAP sans message)");
        throw TSoapError(TSoapError::Fault, message, code ? code->text.trimmed() : QString());
    }

    QXmlStreamReader FXml;
    TParseLimits FLimits;
    QList<QHash<QString, QString>> FScopes;
    QList<TRawNode> FNodes;
    QHash<QString, int> FIds;
    QHash<int, bool> FIsIdTarget;
    bool FFirstIsFault = false;
};

} // namespace

TSoapValue parseResponse(const QByteArray& body, const TParseLimits& limits)
{
    return TResponseReader(body, limits).read();
}

// Names must match whole: with members "status" then "getTotalResult", neither is named Result or
// Return, so "status" is returned. The reference points into `response`.
const TSoapValue& resultOf(const TSoapValue& response)
{
    for (const TSoapValue& m : response.members)
        if (m.name.compare(QLatin1String("Result"), Qt::CaseInsensitive) == 0 ||
            m.name.compare(QLatin1String("Return"), Qt::CaseInsensitive) == 0)
            return m;
    if (response.members.isEmpty())
        throw TSoapError(TSoapError::Malformed,
                         QStringLiteral("Réponse SOAP illisible : \"%1\" sans résultat").arg(response.name));
    return response.members.first();
}

// A missing member reads as empty text, like a nil one. A member that has members of its own is
// refused rather than flattened.
QString readString(const TSoapValue& record, const QString& member)
{
    const TSoapValue* m = record.member(member);
    if (!m || m->isNil)
        return QString();
    if (!m->members.isEmpty())
        throw TSoapError(TSoapError::Malformed,
                         QStringLiteral("Réponse SOAP illisible : \"%1\" n'est pas un texte").arg(member));
    return m->text;
}

// " 42 " reads as 42, while "4.2" and an empty text fail. A nil member gives 0, but a missing one
// throws.
qint64 readInt64(const TSoapValue& record, const QString& member)
{
    const TSoapValue* m = record.member(member);
    if (!m)
        throw TSoapError(TSoapError::Malformed, QStringLiteral("Réponse SOAP illisible : \"%1\" absent").arg(member));
    if (m->isNil)
        return 0;
    bool ok = false;
    const qint64 value = m->text.trimmed().toLongLong(&ok);
    if (!ok || !m->members.isEmpty())
        throw TSoapError(TSoapError::Malformed,
                         QStringLiteral("Réponse SOAP illisible : \"%1\" n'est pas un entier").arg(member));
    return value;
}

} // namespace Soap
