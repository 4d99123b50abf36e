/*
 * Turns OPC UA node sets in XML into one compact binary with a checksum. The command line entry
 * takes three documents; all three are read and checked, but only the nodes of the last are
 * written. Reading goes through an intermediate address space, sorted by namespace and id, which
 * the encoder writes out and the decoder can rebuild. Failures travel up as false or an empty
 * result with a text in an optional string, and results are handed over only when the whole step
 * succeeded.
 */
#include "AddressSpace.h"

#include <base/Bytes.h>
#include <base/Crc32.h>

#include <QDomDocument>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <set>
#include <tuple>
#include <utility>

namespace vp::nsetconv {
namespace {

// Both are compared or stored as plain text; nothing is fetched from them.
const char kNodeSetNamespace[] = "http://opcfoundation.org/UA/2011/03/UANodeSet.xsd";
const char kStandardNamespace[] = "http://opcfoundation.org/UA/";

// Standard reference types that make a node part of another one.
constexpr quint32 kOrganizes = 35;
constexpr quint32 kHasProperty = 46;
constexpr quint32 kHasComponent = 47;
constexpr quint32 kHasOrderedComponent = 49;
// Used for variables and variable types that name no data type of their own.
constexpr quint32 kBaseDataType = 24;

// Returns false in every case, so a caller can report and leave in one statement. A null why means
// the caller wants no text.
bool fail(QString* why, const QString& text)
{
    if (why)
        *why = text;
    return false;
}

// "i=85" or "ns=2;i=7"; only numeric ids.
bool parseNodeId(const QString& text, quint16& ns, quint32& id)
{
    QString rest = text.trimmed();
    // An id without a prefix is in namespace 0.
    ns = 0;
    if (rest.startsWith(QLatin1String("ns="))) {
        const int semicolon = rest.indexOf(QLatin1Char(';'));
        if (semicolon < 0)
            return false;
        bool ok = false;
        // In "ns=2;i=7" the semicolon is at 4, so one character from position 3 gives "2", and
        // "i=7" is left for the id.
        const uint n = rest.mid(3, semicolon - 3).toUInt(&ok);
        if (!ok || n > 0xFFFF)
            return false;
        ns = quint16(n);
        rest = rest.mid(semicolon + 1);
    }
    // Ids of the other OPC UA forms, such as strings and GUIDs, are refused here.
    if (!rest.startsWith(QLatin1String("i=")))
        return false;
    bool ok = false;
    // Fails on an empty text, on a sign or letters and on a number above 32 bits.
    id = rest.mid(2).toUInt(&ok);
    return ok;
}

// The name part of "2:Name" (a browse name without prefix is in namespace 0).
bool parseBrowseName(const QString& text, QString& name)
{
    if (text.isEmpty())
        return false;
    const int colon = text.indexOf(QLatin1Char(':'));
    // What stands before the colon is cut off only if it is a number: "2:Name" gives "Name", while
    // "a:b" stays whole. "2:" has no name left and is refused.
    if (colon > 0) {
        bool ok = false;
        text.left(colon).toUInt(&ok);
        if (ok) {
            name = text.mid(colon + 1);
            return !name.isEmpty();
        }
    }
    name = text;
    return true;
}

// Texts are written with a 16-bit length that counts UTF-8 bytes and not characters. The encoder
// narrows the length without a check, so the reader has to refuse longer texts.
bool fitsU16(const QString& text)
{
    return text.toUtf8().size() <= 0xFFFF;
}

// Tells nodes from the other children of the root, such as the alias and namespace tables, which
// the node loop skips.
bool isNodeElement(const QString& name)
{
    static const QStringList kinds{"UAObject", "UAVariable", "UAMethod", "UAView", "UAObjectType",
                                   "UAVariableType", "UADataType", "UAReferenceType"};
    return kinds.contains(name);
}

}  // namespace

// Reads one document and checks every node in it, including kinds that are not kept. With a null
// space it only checks. The space is filled at the very end, so a failure leaves it as it was.
bool readNodeSet(const QString& path, AddressSpace* space, QString* why)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(why, QStringLiteral("%1: cannot be read").arg(path));
    QDomDocument doc;
    QString error;
    int line = 0;
    int column = 0;
    // The true turns on namespace processing; without it localName() and namespaceURI() would give
    // nothing to compare.
    if (!doc.setContent(&file, true, &error, &line, &column))
        return fail(why, QStringLiteral("%1:%2:%3: %4").arg(path).arg(line).arg(column).arg(error));
    const QDomElement root = doc.documentElement();
    if (root.localName() != QLatin1String("UANodeSet") || root.namespaceURI() != QLatin1String(kNodeSetNamespace))
        return fail(why, QStringLiteral("%1: not a NodeSet2 document").arg(path));

