// The data layout: type sizes and alignment, BIT packing, member offsets of
// structures and function blocks (the run-time's instance layouts byte for
// byte), the area map, placement and its stability, direct addresses, force
// marks, member paths and the stamp.

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CBaseType.h>
#include <projdata/CDataTypeInfo.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/CTask.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/Layout.h>
#include <projdata/ProjectStream.h>
#include <projdata/VarContainers.h>

#include <testsupport/FakeContainers.h>
#include <testsupport/ProjectBuilder.h>

#include <gtest/gtest.h>

using vp::Layout;
using vp::test::ProjectBuilder;

namespace {

// A target configuration with small areas, current while alive.
struct SmallTarget {
    // SetTrgCfgInfo gets the address of this member, so the object has to live for as long as a
    // layout is built or queried with these sizes.
    CTrgCfgInfo cfg;
    SmallTarget()
    {
        cfg.m_areaM = 100;
        cfg.m_areaI = 32;
        cfg.m_areaQ = 32;
        // The R and N sizes together make up area 3 of the layout, 64 + 256 = 320 bytes, with the
        // retain part in front. That is why the first ordinary variable in the tests below lands
        // at offset 64.
        cfg.m_areaR = 64;
        cfg.m_areaN = 256;
        cfg.m_areaS = 200;
        CAppGlobalFunc::SetTrgCfgInfo(&cfg);
    }
    // The destructor body runs before cfg itself is destroyed, so the global pointer is withdrawn
    // while its target still exists.
    ~SmallTarget() { CAppGlobalFunc::SetTrgCfgInfo(nullptr); }
};

// The group map is keyed by upper-case names, hence the conversion. An unknown name gives a null
// pointer, which a caller has to check if the group may be missing.
CGlobalVarContainer* group(CStation* st, const char* name)
{
    return st->GetDBContainer().GroupMap().value(QString::fromLatin1(name).toUpper());
}

}  // namespace

// Eight-byte types align to 4, not 8. STRING takes one byte more than its length, 80 when none is
// given, so 81. P3 has a at 0 and b moved up from 1 to 4, which makes 12. Bit arrays round up to
// whole bytes: 9 bits need 2 and 20 bits need 3. A type without a layout gives size -1 with
// alignment 1.
TEST(LayoutTypes, SizesAndAlignmentOfEveryTypeForm)
{
    ProjectBuilder b;
    b.type(QStringLiteral("TYPE Color : (Red, Green, Blue); END_TYPE"))
        .type(QStringLiteral("TYPE P3 : STRUCT a : BYTE; b : LREAL; END_STRUCT END_TYPE"));
    ASSERT_TRUE(b.ok()) << b.errors().join('\n').toStdString();
    const struct {
        const char* type;
        int size;
        int align;
    } rows[] = {
        {"BOOL", 1, 1}, {"BYTE", 1, 1}, {"SINT", 1, 1}, {"USINT", 1, 1}, {"ZO", 1, 1}, {"BIT", 1, 1},
        {"INT", 2, 2}, {"WORD", 2, 2}, {"UINT", 2, 2}, {"Color", 2, 2},
        {"DINT", 4, 4}, {"DWORD", 4, 4}, {"UDINT", 4, 4}, {"REAL", 4, 4}, {"TIME", 4, 4}, {"DATE", 4, 4},
        {"TOD", 4, 4}, {"DT", 4, 4}, {"TIME_OF_DAY", 4, 4}, {"POINTER TO INT", 4, 4}, {"POINTER TO P3", 4, 4},
        {"LREAL", 8, 4}, {"LINT", 8, 4}, {"ULINT", 8, 4}, {"LWORD", 8, 4},
        {"STRING", 81, 1}, {"STRING(10)", 11, 1}, {"string(1)", 2, 1},
        {"ARRAY[1..10] OF INT", 20, 2}, {"ARRAY[0..2, 1..4] OF DINT", 48, 4}, {"ARRAY[1..3] OF LREAL", 24, 4},
        {"ARRAY[0..2] OF STRING(3)", 12, 1}, {"ARRAY[1..2] OF P3", 24, 4},
        {"ARRAY[0..7] OF BIT", 1, 1}, {"ARRAY[0..8] OF BIT", 2, 1}, {"ARRAY[1..20] OF BIT", 3, 1},
        {"INT(0..100)", 2, 2}, {"P3", 12, 4},
        {"REF", -1, 1}, {"NoSuchType", -1, 1},
    };
    // The loop goes on after a mismatch, and the trace adds the type name to the failure text.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        EXPECT_EQ(Layout::typeSize(QString::fromLatin1(row.type)), row.size);
        EXPECT_EQ(Layout::typeAlign(QString::fromLatin1(row.type)), row.align);
    }
    // The model's elementary size query reads the same table.
    for (int id : {0, 1, 2, 3, 4, 5, 6, 7, 12, 13, 14, 15, 16, 17, 18, 19, 20, 22, 25, 27, 28, 29}) {
        int size = 0;
        // The size comes back through the first argument and the return value tells whether the id
        // is known. A disagreement with elementarySize would mean the model and the layout count
        // differently.
        ASSERT_TRUE(CDataTypeInfo::GetMemorySizeOfIECType(size, id)) << id;
        EXPECT_EQ(size, Layout::elementarySize(id)) << id;
    }
}

// A member starts at the next multiple of its alignment, and the end of the structure is rounded
// up to the largest alignment among its members. Runs of BIT members share bytes until another
// type ends the run.
TEST(LayoutTypes, StructMembersAlignedAndBitsPacked)
{
    ProjectBuilder b;
    // In Mixed, a takes byte 0, b moves from 1 to 2, c takes 4, d moves from 5 to 8, e follows at
    // 12 and f at 20. The end at 21 is rounded up to 24.
    b.type(QStringLiteral("TYPE Mixed : STRUCT a : BOOL; b : INT; c : BYTE; d : DINT; e : LREAL; f : BYTE; END_STRUCT END_TYPE"))
        .type(QStringLiteral("TYPE Bits : STRUCT b0 : BIT; b1 : BIT; b2 : BIT; b3 : BIT; b4 : BIT; b5 : BIT; b6 : BIT; "
                             "b7 : BIT; b8 : BIT; x : BYTE; c0 : BIT; w : WORD; c1 : BIT; c2 : BIT; END_STRUCT END_TYPE"))
        .type(QStringLiteral("TYPE Empty : STRUCT END_STRUCT END_TYPE"))
        .type(QStringLiteral("TYPE Nested : STRUCT m : Mixed; flags : Bits; s : STRING(4); k : INT; END_STRUCT END_TYPE"));
    ASSERT_TRUE(b.ok()) << b.errors().join('\n').toStdString();

    // After x at byte 2, c0 opens byte 3, which is bit 24. The word w goes to 4, so c1 opens byte
    // 6 as bit 48 and c2 is bit 49. Bits ends at 7 and is rounded to 8. In Nested, s covers 32 to
    // 36, k moves from 37 to 38 and the total is 40.
    const struct {
        const char* type;
        const char* member;
        int offset;  // bytes, or bits for a BIT member
        int size;
    } rows[] = {
        {"Mixed", "a", 0, 1}, {"Mixed", "b", 2, 2}, {"Mixed", "c", 4, 1}, {"Mixed", "d", 8, 4},
        {"Mixed", "e", 12, 8}, {"Mixed", "f", 20, 1},
        // Eight bits share byte 0, the ninth starts byte 1; a byte member ends the run.
        {"Bits", "b0", 0, 0}, {"Bits", "b7", 7, 0}, {"Bits", "b8", 8, 0}, {"Bits", "x", 2, 1},
        {"Bits", "c0", 24, 0}, {"Bits", "w", 4, 2}, {"Bits", "c1", 48, 0}, {"Bits", "c2", 49, 0},
        {"Nested", "m", 0, 24}, {"Nested", "flags", 24, 8}, {"Nested", "s", 32, 5}, {"Nested", "k", 38, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.type) + "." + row.member);
        QList<Layout::Member> members;
        ASSERT_TRUE(Layout::members(QString::fromLatin1(row.type), members));
        const auto it = std::find_if(members.cbegin(), members.cend(), [&](const Layout::Member& m) {
            return m.name == QLatin1String(row.member);
        });
        // Stops here when the name is missing, because the iterator is dereferenced on the next
        // line.
        ASSERT_NE(it, members.cend());
        // A member keeps its byte offset and its bit number apart, with a negative bit for members
        // of whole bytes. The table and dirMemberOffset use one number, so b8 in byte 1, bit 0
        // becomes 1 * 8 + 0 = 8.
        EXPECT_EQ(it->bit >= 0 ? it->offset * 8 + it->bit : it->offset, row.offset);
        EXPECT_EQ(it->size, row.size);
        EXPECT_EQ(Layout::dirMemberOffset(QString::fromLatin1(row.type), QString::fromLatin1(row.member)),
                  row.offset);
    }
    EXPECT_EQ(Layout::typeSize(QStringLiteral("Mixed")), 24);
    EXPECT_EQ(Layout::typeSize(QStringLiteral("Bits")), 8);
    // A structure without members still takes one byte, not zero.
    EXPECT_EQ(Layout::typeSize(QStringLiteral("Empty")), 1);
    EXPECT_EQ(Layout::typeSize(QStringLiteral("Nested")), 40);
    EXPECT_EQ(Layout::typeAlign(QStringLiteral("Nested")), 4);
}

