// What the docks and the work windows ask of each other, over the real
// windows of the factory: the start text of the find dialog from the current
// window (and from the ST editor's own find request), the hardware windows
// of the main window opened from the tree and from the syntax-check and
// find-result jumps, and a find hit in a data type shown on its row.

#include "CEditorMainWin.h"
#include "DockFixture.h"
#include "OnlineFixture.h"
#include "actions/CommandActions.h"
#include "docks/CDlgFind.h"
#include "docks/DockWindows.h"
#include "projecttree/CProMgrDockWin.h"
#include "projecttree/CProMgrTreeView.h"
#include "workwin/CDtWorkWin.h"
#include "workwin/CGVarWorkWin.h"
#include "workwin/CHWWorkWin.h"
#include "workwin/CStWorkWin.h"

#include <iectextedit/CSTEditorWin.h>
#include <iectextedit/CSTTextEdit.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <projdata/VpCodes.h>
#include <testsupport/Screenshot.h>
#include <testsupport/HwTestNodes.h>

#include <memory>
#include <varmodel/CDTView.h>
#include <varmodel/CDtWidget.h>
#include <varmodel/CGlobalVarView.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>

#include <functional>

using wbtest::OnlineBench;

namespace {

const QStringList kTypes = {QStringLiteral("TYPE ST1 : STRUCT X : INT; Y : BOOL; END_STRUCT END_TYPE"),
                            QStringLiteral("TYPE MODE : (FAST, SLOW); END_TYPE")};
const QList<QPair<QString, QString>> kPous = {
    {QStringLiteral("PROGRAM MAIN\nVAR N : DINT; END_VAR"), QStringLiteral("N := N + 1;\nN := N + 2;\n")}};
const QList<QPair<QString, QString>> kGroups = {
    {QStringLiteral("G1"), QStringLiteral("VAR_GLOBAL GV : INT; END_VAR")}};

// The project above in the main window with the real work windows and a
// hardware container holding one stub node "NX771C" with a table page (0)
// and a tree page (1).
struct LinkBench {
    OnlineBench b;
    std::unique_ptr<vp::test::HwTestTree> hardware;
    vp::test::CTstPagedIo* node = nullptr;

    explicit LinkBench(const char* name)
    {
        wbtest::openProjectWithTypes(b, QString::fromLatin1(name), kTypes, kPous, kGroups);
        // The windows the factory really makes.
        ResetWorkWinFactory();
        hardware = std::make_unique<vp::test::HwTestTree>(OnlineBench::station());
        node = hardware->add<vp::test::CTstPagedIo>(hardware->bus);
        node->SetDisplayName(QStringLiteral("NX771C"));
        node->setModuleName(QStringLiteral("NX771C"));
        b.win->resize(1200, 800);
        b.win->show();
        QApplication::setActiveWindow(b.win.get());
        QApplication::processEvents();
    }
    ~LinkBench()
    {
        b.win->CloseAllWorkWins();
        hardware.reset();
    }
    CHWWorkWin* hardwareWin() const
    {
        return qobject_cast<CHWWorkWin*>(b.win->FindWorkWin(QStringLiteral("NX771C"), 22));
    }
    int hardwareWinCount() const
    {
        int n = 0;
        for (CWorkWin* w : b.win->GetWorkWinList())
            n += w->getWinType() == 22 ? 1 : 0;
        return n;
    }
    CDlgFind* find()
    {
        b.trigger(20700);
        QApplication::processEvents();
        return qobject_cast<CDlgFind*>(CEditAction::FindDialog());
    }
};

QString currentText(QAbstractItemView* view)
{
    return view && view->currentIndex().isValid() ? view->currentIndex().data().toString() : QString();
}

QTableView* tablePage(CHWWorkWin* w)
{
    return w ? w->tabWidget()->widget(0)->findChild<QTableView*>() : nullptr;
}

QTreeView* treePage(CHWWorkWin* w)
{
    return w ? qobject_cast<QTreeView*>(w->tabWidget()->widget(1)) : nullptr;
}

}  // namespace

