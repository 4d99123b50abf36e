#pragma once
// The data layout: the one place that computes type sizes and alignment,
// member offsets of structures and function-block instances, the map of the
// data area and the place of every variable. The compiler, the code trees,
// the online layer, the symbol file and the tests all read it; nothing else
// computes a size or an offset.
//
// Type layout (static, answered from the current station's types and POUs):
//   BOOL BYTE SINT USINT ZO BIT 1/1, INT WORD UINT enumerations 2/2, DINT
//   DWORD UDINT REAL TIME DATE TOD DT POINTER 4/4, LREAL LINT ULINT LWORD 8/4
//   (alignment capped at 4), STRING(n) n + 1 bytes aligned 1 (n = 80 without
//   a length), arrays count x element (row-major, last subscript fastest),
//   arrays of BIT packed (ceil(count / 8) bytes, element i = bit i),
//   structures and FB instances members in order (FB: internals, inputs,
//   outputs, in-outs as POINTER, then the FB POU's compiler temporaries),
//   each aligned, the size rounded up to the largest alignment (at least 1).
//   A BIT member shares the byte of the BIT member right before it until
//   that byte holds 8 bits. Offsets of BIT members, and of any member path
//   that ends in a BIT, count bits from the start of the outermost container
//   (byte * 8 + bit); every other offset counts bytes. REF has no layout.
//
// Data area (data offsets from the area base D of the virtual machine):
//   0..15 null guard, then areas 0 %M, 1 %I, 2 %Q, 3 unlocated variables
//   (retain part first), 4 compiler temporaries, 5 %S, each starting on a
//   16-byte boundary; T = end of area 5 rounded to 16; area 6 holds the force
//   marks (the mark of data byte o is at o + T); area 7 (link data) starts at
//   2T. Area sizes come from the target configuration, so T stays put while
//   the program grows inside them.

#include <projdata/VpCodes.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class CBaseDB;
class CStation;

namespace vp {

class Layout {
public:
    // VM address of data offset 0 (descriptors and call stacks carry VM addresses).
    static constexpr quint32 kDataBase = 0x08000000;
    static constexpr quint32 kNullGuard = 16;
    static constexpr quint32 kTempQuantum = 64 * 1024;
    static constexpr int kAreaCount = 8;  // 0..6 data areas, 7 link data
    static constexpr int kLinkArea = 7;

    // ---- type layout --------------------------------------------------------------

    struct TypeInfo {
        int size = -1;        // bytes; -1 when the type is unknown or has no layout
        int align = 1;
        qint8 typeId = TypeId::NoType;
        bool bit = false;     // a single bit (BIT)
        QString canonical;    // canonical type text, upper case
        QString elementType;  // arrays: canonical element type text
        int elementSize = 0;  // arrays: bytes per element (0 for packed BIT elements)
        QList<QPair<int, int>> bounds;  // arrays: lower and upper bound per dimension
    };

    // One member of a structure or function-block instance, as laid out.
    struct Member {
        QString name;         // as declared
        QString typeText;     // canonical type text
        int kind = VarKind::Internal;  // the declaration section (FB members)
        int offset = 0;       // bytes from the start of the container
        int bit = -1;         // 0..7 for a BIT member, else -1
        int size = 0;         // bytes; 0 for a BIT member
        int align = 1;
        qint8 typeId = TypeId::NoType;
    };

    // Where a member path leads, from the start of its outermost container.
    struct PathInfo {
        int byteOffset = 0;
        int bit = -1;         // 0..7 when the path ends in a bit
        int size = 0;         // bytes; 0 for a bit
        TypeInfo type;        // type at the end of the path
        // The offset as the tree builders take it: bits for a bit, else bytes.
        int offset() const { return bit >= 0 ? byteOffset * 8 + bit : byteOffset; }
    };

    // Size, alignment and id of a type text ("INT", "STRING(10)", "ARRAY[1..3]
    // OF Point", "POINTER TO INT", a structure, enumeration or FB name, any
    // letter case). False (and why) for an unknown type or REF.
    static bool typeInfo(const QString& typeText, TypeInfo& info, QString* error = nullptr);
    // Bytes of a type, -1 when it has no layout.
    static int typeSize(const QString& typeText);
    static int typeAlign(const QString& typeText);
    // The elementary sizes and alignments by IEC type id; -1 / 1 for ids
    // without a fixed size.
    static int elementarySize(int typeId);
    static int elementaryAlign(int typeId);
    // The members of a structure type or function block (by name) in
    // layout order with their offsets; false for other names.
    static bool members(const QString& typeName, QList<Member>& out, QString* error = nullptr);
    // Follows selectors (".member", "[i]", "[i,j]", in any sequence, constant
    // subscripts) from the start of an object of typeText.
    static bool resolvePath(const QString& typeText, const QString& selectors, PathInfo& out,
                            QString* error = nullptr);
    // Offset of a member path within an instance of a structure type or
    // function block: the first segment of path only stands for the
    // instance ("a.x", "fb1.arr[2].b"); -1 when a type or member is unknown.
    // Bits when the path ends in a BIT.
    static int memberOffset(const QString& typeOrPou, const QString& path);
    // Offset of one member of a type (as memberOffset with "a." + member).
    static int dirMemberOffset(const QString& typeName, const QString& member);
    // Bytes of a variable's value (a STRING's capacity, 1 for a BIT); -1 when
    // its type has no layout.
    static int sizeOfVariable(const CBaseDB* var);
    // A direct address text as the data area stores it: area (vp::Area),
    // byte offset in the area, bit (-1 for byte addresses) and size in bytes
    // (0 for a bit). %IXw.b / %QXw.b / %MXw.b count bits in 16-bit words:
    // byte 2w + b/8, bit b%8; %IBn / %IWn / %IDn / %ILn address byte n * size.
    static bool directAddress(const QString& text, int& area, int& byteOffset, int& bit, int& size);

