// The graphical editor window base on a language made only of what a
// language supplies (its POU class, a plain graphics view that notes what
// reaches it, its menu rule): the pane by POU type and an action's father,
// the splitter, the edit verbs by focus and edited flag, activation, the
// online switches and the menu refresh with a main-window double.

#include "TestPou.h"

#include <iec/CGraphicEditorWin.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CEditorMainWinBase.h>
#include <projdata/CPOUFactory.h>
#include <testsupport/ProjectBuilder.h>
#include <testsupport/Screenshot.h>
#include <varmodel/CGlobalVarView.h>
#include <varmodel/CLocaldbView.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QSplitter>

namespace {

// The POU of the test language: counts the resets of its online
// registrations.
class CChartTestPou : public CIECPOU {
public:
    // Counts first and then runs the base version, so the real registrations are dropped as well.
    void ResetOnlineRefVar() override
    {
        ++resets;
        CIECPOU::ResetOnlineRefVar();
    }
    int resets = 0;
};

// One list for all windows and views of a test. It lives as long as the process, so the fixture
// and the single steps clear it before they compare.
QStringList& journal()
{
    static QStringList lines;
    return lines;
}

// The language's view: its own edited flag, nothing else.
class ChartView : public QGraphicsView {
public:
    // The view shows its own member scene, which is already constructed when the body of the
    // constructor runs.
    explicit ChartView(QWidget* parent) : QGraphicsView(parent) { setScene(&scene); }
    // Members are destroyed before the QGraphicsView base, so the view lets go of the scene while
    // the scene still exists.
    ~ChartView() override { setScene(nullptr); }
    QGraphicsScene scene;
    // Starts as true, so a new window passes its verbs on until a test calls setEdited(false).
    bool edited = true;
};

// A third language: only the virtuals the base asks a language for.
class ChartEditorWin : public CGraphicEditorWin {
public:
    // The cast turns a POU of another class into null, but its type is still read from the
    // original pointer. Only a null pointer gives type -1.
    ChartEditorWin(CPOU* pou, QWidget* parent = nullptr)
        : CGraphicEditorWin(dynamic_cast<CChartTestPou*>(pou), pou ? int(pou->GetPOUType()) : -1, parent)
    {
        // Called here and not in the base constructor, because virtual calls made there would not
        // yet reach createView and the other overrides of this class.
        initUi();
    }
    int language() const override { return vp::PouLang::SFC; }
    // A window without a view counts as not edited, which keeps the verbs away from a view that
    // does not exist.
    bool viewIsEdited() const override { return view() && view()->edited; }
    // The static cast holds because createView makes nothing but a ChartView. A null view stays
    // null.
    ChartView* view() const { return static_cast<ChartView*>(graphicView()); }

protected:
    // Gives null for a POU of another class, and setPou then leaves the window without a POU.
    CPOU* castPou(CPOU* pou) const override { return dynamic_cast<CChartTestPou*>(pou); }
    // No POU, no view: the base has to cope with a null graphicView, as the window named other
    // shows below.
    QGraphicsView* createView() override { return getPou() ? new ChartView(this) : nullptr; }
    void sceneVerb(EditVerb verb) override
    {
        // Indexed by the value of the verb, so the order must follow EditVerb. A verb added there
        // without a name here would read past the end.
        static const char* const names[] = {"cut", "copy", "paste", "del", "undo", "redo", "help"};
        journal() << QString::fromLatin1(names[int(verb)]);
    }
    void viewSetEdited(bool edited) override { view()->edited = edited; }
    // The argument is true for online, so the journal shows "offline 1" when the values are
    // switched on.
    void viewSetOffLine(bool online) override { journal() << QStringLiteral("offline %1").arg(online); }
    void viewSetShow(bool show) override { journal() << QStringLiteral("show %1").arg(show); }
    void viewRefreshRtValue() override { journal() << QStringLiteral("refresh"); }
    void updateViewActions(CEditorMainWinBase* main) override
    {
        // Switches on the whole tool bar of the language, which lets the menu test see whether
        // this call took place.
        for (QAction* a : main->GetToolBarActionMap(language()))
            a->setEnabled(true);
        journal() << QStringLiteral("view actions");
    }
};

// Offers just enough of a main window for refreshMenuState: menu actions, and tool bar actions for
// SFC only. The actions are its children and are destroyed with it.
class MainWinDouble : public CEditorMainWinBase {
public:
    MainWinDouble()
    {
        for (int id : {20100, 20200, 20300})
            menu.insert(id, new QAction(QString::number(id), this));
        for (int id : {100100, 100200})
            tools.insert(id, new QAction(QString::number(id), this));
    }
    QMap<int, QAction*> GetActionMap() const override { return menu; }
    QMap<int, QAction*> GetEditActionMap() const override { return {}; }
    QMap<int, QAction*> GetToolBarActionMap(int language) const override
    {
        return language == vp::PouLang::SFC ? tools : QMap<int, QAction*>();
    }
    QObject* GetProMgrDock() const override { return nullptr; }
    QMdiArea* GetWorkArea() const override { return nullptr; }
    bool IsEditAllowed() const override { return true; }
    QMap<int, QAction*> menu;
    QMap<int, QAction*> tools;
};

struct Fixture {
    vp::test::ProjectBuilder b;
    Fixture()
    {
        // Has to come before the first SFC POU is built, since the factory decides the class of
        // each POU it creates. Registered later, the POUs would fail the casts to CChartTestPou.
        CPOUFactory::Register(vp::PouLang::SFC, []() -> CPOU* { return new CChartTestPou; });
        b.pou(QStringLiteral("PROGRAM Prg VAR a : BOOL; END_VAR"), QString(), vp::PouLang::SFC)
            .child(QStringLiteral("Prg"), QStringLiteral("Go"), vp::PouType::Action, vp::PouLang::SFC, QString())
            .pou(QStringLiteral("FUNCTION_BLOCK Blk VAR_INPUT x : BOOL; END_VAR"), QString(), vp::PouLang::SFC)
            .child(QStringLiteral("Blk"), QStringLiteral("Step"), vp::PouType::Transition, vp::PouLang::SFC,
                   QString())
            .pou(QStringLiteral("FUNCTION Fn : INT VAR_INPUT i : INT; END_VAR"), QString(), vp::PouLang::SFC)
            .pou(QStringLiteral("PROGRAM Text"), QStringLiteral(";"));
        // Building the project is not part of any test, so each one starts with an empty journal.
        journal().clear();
    }
    ~Fixture()
    {
        // The registered POU class and the idle flag are global and outlive the fixture. Both are
        // set again here, so later tests do not meet the chart class or a running project.
        iectest::registerTestPouClass();
        CAppGlobalFunc::SetOnLineIdleFlag(1);
    }
    // A child is named with its father, as in "Prg.Go".
    CPOU* pou(const QString& name) { return iectest::iecPou(b, name); }
};

}  // namespace