// One member of an unknown type takes the layout from the whole structure, including members whose
// own type is fine.
TEST(LayoutTypes, RecursiveOrUnknownMembersHaveNoLayout)
{
    ProjectBuilder b;
    b.type(QStringLiteral("TYPE Holder : STRUCT a : INT; END_STRUCT END_TYPE"));
    ASSERT_TRUE(b.ok());
    // A member whose type disappeared leaves the type without layout.
    auto* holder = qobject_cast<CStructType*>(b.station()->UserTypes().TypeMap().value(QStringLiteral("HOLDER")));
    ASSERT_NE(holder, nullptr);
    vp::VarRecord rec;
    rec.name = QStringLiteral("gone");
    rec.typeText = QStringLiteral("Missing");
    // The member is added straight to the model after the builder has finished, so the type is
    // valid first and loses its layout later.
    ASSERT_TRUE(holder->AddMember(vp::makeDeclaration(rec)));
    QString why;
    Layout::TypeInfo info;
    EXPECT_FALSE(Layout::typeInfo(QStringLiteral("Holder"), info, &why));
    // The reason must name the missing type. The case is ignored, since the layout may report it
    // in upper case.
    EXPECT_TRUE(why.contains(QStringLiteral("MISSING"), Qt::CaseInsensitive)) << why.toStdString();
    // Member a is a plain INT and would sit at 0, yet it gets -1 because its owner has no layout.
    EXPECT_EQ(Layout::memberOffset(QStringLiteral("Holder"), QStringLiteral("a.a")), -1);
}

// Function blocks of the run-time library, declared as the library does
// (internal memory first), against the instance layouts the run-time reads.
TEST(LayoutTypes, StandardFunctionBlocksMatchTheRuntimeByteForByte)
{
    // These offsets are a contract with the run-time, so a failure here calls for checking the
    // layout rules, not for adapting the table. The order of the declarations matters as much as
    // the types, because members are placed in that order.
    ProjectBuilder b;
    const char* decls[] = {
        "FUNCTION_BLOCK CTU VAR M : BOOL; END_VAR VAR_INPUT CU : BOOL; RESET : BOOL; PV : INT; END_VAR VAR_OUTPUT Q : BOOL; CV : INT; END_VAR",
        "FUNCTION_BLOCK CTD VAR M : BOOL; END_VAR VAR_INPUT CD : BOOL; LOAD : BOOL; PV : INT; END_VAR VAR_OUTPUT Q : BOOL; CV : INT; END_VAR",
        "FUNCTION_BLOCK CTU_DINT VAR M : BOOL; END_VAR VAR_INPUT CU : BOOL; RESET : BOOL; PV : DINT; END_VAR VAR_OUTPUT Q : BOOL; CV : DINT; END_VAR",
        "FUNCTION_BLOCK CTD_DINT VAR M : BOOL; END_VAR VAR_INPUT CD : BOOL; LOAD : BOOL; PV : DINT; END_VAR VAR_OUTPUT Q : BOOL; CV : DINT; END_VAR",
        "FUNCTION_BLOCK CTU_UDINT VAR M : BOOL; END_VAR VAR_INPUT CU : BOOL; RESET : BOOL; PV : UDINT; END_VAR VAR_OUTPUT Q : BOOL; CV : UDINT; END_VAR",
        "FUNCTION_BLOCK CTD_UDINT VAR M : BOOL; END_VAR VAR_INPUT CD : BOOL; LOAD : BOOL; PV : UDINT; END_VAR VAR_OUTPUT Q : BOOL; CV : UDINT; END_VAR",
        "FUNCTION_BLOCK CTUD VAR CUM : BOOL; CDM : BOOL; END_VAR VAR_INPUT CU : BOOL; CD : BOOL; RESET : BOOL; LOAD : BOOL; PV : INT; END_VAR VAR_OUTPUT QU : BOOL; QD : BOOL; CV : INT; END_VAR",
        "FUNCTION_BLOCK CTUD_DINT VAR CUM : BOOL; CDM : BOOL; END_VAR VAR_INPUT CU : BOOL; CD : BOOL; RESET : BOOL; LOAD : BOOL; PV : DINT; END_VAR VAR_OUTPUT QU : BOOL; QD : BOOL; CV : DINT; END_VAR",
        "FUNCTION_BLOCK CTUD_UDINT VAR CUM : BOOL; CDM : BOOL; END_VAR VAR_INPUT CU : BOOL; CD : BOOL; RESET : BOOL; LOAD : BOOL; PV : UDINT; END_VAR VAR_OUTPUT QU : BOOL; QD : BOOL; CV : UDINT; END_VAR",
        "FUNCTION_BLOCK R_TRIG VAR M : BOOL; END_VAR VAR_INPUT CLK : BOOL; END_VAR VAR_OUTPUT Q : BOOL; END_VAR",
        "FUNCTION_BLOCK F_TRIG VAR M : BOOL; END_VAR VAR_INPUT CLK : BOOL; END_VAR VAR_OUTPUT Q : BOOL; END_VAR",
        "FUNCTION_BLOCK RS VAR_INPUT SET : BOOL; RESET1 : BOOL; END_VAR VAR_OUTPUT Q1 : BOOL; END_VAR",
        "FUNCTION_BLOCK SR VAR_INPUT SET1 : BOOL; RESET : BOOL; END_VAR VAR_OUTPUT Q1 : BOOL; END_VAR",
        "FUNCTION_BLOCK SEMA VAR X : BOOL; END_VAR VAR_INPUT CLAIM : BOOL; RELEASE : BOOL; END_VAR VAR_OUTPUT BUSY : BOOL; END_VAR",
        "FUNCTION_BLOCK TON VAR M : BOOL; StartTime : TIME; END_VAR VAR_INPUT IN : BOOL; PT : TIME; END_VAR VAR_OUTPUT Q : BOOL; ET : TIME; END_VAR",
        "FUNCTION_BLOCK TOF VAR M : BOOL; StartTime : TIME; END_VAR VAR_INPUT IN : BOOL; PT : TIME; END_VAR VAR_OUTPUT Q : BOOL; ET : TIME; END_VAR",
        "FUNCTION_BLOCK TP VAR StartTime : TIME; END_VAR VAR_INPUT IN : BOOL; PT : TIME; END_VAR VAR_OUTPUT Q : BOOL; ET : TIME; END_VAR",
        "FUNCTION_BLOCK TONR VAR StartTime : TIME; INM : BOOL; Acc : TIME; END_VAR VAR_INPUT IN : BOOL; PT : TIME; RESET : BOOL; END_VAR VAR_OUTPUT Q : BOOL; ET : TIME; END_VAR",
        "FUNCTION_BLOCK RTC VAR ENM : BOOL; Offset : UDINT; END_VAR VAR_INPUT EN : BOOL; PDT : DT; END_VAR VAR_OUTPUT Q : BOOL; CDT : DT; END_VAR",
    };
    for (const char* d : decls)
        b.pou(QString::fromLatin1(d), QString());
    ASSERT_TRUE(b.ok()) << b.errors().join('\n').toStdString();

    // CTU shows the padding: RESET ends at 3, so the INT PV moves to 4, Q takes 6 and CV moves
    // from 7 to 8. With DINT values PV still starts at 4, but Q follows at 8 and CV moves from 9
    // to 12.
    const struct {
        const char* fb;
        const char* offsets;  // member:offset in declaration order
    } rows[] = {
        {"CTU", "M:0 CU:1 RESET:2 PV:4 Q:6 CV:8"},
        {"CTD", "M:0 CD:1 LOAD:2 PV:4 Q:6 CV:8"},
        {"CTU_DINT", "M:0 CU:1 RESET:2 PV:4 Q:8 CV:12"},
        {"CTD_DINT", "M:0 CD:1 LOAD:2 PV:4 Q:8 CV:12"},
        {"CTU_UDINT", "M:0 CU:1 RESET:2 PV:4 Q:8 CV:12"},
        {"CTD_UDINT", "M:0 CD:1 LOAD:2 PV:4 Q:8 CV:12"},
        {"CTUD", "CUM:0 CDM:1 CU:2 CD:3 RESET:4 LOAD:5 PV:6 QU:8 QD:9 CV:10"},
        {"CTUD_DINT", "CUM:0 CDM:1 CU:2 CD:3 RESET:4 LOAD:5 PV:8 QU:12 QD:13 CV:16"},
        {"CTUD_UDINT", "CUM:0 CDM:1 CU:2 CD:3 RESET:4 LOAD:5 PV:8 QU:12 QD:13 CV:16"},
        {"R_TRIG", "M:0 CLK:1 Q:2"},
        {"F_TRIG", "M:0 CLK:1 Q:2"},
        {"RS", "SET:0 RESET1:1 Q1:2"},
        {"SR", "SET1:0 RESET:1 Q1:2"},
        {"SEMA", "X:0 CLAIM:1 RELEASE:2 BUSY:3"},
        {"TON", "M:0 StartTime:4 IN:8 PT:12 Q:16 ET:20"},
        {"TOF", "M:0 StartTime:4 IN:8 PT:12 Q:16 ET:20"},
        {"TP", "StartTime:0 IN:4 PT:8 Q:12 ET:16"},
        {"TONR", "StartTime:0 INM:4 Acc:8 IN:12 PT:16 RESET:20 Q:21 ET:24"},
        {"RTC", "ENM:0 Offset:4 EN:8 PDT:12 Q:16 CDT:20"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fb);
        for (const QString& pair : QString::fromLatin1(row.offsets).split(QLatin1Char(' '))) {
            const QStringList p = pair.split(QLatin1Char(':'));
            // The path starts with the name of a variable of the type, and the "a" here is just
            // such a placeholder. The offset counts from the start of the instance.
            EXPECT_EQ(Layout::memberOffset(QString::fromLatin1(row.fb), QStringLiteral("a.") + p.at(0)), p.at(1).toInt())
                << p.at(0).toStdString();
        }
    }
}