TEST(WindowLinks, FindStartsWithTheSelectionOfTheCurrentWindow)
{
    LinkBench l("FindText");
    struct Case {
        const char* window;
        std::function<void()> select;
        const char* text;
    };
    const auto st = [&l] { return qobject_cast<CStWorkWin*>(l.b.win->GetCurWorkWin()); };
    const Case cases[] = {
        {"none", [&l] { l.b.win->CloseAllWorkWins(); }, ""},
        {"ST text",
         [&] {
             l.b.win->doNewWorkWin(QStringLiteral("MAIN"), 20, vp::PouLang::ST);
             ASSERT_NE(st(), nullptr);
             st()->setFocusInEditor();
             st()->editor()->getSTWin()->setSelection(1, 5, 1, 10);
         },
         "N + 2"},
        {"ST program table",
         [&] {
             l.b.win->doNewWorkWin(QStringLiteral("MAIN"), 20, vp::PouLang::ST);
             auto* table = qobject_cast<CGlobalVarView*>(st()->getVarView());
             ASSERT_NE(table, nullptr);
             st()->setFocusInVarView();
             table->setCurrentIndex(table->model()->index(0, vp::varcol::Name));
         },
         "N"},
        {"group",
         [&l] {
             l.b.win->doNewWorkWin(QStringLiteral("G1"), 5);
             CGlobalVarView* table = l.b.win->GetCurWorkWin()->getGVarView();
             ASSERT_NE(table, nullptr);
             table->setFocus(Qt::OtherFocusReason);
             table->setCurrentIndex(table->model()->index(0, vp::varcol::Name));
         },
         "GV"},
        {"structure",
         [&l] {
             l.b.win->doNewWorkWin(QStringLiteral("ST1"), 2, vp::UserTypeKind::Struct);
             CDTView* table = l.b.win->GetCurWorkWin()->getDtWidget()->m_pDTView;
             table->setFocus(Qt::OtherFocusReason);
             table->setCurrentIndex(table->model()->index(1, 0));
         },
         "Y"},
        {"enumeration",
         [&l] {
             l.b.win->doNewWorkWin(QStringLiteral("MODE"), 2, vp::UserTypeKind::Enum);
             CDTView* table = l.b.win->GetCurWorkWin()->getDtWidget()->m_pDTView;
             table->setCurrentIndex(table->model()->index(1, 0));
         },
         "SLOW"},
        {"hardware", [&l] { l.b.win->doShowHWWin(l.node, 0); }, "Stub.Sel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        l.b.win->CloseAllWorkWins();
        QApplication::setActiveWindow(l.b.win.get());
        c.select();
        QApplication::processEvents();
        EXPECT_EQ(l.b.win->GetSelectedTextOfCurrentView(), QString::fromUtf8(c.text));
        CDlgFind* dlg = l.find();
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->FindEdit()->text(), QString::fromUtf8(c.text));
        dlg->close();
        QApplication::processEvents();
    }

    // The ST editor's own find request opens the same dialog with the
    // text's selection.
    l.b.win->CloseAllWorkWins();
    QApplication::setActiveWindow(l.b.win.get());
    l.b.win->doNewWorkWin(QStringLiteral("MAIN"), 20, vp::PouLang::ST);
    ASSERT_NE(st(), nullptr);
    st()->setFocusInEditor();
    st()->editor()->getSTWin()->setSelection(0, 0, 0, 1);
    emit st()->editor()->sendSearch();
    QApplication::processEvents();
    auto* dlg = qobject_cast<CDlgFind*>(CEditAction::FindDialog());
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->FindEdit()->text(), QStringLiteral("N"));
    EXPECT_FALSE(vp::test::saveScreenshot(dlg, QStringLiteral("workbench_dock_FindFromStEditor")).isEmpty());
    dlg->close();
    QApplication::processEvents();
}

