#pragma once
// The work window of one hardware node: the node's property pages in a tab
// widget. The find results and the syntax check jump to a page, a row and a
// cell of it.

#include "CWorkWin.h"

class CElementPosition;
class CError;
class CFind;
class CUnknown;
class QTabWidget;
class QTableView;

class CHWWorkWin : public CWorkWin {
    Q_OBJECT
public:
    CHWWorkWin(QWidget* parent, const QString& name);
    ~CHWWorkWin() override;

    int getWinType() const override { return 22; }
    void setEdited(bool edited) override;
    void setShow(bool show) override;
    bool load() override;
    void refreshRTValue() override;
    void showRTValueField(bool show) override;
    void collectVarsForOnline() override;
    void removeVarsFromOnlie() override;
    void refreshMenuState() override;
    void find(const QString& text, char wholeWord, char caseSensitive, bool all) override;

    void SetHWObject(CUnknown* node);
    CUnknown* GetHWObject() const { return m_node; }
    QTabWidget* tabWidget() const { return m_tabs; }
    bool ShowObjectPages(int pageIndex);
    bool UpdateParmEnabled();
    QString GetSelectString() override;
    bool HasFocus() const;

public slots:
    // The find results and the syntax check reach these by name.
    void LocateFindResult(CFind* find);
    void LocateError(CError* error);

public:

    // Buttons, spin and combo boxes, check boxes and line edits follow the
    // flag; tree and table views edit on double click and the edit key only
    // while it is set (cell widgets of a table go off with it).
    static void SetWidgetsEditable(QWidget* widget, bool editable);
    // The first table view below the widget, depth first.
    static QTableView* FindTableView(QWidget* widget);

private:
    // Shows the page a position names when it names this node and an
    // existing page.
    bool ShowPageOf(const CElementPosition& position);
    void SelectErrorRow(QWidget* page, int row);

    int m_edited = 1;
    CUnknown* m_node = nullptr;
    QTabWidget* m_tabs = nullptr;
    int m_show = 0;
};