    // The position in this list is the namespace index used in node ids. The standard one is put
    // in first, so the first Uri of the document gets index 1.
    QStringList namespaces{QString::fromLatin1(kStandardNamespace)};
    for (QDomElement u = root.firstChildElement(QStringLiteral("NamespaceUris")).firstChildElement(QStringLiteral("Uri"));
         !u.isNull(); u = u.nextSiblingElement(QStringLiteral("Uri"))) {
        const QString uri = u.text().trimmed();
        if (uri.isEmpty() || !fitsU16(uri))
            return fail(why, QStringLiteral("%1: a namespace URI does not read").arg(path));
        namespaces << uri;
    }
    // Keeps each index within the 16 bits a node has for it.
    if (namespaces.size() > 0xFFFF)
        return fail(why, QStringLiteral("%1: too many namespaces").arg(path));
    QHash<QString, QString> aliases;
    for (QDomElement a = root.firstChildElement(QStringLiteral("Aliases")).firstChildElement(QStringLiteral("Alias"));
         !a.isNull(); a = a.nextSiblingElement(QStringLiteral("Alias")))
        aliases.insert(a.attribute(QStringLiteral("Alias")), a.text().trimmed());
    // A reference or data type may be given by alias or directly. A text that is no alias is its
    // own fallback, so "HasComponent" can become "i=47" while "i=47" passes unchanged.
    auto resolve = [&](const QString& text, quint16& ns, quint32& id) {
        return parseNodeId(aliases.value(text, text), ns, id);
    };

