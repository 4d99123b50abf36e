/*
 * Shows a POU's variables in four tabs: inputs, outputs, in-outs and internals. One numbering
 * serves the tables, the tabs and the titles, so a table's number can be set directly as the
 * current tab; kindOfTable and tableOfKind convert it to and from variable kinds. Loading,
 * protection and display state go to all tables, while undo, redo, selected text and the edit menu
 * concern only the current one. The tab widget can be moved under another parent, and the tables
 * stay reachable through m_tables.
 */
#include <varmodel/CLocaldbView.h>

#include "LocalVarTable.h"

#include <projdata/CPOU.h>
#include <projdata/Messages.h>

#include <QTabWidget>
#include <QVBoxLayout>

CLocaldbView::CLocaldbView(CPOU* pou, QWidget* parent, bool hideColumn2) : QWidget(parent), m_pou(pou)
{
    setObjectName(QStringLiteral("CLocaldbView"));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("LocalVarTabs"));
    m_tabs->setTabPosition(QTabWidget::South);
    const QStringList titles = {QStringLiteral("输入变量"), QStringLiteral("输出变量"), QStringLiteral("输入输出变量"),
                                QStringLiteral("内部变量")};
    // Each table is appended and given its tab in the same step, which keeps both numberings
    // equal.
    for (int i = 0; i < TableCount; ++i) {
        auto* t = new CLocalVarTable(pou, kindOfTable(i), m_tabs);
        t->setColumnHidden(vp::varcol::Init, hideColumn2);
        m_tables << t;
        m_tabs->addTab(t, titles.at(i));
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);
    load();
}

CLocaldbView::~CLocaldbView()
{
    // An editor may have taken the pane into its splitter; it goes with the view.
    if (m_tabs && m_tabs->parent() != this)
        delete m_tabs.data();
}

// A number other than the first three counts as the internal table, so the caller has to keep it
// in range.
int CLocaldbView::kindOfTable(int table)
{
    switch (table) {
    case Inputs:
        return vp::VarKind::Input;
    case Outputs:
        return vp::VarKind::Output;
    case InOuts:
        return vp::VarKind::InOut;
    default:
        return vp::VarKind::Internal;
    }
}

// A kind without a tab gives -1, for which table() returns null.
int CLocaldbView::tableOfKind(int varKind)
{
    switch (varKind) {
    case vp::VarKind::Input:
        return Inputs;
    case vp::VarKind::Output:
        return Outputs;
    case vp::VarKind::InOut:
        return InOuts;
    case vp::VarKind::Internal:
        return Internals;
    default:
        return -1;
    }
}

// Out-of-range numbers are allowed for, since callers pass currentTable() directly and that is -1
// when the tab widget is gone.
CVarBaseView* CLocaldbView::table(int i) const
{
    return i >= 0 && i < m_tables.size() ? m_tables.at(i).data() : nullptr;
}

QTabWidget* CLocaldbView::tabWidget() const
{
    return m_tabs;
}

QWidget* CLocaldbView::paneWidget() const
{
    return m_tabs;
}

int CLocaldbView::currentTable() const
{
    return m_tabs ? m_tabs->currentIndex() : -1;
}

bool CLocaldbView::getCurvarViewIsFocus(int i) const
{
    // A negative number asks about all the tables together.
    if (i >= 0) {
        const CVarBaseView* t = table(i);
        return t && t->hasFocus();
    }
    for (const auto& t : m_tables)
        if (t && t->hasFocus())
            return true;
    return false;
}

void CLocaldbView::setShow(bool show)
{
    for (const auto& t : qAsConst(m_tables))
        if (t)
            t->setShow(show);
}

void CLocaldbView::setEdited(bool edited)
{
    for (const auto& t : qAsConst(m_tables))
        if (t)
            t->setEdited(edited);
}

void CLocaldbView::setProtected(bool on)
{
    for (const auto& t : qAsConst(m_tables))
        if (t)
            t->setProtected(on);
}

void CLocaldbView::load()
{
    for (const auto& t : qAsConst(m_tables))
        if (t)
            t->load();
}

void CLocaldbView::refreshRTValue()
{
    for (const auto& t : qAsConst(m_tables))
        if (t && t->isShow())
            t->refreshOnlineValues();
}

void CLocaldbView::showRTValueField(bool show)
{
    setShow(show);
}

bool CLocaldbView::LocateVar(const QString& name, uchar kind)
{
    QList<int> order;
    // kind is a table number here, not a vp::VarKind. Any number from TableCount up searches all
    // tables in tab order, and the first one with the name wins.
    if (kind < TableCount)
        order << kind;
    else
        order << Inputs << Outputs << InOuts << Internals;
    for (int i : qAsConst(order)) {
        CVarBaseView* t = table(i);
        if (t && t->rowOfVar(name) >= 0) {
            // The tab is switched first, so that the row is selected in a table the user can see.
            m_tabs->setCurrentIndex(i);
            return t->selectVarRow(name);
        }
    }
    return false;
}

bool CLocaldbView::LocateRow(CElementPosition* position)
{
    if (!position)
        return false;
    // Only the first table that has the name is tried, and its answer is final.
    for (int i = 0; i < TableCount; ++i)
        if (table(i) && table(i)->rowOfVar(position->GetSubName()) >= 0) {
            m_tabs->setCurrentIndex(i);
            return table(i)->LocateRow(position);
        }
    return false;
}

bool CLocaldbView::LocateAllRow(CElementPosition* position)
{
    // TableCount is no table's number, so this takes the branch of LocateVar that searches them
    // all.
    return position && LocateVar(position->GetSubName(), TableCount);
}

bool CLocaldbView::OnReplace(const QString& find, const QString& replace, bool wholeWord, bool matchCase,
                             quint8& mode)
{
    if (mode == 2) {
        bool any = false;
        // The call stands to the left of the ||, so it runs for each table even after an earlier
        // hit; the other way round, the first hit would end the replacing.
        for (int i = 0; i < TableCount; ++i)
            if (table(i))
                any = table(i)->OnReplace(find, replace, wholeWord, matchCase, mode) || any;
        return any;
    }
    // The other modes stop at the first hit. They start at the current tab, or at 0 when there is
    // none, and do not wrap round: from tab 2, only tabs 2 and 3 are searched.
    for (int i = qMax(0, currentTable()); i < TableCount; ++i) {
        CVarBaseView* t = table(i);
        if (!t)
            continue;
        // The current table goes on from its own cell. In the later ones the current cell is
        // cleared, so that no position from an earlier visit carries over.
        if (i != currentTable())
            t->setCurrentIndex(QModelIndex());
        if (t->OnReplace(find, replace, wholeWord, matchCase, mode)) {
            m_tabs->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

QString CLocaldbView::getSelectText()
{
    CVarBaseView* t = table(currentTable());
    return t ? t->getSelectText() : QString();
}

void CLocaldbView::undo()
{
    if (CVarBaseView* t = table(currentTable()))
        t->undo();
}

void CLocaldbView::redo()
{
    if (CVarBaseView* t = table(currentTable()))
        t->redo();
}

void CLocaldbView::getUndoRedoFlag(bool& canUndo, bool& canRedo)
{
    // Set first, so that both are false when there is no current table.
    canUndo = canRedo = false;
    if (CVarBaseView* t = table(currentTable()))
        t->getUndoRedoFlag(canUndo, canRedo);
}

void CLocaldbView::updateEditMenuByActionId(int id, QAction* action)
{
    if (CVarBaseView* t = table(currentTable()))
        t->updateEditMenuByActionId(id, action);
}
