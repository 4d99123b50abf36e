// The boxes of an LD program follow the declarations of what they call, in
// the main window over the fixture project: a block's changed inputs (as a
// variable table announces them), an instance re-declared in the program's
// group, and a POU import that overwrote the block.

#include "CEditorMainWin.h"
#include "TreeCommandsFixture.h"
#include "actions/CommandActions.h"

#include <base/Local8.h>
#include <ladder/CLDPOU.h>
#include <ladder/LDElements.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CPOUFactory.h>
#include <projdata/CStation.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/DeclEdit.h>
#include <projdata/VarContainers.h>
#include <samplebuild/RungText.h>
#include <testsupport/StubPou.h>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The fixture with the block BF1 (a stub POU: only its declarations count)
// and the real LD program USERLD calling it through the instances I1 and
// I2; I2 is declared an INT at first.
struct FollowBench {
    struct RealLd {
        RealLd() { CPOUFactory::Register(vp::PouLang::LD, []() -> CPOU* { return new CLDPOU; }); }
        ~RealLd() { vp::test::registerStubPouClasses(true); }
    };
    tctest::Bench t{[](vp::test::ProjectBuilder& b) {
        RealLd real;
        b.pou(QStringLiteral("FUNCTION_BLOCK BF1 VAR_INPUT A : BOOL; END_VAR VAR_OUTPUT Q : BOOL; END_VAR"),
              QStringLiteral("Q := A;"), vp::PouLang::ST)
            .pou(QStringLiteral("PROGRAM USERLD VAR I1 : BF1; I2 : INT; GO : BOOL; Y : BOOL; END_VAR"), QString(),
                 vp::PouLang::LD);
    }};
    CLDPOU* ld = nullptr;

    FollowBench()
    {
        ld = qobject_cast<CLDPOU*>(t.pou(QStringLiteral("USERLD")));
        EXPECT_NE(ld, nullptr);
        QString error;
        const QStringList rungs{QStringLiteral("GO <BF1:I1 ~EN A | ~ENO Q> => Y"),
                                QStringLiteral("GO <BF1:I2 ~EN ~A | ~ENO ~Q> => Y")};
        if (ld)
            EXPECT_TRUE(rungtext::buildBody(ld, rungs, &error)) << error.toStdString();
    }
    CLDBox* box(int nth) const
    {
        return ld ? qobject_cast<CLDBox*>(rungtext::findElement(ld, LDBox, QStringLiteral("BF1"), nth)) : nullptr;
    }
    // The box's input pins, "~" before a hidden one.
    std::string inputs(int nth) const
    {
        QStringList out;
        if (const CLDBox* b = box(nth))
            for (const CLDInPin* pin : b->InPins())
                out << (pin->m_bShown ? QString() : QStringLiteral("~")) + pin->GetPinName();
        return out.join(' ').toStdString();
    }
};

}  // namespace

TEST(BoxFollow, ABlocksChangedInputsReachTheBoxesThatCallIt)
{
    FollowBench f;
    ASSERT_NE(f.box(0), nullptr);
    EXPECT_EQ(f.inputs(0), "~EN A");
    f.t.win->FollowDeclarations(f.t.b.station());
    CPOU* block = f.t.pou(QStringLiteral("BF1"));
    ASSERT_NE(block, nullptr);
    // As the block's variable table commits a new input.
    auto* b = new CBaseDB;
    b->SetName(QStringLiteral("B"));
    b->SetType(QStringLiteral("BOOL"));
    b->SetTypeID(0);
    ASSERT_TRUE(block->GetLocalVarContainer()->AddVar(b, vp::VarKind::Input));
    vp::decledit::announceLocalChange(block);
    EXPECT_EQ(f.inputs(0), "~EN A B");
}

TEST(BoxFollow, AnInstanceReDeclaredInTheProgramsGroupLaysOutItsBox)
{
    FollowBench f;
    ASSERT_NE(f.box(1), nullptr);
    EXPECT_EQ(f.inputs(1), "~EN ~A");
    f.t.win->FollowDeclarations(f.t.b.station());
    CGlobalVarContainer* group = CAppGlobalFunc::LookupGlobalVarContainer(QStringLiteral("USERLD"));
    ASSERT_NE(group, nullptr);
    int err = 0;
    CBaseDB* instance = CAppGlobalFunc::MakeVars(QStringLiteral("I2"), QStringLiteral("BF1"), err);
    ASSERT_NE(instance, nullptr) << err;
    ASSERT_TRUE(group->AddCommonVar(instance, true));
    vp::decledit::announceGroupChange(group, QStringLiteral("USERLD"), f.ld, {QStringLiteral("I2")});
    // An instance of the box's type with pins: a side that shows none shows
    // its flow pin.
    EXPECT_EQ(f.inputs(1), "EN ~A");
}

TEST(BoxFollow, AnImportThatOverwroteTheBlockRebuildsItsCalls)
{
    FollowBench f;
    ASSERT_NE(f.box(0), nullptr);
    QAction* command = f.t.win->GetActionMap().value(30400);
    ASSERT_NE(command, nullptr) << f.t.win->GetActionMap().size();
    auto* action = qobject_cast<CProjectAction*>(command);
    ASSERT_NE(action, nullptr);
    CTrgCfgInfo* target = CAppGlobalFunc::GetTrgCfgInfo();
    ASSERT_NE(target, nullptr);
    const quint16 limit = target->m_maxPOUs;
    target->m_maxPOUs = 1000;
    const QString p = f.t.path(QStringLiteral("BF1.xml"));
    QFile file(p);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(vp::local8::encode(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<pou>\r\n\t<name>BF1</name>\r\n\t<interface>\r\n"
        "<![CDATA[FUNCTION_BLOCK BF1\nVAR_INPUT A : BOOL; C : INT; END_VAR\nVAR_OUTPUT Q : BOOL; END_VAR]]>\r\n"
        "\t</interface>\r\n\t<st><![CDATA[Q := A;]]></st>\r\n</pou>\r\n")));
    file.close();
    f.t.ui.expectMessage(QStringLiteral("存在同名的POU BF1，确认覆盖吗？"), vp::ui::Ok);
    action->doImportSamplePro({p});
    target->m_maxPOUs = limit;
    EXPECT_EQ(f.t.ui.pending(), 0);
    ASSERT_NE(f.box(0), nullptr);
    EXPECT_EQ(f.inputs(0), "~EN A C");
    // The instances stay with the name, now the imported block's; the kept
    // block under its backup name has none.
    CBaseDB* instance = nullptr;
    ASSERT_TRUE(CAppGlobalFunc::LookupMonitorVar(QStringLiteral("USERLD.I1"), instance));
    EXPECT_EQ(instance->GetDisplayType(), QStringLiteral("BF1"));
}
