/*
 * Shows a list of variable declarations as an editable table and carries edits back to the list.
 * Subclasses supply the list through Vars(), TakeVar() and InsertVarAt(), plus hooks that allow or
 * refuse changes. A declaration is not altered in place: ApplyCellEdit changes a VarRecord copy
 * and ReplaceVarAt swaps in a declaration built from it, while new and pasted variables enter
 * through PasteRecords. A snapshot of the whole list goes on the undo stack before such a change,
 * and Commit announces it afterwards. While online values are shown, the view also holds
 * monitoring counts on its variables.
 */
#include <varmodel/CVarBaseView.h>

#include "VarTableModel.h"

#include <common/UiHost.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CEditorMainWinBase.h>
#include <projdata/CStation.h>
#include <projdata/DeclEdit.h>
#include <projdata/Messages.h>
#include <projdata/ProjectStream.h>
#include <projdata/TypeText.h>
#include <projdata/VpCodes.h>

#include <corefunc/CoreFunc.h>
#include <base/Local8.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>

namespace vp::varcol {

// The order is that of the column numbers. The constructor reads titles.at(c) for each c below
// Count, so a new column needs its title at the matching place.
QStringList headers()
{
    return {QStringLiteral("名称"), QStringLiteral("类型"), QStringLiteral("初始值"), QStringLiteral("地址"),
            QStringLiteral("注释"), QStringLiteral("KKS"),  QStringLiteral("保持"),   QStringLiteral("只读"),
            QStringLiteral("在线值"), QStringLiteral("可强制")};
}

}  // namespace vp::varcol

namespace {

using namespace vp::varcol;

// A payload holds at most this many records; each needs at least this many bytes.
constexpr qint32 kMaxPastedRecords = 100000;
constexpr int kMinRecordBytes = 16;

// Names are compared through this form: " Motor1 " and "MOTOR1" give the same key. A blank name
// gives an empty key, which the row lookups treat as not found.
QString key(const QString& name)
{
    return name.trimmed().toUpper();
}

// Counterpart of the Retain case in ApplyCellEdit, which reads these words back; no retention is
// an empty cell in both directions.
QString retainText(quint8 retain)
{
    switch (retain) {
    case vp::Retain::Retain:
        return QStringLiteral("RETAIN");
    case vp::Retain::Persistent:
        return QStringLiteral("PERSISTENT");
    default:
        return QString();
    }
}

}  // namespace

QString CVarBaseView::TypeErrorText(int err, const QString& type)
{
    // Codes without a case of their own get the general sentence, so a refusal has a text whatever
    // the code.
    switch (err) {
    case vp::MakeVarError::UnknownType:
        return QStringLiteral("类型%1不存在！").arg(type);
    case vp::MakeVarError::BadBounds:
        return QStringLiteral("类型%1的数组下标范围不正确！").arg(type);
    case vp::MakeVarError::BadLength:
        return QStringLiteral("类型%1的字符串长度不正确！").arg(type);
    case vp::MakeVarError::Recursive:
        return QStringLiteral("类型%1递归定义！").arg(type);
    case vp::MakeVarError::NotStorable:
        return QStringLiteral("变量不能定义为类型%1！").arg(type);
    default:
        return QStringLiteral("类型%1不合法！").arg(type);
    }
}

namespace {

bool validName(const QString& name)
{
    return vp::decledit::isValidName(name);
}

QByteArray encodeRecords(const QList<vp::VarRecord>& records)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    // decodeRecords prepares its stream with the same call; the two must stay alike, as must the
    // order of count first and records after.
    vp::prepareStream(s);
    s << qint32(records.size());
    for (const vp::VarRecord& r : records)
        r.save(s);
    return bytes;
}

