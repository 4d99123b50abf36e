/*
 * Holds the in-memory model of a POWERLINK network (nodes, their objects and sub-objects, type and
 * parameter tables) together with the text conversions and checks that work on it. Values stay as
 * texts and are turned into numbers where they are compared, so the prefix and case rules of the
 * helpers decide what matches. Lookups by node go through one process-wide current list, which is
 * created on first use unless a caller installs its own. The existence checks turn ids into
 * positions and report failures as return codes, each building on the one before it, whereas limit
 * and PDO checks throw ocfmException. The date helpers share a clock that can be pinned.
 */
#include "fieldbus/powerlink/PwlModel.h"

#include "fieldbus/powerlink/PwlNodeOps.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

Q_LOGGING_CATEGORY(lcPowerlink, "vp.hardware.powerlink")

namespace pwl {

// Formats in two passes: the first call with a null buffer measures, the second writes. An empty
// result or a formatting error both give an empty string.
std::string format(const char* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    va_list copy;
    // vsnprintf uses up the argument list it is given, so the measuring pass runs on a copy and
    // leaves ap fresh for the writing pass.
    va_copy(copy, ap);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        std::vsnprintf(&out[0], size_t(n) + 1, fmt, ap);
    va_end(ap);
    return out;
}

// --- texts ----------------------------------------------------------------------------

std::string upper(std::string s)
{
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool equalsNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && upper(a) == upper(b);
}

// A text shorter than the prefix compares unequal, so no length check is needed. The comparison is
// case-sensitive, which is why callers test "1A" and "1a" separately.
bool startsWith(const std::string& s, const char* prefix)
{
    return s.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// An object without an id matches nothing, not even an empty text. Case is ignored, so "1f92"
// finds "1F92" and the lower-case output of nodeHex finds sub-indexes written in upper case.
bool BaseIndex::idIs(const std::string& other) const
{
    return id && equalsNoCase(*id, other);
}

// Accepts the numeral or the name, so "7" and "var" both give 7. Unknown text leaves the earlier
// value in place, unlike setPdoMapping, which resets to -1.
void BaseIndex::setObjectType(const std::string& text)
{
    static const struct { const char* a; const char* b; int v; } table[] = {
        {"5", "DEFTYPE", 5}, {"6", "DEFSTRUCT", 6}, {"7", "VAR", 7}, {"8", "ARRAY", 8}, {"9", "RECORD", 9}};
    const std::string u = upper(text);
    for (const auto& t : table)
        if (u == t.a || u == t.b)
            objectType = t.v;
}

Text BaseIndex::getObjectTypeName() const
{
    switch (objectType) {
    case 5: return std::string("DEFTYPE");
    case 6: return std::string("DEFSTRUCT");
    case 7: return std::string("VAR");
    case 8: return std::string("ARRAY");
    case 9: return std::string("RECORD");
    default: return std::nullopt;
    }
}

// Short forms are folded into the same code, so "DEF" is stored as 1 and read back as "DEFAULT".
// Whatever is not recognised becomes -1, which mappable() refuses for both directions.
void BaseIndex::setPdoMapping(const std::string& text)
{
    const std::string u = upper(text);
    if (u == "NO") pdoMapping = 0;
    else if (u == "DEFAULT" || u == "DEF") pdoMapping = 1;
    else if (u == "OPTIONAL" || u == "OPT") pdoMapping = 2;
    else if (u == "RPDO") pdoMapping = 3;
    else if (u == "TPDO") pdoMapping = 4;
    else pdoMapping = -1;
}

Text BaseIndex::getPdoMappingName() const
{
    switch (pdoMapping) {
    case -1: return std::string("NOT_DEFINED");
    case 0: return std::string("NO");
    case 1: return std::string("DEFAULT");
    case 2: return std::string("OPTIONAL");
    case 3: return std::string("RPDO");
    case 4: return std::string("TPDO");
    default: return std::nullopt;
    }
}

// Resolves the code in the type list of the node that owns this object, so nodeId must be set and
// the node must already be in the current list. If the node, its type list or the code is not
// found, dataType keeps its previous value.
void BaseIndex::setDataTypeByCode(const std::string& code)
{
    // Id 240 is looked up as node type 0, every other id as type 1; the loop below then accepts
    // any type with the same id.
    PwlNode* node = PwlNodeList::current()->findNode(nodeId == 240 ? 0 : 1, nodeId);
    if (!node) {
        // Ids are unique across the node types in practice; look by id.
        PwlNodeList* list = PwlNodeList::current();
        for (int i = 0; i < list->getCount() && !node; ++i)
            if (list->getNode(i)->nodeId == nodeId)
                node = list->getNode(i);
    }
    if (!node || !node->typeList)
        return;
    if (const PwlTypeDef* t = node->typeList->findByCode(code))
        dataType = *t;
}

// Compares only values that carry a hexadecimal mark; empty or plain decimal texts return true
// without a comparison. A violated limit is reported by exception 31, so the function never
// returns false. With value "0x1F" and high limit "30", 31 > 30 throws.
bool BaseIndex::checkLimits(const std::string& value) const
{
    if (value.empty() || !hasHexMark(value))
        return true;
    const unsigned v = hexTextToNumber(value.size() > 2 ? value.substr(2) : std::string());
    // Each limit is read in its own notation, hexadecimal or decimal. A negative decimal limit
    // wraps to a large unsigned number, because the comparison is unsigned.
    auto limitOf = [](const std::string& limit) -> unsigned {
        if (hasHexMark(limit))
            return hexTextToNumber(limit.size() > 2 ? limit.substr(2) : std::string());
        return unsigned(int(decimalPrefix(limit)));
    };
    if (lowLimit && !lowLimit->empty() && v < limitOf(*lowLimit))
        throw ocfmException(31, format("The entered value(%s) is less than the lower limit(%s)", value.c_str(),
                                       lowLimit->c_str()));
    if (highLimit && !highLimit->empty() && v > limitOf(*highLimit))
        throw ocfmException(31, format("The entered value(%s) is greater than the upper limit(%s)", value.c_str(),
                                       highLimit->c_str()));
    return true;
}

void BaseIndex::releaseTexts()
{
    name.clear();
    id.reset();
    lowLimit.reset();
    highLimit.reset();
    accessType.reset();
    defaultValue.reset();
    uniqueIdRef.reset();
    actualValue.reset();
}

// --- objects ----------------------------------------------------------------------------

Index::Index(const Index& other) : BaseIndex(other), pdoKind(other.pdoKind)
{
    for (const auto& s : other.subIndexes)
        subIndexes.push_back(std::make_unique<SubIndex>(*s));
}

Index& Index::operator=(const Index& other)
{
    // Without this test, assigning an object to itself would clear the very sub-objects that are
    // about to be cloned.
    if (this != &other) {
        BaseIndex::operator=(other);
        pdoKind = other.pdoKind;
        subIndexes.clear();
        for (const auto& s : other.subIndexes)
            subIndexes.push_back(std::make_unique<SubIndex>(*s));
    }
    return *this;
}

SubIndex* Index::findSubIndex(const std::string& id)
{
    for (auto& s : subIndexes)
        if (s->idIs(id))
            return s.get();
    return nullptr;
}

const SubIndex* Index::findSubIndex(const std::string& id) const
{
    return const_cast<Index*>(this)->findSubIndex(id);
}

// Stores a clone and returns a pointer to it. The pointer survives later appends, since the vector
// moves only the owning pointers, and ends when that sub-object is removed or the object is
// assigned to.
SubIndex* Index::appendSubIndex(const SubIndex& sub)
{
    subIndexes.push_back(std::make_unique<SubIndex>(sub));
    return subIndexes.back().get();
}

void Index::removeSubIndex(int position)
{
    if (position >= 0 && position < int(subIndexes.size()))
        subIndexes.erase(subIndexes.begin() + position);
}

// Derives the direction from the first two digits: 14xx and 16xx give 2 (receive), 18xx and 1Axx
// give 1 (transmit), the rest 0. So "1600" gives 2 and "1a00" gives 1.
int pdoKindOfId(const std::string& id)
{
    if (startsWith(id, "14") || startsWith(id, "16"))
        return 2;
    if (startsWith(id, "18") || isTransmitMappingIndex(id))
        return 1;
    return 0;
}

Index* PwlObjectList::appendIndex(const Index& index)
{
    m_items.push_back(std::make_unique<Index>(index));
    Index* stored = m_items.back().get();
    // The kind is derived again from the id, overriding what the copied object carried. A caller
    // that needs another value must set it after this call, as collectPdoObjects does.
    stored->pdoKind = pdoKindOfId(stored->idText());
    return stored;
}

Index* PwlObjectList::findIndex(const std::string& id)
{
    for (auto& i : m_items)
        if (i->idIs(id))
            return i.get();
    return nullptr;
}

// Drops the objects whose id starts with A in either case; objects without an id stay. Pointers to
// the dropped objects become invalid, while those to the remaining ones still hold.
void PwlObjectList::removeProcessImageObjects()
{
    m_items.erase(std::remove_if(m_items.begin(), m_items.end(),
                                 [](const std::unique_ptr<Index>& i) {
                                     const std::string id = i->idText();
                                     return !id.empty() && (id[0] == 'A' || id[0] == 'a');
                                 }),
                  m_items.end());
}

const PwlTypeDef* PwlTypeList::findByCode(const std::string& code) const
{
    for (const auto& t : m_items)
        if (t.code == code)
            return &t;
    return nullptr;
}

const PwlAppParam* PwlAppModel::findParameter(const std::string& uniqueId) const
{
    for (const auto& p : m_params)
        if (p.uniqueId == uniqueId)
            return &p;
    return nullptr;
}

// Position -1 marks a type that has not been added to a model yet; addStructType assigns the real
// one. PwlCoreTable_clear empties the same contents but keeps the position.
void PwlCoreRecord_init(PwlStructType& type)
{
    type.position = -1;
    type.naming = PwlNaming();
    type.members.clear();
}

void PwlCoreTable_clear(PwlStructType& type)
{
    type.naming = PwlNaming();
    type.members.clear();
}

// The size text is cut to its first seven characters in the stored copy; the caller's member is
// not changed.
void PwlCoreTable_addEntry(PwlStructType& type, const PwlStructMember& member)
{
    type.members.push_back(member);
    if (type.members.back().sizeText.size() > 7)
        type.members.back().sizeText.resize(7);
}

void PwlAppModel::addStructType(const PwlStructType& t)
{
    m_structs.push_back(t);
    // The position is the type's place in the list, counted from 0, and replaces whatever the
    // passed type held.
    m_structs.back().position = int(m_structs.size()) - 1;
}

const PwlStructType* PwlAppModel::findStructType(const std::string& uniqueId) const
{
    for (const auto& t : m_structs)
        if (t.naming.uniqueId == uniqueId)
            return &t;
    return nullptr;
}

// An absent feature and one with an empty value look the same to the caller: both give an empty
// string.
std::string PwlFeatureSet::getFeatureValue(int kind, const std::string& name) const
{
    for (const auto& f : m_items)
        if (f.kind == kind && f.name == name)
            return f.value;
    return std::string();
}

// Reads the leading digits only, so "12a" gives 12 and a missing feature gives 0. Above 256 it
// throws 52 before the assignment, leaving maxPdoChannels as it was.
void PwlFeatureSet::readMaxPdoChannels()
{
    const std::string v = getFeatureValue(1, "PDOTPDOChannels");
    long long n = 0;
    for (char c : v) {
        if (c < '0' || c > '9')
            break;
        // The cap keeps a very long digit string from overflowing; it lies far above 256, so such
        // a text still ends in the exception.
        n = std::min<long long>(n * 10 + (c - '0'), 1LL << 40);
    }
    if (n > 256)
        throw ocfmException(52, "PDOTPDOChannels exceeds 256");
    maxPdoChannels = int(n);
}

// Builds a separate list with copies of the node's PDO objects, so edits to the result do not
// reach the node. The two counters are added to, not reset, so the caller must initialise them.
// They count mapping objects (16xx and 1Axx) and leave out the communication objects 14xx and
// 18xx. A node without objects gives an empty list, not null.
std::unique_ptr<PwlObjectList> PwlNode::collectPdoObjects(int& receiveMappingCount, int& transmitMappingCount) const
{
    auto out = std::make_unique<PwlObjectList>();
    if (!objects)
        return out;
    for (int i = 0; i < objects->getCount(); ++i) {
        const Index* o = objects->getIndex(i);
        if (o->pdoKind != 1 && o->pdoKind != 2)
            continue;
        Index* copy = out->appendIndex(*o);
        // Restores the source's kind, because appendIndex has just recomputed it from the id.
        copy->pdoKind = o->pdoKind;
        const std::string id = o->idText();
        if (o->pdoKind == 1 && isTransmitMappingIndex(id))
            ++transmitMappingCount;
        if (o->pdoKind == 2 && startsWith(id, "16"))
            ++receiveMappingCount;
    }
    return out;
}

// Writes the value into object 1F92 of the managing node (id 240, type 0), where the sub-index is
// this node's id in hexadecimal: node 5 uses "05", node 32 uses "20". If that sub-index does not
// exist, or setting it fails, the function returns silently and the object is not flagged.
void PwlNode::setPollResponseTimeout(const std::string& text)
{
    const std::string nn = nodeHex(nodeId);
    int sub = 0, idx = 0;
    if (!checkSubIndexExists(240, 0, "1F92", nn, &sub, &idx).ok())
        return;
    // The setter takes a name along with the value, so the text read here is handed back to it.
    char name[512] = {};
    getSubIndexAttribute(240, 0, "1F92", nn, 0, name, sizeof name);
    if (!setSubIndexAttributes(240, 0, "1F92", nn, text, name, 1).ok())
        return;
    if (PwlNode* mn = PwlNodeList::current()->findNode(0, 240))
        if (mn->objects)
            if (Index* o = mn->objects->findIndex("1F92")) {
                updateNumberOfEntries(o, 0);
                o->cdcFlag = 1;
            }
}

// --- node lists ------------------------------------------------------------------------

namespace {
// A static inside a function is set up at its first use, so the list can be reached during static
// initialisation of other units as well.
PwlNodeList*& currentList()
{
    static PwlNodeList* list = nullptr;
    return list;
}
// The lists the core made itself (nobody installed one); kept for the process.
std::vector<std::unique_ptr<PwlNodeList>>& ownLists()
{
    static std::vector<std::unique_ptr<PwlNodeList>> lists;
    return lists;
}
}  // namespace

// Never returns null: with no list installed it makes an empty one and keeps it. After
// detachCurrent the next call therefore starts with a new empty list, while pointers to a list
// made here earlier remain valid.
PwlNodeList* PwlNodeList::current()
{
    if (!currentList()) {
        ownLists().push_back(std::make_unique<PwlNodeList>());
        currentList() = ownLists().back().get();
    }
    return currentList();
}

// Stores the pointer without taking ownership. The caller must keep the list alive while it is
// current and detach it before destroying it.
void PwlNodeList::setCurrent(PwlNodeList* list) { currentList() = list; }
void PwlNodeList::detachCurrent() { currentList() = nullptr; }

// Takes the node type first and the id second, the reverse of the check functions below. Both are
// int, so the compiler does not notice swapped arguments.
PwlNode* PwlNodeList::findNode(int nodeType, int nodeId)
{
    for (auto& n : m_nodes)
        if (n->nodeType == nodeType && n->nodeId == nodeId)
            return n.get();
    return nullptr;
}

// With no match the result is a default-constructed node, so callers must test its contents, as
// hasSubIndex does with objects.
PwlNode PwlNodeList::findNodeCopy(int nodeType, int nodeId) const
{
    for (const auto& n : m_nodes)
        if (n->nodeType == nodeType && n->nodeId == nodeId)
            return *n;
    return PwlNode();
}

// Ignores the node type; if two nodes share an id, the first in list order wins.
PwlNode PwlNodeList::findNodeById(int nodeId) const
{
    for (const auto& n : m_nodes)
        if (n->nodeId == nodeId)
            return *n;
    return PwlNode();
}

PwlNode PwlNodeList::findMnNode() const
{
    for (const auto& n : m_nodes)
        if (n->nodeType == 0)
            return *n;
    return PwlNode();
}

int PwlNodeList::countCnNodes() const
{
    return int(std::count_if(m_nodes.begin(), m_nodes.end(),
                             [](const std::unique_ptr<PwlNode>& n) { return n->nodeType == 1; }));
}

PwlSettings& PwlSettings::instance()
{
    static PwlSettings s;
    return s;
}

// --- IEC type codes -------------------------------------------------------------------

IecTypeInfo iecTypeFromName(const std::string& typeName, int bitSize)
{
    static const struct { const char* n; int c; } table[] = {
        {"BITSTRING", 0}, {"bool", 1},   {"WORD", 2},          {"_CHAR", 3}, {"DWORD", 4}, {"LWORD", 5},
        {"SINT", 6},      {"INT", 7},    {"DINT", 8},          {"LINT", 9},  {"USINT", 10}, {"unsigned int", 11},
        {"UDINT", 12},    {"ULINT", 13}, {"REAL", 14},         {"LREAL", 15}, {"STRING", 16}, {"WSTRING", 17}};
    IecTypeInfo info;
    info.name = typeName;
    for (const auto& t : table)
        if (typeName == t.n) {
            info.iecType = t.c;
            info.bitSize = bitSize;
        }
    return info;
}

// --- conversions -----------------------------------------------------------------------

void reverseText(std::string* text)
{
    if (!text)
        throw ocfmException(54);
    std::reverse(text->begin(), text->end());
}

// Text already at or beyond the width is left whole, never cut. A null pointer throws 54.
void padLeft(std::string* text, char fill, int width)
{
    if (!text)
        throw ocfmException(54);
    if (int(text->size()) < width)
        text->insert(0, size_t(width) - text->size(), fill);
}

std::string padLeft(std::string text, char fill, int width)
{
    padLeft(&text, fill, width);
    return text;
}

// Radix 0 stands for 10, and a radix outside 2 to 36 gives no text. Digits come out lowest first
// and are reversed at the end: 26 in radix 16 yields "a", then "1", and returns "1a".
Text toRadixText(unsigned value, int radix)
{
    if (radix == 0)
        radix = 10;
    if (radix < 2 || radix > 36)
        return std::nullopt;
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string out;
    // The loop body runs before the test so that the value 0 still produces "0".
    do {
        out.push_back(digits[value % unsigned(radix)]);
        value /= unsigned(radix);
    } while (value);
    std::reverse(out.begin(), out.end());
    return out;
}

// Each byte becomes two upper-case digits, so "AB" gives "4142". Missing text stays missing, and
// empty text stays empty.
Text textToHexBytes(const Text& text)
{
    if (!text)
        return std::nullopt;
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text->size() * 2);
    // Reading the bytes as unsigned keeps the shift from giving a negative table index for values
    // above 127.
    for (unsigned char c : *text) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

bool hasHexMark(const std::string& text)
{
    return text.find_first_of("xX") != std::string::npos;
}

// Replaces one byte by one underscore, so the length stays the same: "Pos X.1" becomes "Pos_X_1".
// Different names can end up equal. A null pointer is ignored here, whereas padLeft and
// toUpperInPlace throw.
void sanitizeName(std::string* text)
{
    if (!text)
        return;
    for (char& c : *text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            c = '_';
}

void toUpperInPlace(std::string* text)
{
    if (!text)
        throw ocfmException(54);
    *text = upper(*text);
}

unsigned long long hexTextToNumber64(const std::string& digits)
{
    // Longer texts keep their low bits; characters that are not
    // hexadecimal digits count as 0.
    unsigned long long v = 0;
    for (char c : digits) {
        // The cast to unsigned char is required, since toupper is undefined for negative values
        // other than EOF.
        const char u = char(std::toupper(static_cast<unsigned char>(c)));
        unsigned d = 0;
        if (u >= '0' && u <= '9')
            d = unsigned(u - '0');
        else if (u >= 'A' && u <= 'F')
            d = unsigned(u - 'A' + 10);
        v = (v << 4) | d;
    }
    return v;
}

// Keeps the low 32 bits, so "1F0000001" gives 0xF0000001.
unsigned hexTextToNumber(const std::string& digits) { return unsigned(hexTextToNumber64(digits) & 0xFFFFFFFFu); }

bool isAtLeast2000h(const std::string& digits) { return hexTextToNumber(digits) >= 0x2000; }

// Skips leading white space, takes one optional sign and stops at the first non-digit: " -12ms"
// gives -12, and text without digits gives 0. The magnitude is capped at 2 to the power of 40 to
// avoid overflow.
long long decimalPrefix(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool neg = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        neg = text[i++] == '-';
    long long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        v = std::min<long long>(v * 10 + (text[i] - '0'), 1LL << 40);
    return neg ? -v : v;
}

// The prefix decides the base: "0x10" gives 16 and "10" gives 10. Missing and empty text give 0;
// use isZeroValue where an absent value must differ from a real zero.
int parseValue(const Text& text)
{
    if (!text || text->empty())
        return 0;
    if (startsWith(*text, "0x") || startsWith(*text, "0X"))
        return int(hexTextToNumber(text->substr(2)));
    return int(decimalPrefix(*text));
}

bool isZeroValue(const Text& text)
{
    if (!text || text->empty())
        return false;
    return parseValue(text) == 0;
}

// A missing access type counts as writable, and so does any text other than CONST and RO in either
// case.
bool isWritableAccess(const Text& accessType)
{
    if (!accessType)
        return true;
    const std::string u = upper(*accessType);
    return u != "CONST" && u != "RO";
}

bool isPdoIndex(const std::string& id)
{
    return startsWith(id, "14") || startsWith(id, "16") || startsWith(id, "18") || startsWith(id, "1A") ||
           startsWith(id, "1a");
}

bool isNotPdoIndex(const std::string& id) { return !isPdoIndex(id); }

bool isTransmitMappingIndex(const std::string& id) { return startsWith(id, "1A") || startsWith(id, "1a"); }

bool isMappingIndex(const std::string& id) { return isTransmitMappingIndex(id) || startsWith(id, "16"); }

bool isIntegerTypeName(const std::string& name)
{
    static const char* names[] = {"UNSIGNED8",  "INTEGER8",  "UNSIGNED16", "INTEGER16", "INTEGER24", "UNSIGNED24",
                                  "UNSIGNED32", "INTEGER32", "INTEGER40",  "UNSIGNED40", "INTEGER48", "UNSIGNED48",
                                  "INTEGER56",  "UNSIGNED56", "INTEGER64", "UNSIGNED64"};
    const std::string u = upper(name);
    return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return u == n; });
}

bool isStringTypeName(const std::string& name)
{
    const std::string u = upper(name);
    return u == "VISIBLE_STRING" || u == "OCTET_STRING" || u == "UNICODE_STRING";
}

// Size in bytes. A name that is not in the table, such as the string types, gives 1, so the result
// does not show whether the type was known.
int typeSizeOfName(const std::string& name)
{
    static const struct { const char* n; int s; } table[] = {
        {"UNSIGNED8", 1},  {"BOOLEAN", 1},    {"INTEGER8", 1},   {"UNSIGNED16", 2}, {"INTEGER16", 2},
        {"INTEGER24", 3},  {"UNSIGNED24", 3}, {"UNSIGNED32", 4}, {"INTEGER32", 4},  {"REAL32", 4},
        {"INTEGER40", 5},  {"UNSIGNED40", 5}, {"INTEGER48", 6},  {"UNSIGNED48", 6}, {"INTEGER56", 7},
        {"UNSIGNED56", 7}, {"UNSIGNED64", 8}, {"INTEGER64", 8},  {"REAL64", 8},     {"MAC_ADDRESS", 6},
        {"IP_ADDRESS", 4}, {"NETTIME", 8},    {"TIME_DIFF", 6},  {"TIME_OF_DAY", 6}};
    const std::string u = upper(name);
    for (const auto& t : table)
        if (u == t.n)
            return t.s;
    return 1;
}

std::string hexLower(unsigned long long value)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%llx", value);
    return buf;
}

