// The sample chart SEQ end to end: saved as a project file, opened again,
// compiled by the project compile, downloaded to the real SoftPlcHost on
// 127.0.0.1 through the online layer and stepped cycle by cycle; the step
// variables are read at the places the downloaded symbol file gives them.
// A debug compile halts at a breakpoint inside the action FillAct.
// The online fixture first: the simulator headers it includes use names
// that Qt's keyword macros would replace.
#include "StOnlineFixture.h"

#include "SFCTestSupport.h"
#include <samplebuild/SeqSample.h>

#include <sfc/CSFCEditorWin.h>
#include <sfc/CSFCModifyTextEdit.h>
#include <sfc/CSFCView.h>
#include <sfc/SFCActionBlock.h>
#include <sfc/SFCStep.h>
#include <sfc/SFCTransition.h>

#include <plcvm/isa/SymbolFile.h>
#include <projdata/CAppGlobalFunc.h>
#include <sharedinfo/CDlgWriteVar.h>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>
#include <testsupport/ChartImage.h>
#include <testsupport/Screenshot.h>
#include <testsupport/ScriptedUiHost.h>
#include <serialize/ProjectFile.h>

#include <QApplication>
#include <QHelpEvent>
#include <QFile>
#include <QHash>
#include <QScrollBar>
#include <QSet>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

#include <algorithm>
#include <memory>

namespace {

// The chart's transition whose condition text is `text`; null when there is none.
CSFCTransition* transitionWithText(CSFCPOU* pou, const QString& text)
{
    CSFCTransition* found = nullptr;
    for (CSFCElement* e : pou->GetElementMap())
        if (auto* t = qobject_cast<CSFCTransition*>(e))
            if (t->GetTransText() == text)
                found = t;
    return found;
}

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

struct SymbolPlace {
    quint16 area = 0;
    quint32 offset = 0;
    quint32 size = 0;  // 0: one bit, the offset counts bits
};

class SeqOnline : public sttest::StOnline {
protected:
    void SetUp() override
    {
        sttest::StOnline::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(libs.AddLib({CSFCPOU::SFCLibraryFileName()}));
    }
    void TearDown() override
    {
        COnlineContainer::SetAddressBuilder({});
        watched.clear();
        for (CPOU* p : st()->POUs().InOrder())
            for (CPOU* child : p->GetChildPOUMap().InOrder())
                child->ClearXcgSymbolMaps();
        sttest::StOnline::TearDown();
    }

    // The sample chart SEQ in program SEQ, run by task T1 (10 ms).
    void defineSeq()
    {
        builder.pou(q(samplebuild::kSeqDeclaration), QString(), vp::PouLang::SFC);
        ASSERT_TRUE(builder.ok()) << builder.errors().join('\n').toStdString();
        QString why;
        ASSERT_TRUE(samplebuild::buildSeqSample(sfctest::sfcPou(builder, q("SEQ")), &why)) << why.toStdString();
        builder.task(q("T1"), vp::TaskType::Cyclic, 10000, {q("SEQ")});
        ASSERT_TRUE(builder.ok()) << builder.errors().join('\n').toStdString();
    }

    // Saved with the project file and opened again into the station: what
    // is compiled afterwards is what was read.
    void saveAndReopen()
    {
        const QString path = dir.filePath(q("Demo.vpk"));
        const vp::ProjectFile::Result written = vp::ProjectFile::write(path, *st());
        ASSERT_TRUE(written.ok()) << written.detail.toStdString();
        saveAndReopenFrom(path, true);
    }
    void saveAndReopenFrom(const QString& path, bool withActions = false)
    {
        const vp::ProjectFile::Result read = vp::ProjectFile::read(path, *st());
        ASSERT_TRUE(read.ok()) << read.detail.toStdString();
        st()->SetBaseCplContainer(&cpl);
        st()->SetBaseLibContainer(&libs);
        st()->SetBaseOnlineContainer(c);
        // As the workbench opens a project: its libraries are loaded into
        // the station read.
        libs.ClosePrj();
        libs.InitContainer(0, {}, 0);
        ASSERT_TRUE(libs.AddLib({q("Standard.vlk"), CSFCPOU::SFCLibraryFileName()}));
        auto* seq = sfctest::sfcPou(builder, q("SEQ"));
        ASSERT_NE(seq, nullptr);
        CPOU* fillAct = nullptr;
        if (withActions)
            ASSERT_TRUE(seq->GetActionPOU(q("SEQ.FillAct"), fillAct)) << "the action came back with the chart";
        useSimulatorPort();
    }

