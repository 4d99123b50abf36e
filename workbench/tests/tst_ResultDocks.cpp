// The syntax-check and output docks: messages by display mode, counts and
// filters, the presses and jumps of the message table, and the general
// output's modes, raising and keys.

#include "CEditorMainWin.h"
#include "DockFixture.h"
#include "OnlineFixture.h"

#include <QItemSelectionModel>
#include "docks/DockWindows.h"
#include "docks/ElementJump.h"

#include <common/CBaseDockWin.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CDisplayInfo.h>
#include <projdata/CPOU.h>
#include <projdata/CPOUFactory.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <projdata/VpCodes.h>
#include <testsupport/FakeContainers.h>
#include <testsupport/Screenshot.h>
#include <testsupport/StubPou.h>

#include <core/CUnknown.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QPushButton>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

using wbtest::OnlineBench;

namespace {

const QList<QPair<QString, QString>> kMain = {
    {QStringLiteral("PROGRAM MAIN\nVAR n : DINT; END_VAR"), QStringLiteral("n := n + 1;\n")}};

// One message to the syntax-check window as the project model sends it.
void sendCheck(int mode, const QString& text, int errorIndex, bool warning, bool withError = true)
{
    CDisplayInfo info;
    info.setDisplayMode(mode);
    info.setDisplayMsg(text);
    if (withError) {
        CError e;
        e.SetErrorIndex(errorIndex);
        e.SetWarning(warning);
        info.setErrorType(vp::DisplayKind::Error);
        info.setCError(e);
    } else {
        info.setErrorType(vp::DisplayKind::Information);
    }
    CDisplayInfoMgr::getInstance()->route(vp::OutputWindow::SyntaxCheck, info);
}

void sendError(const CError& e)
{
    CError copy = e;
    CAppGlobalFunc::OutputInformation(&copy);
}

void sendOutput(int mode, const QString& text, bool raise = true)
{
    CAppGlobalFunc::OutputInformation(text, vp::OutputWindow::General, raise, false, mode);
}

QStringList rowTexts(const CSyntaxCheckWin* w)
{
    QStringList texts;
    for (int i = 0; i < w->RowCount(); ++i)
        texts << w->RowText(i);
    return texts;
}

QString counts(const CSyntaxCheckWin* w)
{
    return QStringLiteral("%1/%2/%3")
        .arg(w->Count(CSyntaxCheckWin::ErrorRow))
        .arg(w->Count(CSyntaxCheckWin::WarningRow))
        .arg(w->Count(CSyntaxCheckWin::MessageRow));
}

void press(QWidget* viewport, Qt::MouseButton button, QPoint at)
{
    QMouseEvent e(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), button, button, Qt::NoModifier);
    QApplication::sendEvent(viewport, &e);
}

}  // namespace