std::string hexUpper(unsigned long long value)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%llX", value);
    return buf;
}

// Gives at least two lower-case digits, the form used for sub-index ids: 5 becomes "05" and 240
// becomes "f0".
std::string nodeHex(int nodeId) { return padLeft(hexLower(unsigned(nodeId) & 0xFFFFFFFFu), '0', 2); }

namespace {
QDateTime& pinnedClock()
{
    static QDateTime clock;
    return clock;
}
// A default-constructed QDateTime is invalid, so the system clock applies until setClock passes a
// valid time. Passing an invalid one releases the pin again.
QDateTime now() { return pinnedClock().isValid() ? pinnedClock() : QDateTime::currentDateTime(); }
}  // namespace

void setClock(const QDateTime& clock) { pinnedClock() = clock; }

// Adds up the whole years since 1984 and then the zero-based day in the year. For 1 March 1985
// that is 366 for the leap year 1984 plus 59, giving 425.
int daysSince1984(int year, int dayOfYear0)
{
    int days = 0;
    for (int y = 1984; y < year; ++y)
        days += ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0) ? 366 : 365;
    return days + dayOfYear0;
}

int daysSince1984()
{
    const QDate d = now().date();
    // Qt counts the days of a year from 1, hence the subtraction; 1 January 1984 is day 0.
    return daysSince1984(d.year(), d.dayOfYear() - 1);
}