// Unlike the timers and counters, these blocks mix bytes, words and an array. Edge has no entry in
// the table, but it holds byte 1, which is why Execute is expected at 2.
TEST(LayoutTypes, CustomerBlocksMatchTheRuntimeByteForByte)
{
    ProjectBuilder b;
    const char* decls[] = {
        "FUNCTION_BLOCK GetComModuleVern VAR Done : BOOL; Edge : BOOL; END_VAR VAR_INPUT Execute : BOOL; Slot : BYTE; END_VAR VAR_OUTPUT Success : BOOL; ErrCode : BYTE; END_VAR",
        "FUNCTION_BLOCK SetModuleSN VAR Done : BOOL; Edge : BOOL; END_VAR VAR_INPUT Execute : BOOL; Slot : BYTE; Offset : UDINT; Len : BYTE; END_VAR VAR_OUTPUT Success : BOOL; ErrCode : BYTE; END_VAR",
        "FUNCTION_BLOCK CheckLED VAR Done : BOOL; Edge : BOOL; END_VAR VAR_INPUT Execute : BOOL; Slot : BYTE; Mode : WORD; END_VAR VAR_OUTPUT Success : BOOL; Error : BOOL; END_VAR",
        "FUNCTION_BLOCK StopClearWDG VAR Done : BOOL; Edge : BOOL; END_VAR VAR_INPUT Execute : BOOL; Slot : BYTE; END_VAR VAR_OUTPUT Success : BOOL; END_VAR",
        "FUNCTION_BLOCK GetCpuVern VAR Done : BOOL; Edge : BOOL; END_VAR VAR_INPUT Execute : BOOL; END_VAR VAR_OUTPUT Success : BOOL; Error : BOOL; RtsVern : UDINT; RtsParts : ARRAY[0..7] OF BYTE; BootVern : UDINT; END_VAR",
        "FUNCTION_BLOCK MOVE_BLOCK VAR_INPUT Src : UDINT; Count : BYTE; Dst : UDINT; Unit : BYTE; END_VAR VAR_OUTPUT Done : BOOL; Error : BYTE; END_VAR",
        "FUNCTION_BLOCK RAND VAR Started : BOOL; Value : WORD; LastDraw : UDINT; PeriodInForce : UDINT; END_VAR VAR_INPUT Enable : BOOL; Seed : WORD; Period : UDINT; END_VAR VAR_OUTPUT Valid : BOOL; State : WORD; END_VAR",
    };
    for (const char* d : decls)
        b.pou(QString::fromLatin1(d), QString());
    ASSERT_TRUE(b.ok()) << b.errors().join('\n').toStdString();
    // In GetCpuVern, RtsVern moves from 5 to 8, the eight bytes of RtsParts fill 12 to 19 and
    // BootVern starts at 20. In RAND, State sits at 22 because Valid at 20 leaves an odd address
    // behind it.
    const struct {
        const char* fb;
        const char* offsets;
    } rows[] = {
        {"GetComModuleVern", "Done:0 Execute:2 Slot:3 Success:4 ErrCode:5"},
        {"SetModuleSN", "Done:0 Execute:2 Slot:3 Offset:4 Len:8 Success:9 ErrCode:10"},
        {"CheckLED", "Done:0 Execute:2 Slot:3 Mode:4 Success:6 Error:7"},
        {"StopClearWDG", "Done:0 Execute:2 Slot:3 Success:4"},
        {"GetCpuVern", "Done:0 Execute:2 Success:3 Error:4 RtsVern:8 BootVern:20"},
        {"MOVE_BLOCK", "Src:0 Count:4 Dst:8 Unit:12 Done:13 Error:14"},
        {"RAND", "Started:0 Value:2 LastDraw:4 PeriodInForce:8 Enable:12 Seed:14 Period:16 Valid:20 State:22"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fb);
        for (const QString& pair : QString::fromLatin1(row.offsets).split(QLatin1Char(' '))) {
            const QStringList p = pair.split(QLatin1Char(':'));
            // dirMemberOffset takes the bare member name, without the leading variable name that
            // memberOffset wants.
            EXPECT_EQ(Layout::dirMemberOffset(QString::fromLatin1(row.fb), p.at(0)), p.at(1).toInt())
                << p.at(0).toStdString();
        }
    }
}