    // Variables named by the downloaded symbol file ("SEQ.FILL.X") are read
    // at the area and offset it gives them; everything else at its place in
    // the data layout.
    void useSymbolFile()
    {
        plc::isa::SymbolFile sdb;
        std::string error;
        const QByteArray bytes = cpl.LastSymbolFile();
        ASSERT_TRUE(plc::isa::readSymbolFile(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                             size_t(bytes.size()), sdb, &error))
            << error;
        places.clear();
        for (const plc::isa::SdbVariable& v : sdb.variables) {
            ASSERT_LT(v.type, sdb.types.size()) << v.name;
            places.insert(QString::fromStdString(v.name).toUpper(),
                          {v.area, v.offset, sdb.types.at(v.type).valueSize});
        }
        COnlineContainer::SetAddressBuilder([this](CBaseDB* var, vp::online::VarAddress& out, QString& why) {
            const auto at = places.constFind(var->GetName().toUpper());
            if (at == places.constEnd())
                return vp::online::layoutAddress(var, out, why);
            out.descriptor = vp::online::dataAreaDescriptor(at->area, at->offset, at->size);
            out.forceMark = vp::online::dataAreaDescriptor(6, at->offset, at->size ? 1 : 0);
            out.size = at->size ? int(at->size) : 1;
            return true;
        });
    }
    // A variable of the symbol file, watched.
    CBaseDB* symbol(const char* name, const char* type, qint8 typeId)
    {
        EXPECT_TRUE(places.contains(q(name).toUpper())) << name << " is not in the symbol file";
        watched.push_back(std::make_unique<CBaseDB>(q(name), q(type), typeId));
        CBaseDB* v = watched.back().get();
        watch(v);
        return v;
    }

    QHash<QString, SymbolPlace> places;
    std::vector<std::unique_ptr<CBaseDB>> watched;
};

}  // namespace

// Fill and Heat start together once Start is written; Level rises by one
// per cycle while Fill is active, LampAct (stored) counts from Fill's
// activation until Drain resets it; Drain follows once Level >= 5 and Heat
// has held for 50 ms; InitStep returns after Start falls.
TEST_F(SeqOnline, SampleRunsInTheSimulatorAfterSaveAndReopen)
{
    ASSERT_NO_FATAL_FAILURE(defineSeq());
    ASSERT_NO_FATAL_FAILURE(saveAndReopen());
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
    ASSERT_NO_FATAL_FAILURE(useSymbolFile());
    CBaseDB* initX = symbol("SEQ.INITSTEP.X", "BOOL", vp::TypeId::Bool);
    CBaseDB* fillX = symbol("SEQ.FILL.X", "BOOL", vp::TypeId::Bool);
    CBaseDB* heatX = symbol("SEQ.HEAT.X", "BOOL", vp::TypeId::Bool);
    CBaseDB* heatT = symbol("SEQ.HEAT.T", "TIME", vp::TypeId::Time);
    CBaseDB* drainX = symbol("SEQ.DRAIN.X", "BOOL", vp::TypeId::Bool);
    watch({q("SEQ.Start"), q("SEQ.Level"), q("SEQ.Lamps")});
    ASSERT_NO_FATAL_FAILURE(simulateMemoryDownload());

    QStringList lines;
    for (int k = 1; k <= 11; ++k) {
        if (k == 3 || k == 10) {
            ASSERT_TRUE(c->PrepareWriteValue(var(q("SEQ.Start")), k == 3 ? q("TRUE") : q("FALSE")));
            ASSERT_TRUE(c->WriteVars(true, false)) << sim.process.log();
        }
        ASSERT_EQ(stepCycles(1), 1) << sim.process.log();
        ASSERT_TRUE(c->RefreshOnlineValues()) << sim.process.log();
        lines << q("%1: Init=%2 Fill=%3 Heat=%4 Heat.t=%5 Drain=%6 Level=%7 Lamps=%8")
                     .arg(k)
                     .arg(initX->GetOnlineValue(), fillX->GetOnlineValue(), heatX->GetOnlineValue(),
                          heatT->GetOnlineValue(), drainX->GetOnlineValue(), var(q("SEQ.Level"))->GetOnlineValue(),
                          var(q("SEQ.Lamps"))->GetOnlineValue());
    }
    EXPECT_EQ(lines.join('\n'),
              q("1: Init=TRUE Fill=FALSE Heat=FALSE Heat.t=T#0ms Drain=FALSE Level=0 Lamps=0\n"
                "2: Init=TRUE Fill=FALSE Heat=FALSE Heat.t=T#0ms Drain=FALSE Level=0 Lamps=0\n"
                "3: Init=FALSE Fill=TRUE Heat=TRUE Heat.t=T#0ms Drain=FALSE Level=1 Lamps=1\n"
                "4: Init=FALSE Fill=TRUE Heat=TRUE Heat.t=T#10ms Drain=FALSE Level=2 Lamps=2\n"
                "5: Init=FALSE Fill=TRUE Heat=TRUE Heat.t=T#20ms Drain=FALSE Level=3 Lamps=3\n"
                "6: Init=FALSE Fill=TRUE Heat=TRUE Heat.t=T#30ms Drain=FALSE Level=4 Lamps=4\n"
                "7: Init=FALSE Fill=TRUE Heat=TRUE Heat.t=T#40ms Drain=FALSE Level=5 Lamps=5\n"
                "8: Init=FALSE Fill=FALSE Heat=FALSE Heat.t=T#0ms Drain=TRUE Level=5 Lamps=5\n"
                "9: Init=FALSE Fill=FALSE Heat=FALSE Heat.t=T#0ms Drain=TRUE Level=5 Lamps=5\n"
                "10: Init=TRUE Fill=FALSE Heat=FALSE Heat.t=T#0ms Drain=FALSE Level=5 Lamps=5\n"
                "11: Init=TRUE Fill=FALSE Heat=FALSE Heat.t=T#0ms Drain=FALSE Level=5 Lamps=5"))
        << sim.process.log();
    c->GoOffline();
}