TEST(SyntaxCheckWin, ModesCountsColoursAndLabel)
{
    OnlineBench b;
    b.openStProject(QStringLiteral("Modes"), kMain);
    CSyntaxCheckWin* w = b.win->GetSyntaxCheckWin();
    w->ClearInfo();
    struct Step {
        int mode;
        const char* text;
        int index;       // 0: no CError index (start line, summary)
        bool warning;
        bool withError;  // the message carries a CError
        const char* rows;
        const char* counts;
    };
    const Step steps[] = {
        {vp::DisplayMode::ReplaceLast, "开始", 0, false, false, "开始", "0/0/1"},  // mode 3 into an empty table
        {vp::DisplayMode::Append, "E1", 1001, false, true, "开始|E1", "1/0/1"},
        {vp::DisplayMode::Append, "W1", 1002, true, true, "开始|E1|W1", "1/1/1"},
        {vp::DisplayMode::Append, "进度", 0, false, false, "开始|E1|W1|进度", "1/1/2"},
        {vp::DisplayMode::ReplaceLast, "E2", 1003, false, true, "开始|E1|W1|E2", "2/1/1"},  // replaces its count too
        {vp::DisplayMode::ReplaceLast, "汇总", 0, false, true, "开始|E1|W1|汇总", "1/1/2"},
        {vp::DisplayMode::Clear, "", 0, false, false, "", "0/0/0"},  // no row of its own
        {vp::DisplayMode::Replace, "W2", 7, true, true, "W2", "0/1/0"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.text);
        sendCheck(s.mode, QString::fromUtf8(s.text), s.index, s.warning, s.withError);
        EXPECT_EQ(rowTexts(w).join(QLatin1Char('|')), QString::fromUtf8(s.rows));
        EXPECT_EQ(counts(w), QString::fromUtf8(s.counts));
        EXPECT_EQ(w->CountLabel()->text(), QStringLiteral("  %1 错误  %2 警告  %3 消息")
                                               .arg(w->Count(CSyntaxCheckWin::ErrorRow))
                                               .arg(w->Count(CSyntaxCheckWin::WarningRow))
                                               .arg(w->Count(CSyntaxCheckWin::MessageRow)));
    }
    // Red errors, blue warnings, default colour for the rest.
    w->ClearInfo();
    sendCheck(vp::DisplayMode::Append, QStringLiteral("E"), 1, false);
    sendCheck(vp::DisplayMode::Append, QStringLiteral("W"), 2, true);
    sendCheck(vp::DisplayMode::Append, QStringLiteral("I"), 0, false, false);
    EXPECT_EQ(w->Table()->item(0, 0)->foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(w->Table()->item(1, 0)->foreground().color(), QColor(0, 0, 255));
    EXPECT_EQ(w->Table()->item(2, 0)->foreground().style(), Qt::NoBrush);
    EXPECT_FALSE(w->Table()->item(0, 0)->flags() & Qt::ItemIsEditable);
    CError back;
    EXPECT_TRUE(w->ErrorOfRow(1, back));
    EXPECT_TRUE(back.GetWarningMark());
    EXPECT_FALSE(w->ErrorOfRow(2, back));
}

TEST(SyntaxCheckWin, BoxesHideTheRowsOfTheirKindListedAndNew)
{
    OnlineBench b;
    b.openStProject(QStringLiteral("Filter"), kMain);
    CSyntaxCheckWin* w = b.win->GetSyntaxCheckWin();
    w->ClearInfo();
    sendCheck(vp::DisplayMode::Append, QStringLiteral("E"), 1, false);
    sendCheck(vp::DisplayMode::Append, QStringLiteral("W"), 2, true);
    sendCheck(vp::DisplayMode::Append, QStringLiteral("I"), 0, false, false);
    // The boxes, the button and the label stand above the table.
    for (QWidget* control : {static_cast<QWidget*>(w->FilterBox(CSyntaxCheckWin::ErrorRow)),
                             static_cast<QWidget*>(w->ClearButton()), static_cast<QWidget*>(w->CountLabel())})
        EXPECT_LT(control->geometry().bottom(), w->Table()->geometry().top() + 1);
    struct Case {
        CSyntaxCheckWin::RowKind box;
        const char* hiddenAfterUncheck;  // rows 0..3 (3 arrives while unchecked)
    };
    for (const Case& c : {Case{CSyntaxCheckWin::ErrorRow, "1001"}, Case{CSyntaxCheckWin::WarningRow, "0101"},
                          Case{CSyntaxCheckWin::MessageRow, "0011"}}) {
        SCOPED_TRACE(int(c.box));
        while (w->RowCount() > 3)
            w->Table()->removeRow(3);
        QTest::mouseClick(w->FilterBox(c.box), Qt::LeftButton);
        EXPECT_FALSE(w->FilterBox(c.box)->isChecked());
        if (c.box == CSyntaxCheckWin::ErrorRow)
            sendCheck(vp::DisplayMode::Append, QStringLiteral("E+"), 3, false);
        else if (c.box == CSyntaxCheckWin::WarningRow)
            sendCheck(vp::DisplayMode::Append, QStringLiteral("W+"), 3, true);
        else
            sendCheck(vp::DisplayMode::Append, QStringLiteral("I+"), 0, false, false);
        QString hidden;
        for (int row = 0; row < 4; ++row)
            hidden += w->Table()->isRowHidden(row) ? QLatin1Char('1') : QLatin1Char('0');
        EXPECT_EQ(hidden, QString::fromLatin1(c.hiddenAfterUncheck));
        QTest::mouseClick(w->FilterBox(c.box), Qt::LeftButton);
        for (int row = 0; row < 4; ++row)
            EXPECT_FALSE(w->Table()->isRowHidden(row)) << row;
    }
    // "清除" empties the table and the counts.
    QTest::mouseClick(w->ClearButton(), Qt::LeftButton);
    EXPECT_EQ(w->RowCount(), 0);
    EXPECT_EQ(w->CountLabel()->text(), QStringLiteral("  0 错误  0 警告  0 消息"));
}

TEST(SyntaxCheckWin, RightPressesSelectTheRowOrNothing)
{
    OnlineBench b;
    b.openStProject(QStringLiteral("Press"), kMain);
    CSyntaxCheckWin* w = b.win->GetSyntaxCheckWin();
    b.win->show();
    b.win->GetBottomDock(CEditorMainWin::kSyntaxDockTitle)->raise();
    w->ClearInfo();
    sendCheck(vp::DisplayMode::Append, QStringLiteral("E1"), 1, false);
    sendCheck(vp::DisplayMode::Append, QStringLiteral("E2"), 2, false);
    QApplication::processEvents();
    QWidget* port = w->Table()->viewport();
    const QRect second = w->Table()->visualItemRect(w->Table()->item(1, 0));
    press(port, Qt::RightButton, second.center());
    EXPECT_EQ(w->LastRightClickRow(), 1);
    EXPECT_EQ(w->Table()->currentRow(), 1);
    // The whole row: its description, object and place.
    EXPECT_EQ(w->Table()->selectionModel()->selectedRows().size(), 1);
    press(port, Qt::RightButton, QPoint(5, second.bottom() + 40));
    EXPECT_EQ(w->LastRightClickRow(), -1);
    EXPECT_EQ(w->Table()->currentItem(), nullptr);
    EXPECT_TRUE(w->Table()->selectedItems().isEmpty());
}

TEST(SyntaxCheckWin, CountsAfterACompileWithTwoErrorsAndAWarning)
{
    OnlineBench b;
    b.openStProject(QStringLiteral("Two"),
                    {{QStringLiteral("PROGRAM P1\nVAR r : REAL; d : DINT; END_VAR"), QStringLiteral("r := d;\n")},
                     {QStringLiteral("PROGRAM P2\nVAR b : INT; END_VAR"), QStringLiteral("b := ;\nb := 1;\nb := ;\n")}});
    OnlineBench::station()->SetIsDebugMode(false);
    b.trigger(30000);
    CSyntaxCheckWin* w = b.win->GetSyntaxCheckWin();
    EXPECT_EQ(w->Count(CSyntaxCheckWin::ErrorRow), 2) << rowTexts(w).join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w->Count(CSyntaxCheckWin::WarningRow), 1);
    EXPECT_EQ(w->Count(CSyntaxCheckWin::ErrorRow) + w->Count(CSyntaxCheckWin::WarningRow) +
                  w->Count(CSyntaxCheckWin::MessageRow),
              w->RowCount());
    EXPECT_TRUE(w->CountLabel()->text().startsWith(QStringLiteral("  2 错误  1 警告  ")));
    b.win->resize(1200, 800);
    b.win->show();
    QApplication::processEvents();
    EXPECT_FALSE(vp::test::saveScreenshot(b.win->GetBottomDock(CEditorMainWin::kSyntaxDockTitle),
                                          QStringLiteral("workbench_dock_SyntaxCheck"))
                     .isEmpty());
}