// All or nothing: false when the payload does not read back completely.
bool decodeRecords(const QByteArray& bytes, QList<vp::VarRecord>& records)
{
    records.clear();
    QDataStream s(bytes);
    vp::prepareStream(s);
    qint32 n = 0;
    if (!vp::readCount(s, n, kMinRecordBytes, kMaxPastedRecords))
        return false;
    for (qint32 i = 0; i < n; ++i) {
        vp::VarRecord r;
        // The name is tested here because PasteRecords only trims it and makes it unique, without
        // testing its form. A failure halfway empties the list, so the caller gets no partial
        // result.
        if (!r.load(s) || s.status() != QDataStream::Ok || !validName(r.name.trimmed())) {
            records.clear();
            return false;
        }
        records << r;
    }
    // Bytes left over mean that the count and the content disagree, so the payload is turned down
    // although the records themselves could be read.
    if (!s.atEnd()) {
        records.clear();
        return false;
    }
    return true;
}

using vp::decledit::replaced;

bool cellMatches(const QString& cell, const QString& find, bool wholeWord, bool matchCase)
{
    return vp::decledit::matches(cell, find, wholeWord, matchCase);
}

}  // namespace

CVarBaseView::CVarBaseView(QWidget* parent) : CTreeView(parent), m_table(new VarTableModel(this))
{
    const QStringList titles = headers();
    m_table->insertColumns(0, Count);
    for (int c = 0; c < Count; ++c) {
        m_table->setHeaderData(c, Qt::Horizontal, titles.at(c), Qt::DisplayRole);
        // The column number is stored beside the title under a role of its own.
        m_table->setHeaderData(c, Qt::Horizontal, c, Qt::UserRole + 1);
    }
    setModel(m_table);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAlternatingRowColors(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::SelectedClicked);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Stays hidden until setShow(true) asks for online values.
    setColumnHidden(Online, true);
    header()->setStretchLastSection(true);
    setColumnWidth(Name, 120);
    setColumnWidth(Type, 110);
    setColumnWidth(Comment, 160);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu menu(this);
        // Read each time the menu opens, since protection and the model's lock can change in
        // between. Copying stays enabled because it changes nothing.
        const bool editable = isEditable();
        menu.addAction(QStringLiteral("插入变量"), this, &CVarBaseView::OnInsertVar)->setEnabled(editable);
        menu.addSeparator();
        menu.addAction(QStringLiteral("剪切"), this, &CVarBaseView::OnCutVar)->setEnabled(editable);
        menu.addAction(QStringLiteral("复制"), this, &CVarBaseView::OnCopyVar);
        menu.addAction(QStringLiteral("粘贴"), this, &CVarBaseView::OnPasteVar)->setEnabled(editable);
        menu.addAction(QStringLiteral("删除"), this, &CVarBaseView::OnDelPin)->setEnabled(editable);
        menu.exec(viewport()->mapToGlobal(pos));
    });
}

CVarBaseView::~CVarBaseView()
{
    // Gives back the monitoring counts; without this, variables that outlive the view would stay
    // counted as watched.
    ReleaseRows();
}

void CVarBaseView::setShow(bool show)
{
    m_show = show;
    setColumnHidden(Online, !show);
    if (show) {
        RegisterRows();
        refreshOnlineValues();
        return;
    }
    // Counts are returned first, then the cells are emptied, so that old values do not reappear
    // when the column is shown again.
    ReleaseRows();
    for (int row = 0; row < rowCount(); ++row)
        m_table->setCell(row, Online, QString());
}