// A debug compile: a breakpoint on FillAct's line halts inside the action
// once Fill is active, the call stack SEQ -> SEQ.FILLACT; Level has not yet
// risen in that cycle.
TEST_F(SeqOnline, BreakpointInFillActHaltsInsideTheAction)
{
    ASSERT_NO_FATAL_FAILURE(defineSeq());
    ASSERT_NO_FATAL_FAILURE(saveAndReopen());
    ASSERT_TRUE(compile(true)) << errors.join('\n').toStdString();
    ASSERT_TRUE(st()->UserBPs().AddUserBreakPoint(q("SEQ.FILLACT"), 1));
    watch({q("SEQ.Start"), q("SEQ.Level")});
    ASSERT_NO_FATAL_FAILURE(simulateMemoryDownload());
    ASSERT_TRUE(c->PrepareWriteValue(var(q("SEQ.Start")), q("TRUE")));
    ASSERT_TRUE(c->WriteVars(true, false)) << sim.process.log();
    ASSERT_TRUE(c->RunController());
    ASSERT_TRUE(haltedAt(q("SEQ.FILLACT"), 1)) << where() << sim.process.log();
    const QList<tagCallStackEntry>& stack = CAppGlobalFunc::GetCallStackEntries();
    ASSERT_EQ(stack.size(), 2) << where();
    EXPECT_EQ(stack.at(0).pouName.toUpper(), q("SEQ.FILLACT")) << where();
    EXPECT_EQ(stack.at(0).line, 1) << where();
    EXPECT_EQ(stack.at(1).pouName.toUpper(), q("SEQ")) << where();
    EXPECT_EQ(value(q("SEQ.Level")), q("0")) << "halted before the action's first statement";

    const tagDebugBPRecord none{};
    ASSERT_TRUE(c->SendDebugCommand(vp::DebugStep::RunToBreakpoint, none));
    ASSERT_TRUE(haltedAt(q("SEQ.FILLACT"), 1)) << where();
    EXPECT_EQ(value(q("SEQ.Level")), q("1")) << "one run per cycle";

    c->BreakPointCommand(vp::BreakPointCommand::DeleteAll, 0);
    ASSERT_TRUE(c->SendDebugCommand(vp::DebugStep::RunToBreakpoint, none));
    EXPECT_TRUE(linktest::waitFor([&] { return number(q("SEQ.Level")) >= 5; })) << where();
    c->GoOffline();
}