// Works in whole seconds and drops the clock's milliseconds: 01:02:03.500 gives 3723000.
int msOfDay()
{
    const QTime t = now().time();
    return t.hour() * 3600000 + t.minute() * 60000 + t.second() * 1000;
}

// --- checks -----------------------------------------------------------------------------

ocfmRetCode checkNodeExists(int nodeId, int nodeType, int* position, bool* exists)
{
    if (!position || !exists)
        return {54, {}};
    PwlNodeList* list = PwlNodeList::current();
    if (list->getCount() == 0)
        return {11, {}};
    for (int i = 0; i < list->getCount(); ++i) {
        const PwlNode* n = list->getNode(i);
        if (n->nodeType == nodeType && n->nodeId == nodeId) {
            *position = i;
            *exists = true;
            return {};
        }
    }
    return {14, {}};
}

// Every failure of the node lookup is reported as 3, whatever its own code was. A node without
// objects gives 12 and sets the position to 0; an unknown id gives 15 and leaves the position
// alone.
ocfmRetCode checkIndexExists(int nodeId, int nodeType, const std::string& indexId, int* position)
{
    if (!position)
        return {54, {}};
    int nodePos = 0;
    bool exists = false;
    if (!checkNodeExists(nodeId, nodeType, &nodePos, &exists).ok())
        return {3, {}};
    PwlNode* node = PwlNodeList::current()->getNode(nodePos);
    if (!node->objects || node->objects->getCount() == 0) {
        *position = 0;
        return {12, {}};
    }
    for (int i = 0; i < node->objects->getCount(); ++i)
        if (node->objects->getIndex(i)->idIs(indexId)) {
            *position = i;
            return {};
        }
    return {15, {}};
}