// Brings the monitored set in line with the current list by comparing the two, so variables in
// both keep their count untouched. load() calls it again after the list changes.
void CVarBaseView::RegisterRows()
{
    if (!MonitorsRows())
        return;
    QList<CBaseDB*> wanted;
    for (CBaseDB* var : Vars()) {
        const qint8 id = var ? var->GetTypeID() : vp::TypeId::NoType;
        // Structured variables have no value of their own to show.
        if (var && id != vp::TypeId::Array && id != vp::TypeId::Struct && id != vp::TypeId::FBInstance &&
            !wanted.contains(var))
            wanted << var;
    }
    QList<CBaseDB*> held;
    // Variables deleted since the last call have become null pointers here and drop out; their
    // count went with them.
    for (const QPointer<CBaseDB>& var : qAsConst(m_registered))
        if (var)
            held << var.data();
    // The comparison includes the order. After a mere reordering the code goes on, but neither
    // loop finds anything to do and only m_registered is rewritten.
    if (held == wanted)
        return;
    // Called with 1 before the counts and the monitor list change and with 2 after; keep the pair
    // together, with no return in between.
    CAppGlobalFunc::SetMonitorVarChange(1);
    for (CBaseDB* var : qAsConst(wanted))
        if (!held.contains(var)) {
            // The count is shared between users of the variable: with two views showing it, the
            // count goes from 0 to 2, and closing one leaves 1.
            var->SetOnlineRefNum(var->GetOnlineRefNum() + 1);
            CAppGlobalFunc::AddOnlineVars2MonitorList(var);
        }
    for (CBaseDB* var : qAsConst(held))
        if (!wanted.contains(var)) {
            // The lower bound keeps the count from going negative if it was already reset
            // elsewhere.
            var->SetOnlineRefNum(qMax(0, var->GetOnlineRefNum() - 1));
            CAppGlobalFunc::UpdateOnlineVars2MonitorList(var);
        }
    m_registered.clear();
    for (CBaseDB* var : qAsConst(wanted))
        m_registered << QPointer<CBaseDB>(var);
    CAppGlobalFunc::SetMonitorVarChange(2);
}

void CVarBaseView::ReleaseRows()
{
    // A repeated call ends here, so setShow(false) followed by the destructor lowers each count
    // once.
    if (m_registered.isEmpty())
        return;
    CAppGlobalFunc::SetMonitorVarChange(1);
    for (const QPointer<CBaseDB>& var : qAsConst(m_registered))
        if (var) {
            var->SetOnlineRefNum(qMax(0, var->GetOnlineRefNum() - 1));
            CAppGlobalFunc::UpdateOnlineVars2MonitorList(var);
        }
    m_registered.clear();
    CAppGlobalFunc::SetMonitorVarChange(2);
}

void CVarBaseView::setEdited(bool edited)
{
    CTreeView::setEdited(edited);
}

void CVarBaseView::setProtected(bool on)
{
    m_protected = on;
}

bool CVarBaseView::isEditable() const
{
    // Asked anew by every editing command; one of the three conditions is enough to make the table
    // read-only.
    return isEdited() && !m_protected && !IsLockedByModel();
}

void CVarBaseView::load()
{
    // The current cell is remembered by variable name, as rows may have shifted by the time the
    // table is refilled. If the name is gone, no cell is made current.
    const QString current = varNameAt(currentIndex().row());
    const int column = currentIndex().column();
    m_table->removeAll();
    const QList<CBaseDB*> vars = Vars();
    if (!vars.isEmpty()) {
        m_table->insertRows(0, vars.size());
        for (int row = 0; row < vars.size(); ++row)
            FillRow(row, vars.at(row));
    }
    const int row = rowOfVar(current);
    if (row >= 0)
        setCurrentIndex(m_table->index(row, qMax(0, column)));
    // Reloading often follows the replacement of declarations by new objects, which have to be
    // registered in place of the old ones.
    if (m_show)
        RegisterRows();
}