    std::vector<Node> nodes;
    std::set<std::pair<quint16, quint32>> seen;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString kind = e.localName();
        if (!isNodeElement(kind))
            continue;
        Node node;
        const QString nodeId = e.attribute(QStringLiteral("NodeId"));
        // The namespace must be declared as well: with one Uri the list has two entries, and ns=2
        // is refused.
        if (!parseNodeId(nodeId, node.ns, node.id) || node.ns >= namespaces.size())
            return fail(why, QStringLiteral("%1: node id \"%2\" does not read").arg(path, nodeId));
        // Done before the kinds are sorted out, so a type and an object with the same id count as
        // a duplicate too.
        if (!seen.insert({node.ns, node.id}).second)
            return fail(why, QStringLiteral("%1: node %2 twice").arg(path, nodeId));
        if (!parseBrowseName(e.attribute(QStringLiteral("BrowseName")), node.browseName) || !fitsU16(node.browseName))
            return fail(why, QStringLiteral("%1: node %2 has no readable browse name").arg(path, nodeId));
        const bool variable = kind == QLatin1String("UAVariable");
        if (variable || kind == QLatin1String("UAVariableType")) {
            node.dataTypeId = kBaseDataType;
            if (e.hasAttribute(QStringLiteral("DataType"))) {
                quint16 ns = 0;
                if (!resolve(e.attribute(QStringLiteral("DataType")), ns, node.dataTypeId))
                    return fail(why, QStringLiteral("%1: node %2 has no readable data type").arg(path, nodeId));
            }
        }
        // Types, methods and views have been checked by now but are not stored.
        if (kind != QLatin1String("UAObject") && !variable)
            continue;
        // The OPC UA node class numbers: 1 for an object, 2 for a variable.
        node.nodeClass = variable ? 2 : 1;
        if (variable) {
            // The bit for reading, which applies when the attribute is absent.
            node.accessLevel = 1;
            if (e.hasAttribute(QStringLiteral("AccessLevel"))) {
                bool ok = false;
                const uint level = e.attribute(QStringLiteral("AccessLevel")).toUInt(&ok);
                if (!ok || level > 0xFF)
                    return fail(why, QStringLiteral("%1: node %2 has no readable access level").arg(path, nodeId));
                node.accessLevel = quint8(level);
            }
            // The description of a variable carries its place as JSON: {"area": 3, "addr": 260}
            // gives area 3 and address 260. A missing or unreadable description gives an empty
            // object, and with it 0 for both.
            const QJsonDocument json =
                QJsonDocument::fromJson(e.firstChildElement(QStringLiteral("Description")).text().toUtf8());
            const QJsonObject place = json.object();
            node.area = quint8(place.value(QStringLiteral("area")).toInt() & 0xFF);
            // Read as a double because toInt() covers signed 32 bits only and would give 0 for
            // addresses from 2147483648 up.
            node.address = quint32(place.value(QStringLiteral("addr")).toDouble());
        }
        for (QDomElement r = e.firstChildElement(QStringLiteral("References")).firstChildElement(QStringLiteral("Reference"));
             !r.isNull(); r = r.nextSiblingElement(QStringLiteral("Reference"))) {
            // A node finds its parent through its inverse references. One without the attribute
            // counts as forward and is skipped.
            if (r.attribute(QStringLiteral("IsForward"), QStringLiteral("true")) != QLatin1String("false"))
                continue;
            quint16 typeNs = 0;
            quint32 type = 0;
            quint16 targetNs = 0;
            quint32 target = 0;
            if (!resolve(r.attribute(QStringLiteral("ReferenceType")), typeNs, type) ||
                !parseNodeId(r.text(), targetNs, target))
                return fail(why, QStringLiteral("%1: a reference of node %2 does not read").arg(path, nodeId));
            // The type must be in namespace 0, since the same number means something else in
            // another one. The first match ends the search; later references are not looked at.
            if (typeNs == 0 && (type == kHasComponent || type == kOrganizes || type == kHasOrderedComponent ||
                                type == kHasProperty)) {
                node.parentId = target;
                break;
            }
        }
        nodes.push_back(node);
    }
    if (space) {
        // Makes the output independent of the order of the nodes in the document. Ids are unique
        // by now, so the order is fully determined.
        std::sort(nodes.begin(), nodes.end(),
                  [](const Node& a, const Node& b) { return std::tie(a.ns, a.id) < std::tie(b.ns, b.id); });
        space->namespaces = namespaces;
        space->nodes = std::move(nodes);
    }
    return true;
}

// Writes magic, version and a zero word, then the counted namespaces, the counted nodes and a CRC.
// A node takes 23 bytes plus its name, so one called "Speed" takes 28. The decoder reads the same
// fields in the same order, so both have to change together.
QByteArray encode(const AddressSpace& space)
{
    vp::ByteWriter w;
    w.bytes(kMagic, 4).u16le(kVersion).u16le(0);
    auto text = [&w](const QString& s) {
        const QByteArray utf8 = s.toUtf8();
        w.u16le(quint16(utf8.size())).bytes(utf8);
    };
    w.u32le(quint32(space.namespaces.size()));
    for (const QString& uri : space.namespaces)
        text(uri);
    w.u32le(quint32(space.nodes.size()));
    for (const Node& n : space.nodes) {
        w.u8(n.nodeClass).u16le(n.ns).u32le(n.id).u32le(n.parentId);
        text(n.browseName);
        w.u32le(n.dataTypeId).u8(n.accessLevel).u8(n.area).u32le(n.address);
    }
    // Covers all bytes written so far, from the magic to the last node, and not itself.
    w.u32le(vp::crc32(w.data()));
    return w.take();
}