// An in-out parameter is stored as an address, so an LREAL one takes 4 bytes and not 8. With k at
// 0, i at 1 and o at 2, io follows at 4 and the block ends at 8.
TEST(LayoutTypes, FunctionBlockInOutsAndTemporariesAreMembers)
{
    ProjectBuilder b;
    b.pou(QStringLiteral("FUNCTION_BLOCK Fb VAR k : BYTE; END_VAR VAR_INPUT i : BOOL; END_VAR VAR_OUTPUT o : INT; END_VAR "
                         "VAR_IN_OUT io : LREAL; END_VAR"),
          QString());
    ASSERT_TRUE(b.ok()) << b.errors().join('\n').toStdString();
    EXPECT_EQ(Layout::dirMemberOffset(QStringLiteral("Fb"), QStringLiteral("io")), 4);  // a pointer, 4 bytes
    EXPECT_EQ(Layout::typeSize(QStringLiteral("Fb")), 8);
    // The compiler's temporaries of the body follow, in the compiler's order.
    CPOU* fb = b.pouNamed(QStringLiteral("Fb"));
    // The temporaries go in after the size has been asked once. The queries below must therefore
    // see the changed block and not an earlier result.
    fb->GetPOUTempVarMap().insert(QStringLiteral("T2"), new CBaseDB(QStringLiteral("T2"), QStringLiteral("DINT"), vp::TypeId::DInt, fb));
    fb->GetPOUTempVarMap().insert(QStringLiteral("T1"), new CBaseDB(QStringLiteral("T1"), QStringLiteral("BOOL"), vp::TypeId::Bool, fb));
    // This list, not the names, decides the order. T2 takes 8 to 11 and T1 takes 12, which ends at
    // 13 and is rounded to 16; sorted by name, T1 would sit at 8 instead.
    fb->GetTempVarOrderString() << QStringLiteral("T2") << QStringLiteral("T1");
    EXPECT_EQ(Layout::dirMemberOffset(QStringLiteral("Fb"), QStringLiteral("T2")), 8);
    EXPECT_EQ(Layout::dirMemberOffset(QStringLiteral("Fb"), QStringLiteral("T1")), 12);
    EXPECT_EQ(Layout::typeSize(QStringLiteral("Fb")), 16);
}

// Cell holds two bits in byte 0 and v at 2, 4 bytes in all. Grid then has n at 0, six cells from 2
// to 25, ten flag bits in bytes 26 and 27, and two names of 6 bytes from 28, which ends at 40.
TEST(LayoutTypes, MemberPathsWithArraysAndBits)
{
    ProjectBuilder b;
    b.type(QStringLiteral("TYPE Cell : STRUCT on : BIT; off : BIT; v : INT; END_STRUCT END_TYPE"))
        .type(QStringLiteral("TYPE Grid : STRUCT n : BYTE; cells : ARRAY[1..3, 0..1] OF Cell; flags : ARRAY[0..9] OF BIT; "
                             "names : ARRAY[1..2] OF STRING(5); END_STRUCT END_TYPE"))
        .pou(QStringLiteral("FUNCTION_BLOCK Holder VAR_INPUT g : Grid; b : BIT; END_VAR"), QString());
    ASSERT_TRUE(b.ok()) << b.errors().join('\n').toStdString();
    // The last subscript runs fastest. For cells[3,1] the index is (3 - 1) * 2 + (1 - 0) = 5, so v
    // lies at 2 + 5 * 4 + 2 = 24. A path that ends in a bit gives bits instead of bytes: flags[9]
    // is 26 * 8 + 9 = 217.
    const struct {
        const char* owner;
        const char* path;
        int offset;
    } rows[] = {
        {"Grid", "a", 0},
        {"Grid", "a.n", 0},
        {"Grid", "a.cells", 2},
        {"Grid", "a.cells[1,0]", 2},
        {"Grid", "a.cells[1,1].v", 8},                 // element 1 of 4 bytes, member at 2
        {"Grid", "a.cells[3,1].v", 2 + 5 * 4 + 2},
        {"Grid", "a.cells[2,0].off", (2 + 2 * 4) * 8 + 1},  // bits from the start of the outermost object
        {"Grid", "a.flags[0]", 26 * 8},
        {"Grid", "a.flags[9]", 27 * 8 + 1},
        {"Grid", "a.names[2]", 28 + 6},
        {"Holder", "x.g.cells[1,1].on", (2 + 4) * 8},
        {"Holder", "x.b", 40 * 8},
        {"Grid", "a.cells[4,0]", -1},   // outside the bounds
        {"Grid", "a.cells[1]", -1},     // one subscript for two dimensions
        {"Grid", "a.nothing", -1},
        {"Grid", "a.flags[1].x", -1},   // a bit has no members
        {"Nope", "a.x", -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.owner) + " " + row.path);
        // Paths that can't be resolved give -1, whether the cause is the owner type, a member
        // name, a subscript out of bounds or a wrong number of subscripts.
        EXPECT_EQ(Layout::memberOffset(QString::fromLatin1(row.owner), QString::fromLatin1(row.path)), row.offset);
    }
    EXPECT_EQ(Layout::typeSize(QStringLiteral("Grid")), 40);
}

// Areas follow one another from 16, and their starts are multiples of 16. Area 0 ends at 116, so
// area 1 starts at 128; area 5 ends at 66248, so area 6 starts at 66256.
TEST(LayoutProgram, AreaMapWithForceMarksAndLinkArea)
{
    ProjectBuilder b;
    // The target has to be in place before build, since the area sizes come from it.
    SmallTarget target;
    Layout& l = Layout::of(b.station());
    ASSERT_TRUE(l.build(b.station()));
    const struct {
        int area;
        quint32 start;
        quint32 size;
    } rows[] = {
        {0, 16, 100}, {1, 128, 32}, {2, 160, 32}, {3, 192, 320}, {4, 512, 65536}, {5, 66048, 200},
        {6, 66256, 66256}, {7, 132512, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.area);
        EXPECT_EQ(l.areaStart(row.area), row.start);
        EXPECT_EQ(l.areaSize(row.area), row.size);
    }
    // The total equals the start of area 6. That area is a second range of the same size, which
    // holds the force marks, and it isn't counted as data.
    EXPECT_EQ(l.totalSize(), 66256u);
    EXPECT_EQ(l.retainSize(), 64u);

    // Direct addresses inside and outside their area; force marks T further on.
    const struct {
        int area;
        int offset;
        int data;
    } direct[] = {
        {0, 0, 16}, {0, 99, 115}, {0, 100, -1}, {1, 31, 159}, {2, 0, 160}, {5, 199, 66247},
        {3, 0, -1}, {4, 0, -1}, {6, 0, -1}, {0, -1, -1},
    };
    for (const auto& row : direct) {
        SCOPED_TRACE(std::to_string(row.area) + ":" + std::to_string(row.offset));
        // Areas 0, 1, 2 and 5 can be addressed directly, as the start of the area plus the offset:
        // 16 + 99 = 115. Offset 100 is one past the end of area 0. Areas 3, 4 and 6 give -1 even
        // for offset 0.
        EXPECT_EQ(l.directVarOffset(row.area, row.offset), row.data);
        // A force mark lies exactly one total size above its data byte, so data offset 16 has its
        // mark at 66272. The cast turns the offset -1 into a huge number, which must be refused
        // like other offsets past the end.
        EXPECT_EQ(l.forceFlagAddress(row.area, quint32(row.offset)), row.data < 0 ? -1 : row.data + 66256);
    }
    // The third argument is the width of the access. Two bytes at 98 just fit into an area of 100,
    // while at 99 the second byte would fall outside.
    EXPECT_EQ(l.directVarOffset(0, 98, 2), 114);
    EXPECT_EQ(l.directVarOffset(0, 99, 2), -1);
    quint16 area = 0;
    quint32 offset = 0;
    // The reverse way: 130 - 128 = 2 in area 1. Offsets in front of the first area, such as 8, and
    // from the total size upwards belong to no area.
    EXPECT_TRUE(l.areaOfDataOffset(130, area, offset));
    EXPECT_EQ(area, 1);
    EXPECT_EQ(offset, 2u);
    EXPECT_FALSE(l.areaOfDataOffset(8, area, offset));
    EXPECT_FALSE(l.areaOfDataOffset(66256, area, offset));
}