void CVarBaseView::FillRow(int row, const CBaseDB* var)
{
    m_table->setCell(row, Name, var->GetName());
    // The second copy, under UserRole, is what varNameAt reads. It ties the row to its
    // declaration, so it must be written whenever the name is.
    m_table->setCell(row, Name, var->GetName(), Qt::UserRole);
    m_table->setCell(row, Type, var->GetDisplayType());
    m_table->setCell(row, Init, var->GetInitValue());
    m_table->setCell(row, Address, var->GetAddress());
    m_table->setCell(row, Comment, var->GetComment());
    m_table->setCell(row, KKS, var->GetRefName());
    m_table->setCell(row, Retain, retainText(var->GetRetain()));
    m_table->setCell(row, ReadOnly, var->GetAccess() ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    m_table->setCell(row, Force, var->GetNeedForce() ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    // Left empty while online values are off, even if the declaration still holds one.
    m_table->setCell(row, Online, m_show ? var->GetOnlineValue() : QString());
}

void CVarBaseView::refreshOnlineValues()
{
    for (int row = 0; row < rowCount(); ++row)
        if (const CBaseDB* var = varAt(row))
            m_table->setCell(row, Online, var->GetOnlineValue());
}

int CVarBaseView::rowCount() const
{
    return m_table->rowCount();
}

int CVarBaseView::rowOfVar(const QString& name) const
{
    const QString k = key(name);
    if (k.isEmpty())
        return -1;
    for (int row = 0; row < rowCount(); ++row)
        if (key(varNameAt(row)) == k)
            return row;
    return -1;
}

QString CVarBaseView::varNameAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return QString();
    return m_table->index(row, Name).data(Qt::UserRole).toString();
}

CBaseDB* CVarBaseView::varAt(int row) const
{
    // The row is matched to its declaration by name, not by position, so the result is null when
    // the list no longer holds that name. The pointer is good only until the declaration is
    // replaced.
    const QString k = key(varNameAt(row));
    if (k.isEmpty())
        return nullptr;
    for (CBaseDB* var : Vars())
        if (key(var->GetName()) == k)
            return var;
    return nullptr;
}

QString CVarBaseView::cellText(int row, int column) const
{
    return m_table->index(row, column).data(Qt::DisplayRole).toString();
}

bool CVarBaseView::selectVarRow(const QString& name)
{
    const int row = rowOfVar(name);
    if (row < 0)
        return false;
    // The cell is located first; the selection that follows replaces whatever was selected with
    // the whole row.
    LocateCell(row, Name);
    selectionModel()->select(m_table->index(row, Name),
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return true;
}

void CVarBaseView::Refuse(const QString& text)
{
    // Kept as well as shown, so that the reason can still be read after the message. ApplyCellEdit
    // and OnPasteVar clear it when they start.
    m_lastError = text;
    vp::ui::warning(this, QStringLiteral("警告"), text);
}

QList<vp::VarRecord> CVarBaseView::Records() const
{
    QList<vp::VarRecord> records;
    for (const CBaseDB* var : Vars())
        records << var->ToRecord();
    return records;
}

void CVarBaseView::PushUndo()
{
    // Must be called before the list changes, since it stores the list as it stands.
    m_undo << Records();
    // With a limit of 3, a fourth snapshot pushes out the oldest; a limit of 0 still keeps one.
    const int depth = qMax(1, CAppGlobalFunc::GetMaxRedoUndoNum());
    while (m_undo.size() > depth)
        m_undo.removeFirst();
    // A new edit leaves the line of states that redo would follow, so those snapshots no longer
    // apply.
    m_redo.clear();
}

void CVarBaseView::RestoreRecords(const QList<vp::VarRecord>& records)
{
    // Names are collected first because TakeVar changes the list that Vars() reads. Taken
    // declarations belong to this view, hence the delete.
    QStringList names;
    for (const CBaseDB* var : Vars())
        names << var->GetName();
    for (const QString& name : qAsConst(names))
        delete TakeVar(name);
    int pos = 0;
    for (const vp::VarRecord& r : records) {
        vp::VarRecord record = r;
        record.kind = VarKindOfList();
        CBaseDB* var = vp::makeDeclaration(record);
        // The position moves on only after a successful insertion, so a refused record leaves no
        // gap before the next one.
        if (InsertVarAt(var, pos))
            ++pos;
        else
            delete var;
        names << r.name;
    }
    // The names hold both the removed and the restored variables, so either side of the change is
    // announced; a name in both lists appears twice.
    Commit(names);
    load();
}

void CVarBaseView::undo()
{
    if (m_undo.isEmpty() || !isEditable())
        return;
    // Stored directly, not through PushUndo, which would clear the redo stack. With snapshots A, B
    // and the current state C, undo moves C to redo, restores B and leaves A.
    m_redo << Records();
    RestoreRecords(m_undo.takeLast());
}

void CVarBaseView::redo()
{
    if (m_redo.isEmpty() || !isEditable())
        return;
    // PushUndo is avoided here too, as it would throw away the redo steps still to come.
    m_undo << Records();
    RestoreRecords(m_redo.takeLast());
}

void CVarBaseView::getUndoRedoFlag(bool& canUndo, bool& canRedo)
{
    canUndo = isEditable() && !m_undo.isEmpty();
    canRedo = isEditable() && !m_redo.isEmpty();
}

void CVarBaseView::Commit(const QStringList& names)
{
    // Runs after the list has changed. Paste, delete and undo call load() only after this, so a
    // directly connected listener should read the declarations and not the table rows.
    AnnounceChange(names);
    vp::decledit::markProjectChanged();
    emit varsChanged();
    // The editor beside the table shows the declarations' comments, KKS
    // codes and addresses: the workbench lets the current window's POU take
    // them up at once.
    if (CEditorMainWinBase* main = CAppGlobalFunc::GetMainWin())
        if (main->metaObject()->indexOfSlot("onVarNotifyIECUpdate()") >= 0)
            QMetaObject::invokeMethod(main, "onVarNotifyIECUpdate", Qt::DirectConnection);
}

bool CVarBaseView::ReplaceVarAt(int row, const vp::VarRecord& record, bool strictType)
{
    CBaseDB* old = varAt(row);
    if (!old)
        return false;
    int err = vp::MakeVarError::Ok;
    // Built before anything is touched, so a refused type leaves the list and the undo stack as
    // they were. Only the strict way reports an error code.
    CBaseDB* fresh = strictType ? vp::makeVariable(record, err, false) : vp::makeDeclaration(record);
    if (!fresh) {
        Refuse(TypeErrorText(err, record.typeText));
        return false;
    }
    PushUndo();
    // Copied because the declaration holding it is deleted on the next line.
    const QString oldName = old->GetName();
    delete TakeVar(oldName);
    // The table row serves as list position, which holds because load() fills rows in the order of
    // Vars().
    if (!InsertVarAt(fresh, row)) {
        // Cannot happen after the checks; keep the list whole.
        delete fresh;
        RestoreRecords(m_undo.takeLast());
        return false;
    }
    FillRow(row, fresh);
    QStringList names{oldName};
    // A change of case alone, such as "motor" to "Motor", has the same key and is not reported as
    // a renaming.
    if (key(oldName) != key(fresh->GetName())) {
        names << fresh->GetName();
        NotifyRenamed(oldName, fresh->GetName(), row);
    }
    Commit(names);
    return true;
}

bool CVarBaseView::ApplyCellEdit(int row, int column, const QVariant& value, int role)
{
    m_lastError.clear();
    CBaseDB* var = varAt(row);
    if (!var || !isEditable() || !IsEditColumn(column))
        return false;
    // All changes go to this copy, so any refusal below leaves the declaration unchanged. An edit
    // that changes nothing returns true without an undo step.
    vp::VarRecord record = var->ToRecord();
    bool strictType = false;
    if (role == Qt::CheckStateRole) {
        const bool checked = value.toInt() == Qt::Checked;
        // For a column other than ReadOnly the reference is bound to needForce; the test below
        // turns away columns without a check box before the flag is used.
        bool& flag = column == ReadOnly ? record.access : record.needForce;
        if (column != ReadOnly && column != Force)
            return false;
        if (checked == flag)
            return true;
        flag = checked;
    } else {
        const QString text = value.toString().trimmed();
        switch (column) {
        case Name:
        case Type:
        case Init:
        case Address:
        case Comment: {
            // The variable itself is passed on as the exception, so it may keep its own name or
            // change only its case.
            const vp::decledit::Outcome out = vp::decledit::applyField(
                column, value.toString(), record, AllowsAddress(),
                [this, var](const QString& name) { return NameInUse(name, var); });
            switch (out.result) {
            case vp::decledit::Result::Same:
                return true;
            case vp::decledit::Result::BadName:
                Refuse(QStringLiteral("%1%2不合法！").arg(NameWord(), text));
                return false;
            case vp::decledit::Result::NameTaken:
                Refuse(QStringLiteral("%1%2已存在！").arg(NameWord(), text));
                return false;
            case vp::decledit::Result::BadType:
                Refuse(TypeErrorText(out.typeError, text));
                return false;
            case vp::decledit::Result::AddressNotAllowed:
                Refuse(QStringLiteral("此处的变量不能分配地址！"));
                return false;
            case vp::decledit::Result::BadAddress:
                Refuse(QStringLiteral("地址%1不合法：%2").arg(text, out.addressError));
                return false;
            case vp::decledit::Result::Changed:
                break;
            }
            // Only a changed type takes the strict way through makeVariable; other edits do not
            // have the existing type tested again there.
            strictType = out.retyped;
            break;
        }
        case KKS:
            if (text == record.kks)
                return true;
            record.kks = text;
            break;
        case Retain: {
            // Typed in any case: "retain" works like "RETAIN", and an empty cell removes the
            // attribute.
            const QString upper = text.toUpper();
            quint8 retain = vp::Retain::None;
            if (upper == QLatin1String("RETAIN"))
                retain = vp::Retain::Retain;
            else if (upper == QLatin1String("PERSISTENT"))
                retain = vp::Retain::Persistent;
            else if (!upper.isEmpty()) {
                Refuse(QStringLiteral("保持属性%1不合法，应为RETAIN或PERSISTENT！").arg(text));
                return false;
            }
            if (retain == record.retain)
                return true;
            record.retain = retain;
            break;
        }
        default:
            return false;
        }
    }
    // The subclass has the last word and sees the record with the new value already in it. It gets
    // a reference, so it may adjust the record too.
    if (!CheckEdit(row, column, record))
        return false;
    return ReplaceVarAt(row, record, strictType);
}

QString CVarBaseView::NameWord() const
{
    return QStringLiteral("变量名");
}

QString CVarBaseView::NewRowPrefix() const
{
    return QStringLiteral("Var");
}

bool CVarBaseView::IsEditColumn(int column) const
{
    // By the order of headers(), this is columns 0 to 7 and 9; the online value at 8 cannot be
    // edited.
    return (column >= Name && column < Online) || column == Force;
}

bool CVarBaseView::IsSearchColumn(int column) const
{
    return column >= Name && column <= Comment;
}

QString CVarBaseView::UniqueName(const QString& base) const
{
    if (!NameInUse(base, nullptr))
        return base;
    // If "Motor" and "Motor_1" are taken, "Motor" becomes "Motor_2", while "Motor_1" itself
    // becomes "Motor_1_1".
    for (int i = 1;; ++i) {
        const QString candidate = QStringLiteral("%1_%2").arg(base).arg(i);
        if (!NameInUse(candidate, nullptr))
            return candidate;
    }
}

bool CVarBaseView::AddNewVar(int row)
{
    if (!isEditable())
        return false;
    QString name;
    // Takes the lowest free number, so with Var1 and Var3 present the new variable is Var2.
    for (int i = 1;; ++i) {
        name = NewRowPrefix() + QString::number(i);
        if (!NameInUse(name, nullptr))
            break;
    }
    vp::VarRecord record;
    record.name = name;
    record.typeText = QStringLiteral("BOOL");
    record.kind = VarKindOfList();
    // Uses the paste path, which gives the new variable the same checks, undo step and
    // announcement. A negative row means the end of the table.
    return PasteRecords({record}, row < 0 ? rowCount() : row);
}

void CVarBaseView::OnInsertVar()
{
    // The new row goes below the current one, or to the end when there is none.
    const int row = currentIndex().isValid() ? currentIndex().row() + 1 : rowCount();
    if (AddNewVar(row))
        LocateCell(row, Name);
}

bool CVarBaseView::PasteRecords(const QList<vp::VarRecord>& given, int pos)
{
    QList<vp::VarRecord> records = given;
    int at = qBound(0, pos, rowCount());
    // The subclass may adjust the records or refuse them all; this comes before PushUndo so that a
    // refusal leaves no undo step.
    if (records.isEmpty() || !PrepareRecords(records, at))
        return false;
    PushUndo();
    QStringList names;
    for (const vp::VarRecord& r : qAsConst(records)) {
        vp::VarRecord record = r;
        // Worked out one by one, after the earlier records are in the list. Two records named "X"
        // in one paste therefore come in as "X" and "X_1".
        record.name = UniqueName(r.name.trimmed());
        record.kind = VarKindOfList();
        if (!AllowsAddress())
            record.address.clear();
        CBaseDB* var = vp::makeDeclaration(record);
        // A refused record is dropped and the rest still go in, without a gap; the result is true
        // if at least one was inserted.
        if (!InsertVarAt(var, at)) {
            delete var;
            continue;
        }
        names << record.name;
        ++at;
    }
    Commit(names);
    load();
    return !names.isEmpty();
}

void CVarBaseView::OnCopyVar()
{
    QList<int> rows;
    if (!getSelectedRows(rows))
        return;
    QList<vp::VarRecord> records;
    QStringList lines;
    for (int row : qAsConst(rows))
        if (const CBaseDB* var = varAt(row)) {
            records << var->ToRecord();
            lines << QStringLiteral("%1 : %2;").arg(var->GetName(), var->GetDisplayType());
        }
    if (records.isEmpty())
        return;
    auto* data = new QMimeData;
    // Two forms are offered: the records for OnPasteVar, and plain text such as "Motor1 : BOOL;"
    // for other editors. The clipboard takes over ownership of the data object.
    data->setData(QString::fromLatin1(vp::MimeFormat::VarCopy), encodeRecords(records));
    data->setText(lines.join(QLatin1Char('\n')));
    QApplication::clipboard()->setMimeData(data);
}

void CVarBaseView::OnPasteVar()
{
    m_lastError.clear();
    if (!isEditable())
        return;
    const QMimeData* data = QApplication::clipboard()->mimeData();
    const QString format = QString::fromLatin1(vp::MimeFormat::VarCopy);
    // Other clipboard content is ignored without a message; only a variable payload that cannot be
    // read is reported.
    if (!data || !data->hasFormat(format))
        return;
    QList<vp::VarRecord> records;
    if (!decodeRecords(data->data(format), records) || records.isEmpty()) {
        Refuse(QStringLiteral("剪贴板中的变量数据无效，未粘贴！"));
        return;
    }
    const int row = currentIndex().isValid() ? currentIndex().row() + 1 : rowCount();
    PasteRecords(records, row);
}

void CVarBaseView::OnCutVar()
{
    if (!isEditable())
        return;
    // Copying has to come first, since it reads the selected declarations that OnDelPin deletes.
    OnCopyVar();
    OnDelPin();
}

void CVarBaseView::OnDelPin()
{
    QList<int> rows;
    if (!isEditable() || !getSelectedRows(rows))
        return;
    // Gathered as names before the first removal, because positions in the list shift with each
    // variable taken out.
    QStringList names;
    for (int row : qAsConst(rows))
        names << varNameAt(row);
    PushUndo();
    for (const QString& name : qAsConst(names))
        delete TakeVar(name);
    NotifyDeleted(names);
    Commit(names);
    load();
}

bool CVarBaseView::LocateRow(CElementPosition* position)
{
    if (!position)
        return false;
    const int row = rowOfVar(position->GetSubName());
    if (row < 0)
        return false;
    // The stored column is limited to the range from the first column to Comment, and a hidden one
    // falls back to the name, so the cell located can be seen.
    int column = qBound(0, int(position->GetValue2()), int(Comment));
    if (isColumnHidden(column))
        column = Name;
    return LocateCell(row, column);
}

bool CVarBaseView::LocateAllRow(CElementPosition* position)
{
    return position && selectVarRow(position->GetSubName());
}

QString CVarBaseView::getSelectText()
{
    const QModelIndex index = currentIndex();
    return index.isValid() ? index.data(Qt::DisplayRole).toString() : QString();
}

bool CVarBaseView::FindNext(const QString& find, bool wholeWord, bool matchCase, int& row, int& column) const
{
    const int cells = rowCount() * (Comment + 1);
    const QModelIndex current = currentIndex();
    // Cells are numbered row by row. With Comment as column 4, row 2 column 1 is cell 11 and the
    // search begins at 12. A column to the right of Comment counts as Comment, so the search goes
    // on in the next row. Without a current cell it begins at cell 0.
    int start = current.isValid() ? current.row() * (Comment + 1) + qMin(int(current.column()), int(Comment)) : -1;
    for (int step = 1; step <= cells; ++step) {
        const int n = start + step;
        if (n >= cells)
            break;  // the end of the table; the caller goes on elsewhere
        const int r = n / (Comment + 1);
        const int c = n % (Comment + 1);
        if (IsSearchColumn(c) && cellMatches(cellText(r, c), find, wholeWord, matchCase)) {
            row = r;
            column = c;
            return true;
        }
    }
    return false;
}

bool CVarBaseView::OnReplace(const QString& find, const QString& replace, bool wholeWord, bool matchCase,
                             quint8& mode)
{
    if (find.isEmpty())
        return false;
    // Mode 2 replaces throughout the table, mode 1 replaces in the current cell and goes to the
    // next match, and other values only look for the next match.
    if (mode == 2) {
        if (!isEditable())
            return false;
        int hits = 0;
        for (int row = 0; row < rowCount(); ++row)
            for (int column = Name; column <= Comment; ++column) {
                if (!IsSearchColumn(column))
                    continue;
                // Replacing keeps each variable at its row, so the loop can go on by index. Hits
                // are counted per cell, not per occurrence; a refused edit is not counted and the
                // loop continues.
                const QString cell = cellText(row, column);
                if (cellMatches(cell, find, wholeWord, matchCase) &&
                    ApplyCellEdit(row, column, replaced(cell, find, replace, wholeWord, matchCase), Qt::EditRole))
                    ++hits;
            }
        if (CStation* station = CAppGlobalFunc::GetStation())
            station->FindHitCount() += hits;
        return hits > 0;
    }
    if (mode == 1 && isEditable()) {
        const QModelIndex current = currentIndex();
        if (current.isValid() && current.column() <= Comment && IsSearchColumn(current.column())) {
            const QString cell = cellText(current.row(), current.column());
            // The current cell may have been chosen by hand, so it is tested again before it is
            // changed.
            if (cellMatches(cell, find, wholeWord, matchCase))
                ApplyCellEdit(current.row(), current.column(), replaced(cell, find, replace, wholeWord, matchCase),
                              Qt::EditRole);
        }
    }
    int row = -1, column = -1;
    // Starts after the current cell, so a replacement that still contains the search text is not
    // found again at once.
    if (!FindNext(find, wholeWord, matchCase, row, column))
        return false;
    return LocateCell(row, column);
}

void CVarBaseView::updateEditMenuByActionId(int id, QAction* action)
{
    if (!action)
        return;
    QList<int> rows;
    const bool selected = getSelectedRows(rows);
    const bool editable = isEditable();
    bool canUndo = false, canRedo = false;
    getUndoRedoFlag(canUndo, canRedo);
    switch (id) {
    case vp::EditAction::Undo:
        action->setEnabled(canUndo);
        break;
    case vp::EditAction::Redo:
        action->setEnabled(canRedo);
        break;
    case vp::EditAction::Cut:
    case vp::EditAction::Delete:
        action->setEnabled(editable && selected);
        break;
    case vp::EditAction::Copy:
        action->setEnabled(selected);
        break;
    case vp::EditAction::Paste: {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        // Only the format is looked at here; the content is read and checked when pasting.
        action->setEnabled(editable && data && data->hasFormat(QString::fromLatin1(vp::MimeFormat::VarCopy)));
        break;
    }
    case vp::EditAction::Find:
        action->setEnabled(true);
        break;
    case vp::EditAction::Replace:
        action->setEnabled(editable);
        break;
    default:
        action->setEnabled(false);
        break;
    }
}
