#pragma once

// The node-set generator's interface: the group and variable records that the OPC UA
// server configuration collects, and the call that turns them into a NodeSet2 XML file.
// The records cross the library boundary in a std::list, so caller and library share this
// one header and its exact layout.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <list>

namespace vp::uanodeset {

// Namespace table of every generated node set. The PLC type node set that ships with the
// converter and the controller's OPC UA server use the same URIs.
inline constexpr char kStandardNamespaceUri[] = "http://opcfoundation.org/UA/";
inline constexpr char kPlcTypeNamespaceUri[] = "http://www.tervalis.com/UA/PlcType/";
inline constexpr char kPlcDataNamespaceUri[] = "http://www.tervalis.com/UA/PlcData/";
inline constexpr unsigned short kPlcTypeNamespaceIndex = 1;
inline constexpr unsigned short kPlcDataNamespaceIndex = 2;

// The model table entries (NodeSet2 <Models>). A server that loads several node sets orders them by
// these: the generated PLC data set requires the standard model and the PLC type model, the PLC type
// set that ships with the converter requires the standard model. The versions and dates are fixed, so
// that equal records give equal files.
inline constexpr char kStandardModelVersion[] = "1.04";
inline constexpr char kStandardModelPublicationDate[] = "2019-05-01T00:00:00Z";
inline constexpr char kPlcTypeModelVersion[] = "1.0.0";
inline constexpr char kPlcTypeModelPublicationDate[] = "2024-01-01T00:00:00Z";
inline constexpr char kPlcDataModelVersion[] = "1.0.0";
inline constexpr char kPlcDataModelPublicationDate[] = "2024-01-01T00:00:00Z";

// Object type of the root object, defined in the PLC type namespace.
inline constexpr std::uint32_t kPlcObjectTypeId = 1002;
// The root object "PLC" that holds the top-level groups; also the id no record may have.
inline constexpr std::uint32_t kRootNodeId = 0xFFFFFFFF;
inline constexpr char kRootName[] = "PLC";

// Longest name a record can hold, its terminating NUL included.
inline constexpr std::size_t kNameSize = 1024;

} // namespace vp::uanodeset

// One published variable.
struct VpVarConfig
{
    std::uint32_t id = 0;                             // node id in the PLC data namespace; 0 and 0xFFFFFFFF are invalid
    char name[vp::uanodeset::kNameSize] = {};         // display name, local 8-bit (GBK), NUL-terminated
    std::uint32_t groupId = 0;                        // id of the group that holds it
    std::uint32_t writable = 0;                       // low byte non-zero: clients may write
    std::uint32_t area = 7;                           // PLC memory area; only the low 8 bits count
    std::uint32_t type = 12;                          // PLC data type 0..11; 12 until the caller knows a supported one
    std::uint32_t addr = 0;                           // byte offset in the area
};

// One group of published variables. The group owns its variable records: they are made
// with new, appended to `variables` and deleted with the group, so a group is not copied.
struct VpGroupConfig
{
    std::uint32_t id = 0;                             // node id in the PLC data namespace; 0 and 0xFFFFFFFF are invalid
    char name[vp::uanodeset::kNameSize] = {};         // display name, local 8-bit (GBK), NUL-terminated
    std::uint32_t parentId = 0;                       // parent group; 0 = the root object
    std::list<VpVarConfig*> variables;                // the group's variables, in order; owned by the group

    VpGroupConfig() = default;
    VpGroupConfig(const VpGroupConfig&) = delete;
    VpGroupConfig& operator=(const VpGroupConfig&) = delete;
    ~VpGroupConfig()
    {
        for (VpVarConfig* var : variables)
            delete var;
        variables.clear();
    }

    // The first variable record whose name equals `name` byte for byte, or null (also for a
    // null name).
    VpVarConfig* findVar(const char* name) const
    {
        if (!name)
            return nullptr;
        for (VpVarConfig* var : variables)
            if (var && std::strncmp(var->name, name, vp::uanodeset::kNameSize) == 0)
                return var;
        return nullptr;
    }
};

namespace vp::uanodeset {

// Copies a NUL-terminated local 8-bit (GBK) name into a record's name field: at most
// kNameSize - 1 bytes, never half of a double-byte character, the rest of the field zeroed
// (so the field is always terminated). A null name empties the field.
inline void copyName(char (&field)[kNameSize], const char* name)
{
    std::memset(field, 0, kNameSize);
    if (!name)
        return;
    std::size_t n = 0;
    while (name[n] != '\0') {
        // A GBK lead byte (0x81..0xFE) takes the next byte with it.
        const unsigned char c = static_cast<unsigned char>(name[n]);
        const std::size_t step = (c >= 0x81 && c <= 0xFE && name[n + 1] != '\0') ? 2 : 1;
        if (n + step > kNameSize - 1)
            break;
        n += step;
    }
    std::memcpy(field, name, n);
}

} // namespace vp::uanodeset

class Vp2UaNodeSet
{
public:
    // Writes the node set of the groups to dir + file (joined as they are; dir ends with its
    // separator), both UTF-8. Invalid, duplicate or misplaced records are left out; a parent
    // group must come before its children. False, and no file written, when dir or file is
    // empty, a variable has a type above 11 or the file cannot be written. The records stay
    // the caller's and are not changed.
    static bool GenerateOpcUaXml(const char* dir, const char* file, const std::list<VpGroupConfig*>* groups);
};