TEST(GraphicEditorWin, PaneByTypeAndAnActionShowsTheViewAloneWithItsFathersPane)
{
    Fixture f;
    ASSERT_TRUE(f.b.ok()) << f.b.errors().join(QLatin1Char('\n')).toStdString();
    struct Case {
        const char* pou;
        const char* pane;  // class of getVarWin, "" none
        int splitterCount;
    };
    // The pane follows the program or block that owns the variables: Prg and its action Go use the
    // global view, Blk and its transition Step the local one. A child shows no pane, so its
    // splitter holds the view alone.
    const Case cases[] = {
        {"Prg", "CGlobalVarView", 2},
        {"Blk", "CLocaldbView", 2},
        {"Fn", "CLocaldbView", 2},
        {"Prg.Go", "CGlobalVarView", 1},
        {"Blk.Step", "CLocaldbView", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pou);
        CPOU* pou = f.pou(QString::fromLatin1(c.pou));
        ASSERT_NE(pou, nullptr);
        ChartEditorWin win(pou);
        win.resize(500, 400);
        EXPECT_EQ(win.getPou(), pou);
        ASSERT_NE(win.getVarWin(), nullptr);
        EXPECT_TRUE(win.getVarWin()->inherits(c.pane));
        ASSERT_EQ(win.splitter()->count(), c.splitterCount);
        // The view is the last widget: index 1 beside a pane, index 0 when it stands alone.
        EXPECT_EQ(win.splitter()->widget(c.splitterCount - 1), win.graphicView());
        EXPECT_EQ(win.editorScene(), &win.view()->scene);
        if (c.splitterCount == 1) {
            // The father's pane: its POU's table, kept out of sight.
            CPOU* father = pou->GetFatherPOU();
            ASSERT_NE(father, nullptr);
            auto* global = qobject_cast<CGlobalVarView*>(win.getVarWin());
            auto* local = qobject_cast<CLocaldbView*>(win.getVarWin());
            EXPECT_TRUE(global || local);
            // isVisibleTo asks whether the pane would show if the window were shown, so the answer
            // means something although this window is still hidden.
            EXPECT_FALSE(win.getVarWin()->isVisibleTo(&win));
        }
        if (QString::fromLatin1(c.pou) == QLatin1String("Blk")) {
            win.show();
            vp::test::saveScreenshot(&win, QStringLiteral("iec_graphic_editor_window_block"));
        }
    }

    // A POU of another class: no POU, no view, no pane; every verb is quiet.
    ChartEditorWin other(f.b.pouNamed(QStringLiteral("Text")));
    EXPECT_EQ(other.getPou(), nullptr);
    EXPECT_EQ(other.graphicView(), nullptr);
    EXPECT_EQ(other.getVarWin(), nullptr);
    EXPECT_EQ(other.editorScene(), nullptr);
    // None of these calls may touch the missing view. The journal check below proves that nothing
    // was passed on.
    other.copy();
    other.F2Help();
    other.showRTValueField(true);
    other.setInactiveView(true);
    other.refreshRtValue();
    other.refreshMenuState();
    EXPECT_TRUE(journal().isEmpty()) << journal().join(QLatin1Char(',')).toStdString();
    // setPou keeps a POU of the language only.
    other.setPou(f.pou(QStringLiteral("Prg")));
    EXPECT_EQ(other.getPou(), f.pou(QStringLiteral("Prg")));
    other.setPou(f.b.pouNamed(QStringLiteral("Text")));
    EXPECT_EQ(other.getPou(), nullptr);
}