ocfmRetCode checkSubIndexExists(int nodeId, int nodeType, const std::string& indexId, const std::string& subIndexId,
                                int* subPosition, int* indexPosition)
{
    if (!subPosition || !indexPosition)
        return {54, {}};
    // A failed index lookup becomes 15 here, so the caller cannot tell a missing node from a
    // missing object.
    if (!checkIndexExists(nodeId, nodeType, indexId, indexPosition).ok())
        return {15, {}};
    int nodePos = 0;
    bool exists = false;
    // This repeats a lookup that has just succeeded inside checkIndexExists, which also proved
    // that the node has objects. That is why neither the result nor the object pointer is tested.
    checkNodeExists(nodeId, nodeType, &nodePos, &exists);
    Index* object = PwlNodeList::current()->getNode(nodePos)->objects->getIndex(*indexPosition);
    if (object->getSubIndexCount() == 0)
        return {13, {}};
    for (int i = 0; i < object->getSubIndexCount(); ++i)
        if (object->getSubIndex(i)->idIs(subIndexId)) {
            *subPosition = i;
            return {};
        }
    return {16, {}};
}

bool hasSubIndex(int nodeId, int nodeType, const std::string& indexId, const std::string& subIndexId)
{
    PwlNode node = PwlNodeList::current()->findNodeCopy(nodeType, nodeId);
    if (!node.objects)
        return false;
    const Index* o = node.objects->findIndex(indexId);
    return o && o->findSubIndex(subIndexId);
}

