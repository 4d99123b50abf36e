// Address descriptors from the data layout: globals, program variables,
// members, array elements, bits and direct addresses.

#include <online/COnlineContainer.h>
#include <online/LayoutAddress.h>

#include <base/Bytes.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CStation.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/Layout.h>
#include <projdata/VarContainers.h>
#include <projdata/CPOU.h>
#include <projdata/VpCodes.h>
#include <testsupport/FakeContainers.h>
#include <testsupport/ProjectBuilder.h>

#include <gtest/gtest.h>

using vp::test::ProjectBuilder;

namespace {

struct Descriptor {
    quint16 area = 0;
    quint32 offset = 0;
    quint32 size = 0;
};

// Unpacks the ten bytes of dataAreaDescriptor. The atEnd check makes a longer descriptor, such as
// the stack form, fail the test.
Descriptor read(const QByteArray& bytes)
{
    vp::ByteReader r(bytes);
    Descriptor d;
    d.area = r.u16le();
    d.offset = r.u32le();
    d.size = r.u32le();
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.atEnd());
    return d;
}

// Returns null when the path is not found; the loop over the rows then stops at its null check.
CBaseDB* member(CBaseDB* var, const char* path)
{
    CBaseDB* m = nullptr;
    EXPECT_TRUE(vp::lookupMemberPath(var, QString::fromLatin1(path), m)) << path;
    return m;
}

}  // namespace