// Online, only what the view shows is monitored: a collection registers the
// variables of the elements in the visible part (a step's flag, its time
// variable when it has a time, its action rows' outputs; a transition's
// condition) and releases what the previous collection registered; offline
// a collection only releases.
TEST_F(SeqOnline, CollectOnlineVarsRegistersWhatIsVisibleAndReleasesOffline)
{
    ASSERT_NO_FATAL_FAILURE(defineSeq());
    ASSERT_NO_FATAL_FAILURE(saveAndReopen());
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
    watch({q("SEQ.Start")});
    ASSERT_NO_FATAL_FAILURE(simulateMemoryDownload());
    auto* seq = sfctest::sfcPou(builder, q("SEQ"));
    ASSERT_NE(seq, nullptr);
    ASSERT_TRUE(seq->CanBeOnLine()) << "the compile left SEQ unchanged";
    ASSERT_TRUE(seq->IsShownOnline());
    seq->OnInitialUpdate();
    seq->UpdatePOU();
    seq->FindVar();
    CSFCStep* init = seq->GetStepElement(q("InitStep"));
    CSFCStep* fill = seq->GetStepElement(q("Fill"));
    CSFCStep* heat = seq->GetStepElement(q("Heat"));
    ASSERT_TRUE(init && fill && heat);
    CSFCTransition* start = transitionWithText(seq, q("Start"));
    ASSERT_NE(start, nullptr);
    CBaseDB* initX = init->GetActiveVar(seq);
    CBaseDB* fillX = fill->GetActiveVar(seq);
    CBaseDB* heatX = heat->GetActiveVar(seq);
    CBaseDB* heatT = heat->GetTimeVar(seq);
    CBaseDB* fillT = fill->GetTimeVar(seq);
    CBaseDB* fillAct = fill->GetActionBlockList()->at(0)->GetActionControlOutput(seq);
    CBaseDB* lampAct = fill->GetActionBlockList()->at(1)->GetActionControlOutput(seq);
    CBaseDB* startVar = start->GetOnLineCondVar(seq);
    ASSERT_TRUE(initX && fillX && heatX && heatT && fillT && fillAct && lampAct && startVar);
    // Start is watched besides (its count is compared with what it had).
    const QList<CBaseDB*> all{initX, fillX, heatX, heatT, fillT, fillAct, lampAct};
    const auto registered = [&]() {
        QList<CBaseDB*> out;
        for (CBaseDB* v : all)
            if (v->GetOnlineRefNum() > 0)
                out << v;
        return out;
    };
    // Only the initial step and its transition in sight.
    const int before = startVar->GetOnlineRefNum();
    seq->CollectOnlineVars(init->GetRect().united(start->GetRect()));
    EXPECT_EQ(initX->GetOnlineRefNum(), 1);
    EXPECT_EQ(startVar->GetOnlineRefNum(), before + 1) << "the condition variable";
    EXPECT_EQ(fillX->GetOnlineRefNum(), 0);
    // Fill and Heat in sight: the first collection's registrations go.
    seq->CollectOnlineVars(fill->GetRect().united(heat->GetRect()));
    EXPECT_EQ(initX->GetOnlineRefNum(), 0);
    EXPECT_EQ(startVar->GetOnlineRefNum(), before);
    EXPECT_EQ(registered(), (QList<CBaseDB*>{fillX, heatX, heatT, fillAct, lampAct}))
        << "Fill has no time: its time variable is not monitored";
    // The same part again: registered once, not twice.
    seq->CollectOnlineVars(fill->GetRect().united(heat->GetRect()));
    EXPECT_EQ(fillX->GetOnlineRefNum(), 1);
    // Without a view the collection from the view does nothing.
    seq->CollectOnlineVars();
    EXPECT_EQ(fillX->GetOnlineRefNum(), 1);
    // Offline: released.
    c->GoOffline();
    ASSERT_FALSE(seq->IsShownOnline());
    seq->CollectOnlineVars(seq->GetSFCFlow()->GetRect());
    EXPECT_TRUE(registered().isEmpty());
    EXPECT_EQ(startVar->GetOnlineRefNum(), before);
    EXPECT_EQ(fillX->GetOnlineRefNum(), 0);
}

