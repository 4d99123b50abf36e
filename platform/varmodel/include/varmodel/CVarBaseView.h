#pragma once
// The variable table: one row per declared variable of a list (a POU's
// inputs, outputs, in-outs or internals, or a global variable group), bound
// to the model. Every edit is checked before the model changes:
//   name     identifier rule (CoreFunc::IsValidSymbol), not used yet
//   type     a type text CAppGlobalFunc::MakeVars can make
//   address  empty or CAppGlobalFunc::IsAddrValid
//   retain   "", "RETAIN" or "PERSISTENT"
// A refused edit shows a warning (through the UI seam) and changes nothing.
// An accepted one is announced by the subclass (POU changed, type versions,
// GlobalVarGroupChanged or UpdateTypeChange), clears the compile flag and
// sets the modified flag.
//
// Rows are copied, cut and pasted as "GenerVarCopyData_v4.1": a count and
// the declaration records (vp::VarRecord), read with bounded, status-checked
// reads; a payload that does not read back completely pastes nothing.

#include <common/CTreeView.h>

#include <projdata/CBaseDB.h>

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class QAction;
class CElementPosition;
class VarTableModel;

namespace vp::varcol {
// Columns of every variable table (the header carries the column number as
// its kind under Qt::UserRole + 1).
// Force: the variable's forcible mark, which the write dialog's 强制 and
// 释放 and the online force commands need (a check box, set offline).
enum Column { Name = 0, Type, Init, Address, Comment, KKS, Retain, ReadOnly, Online, Force, Count };
// "名称", "类型", "初始值", "地址", "注释", "KKS", "保持", "只读", "在线值".
QStringList headers();
}  // namespace vp::varcol

class CVarBaseView : public CTreeView {
    Q_OBJECT
public:
    explicit CVarBaseView(QWidget* parent = nullptr);
    ~CVarBaseView() override;

    // Shows the online value column. A table that monitors its rows
    // registers their variables with the online layer while it shows the
    // column and gives them back when it hides it; hidden, the column's
    // texts are cleared, so a value never outlives the online session.
    virtual void setShow(bool show);
    bool isShow() const { return m_show; }
    void setEdited(bool edited) override;
    // A protected table shows its variables and takes no edit at all.
    virtual void setProtected(bool on);
    bool isProtected() const { return m_protected; }
    // Rows again from the model.
    virtual void load();
    // Selects the cell of a position (sub name = variable, value 2 = column).
    virtual bool LocateRow(CElementPosition* position);
    // Selects the whole row of a position's variable.
    virtual bool LocateAllRow(CElementPosition* position);
    // Find and replace over the name, type, initial value, address and
    // comment cells, from the current cell on. mode 0 find the next match,
    // 1 replace the current match and find the next, 2 replace all (counted
    // in the station's find-hit counter). True when a match was found.
    virtual bool OnReplace(const QString& find, const QString& replace, bool wholeWord, bool matchCase,
                           quint8& mode);
    virtual QString getSelectText();
    virtual void undo();
    virtual void redo();
    virtual void getUndoRedoFlag(bool& canUndo, bool& canRedo);
    virtual void updateEditMenuByActionId(int id, QAction* action);
    // Online values of the shown variables into their column.
    void refreshOnlineValues();

    // --- rows ---
    int rowCount() const;
    int rowOfVar(const QString& name) const;
    QString varNameAt(int row) const;
    CBaseDB* varAt(int row) const;
    QString cellText(int row, int column) const;
    // Selects the row of a variable (and makes it current); false when none.
    bool selectVarRow(const QString& name);
    // Inserts a new BOOL variable "Var<n>" before row (-1: at the end).
    bool AddNewVar(int row = -1);
    // Whether the user may change the table now.
    bool isEditable() const;
    // Whether cells of a column take edits at all (the online value column
    // never does).
    virtual bool IsEditColumn(int column) const;
    // The text of the last refused edit or paste.
    QString lastError() const { return m_lastError; }