TEST(WindowLinks, HardwareWindowsOfTheMainWindowAndTheTree)
{
    LinkBench l("HwWin");
    // Nothing for no node.
    l.b.win->doShowHWWin(nullptr, 1);
    EXPECT_EQ(l.hardwareWinCount(), 0);
    // Made at the page asked for, current, in the Window menu.
    l.b.win->doShowHWWin(l.node, 1);
    CHWWorkWin* w = l.hardwareWin();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetHWObject(), l.node);
    EXPECT_EQ(w->tabWidget()->currentIndex(), 1);
    EXPECT_EQ(l.b.win->GetCurWorkWin(), w);
    EXPECT_TRUE(l.b.win->GetWinMenuEntryMap().contains(QStringLiteral("NX771C")));
    EXPECT_FALSE(vp::test::saveScreenshot(l.b.win.get(), QStringLiteral("workbench_dock_HardwareWindow")).isEmpty());
    // Open already: brought to the front, the page index not used.
    l.b.win->doNewWorkWin(QStringLiteral("G1"), 5);
    ASSERT_NE(l.b.win->GetCurWorkWin(), w);
    l.b.win->doShowHWWin(l.node, 0);
    EXPECT_EQ(l.hardwareWinCount(), 1);
    EXPECT_EQ(l.b.win->GetCurWorkWin(), w);
    EXPECT_EQ(w->tabWidget()->currentIndex(), 1);
    EXPECT_EQ(l.node->calls.filter(QStringLiteral("onOpenModule")).size(), 1);

    // The tree's double click on the node's item and the node's own "打开".
    struct Case {
        const char* how;
        std::function<void()> open;
    };
    CProMgrDockWin* tree = l.b.win->GetProMgrDockWin();
    const Case opens[] = {
        {"double click",
         [&] { tree->doDoubleClickItem(QStringLiteral("NX771C"), vp::NodeType::HwModule, QVariant(l.node->ObjectID()), {}); }},
        {"unknown id", [&] { tree->doDoubleClickItem(QStringLiteral("X"), vp::NodeType::HwModule, QVariant(999u), {}); }},
    };
    for (const Case& c : opens) {
        SCOPED_TRACE(c.how);
        l.b.win->CloseAllWorkWins();
        c.open();
        EXPECT_EQ(l.hardwareWinCount(), QLatin1String(c.how) == QLatin1String("double click") ? 1 : 0);
    }

    // The node's own "打开" on its item of the hardware branch.
    l.b.win->CloseAllWorkWins();
    tree->InitTreeModel(true);
    const QModelIndex item = tree->FindItemByName(QModelIndex(), QStringLiteral("NX771C"));
    ASSERT_TRUE(item.isValid());
    tree->GetTreeView()->setCurrentIndex(item);
    emit tree->GetTreeView()->openObject();
    EXPECT_EQ(l.hardwareWinCount(), 1);
    EXPECT_EQ(l.b.win->GetCurWorkWin(), l.hardwareWin());

    // Opened while editing is off (online): the value fields show and the
    // pages take no edit.
    l.b.win->CloseAllWorkWins();
    l.b.win->SetWorkWinsEdited(false);
    l.node->calls.clear();
    l.b.win->doShowHWWin(l.node, 0);
    ASSERT_NE(l.hardwareWin(), nullptr);
    EXPECT_TRUE(l.node->calls.contains(QStringLiteral("showOrHidePVField true")))
        << l.node->calls.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(l.node->calls.contains(QStringLiteral("setEdited false")));
    EXPECT_FALSE(tablePage(l.hardwareWin())->editTriggers() & QAbstractItemView::DoubleClicked);
    l.b.win->SetWorkWinsEdited(true);

    // A node whose pages cannot be made gets no window.
    l.b.win->CloseAllWorkWins();
    l.node->refusePages = true;
    l.b.win->doShowHWWin(l.node, 0);
    EXPECT_EQ(l.hardwareWinCount(), 0);
    EXPECT_EQ(l.b.win->GetCurWorkWin(), nullptr);
    l.node->refusePages = false;
}

