#pragma once
// Tool bars of the main window. CMainToolBar shows the most used menu
// commands themselves (same action objects as the menus).

#include <QMap>
#include <QToolBar>

class QAction;

class CToolBar : public QToolBar {
    Q_OBJECT
public:
    CToolBar(const QString& title, QWidget* parent);
    ~CToolBar() override;
    // Fills a tool bar with its own buttons; empty for tool bars that show
    // menu commands.
    virtual void CreateButtons() {}
};

class CMainToolBar : public CToolBar {
    Q_OBJECT
public:
    CMainToolBar(const QString& title, QWidget* parent);

    // The fixed list of the main tool bar: command ids, 0 for a separator.
    static const QList<int>& ButtonIds();
    // Places the listed commands of the map (menu id -> action); ids the
    // map lacks are skipped without a gap, separators always stay. An empty
    // map adds nothing at all.
    void AddMenuActions(QMap<int, QAction*> actions);
};

class CPOU;

// One button of a language tool bar.
struct ToolButtonSpec {
    int id;
    const char* icon;
    const char* text;
    const char* toolTip;
    const char* slot;  // SLOT(...) of the tool bar
};

class CGraphicPouWorkWin;
class QGraphicsScene;

// A tool bar of one POU language: its buttons by id (ButtonMap, read by
// the editors through the main window's GetToolBarActionMap). Buttons insert
// into the scene of the active editor of the language; they act only while
// the main window's current work window is a graphical POU window whose
// editor is of the bar's language, edited and showing a POU of that
// language. The scenes refuse by themselves what a read-only POU or a
// running project does not allow.
class CLanguageToolBar : public CToolBar {
    Q_OBJECT
public:
    CLanguageToolBar(const QString& title, QWidget* parent, int language);
    // 0 LD, 1 CFC, 2 ST, 3 SFC.
    int Language() const { return m_language; }
    // The POU of the main window's current work window when that is a
    // writable POU window of the bar's language; null otherwise.
    CPOU* TargetPou() const;
    // The scene a button acts on: the editor's of the current work window
    // when that is a graphical POU window whose editor is of the bar's
    // language, edited and showing a POU of the language's class; null
    // otherwise (also where the bar does not belong to the main window).
    QGraphicsScene* TargetScene() const;
    virtual const QList<ToolButtonSpec>& Buttons() const = 0;
    void CreateButtons() override;

    QMap<int, QAction*> ButtonMap;

protected:
    // Calls the operation on the target scene when it is of the language's
    // scene class; nothing without a target.
    template <class Scene>
    void CallScene(void (Scene::*operation)());
    // The same by the operation's slot name, for a language whose editor
    // library plugs its windows in later.
    void CallSceneSlot(const char* operation);

private:
    CGraphicPouWorkWin* TargetWindow() const;

    int m_language;
};

class CSTToolBar : public CLanguageToolBar {
    Q_OBJECT
public:
    CSTToolBar(const QString& title, QWidget* parent);
    static const QList<ToolButtonSpec>& Specs();
    const QList<ToolButtonSpec>& Buttons() const override { return Specs(); }
public slots:
    void doComment();
    void doUncomment();
};

class CLDToolBar : public CLanguageToolBar {
    Q_OBJECT
public:
    CLDToolBar(const QString& title, QWidget* parent);
    static const QList<ToolButtonSpec>& Specs();
    const QList<ToolButtonSpec>& Buttons() const override { return Specs(); }
public slots:
    void AddRightContact();
    void AddNegateContact();
    void AddLDParalletContact();
    void AddNegateParalletContact();
    void AddLDCoil();
    void AddNegateCoil();
    void AddSetCoil();
    void AddResetCoil();
    void AddLDJump();
    void AddLDReturn();
    void Negate();
    void SetReset();
    void AddBox();
};

class CCFCToolBar : public CLanguageToolBar {
    Q_OBJECT
public:
    CCFCToolBar(const QString& title, QWidget* parent);
    static const QList<ToolButtonSpec>& Specs();
    const QList<ToolButtonSpec>& Buttons() const override { return Specs(); }
public slots:
    void OnInsertInput();
    void OnInsertOutput();
    void OnInsertBox();
    void OnInsertJump();
    void OnInsertLabel();
    void OnInsertReturn();
    void OnInsertComment();
    void OnAddInputPin();
    void OnSetPinNot();
    void OnSetOutput();
    void OnSetEno();
};

class CSFCToolBar : public CLanguageToolBar {
    Q_OBJECT
public:
    CSFCToolBar(const QString& title, QWidget* parent);
    static const QList<ToolButtonSpec>& Specs();
    const QList<ToolButtonSpec>& Buttons() const override { return Specs(); }
public slots:
    void OnInsertPreviousStep() { CallSceneSlot("OnInsertPreviousStep"); }
    void OnInsertNextStep() { CallSceneSlot("OnInsertNextStep"); }
    void OnInsertRightAlterNative() { CallSceneSlot("OnInsertRightAlterNative"); }
    void OnInsertLeftAlterNative() { CallSceneSlot("OnInsertLeftAlterNative"); }
    void OnInsertRightParallel() { CallSceneSlot("OnInsertRightParallel"); }
    void OnInsertLeftParallel() { CallSceneSlot("OnInsertLeftParallel"); }
    void OnInsertSFCJump() { CallSceneSlot("OnInsertSFCJump"); }
    void OnInsertTransJump() { CallSceneSlot("OnInsertTransJump"); }
};
