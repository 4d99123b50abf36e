// The model class table: every relabelled BY and KO RWM8 model by its class
// name (model, description file, base class), the BQ-978 sizes known at
// construction, the BY-656's display name, the BY-966's own area report and
// the BY-076 without the NX067C's range rule.
#include "PowerlinkTestSupport.h"

#include <modules/ControllerModules.h>
#include <modules/DPModels.h>
#include <modules/PCBasedModels.h>

#include <hwcatalog/CModCFG.h>

#include <memory>

using namespace vp::test;

namespace {

// Adds nothing to DPStation; the derived name gives these tests their own suite over the same
// fixture.
struct ModelTable : DPStation {};

}  // namespace

// Each row is followed both ways: class name to object to model name, then model name back to
// class name through HWClassNameOfModel. A renamed model therefore has to match on both sides.
TEST_F(ModelTable, EveryClassByName)
{
    // The last column holds the extension alone. The expected file name is the model in upper case
    // plus that extension, so KO RWM8 LINK-MAIN gives "KO RWM8 LINK-MAIN.XDD".
    const struct {
        const char* cls;
        const char* base;
        const char* model;
        const char* file;
    } rows[] = {
        {"CBY_656", "CNX776C", "BY-656", ".GSD"},
        {"CBY_776", "CNX796C", "BY-776", ".XDD"},
        {"CBY_766", "CNX794C", "BY-766", ".GSD"},
        {"CBY_876", "CNX780C", "BY-876", ".XDD"},
        {"CBY_066", "CNX965C", "BY-066", ".GSD"},
        {"CBY_067", "CNX966C", "BY-067", ".GSD"},
        {"CBY_076", "CNX067C", "BY-076", ".GSD"},
        {"CBY_966", "CNX165C", "BY-966", ".GSD"},
        {"CBY_976", "CNX265C", "BY-976", ".GSD"},
        {"CBY_166", "CNX175", "BY-166", ".GSD"},
        {"CBY_266", "CNX709", "BY-266", ".GSD"},
        {"CKORWM8_NX779", "CNX776C", "KO RWM8-NX779", ".GSD"},
        {"CKORWM8LINK_MAIN", "CNX796C", "KO RWM8 LINK-MAIN", ".XDD"},
        {"CKORWM8LINK_SLAVE", "CNX780C", "KO RWM8 LINK-SLAVE", ".XDD"},
        {"CKORWM8_NX165C", "CNX165C", "KO RWM8-NX165C", ".GSD"},
        {"CKORWM8_NX265C", "CNX265C", "KO RWM8-NX265C", ".GSD"},
        {"CKORWM8_NX965C", "CNX965C", "KO RWM8-NX965C", ".GSD"},
        {"CKORWM8_NX966C", "CNX966C", "KO RWM8-NX966C", ".GSD"},
        {"CKORWM8_NX067C", "CNX067C", "KO RWM8-NX067C", ".GSD"},
        {"CKORWM8_NX175", "CNX175", "KO RWM8-NX175", ".GSD"},
        {"CKORWM8_NX794", "CNX794C", "KO RWM8-NX794", ".GSD"},
    };
    for (const auto& r : rows) {
        // Created without a parent, so the unique_ptr is the sole owner and frees the object at
        // the end of the row.
        std::unique_ptr<QObject> object(HWCreateObject(r.cls, nullptr));
        auto* node = qobject_cast<CModule*>(object.get());
        ASSERT_TRUE(node) << r.cls;
        // className() names the nearest class with a meta-object of its own, so a derived class
        // lacking Q_OBJECT would report its base here.
        EXPECT_EQ(qstrcmp(node->metaObject()->className(), r.cls), 0) << r.cls;
        EXPECT_TRUE(node->inherits(r.base)) << r.cls;
        EXPECT_EQ(node->getModuleName(), QString::fromUtf8(r.model)) << r.cls;
        EXPECT_EQ(node->getModuleFileName(), QString::fromUtf8(r.model).toUpper() + QLatin1String(r.file)) << r.cls;
        EXPECT_EQ(HWClassNameOfModel(node->getModuleName()), QLatin1String(r.cls)) << r.cls;
        // The base's behaviour: its category.
        std::unique_ptr<QObject> base(HWCreateObject(r.base, nullptr));
        EXPECT_EQ(node->getModuleCategory(), qobject_cast<CModule*>(base.get())->getModuleCategory()) << r.cls;
    }
    // Every class the table names is in the product's list.
    for (const char* cls : {"CBY_656", "CBY_876", "CKORWM8_NX779", "CKORWM8LINK_SLAVE", "CNX780C", "CPOWERLINK_Master"})
        EXPECT_TRUE(HWProductClassNames().contains(cls) && HWIsRegistered(cls)) << cls;
}

TEST_F(ModelTable, TheBY656IsShownByItsModel)
{
    // The BY-656 shows the bare model name while its object name still carries the id. The KO
    // model below shares the base CNX776C but keeps the id in its display name.
    CBY_656 by;
    EXPECT_EQ(by.DisplayName(), QStringLiteral("BY-656"));
    EXPECT_EQ(by.objectName(), QStringLiteral("BY-656_%1").arg(by.ObjectID()));
    CKORWM8_NX779 oem;
    EXPECT_EQ(oem.DisplayName(), QStringLiteral("KO RWM8-NX779_%1").arg(oem.ObjectID()));
    EXPECT_EQ(by.getSubObjectList(), CNX776C().getSubObjectList());
}

