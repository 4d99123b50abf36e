#pragma once
// The in-memory object dictionaries of one POWERLINK network: the managing
// node (MN, node id 240) and its controlled nodes (CN, 1-239), each with its
// objects (Index) and sub-objects (SubIndex), data types, application
// parameters and structured types, and network-management features; the
// node list the core works on; the result codes of the core.
//
// Texts are byte strings (ASCII). A text may be absent, which is not the
// same as empty: std::optional keeps the difference. Ids are stored as read;
// every lookup by id compares both sides upper-cased.

#include <QLoggingCategory>

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcPowerlink)

namespace pwl {

using Text = std::optional<std::string>;

// The result of a core operation: 0 success, else a code of the table in
// docs/hardware.md with an optional message.
struct ocfmRetCode {
    int code = 0;
    std::string text;
    bool ok() const { return code == 0; }
};

class ocfmException : public std::exception {
public:
    explicit ocfmException(int code, std::string text = {}) { m_ret.code = code; m_ret.text = std::move(text); }
    void setText(const std::string& text) { m_ret.text = text; }
    const ocfmRetCode& ret() const { return m_ret; }
    int code() const { return m_ret.code; }

private:
    ocfmRetCode m_ret;
};

// printf-style message of the core's fixed formats.
std::string format(const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// A data type of a node (defType element).
struct PwlTypeDef {
    std::string name;  // "Unsigned8", ...
    std::string code;  // "0005"
    int size = 0;      // bytes
    int iecCode = -1;  // -1 unset
    bool isSet() const { return !name.empty() || !code.empty(); }
};

class BaseIndex {
public:
    virtual ~BaseIndex() = default;

    std::string name;
    Text id;
    Text lowLimit, highLimit, accessType, defaultValue, uniqueIdRef, actualValue;
    int objectType = 0;  // 0: unset
    PwlTypeDef dataType;
    int pdoMapping = -1;
    int nodeId = 0;
    unsigned cdcFlag = 0;

    void setName(const char* text) { name = text ? text : ""; }
    void setObjectType(const std::string& text);
    int getObjectType() const { return objectType; }
    Text getObjectTypeName() const;
    void setPdoMapping(const std::string& text);
    int getPdoMapping() const { return pdoMapping; }
    Text getPdoMappingName() const;
    PwlTypeDef getDataType() const { return dataType; }
    void setDataType(const std::string& n, const std::string& code, int size, int iecCode)
    {
        dataType = {n, code, size, iecCode};
    }
    // Copies the type of this record's node whose code equals `code` exactly.
    void setDataTypeByCode(const std::string& code);
    // Raises 31 when a hexadecimal value lies outside the limits.
    bool checkLimits(const std::string& value) const;
    void releaseTexts();
    // Helpers used everywhere: the id text ("" when absent), and whether
    // the id equals `other` ignoring case.
    std::string idText() const { return id.value_or(std::string()); }
    bool idIs(const std::string& other) const;
};

class SubIndex : public BaseIndex {
public:
    SubIndex() { objectType = 7; }
};

class Index : public BaseIndex {
public:
    int getPdoKind() const { return pdoKind; }
    void setPdoKind(int n) { pdoKind = n; }
    int getSubIndexCount() const { return int(subIndexes.size()); }
    SubIndex* getSubIndex(int position) { return subIndexes[size_t(position)].get(); }
    const SubIndex* getSubIndex(int position) const { return subIndexes[size_t(position)].get(); }
    SubIndex* findSubIndex(const std::string& id);
    const SubIndex* findSubIndex(const std::string& id) const;
    SubIndex* appendSubIndex(const SubIndex& sub);
    void removeSubIndex(int position);
    void removeAllSubIndexes() { subIndexes.clear(); }

    Index() = default;
    Index(const Index& other);
    Index& operator=(const Index& other);

    int pdoKind = 0;
    std::vector<std::unique_ptr<SubIndex>> subIndexes;
};

// 2 for ids beginning "14"/"16", 1 for "18"/"1A"/"1a", else 0.
int pdoKindOfId(const std::string& id);

class PwlObjectList {
public:
    int getCount() const { return int(m_items.size()); }
    Index* getIndex(int position) { return m_items[size_t(position)].get(); }
    Index* appendIndex(const Index& index);
    Index* findIndex(const std::string& id);
    void removeAll() { m_items.clear(); }
    void removeProcessImageObjects();
    void removeAt(int position) { m_items.erase(m_items.begin() + position); }

private:
    std::vector<std::unique_ptr<Index>> m_items;
};

class PwlTypeList {
public:
    void add(const std::string& name, const std::string& code, int size, int iecCode)
    {
        m_items.push_back({name, code, size, iecCode});
    }
    void add(const PwlTypeDef& t) { m_items.push_back(t); }
    const PwlTypeDef* findByCode(const std::string& code) const;
    int getCount() const { return int(m_items.size()); }
    const PwlTypeDef& get(int position) const { return m_items[size_t(position)]; }
    void clear() { m_items.clear(); }

private:
    std::vector<PwlTypeDef> m_items;
};

struct PwlAppParam {
    std::string name, uniqueId, iecTypeName, structRef;
    int bitSize = 0;
    Text access;
};

struct PwlNaming {
    std::string name, uniqueId, typeName, typeRef;
};

struct PwlStructMember {
    PwlNaming naming;
    std::string sizeText;  // at most 7 characters
    std::string structUniqueId;
};

struct PwlStructType {
    int position = -1;
    PwlNaming naming;
    std::vector<PwlStructMember> members;
    int memberCount() const { return int(members.size()); }
};

// A structured-type record made fresh in place: position -1, a naming record
// without texts, no members.
void PwlCoreRecord_init(PwlStructType& type);
// Empties the record (its naming texts and every member); it stays usable.
void PwlCoreTable_clear(PwlStructType& type);
// Appends a member (its size text cut to 7 characters); the member count
// follows the list.
void PwlCoreTable_addEntry(PwlStructType& type, const PwlStructMember& member);

class PwlAppModel {
public:
    void addParameter(const PwlAppParam& p) { m_params.push_back(p); }
    const PwlAppParam* findParameter(const std::string& uniqueId) const;
    PwlAppParam getParameter(int position) const { return m_params[size_t(position)]; }
    int getParameterCount() const { return int(m_params.size()); }
    void clearParameters() { m_params.clear(); }
    void addStructType(const PwlStructType& t);
    const PwlStructType* findStructType(const std::string& uniqueId) const;
    const PwlStructType& getStructType(int position) const { return m_structs[size_t(position)]; }
    int getStructTypeCount() const { return int(m_structs.size()); }
    void clearStructTypes() { m_structs.clear(); }

private:
    std::vector<PwlAppParam> m_params;
    std::vector<PwlStructType> m_structs;
};

struct PwlFeature {
    std::string name, value;
    int kind = 0;  // 0 general, 1 MN, 2 CN
};

class PwlFeatureSet {
public:
    void addFeature(const std::string& name, const std::string& value, int kind)
    {
        m_items.push_back({name, value, kind});
    }
    std::string getFeatureValue(int kind, const std::string& name) const;
    int getCount() const { return int(m_items.size()); }
    const PwlFeature& get(int position) const { return m_items[size_t(position)]; }
    void clear()
    {
        m_items.clear();
        maxPdoChannels = 0;
    }
    // From the MN feature "PDOTPDOChannels"; above 256 raises 52.
    void readMaxPdoChannels();
    int maxPdoChannels = 0;

private:
    std::vector<PwlFeature> m_items;
};

// One node. Copies share the owned parts (so object edits through a copy
// reach the node) but not the numbers.
class PwlNode {
public:
    std::shared_ptr<PwlTypeList> typeList;
    std::shared_ptr<PwlObjectList> objects;
    std::shared_ptr<PwlAppModel> appModel;
    std::shared_ptr<PwlFeatureSet> features;
    int nodeId = 0;
    int presPayload = 0;
    int preqPayload = 0;
    bool hasPdoObjects = false;
    std::string name;
    int stationType = 0;  // 0 normal, 2 chained
    int nodeType = 0;     // 0 MN, 1 CN

    bool isEmpty() const { return !objects && !typeList && !appModel && !features; }
    bool hasObjectList() const { return bool(objects); }
    void createTypeList() { typeList = std::make_shared<PwlTypeList>(); }
    void createObjectList() { objects = std::make_shared<PwlObjectList>(); }
    void createAppModel() { appModel = std::make_shared<PwlAppModel>(); }
    void createFeatureSet() { features = std::make_shared<PwlFeatureSet>(); }
    // Copies of the node's PDO objects (kind 1 or 2); counts 1Axx and 16xx.
    std::unique_ptr<PwlObjectList> collectPdoObjects(int& receiveMappingCount, int& transmitMappingCount) const;
    // Writes MN 1F92/<this node> (see docs).
    void setPollResponseTimeout(const std::string& text);
    void release()
    {
        typeList.reset();
        objects.reset();
        appModel.reset();
        features.reset();
        name.clear();
    }
};

class PwlNodeList {
public:
    static PwlNodeList* current();
    static void setCurrent(PwlNodeList* list);
    static void detachCurrent();

    int getCount() const { return int(m_nodes.size()); }
    PwlNode* getNode(int position) { return m_nodes[size_t(position)].get(); }
    PwlNode getNodeCopy(int position) const { return *m_nodes[size_t(position)]; }
    PwlNode* findNode(int nodeType, int nodeId);
    PwlNode findNodeCopy(int nodeType, int nodeId) const;
    PwlNode findNodeById(int nodeId) const;
    PwlNode findMnNode() const;
    PwlNode* mn() { return findNode(0, 240); }
    int countCnNodes() const;
    void appendNode(const PwlNode& node) { m_nodes.push_back(std::make_unique<PwlNode>(node)); }
    void removeNode(int position) { m_nodes.erase(m_nodes.begin() + position); }

private:
    std::vector<std::unique_ptr<PwlNode>> m_nodes;
};

class PwlSettings {
public:
    static PwlSettings& instance();
    int getAutoMapping() const { return autoMapping; }
    int autoMapping = 1;
};

// --- IEC type codes of application parameters ----------------------------------
struct IecTypeInfo {
    int iecType = -1;  // -1: not a known name
    int bitSize = 0;
    std::string name;
};
IecTypeInfo iecTypeFromName(const std::string& typeName, int bitSize);

// --- value conversions ------------------------------------------------------------
std::string upper(std::string s);
bool equalsNoCase(const std::string& a, const std::string& b);
bool startsWith(const std::string& s, const char* prefix);
void reverseText(std::string* text);
void padLeft(std::string* text, char fill, int width);
std::string padLeft(std::string text, char fill, int width);
Text toRadixText(unsigned value, int radix);
Text textToHexBytes(const Text& text);
bool hasHexMark(const std::string& text);
void sanitizeName(std::string* text);
void toUpperInPlace(std::string* text);
unsigned hexTextToNumber(const std::string& digits);
unsigned long long hexTextToNumber64(const std::string& digits);
bool isAtLeast2000h(const std::string& digits);
// Decimal (leading white space, sign, digits) or "0x"-hexadecimal.
int parseValue(const Text& text);
long long decimalPrefix(const std::string& text);
bool isZeroValue(const Text& text);
bool isWritableAccess(const Text& accessType);
bool isNotPdoIndex(const std::string& id);
bool isPdoIndex(const std::string& id);
// A transmit mapping object: id beginning "1A" or "1a", as the PDO kind of
// an object reads it, so that a channel counted as the node's TPDO is also
// checked, carries its payload and is written as a mapping object.
bool isTransmitMappingIndex(const std::string& id);
// "16" or a transmit mapping object.
bool isMappingIndex(const std::string& id);
bool isIntegerTypeName(const std::string& name);
bool isStringTypeName(const std::string& name);
int typeSizeOfName(const std::string& name);
// "0a" for 10: two lower-case hexadecimal digits.
std::string nodeHex(int nodeId);
std::string hexLower(unsigned long long value);
std::string hexUpper(unsigned long long value);

// The configuration's date and time: days since 1 January 1984 and
// milliseconds since midnight (whole seconds), local time. Tests pin the
// clock with setClock; an invalid QDateTime unpins it.
int daysSince1984();
int msOfDay();
int daysSince1984(int year, int dayOfYear0);

// --- checks -------------------------------------------------------------------------
ocfmRetCode checkNodeExists(int nodeId, int nodeType, int* position, bool* exists);
ocfmRetCode checkIndexExists(int nodeId, int nodeType, const std::string& indexId, int* position);
ocfmRetCode checkSubIndexExists(int nodeId, int nodeType, const std::string& indexId, const std::string& subIndexId,
                                int* subPosition, int* indexPosition);
bool hasSubIndex(int nodeId, int nodeType, const std::string& indexId, const std::string& subIndexId);
bool isMappableObject(int pdoType, const Index& object);
bool isMappableSubObject(int pdoType, const Index& object, const SubIndex& subObject);
bool isAccessAllowedForPdo(int pdoType, const Text& pdoMappingText, const Text& accessTypeText);
bool checkPdoCommParams(int pdoType, bool fixTarget, const Index& mappingObject, PwlObjectList& objectList,
                        const PwlNode& node);

}  // namespace pwl

class QDateTime;
namespace pwl {
void setClock(const QDateTime& now);
}