// Follows the placing order through area 3: the retain part first, then the globals group by
// group, then the programs. Zeta is declared before Alpha to show that programs are sorted by
// name.
TEST(LayoutProgram, PlacesRetainGlobalsProgramsTemporariesAndLocatedVariables)
{
    ProjectBuilder b;
    SmallTarget target;
    b.group(QStringLiteral("G1"), QStringLiteral("VAR_GLOBAL a : BYTE; w : DINT; END_VAR VAR_GLOBAL RETAIN r : INT; END_VAR"))
        .group(QStringLiteral("G2"), QStringLiteral("VAR_GLOBAL m AT %MW4 : WORD; x AT %IX1.3 : BOOL; f : BIT; END_VAR"))
        .pou(QStringLiteral("PROGRAM Zeta VAR z : INT; END_VAR"), QString())
        .pou(QStringLiteral("PROGRAM Alpha VAR p : BYTE; END_VAR VAR RETAIN pr : DINT; END_VAR"), QString());
    ASSERT_TRUE(b.ok()) << b.errors().join('\n').toStdString();
    CPOU* alpha = b.pouNamed(QStringLiteral("Alpha"));
    // The temporary is entered in the map and in the order list, as the compiler would leave it,
    // and this has to happen before build.
    alpha->GetPOUTempVarMap().insert(QStringLiteral("TMP1"), new CBaseDB(QStringLiteral("TMP1"), QStringLiteral("REAL"), vp::TypeId::Real, alpha));
    alpha->GetTempVarOrderString() << QStringLiteral("TMP1");

    Layout& l = Layout::of(b.station());
    QStringList errors;
    ASSERT_TRUE(l.build(b.station(), &errors)) << errors.join('\n').toStdString();
    // The non-retain part starts at 64 although the retained variables end at 8, because the
    // retain part keeps its full configured size. From there a takes 64, w moves from 65 to 68, f
    // takes 72, p takes 73 and z fits at 74.
    const struct {
        const char* name;
        int area;
        int offset;
        int bit;
        int size;
    } rows[] = {
        {"R", 3, 0, -1, 2},          // retain part first: global retain, then programs' retain
        {"ALPHA.PR", 3, 4, -1, 4},
        {"A", 3, 64, -1, 1},         // the rest after the retain part: groups in order
        {"W", 3, 68, -1, 4},
        {"F", 3, 72, -1, 1},         // a BIT of its own takes a byte
        {"ALPHA.P", 3, 73, -1, 1},   // then programs in name order
        {"ZETA.Z", 3, 74, -1, 2},
        {"ALPHA.TMP1", 4, 0, -1, 4}, // program temporaries in area 4
        {"M", 0, 8, -1, 2},          // located: %MW4 is bytes 8-9
        {"X", 1, 2, 3, 0},           // %IX1.3: byte 2, bit 3
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Names are looked up in upper case: a global under its own name, a program variable with
        // the program name in front.
        const Layout::Placement* p = l.placement(QString::fromLatin1(row.name));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->area, row.area);
        EXPECT_EQ(p->offset, row.offset);
        EXPECT_EQ(p->bit, row.bit);
        EXPECT_EQ(p->size, row.size);
        // dataOffset counts from the start of all data and offset from the start of the area, so w
        // at 68 in area 3 lies at 192 + 68 = 260.
        EXPECT_EQ(p->dataOffset, l.areaStart(row.area) + quint32(row.offset));
    }
    // The variables carry area, offset (bits for bits) and size.
    CBaseDB* x = group(b.station(), "G2")->FindVarByName(QStringLiteral("x"));
    EXPECT_EQ(x->GetRefID(), vp::Area::I);
    // Byte 2, bit 3 as a single number of bits: 2 * 8 + 3 = 19. A size of 0 marks the variable as
    // a bit.
    EXPECT_EQ(x->GetOffset(), 19);
    EXPECT_EQ(x->GetSize(), 0);
    CBaseDB* f = group(b.station(), "G2")->FindVarByName(QStringLiteral("f"));
    // The placement of f reserves a whole byte, with size 1 and no bit number. The variable itself
    // still counts as a bit, so its offset is 576 bits and its size is 0.
    EXPECT_EQ(f->GetOffset(), 72 * 8);
    EXPECT_EQ(f->GetSize(), 0);
    CBaseDB* w = group(b.station(), "G1")->FindVarByName(QStringLiteral("w"));
    EXPECT_EQ(w->GetRefID(), vp::Area::Memory);
    EXPECT_EQ(w->GetOffset(), 68);
    EXPECT_EQ(w->GetSize(), 4);
    EXPECT_EQ(alpha->GetPOUTempVarMap().value(QStringLiteral("TMP1"))->GetRefID(), vp::Area::Temp);
}

// A variable that doesn't fit is reported and skipped, and the rest is still placed. The overall
// result is false even so.
TEST(LayoutProgram, ReportsWhatDoesNotFit)
{
    ProjectBuilder b;
    SmallTarget target;
    // Three variables miss their space by different limits: big needs 300 of 256 bytes, rbig needs
    // 65 of 64 in the retain part, and %MB200 lies past the 100 bytes of area 0.
    b.group(QStringLiteral("G"), QStringLiteral("VAR_GLOBAL big : ARRAY[1..300] OF BYTE; fits : BYTE; far AT %MB200 : BYTE; "
                                                "END_VAR VAR_GLOBAL RETAIN rbig : ARRAY[1..65] OF BYTE; END_VAR"));
    ASSERT_TRUE(b.ok()) << b.errors().join('\n').toStdString();
    Layout& l = Layout::of(b.station());
    QStringList errors;
    EXPECT_FALSE(l.build(b.station(), &errors));
    EXPECT_EQ(errors.size(), 3) << errors.join('\n').toStdString();
    EXPECT_EQ(l.placement(QStringLiteral("BIG")), nullptr);
    EXPECT_EQ(l.placement(QStringLiteral("RBIG")), nullptr);
    EXPECT_EQ(l.placement(QStringLiteral("FAR")), nullptr);
    ASSERT_NE(l.placement(QStringLiteral("FITS")), nullptr);
    // The variable object shows the failure too: its offset is -1, so it can't be mistaken for one
    // placed at 0.
    EXPECT_EQ(group(b.station(), "G")->FindVarByName(QStringLiteral("big"))->GetOffset(), -1);
}