// Reverses encode. The result is built in a local object and moved to space at the end, so a
// refused input leaves the caller's data unchanged.
bool decode(const QByteArray& bytes, AddressSpace& space, QString* why)
{
    // The size of an empty space: 4 bytes magic, 2 version, 2 zero, 4 for each of the two counts
    // and 4 CRC. It also keeps the subtractions below from going negative.
    if (bytes.size() < 20)
        return fail(why, QStringLiteral("too short"));
    const quint32 stored = qFromLittleEndian<quint32>(bytes.constData() + bytes.size() - 4);
    if (vp::crc32(bytes.constData(), size_t(bytes.size() - 4)) != stored)
        return fail(why, QStringLiteral("CRC mismatch"));
    // The CRC is left out, so the reader's end is the end of the last node.
    vp::ByteReader r(bytes.left(bytes.size() - 4));
    if (r.bytes(4) != QByteArray(kMagic, 4) || r.u16le() != kVersion || r.u16le() != 0)
        return fail(why, QStringLiteral("not an address-space binary"));
    auto text = [&r](QString& s) {
        const quint16 n = r.u16le();
        const QByteArray utf8 = r.bytes(n);
        s = QString::fromUtf8(utf8);
        return r.ok() && utf8.size() == n;
    };
    AddressSpace out;
    const quint32 count = r.u32le();
    // Also stops when the reader has run out of data, so a large count can't keep the loop going.
    for (quint32 i = 0; r.ok() && i < count; ++i) {
        QString uri;
        if (!text(uri))
            return fail(why, QStringLiteral("namespace %1 cut").arg(i));
        out.namespaces << uri;
    }
    const quint32 nodes = r.u32le();
    for (quint32 i = 0; r.ok() && i < nodes; ++i) {
        Node n;
        n.nodeClass = r.u8();
        n.ns = r.u16le();
        n.id = r.u32le();
        n.parentId = r.u32le();
        if (!text(n.browseName))
            return fail(why, QStringLiteral("node %1 cut").arg(i));
        n.dataTypeId = r.u32le();
        n.accessLevel = r.u8();
        n.area = r.u8();
        n.address = r.u32le();
        out.nodes.push_back(n);
    }
    // Catches a last node cut in its fixed fields as well as bytes left over behind it.
    if (!r.ok() || !r.atEnd())
        return fail(why, QStringLiteral("length does not match"));
    space = std::move(out);
    return true;
}

// The first two sets are only checked, and the first failure ends the work. An empty array means
// failure without doubt, as even an empty space encodes to 20 bytes.
QByteArray convert(const QString& standardSet, const QString& typeSet, const QString& dataSet, QString* why)
{
    AddressSpace space;
    if (!readNodeSet(standardSet, nullptr, why) || !readNodeSet(typeSet, nullptr, why) ||
        !readNodeSet(dataSet, &space, why))
        return QByteArray();
    return encode(space);
}

int run(const QStringList& arguments, QString* err)
{
    // Returns 2 so that each caller can hand it straight on as the exit code.
    auto usage = [err](const QString& text) {
        if (err)
            *err = text + QStringLiteral("\nusage: nsetconv -i2 -a -o <out.bin> <Opc.Ua.NodeSet2.xml> "
                                         "<Tervalis.Plc.NodeSet2.xml> <plcdata.xml>");
        return 2;
    };
    QString out;
    QStringList inputs;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("-o")) {
            if (i + 1 >= arguments.size() || !out.isEmpty())
                return usage(QStringLiteral("-o needs one output path"));
            // The next argument is taken as the path even if it begins with a dash, and the loop
            // skips it.
            out = arguments.at(++i);
        } else if (a == QLatin1String("-a") || (a.startsWith(QLatin1String("-i")) && a.size() > 2)) {
            continue;  // accepted; this converter has one output form
        } else if (a.startsWith(QLatin1Char('-'))) {
            return usage(QStringLiteral("unknown option %1").arg(a));
        } else {
            inputs << a;
        }
    }
    // The order of the inputs matters, since they are told apart by position only.
    if (out.isEmpty() || inputs.size() != 3)
        return usage(QStringLiteral("an output and three node sets are needed"));
    QString why;
    const QByteArray binary = convert(inputs.at(0), inputs.at(1), inputs.at(2), &why);
    if (binary.isEmpty()) {
        if (err)
            *err = why;
        return 2;
    }
    // Written to a temporary file that replaces the target on commit, so a failed write leaves an
    // earlier output as it was.
    QSaveFile file(out);
    if (!file.open(QIODevice::WriteOnly) || file.write(binary) != binary.size() || !file.commit()) {
        if (err)
            *err = QStringLiteral("%1: cannot be written").arg(out);
        return 2;
    }
    return 0;
}

}  // namespace vp::nsetconv