namespace {
// Mapping codes are those of setPdoMapping: 1 and 2 fit either direction, 4 only transmit (type
// 1), 3 only receive (type 2). Codes 0 and -1 fit none.
bool mappable(int pdoType, int mapping)
{
    if (mapping == 0)
        return false;
    if (mapping == 1 || mapping == 2)
        return true;
    if (pdoType == 1)
        return mapping == 4;
    if (pdoType == 2)
        return mapping == 3;
    return false;
}
}  // namespace

bool isMappableObject(int pdoType, const Index& object) { return mappable(pdoType, object.pdoMapping); }

bool isMappableSubObject(int pdoType, const Index&, const SubIndex& subObject)
{
    return mappable(pdoType, subObject.pdoMapping);
}

// Mapping and access must both suit the direction: a transmitted object has to be readable, a
// received one writable, and RW serves both. Missing texts count as empty and fail. With TPDO and
// "WO" the result is false.
bool isAccessAllowedForPdo(int pdoType, const Text& pdoMappingText, const Text& accessTypeText)
{
    const std::string m = upper(pdoMappingText.value_or(""));
    const std::string a = upper(accessTypeText.value_or(""));
    if (pdoType == 1)
        return (m == "DEFAULT" || m == "OPTIONAL" || m == "TPDO") &&
               (a == "RO" || a == "READ" || a == "RW" || a == "READWRITE" || a == "READWRITEINPUT");
    if (pdoType == 2)
        return (m == "DEFAULT" || m == "OPTIONAL" || m == "RPDO") &&
               (a == "WO" || a == "WRITE" || a == "RW" || a == "READWRITE" || a == "READWRITEOUTPUT");
    return false;
}