// The chart's real view: scrolling it online registers exactly the
// variables of the elements it then shows, and releases the others.
TEST_F(SeqOnline, ScrollingTheViewRegistersExactlyTheVisibleVariables)
{
    ASSERT_NO_FATAL_FAILURE(defineSeq());
    ASSERT_NO_FATAL_FAILURE(saveAndReopen());
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
    ASSERT_NO_FATAL_FAILURE(simulateMemoryDownload());
    auto* seq = sfctest::sfcPou(builder, q("SEQ"));
    ASSERT_NE(seq, nullptr);
    ASSERT_TRUE(seq->CanBeOnLine()) << "the compile left SEQ unchanged";
    ASSERT_TRUE(seq->IsShownOnline());
    seq->FindVar();
    // Every step's and transition's variables, with the element showing them.
    QList<QPair<CSFCElement*, CBaseDB*>> vars;
    for (CSFCElement* e : seq->GetElementMap()) {
        if (auto* step = qobject_cast<CSFCStep*>(e)) {
            vars.append({e, step->GetActiveVar(seq)});
            if (!step->GetMinTime().trimmed().isEmpty() || !step->GetMaxTime().trimmed().isEmpty())
                vars.append({e, step->GetTimeVar(seq)});
            for (CSFCActionBlock* block : *step->GetActionBlockList())
                vars.append({e, block->GetActionControlOutput(seq)});
        } else if (auto* t = qobject_cast<CSFCTransition*>(e)) {
            if (CBaseDB* cond = t->GetOnLineCondVar(seq))
                vars.append({e, cond});
        }
    }
    for (const auto& v : vars)
        ASSERT_NE(v.second, nullptr);
    QHash<CBaseDB*, int> base;
    for (const auto& v : vars)
        base[v.second] = v.second->GetOnlineRefNum();
    // The view collects what it shows from its set-up on; each collection
    // releases the one before.
    auto view = std::make_unique<CSFCView>(seq);
    const auto check = [&](const char* where) {
        SCOPED_TRACE(where);
        const QRectF visible = view->visibleRect();
        QHash<CBaseDB*, int> expected = base;
        QSet<CBaseDB*> seen;
        for (const auto& v : vars)
            if (v.first->GetRect().intersects(visible) && !seen.contains(v.second)) {
                seen.insert(v.second);
                ++expected[v.second];
            }
        int shown = 0;
        for (const auto& v : vars) {
            EXPECT_EQ(v.second->GetOnlineRefNum(), expected.value(v.second))
                << v.second->GetName().toStdString();
            shown += seen.contains(v.second) ? 1 : 0;
        }
        return shown;
    };
    // A view too small for the chart: the top first, then the lowest part.
    view->resize(260, 120);
    view->show();
    QApplication::processEvents();
    QScrollBar* bar = view->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the chart is taller than the view";
    bar->setValue(0);
    view->horizontalScrollBar()->setValue(1);
    view->horizontalScrollBar()->setValue(0);
    const int atTop = check("top");
    EXPECT_GT(atTop, 0);
    EXPECT_GT(seq->GetStepElement(q("InitStep"))->GetActiveVar(seq)->GetOnlineRefNum(), 0);
    // The lowest element with variables at the top of the view.
    CSFCElement* lowest = nullptr;
    for (const auto& v : vars)
        if (!lowest || v.first->GetRect().top() > lowest->GetRect().top())
            lowest = v.first;
    ASSERT_NE(lowest, nullptr);
    bar->setValue(qMin(bar->maximum(), int(lowest->GetRect().top()) - 10));
    ASSERT_GT(bar->value(), int(seq->GetStepElement(q("InitStep"))->GetRect().bottom()));
    const int atBottom = check("bottom");
    EXPECT_GT(atBottom, 0);
    // What the view shows now is read by the container from the next cycle
    // on: no table holds the steps' variables.
    ASSERT_TRUE(c->RefreshOnlineValues());
    for (const auto& v : vars)
        if (v.first->GetRect().intersects(view->visibleRect()))
            EXPECT_FALSE(v.second->GetOnlineValue().isEmpty()) << v.second->GetName().toStdString() << " is read";
    EXPECT_EQ(seq->GetStepElement(q("InitStep"))->GetActiveVar(seq)->GetOnlineRefNum(),
              base.value(seq->GetStepElement(q("InitStep"))->GetActiveVar(seq)))
        << "the initial step went out of sight";
    vp::test::saveScreenshot(view.get(), q("sfc_OnlineViewScrolledToTheBottom"));
    view.reset();
}