    // Applies an edit of a cell (the model's setData goes here): checked,
    // applied to the model, announced; false and a warning when refused.
    bool ApplyCellEdit(int row, int column, const QVariant& value, int role);

public slots:
    void OnDelPin() override;
    void OnCopyVar() override;
    void OnPasteVar() override;
    void OnCutVar() override;
    void OnUndo() override { undo(); }
    void OnRedo() override { redo(); }
    void OnInsertVar();

signals:
    // The table changed the model.
    void varsChanged();

protected:
    // The list the table shows, in order.
    virtual QList<CBaseDB*> Vars() const = 0;
    // Takes ownership of var at position pos of the list; false when the
    // list cannot take it.
    virtual bool InsertVarAt(CBaseDB* var, int pos) = 0;
    // Removes a variable from the list and hands it over.
    virtual CBaseDB* TakeVar(const QString& name) = 0;
    // True when name is taken for a variable of this list (other than except).
    virtual bool NameInUse(const QString& name, const CBaseDB* except) const = 0;
    // The declaration section new and pasted variables get.
    virtual int VarKindOfList() const = 0;
    // Whether a variable of this list may carry an address.
    virtual bool AllowsAddress() const { return true; }
    // Whether the table reads its own rows online (their variables live at
    // one place of the controller: a program's or a group's variables),
    // rather than showing what the editor beside it registers.
    virtual bool MonitorsRows() const { return false; }
    // Announces a change to the model (names: variables whose declaration
    // changed, old and new names of renamed ones).
    virtual void AnnounceChange(const QStringList& names) = 0;
    virtual void NotifyDeleted(const QStringList& names) { Q_UNUSED(names) }
    virtual void NotifyRenamed(const QString& oldName, const QString& newName, int row)
    {
        Q_UNUSED(oldName) Q_UNUSED(newName) Q_UNUSED(row)
    }
    // Protection beyond the table's own flag (POU password, library).
    virtual bool IsLockedByModel() const { return false; }
    // The word the name messages use ("变量名": "变量名%1已存在！").
    virtual QString NameWord() const;
    // The first part of the names new rows get ("Var": Var1, Var2, ...).
    virtual QString NewRowPrefix() const;
    // A further check of an edit the table's own checks passed: record is
    // the row's declaration with the edit applied. False refuses the edit
    // (with Refuse for a message).
    virtual bool CheckEdit(int row, int column, vp::VarRecord& record)
    {
        Q_UNUSED(row) Q_UNUSED(column) Q_UNUSED(record)
        return true;
    }
    // Records about to be inserted at pos (pasted rows, a new row): may be
    // adjusted; false refuses all of them (with Refuse for a message).
    virtual bool PrepareRecords(QList<vp::VarRecord>& records, int pos)
    {
        Q_UNUSED(records) Q_UNUSED(pos)
        return true;
    }
    // Whether find and replace look at a column.
    virtual bool IsSearchColumn(int column) const;
    // The warning of a type text MakeVars refused with err (vp::MakeVarError).
    static QString TypeErrorText(int err, const QString& type);

    void Refuse(const QString& text);
    // Snapshot of the list for undo, taken before a change.
    void PushUndo();
    // Replaces the list by variables made from records.
    void RestoreRecords(const QList<vp::VarRecord>& records);
    QList<vp::VarRecord> Records() const;
    // After a change of the model: announce, flags, signal.
    void Commit(const QStringList& names);
    void FillRow(int row, const CBaseDB* var);

    VarTableModel* m_table;

private:
    bool ReplaceVarAt(int row, const vp::VarRecord& record, bool strictType);
    bool PasteRecords(const QList<vp::VarRecord>& records, int pos);
    QString UniqueName(const QString& base) const;
    bool FindNext(const QString& find, bool wholeWord, bool matchCase, int& row, int& column) const;

    void RegisterRows();
    void ReleaseRows();

    bool m_show = false;
    bool m_protected = false;
    // The variables this table counted once each with the online layer.
    QList<QPointer<CBaseDB>> m_registered;
    QString m_lastError;
    QList<QList<vp::VarRecord>> m_undo;
    QList<QList<vp::VarRecord>> m_redo;
};