// A double click on a row opens what the message is about, by module type.
TEST(SyntaxCheckWin, JumpsByModuleType)
{
    OnlineBench b;
    b.openStProject(QStringLiteral("Jump"), kMain);
    // POUs of every graphical language that note the errors they are asked
    // to mark.
    QList<vp::test::CStubPOU*> stubs;
    const auto stub = [&stubs](quint8 language, const QString& name, quint8 pouType) {
        auto* pou = new vp::test::CStubPOU;
        pou->SetPOUName(name);
        pou->SetPOUType(pouType);
        pou->SetPOULanguage(language);
        stubs << pou;
        return pou;
    };
    CStation* station = OnlineBench::station();
    ASSERT_TRUE(station->POUs().Add(stub(vp::PouLang::LD, QStringLiteral("LD1"), vp::PouType::Program)));
    ASSERT_TRUE(station->POUs().Add(stub(vp::PouLang::CFC, QStringLiteral("CFC1"), vp::PouType::FunctionBlock)));
    CPOU* sfc = stub(vp::PouLang::SFC, QStringLiteral("SEQ"), vp::PouType::Program);
    ASSERT_TRUE(station->POUs().Add(sfc));
    sfc->SetPOUReadOnlyOrRW(1);
    CPOU* action = stub(vp::PouLang::LD, QStringLiteral("ACT1"), vp::PouType::Action);
    ASSERT_TRUE(sfc->AddChildPOU(action));
    ASSERT_NE(CAppGlobalFunc::NewGlobalVarGroup(QStringLiteral("G1"), true), nullptr);

    QStringList opened;
    b.factory.hook = [&opened](int type, const QString& name) { opened << QStringLiteral("%1 %2").arg(type).arg(name); };
    CSyntaxCheckWin* w = b.win->GetSyntaxCheckWin();
    struct Case {
        char moduleType;
        const char* module;
        int errorIndex;
        const char* opens;   // first window asked for, "" for none
        const char* marked;  // the POU that marks the error, "" for none
    };
    const Case cases[] = {
        {vp::ModuleType::LDElement, "LD1", 1, "20 LD1", "LD1"},
        {vp::ModuleType::STText, "main", 1, "20 MAIN", ""},
        {vp::ModuleType::ILText, "MAIN", 1, "20 MAIN", ""},
        {vp::ModuleType::CFCElement, "CFC1", 1, "20 CFC1", "CFC1"},
        {vp::ModuleType::SFCElement, "SEQ", 1, "20 SEQ", "SEQ"},
        {vp::ModuleType::SFCElement, "MAIN", 1, "", ""},           // not an SFC POU
        {vp::ModuleType::LDElement, "SEQ.ACT1", 1, "20 SEQ", "SEQ.ACT1"},  // the SFC POU first, then its action
        {vp::ModuleType::LDElement, "MAIN.ACT1", 1, "", ""},       // no such action
        {vp::ModuleType::LDElement, "NOPE", 1, "", ""},
        {vp::ModuleType::GlobalVar, "G1", 1, "5 G1", ""},
        {vp::ModuleType::GroupVar, "G1", 1, "5 G1", ""},
        {vp::ModuleType::GlobalVar, "MAIN", 1, "20 MAIN", ""},     // a program's own table
        {vp::ModuleType::LocalVar, "CFC1", 1, "20 CFC1", ""},
        {vp::ModuleType::LocalVar, "NOPE", 1, "", ""},
        {vp::ModuleType::Hardware, "", 3673, "", ""},              // nothing to show
        {vp::ModuleType::Hardware, "", 1, "", ""},                 // no node of that id
        {vp::ModuleType::EnumValue, "MAIN", 1, "", ""},            // not a jump of this window
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(int(c.moduleType)).arg(QString::fromUtf8(c.module)).toStdString());
        b.win->CloseAllWorkWins();
        opened.clear();
        for (vp::test::CStubPOU* stub : qAsConst(stubs))
            stub->ClearCalls();
        w->ClearInfo();
        CError e;
        e.SetErrorIndex(c.errorIndex);
        e.GetElementPosition().SetModuleType(c.moduleType);
        e.GetElementPosition().SetModuleName(QString::fromUtf8(c.module));
        e.GetElementPosition().SetHWElementID(qint32((2u << 16) | 77u));
        sendError(e);
        ASSERT_EQ(w->RowCount(), 1);
        w->doDoubleClickRow(0);
        EXPECT_EQ(opened.value(0), QString::fromUtf8(c.opens)) << opened.join(QLatin1Char('|')).toStdString();
        if (QLatin1String(c.module) == QLatin1String("SEQ.ACT1") && c.moduleType == vp::ModuleType::LDElement) {
            EXPECT_EQ(opened.size(), 2) << opened.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(action->GetPOUReadOnlyOrRW(), 1);
        }
        // The element's POU marks the error of the row once, no other POU.
        for (vp::test::CStubPOU* stub : qAsConst(stubs))
            EXPECT_EQ(stub->Calls().filter(QStringLiteral("LocateVarError(1)")).size(),
                      stub->GetPOUName() == QLatin1String(c.marked) ? 1 : 0)
                << stub->GetPOUName().toStdString() << " " << stub->Calls().join(QLatin1Char('|')).toStdString();
    }
}