// The editor window on SEQ while the simulator runs it: a double click on
// the transition Start writes TRUE through the write dialog; after the next
// cycle Fill's and Heat's boxes are filled with the energy colour and
// InitStep's is not.
TEST_F(SeqOnline, TheEditorWindowShowsTheActiveStepsAfterStartIsWritten)
{
    const QColor energy(0, 200, 200);
    CGlobalFunc::GetOptionsInfo()->SetColour(vp::options::ClrEnergyStream, energy);
    ASSERT_NO_FATAL_FAILURE(defineSeq());
    ASSERT_NO_FATAL_FAILURE(saveAndReopen());
    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
    ASSERT_NO_FATAL_FAILURE(simulateMemoryDownload());
    auto* seq = sfctest::sfcPou(builder, q("SEQ"));
    ASSERT_NE(seq, nullptr);
    ASSERT_TRUE(seq->CanBeOnLine()) << "the compile left SEQ unchanged";
    ASSERT_TRUE(seq->IsShownOnline());
    vp::test::ScriptedUiHost ui;
    auto win = std::make_unique<CSFCEditorWin>(seq);
    win->resize(900, 900);
    win->show();
    QApplication::processEvents();
    win->setInactiveView(true);
    win->showRTValueField(true);
    CSFCView* view = win->getSFCView();
    ASSERT_NE(view, nullptr);
    CSFCStep* init = seq->GetStepElement(q("InitStep"));
    CSFCStep* fill = seq->GetStepElement(q("Fill"));
    CSFCStep* heat = seq->GetStepElement(q("Heat"));
    ASSERT_TRUE(init && fill && heat);
    CSFCTransition* start = transitionWithText(seq, q("Start"));
    ASSERT_NE(start, nullptr);
    const auto shot = [&]() {
        ASSERT_TRUE(c->RefreshOnlineValues()) << sim.process.log();
        win->refreshRtValue();
        QApplication::processEvents();
    };
    const auto box = [&](CSFCStep* s) {
        return view->mapFromScene(s->GetStepRect()).boundingRect().adjusted(4, 4, -4, -4);
    };
    const auto filled = [&](const QImage& image, CSFCStep* s) {
        const QRect r = box(s);
        return vp::test::countColour(image.copy(r), energy) > r.width() * r.height() / 2;
    };
    // LampAct, stored by Fill, lights its row in Fill's action table.
    CSFCActionBlock* lamp = nullptr;
    for (CSFCActionBlock* row : *fill->GetActionBlockList())
        if (row->GetActionName().compare(q("LampAct"), Qt::CaseInsensitive) == 0)
            lamp = row;
    ASSERT_NE(lamp, nullptr);
    const auto lit = [&](const QImage& image) {
        const QRect r = view->mapFromScene(lamp->GetActionNameRect()).boundingRect().adjusted(2, 2, -2, -2);
        return vp::test::countColour(image.copy(r), energy) > r.width() * r.height() / 3;
    };
    ASSERT_EQ(stepCycles(1), 1) << sim.process.log();
    ASSERT_NO_FATAL_FAILURE(shot());
    QImage image = view->viewport()->grab().toImage();
    EXPECT_TRUE(filled(image, init)) << "the initial step is active before Start";
    EXPECT_FALSE(filled(image, fill));
    EXPECT_FALSE(filled(image, heat));
    EXPECT_FALSE(lit(image)) << "LampAct is not stored yet";

    // The double click on the transition writes Start.
    const QPoint at = view->mapFromScene(start->GetRect().center());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    ui.expectDialog(q("CDlgWriteVar"), [](QDialog* d) {
        auto* w = static_cast<CDlgWriteVar*>(d);
        w->setValue(QStringLiteral("TRUE"));
        vp::test::saveScreenshot(d, QStringLiteral("sfc_SeqOnlineWriteStart"));
        w->writeButton()->click();
        return int(d->result());
    });
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QApplication::processEvents();
    EXPECT_EQ(ui.pending(), 0) << "the write dialog was offered";
    ASSERT_EQ(stepCycles(1), 1) << sim.process.log();
    ASSERT_NO_FATAL_FAILURE(shot());
    EXPECT_EQ(value(q("SEQ.Start")), q("TRUE")) << "the double click wrote Start";
    image = view->viewport()->grab().toImage();
    vp::test::saveImage(image, q("sfc_SeqOnlineFillAndHeatActive"));
    EXPECT_FALSE(filled(image, init));
    EXPECT_TRUE(filled(image, fill));
    EXPECT_TRUE(filled(image, heat));
    EXPECT_TRUE(lit(image)) << "LampAct is stored while Fill runs";

    // Two cycles on: LampAct still stored, Heat's tip tells how long it runs.
    ASSERT_EQ(stepCycles(2), 2) << sim.process.log();
    ASSERT_NO_FATAL_FAILURE(shot());
    image = view->viewport()->grab().toImage();
    EXPECT_TRUE(filled(image, heat));
    EXPECT_TRUE(lit(image));
    CBaseDB* heatTime = heat->GetTimeVar(seq);
    ASSERT_NE(heatTime, nullptr);
    const QString runTime = heatTime->GetOnlineValue();
    EXPECT_TRUE(runTime.startsWith(q("T#"))) << runTime.toStdString();
    const QRectF body = heat->GetStepRect();
    const QPoint inBody = view->mapFromScene(QPointF(body.left() + 3, body.bottom() - 3));
    ASSERT_FALSE(heat->GetNameRect().contains(view->mapToScene(inBody)));
    QToolTip::hideText();
    QHelpEvent help(QEvent::ToolTip, inBody, view->viewport()->mapToGlobal(inBody));
    QApplication::sendEvent(view->viewport(), &help);
    EXPECT_TRUE(QToolTip::text().contains(q("RunTime:") + runTime + q("\r\n"))) << QToolTip::text().toStdString();
    QToolTip::hideText();

    // Start forced (TRUE, as written): its text turns to the manual colour.
    const QColor manual(200, 0, 200);
    CGlobalFunc::GetOptionsInfo()->SetColour(vp::options::ClrManualVar, manual);
    CBaseDB* startVar = start->GetOnLineCondVar(seq);
    ASSERT_NE(startVar, nullptr);
    const QRect text = view->mapFromScene(start->GetTextRect()).boundingRect();
    ASSERT_NO_FATAL_FAILURE(shot());
    EXPECT_EQ(vp::test::countColour(view->viewport()->grab().toImage().copy(text), manual), 0);
    ASSERT_TRUE(c->PrepareForceValue(startVar, q("TRUE")));
    ASSERT_TRUE(c->ForceVars(true)) << sim.process.log();
    ASSERT_EQ(stepCycles(1), 1) << sim.process.log();
    ASSERT_NO_FATAL_FAILURE(shot());
    ASSERT_TRUE(startVar->GetManu());
    image = view->viewport()->grab().toImage();
    vp::test::saveImage(image, q("sfc_SeqOnlineStartForced"));
    EXPECT_GT(vp::test::countColour(image.copy(text), manual), 0) << "a forced condition in the manual colour";
    EXPECT_EQ(value(q("SEQ.Start")), q("TRUE"));
    c->ReleaseAllVars(true);
    win.reset();
    c->GoOffline();
}

