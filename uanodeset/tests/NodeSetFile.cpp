/*
 * Builds the group lists that tests pass to the generator and reads the written XML back in two
 * separate ways. Qt's DOM turns the file into plain strings that tests can compare, while libxml2
 * checks the same file against the schema. Neither reader uses the other's result, so a file can
 * parse well and still fail validation. Both report trouble as text, and an empty text means
 * success.
 */
#include "NodeSetFile.h"

#include <QDomDocument>
#include <QFile>

#include <libxml/xmlschemas.h>

#include <cstring>

// Suites of other folders that share these helpers point this at the schema here.
#ifndef VP_UANODESET_XSD
#define VP_UANODESET_XSD VP_TEST_SOURCE_DIR "/fixtures/UANodeSet.xsd"
#endif

// The deque keeps its elements in place when it grows at the end, so the pointers in the list and
// those returned earlier stay valid. A vector would move its elements, which this non-copyable
// type does not suit.
VpGroupConfig* GroupInput::group(std::uint32_t id, const char* name, std::uint32_t parentId)
{
    VpGroupConfig& g = groupStore.emplace_back();
    g.id = id;
    vp::uanodeset::copyName(g.name, name);
    g.parentId = parentId;
    groups.push_back(&g);
    return &g;
}

// The groupId is stored as given, even if it differs from group->id. The returned pointer is for
// further changes only: deleting it would free the variable twice.
VpVarConfig* GroupInput::var(VpGroupConfig* group, std::uint32_t id, const char* name, std::uint32_t groupId,
                             std::uint32_t type, std::uint32_t writable, std::uint32_t area, std::uint32_t addr)
{
    auto* v = new VpVarConfig;  // the group owns it
    v->id = id;
    vp::uanodeset::copyName(v->name, name);
    v->groupId = groupId;
    v->type = type;
    v->writable = writable;
    v->area = area;
    v->addr = addr;
    group->variables.push_back(v);
    return v;
}

QString plcNode(std::uint32_t id)
{
    return QStringLiteral("ns=2;i=%1").arg(id);
}

// On failure only the error is filled in, so check it before reading the rest. A missing section
// is no error: Qt returns null elements along the chain and the matching list stays empty.
ParsedNodeSet parseNodeSet(const QString& path)
{
    ParsedNodeSet out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out.error = QStringLiteral("cannot open ") + path;
        return out;
    }
    QDomDocument doc;
    QString error;
    int line = 0;
    // The true turns on namespace processing; without it localName() is empty and the element
    // comparisons below would not match.
    if (!doc.setContent(&file, true, &error, &line)) {
        out.error = QStringLiteral("line %1: %2").arg(line).arg(error);
        return out;
    }
    const QDomElement root = doc.documentElement();
    for (QDomElement u = root.firstChildElement("NamespaceUris").firstChildElement("Uri"); !u.isNull();
         u = u.nextSiblingElement("Uri"))
        out.namespaceUris << u.text();
    // An object type ends this list as well, although the node loop further down does not collect
    // it.
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.localName() == "UAObject" || e.localName() == "UAVariable" || e.localName() == "UAObjectType")
            break;
        out.sections << e.localName();
    }
    for (QDomElement m = root.firstChildElement("Models").firstChildElement("Model"); !m.isNull();
         m = m.nextSiblingElement("Model")) {
        ParsedModel model{m.attribute("ModelUri"), m.attribute("Version"), m.attribute("PublicationDate"), {}};
        for (QDomElement r = m.firstChildElement("RequiredModel"); !r.isNull(); r = r.nextSiblingElement("RequiredModel"))
            model.requiredModels << r.attribute("ModelUri") + "|" + r.attribute("Version") + "|"
                                        + r.attribute("PublicationDate");
        out.models.push_back(model);
    }
    // The aliases must be complete before the node loop, which looks up data types and reference
    // types in them.
    for (QDomElement a = root.firstChildElement("Aliases").firstChildElement("Alias"); !a.isNull();
         a = a.nextSiblingElement("Alias"))
        out.aliases.insert(a.attribute("Alias"), a.text());

    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.localName() != "UAObject" && e.localName() != "UAVariable")
            continue;
        ParsedNode n;
        n.element = e.localName();
        n.browseName = e.attribute("BrowseName");
        n.displayName = e.firstChildElement("DisplayName").text();
        n.displayLocale = e.firstChildElement("DisplayName").attribute("Locale");
        n.hasDescription = !e.firstChildElement("Description").isNull();
        n.description = e.firstChildElement("Description").text();
        // The second argument is the fallback: with an alias Int32 for i=6 the result is "i=6",
        // and a type without an alias stays as written.
        n.dataType = out.aliases.value(e.attribute("DataType"), e.attribute("DataType"));
        n.valueRank = e.attribute("ValueRank");
        n.accessLevel = e.attribute("AccessLevel");
        for (QDomElement r = e.firstChildElement("References").firstChildElement("Reference"); !r.isNull();
             r = r.nextSiblingElement("Reference")) {
            const QString type = r.attribute("ReferenceType");
            // A missing IsForward counts as forward. With Organizes as an alias for i=35, an
            // inverse reference to i=85 becomes "i=35 inv i=85".
            n.references << out.aliases.value(type, type) + (r.attribute("IsForward") == "false" ? " inv " : " fwd ")
                                + r.text();
        }
        const QDomElement value = e.firstChildElement("Value").firstChildElement();
        n.valueElement = value.localName();
        n.valueText = value.text();
        const QString id = e.attribute("NodeId");
        // If an id occurs twice, order keeps both entries while nodes keeps the last, so differing
        // sizes reveal duplicates.
        out.order.push_back(id);
        out.nodes[id] = n;
    }
    return out;
}

namespace {

// The context is the QString registered in schemaErrors; appending keeps every message of a run,
// not just the last.
void collectError(void* context, xmlErrorPtr error)
{
    auto* text = static_cast<QString*>(context);
    *text += QStringLiteral("line %1: %2").arg(error->line).arg(QString::fromUtf8(error->message));
}

} // namespace

QString schemaErrors(const QString& path)
{
    const QByteArray xsd = QByteArrayLiteral(VP_UANODESET_XSD);
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(xsd.constData());
    xmlSchemaPtr schema = xmlSchemaParse(parser);
    // Released before the check, so the early return does not leak it; the parsed schema does not
    // need it any more.
    xmlSchemaFreeParserCtxt(parser);
    if (!schema)
        return QStringLiteral("schema not readable: ") + QString::fromUtf8(xsd);

    QString errors;
    xmlSchemaValidCtxtPtr validator = xmlSchemaNewValidCtxt(schema);
    xmlSchemaSetValidStructuredErrors(validator, collectError, &errors);
    const int rc = xmlSchemaValidateFile(validator, QFile::encodeName(path).constData(), 0);
    // The validator refers to the schema and therefore goes first.
    xmlSchemaFreeValidCtxt(validator);
    xmlSchemaFree(schema);
    // A run can fail without a message, and an empty result would then pass for a valid file.
    if (rc != 0 && errors.isEmpty())
        errors = QStringLiteral("validation failed with code %1").arg(rc);
    return errors;
}