TEST(ComInfoWin, ModesRaiseAndKeys)
{
    OnlineBench b;
    b.openStProject(QStringLiteral("Out"), kMain);
    b.win->resize(1200, 800);
    b.win->show();
    QApplication::setActiveWindow(b.win.get());
    CComInfoWin* out = b.win->GetOutputWin();
    CBaseDockWin* outDock = b.win->GetBottomDock(CEditorMainWin::kOutputDockTitle);
    CBaseDockWin* watchDock = b.win->GetBottomDock(CEditorMainWin::kWatchDockTitle);
    struct Step {
        int mode;
        const char* text;
        const char* content;
    };
    const Step steps[] = {
        {vp::DisplayMode::Append, "一", "一"},
        {vp::DisplayMode::Append, "二", "一\n二"},
        {vp::DisplayMode::ReplaceLast, "三", "一\n二\n三"},  // appended like mode 1
        {vp::DisplayMode::Replace, "<b>四</b>", "四"},       // HTML, the whole content
        {vp::DisplayMode::Clear, "x", ""},
        {vp::DisplayMode::Append, "五", "五"},
    };
    for (const Step& s : steps) {
        sendOutput(s.mode, QString::fromUtf8(s.text));
        EXPECT_EQ(out->toPlainText(), QString::fromUtf8(s.content)) << s.text;
    }
    EXPECT_EQ(out->textCursor().position(), out->document()->characterCount() - 1);

    // A raising message brings the dock to the front, except while online
    // with the watch list focused.
    struct Raise {
        bool online;
        bool watchFocus;
        bool raise;
        bool outputInFront;
    };
    for (const Raise& r : {Raise{false, false, true, true}, Raise{false, true, true, true},
                           Raise{true, true, true, false}, Raise{true, false, true, true},
                           Raise{false, false, false, false}}) {
        SCOPED_TRACE(QStringLiteral("%1%2%3").arg(r.online).arg(r.watchFocus).arg(r.raise).toStdString());
        watchDock->show();
        watchDock->raise();
        QApplication::processEvents();
        if (r.watchFocus)
            b.win->GetWatchWin()->GetWatchView()->setFocus();
        else
            b.win->setFocus();
        QApplication::processEvents();
        CAppGlobalFunc::SetOnlineProjectFlag(r.online ? 1 : 0);
        sendOutput(vp::DisplayMode::Append, QStringLiteral("消息"), r.raise);
        QApplication::processEvents();
        EXPECT_EQ(!out->visibleRegion().isEmpty(), r.outputInFront);
        CAppGlobalFunc::SetOnlineProjectFlag(0);
    }
    outDock->raise();
    QApplication::processEvents();

    // Typing changes nothing; Ctrl+C copies the selection.
    sendOutput(vp::DisplayMode::Replace, QStringLiteral("abc"));
    out->selectAll();
    QApplication::clipboard()->clear();
    QTest::keyClick(out, Qt::Key_X);
    QTest::keyClick(out, Qt::Key_Delete);
    QTest::keyClick(out, Qt::Key_C, Qt::ShiftModifier);
    EXPECT_EQ(out->toPlainText(), QStringLiteral("abc"));
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
    QTest::keyClick(out, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("abc"));
    QTest::keyClick(out, Qt::Key_A, Qt::ControlModifier);  // not even select all
    // Context menu: "拷贝" with a selection, else "清除"; "全选" after.
    std::unique_ptr<QMenu> menu(out->MakeContextMenu(out));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(wbtest::menuTexts(menu.get()), (QStringList{QStringLiteral("拷贝"), QStringLiteral("全选")}));
    out->moveCursor(QTextCursor::End);
    menu.reset(out->MakeContextMenu(out));
    EXPECT_EQ(wbtest::menuTexts(menu.get()), (QStringList{QStringLiteral("清除"), QStringLiteral("全选")}));
    sendOutput(vp::DisplayMode::Append, QStringLiteral("编译开始..."));
    sendOutput(vp::DisplayMode::Append, QStringLiteral("编译完成：Out - 0错误，0警告"));
    EXPECT_FALSE(vp::test::saveScreenshot(outDock, QStringLiteral("workbench_dock_Output")).isEmpty());
}