// Places already given are kept across builds, so an edit moves as few variables as possible. New
// variables go into the gaps.
TEST(LayoutProgram, ARebuildKeepsThePlacesOfUnchangedVariables)
{
    ProjectBuilder b;
    SmallTarget target;
    b.group(QStringLiteral("G"), QStringLiteral("VAR_GLOBAL a : BYTE; b : DINT; c : INT; d : DINT; END_VAR"));
    ASSERT_TRUE(b.ok());
    // The same layout object serves both builds. It has to, because the earlier places are
    // remembered from the first one; a first build of the changed group would start with the new
    // variable at 64.
    Layout& l = Layout::of(b.station());
    ASSERT_TRUE(l.build(b.station()));
    EXPECT_EQ(l.placement(QStringLiteral("A"))->offset, 64);
    EXPECT_EQ(l.placement(QStringLiteral("B"))->offset, 68);
    EXPECT_EQ(l.placement(QStringLiteral("C"))->offset, 72);
    EXPECT_EQ(l.placement(QStringLiteral("D"))->offset, 76);

    // A new variable before the others, one removed, one of another type now.
    CGlobalVarContainer* g = group(b.station(), "G");
    int err = 0;
    // The new variable goes to the front of the declaration order, yet it must not push a away
    // from 64.
    g->InsertVar(CAppGlobalFunc::MakeVars(QStringLiteral("first"), QStringLiteral("INT"), err), 0);
    g->RemoveVar(QStringLiteral("b"), true);
    g->RemoveVar(QStringLiteral("c"), true);
    g->AddCommonVar(CAppGlobalFunc::MakeVars(QStringLiteral("c"), QStringLiteral("LREAL"), err));
    // Variable a holds 64 and d holds 76 to 79, so 65 to 75 are free. The INT takes 66, the first
    // even offset. The LREAL needs 8 bytes on a multiple of 4 and exactly fills 68 to 75, where b
    // and the old c were.
    ASSERT_TRUE(l.build(b.station()));
    EXPECT_EQ(l.placement(QStringLiteral("A"))->offset, 64);
    EXPECT_EQ(l.placement(QStringLiteral("D"))->offset, 76);
    EXPECT_EQ(l.placement(QStringLiteral("FIRST"))->offset, 66);  // the first free space that fits
    EXPECT_EQ(l.placement(QStringLiteral("C"))->offset, 68);      // a changed type is a new variable
    EXPECT_EQ(l.placement(QStringLiteral("B")), nullptr);
}

// The stamp tells whether two builds have the same layout. It must stay equal for edits that move
// nothing and differ once a type or a place changes.
TEST(LayoutProgram, StampFollowsTypesAndPlacesOnly)
{
    ProjectBuilder b;
    SmallTarget target;
    b.type(QStringLiteral("TYPE Pt : STRUCT x : INT; y : INT; END_STRUCT END_TYPE"))
        .type(QStringLiteral("TYPE Unused : STRUCT u : INT; END_STRUCT END_TYPE"))
        .group(QStringLiteral("G"), QStringLiteral("VAR_GLOBAL p : Pt; n : INT; END_VAR"));
    ASSERT_TRUE(b.ok());
    Layout& l = Layout::of(b.station());
    ASSERT_TRUE(l.build(b.station()));
    const quint32 first = l.stamp();
    // Building twice without an edit must be repeatable, otherwise an unchanged project would look
    // changed.
    ASSERT_TRUE(l.build(b.station()));
    EXPECT_EQ(l.stamp(), first);  // nothing changed
    // A comment or an initial value is not part of the layout.
    group(b.station(), "G")->FindVarByName(QStringLiteral("n"))->SetComment(QStringLiteral("count"));
    group(b.station(), "G")->FindVarByName(QStringLiteral("n"))->SetInitValue(QStringLiteral("5"));
    ASSERT_TRUE(l.build(b.station()));
    EXPECT_EQ(l.stamp(), first);
    // A member type of a type nobody uses still changes the stamp.
    auto* unused = qobject_cast<CStructType*>(b.station()->UserTypes().TypeMap().value(QStringLiteral("UNUSED")));
    ASSERT_NE(unused, nullptr);
    int err = 0;
    // No variable has this type, so no place moves. The new stamp can come from nothing but the
    // type itself.
    unused->AddMember(CAppGlobalFunc::MakeVars(QStringLiteral("v"), QStringLiteral("DINT"), err));
    ASSERT_TRUE(l.build(b.station()));
    const quint32 second = l.stamp();
    EXPECT_NE(second, first);
    // The new stamp has to be as stable as the first one was.
    ASSERT_TRUE(l.build(b.station()));
    EXPECT_EQ(l.stamp(), second);
}

// Pt has flag in byte 0, x at 2 and arr from 4 to 19, 20 bytes in all. With pad at 64, p moves to
// 68 and ends at 88, which is where q of the program starts.
TEST(LayoutProgram, LocatesMembersElementsAndBitsOfPlacedVariables)
{
    ProjectBuilder b;
    SmallTarget target;
    b.type(QStringLiteral("TYPE Pt : STRUCT flag : BIT; x : INT; arr : ARRAY[0..3] OF DINT; END_STRUCT END_TYPE"))
        .group(QStringLiteral("G"), QStringLiteral("VAR_GLOBAL pad : BYTE; p : Pt; END_VAR"))
        .pou(QStringLiteral("PROGRAM Main VAR q : Pt; END_VAR"), QString());
    ASSERT_TRUE(b.ok()) << b.errors().join('\n').toStdString();
    Layout& l = Layout::of(b.station());
    ASSERT_TRUE(l.build(b.station()));
    CBaseDB* p = group(b.station(), "G")->FindVarByName(QStringLiteral("p"));
    CBaseDB* x = nullptr;
    // The path below a variable begins with its separator, the dot, and the member object comes
    // back through the last argument.
    ASSERT_TRUE(vp::lookupMemberPath(p, QStringLiteral(".x"), x));
    CBaseDB* e2 = nullptr;
    ASSERT_TRUE(vp::lookupMemberPath(p, QStringLiteral(".arr[2]"), e2));
    CBaseDB* flag = nullptr;
    ASSERT_TRUE(vp::lookupMemberPath(p, QStringLiteral(".flag"), flag));
    // Members get their container's area and their own offset when placed.
    EXPECT_EQ(x->GetRefID(), vp::Area::Memory);
    EXPECT_EQ(x->GetOffset(), 68 + 2);
    Layout::Location at;
    // A member object can be located like a whole variable. The result carries the absolute
    // position in the area, the size and the full path in upper case.
    ASSERT_TRUE(l.locate(x, at));
    EXPECT_EQ(at.area, vp::Area::Memory);
    EXPECT_EQ(at.offset, 70u);
    EXPECT_EQ(at.size, 2u);
    EXPECT_EQ(at.path, QStringLiteral("P.X"));
    ASSERT_TRUE(l.locate(e2, at));
    // Start of p, plus 4 for arr, plus two elements of 4 bytes: 68 + 4 + 8 = 80.
    EXPECT_EQ(at.offset, 68u + 4 + 8);
    EXPECT_EQ(at.size, 4u);
    ASSERT_TRUE(l.locate(flag, at));
    // Unlike GetOffset, a location keeps the byte and the bit apart, so a bit shows its byte
    // offset here, its number in bit and a size of 0.
    EXPECT_EQ(at.offset, 68u);
    EXPECT_EQ(at.bit, 0);
    EXPECT_EQ(at.size, 0u);
    // Text is accepted in lower case as well, and a program variable needs the program name in
    // front.
    ASSERT_TRUE(l.locate(QStringLiteral("main.q.arr[3]"), at));
    EXPECT_EQ(at.offset, 88u + 4 + 12);
    EXPECT_EQ(at.dataOffset, l.areaStart(3) + at.offset);
    // In a bit address the first number counts words of two bytes, so %MX3.5 is byte 3 * 2 = 6,
    // bit 5. The address is resolved although no variable is declared there.
    ASSERT_TRUE(l.locate(QStringLiteral("%MX3.5"), at));
    EXPECT_EQ(at.area, vp::Area::M);
    EXPECT_EQ(at.offset, 6u);
    EXPECT_EQ(at.bit, 5);
    QString why;
    EXPECT_FALSE(l.locate(QStringLiteral("nothing"), at, &why));
    EXPECT_FALSE(why.isEmpty());
    // A variable made after the layout has no place yet.
    int err = 0;
    group(b.station(), "G")->AddCommonVar(CAppGlobalFunc::MakeVars(QStringLiteral("late"), QStringLiteral("INT"), err));
    // The variable exists in the model, but the last build didn't know it. It needs another build
    // before it can be located.
    EXPECT_FALSE(l.locate(group(b.station(), "G")->FindVarByName(QStringLiteral("late")), at, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("late"), Qt::CaseInsensitive)) << why.toStdString();
}