TEST(GraphicEditorWin, VerbsReachTheSceneOnlyWithTheFocusInAnEditedView)
{
    Fixture f;
    ChartEditorWin win(f.pou(QStringLiteral("Blk")));
    win.resize(500, 400);
    win.show();
    // Without an active window setFocus would not give a widget the keyboard focus, and the focus
    // tests below would see none.
    QApplication::setActiveWindow(&win);
    using Verb = void (CGraphicEditorWin::*)();
    // Same order as the names in sceneVerb, so the joined journal can be compared as one text.
    const Verb verbs[] = {&CGraphicEditorWin::cut,  &CGraphicEditorWin::copy, &CGraphicEditorWin::paste,
                          &CGraphicEditorWin::del,  &CGraphicEditorWin::undo, &CGraphicEditorWin::redo,
                          &CGraphicEditorWin::F2Help};
    auto all = [&] {
        journal().clear();
        for (Verb v : verbs)
            (win.*v)();
        return journal().join(QLatin1Char(','));
    };
    // The focus moves to the pane, and the events are processed before the check so that the
    // change has taken effect.
    win.getVarWin()->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(win.IsFocusInView());
    EXPECT_EQ(all(), QStringLiteral("help"));  // input help whatever has the focus
    win.graphicView()->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(win.IsFocusInView());
    EXPECT_EQ(all(), QStringLiteral("cut,copy,paste,del,undo,redo,help"));
    win.setEdited(false);
    EXPECT_FALSE(win.IsEdited());
    EXPECT_FALSE(win.viewIsEdited());
    // The view still has the focus, so it is the edited flag alone that stops the verbs here,
    // F2Help included.
    EXPECT_EQ(all(), QString());
    win.setEdited(true);
    EXPECT_TRUE(win.viewIsEdited());
}

