/*
 * Fills the object dictionaries by pulling nodes one at a time from libxml2's text reader and
 * turning elements into type definitions, objects, sub-objects, parameters and structs. The
 * functions for elements with content move the same reader forward, so the calling loop carries on
 * behind what they consumed. A sub-object goes to the object read last, whose position is kept
 * between nodes. The standard dictionary is one instance made on first use, and its lookups fall
 * back on id ranges that lead to a template object. A node's description is parsed first, then
 * marked for the concise configuration, then given its defaults; failures come back as codes, not
 * as exceptions.
 */
#include "fieldbus/powerlink/PwlReader.h"

#include "fieldbus/powerlink/PwlNodeOps.h"

#include <libxml/xmlreader.h>

#include <utility>

namespace pwl {

namespace {

// The second text is the size in bits of one unit. A parameter takes it as its size, a struct
// member only when its declaration gives no size of its own.
const char* const kSimpleTypes[][2] = {
    {"bool", "1"},   {"BITSTRING", "1"}, {"unsigned char", "8"}, {"CHAR", "1"},  {"WORD", "16"},
    {"DWORD", "32"}, {"LWORD", "64"},    {"SINT", "8"},          {"INT", "16"},  {"DINT", "32"},
    {"LINT", "64"},  {"USINT", "8"},     {"unsigned int", "16"}, {"UDINT", "32"}, {"ULINT", "64"},
    {"REAL", "32"},  {"LREAL", "64"},    {"STRING", "1"},        {"WSTRING", "1"}};

// Null also serves as the test for "not a type element": the parameter and struct loops pass the
// name of each node they meet through here.
const char* simpleTypeBits(const std::string& name)
{
    for (const auto& t : kSimpleTypes)
        if (name == t[0])
            return t[1];
    return nullptr;
}

// Both spellings of a type name give the same code, so Unsigned16 and UNSIGNED16 are 11. A name
// outside the table, such as Visible_String, gives -1.
int iecCodeOfTypeName(const std::string& name)
{
    static const struct { const char* a; const char* b; int c; } table[] = {
        {"Boolean", "BOOLEAN", 1},     {"Integer8", "INTEGER8", 6},     {"Integer16", "INTEGER16", 7},
        {"Integer32", "INTEGER32", 8}, {"Integer64", "INTEGER64", 9},   {"Unsigned8", "UNSIGNED8", 10},
        {"Unsigned16", "UNSIGNED16", 11}, {"Unsigned32", "UNSIGNED32", 12}, {"Unsigned64", "UNSIGNED64", 13},
        {"Real32", "REAL32", 14},      {"Real64", "REAL64", 15}};
    for (const auto& t : table)
        if (name == t.a || name == t.b)
            return t.c;
    return -1;
}

std::string nodeName(xmlTextReaderPtr r)
{
    const xmlChar* n = xmlTextReaderConstName(r);
    // A node without a name becomes an empty text, which matches none of the element names
    // compared against.
    return n ? reinterpret_cast<const char*>(n) : std::string();
}

// The attributes of the element the reader stands on: names upper-cased
// (and as written), values; the reader is back on the element afterwards.
struct Attr {
    std::string upperName, name, value;
};

std::vector<Attr> attributes(xmlTextReaderPtr r)
{
    std::vector<Attr> out;
    if (xmlTextReaderHasAttributes(r) != 1)
        return out;
    while (xmlTextReaderMoveToNextAttribute(r) == 1) {
        Attr a;
        a.name = nodeName(r);
        a.upperName = upper(a.name);
        const xmlChar* v = xmlTextReaderConstValue(r);
        // The value is copied because libxml2 keeps the text it points to and may replace it when
        // the reader moves.
        a.value = v ? reinterpret_cast<const char*>(v) : std::string();
        out.push_back(std::move(a));
    }
    // Without this step the reader would stay on the last attribute, and the callers' test for an
    // empty element would look at that attribute instead of the element.
    xmlTextReaderMoveToElement(r);
    return out;
}

bool isStart(xmlTextReaderPtr r) { return xmlTextReaderNodeType(r) == XML_READER_TYPE_ELEMENT; }
bool isEnd(xmlTextReaderPtr r, const char* name)
{
    return xmlTextReaderNodeType(r) == XML_READER_TYPE_END_ELEMENT && nodeName(r) == name;
}

// Reads on; code 22 when the document ends (or breaks) first.
void readOn(xmlTextReaderPtr r)
{
    if (xmlTextReaderRead(r) != 1)
        throw ocfmException(22, "The description file ends inside an element");
}

PwlTypeDef readDefType(xmlTextReaderPtr r)
{
    PwlTypeDef t;
    // The attributes were copied before the loop, so the reader can be moved inside it. The type
    // name is the name of the next element that starts, with white space and comments skipped:
    // code 0005 followed by an Unsigned8 element gives that code, name and size.
    for (const Attr& a : attributes(r)) {
        t = PwlTypeDef();
        if (a.upperName != "DATATYPE")
            continue;
        t.code = a.value;
        do
            readOn(r);
        while (!isStart(r));
        t.name = nodeName(r);
        t.size = typeSizeOfName(t.name);
        t.iecCode = iecCodeOfTypeName(t.name);
    }
    return t;
}

// Object and sub-object attributes; true when an object's INDEX marks it as
// a PDO object.
bool applyAttribute(BaseIndex& rec, bool isObject, const Attr& a, const PwlNode* owner)
{
    const std::string& n = a.upperName;
    bool pdo = false;
    if (n == "INDEX") {
        if (isObject) {
            rec.id = a.value;
            // 2 is a receive channel (14xx, 16xx), 1 a transmit channel (18xx, 1Axx) and 0 no PDO
            // object. The id 1605, for example, gives 2.
            const int kind = startsWith(a.value, "14") || startsWith(a.value, "16")   ? 2
                             : startsWith(a.value, "18") || startsWith(a.value, "1A") ? 1
                                                                                       : 0;
            if (kind) {
                // The cast holds because isObject is true here; a caller that passes true must
                // hand in an Index.
                static_cast<Index&>(rec).pdoKind = kind;
                pdo = true;
            }
        }
    } else if (n == "SUBINDEX") {
        // An INDEX on a sub-object and a SUBINDEX on an object are both ignored, so neither can
        // overwrite the record's id.
        if (!isObject)
            rec.id = a.value;
    } else if (n == "NAME") {
        std::string v = a.value;
        sanitizeName(&v);
        rec.name = v;
    } else if (n == "OBJECTTYPE") {
        rec.setObjectType(a.value);
    } else if (n == "LOWLIMIT") {
        rec.lowLimit = a.value;
    } else if (n == "HIGHLIMIT") {
        rec.highLimit = a.value;
    } else if (n == "ACCESSTYPE") {
        rec.accessType = a.value;
    } else if (n == "PDOMAPPING") {
        rec.setPdoMapping(a.value);
    } else if (n == "DEFAULTVALUE") {
        rec.defaultValue = a.value;
    } else if (n == "ACTUALVALUE") {
        rec.actualValue = a.value;
    } else if (n == "DATATYPE") {
        // The code is resolved against the types read so far, so the type list has to come before
        // the objects. An unknown code leaves the type unset. The standard dictionary passes no
        // owner, as it resolves this attribute itself.
        if (owner && owner->typeList)
            if (const PwlTypeDef* t = owner->typeList->findByCode(a.value))
                rec.dataType = *t;
    } else if (n == "UNIQUEIDREF") {
        rec.uniqueIdRef = a.value;
    } else if (n == "CDCFLAG") {
        // A text other than true or false, "yes" for instance, leaves the flag as it was.
        const std::string u = upper(a.value);
        if (u == "FALSE")
            rec.cdcFlag = 0;
        else if (u == "TRUE")
            rec.cdcFlag = 1;
    }
    return pdo;
}

// Hexadecimal values of small integer types lose their leading zeros.
void normaliseHex(BaseIndex& rec)
{
    // The size is in bytes, so the rule reaches up to 16-bit integers: 0x000A becomes 0xA for
    // Unsigned16 and stays as written for Unsigned32. Mapping entries of 64 bits thereby keep the
    // leading zeros their fixed layout needs.
    if (!rec.dataType.isSet() || !isIntegerTypeName(rec.dataType.name) || rec.dataType.size > 2)
        return;
    for (Text* v : {&rec.defaultValue, &rec.actualValue})
        if (*v && (startsWith(**v, "0x") || startsWith(**v, "0X")))
            *v = "0x" + hexUpper(hexTextToNumber((*v)->substr(2)));
}

struct XddState {
    // Position of the object that following sub-objects belong to; -1 until the first object has
    // been appended.
    int lastObject = -1;
};

void readParameter(xmlTextReaderPtr r, PwlNode& node)
{
    PwlAppParam p;
    for (const Attr& a : attributes(r)) {
        if (a.upperName == "UNIQUEID")
            p.uniqueId = a.value;
        else if (a.upperName == "NAME") {
            p.name = a.value;
            sanitizeName(&p.name);
        } else if (a.upperName == "ACCESS")
            p.access = a.value;
    }
    // An empty element has no end node. Looping for one would run through the rest of the document
    // and fail with code 22, so the loop is skipped and the parameter is added with its attributes
    // alone.
    const bool empty = xmlTextReaderIsEmptyElement(r) == 1;
    while (!empty) {
        readOn(r);
        if (isEnd(r, "parameter"))
            break;
        const std::string n = nodeName(r);
        // This matches the end node of a type element as well as its start, which merely stores
        // the same values twice.
        if (const char* bits = simpleTypeBits(n)) {
            p.iecTypeName = n;
            p.bitSize = int(decimalPrefix(bits));
        } else if (isStart(r) && n == "dataTypeIDRef") {
            const auto attrs = attributes(r);
            if (!attrs.empty() && attrs.front().upperName == "UNIQUEIDREF")
                p.structRef = attrs.front().value;
        }
    }
    node.appModel->addParameter(p);
}

void readStruct(xmlTextReaderPtr r, PwlNode& node)
{
    PwlStructType t;
    // Puts the record into its defined initial state before the attributes fill in the name and
    // unique id.
    PwlCoreRecord_init(t);
    for (const Attr& a : attributes(r)) {
        if (a.upperName == "UNIQUEID")
            t.naming.uniqueId = a.value;
        else if (a.upperName == "NAME") {
            t.naming.name = a.value;
            sanitizeName(&t.naming.name);
        }
    }
    // One member is built up across several nodes: its declaration, the type inside it and the end
    // of the declaration. It is reset after each hand-over so that no size or type leaks into the
    // next member.
    PwlStructMember m;
    const bool empty = xmlTextReaderIsEmptyElement(r) == 1;
    while (!empty) {
        readOn(r);
        if (isEnd(r, "struct"))
            break;
        const std::string n = nodeName(r);
        if (isStart(r) && n == "varDeclaration") {
            for (const Attr& a : attributes(r)) {
                if (a.upperName == "UNIQUEID")
                    m.naming.uniqueId = a.value;
                else if (a.upperName == "NAME") {
                    m.naming.name = a.value;
                    sanitizeName(&m.naming.name);
                } else if (a.upperName == "SIZE")
                    m.sizeText = a.value.substr(0, 7);
            }
            // An empty declaration brings no end node, so its member has to be added here;
            // otherwise it would merge into the next one.
            if (xmlTextReaderIsEmptyElement(r) == 1) {
                m.structUniqueId = t.naming.uniqueId;
                PwlCoreTable_addEntry(t, m);
                m = PwlStructMember();
            }
        } else if (const char* bits = simpleTypeBits(n)) {
            m.naming.typeName = n;
            // The declared size wins over the table: a BITSTRING with size 4 keeps "4", while a
            // WORD without a size gets "16".
            if (m.sizeText.empty())
                m.sizeText = bits;
        } else if (isStart(r) && n == "dataTypeIDRef") {
            const auto attrs = attributes(r);
            if (!attrs.empty() && attrs.front().upperName == "UNIQUEIDREF")
                m.naming.typeRef = attrs.front().value;
        } else if (isEnd(r, "varDeclaration")) {
            m.structUniqueId = t.naming.uniqueId;
            PwlCoreTable_addEntry(t, m);
            m = PwlStructMember();
        }
    }
    node.appModel->addStructType(t);
}

// Acts on start nodes only. After a type, parameter or struct the reader already stands further
// on, and the next read of the calling loop continues from there.
void processXddNode(xmlTextReaderPtr r, PwlNode& node, XddState& state)
{
    if (!isStart(r))
        return;
    const std::string n = nodeName(r);
    if (n == "defType") {
        node.typeList->add(readDefType(r));
    } else if (n == "parameter") {
        readParameter(r, node);
    } else if (n == "struct") {
        readStruct(r, node);
    } else if (n == "Object") {
        Index o;
        o.nodeId = node.nodeId;
        for (const Attr& a : attributes(r))
            if (applyAttribute(o, true, a, &node))
                node.hasPdoObjects = true;
        // Done after the attribute loop because the data type may be written behind the values it
        // governs.
        normaliseHex(o);
        node.objects->appendIndex(o);
        state.lastObject = node.objects->getCount() - 1;
    } else if (n == "SubObject") {
        SubIndex s;
        s.nodeId = node.nodeId;
        for (const Attr& a : attributes(r))
            applyAttribute(s, false, a, &node);
        normaliseHex(s);
        // A sub-object before any object has nothing to belong to.
        if (state.lastObject >= 0 && state.lastObject < node.objects->getCount())
            node.objects->getIndex(state.lastObject)->appendSubIndex(s);
    } else if (n == "GeneralFeatures" || n == "MNFeatures" || n == "CNFeatures") {
        const int kind = n == "GeneralFeatures" ? 0 : n == "MNFeatures" ? 1 : 2;
        // Features keep the name as written in the file; the upper-cased form serves for comparing
        // attribute names only.
        for (const Attr& a : attributes(r))
            node.features->addFeature(a.name, a.value, kind);
    }
}

void markWithSubs(Index& o)
{
    o.cdcFlag = 1;
    for (auto& s : o.subIndexes)
        s->cdcFlag = 1;
}

}  // namespace

xmlTextReaderPtr openReader(const std::string& path)
{
    // No network, no entity substitution, no DTD loading.
    return xmlReaderForFile(path.c_str(), nullptr, XML_PARSE_NONET);
}

// --- standard dictionary ------------------------------------------------------------------

namespace {
std::unique_ptr<ObjectDictionary>& dictionaryHolder()
{
    // The holder is created on first use and owns the dictionary until release() empties it.
    static std::unique_ptr<ObjectDictionary> d;
    return d;
}
}  // namespace

ObjectDictionary::ObjectDictionary()
{
    // The same id is given to each object and sub-object read below, which tells dictionary
    // records from those of real nodes.
    m_node.nodeId = -100;
    m_node.createTypeList();
    m_node.createObjectList();
    m_node.createAppModel();
    m_node.createFeatureSet();
}

ObjectDictionary* ObjectDictionary::instance()
{
    if (!dictionaryHolder())
        dictionaryHolder().reset(new ObjectDictionary);
    return dictionaryHolder().get();
}

// Pointers obtained from instance(), findIndex() or findSubIndex() dangle after this call. The
// next instance() starts with an empty dictionary.
void ObjectDictionary::release() { dictionaryHolder().reset(); }

void ObjectDictionary::processNode(xmlTextReaderPtr r)
{
    if (!isStart(r))
        return;
    if (!xmlTextReaderConstName(r)) {
        qCInfo(lcPowerlink) << "Got NULL for name";
        return;
    }
    const std::string n = nodeName(r);
    if (n == "defType") {
        m_node.typeList->add(readDefType(r));
    } else if (n == "Object") {
        Index o;
        o.nodeId = -100;
        for (const Attr& a : attributes(r)) {
            if (a.upperName == "DATATYPE") {
                if (const PwlTypeDef* t = m_node.typeList->findByCode(a.value))
                    o.dataType = *t;
            } else if (a.upperName == "RANGE") {
                // Uses the id read so far, so INDEX has to stand before RANGE in the element.
                addRange(a.value, 0, o.idText());
            } else {
                applyAttribute(o, true, a, nullptr);
            }
        }
        m_node.objects->appendIndex(o);
        m_lastObject = m_node.objects->getCount() - 1;
    } else if (n == "SubObject") {
        if (m_lastObject < 0)
            return;
        Index* owner = m_node.objects->getIndex(m_lastObject);
        SubIndex s;
        s.nodeId = -100;
        for (const Attr& a : attributes(r)) {
            if (a.upperName == "DATATYPE") {
                if (const PwlTypeDef* t = m_node.typeList->findByCode(a.value))
                    s.dataType = *t;
            } else if (a.upperName == "RANGE") {
                // A sub-object range is filed under its object's id, since the same sub-index
                // range can exist in several objects.
                addRange(a.value, 1, owner->idText());
            } else {
                applyAttribute(s, false, a, nullptr);
            }
        }
        owner->appendSubIndex(s);
    }
}

// The text has the form "low-high"; one without a dash adds nothing. For kind 0 the object's own
// id is the low end, and a short high end is completed from it: "00-FF" on object 1600 gives 1600
// to 16FF.
void ObjectDictionary::addRange(const std::string& rangeText, int kind, const std::string& indexId)
{
    const size_t dash = rangeText.find('-');
    if (dash == std::string::npos)
        return;
    PwlOdRange range;
    range.indexId = indexId;
    range.kind = kind;
    const std::string high = rangeText.substr(dash + 1);
    // The low end is taken as long as the high end, so both are expected to have the same number
    // of digits: "10-1F" gives 10 and 1F.
    const std::string low = rangeText.substr(0, std::min(high.size(), rangeText.size()));
    if (kind == 1) {
        range.low = low;
        range.high = high;
    } else {
        range.low = indexId;
        const size_t keep = low.size() < 4 ? 4 - low.size() : 0;
        range.high = indexId.substr(0, std::min(keep, indexId.size())) + high;
    }
    m_ranges.push_back(range);
}

// An exact id wins over a range. Within a range the object at its low end is returned as a
// template, so the result carries that id and not the one asked for: 16FF leads to 1600.
Index* ObjectDictionary::findIndex(const std::string& id)
{
    if (Index* o = m_node.objects->findIndex(id))
        return o;
    const unsigned v = hexTextToNumber(id);
    for (const PwlOdRange& r : m_ranges)
        if (r.kind == 0 && hexTextToNumber(r.low) <= v && v <= hexTextToNumber(r.high))
            return m_node.objects->findIndex(r.low);
    return nullptr;
}

SubIndex* ObjectDictionary::findSubIndex(const std::string& indexId, const std::string& subIndexId)
{
    Index* o = findIndex(indexId);
    if (!o)
        return nullptr;
    if (SubIndex* s = o->findSubIndex(subIndexId))
        return s;
    // Ranges are compared by the id of the object found, not by the id asked for. For 1605/07 the
    // object is 1600, and its sub-object range supplies the template.
    const std::string oid = o->idText();
    const unsigned v = hexTextToNumber(subIndexId);
    for (const PwlOdRange& r : m_ranges)
        if (r.kind == 1 && r.indexId == oid && hexTextToNumber(r.low) <= v && v <= hexTextToNumber(r.high))
            if (SubIndex* s = o->findSubIndex(r.low))
                return s;
    return nullptr;
}

// --- XDD -------------------------------------------------------------------------------------

bool hasTypeCode(const std::string& code, int nodeId)
{
    PwlNode node = PwlNodeList::current()->findNodeById(nodeId);
    return node.typeList && node.typeList->findByCode(code);
}

ocfmRetCode parseXddFile(const std::string& path, int nodeId, int nodeType)
{
    PwlNode* node = PwlNodeList::current()->findNode(nodeType, nodeId);
    // All four parts are needed because the node functions dereference them without a further
    // test.
    if (!node || !node->objects || !node->typeList || !node->appModel || !node->features)
        return {54, "The node to read the description into does not exist"};
    ocfmRetCode ret;
    try {
        xmlTextReaderPtr r = openReader(path);
        if (!r)
            throw ocfmException(23, format("The file %s cannot be opened", path.c_str()));
        XddState state;
        int rc = 0;
        // The inner catch exists to free the reader, a plain C handle, when a node function
        // throws; the outer one turns the exception into the return code.
        try {
            while ((rc = xmlTextReaderRead(r)) == 1)
                processXddNode(r, *node, state);
        } catch (...) {
            xmlFreeTextReader(r);
            throw;
        }
        xmlFreeTextReader(r);
        // 0 is the regular end of the document and a negative value a parse error. A file that
        // breaks off inside a type, parameter or struct has already failed with 22 in readOn.
        if (rc != 0)
            throw ocfmException(24, format("The file %s cannot be parsed", path.c_str()));
    } catch (const ocfmException& e) {
        // What was read before the failure is dropped, so a failed parse leaves the node without
        // objects instead of with half a description.
        clearNodeObjects(nodeId, nodeType);
        return e.ret();
    }
    try {
        if (nodeType == 0) {
            PwlNode mn = PwlNodeList::current()->findNodeCopy(0, nodeId);
            if (!mn.features)
                throw ocfmException(51);
            mn.features->readMaxPdoChannels();
        }
    } catch (const ocfmException& e) {
        // A failure at this point is returned, but the objects already read stay in the node.
        ret = e.ret();
    }
    return ret;
}

// PDO objects are marked for both node types, with their sub-objects. A CN adds its short list and
// the ids from 2000h up, an MN its own list. Flags are only set here, so a CDCFLAG from the file
// survives.
void markConciseObjects(PwlNode& node, int nodeType)
{
    if (!node.objects)
        return;
    static const char* cnIds[] = {"1F98", "1C14", "1020", "1006"};
    static const char* mnIds[] = {"1006", "1020", "1300", "1C02", "1C09", "1C14", "1F26",
                                  "1F27", "1F84", "1F8B", "1F8D", "1F92", "1F98"};
    for (int i = 0; i < node.objects->getCount(); ++i) {
        Index& o = *node.objects->getIndex(i);
        const std::string id = o.idText();
        bool mark = isPdoIndex(id);
        if (nodeType == 1) {
            for (const char* c : cnIds)
                mark = mark || id == c;
            mark = mark || isAtLeast2000h(id);
        } else {
            for (const char* c : mnIds)
                mark = mark || id == c;
            // For 1F8A the object and its sub-object 02 are marked, not the other sub-objects, so
            // it cannot go through the list above.
            if (id == "1F8A") {
                o.cdcFlag = 1;
                for (auto& s : o.subIndexes)
                    if (s->idText() == "02") {
                        s->cdcFlag = 1;
                        break;
                    }
            }
        }
        if (mark)
            markWithSubs(o);
    }
}

ocfmRetCode importXddFile(const std::string& path, int nodeId, int nodeType)
{
    ocfmRetCode ret = parseXddFile(path, nodeId, nodeType);
    if (!ret.ok())
        return ret;
    // No global parser clean-up here: the process keeps using libxml2.
    try {
        PwlNode* node = PwlNodeList::current()->findNode(nodeType, nodeId);
        if (!node)
            throw ocfmException(14);
        // These steps need the complete dictionary, hence their place after the parse. If one
        // throws, its code is returned and this function does not clear the node.
        markConciseObjects(*node, nodeType);
        applyPdoDefaults(nodeId, nodeType);
        applyMnDefaults(nodeId, nodeType);
        setPResTimeoutFromLatency(nodeId, nodeType);
        presetCnLossThresholds(nodeId, nodeType);
    } catch (const ocfmException& e) {
        return e.ret();
    }
    return {};
}

}  // namespace pwl