// Goes from a memory address back to the name of the instance that starts there. Outer holds n at
// 0 and sub at 4 and is rounded up to 8 bytes, so list follows 8 bytes after o.
TEST(LayoutProgram, FindsFunctionBlockInstancesByAddress)
{
    ProjectBuilder b;
    SmallTarget target;
    b.pou(QStringLiteral("FUNCTION_BLOCK Inner VAR_INPUT i : INT; END_VAR"), QString())
        .pou(QStringLiteral("FUNCTION_BLOCK Outer VAR_INPUT n : DINT; sub : Inner; END_VAR"), QString())
        .pou(QStringLiteral("PROGRAM Main VAR pad : DINT; o : Outer; list : ARRAY[1..3] OF Inner; END_VAR"), QString());
    ASSERT_TRUE(b.ok()) << b.errors().join('\n').toStdString();
    vp::test::FakeCplContainer cpl;
    // The position in this list is the POU index used for the call stack below: Inner is 0, Outer
    // is 1 and Main is 2.
    cpl.pouNames = QStringList{QStringLiteral("Inner"), QStringLiteral("Outer"), QStringLiteral("Main")};
    b.station()->SetBaseCplContainer(&cpl);
    // There is no call of build in this test. The current layout is expected to be built when it
    // is handed out.
    Layout& l = Layout::current();
    ASSERT_TRUE(l.isBuilt());
    const quint32 main = l.placement(QStringLiteral("MAIN.O"))->dataOffset;
    const struct {
        const char* fb;
        // Inner takes 2 bytes, so list[1] covers main + 8 and main + 9, and list[2] starts at main
        // + 10.
        quint32 data;
        const char* instance;
    } rows[] = {
        {"Outer", main, "MAIN.O"},
        {"Inner", main + 4, "MAIN.O.sub"},
        {"Inner", main + 8 + 2, "MAIN.LIST[2]"},
        {"Inner", main + 8 + 1, nullptr},  // inside, but no instance starts there
        {"Outer", main + 4, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.data);
        quint16 area = 0;
        quint32 offset = 0;
        // An address is kDataBase plus the data offset. It is first split into area and offset,
        // which the instance lookup then takes.
        ASSERT_TRUE(CAppGlobalFunc::GetVarInfobyAddress(Layout::kDataBase + row.data, area, offset));
        EXPECT_EQ(area, vp::Area::Memory);
        QString name;
        // The type has to match as well as the start. At main + 4 there is an Inner, so asking for
        // an Outer there finds nothing.
        EXPECT_EQ(CAppGlobalFunc::LookupFBInstanceDB(QString::fromLatin1(row.fb), area, offset, name), row.instance != nullptr);
        if (row.instance)
            EXPECT_EQ(name, QString::fromLatin1(row.instance));
    }
    quint16 area = 0;
    quint32 offset = 0;
    EXPECT_FALSE(CAppGlobalFunc::GetVarInfobyAddress(0x100, area, offset));
    // The call stack names the instance of an FB entry.
    b.station()->CallStackList() = {tagCallStackRec{quint32(vp::pouCodeOfIndex(2)) | (7u << 16), 0, 0, 0},
                                    tagCallStackRec{vp::pouCodeOfIndex(0), 0, 0, Layout::kDataBase + main + 4}};
    CAppGlobalFunc::UpdateCallStackList();
    const QList<tagCallStackEntry>& entries = CAppGlobalFunc::GetCallStackEntries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.at(0).pouName, QStringLiteral("Main"));
    EXPECT_EQ(entries.at(0).line, 7);
    EXPECT_TRUE(entries.at(0).instanceName.isEmpty());
    EXPECT_EQ(entries.at(1).instanceName, QStringLiteral("MAIN.O.sub"));
    // The container is a local object that goes away before the builder, so the station must let
    // go of it first.
    b.station()->SetBaseCplContainer(nullptr);
}

namespace {

// The status record the runtime writes for a task (little-endian, times in
// ms): the field each diagnosis variable stands for.
struct StatusField {
    // The variable name is the task name, an underscore and this suffix, as in Fast_Cycle.
    const char* suffix;
    const char* type;
    qint8 typeId;
    // Counted in bytes from the start of the task's record, not from the start of area 5.
    int offset;
    int size;
};
// The fields leave no gaps: two INTs fill 0 to 3 and five UDINTs fill 4 to 23. A change here has
// to match the record the runtime writes, and the order counts, because the variable list is
// compared by index.
const StatusField kStatusRecord[] = {
    {"Status", "INT", vp::TypeId::Int, 0, 2},        {"Reaction", "INT", vp::TypeId::Int, 2, 2},
    {"Count", "UDINT", vp::TypeId::UDInt, 4, 4},     {"Cycle", "UDINT", vp::TypeId::UDInt, 8, 4},
    {"MinCycle", "UDINT", vp::TypeId::UDInt, 12, 4}, {"MaxCycle", "UDINT", vp::TypeId::UDInt, 16, 4},
    {"SumCycle", "UDINT", vp::TypeId::UDInt, 20, 4},
};

// The task's diagnosis variables are the record's fields in order, each
// placed by the layout at its field in the task's slot of area 5.
void expectStatusRecordVariables(CStation* st, CTask* t)
{
    SCOPED_TRACE(t->GetName().toStdString());
    int off = 0, size = 0, area = 0;
    // Delivers the start of the task's slot, its size and its area. The ASSERT macros leave just
    // this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_EQ(t->getDiagInfor(off, size, area), 1);
    EXPECT_EQ(area, vp::Area::S);
    const QStringList vars = t->GetDiagVarList();
    // Has to hold before the loop, which uses the index of the variable list to read the table.
    ASSERT_EQ(vars.size(), int(std::size(kStatusRecord)));
    Layout& l = Layout::of(st);
    QStringList errors;
    // The placements checked below come from this build, so the function can be used on a station
    // that has no layout yet.
    ASSERT_TRUE(l.build(st, &errors)) << errors.join('\n').toStdString();
    CGlobalVarContainer* diag = group(st, "TaskDiagGroup");
    ASSERT_NE(diag, nullptr);
    int total = 0;
    for (int i = 0; i < vars.size(); ++i) {
        const StatusField& f = kStatusRecord[i];
        const QString name = t->GetName() + QLatin1Char('_') + QLatin1String(f.suffix);
        EXPECT_EQ(vars.at(i), name);
        const CBaseDB* v = diag->FindVarByName(name);
        ASSERT_NE(v, nullptr) << name.toStdString();
        EXPECT_EQ(v->GetType(), QLatin1String(f.type)) << f.suffix;
        EXPECT_EQ(v->GetTypeID(), f.typeId) << f.suffix;
        // A plain search for two letters that tells microseconds from milliseconds. The comment
        // text must therefore also avoid words that contain them, such as "status".
        EXPECT_FALSE(v->GetComment().contains(QStringLiteral("us"))) << "times are in ms";
        // The name is passed in lower case to check that the lookup ignores case.
        EXPECT_EQ(t->diagVarOffset(name.toLower()), f.offset) << f.suffix;
        const Layout::Placement* p = l.placement(name);
        ASSERT_NE(p, nullptr) << name.toStdString();
        EXPECT_EQ(p->area, vp::Area::S);
        EXPECT_EQ(p->offset, off + f.offset) << f.suffix;
        EXPECT_EQ(p->size, f.size) << f.suffix;
        total += p->size;
    }
    // The sizes add up to 2 + 2 + 5 * 4 = 24, so no byte of the slot is left without a variable.
    EXPECT_EQ(total, size) << "the fields fill the record";
    EXPECT_EQ(size, 24);
    EXPECT_EQ(diag->FindVarByName(t->GetName() + QStringLiteral("_Overrun")), nullptr);
}

}  // namespace

