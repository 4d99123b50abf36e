#pragma once
// The converter of the OPC UA compile step: reads the standard node set, the
// PLC type node set and a generated PLC data node set (NodeSet2 XML) and
// writes the address-space binary that the controller's OPC UA server loads.
//
// Binary (little-endian): "VPUB", u16 version 1, u16 flags 0, u32 namespace
// count, the namespaces (u16 length + UTF-8; index 0 is the standard
// namespace, then the PLC data file's table), u32 node count, per node
// {u8 class (1 object, 2 variable), u16 namespace, u32 id, u32 parent id,
// u16 length + UTF-8 browse name, u32 data type id, u8 access level, u8 area,
// u32 address}, then the CRC-32 of everything before it. The nodes are those
// of the PLC data file, sorted by namespace and id, so equal input gives
// equal bytes.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

namespace vp::nsetconv {

inline constexpr char kMagic[] = "VPUB";
inline constexpr quint16 kVersion = 1;

struct Node {
    quint8 nodeClass = 0;  // 1 object, 2 variable
    quint16 ns = 0;
    quint32 id = 0;
    quint32 parentId = 0;  // the node it is a component of (or organised by); 0 none
    QString browseName;    // the name part of the browse name
    quint32 dataTypeId = 0;
    quint8 accessLevel = 0;
    quint8 area = 0;       // from the variable's description {"addr": ..., "area": ...}
    quint32 address = 0;
};

struct AddressSpace {
    QStringList namespaces;
    std::vector<Node> nodes;
};

// Reads one NodeSet2 file. False, with the reason, when it is missing, is not
// well-formed XML, its root is not a UANodeSet of the NodeSet2 namespace, or
// a UAObject or UAVariable carries a node id, browse name or data type that
// does not read (the PLC data file's nodes then go into `space`; for the
// other two only the checks run, with space null).
bool readNodeSet(const QString& path, AddressSpace* space, QString* why);

// The three inputs as the OPC UA compile step hands them over; the bytes of
// the binary, or empty with the reason.
QByteArray convert(const QString& standardSet, const QString& typeSet, const QString& dataSet, QString* why);

// The binary's layout; false (space unchanged) for bytes that are not one
// whole binary with its CRC.
QByteArray encode(const AddressSpace& space);
bool decode(const QByteArray& bytes, AddressSpace& space, QString* why = nullptr);

// The program: the command line (without the program name) and its exit
// code: 0 written, 2 refused (usage, an input missing or malformed, the
// output not writable). Diagnostics go to err.
int run(const QStringList& arguments, QString* err);

}  // namespace vp::nsetconv