// Checks the target node id of the communication object that belongs to a mapping object, and for
// receive objects can also correct it. Missing or malformed configuration throws; false is
// returned for an unknown pdoType or, with fixTarget set, for a receive target that is neither
// accepted nor corrected.
bool checkPdoCommParams(int pdoType, bool fixTarget, const Index& mappingObject, PwlObjectList& objectList,
                        const PwlNode& node)
{
    if (pdoType != 1 && pdoType != 2)
        return false;
    const std::string mid = mappingObject.idText();
    // The last two id digits pair the objects: mapping 1601 belongs to communication object 1401,
    // and 1A00 to 1800. A shorter id leaves the channel empty, which a transmit object fails at
    // the next test.
    const std::string channel = mid.size() >= 4 ? mid.substr(2, 2) : std::string();
    if (pdoType == 1 && channel != "00")
        throw ocfmException(6, format("The TPDO object is not valid for CN with Node name: '%s', Node ID: '%d' \n"
                                      "Reason: Only the TPDO object pair 1800 and 1A00 shall be implemented for a CN",
                                      node.name.c_str(), node.nodeId));
    const std::string commId = (pdoType == 1 ? "18" : "14") + channel;
    Index* comm = objectList.findIndex(commId);
    if (!comm)
        throw ocfmException(25, format("Communication Param object 0x%s not found in the node %s( %d )", commId.c_str(),
                                       node.name.c_str(), node.nodeId));
    SubIndex* target = comm->findSubIndex("01");
    if (!target)
        throw ocfmException(26, format(" In CN: %d. SubObject PDO_Target_Node_Id(0x01) in Object 0x%s not found.",
                                       node.nodeId, commId.c_str()));
    bool fromActual = false;
    std::string text;
    // The actual value takes precedence over the default. If it is present but empty, that is an
    // error rather than a reason to fall back.
    if (target->actualValue) {
        if (target->actualValue->empty())
            throw ocfmException(20, format(" In CN: %d. Invalid PDO_Target_Node_Id value configured in Object %s/01",
                                           node.nodeId, commId.c_str()));
        text = *target->actualValue;
        fromActual = true;
    } else {
        if (!target->defaultValue)
            throw ocfmException(20, format(" In CN: %d. PDO_Target_Node_Id value not configured in Object %s/01",
                                           node.nodeId, commId.c_str()));
        if (target->defaultValue->empty())
            throw ocfmException(
                20, format(" In CN: %d. Invalid default PDO_Target_Node_Id value configured in Object %s/01",
                           node.nodeId, commId.c_str()));
        text = *target->defaultValue;
    }
    const int value = parseValue(text);
    if (pdoType == 1) {
        if (value == 0)
            return true;
        throw ocfmException(
            20, format(fromActual ? " In CN: %d. Invalid PDO_Target_Node_Id value configured in Object %s/01. It "
                                    "Should be always 0 for a CN's TPDO"
                                  : " In CN: %d. Invalid default PDO_Target_Node_Id value configured in Object %s/01. "
                                    "It Should be always 0 for a CN's TPDO",
                       node.nodeId, commId.c_str()));
    }
    if (!fixTarget)
        return true;
    // The rewrite reaches the node's own object (objectList may be a copy).
    auto rewrite = [&](const char* v) {
        target->actualValue = std::string(v);
        if (node.objects)
            if (Index* own = node.objects->findIndex(commId))
                if (SubIndex* s = own->findSubIndex("01"))
                    s->actualValue = std::string(v);
    };
    // For station type 2 the target must be 240, so 0 is rewritten to "0xF0"; for the others it
    // must be 0, so 240 is rewritten to "0x0". Any other id, such as 5, is left as it stands and
    // gives false.
    if (node.stationType != 2) {
        if (value == 240) {
            rewrite("0x0");
            return true;
        }
        return value == 0;
    }
    if (value == 0) {
        rewrite("0xF0");
        return true;
    }
    return value == 240;
}

}  // namespace pwl