// Two tasks are needed to show that their slots are apart and that a task doesn't answer for the
// variables of the other.
TEST(LayoutProgram, TaskDiagnosisVariablesLieInTheirTaskRecord)
{
    ProjectBuilder b;
    SmallTarget target;
    b.pou(QStringLiteral("PROGRAM Main VAR n : INT; END_VAR"), QString())
        .task(QStringLiteral("Fast"), vp::TaskType::Cyclic, 10000, {QStringLiteral("Main")})
        .task(QStringLiteral("Slow"), vp::TaskType::Cyclic, 100000, {QStringLiteral("Main")});
    ASSERT_TRUE(b.ok()) << b.errors().join('\n').toStdString();
    QList<CTask*> tasks = b.station()->Tasks().GetTaskList();
    ASSERT_EQ(tasks.size(), 2);
    int first = 0, second = 0, size = 0, area = 0;
    tasks.at(0)->getDiagInfor(first, size, area);
    tasks.at(1)->getDiagInfor(second, size, area);
    // The distance is taken without its sign, because the test doesn't rely on which task gets the
    // lower slot. A record has 24 bytes, so a smaller distance would be an overlap.
    EXPECT_GE(qAbs(first - second), 24) << "the records do not overlap";
    for (CTask* t : tasks)
        ASSERT_NO_FATAL_FAILURE(expectStatusRecordVariables(b.station(), t));
    EXPECT_EQ(tasks.at(0)->diagVarOffset(QStringLiteral("Slow_Cycle")), -1) << "another task's variable";
    EXPECT_EQ(tasks.at(0)->diagVarOffset(QStringLiteral("Fast_Overrun")), -1);
}

// Projects saved with another list of diagnosis variables (the earlier six
// UDINT words, or a field of the wrong type) read back with the record's
// variables; a project with the record's list reads back unchanged.
TEST(LayoutProgram, SavedDiagnosisListsReadBackAsTheStatusRecord)
{
    // One case is a variable list to put into the project before it is saved. An empty list leaves
    // the variables as the builder made them.
    struct Saved {
        const char* what;
        std::vector<std::pair<const char*, const char*>> vars;  // suffix, type
    };
    const Saved cases[] = {
        {"earlier six words",
         {{"Cycle", "UDINT"}, {"MaxCycle", "UDINT"}, {"MinCycle", "UDINT"}, {"Overrun", "UDINT"}, {"Count", "UDINT"},
          {"Status", "UDINT"}}},
        {"status as a word",
         {{"Status", "UDINT"}, {"Reaction", "INT"}, {"Count", "UDINT"}, {"Cycle", "UDINT"}, {"MinCycle", "UDINT"},
          {"MaxCycle", "UDINT"}, {"SumCycle", "UDINT"}}},
        {"a field missing",
         {{"Status", "INT"}, {"Reaction", "INT"}, {"Count", "UDINT"}, {"Cycle", "UDINT"}, {"MinCycle", "UDINT"},
          {"MaxCycle", "UDINT"}}},
        {"current", {}},
    };
    // Every pass builds its own project and target, so one case can't leave variables behind for
    // the next.
    for (const Saved& k : cases) {
        SCOPED_TRACE(k.what);
        ProjectBuilder b;
        SmallTarget target;
        b.pou(QStringLiteral("PROGRAM Main VAR n : INT; END_VAR"), QString())
            .task(QStringLiteral("Fast"), vp::TaskType::Cyclic, 10000, {QStringLiteral("Main")});
        ASSERT_TRUE(b.ok()) << b.errors().join('\n').toStdString();
        CTask* saved = b.station()->Tasks().GetCurrentTask(QStringLiteral("Fast"));
        CGlobalVarContainer* diag = group(b.station(), "TaskDiagGroup");
        ASSERT_TRUE(saved && diag);
        if (!k.vars.empty()) {
            // The variables go out of the group first and the name list is cleared after the loop,
            // because the loop reads the names from that list.
            for (const QString& name : saved->GetDiagVarList())
                diag->RemoveVar(name, true);
            saved->GetDiagVarList().clear();
            for (const auto& [suffix, type] : k.vars) {
                const QString name = QStringLiteral("Fast_") + QLatin1String(suffix);
                int error = 0;
                CBaseDB* v = CAppGlobalFunc::MakeVars(name, QLatin1String(type), error);
                ASSERT_NE(v, nullptr);
                // The area is set by hand so that the replacement variables look like diagnosis
                // variables when they are written.
                v->SetRefID(vp::Area::S);
                ASSERT_TRUE(diag->AddCommonVar(v, true));
                saved->GetDiagVarList().append(name);
            }
        }
        // The round trip stays in memory: the sections written from the edited station are read
        // straight into an empty one.
        const QList<vp::StreamSection> sections = vp::ProjectStream::write(*b.station(), vp::DocumentInfo(), false);
        CStation fresh;
        vp::DocumentInfo info;
        QString detail;
        ASSERT_EQ(vp::ProjectStream::read(sections, fresh, info, false, &detail), vp::ProjectStream::ReadStatus::Ok)
            << detail.toStdString();
        // Declared after the station it refers to, so it ends first when the pass is over.
        vp::StationScope scope(&fresh);
        CTask* read = fresh.Tasks().GetCurrentTask(QStringLiteral("Fast"));
        ASSERT_NE(read, nullptr);
        int off = 0, size = 0, area = 0;
        saved->getDiagInfor(off, size, area);
        // The next call overwrites off, so the slot of the saved task is kept aside for the
        // comparison.
        const int savedOffset = off;
        read->getDiagInfor(off, size, area);
        // Replacing the variable list must not move the record, since the variables are checked
        // against this same slot.
        EXPECT_EQ(off, savedOffset) << "the task keeps its slot";
        ASSERT_NO_FATAL_FAILURE(expectStatusRecordVariables(&fresh, read));
        // With a single task the group must hold exactly the seven fields of the record. A
        // leftover such as Fast_Overrun from the six-word case would make it eight.
        EXPECT_EQ(group(&fresh, "TaskDiagGroup")->GetVarList().size(), int(std::size(kStatusRecord)))
            << "nothing of the saved list is left";
    }
}
