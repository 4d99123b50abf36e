#pragma once

// Test helpers: group lists as the OPC UA server configuration hands them over, schema
// validation of a written node set, and the node set read back into plain texts.

#include <vp2uanodeset/Vp2UaNodeSet.h>

#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <ostream>
#include <list>
#include <map>
#include <vector>

// Owns the groups of one call (each group its variables); `groups` is what GenerateOpcUaXml
// gets.
struct GroupInput
{
    std::deque<VpGroupConfig> groupStore;
    std::list<VpGroupConfig*> groups;

    VpGroupConfig* group(std::uint32_t id, const char* name, std::uint32_t parentId);
    // A variable appended to the group's list; its groupId is given separately on purpose.
    VpVarConfig* var(VpGroupConfig* group, std::uint32_t id, const char* name, std::uint32_t groupId,
                     std::uint32_t type = 2, std::uint32_t writable = 0, std::uint32_t area = 1,
                     std::uint32_t addr = 0);
};

// One UAObject or UAVariable as texts. Reference types and data types are resolved through the
// file's aliases to node ids; references read "<type> fwd|inv <target>".
struct ParsedNode
{
    QString element;
    QString browseName;
    QString displayName;
    QString displayLocale;
    bool hasDescription = false;
    QString description;
    QString dataType;
    QString valueRank;
    QString accessLevel;
    QStringList references;
    QString valueElement;     // local name of the value's element, "" without a Value
    QString valueText;
};

// One <Model> of the model table: its attributes and its required models as "uri|version|date".
struct ParsedModel
{
    QString modelUri;
    QString version;
    QString publicationDate;
    QStringList requiredModels;
};

struct ParsedNodeSet
{
    QString error;            // empty when the file was read
    QStringList sections;     // local names of the root's child elements before the first node, in order
    QStringList namespaceUris;
    std::vector<ParsedModel> models;
    QMap<QString, QString> aliases;
    std::vector<QString> order;   // node ids as they stand in the file
    std::map<QString, ParsedNode> nodes;
};

ParsedNodeSet parseNodeSet(const QString& path);

// Empty when the file validates against the UANodeSet schema, else the validator's messages.
QString schemaErrors(const QString& path);

// Readable QStrings in test failure messages (a suite that has its own
// defines VP_QSTRING_PRINTTO_DEFINED).
#ifndef VP_QSTRING_PRINTTO_DEFINED
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
#endif

// "ns=2;i=<id>"
QString plcNode(std::uint32_t id);
