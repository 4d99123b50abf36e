/*
 * Provides the project, the full chart, the text and image dumps and the fixture that chart tests
 * build on. SfcTest pins options, printer resolution and font first, then builds the project and
 * prepares the chart of Main; teardown goes the opposite way. buildFullChart works on a POU
 * without a chart: it makes the elements, joins them to a tree and only then adds the child POUs
 * whose names the elements supply. describeTree and render turn the result into something a test
 * can compare.
 */
#include "SFCTestSupport.h"

#include <cfc/CCFCPOU.h>
#include <iectextedit/CSTPOU.h>
#include <ladder/CLDPOU.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CTrgCfgInfo.h>
#include <projdata/VarContainers.h>
#include <projdata/VpCodes.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>
#include <testsupport/ChartImage.h>

#include <QApplication>
#include <QGraphicsScene>
#include <QWidget>

#include <functional>

namespace sfctest {

// The builder is returned even when a declaration failed; the caller has to ask ok(), as SetUp
// does.
std::unique_ptr<vp::test::ProjectBuilder> buildProject()
{
    auto b = std::make_unique<vp::test::ProjectBuilder>();
    b->pou(QStringLiteral("PROGRAM Main VAR Start : BOOL; Stop : BOOL; Done : BOOL; Motor : BOOL; Count : INT; "
                          "Limit : TIME; END_VAR"),
           QString(), vp::PouLang::SFC)
        .pou(QStringLiteral("PROGRAM Tank VAR Start : BOOL; Stop : BOOL; Done : BOOL; Motor : BOOL; Count : INT; "
                            "END_VAR"),
             QString(), vp::PouLang::SFC)
        .pou(QStringLiteral("FUNCTION_BLOCK Seq VAR_INPUT Go : BOOL; END_VAR"), QString(), vp::PouLang::SFC)
        .pou(QStringLiteral("FUNCTION SeqFun : BOOL VAR_INPUT A : BOOL; END_VAR"), QString(), vp::PouLang::SFC);
    return b;
}

// Null when the POU of that name is not an SFC one.
CSFCPOU* sfcPou(vp::test::ProjectBuilder& project, const QString& name)
{
    return qobject_cast<CSFCPOU*>(project.pouNamed(name));
}

// --- the full chart ----------------------------------------------------------------------------

namespace {

// A child in another language, or a null one, is left as it is.
void setStText(CPOU* child, const QString& text)
{
    if (auto* st = qobject_cast<CSTPOU*>(child))
        st->setSTCode(text);
}

// Takes the full name with the POU in front, such as "Tank.Mix"; null when there is no such child.
CPOU* child(CSFCPOU* pou, const QString& name)
{
    CPOU* found = nullptr;
    pou->GetActionPOU(name, found);
    return found;
}

}  // namespace

void buildFullChart(CSFCPOU* pou)
{
    const QString p = pou->GetPOUName() + QLatin1Char('.');
    Chart c(pou);
    CSFCInitStep* init = c.initStep(QStringLiteral("Init"));
    init->SetComment(QStringLiteral("开始: wait for start"));
    init->SetMinTime(QStringLiteral("T#2s"));
    init->SetMaxTime(QStringLiteral("T#10s"));
    // The rows write FILLTANK while the child added below is called FillTank.
    c.action(init, QStringLiteral("N"), QStringLiteral("FILLTANK"));
    c.action(init, QStringLiteral("R"), QStringLiteral("Motor"));
    CSFCTransition* start = c.trans(QStringLiteral("Start AND NOT Stop"));

    CSFCTransition* viaPou = c.trans(QStringLiteral("TankFull"));
    // The condition now lives in a child POU, added below; "TankFull" remains as the transition's
    // text.
    viaPou->SetTransPOU(true);
    CSFCStep* fill = c.step(QStringLiteral("Fill"));
    fill->SetEntryAction(true);
    fill->SetExitAction(true);
    fill->SetStepAction(true);
    fill->SetMinTime(QStringLiteral("T#1s"));
    c.action(fill, QStringLiteral("S"), QStringLiteral("FILLTANK"));
    // Qualifier and time travel in one string, parted by a space.
    c.action(fill, QStringLiteral("L T#5s"), QStringLiteral("Drain"));
    c.action(fill, QStringLiteral("D T#1s"), QStringLiteral("Mix"));
    CSFCTransition* filled = c.trans(QStringLiteral("Done"));
    CSFCTransition* other = c.trans(QStringLiteral("Stop"));
    CSFCStep* drain = c.step(QStringLiteral("Drain"));
    drain->SetComment(QStringLiteral("empties the tank"));
    c.action(drain, QStringLiteral("P"), QStringLiteral("Drain"));
    c.action(drain, QStringLiteral("P0"), QStringLiteral("Mix"));
    c.action(drain, QStringLiteral("P1"), QStringLiteral("FILLTANK"));
    CSFCTransition* drained = c.trans(QStringLiteral("TRUE"));
    CSFCJump* toInit = c.jump(QStringLiteral("Init"));
    CSFCTransition* abort = c.trans(QStringLiteral("Count > 10"));
    // The target is plain text, so the jump can be made before the block labelled Par exists.
    CSFCJump* toPar = c.jump(QStringLiteral("Par"));
    // Only the first branch ends in a transition and runs on to Mix; the other two leave by jumps,
    // one back to Init and one to Par.
    CSFCLogicBlock* alternative =
        c.diverge(SFCBlockKind::Alternative, {c.seq({viaPou, fill, filled}), c.seq({other, drain, drained, toInit}),
                                              c.seq({abort, toPar})});

    CSFCStep* mix = c.step(QStringLiteral("Mix"));
    c.action(mix, QStringLiteral("SD T#3s"), QStringLiteral("Mix"));
    c.action(mix, QStringLiteral("DS T#2s"), QStringLiteral("Drain"));
    c.action(mix, QStringLiteral("SL T#4s"), QStringLiteral("FILLTANK"));
    CSFCTransition* go = c.trans(QStringLiteral("Count >= 3"));
    CSFCStep* heat = c.step(QStringLiteral("Heat"));
    heat->SetMaxTime(QStringLiteral("T#1m"));
    CSFCTransition* hot = c.trans(QStringLiteral("Done"));
    CSFCStep* hold = c.step(QStringLiteral("Hold"));
    CSFCStep* stir = c.step(QStringLiteral("Stir"));
    CSFCLogicBlock* parallel =
        c.diverge(SFCBlockKind::Parallel, {c.seq({heat, hot, hold}), c.lone(stir)}, QStringLiteral("Par"));
    CSFCTransition* finished = c.trans(QStringLiteral("Stop"));
    CSFCJump* again = c.jump(QStringLiteral("Init"));
    c.root({init, start, alternative, mix, go, parallel, finished, again});

    // The children: named actions in ST, LD and CFC; the entry, exit and
    // own action of Fill; the condition of TankFull.
    pou->AddPOU(vp::PouType::Action, p + QStringLiteral("FillTank"), vp::PouLang::ST);
    // The text can only be set after AddPOU, since child() looks the POU up by name.
    setStText(child(pou, p + QStringLiteral("FillTank")), QStringLiteral("Count := Count + 1;"));
    pou->AddPOU(vp::PouType::Action, p + QStringLiteral("Drain"), vp::PouLang::LD);
    pou->AddPOU(vp::PouType::Action, p + QStringLiteral("Mix"), vp::PouLang::CFC);
    // Fill supplies the names of its own action POUs, so flags, step name and children stay in
    // agreement; viaPou does the same for its condition.
    pou->AddPOU(vp::PouType::Action, fill->GetEntryActionPOUName(pou), vp::PouLang::ST);
    setStText(child(pou, fill->GetEntryActionPOUName(pou)), QStringLiteral("Done := FALSE;"));
    pou->AddPOU(vp::PouType::Action, fill->GetExitActionPOUName(pou), vp::PouLang::CFC);
    pou->AddPOU(vp::PouType::Action, fill->GetStepActionPOUName(pou), vp::PouLang::LD);
    pou->AddPOU(vp::PouType::Transition, viaPou->GetTransPOUName(pou), vp::PouLang::ST);
    setStText(child(pou, viaPou->GetTransPOUName(pou)), QStringLiteral("TRANS := Count > 5;"));
    *pou->GetConstActionArray() << QStringLiteral("Motor") << QStringLiteral("Pump");
    // Runs after the last AddPOU, so that every child gets its show name.
    pou->UpdateChildPOUShowName();
    // Comes last, so that the building above does not leave the POU marked as changed.
    pou->SetPOUChanged(false);
}

QString describeTree(const CSFCFlow* flow)
{
    QString out;
    auto rect = [](const QRectF& r) { return QStringLiteral("(%1,%2,%3,%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); };
    auto point = [](const QPoint& p) { return QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y()); };
    auto element = [&](const CSFCElement* e) {
        QString name;
        // An initial step is a step as well and takes this branch; the class name printed below
        // tells the two apart.
        if (auto* s = qobject_cast<const CSFCStep*>(e))
            name = s->GetStepName() + QStringLiteral(" blocks=%1").arg(s->GetActionBlockList()->size());
        else if (auto* t = qobject_cast<const CSFCTransition*>(e))
            name = t->GetTransText() + (t->HasTransPOU() ? QStringLiteral(" pou") : QString());
        else if (auto* j = qobject_cast<const CSFCJump*>(e))
            name = QStringLiteral("->") + j->GetTarget();
        // Name and rectangle are filled in by one call, so a percent sign in a condition text
        // cannot swallow the rectangle.
        return QStringLiteral("%1#%2 %3 %4 inFlow=%5")
            .arg(QString::fromLatin1(e->metaObject()->className()))
            .arg(e->GetID())
            .arg(name, rect(e->GetRect()))
            .arg(e->IsInFlow());
    };
    // Declared ahead of walkBlock, which captures it by reference; it is assigned before the first
    // call, and from then on the two call each other down the tree.
    std::function<void(const CSFCFlow*, int)> walkFlow;
    std::function<void(const CSFCLogicBlock*, int)> walkBlock = [&](const CSFCLogicBlock* b, int depth) {
        out += QString(depth * 2, QLatin1Char(' ')) +
               QStringLiteral("block kind=%1 label=%2 %3 %4 %5\n")
                   .arg(b->GetKind())
                   .arg(b->GetLabel(), rect(b->GetRect()), point(b->GetTopPoint()), point(b->GetBottomPoint()));
        // The element is indented like the children of its owner: in a block at depth 3 the block
        // line has 6 spaces, the element and the flows 8.
        if (b->GetElement())
            out += QString(depth * 2 + 2, QLatin1Char(' ')) + element(b->GetElement()) + QLatin1Char('\n');
        for (const CSFCFlow* f : *b->GetFlowList())
            walkFlow(f, depth + 1);
    };
    walkFlow = [&](const CSFCFlow* f, int depth) {
        out += QString(depth * 2, QLatin1Char(' ')) +
               QStringLiteral("flow %1 %2 %3\n").arg(rect(f->GetRect()), point(f->GetTopPoint()), point(f->GetBottomPoint()));
        if (f->GetElement())
            out += QString(depth * 2 + 2, QLatin1Char(' ')) + element(f->GetElement()) + QLatin1Char('\n');
        for (const CSFCLogicBlock* b : *f->GetBlockList())
            walkBlock(b, depth + 1);
    };
    walkFlow(flow, 0);
    return out;
}

QImage render(CSFCPOU* pou, const QRect& area)
{
    return vp::test::renderScene(
        [pou](QGraphicsScene* scene) {
            // The POU must know its scene before the flow is added to it; the last lambda takes
            // the scene away again.
            pou->SetSFCScene(scene);
            pou->AddSFCFlowToScene();
        },
        area, [pou]() { pou->SetSFCScene(nullptr); });
}

// --- environment -------------------------------------------------------------------------------

namespace {

// There is room for one font only: a second pin without a release would save the pinned font over
// the original.
tagFont g_savedFont;

}  // namespace

void pinEnvironment()
{
    auto* options = new COptionsInfo;
    CGlobalFunc::SetOptionsInfo(options);
    // Set before the printer instance is dropped, so that the next one made finds the 96 dpi.
    qputenv("VP_PRINTER_DPI", "96");
    CGlobalFunc::ReleasePrinterInstance();
    // Must be read before SetViewFont replaces it.
    g_savedFont = CAppGlobalFunc::GetViewFont();
    tagFont font;
    font.face = QStringLiteral("DejaVu Sans");
    font.size = 10;
    font.weight = 400;
    CAppGlobalFunc::SetViewFont(font);
}

void releaseEnvironment()
{
    CAppGlobalFunc::SetViewFont(g_savedFont);
    // Drops the printer made under the pinned resolution, so it does not leak into the next test.
    CGlobalFunc::ReleasePrinterInstance();
    qunsetenv("VP_PRINTER_DPI");
    CGlobalFunc::SetOptionsInfo(nullptr);
    // Pinning does not touch this flag; it is cleared here for tests that went online.
    CAppGlobalFunc::SetOnlineProjectFlag(0);
}

void SfcTest::SetUp()
{
    // Stands before the first assertion: googletest runs TearDown even after a failed SetUp, and
    // the release there needs a font saved by this call.
    pinEnvironment();
    project = buildProject();
    ASSERT_TRUE(project->ok()) << project->errors().join('\n').toStdString();
    pou = sfcPou(*project, QStringLiteral("Main"));
    ASSERT_NE(pou, nullptr);
    // The initial chart has to exist before OnInitialUpdate sets up font and page for it.
    pou->InitializePOU();
    pou->OnInitialUpdate();
}

void SfcTest::TearDown()
{
    // The project goes while the options still exist; pou points into it and is invalid from here
    // on.
    project.reset();
    releaseEnvironment();
}

void leaveField(QWidget* field, QWidget* next)
{
    // Qt delivers focus changes only within the active window; otherwise setFocus is merely
    // remembered and the field would never see its focus leave.
    QApplication::setActiveWindow(field->window());
    field->setFocus();
    next->setFocus();
}

}  // namespace sfctest
