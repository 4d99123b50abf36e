// A chart made in the workbench from a fresh project: the SFC program from
// the project tree, its steps and conditions by mouse and keys in its work
// window, one action from the tree's add-action dialog and one from the
// chart's own; saved, opened again with the same bytes, compiled and run
// in the simulator.

#include "CEditorMainWin.h"
#include "LDTestSupport.h"
#include "OnlineFixture.h"
#include "projecttree/CProMgrDockWin.h"
#include "projecttree/CProMgrTreeView.h"
#include "workwin/CSfcWorkWin.h"

#include <iectextedit/CSTPOU.h>
#include <ladder/CLDPOU.h>
#include <cfc/CCFCPOU.h>
#include <online/COnlineContainer.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CPOUFactory.h>
#include <projdata/CStation.h>
#include <projdata/CTask.h>
#include <projdata/VpCodes.h>
#include <sfc/CSFCEditorWin.h>
#include <sfc/CSFCModifyTextEdit.h>
#include <sfc/CSFCPOU.h>
#include <sfc/CSFCView.h>
#include <sfc/SFCActionBlock.h>
#include <sfc/CListBoxEdit.h>
#include <sfc/SFCDialogs.h>
#include <sfc/SFCStep.h>
#include <sfc/SFCTransition.h>
#include <sharedinfo/CDlgAutoVarDeclare.h>
#include <testsupport/InstallFixture.h>
#include <testsupport/Screenshot.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <functional>

using wbtest::OnlineBench;

namespace {

QString q(const char* text)
{
    return QString::fromUtf8(text);
}

QModelIndex findRow(QAbstractItemModel* model, const std::function<bool(const QString&)>& match,
                    const QModelIndex& parent = QModelIndex())
{
    for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex i = model->index(r, 0, parent);
        if (match(i.data(Qt::DisplayRole).toString()))
            return i;
        const QModelIndex below = findRow(model, match, i);
        if (below.isValid())
            return below;
    }
    return QModelIndex();
}