TEST(LayoutAddress, DescriptorsOfGlobalsMembersBitsAndDirectAddresses)
{
    // The order of steps matters: the first request must come before the layout is built, and the
    // variable named late must be made after it.
    ProjectBuilder b;
    CTrgCfgInfo cfg;
    cfg.m_areaM = 64;
    cfg.m_areaR = 32;
    CAppGlobalFunc::SetTrgCfgInfo(&cfg);
    b.pou(QStringLiteral("FUNCTION_BLOCK Cnt VAR_INPUT go : BIT; pv : INT; END_VAR VAR_OUTPUT cv : DINT; END_VAR"), QString())
        .group(QStringLiteral("G"), QStringLiteral("VAR_GLOBAL pad : BYTE; total : DINT; m AT %MW6 : WORD; END_VAR"))
        .pou(QStringLiteral("PROGRAM Main VAR c : Cnt; list : ARRAY[1..4] OF INT; END_VAR"), QString());
    ASSERT_TRUE(b.ok()) << b.errors().join('\n').toStdString();
    CStation* st = b.station();

    // No layout yet: nothing to monitor, and the container says why.
    CBaseDB* total = st->GetDBContainer().GroupMap().value(QStringLiteral("G"))->FindVarByName(QStringLiteral("total"));
    vp::online::VarAddress out;
    QString error;
    COnlineContainer::SetAddressBuilder({});
    // The expected text is the one layoutAddress gives for a station whose layout is not built.
    EXPECT_FALSE(COnlineContainer::BuildVarAddress(total, out, error));
    EXPECT_TRUE(error.contains(QStringLiteral("没有数据布局"))) << error.toStdString();

    vp::Layout& layout = vp::Layout::of(st);
    ASSERT_TRUE(layout.build(st));
    // The marks of variables in this area are expected at this start plus their offset within the
    // area.
    const quint32 v = layout.areaStart(vp::Area::Memory);
    CBaseDB* c = st->GetDBContainer().LookupPRGVarContainer(QStringLiteral("Main"))->FindVarByName(QStringLiteral("c"));
    CBaseDB* list = st->GetDBContainer().LookupPRGVarContainer(QStringLiteral("Main"))->FindVarByName(QStringLiteral("list"));
    CBaseDB* m = st->GetDBContainer().GroupMap().value(QStringLiteral("G"))->FindVarByName(QStringLiteral("m"));
    // Added after the layout was built, yet the table expects an address for it, since %MX3.5
    // states its own place. The variable named late has no such place.
    auto* bit = new CBaseDB(QStringLiteral("%MX3.5"), QStringLiteral("BIT"), vp::TypeId::Bit);
    bit->SetAddress(QStringLiteral("%MX3.5"));
    ASSERT_TRUE(st->AddDirectOnLineVar(bit));

    // Cnt: go bit 0 of byte 0, pv at 2, cv at 4; size 8. Variables after the retain part (32).
    const struct {
        // pad takes byte 32, so total is aligned to 36, c starts at 40 and list at 48. Element 3
        // of a list that begins at 1 lies two INTs further, at 52. Word address %MW6 is byte 12.
        // %MX3.5 is bit 5 of word 3, so byte 6 and bit offset 53.
        const char* what;
        CBaseDB* var;
        quint16 area;
        quint32 offset;
        quint32 size;
        quint32 markOffset;
        quint32 markSize;
        // The size reported for the value itself: 1 for a bit, although its descriptor says 0.
        int wire;
    } rows[] = {
        {"total", total, 3, 36, 4, v + 36, 1, 4},
        {"c.pv", member(c, ".pv"), 3, 40 + 2, 2, v + 42, 1, 2},
        {"c.cv", member(c, ".cv"), 3, 44, 4, v + 44, 1, 4},
        {"c.go", member(c, ".go"), 3, 40 * 8, 0, (v + 40) * 8, 0, 1},
        {"list[3]", member(list, "[3]"), 3, 48 + 4, 2, v + 52, 1, 2},
        {"m", m, 0, 12, 2, 16 + 12, 1, 2},
        {"%MX3.5", bit, 0, 6 * 8 + 5, 0, (16 + 6) * 8 + 5, 0, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_NE(row.var, nullptr);
        ASSERT_TRUE(COnlineContainer::BuildVarAddress(row.var, out, error)) << error.toStdString();
        const Descriptor d = read(out.descriptor);
        EXPECT_EQ(d.area, row.area);
        EXPECT_EQ(d.offset, row.offset);
        EXPECT_EQ(d.size, row.size);
        const Descriptor mark = read(out.forceMark);
        EXPECT_EQ(mark.area, vp::Area::F);
        EXPECT_EQ(mark.offset, row.markOffset);
        EXPECT_EQ(mark.size, row.markSize);
        EXPECT_EQ(out.size, row.wire);
    }

    // A variable made after the layout has no descriptor.
    int err = 0;
    st->GetDBContainer().GroupMap().value(QStringLiteral("G"))->AddCommonVar(
        CAppGlobalFunc::MakeVars(QStringLiteral("late"), QStringLiteral("INT"), err));
    CBaseDB* late = st->GetDBContainer().GroupMap().value(QStringLiteral("G"))->FindVarByName(QStringLiteral("late"));
    EXPECT_FALSE(vp::online::layoutAddress(late, out, error));
    // A lookup that returned null would show here, because the message for a null variable carries
    // no name.
    EXPECT_TRUE(error.contains(QStringLiteral("late"))) << error.toStdString();
    // out still held the last row before this call, so the empty descriptor also shows that
    // layoutAddress clears it before failing.
    EXPECT_TRUE(out.descriptor.isEmpty());
    EXPECT_FALSE(vp::online::layoutAddress(nullptr, out, error));
    // cfg is a local handed over by address, so the global is cleared before it goes out of scope.
    CAppGlobalFunc::SetTrgCfgInfo(nullptr);
}

// A function's local: the stack descriptor of the debug task (its place in
// the task list), the frame offset the compile recorded, the POU code as
// frame id; no force mark. Without a recorded place there is no address.
TEST(LayoutAddress, FunctionLocalsGetStackDescriptors)
{
    ProjectBuilder b;
    b.pou(QStringLiteral("FUNCTION Scale : DINT VAR_INPUT x : DINT; END_VAR VAR t : DINT; k : INT; END_VAR"),
          QStringLiteral("t := x * 2; Scale := t;"))
        .pou(QStringLiteral("PROGRAM Main VAR n : DINT; END_VAR"), QStringLiteral("n := Scale(n);"))
        .task(QStringLiteral("Slow"), vp::TaskType::Cyclic, 100000, {QStringLiteral("Main")})
        .task(QStringLiteral("Fast"), vp::TaskType::Cyclic, 10000, {QStringLiteral("Main")});
    ASSERT_TRUE(b.ok()) << b.errors().join('\n').toStdString();
    CStation* st = b.station();
    vp::test::FakeCplContainer cpl;
    // functionLocal refuses a POU code of 0, so the fake must know Scale by name; the code
    // expected for it below is 8.
    cpl.pouNames = QStringList({QStringLiteral("Main"), QStringLiteral("Scale")});
    st->SetBaseCplContainer(&cpl);
    // Slow has number 0 and Fast 1, so the low byte of the area tells the debug task from the
    // first task.
    st->DebugTaskName() = QStringLiteral("Fast");

    CPOU* scale = st->POUs().Lookup(QStringLiteral("Scale"));
    ASSERT_NE(scale, nullptr);
    CBaseDB* t = nullptr;
    CBaseDB* k = nullptr;
    ASSERT_TRUE(scale->LookupLocalVar(QStringLiteral("t"), t));
    ASSERT_TRUE(scale->LookupLocalVar(QStringLiteral("k"), k));
    // The place is set by hand here, frame offset -12 and 4 bytes, and recorded for t alone; k
    // gets none.
    t->SetOffset(-12);
    t->SetSize(4);
    scale->StoreFUNLocalVarOffsetForDebug(t);

    vp::online::VarAddress at;
    QString error;
    ASSERT_TRUE(vp::online::layoutAddress(t, at, error)) << error.toStdString();
    // The whole descriptor is 01 F0, F4 FF FF FF, 04 00 00 00, 08 00: the negative offset travels
    // as its two's complement.
    vp::ByteReader r(at.descriptor);
    EXPECT_EQ(r.u16le(), 0xF001) << "task Fast is the second of the list";
    EXPECT_EQ(qint32(r.u32le()), -12);
    EXPECT_EQ(r.u32le(), 4u);
    EXPECT_EQ(r.u16le(), cpl.GetPOUIndex(QStringLiteral("Scale")));
    EXPECT_TRUE(r.ok() && r.atEnd());
    EXPECT_EQ(at.descriptor, vp::online::stackDescriptor(1, -12, 4, 8));
    EXPECT_TRUE(at.forceMark.isEmpty());
    EXPECT_EQ(at.size, 4);

    // functionLocal finds k in Scale but no place for it and gives up; layoutAddress then turns to
    // the data layout, which this test does not build.
    EXPECT_FALSE(vp::online::layoutAddress(k, at, error)) << "no place recorded for k";
    // Locals die in reverse order, cpl before b, so the station's pointer to it is taken back
    // first.
    st->SetBaseCplContainer(nullptr);
}