// A chart drawn in the editor window by mouse and keys only, saved with the
// project file, read back byte-identical, compiled and run: Start moves the
// sequence from InitStep to Fill, Done back to InitStep.
TEST_F(SeqOnline, AChartDrawnByEventsIsSavedReopenedCompiledAndRun)
{
    vp::test::ScriptedUiHost ui;
    ui.alwaysDialog(q("CDlgAutoVarDeclare"), [](QDialog*) { return int(QDialog::Rejected); });
    builder.pou(q("PROGRAM SEQ VAR Start : BOOL; Done : BOOL; END_VAR"), QString(), vp::PouLang::SFC);
    ASSERT_TRUE(builder.ok()) << builder.errors().join('\n').toStdString();
    builder.task(q("T1"), vp::TaskType::Cyclic, 10000, {q("SEQ")});
    ASSERT_TRUE(builder.ok()) << builder.errors().join('\n').toStdString();
    auto* seq = sfctest::sfcPou(builder, q("SEQ"));
    ASSERT_NE(seq, nullptr);
    seq->InitializePOU();  // the chart a new SFC POU starts with
    const quint8 idle = CAppGlobalFunc::GetOnLineIdleFlag();
    CAppGlobalFunc::SetOnLineIdleFlag(1);
    auto win = std::make_unique<CSFCEditorWin>(seq);
    win->resize(900, 700);
    win->show();
    QApplication::setActiveWindow(win.get());
    win->setInactiveView(true);
    CSFCView* view = win->getSFCView();
    ASSERT_NE(view, nullptr);
    view->setFocus();
    QApplication::processEvents();
    const auto at = [&](QPointF scene) { return view->mapFromScene(scene); };
    const auto click = [&](QPointF scene) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at(scene));
        QApplication::processEvents();
    };
    const auto rename = [&](CSFCElement* e, const QRectF& area, const QString& text) {
        click(e->GetRect().center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at(area.center()));
        QApplication::processEvents();
        CSFCModifyTextEdit* edit = seq->GetEditCtrl();
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
    };
    const auto newest = [&](const char* cls) {
        CSFCElement* found = nullptr;
        for (CSFCElement* e : seq->GetElementMap())
            if (e->inherits(cls) && !e->inherits("CSFCInitStep"))
                found = e;
        return found;
    };
    CSFCStep* init = nullptr;
    for (CSFCElement* e : seq->GetElementMap())
        if (e->inherits("CSFCInitStep"))
            init = qobject_cast<CSFCStep*>(e);
    ASSERT_NE(init, nullptr);
    click(init->GetRect().center());
    QTest::keyClick(view, Qt::Key_E, Qt::ControlModifier);
    QApplication::processEvents();
    auto* fill = qobject_cast<CSFCStep*>(newest("CSFCStep"));
    ASSERT_NE(fill, nullptr);
    ASSERT_NO_FATAL_FAILURE(rename(fill, fill->GetNameRect(), q("Fill")));
    // The transition under InitStep waits for Start, the one under Fill for Done.
    QList<CSFCTransition*> transitions;
    for (CSFCElement* e : seq->GetElementMap())
        if (auto* t = qobject_cast<CSFCTransition*>(e))
            transitions << t;
    ASSERT_EQ(transitions.size(), 2);
    std::sort(transitions.begin(), transitions.end(),
              [](CSFCTransition* x, CSFCTransition* y) { return x->GetRect().top() < y->GetRect().top(); });
    CSFCTransition* start = transitions.at(0);
    CSFCTransition* done = transitions.at(1);
    ASSERT_LT(start->GetRect().top(), fill->GetRect().top());
    ASSERT_GT(done->GetRect().top(), fill->GetRect().top());
    ASSERT_NO_FATAL_FAILURE(rename(start, start->GetTextRect(), q("Start")));
    ASSERT_NO_FATAL_FAILURE(rename(done, done->GetTextRect(), q("Done")));
    EXPECT_EQ(start->GetTransText(), q("Start"));
    EXPECT_EQ(fill->GetStepName(), q("Fill"));
    EXPECT_EQ(done->GetTransText(), q("Done"));
    vp::test::saveScreenshot(win.get(), q("sfc_SeqDrawnByEvents"));
    win.reset();
    CAppGlobalFunc::SetOnLineIdleFlag(idle);

    // Saved, read back, saved again: the same bytes.
    const QString first = dir.filePath(q("Drawn.vpk"));
    const QString second = dir.filePath(q("Again.vpk"));
    ASSERT_TRUE(vp::ProjectFile::write(first, *st()).ok());
    ASSERT_NO_FATAL_FAILURE(saveAndReopenFrom(first));
    ASSERT_TRUE(vp::ProjectFile::write(second, *st()).ok());
    QFile a(first), b(second);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll()) << "reopened byte-identical";

    ASSERT_TRUE(compile()) << errors.join('\n').toStdString();
    ASSERT_NO_FATAL_FAILURE(useSymbolFile());
    CBaseDB* initX = symbol("SEQ.INITSTEP.X", "BOOL", vp::TypeId::Bool);
    CBaseDB* fillX = symbol("SEQ.FILL.X", "BOOL", vp::TypeId::Bool);
    watch({q("SEQ.Start"), q("SEQ.Done")});
    ASSERT_NO_FATAL_FAILURE(simulateMemoryDownload());
    QStringList lines;
    for (int k = 1; k <= 4; ++k) {
        if (k == 2 || k == 4) {
            ASSERT_TRUE(c->PrepareWriteValue(var(k == 2 ? q("SEQ.Start") : q("SEQ.Done")), q("TRUE")));
            ASSERT_TRUE(c->WriteVars(true, false)) << sim.process.log();
        }
        ASSERT_EQ(stepCycles(1), 1) << sim.process.log();
        ASSERT_TRUE(c->RefreshOnlineValues()) << sim.process.log();
        lines << q("%1: Init=%2 Fill=%3").arg(k).arg(initX->GetOnlineValue(), fillX->GetOnlineValue());
    }
    EXPECT_EQ(lines.join('\n'), q("1: Init=TRUE Fill=FALSE\n2: Init=FALSE Fill=TRUE\n3: Init=FALSE Fill=TRUE\n"
                                  "4: Init=TRUE Fill=FALSE"))
        << sim.process.log();
    c->GoOffline();
}