TEST(GraphicEditorWin, OnlineValuesAndActivation)
{
    Fixture f;
    struct Case {
        const char* pou;
        bool show;
        const char* view;  // what the view is told
    };
    // A program keeps its values refreshed and is told "offline" only when switched off. A block
    // gets the offline switch both ways and no refresh. Go behaves like its program and Step like
    // its block.
    const Case cases[] = {
        {"Prg", true, "show 1,refresh"},
        {"Prg", false, "offline 0,show 0,refresh"},
        {"Blk", true, "offline 1,show 1"},
        {"Blk", false, "offline 0,show 0"},
        {"Fn", true, "offline 0,show 0"},  // a function's chart never shows values
        {"Prg.Go", true, "show 1,refresh"},
        {"Blk.Step", true, "offline 1,show 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pou) + (c.show ? " on" : " off"));
        ChartEditorWin win(f.pou(QString::fromLatin1(c.pou)));
        // Cleared after the construction, so only what showRTValueField sends is compared.
        journal().clear();
        win.showRTValueField(c.show);
        EXPECT_EQ(journal().join(QLatin1Char(',')), QString::fromLatin1(c.view));
    }

    // The periodic refresh reaches the view only while the window is active;
    // an inactive window of a running project drops its registrations.
    auto* blk = static_cast<CChartTestPou*>(f.pou(QStringLiteral("Blk")));
    ChartEditorWin win(blk);
    journal().clear();
    win.refreshRtValue();
    EXPECT_TRUE(journal().isEmpty());
    // Despite the name, true makes the window active.
    win.setInactiveView(true);
    EXPECT_TRUE(win.IsViewActived());
    win.refreshRtValue();
    EXPECT_EQ(journal(), QStringList{QStringLiteral("refresh")});
    win.setInactiveView(false);
    EXPECT_EQ(blk->resets, 0);  // offline: nothing to drop
    CAppGlobalFunc::SetOnLineIdleFlag(0);
    // The window is inactive already, but the call still drops the registrations once the idle
    // flag is 0. The flag decides here, not a change of state.
    win.setInactiveView(false);
    EXPECT_EQ(blk->resets, 1);
    EXPECT_EQ(CAppGlobalFunc::GetMonitorVarChange(), 2);
}

TEST(GraphicEditorWin, MenuStateByFocus)
{
    Fixture f;
    MainWinDouble main;
    // The pointer is global and main is a local object, so it is taken back at the end of the
    // test. The inner block destroys the window before that.
    CAppGlobalFunc::SetMainFrmHwnd(&main);
    {
        ChartEditorWin win(f.pou(QStringLiteral("Prg")));
        win.resize(500, 400);
        win.show();
        QApplication::setActiveWindow(&win);
        win.graphicView()->setFocus();
        QApplication::processEvents();
        // All actions start disabled, so an enabled one can only come from the refresh.
        for (QAction* a : main.tools)
            a->setEnabled(false);
        win.refreshMenuState();
        EXPECT_EQ(journal(), QStringList{QStringLiteral("view actions")});
        for (QAction* a : main.tools)
            EXPECT_TRUE(a->isEnabled());
        // The focus in the pane: the language's tool bar goes off.
        win.getVarWin()->setFocus();
        QApplication::processEvents();
        journal().clear();
        win.refreshMenuState();
        EXPECT_TRUE(journal().isEmpty());
        for (QAction* a : main.tools)
            EXPECT_FALSE(a->isEnabled());
    }
    CAppGlobalFunc::SetMainFrmHwnd(nullptr);
}