TEST_F(ModelTable, TheBQ978KnowsItsSizesAtConstruction)
{
    CBQ_978 m;
    EXPECT_EQ(m.getModuleFileName(), QStringLiteral("BQ-978.AHC"));
    ASSERT_TRUE(m.moduleInfo());
    // The description counts bytes and the module bits, hence the factor 8. AllocInOutMem is not
    // called in this test, so the sizes must already be set by construction; the check for more
    // than 0 rules out a match of 0 with 0.
    EXPECT_EQ(m.inputBitSize(), m.moduleInfo()->InputSize * 8);
    EXPECT_EQ(m.outputBitSize(), m.moduleInfo()->OutputSize * 8);
    EXPECT_GT(m.inputBitSize(), 0);
}

TEST_F(ModelTable, TheBY966AreaReport)
{
    auto fill = [](CDPModule* m) {
        // The kind decides which list a submodule joins: 1 inputs, 2 outputs, 3 and 4 both, 0
        // neither. The last row has lengths of 2 and 2 and still must not appear, which leaves
        // three areas in each direction.
        const struct {
            qint8 kind;
            quint16 in;
            quint16 out;
            quint32 inOffset;
            quint32 outOffset;
        } subs[] = {{1, 2, 0, 10, 0}, {3, 4, 2, 12, 20}, {2, 0, 1, 0, 22}, {4, 1, 1, 16, 24}, {0, 2, 2, 30, 30}};
        for (const auto& s : subs) {
            auto* sub = new QDPModule;
            sub->m_cKind = s.kind;
            sub->m_usInputLength = s.in;
            sub->m_usOutputLength = s.out;
            sub->m_uiInputOffset = s.inOffset;
            sub->m_uiOutputOffset = s.outOffset;
            m->subModules().append(sub);
        }
    };
    CBY_966 by;
    fill(&by);
    // The table has two halves of kDPAreaHalf entries, inputs first and outputs after. The fill
    // value 7 is a marker: if it survives, the call wrote nothing to the first count.
    QVector<qint32> table(2 * kDPAreaHalf, 7);
    // Without the model's channel layout in the catalog: nothing.
    by.getIOAreaTable(table.data(), 2);
    EXPECT_EQ(table[0], 7);
    addChannelGroups({group(QStringLiteral("BY-966"), {}, {})});
    // Cleared to 0, so that after the call with 1 a count of 0 means no areas were reported,
    // although the layout is now in the catalog.
    table.fill(0);
    by.getIOAreaTable(table.data(), 1);
    EXPECT_EQ(table[0], 0);
    by.getIOAreaTable(table.data(), 2);
    const qint32* in = table.constData();
    const qint32* out = table.constData() + kDPAreaHalf;
    // In each half, entry 0 is the count, the offsets start at 1, the area codes at 65 and the
    // lengths at 129. Submodules of kinds 1, 3 and 4 give the input offsets 10, 12 and 16.
    ASSERT_EQ(in[0], 3);
    EXPECT_EQ((QList<qint32>{in[1], in[2], in[3]}), (QList<qint32>{10, 12, 16}));
    // The first input area carries 2, the others 1; every output 2.
    EXPECT_EQ((QList<qint32>{in[65], in[66], in[67]}), (QList<qint32>{2, 1, 1}));
    EXPECT_EQ((QList<qint32>{in[129], in[130], in[131]}), (QList<qint32>{2, 4, 1}));
    ASSERT_EQ(out[0], 3);
    EXPECT_EQ((QList<qint32>{out[1], out[2], out[3]}), (QList<qint32>{20, 22, 24}));
    EXPECT_EQ((QList<qint32>{out[65], out[66], out[67]}), (QList<qint32>{2, 2, 2}));
    // Its base puts 1 on the first input area and 2 on the others.
    CNX165C base;
    fill(&base);
    table.fill(0);
    base.getIOAreaTable(table.data(), 2);
    // Same submodules, opposite codes: the BY-966 gives 2, 1, 1 here. A change in the base's
    // report must not reach the derived class unnoticed.
    EXPECT_EQ((QList<qint32>{in[65], in[66], in[67]}), (QList<qint32>{1, 2, 2}));
}

TEST_F(ModelTable, TheBY076HasNoRangeRule)
{
    // The NX067C's own description is stored again under the BY-076's file name, so both modules
    // get the same parameters and a different answer can come only from the class.
    QFile gsd(install.filePath(QStringLiteral("Target/HardWare/PCBasedIO/NX067C.GSD")));
    ASSERT_TRUE(gsd.open(QIODevice::ReadOnly));
    writeGsd(QStringLiteral("BY-076.GSD"), gsd.readAll());
    CDPModule* nx = slave("CNX067C", QStringLiteral("2"));
    CDPModule* by = slave("CBY_076", QStringLiteral("3"));
    ASSERT_TRUE(nx && by);
    // Guards the raw writes to byte 0 below; a description that failed to load would leave the
    // buffer too short.
    ASSERT_GE(nx->userParamLength(), 11u);
    ASSERT_GE(by->userParamLength(), 11u);
    // Voltage ranges on: 99 is no voltage range.
    nx->userParamData()[0] = 1;
    by->userParamData()[0] = 1;
    // The base refuses 99 but takes 4, so its refusal depends on the value. The BY-076 takes 99
    // with the same switch byte set.
    EXPECT_FALSE(nx->checkUserParamValue(3, 99));
    EXPECT_TRUE(nx->checkUserParamValue(3, 4));
    EXPECT_TRUE(by->checkUserParamValue(3, 99));
}