    // ---- program layout -----------------------------------------------------------

    struct AreaSpan {
        quint32 start = 0;  // data offset
        quint32 size = 0;
    };

    // A placed variable (a whole variable: global, program variable, program
    // temporary, task diagnosis variable).
    struct Placement {
        QString qualifiedName;  // "NAME" for globals, "PRG.NAME" for program variables, upper case
        QString typeText;       // canonical
        quint16 area = Area::None;
        int offset = 0;         // bytes in the area
        int bit = -1;           // 0..7 for a located bit
        int size = 0;           // bytes (a BIT variable of its own: 1, value in bit 0)
        bool retain = false;
        quint32 dataOffset = 0;  // data offset of its first byte
    };

    // Where a variable, or a member or element of one, lives.
    struct Location {
        quint16 area = Area::None;
        quint32 offset = 0;      // bytes in the area
        int bit = -1;            // 0..7 for a bit
        quint32 size = 0;        // bytes; 0 for a bit
        quint32 dataOffset = 0;  // data offset of the (first) byte
        QString path;            // qualified path ("PRG.FB1.Q")
        TypeInfo type;
    };

    Layout();
    ~Layout();
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;

    // The layout of the current station (null station: an empty layout with
    // the default area map). Built on first use; rebuilt by build().
    static Layout& current();
    // The layout a station owns (made when missing).
    static Layout& of(CStation* station);

    // Lays out the station: the area map from the target configuration
    // (defaults without one), then every variable. A variable that kept its
    // qualified name and type since the previous build keeps its place; new
    // ones take free space. False with the messages when something could not
    // be placed (the rest is placed all the same).
    bool build(CStation* station, QStringList* errors = nullptr);
    bool isBuilt() const { return m_built; }
    // Forgets placements (and with them the places kept for stability).
    void clear();

    AreaSpan area(int area) const;
    quint32 areaStart(int area) const { return this->area(area).start; }
    quint32 areaSize(int area) const { return this->area(area).size; }
    // T: the size of the data area up to the force marks.
    quint32 totalSize() const { return m_total; }
    // Bytes of the retain part at the start of area 3.
    quint32 retainSize() const { return m_retain; }
    // Data offset of byteOffset in area 0, 1, 2 or 5 when size bytes fit
    // there; -1 otherwise.
    int directVarOffset(int area, int byteOffset, int size = 1) const;
    // Data offset of the force mark of a direct address (-1 when invalid).
    qint64 forceFlagAddress(int area, quint32 byteOffset) const;
    // The area and in-area offset of a data offset; false outside areas 0..5.
    bool areaOfDataOffset(quint32 dataOffset, quint16& area, quint32& offset) const;

    // CRC-32 over the canonical text of the layout.
    quint32 stamp() const { return m_stamp; }
    // Area map, placements and the member offsets of every structure and FB type.
    QString canonicalText() const { return m_canonical; }
    const Placement* placement(const QString& qualifiedName) const;
    const QList<Placement>& placements() const { return m_placements; }
    // The placement of a variable object of the station, its members and
    // array elements included (followed through their parents).
    bool locate(const CBaseDB* var, Location& out, QString* error = nullptr) const;
    // The same by qualified path: "G", "PRG.V", "PRG.FB1.Q", "ARR[3].x".
    bool locate(const QString& path, Location& out, QString* error = nullptr) const;

    // The program identity of a compile stamp: its first four bytes (little
    // endian), 1 when that is 0.
    static quint32 programIdentity(const QByteArray& compileStamp);

private:
    void resetAreas(CStation* station);
    void finish(CStation* station);

    bool m_built = false;
    AreaSpan m_areas[kAreaCount];
    quint32 m_total = 0;
    quint32 m_retain = 0;
    quint32 m_stamp = 0;
    QString m_canonical;
    QList<Placement> m_placements;
    QHash<QString, int> m_byName;  // qualified name -> index
};

}  // namespace vp