// A syntax-check error of the node and find hits in its pages open the
// hardware window (or take the open one) and select the page, row and cell.
TEST(WindowLinks, HardwareJumpsOfTheSyntaxCheckAndTheFindResults)
{
    LinkBench l("HwJump");
    const quint32 id = l.node->ObjectID();
    struct Case {
        const char* what;
        bool error;       // a syntax-check error, else a find hit
        bool alreadyOpen;  // the window open on the other page before
        int page;
        int row;
        int column;
        const char* module;  // the node's name as the message carries it
        const char* selected;  // the current cell of the page, "" for none
    };
    const Case cases[] = {
        {"error on the table page", true, false, 0, 4, 0, "nx771c", "4,1"},
        {"error, window open", true, true, 0, 2, 0, "NX771C", "2,1"},
        {"error of another node", true, false, 0, 4, 0, "NX700", ""},
        {"hit in the table page", false, false, 0, 3, 2, "NX771C", "3,2"},
        {"hit in the tree page", false, false, 1, 4, 2, "nx771c", "值4"},
        {"hit, window open", false, true, 1, 3, 1, "NX771C", "名3"},
        {"hit of another module", false, false, 1, 3, 1, "NX700", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        l.b.win->CloseAllWorkWins();
        l.b.win->GetSyntaxCheckWin()->ClearInfo();
        CAppGlobalFunc::OutputClearAll(2);
        if (c.alreadyOpen) {
            l.b.win->doShowHWWin(l.node, 1 - c.page);
            ASSERT_NE(l.hardwareWin(), nullptr);
        }
        const qint32 element = qint32((quint32(c.page) << 16) | id);
        if (c.error) {
            CError e;
            e.SetErrorIndex(1);
            e.SetAuxiliaryInfo(QString::fromUtf8(c.module));
            e.GetElementPosition().SetModuleType(vp::ModuleType::Hardware);
            e.GetElementPosition().SetHWElementID(element);
            e.GetElementPosition().SetSTRowNOAndColumnNO(short(c.row), short(c.column));
            CAppGlobalFunc::OutputInformation(&e);
            ASSERT_EQ(l.b.win->GetSyntaxCheckWin()->RowCount(), 1);
            l.b.win->GetSyntaxCheckWin()->doDoubleClickRow(0);
        } else {
            CFind f;
            f.SetDescription(QStringLiteral("hit"));
            f.SetFindPosition(vp::ModuleType::Hardware, QString(), QString(), 0, 0, 0, 0);
            f.SetAncillaryInfo(QString::fromUtf8(c.module));
            f.GetElementPosition().SetHWElementID(element);
            f.GetElementPosition().SetSTRowNOAndColumnNO(short(c.row), short(c.column));
            CAppGlobalFunc::OutputInformation(&f);
            CFindInfoWin* results = l.b.win->GetFindInfoWin();
            ASSERT_EQ(results->RowCount(), 1);
            results->doDoubleClickedRow(results->Model()->index(0, 0));
        }
        CHWWorkWin* w = l.hardwareWin();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(l.hardwareWinCount(), 1);
        EXPECT_EQ(l.b.win->GetCurWorkWin(), w);
        if (!*c.selected)
            continue;
        EXPECT_EQ(w->tabWidget()->currentIndex(), c.page);
        QAbstractItemView* page = c.page == 0 ? static_cast<QAbstractItemView*>(tablePage(w)) : treePage(w);
        EXPECT_EQ(currentText(page), QString::fromUtf8(c.selected));
    }
    EXPECT_FALSE(vp::test::saveScreenshot(l.b.win.get(), QStringLiteral("workbench_dock_HardwareJump")).isEmpty());
}

// A find in a data type window lists its hits; a double click on a hit of a
// member's or value's name shows it on its row. A hit in another column
// (a member's type) names no member and leads nowhere.
TEST(WindowLinks, DataTypeHitsAreShownOnTheirRows)
{
    LinkBench l("DtRows");
    struct Case {
        const char* type;
        int kind;
        const char* text;
        int row;  // where the table's current cell ends
    };
    const Case cases[] = {{"ST1", vp::UserTypeKind::Struct, "Y", 1},
                          {"ST1", vp::UserTypeKind::Struct, "BOOL", 0},
                          {"MODE", vp::UserTypeKind::Enum, "SLOW", 1},
                          {"MODE", vp::UserTypeKind::Enum, "FAST", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.type), QLatin1String(c.text)).toStdString());
        l.b.win->CloseAllWorkWins();
        l.b.win->doNewWorkWin(QString::fromUtf8(c.type), 2, c.kind);
        CDTView* table = l.b.win->GetCurWorkWin()->getDtWidget()->m_pDTView;
        ASSERT_NE(table, nullptr);
        // Start on the other row (the first for a hit that leads nowhere).
        const bool named = QLatin1String(c.text) != QLatin1String("BOOL");
        table->setCurrentIndex(table->model()->index(named ? 1 - c.row : 0, 0));
        l.b.win->FindInCurrentView(QString::fromUtf8(c.text), true, false);
        CFindInfoWin* results = l.b.win->GetFindInfoWin();
        int hitRow = -1;
        CFind hit;
        const char wanted = c.kind == vp::UserTypeKind::Struct ? vp::ModuleType::StructMember : vp::ModuleType::EnumValue;
        for (int r = 0; r < results->RowCount() && hitRow < 0; ++r)
            if (results->FindOfRow(r, hit) && hit.GetElementPosition().GetModuleType() == wanted)
                hitRow = r;
        ASSERT_GE(hitRow, 0);
        results->doDoubleClickedRow(results->Model()->index(hitRow, 0));
        table = l.b.win->GetCurWorkWin()->getDtWidget()->m_pDTView;
        EXPECT_EQ(table->currentIndex().row(), c.row);
        if (named)
            EXPECT_EQ(table->currentIndex().data().toString(), QString::fromUtf8(c.text));
    }
}

// Going online and back switches the pages of an open hardware window with
// the edit state of its node.
TEST(WindowLinks, HardwarePagesFollowTheOnlineSwitch)
{
    LinkBench l("HwOnline");
    l.b.win->doShowHWWin(l.node, 0);
    CHWWorkWin* w = l.hardwareWin();
    ASSERT_NE(w, nullptr);
    const int pages = w->tabWidget()->count();
    ASSERT_GT(pages, 0);
    const struct {
        bool online;
        const char* edited;
    } rows[] = {{true, "setEdited false"}, {false, "setEdited true"}};
    for (const auto& r : rows) {
        l.node->calls.clear();
        CAppGlobalFunc::SetOnlineProjectFlag(r.online ? 1 : 0);
        COnlineAction::SwitchOnlineMenus(50300);
        const QStringList& calls = l.node->calls;
        const int edited = calls.indexOf(QString::fromLatin1(r.edited));
        ASSERT_GE(edited, 0) << calls.join(QLatin1Char('|')).toStdString();
        const QStringList after = calls.mid(edited);
        EXPECT_EQ(after.filter(QStringLiteral("UpdateParmEnabledSpecific")).size(), pages)
            << calls.join(QLatin1Char('|')).toStdString();
    }
    CAppGlobalFunc::SetOnlineProjectFlag(0);
}