QByteArray bytesOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(SfcEndToEnd, AChartMadeInAFreshProjectIsSavedReopenedCompiledAndRun)
{
    CPOUFactory::Register(vp::PouLang::ST, []() -> CPOU* { return new CSTPOU; });
    CPOUFactory::Register(vp::PouLang::LD, []() -> CPOU* { return new CLDPOU; });
    CPOUFactory::Register(vp::PouLang::CFC, []() -> CPOU* { return new CCFCPOU; });
    CPOUFactory::Register(vp::PouLang::SFC, []() -> CPOU* { return new CSFCPOU; });
    OnlineBench b([](vp::test::InstallFixture& install) {
        for (const QString& file : {q("Standard.vlk"), CSFCPOU::SFCLibraryFileName()}) {
            const QString to = install.filePath(q("Library/") + file);
            QDir().mkpath(QFileInfo(to).absolutePath());
            ASSERT_TRUE(QFile::copy(q(VP_BINARY_DIR "/Library/") + file, to)) << file.toStdString();
        }
    });
    b.installSimulator();
    b.newDocument(q("Flow"));
    CStation* s = OnlineBench::station();
    ASSERT_NE(s, nullptr);
    b.win->resize(1280, 900);
    b.win->show();
    QApplication::setActiveWindow(b.win.get());
    CAppGlobalFunc::SetOnLineIdleFlag(1);

    // The program from the project tree: it opens in its work window.
    ASSERT_NO_FATAL_FAILURE(b.newProgramFromTree(q("SEQ"), q("sfcRBtn")));
    CProMgrDockWin* dock = b.win->GetProMgrDockWin();
    CProMgrTreeView* tree = dock->GetTreeView();
    auto* seq = qobject_cast<CSFCPOU*>(s->POUs().Lookup(q("SEQ")));
    ASSERT_NE(seq, nullptr);
    auto* work = qobject_cast<CSfcWorkWin*>(b.win->FindWorkWin(q("SEQ"), 20));
    ASSERT_NE(work, nullptr);
    CSFCView* view = work->editor()->getSFCView();
    ASSERT_NE(view, nullptr);
    // The task runs the chart after the ladder program File/New made.
    CTask* task = s->Tasks().GetCurrentTask(q("Task1"));
    ASSERT_NE(task, nullptr);
    task->addPou(q("SEQ"));

    // Drawing: a step after the initial step, its name and the two
    // conditions typed in place; each new condition name is declared
    // through the automatic declaration (BOOL).
    QStringList declared;
    b.ui.alwaysDialog(q("CDlgAutoVarDeclare"), [&declared](QDialog* d) {
        auto* dlg = static_cast<CDlgAutoVarDeclare*>(d);
        declared << dlg->name() + q(":") + dlg->type();
        dlg->okButton()->click();
        return int(QDialog::Accepted);
    });
    view->setFocus();
    QApplication::processEvents();
    const auto at = [&](QPointF scene) { return view->mapFromScene(scene); };
    const auto click = [&](QPointF scene) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at(scene));
        QApplication::processEvents();
    };
    const auto doubleClick = [&](QPointF scene) {
        click(scene);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at(scene));
        QApplication::processEvents();
    };
    const auto type = [&](CSFCElement* e, const QRectF& area, const QString& text) {
        click(e->GetRect().center());
        doubleClick(area.center());
        CSFCModifyTextEdit* edit = seq->GetEditCtrl();
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
    };
    CSFCStep* init = nullptr;
    for (CSFCElement* e : seq->GetElementMap())
        if (e->inherits("CSFCInitStep"))
            init = qobject_cast<CSFCStep*>(e);
    ASSERT_NE(init, nullptr);
    click(init->GetRect().center());
    QTest::keyClick(view, Qt::Key_E, Qt::ControlModifier);
    QApplication::processEvents();
    CSFCStep* fill = nullptr;
    QList<CSFCTransition*> transitions;
    for (CSFCElement* e : seq->GetElementMap()) {
        if (auto* step = qobject_cast<CSFCStep*>(e); step && step != init)
            fill = step;
        if (auto* t = qobject_cast<CSFCTransition*>(e))
            transitions << t;
    }
    ASSERT_NE(fill, nullptr);
    ASSERT_EQ(transitions.size(), 2);
    ASSERT_NO_FATAL_FAILURE(type(fill, fill->GetNameRect(), q("Fill")));
    std::sort(transitions.begin(), transitions.end(),
              [](CSFCTransition* x, CSFCTransition* y) { return x->GetRect().top() < y->GetRect().top(); });
    ASSERT_NO_FATAL_FAILURE(type(transitions.at(0), transitions.at(0)->GetTextRect(), q("Go")));
    ASSERT_NO_FATAL_FAILURE(type(transitions.at(1), transitions.at(1)->GetTextRect(), q("Done")));
    EXPECT_EQ(fill->GetStepName(), q("Fill"));
    EXPECT_EQ(declared, (QStringList{q("Go:BOOL"), q("Done:BOOL")}));

    // The tree's add-action dialog offers only a ladder diagram.
    const QModelIndex seqRow =
        findRow(tree->model(), [](const QString& t) { return t == q("SEQ") || t.startsWith(q("SEQ(")); });
    ASSERT_TRUE(seqRow.isValid());
    tree->setCurrentIndex(seqRow);
    b.ui.expectDialog(q("CDlgAddAction"), [](QDialog* d) {
        for (QRadioButton* r : d->findChildren<QRadioButton*>())
            EXPECT_EQ(r->isEnabled(), r->text() == q("梯形图LD")) << r->text().toStdString();
        auto* name = d->findChild<QLineEdit*>(q("actionName"));
        EXPECT_NE(name, nullptr);
        if (!name)
            return int(QDialog::Rejected);
        name->setFocus();
        QTest::keyClicks(name, q("Hold"));
        vp::test::saveScreenshot(d, q("workbench_SfcEndToEndAddActionFromTree"));
        return int(QDialog::Accepted);
    });
    dock->OnPOUAddAction();
    QApplication::processEvents();
    CPOU* hold = seq->GetChildPOUMap().Lookup(q("SEQ.HOLD"));
    ASSERT_NE(hold, nullptr);
    ASSERT_EQ(hold->GetPOULanguage(), vp::PouLang::LD);
    QString error;
    ASSERT_TRUE(ldtest::buildSyncedBody(qobject_cast<CLDPOU*>(hold), {q("Go => Go")}, &error))
        << error.toStdString();
    // Associated with the initial step by Ctrl+K, named from the pick list.
    b.win->doNewWorkWin(q("SEQ"), 20, vp::PouLang::SFC);
    QApplication::processEvents();
    view->setFocus();
    click(init->GetRect().center());
    QTest::keyClick(view, Qt::Key_K, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_EQ(init->GetActionBlockList()->size(), 1);
    CSFCActionBlock* row = init->GetActionBlockList()->first();
    click(row->GetActionNameRect().center());
    CListBoxEdit* names = seq->GetListBox();
    ASSERT_NE(names, nullptr);
    ASSERT_FALSE(names->IsQualifierList());
    const QList<QListWidgetItem*> holdRows = names->findItems(q("Hold"), Qt::MatchFixedString);
    ASSERT_EQ(holdRows.size(), 1);
    names->setCurrentItem(holdRows.first());
    QTest::keyClick(names, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(row->GetActionName(), q("Hold"));

    // The chart's own add-action: a double click on a step without action
    // asks for the language (only a ladder diagram is offered either).
    b.ui.expectDialog(q("CDlgAddStepAction"), [](QDialog* d) {
        auto* dlg = qobject_cast<CDlgLanguageBase*>(d);
        EXPECT_NE(dlg, nullptr);
        if (!dlg)
            return int(QDialog::Rejected);
        EXPECT_TRUE(dlg->ldButton()->isEnabled());
        EXPECT_FALSE(dlg->stButton()->isEnabled());
        EXPECT_FALSE(dlg->cfcButton()->isEnabled());
        dlg->ldButton()->click();
        return int(QDialog::Accepted);
    });
    click(fill->GetRect().center());
    doubleClick(QPointF(fill->GetRect().center().x(), fill->GetRect().bottom() - 3));
    EXPECT_EQ(b.ui.pending(), 0);
    ASSERT_TRUE(fill->HasStepAction());
    CPOU* fillAction = nullptr;
    ASSERT_TRUE(seq->GetActionPOU(fill->GetStepActionPOUName(seq), fillAction));
    ASSERT_EQ(fillAction->GetPOULanguage(), vp::PouLang::LD);
    ASSERT_TRUE(ldtest::buildSyncedBody(qobject_cast<CLDPOU*>(fillAction), {q("Go => Done")}, &error))
        << error.toStdString();
    b.win->doNewWorkWin(q("SEQ"), 20, vp::PouLang::SFC);
    QApplication::processEvents();
    vp::test::saveScreenshot(b.win.get(), q("workbench_SfcEndToEndDrawn"));

    // Saved, closed, opened: saved again, the same bytes.
    b.trigger(10400);
    const QString file = b.path(q("Flow/Flow.vpk"));
    const QByteArray saved = bytesOf(file);
    ASSERT_FALSE(saved.isEmpty());
    b.trigger(10300);
    ASSERT_EQ(OnlineBench::station(), nullptr);
    ASSERT_TRUE(b.win->OpenProjectFile(file));
    s = OnlineBench::station();
    ASSERT_NE(s, nullptr);
    seq = qobject_cast<CSFCPOU*>(s->POUs().Lookup(q("SEQ")));
    ASSERT_NE(seq, nullptr);
    EXPECT_EQ(seq->GetChildPOUMap().Map().size(), 2);
    CAppGlobalFunc::SetModifiedProjectFlag(1);
    b.trigger(10400);
    EXPECT_TRUE(bytesOf(file) == saved) << "reopened and saved again: the same bytes";

    // Compiled and run: Go written, the step action sets Done.
    b.trigger(30000);
    ASSERT_EQ(CAppGlobalFunc::GetCompileProjectFlag(), 1) << b.syntaxLines().join(q("|")).toStdString();
    CBaseDB* go = b.watch(q("SEQ"), q("Go"));
    CBaseDB* done = b.watch(q("SEQ"), q("Done"));
    ASSERT_TRUE(go && done);
    b.trigger(50400);
    ASSERT_EQ(COnlineContainer::GetInstance()->GetOnlineState(), 2)
        << b.outputLines().join(QLatin1Char('|')).toStdString() << "\n"
        << OnlineBench::simulatorLog().toStdString();
    b.trigger(51200);
    COnlineContainer* online = COnlineContainer::GetInstance();
    // The online layer's cycle reads the watched values.
    EXPECT_TRUE(wbtest::waitFor([&] { return done->GetOnlineValue() == q("FALSE"); }))
        << done->GetOnlineValue().toStdString();
    ASSERT_TRUE(online->PrepareWriteValue(go, q("TRUE")));
    ASSERT_TRUE(online->WriteVars(true, false)) << OnlineBench::simulatorLog().toStdString();
    EXPECT_TRUE(wbtest::waitFor([&] { return done->GetOnlineValue() == q("TRUE"); }))
        << done->GetOnlineValue().toStdString() << "\n"
        << OnlineBench::simulatorLog().toStdString();
    b.win->doNewWorkWin(q("SEQ"), 20, vp::PouLang::SFC);
    QApplication::processEvents();
    // The next cycle shows the values in the opened chart.
    QSignalSpy cycle(online, SIGNAL(SignalRefreshOnlineValue()));
    ASSERT_TRUE(cycle.wait(10000));
    QApplication::processEvents();
    vp::test::saveScreenshot(b.win.get(), q("workbench_SfcEndToEndRunning"));
}