namespace {

// Stands for the main window's and the hardware work window's slots that
// the hardware jumps call by name.
class HardwareSpy : public QWidget {
    Q_OBJECT
public:
    QStringList calls;

public slots:
    void doShowHWWin(CUnknown* node, int page) { calls << QStringLiteral("show %1 %2").arg(node->DisplayName()).arg(page); }
    void LocateError(CError* error) { calls << QStringLiteral("error %1").arg(error->GetErrorIndex()); }
};

}  // namespace

TEST(ElementJump, HardwareSlotsAreCalledByName)
{
    HardwareSpy spy;
    CUnknown node;
    node.SetDisplayName(QStringLiteral("NX771C"));
    EXPECT_TRUE(vp::dock::ShowHardwarePage(&spy, &node, 2));
    CError e;
    e.SetErrorIndex(77);
    EXPECT_TRUE(vp::dock::LocateHardwareError(&spy, &e));
    EXPECT_EQ(spy.calls, (QStringList{QStringLiteral("show NX771C 2"), QStringLiteral("error 77")}));
    // A window without the slots, or nothing to show, is left alone.
    QWidget plain;
    EXPECT_FALSE(vp::dock::ShowHardwarePage(&plain, &node, 2));
    EXPECT_FALSE(vp::dock::LocateHardwareError(&plain, &e));
    EXPECT_FALSE(vp::dock::ShowHardwarePage(&spy, nullptr, 2));
    EXPECT_FALSE(vp::dock::LocateHardwareError(nullptr, &e));
    EXPECT_EQ(spy.calls.size(), 2);
}

#include "tst_ResultDocks.moc"
