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

// A tool bar of one POU language: its buttons by id (ButtonMap, read by
// the editors through the main window's GetToolBarActionMap). Buttons insert
// into the scene of the active editor of the language; they act only while
// the main window's current work window is a writable POU window of that
// language.
class CLanguageToolBar : public CToolBar {
    Q_OBJECT
public:
    CLanguageToolBar(const QString& title, QWidget* parent, int language);
    // 0 LD, 1 CFC, 2 ST, 3 SFC.
    int Language() const { return m_language; }
    // The POU a button acts on: the current work window's, when the tool bar
    // belongs to the main window and the window is a writable POU window of
    // the tool bar's language; null otherwise.
    CPOU* TargetPou() const;
    virtual const QList<ToolButtonSpec>& Buttons() const = 0;
    void CreateButtons() override;

    QMap<int, QAction*> ButtonMap;

protected:
    // Calls the scene operation of the editor's POU; nothing without a
    // target or a scene that offers it.
    void CallScene(const char* operation);

private:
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
    void AddRightContact() { CallScene("OnAddRightContact"); }
    void AddNegateContact() { CallScene("OnAddNegateContact"); }
    void AddLDParalletContact() { CallScene("OnAddLDParalletContact"); }
    void AddNegateParalletContact() { CallScene("OnAddNegateParalletContact"); }
    void AddLDCoil() { CallScene("OnAddLDCoil"); }
    void AddNegateCoil() { CallScene("OnAddNegateCoil"); }
    void AddSetCoil() { CallScene("OnAddSetCoil"); }
    void AddResetCoil() { CallScene("OnAddResetCoil"); }
    void AddLDJump() { CallScene("OnAddLDJump"); }
    void AddLDReturn() { CallScene("OnAddLDReturn"); }
    void Negate() { CallScene("OnNegate"); }
    void SetReset() { CallScene("OnSetReset"); }
    void AddBox() { CallScene("OnAddBox"); }
};

class CCFCToolBar : public CLanguageToolBar {
    Q_OBJECT
public:
    CCFCToolBar(const QString& title, QWidget* parent);
    static const QList<ToolButtonSpec>& Specs();
    const QList<ToolButtonSpec>& Buttons() const override { return Specs(); }
public slots:
    void OnInsertInput() { CallScene("OnInsertInput"); }
    void OnInsertOutput() { CallScene("OnInsertOutput"); }
    void OnInsertBox() { CallScene("OnInsertBox"); }
    void OnInsertJump() { CallScene("OnInsertJump"); }
    void OnInsertLabel() { CallScene("OnInsertLabel"); }
    void OnInsertReturn() { CallScene("OnInsertReturn"); }
    void OnInsertComment() { CallScene("OnInsertComment"); }
    void OnAddInputPin() { CallScene("OnAddInputPin"); }
    void OnSetPinNot() { CallScene("OnSetPinNot"); }
    void OnSetOutput() { CallScene("OnSetOutput"); }
    void OnSetEno() { CallScene("OnSetEno"); }
};

class CSFCToolBar : public CLanguageToolBar {
    Q_OBJECT
public:
    CSFCToolBar(const QString& title, QWidget* parent);
    static const QList<ToolButtonSpec>& Specs();
    const QList<ToolButtonSpec>& Buttons() const override { return Specs(); }
public slots:
    void OnInsertPreviousStep() { CallScene("OnInsertPreviousStep"); }
    void OnInsertNextStep() { CallScene("OnInsertNextStep"); }
    void OnInsertRightAlterNative() { CallScene("OnInsertRightAlterNative"); }
    void OnInsertLeftAlterNative() { CallScene("OnInsertLeftAlterNative"); }
    void OnInsertRightParallel() { CallScene("OnInsertRightParallel"); }
    void OnInsertLeftParallel() { CallScene("OnInsertLeftParallel"); }
    void OnInsertSFCJump() { CallScene("OnInsertSFCJump"); }
    void OnInsertTransJump() { CallScene("OnInsertTransJump"); }
};
