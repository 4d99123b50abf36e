/*
 * Shows the watch group's names as a tree and keeps live values on the rows in view. Top-level row
 * n stands for entry n of the station-owned group list, so edits change both. Online, names
 * resolve to model variables stored in m_nameMap under uppercase full names; GetFullVarName
 * rebuilds that key from a row. Scrolling, expanding and resizing lead to UpdateOnlineVars, which
 * finds the visible leaf rows and adjusts the shared reference counts, while RefreshOnlineValue
 * writes values into them. Name edits go from the delegate through its dataChanged signal to
 * doDataChanged, which rebuilds the row.
 */
#include "CWatchView.h"

#include "CEditorMainWin.h"
#include "dialogs/CDlgAddBatchVar.h"

#include <common/CBaseDockWin.h>
#include <common/CTreeItem.h>
#include <common/UiHost.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseDB.h>
#include <projdata/CStation.h>
#include <projdata/VpCodes.h>
#include <sharedinfo/CDlgWriteVar.h>
#include <sharedinfo/CHelpManager.h>

#include <memory>
#include <sharedinfo/CGlobalFunc.h>
#include <sharedinfo/COptionsInfo.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QFontMetrics>
#include <QScrollBar>
#include <QStatusBar>

namespace {

// Header role under which InitColumns stores a number per column; createEditor and
// GetEditSelectText read it back to decide what a column permits.
constexpr int kColumnKindRole = Qt::UserRole + 1;
const QColor kCellBackground(234, 234, 234);
const QColor kStructuredBackground(178, 178, 163);
const QColor kDebugColor(0, 192, 192);
const QColor kUnknownColor(255, 0, 0);
constexpr int kInputAssistAction = 20900;

bool isStructured(const CBaseDB* var)
{
    // A null variable counts as NoType, so rows without a resolved variable get the plain
    // background and callers need no null check of their own.
    const qint8 id = var ? var->GetTypeID() : vp::TypeId::NoType;
    return id == vp::TypeId::Array || id == vp::TypeId::Struct || id == vp::TypeId::FBInstance;
}

// A direct address the project does not declare: a record of its own that
// the station keeps (and frees) among its online direct variables.
CBaseDB* directVariable(CStation* station, const QString& address)
{
    // Filled by IsAddrValid; its size code picks the type below. An invalid address yields null,
    // and the caller then shows a plain row.
    CDirectVarInfo info;
    if (!CAppGlobalFunc::IsAddrValid(address, info))
        return nullptr;
    struct Kind {
        const char* type;
        qint8 id;
    };
    // BIT is the starting value and stays in force for any size code the switch does not list.
    Kind kind{"BIT", vp::TypeId::Bit};
    switch (info.sizeCode) {
    case vp::AddrSize::Byte: kind = {"BYTE", vp::TypeId::Byte}; break;
    case vp::AddrSize::Word: kind = {"WORD", vp::TypeId::Word}; break;
    case vp::AddrSize::DWord: kind = {"DWORD", vp::TypeId::DWord}; break;
    case vp::AddrSize::LWord: kind = {"LWORD", vp::TypeId::LWord}; break;
    default: break;
    }
    auto* var = new CBaseDB(address, QString::fromLatin1(kind.type), kind.id);
    var->SetAddress(address);
    // On success the station owns the record. If it refuses, this copy still belongs to us and is
    // deleted, and the record the station holds under that address is used instead, which may be
    // null.
    if (!station->AddDirectOnLineVar(var)) {
        delete var;
        return station->LookupOnLineDirectVar(address);
    }
    return var;
}

// The members a structured variable shows, in model order.
QList<CBaseDB*> membersOf(CBaseDB* var)
{
    if (auto* structure = qobject_cast<CStructDB*>(var))
        return structure->GetMembers();
    // The order here is the order of the child rows: inputs, outputs, in-outs, then internals.
    if (auto* fb = qobject_cast<CFunctionBlockDB*>(var))
        return fb->GetInputs() + fb->GetOutputs() + fb->GetInOuts() + fb->GetInternals();
    // Simple variables and null end here with an empty list, which is what stops the recursion in
    // AddChildren. Arrays do too, but AddChildren handles them before it asks for members.
    return {};
}

}  // namespace


// --- delegate ---------------------------------------------------------------------------------

CWatchDelegate::CWatchDelegate(CWatchView* view, QObject* parent) : QStyledItemDelegate(parent), m_view(view) {}

QWidget* CWatchDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // Only the name of a top-level row is edited: every other cell belongs
    // to no group entry, and an edit there would rename the wrong entry.
    if (index.column() != CWatchView::NameColumn || m_view->getLevel(index) != 0)
        return nullptr;
    m_view->m_editing = true;
    // Asks setEditorData to load the cell text once for this edit.
    m_view->m_needText = true;
    // Kept as a persistent index so that OnHelpManager can still find the cell after rows above it
    // are added or removed.
    m_view->m_editedCell = index;
    const int kind = index.model()->headerData(index.column(), Qt::Horizontal, kColumnKindRole).toInt();
    if (kind != 1 && kind != 2 && kind != 5 && kind != 6)
        return nullptr;
    auto* editor = new QLineEdit(parent);
    // As event filter of the editor, the delegate turns keys such as Enter, Tab and Esc into
    // commit or close. The cast is needed because createEditor is const.
    editor->installEventFilter(const_cast<CWatchDelegate*>(this));
    return editor;
}

// Qt calls this again when the cell's data changes while the editor is open. The m_needText flag
// lets just the first call fill the line, so later calls do not overwrite what the user has typed.
void CWatchDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (line && m_view->m_needText) {
        m_view->m_needText = false;
        line->setText(index.data(Qt::EditRole).toString());
    }
    m_view->SetInputHelperStatus(m_view->m_editing);
}

void CWatchDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // Read before the writes below, since doDataChanged compares this old name with the new cell
    // text to see whether anything changed.
    const QString old = index.data(Qt::DisplayRole).toString();
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        model->setData(index, line->text(), Qt::UserRole);
        model->setData(index, line->text(), Qt::DisplayRole);
        model->setData(index, line->text(), Qt::EditRole);
    }
    // The signal goes out after the model holds the new text, because doDataChanged takes the new
    // name from the cell and gets only the old one as an argument.
    emit const_cast<CWatchDelegate*>(this)->dataChanged(index, old);
}

void CWatchDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                          const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}

QSize CWatchDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // One fixed height for every row, scaled by the screen factor and cut to whole pixels: a
    // factor of 1.5 gives int(31.5) = 31. setUniformRowHeights in the view relies on rows being
    // equally high.
    size.setHeight(int(21 * CAppGlobalFunc::getScreenDpi()));
    return size;
}

void CWatchDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const QRect r = option.rect;
    painter->save();
    painter->setPen(Qt::black);
    // QRect::right() is left + width - 1, so a cell at x 0 with width 10 has its right line at 9 +
    // 1 = 10, where the next cell begins. Neighbours thus share one grid line instead of drawing
    // two side by side.
    const QPoint points[] = {QPoint(r.left(), r.top()), QPoint(r.right() + 1, r.top()),
                             QPoint(r.right() + 1, r.bottom() + 1), QPoint(r.left(), r.bottom() + 1),
                             QPoint(r.left(), r.top())};
    painter->drawPolyline(points, 5);
    painter->restore();
}

// --- view: rows -------------------------------------------------------------------------------

CWatchView::CWatchView(QWidget* parent) : CTreeView(parent)
{
    setObjectName(QStringLiteral("watchView"));
    m_delegate = new CWatchDelegate(this, this);
    setItemDelegate(m_delegate);
    setItemsExpandable(true);
    m_model = new CTreeModel(this);
    setModel(m_model);
    connect(m_delegate, &CWatchDelegate::dataChanged, this, &CWatchView::doDataChanged);
    connect(m_delegate, &QAbstractItemDelegate::closeEditor, this, &CWatchView::onCloseEditSetFocus);
    // Scrolling and expanding both change which leaf rows are in view, so both lead to
    // UpdateOnlineVars.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &CWatchView::doUpdateOnlineVar);
    connect(this, &QTreeView::expanded, this, &CWatchView::onCollectOnlineVar);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    // Must come after setModel: the columns are inserted into the model, and the header needs them
    // before widths can be set.
    InitColumns();
    // Names are what the user reads first: the name column gets the room,
    // the description takes what is left.
    const QFontMetrics metrics(font());
    // These widths replace the ones InitColumns has just set for the first four columns.
    setColumnWidth(OrderColumn, metrics.horizontalAdvance(QStringLiteral("00000")) + 24);
    setColumnWidth(NameColumn, metrics.horizontalAdvance(QLatin1Char('M')) * 24);
    setColumnWidth(TypeColumn, metrics.horizontalAdvance(QLatin1Char('M')) * 8);
    setColumnWidth(ValueColumn, metrics.horizontalAdvance(QLatin1Char('M')) * 10);
}

// Nothing to free by hand: the model and the delegate are children of the view, and the group list
// belongs to the station.
CWatchView::~CWatchView() = default;

QStringList* CWatchView::GroupList() const
{
    // m_groupOwner is a QPointer and turns null when the station is destroyed, so the raw list
    // pointer is not handed out after that. Code that touches the group goes through this method
    // rather than m_group.
    return m_groupOwner ? m_group : nullptr;
}

void CWatchView::InitColumns()
{
    m_model->insertColumns(0, 5);
    const QStringList headers = {QStringLiteral("序号"), QStringLiteral("变量名"), QStringLiteral("类型"),
                                 QStringLiteral("在线值"), QStringLiteral("变量说明")};
    // One kind per column in the order of the Column enum. The name column has kind 1, the value
    // GetEditSelectText looks for.
    const int kinds[] = {0, 1, 5, 6, 6};
    for (int c = 0; c < 5; ++c) {
        m_model->setHeaderData(c, Qt::Horizontal, headers.at(c), Qt::DisplayRole);
        m_model->setHeaderData(c, Qt::Horizontal, kinds[c], kColumnKindRole);
    }
    // Room for what each column holds: a full name such as
    // "Main.Timer1.ET" is what the list is read by; the comment, the last
    // column, takes what is left.
    const QFontMetrics metrics(font());
    const int digit = metrics.horizontalAdvance(QLatin1Char('0'));
    const int letter = metrics.averageCharWidth();
    setColumnWidth(0, indentation() + 7 * digit);
    setColumnWidth(1, 32 * letter);
    setColumnWidth(2, 14 * letter);
    setColumnWidth(3, 16 * letter);
}

QString CWatchView::OrderNumber(int row)
{
    return QStringLiteral("%1").arg(row, 4, 10, QLatin1Char('0'));
}

// Builds a row that is not yet in the model. With a null variable the type and comment stay blank.
// Child rows get the grey background on the name too, which sets them apart from the editable
// top-level names.
CTreeItem* CWatchView::MakeRowItem(CBaseDB* var, const QString& name, bool child) const
{
    auto* item = new CTreeItem(5);
    item->setData(OrderColumn, Qt::BackgroundRole, isStructured(var) ? kStructuredBackground : kCellBackground);
    item->setData(NameColumn, Qt::DisplayRole, name);
    if (child)
        item->setData(NameColumn, Qt::BackgroundRole, kCellBackground);
    item->setData(TypeColumn, Qt::DisplayRole, var ? var->GetDisplayType() : QString());
    item->setData(ValueColumn, Qt::DisplayRole, QString());
    item->setData(CommentColumn, Qt::DisplayRole, var ? var->GetComment() : QString());
    for (int c = TypeColumn; c <= CommentColumn; ++c)
        item->setData(c, Qt::BackgroundRole, kCellBackground);
    return item;
}

// Adds the rows below an item and goes down recursively. fullName is the path used for the map
// key, displayName the text in the row; the two must stay in step with GetFullVarName, or
// VariableOfRow no longer finds the variable.
void CWatchView::AddChildren(CTreeItem* item, CBaseDB* var, const QString& fullName, const QString& displayName)
{
    const auto addChild = [&](CBaseDB* member, const QString& childFull, const QString& childName) {
        m_nameMap.insert(childFull.toUpper(), member);
        CTreeItem* childItem = MakeRowItem(member, childName, true);
        item->insertChild(item->childCount(), childItem);
        // Numbered after the insertion, so childCount() is already the 1-based position: the first
        // child gets 0001.
        childItem->setData(OrderColumn, Qt::DisplayRole, OrderNumber(item->childCount()));
        AddChildren(childItem, member, childFull, childName);
    };
    if (auto* array = qobject_cast<CArrayDB*>(var)) {
        // The element rows carry the array's name and the subscript; above
        // the show limit only the first element is listed.
        const int count = array->GetMemberCount();
        const int limit = CAppGlobalFunc::GetArrayShowNum();
        // Keeps the qualifier apart from the array's own name. For "Main.Arr" the prefix is
        // "Main.", so an element named "[0]" is shown as "Arr[0]" and stored as "MAIN.ARR[0]".
        const int dot = fullName.lastIndexOf(QLatin1Char('.'));
        const QString prefix = dot >= 0 ? fullName.left(dot + 1) : QString();
        // An element's name is its array's own name and the subscript; an
        // element that is an array again carries the whole path in its row.
        const QString arrayName = displayName.endsWith(QLatin1Char(']')) ? displayName : var->GetName();
        for (int i = 0; i < count; ++i) {
            CBaseDB* element = array->GetChild(i);
            // A missing element ends the listing, even if the count promises more.
            if (!element)
                break;
            const QString childName = arrayName + element->GetName();
            addChild(element, prefix + childName, childName);
            // Checked after the first element is added: with a limit of 100, an array of 500 lists
            // one element and an array of exactly 100 lists them all. The one row keeps the array
            // from looking like a leaf, which would get it registered as a whole.
            if (count > limit)
                break;
        }
        return;
    }
    for (CBaseDB* member : membersOf(var))
        if (member)
            addChild(member, fullName + QLatin1Char('.') + member->GetName(), member->GetName());
}

void CWatchView::AddVarRow(CBaseDB* var, const QString& fullName, const QString& displayName,
                           const QModelIndex& parent, int row)
{
    if (!var)
        return;
    const QString full = fullName.isEmpty() ? var->GetName() : fullName;
    m_nameMap.insert(full.toUpper(), var);
    const QString shown = displayName.isEmpty() ? var->GetName() : displayName;
    CTreeItem* item = MakeRowItem(var, shown, parent.isValid());
    // The children are attached before the item enters the model, so the view receives the
    // finished subtree in one insertion.
    AddChildren(item, var, full, shown);
    const int rows = m_model->rowCount(parent);
    // A negative or too large row means append. With three rows, -1 gives position 3 and number
    // 0004, while 1 gives position 1 and number 0002.
    const int at = row < 0 || row > rows ? rows : row;
    item->setData(OrderColumn, Qt::DisplayRole, OrderNumber(at + 1));
    m_model->insertItem(at, item, parent);
}

// Adds one row to the tree but leaves the group list alone; callers change the list themselves and
// must keep both in the same order. With lookup false, the name is shown without type, members or
// map entry.
void CWatchView::AddWatchVar(const QString& name, bool lookup, int row)
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (lookup && !name.isEmpty() && station) {
        CBaseDB* var = nullptr;
        // Names with "%" are direct addresses: first the station's online records, then the
        // monitor lookup, and a new record as the last resort. Other names go to the monitor
        // lookup and then to the project by uppercase name.
        if (name.contains(QLatin1Char('%'))) {
            if (!station->GetDirectVarMap().isEmpty())
                var = station->LookupOnLineDirectVar(name);
            // The station frees its online direct variables: only records made
            // here go there, never a declared variable the lookup finds.
            if (!var && (!CAppGlobalFunc::LookupMonitorVar(name, var) || !var))
                var = directVariable(station, name);
        } else {
            const QString upper = name.toUpper();
            if (!CAppGlobalFunc::LookupMonitorVar(upper, var) || !var)
                CAppGlobalFunc::LookupVarByName(upper, var);
        }
        if (var) {
            // The name as entered serves as both path and shown text, so the row stays equal to
            // its group entry and the key is simply its uppercase form.
            AddVarRow(var, name, name, QModelIndex(), row);
            return;
        }
    }
    const int rows = m_model->rowCount();
    const int at = row < 0 || row > rows ? rows : row;
    // Offline, empty and unresolved names end up here. The row is still added, since leaving it
    // out would shift later rows against the group list.
    CTreeItem* item = MakeRowItem(nullptr, name, false);
    item->setData(OrderColumn, Qt::DisplayRole, OrderNumber(at + 1));
    // A name the project does not know stays in the group (it may be
    // declared later) but says so: red, with the reason at the mouse.
    if (!name.trimmed().isEmpty() && !IsKnownName(name)) {
        item->setData(NameColumn, Qt::ForegroundRole, kUnknownColor);
        item->setData(NameColumn, Qt::ToolTipRole, UnknownNameText(name));
    }
    m_model->insertItem(at, item);
}

bool CWatchView::IsKnownName(const QString& name)
{
    const QString text = name.trimmed();
    CDirectVarInfo info;
    // A name with "%" is judged by its address form alone and is not looked up as a variable.
    // Callers test for an empty name beforehand.
    if (text.contains(QLatin1Char('%')))
        return CAppGlobalFunc::IsAddrValid(text, info);
    CBaseDB* var = nullptr;
    return (CAppGlobalFunc::LookupMonitorVar(text.toUpper(), var) && var) ||
           (CAppGlobalFunc::LookupVarByName(text.toUpper(), var) && var);
}

QString CWatchView::UnknownNameText(const QString& name)
{
    return QStringLiteral("工程中没有变量%1").arg(name.trimmed());
}

void CWatchView::RefreshOrderNo(int startRow)
{
    if (!GroupList())
        return;
    // Stops at the shorter of list and model, so neither is read past its end.
    const int end = qMin(GroupList()->size(), m_model->rowCount());
    for (int row = qMax(0, startRow); row < end; ++row)
        modifyDataValue(m_model->index(row, OrderColumn), OrderNumber(row + 1));
}

// Builds the path from the row up to the top level. Plain members are joined by dots: "A" below
// "Main.S" gives "Main.S.A". Elements need more care: for "Arr[0][1]" below "Arr[0]" below
// "Main.Arr", the middle row is skipped and just "Main." is taken from the array row, giving
// "Main.Arr[0][1]".
QString CWatchView::GetFullVarName(const QModelIndex& index) const
{
    QString result;
    QModelIndex row = index.sibling(index.row(), NameColumn);
    const auto nameOf = [](const QModelIndex& i) { return i.sibling(i.row(), NameColumn).data().toString(); };
    while (row.isValid()) {
        const QString text = nameOf(row);
        result = result.isEmpty() ? text : text + QLatin1Char('.') + result;
        QModelIndex parent = row.parent();
        if (text.endsWith(QLatin1Char(']'))) {
            // An element already carries its array's name; of the array row
            // only the qualifier up to its last "." is taken.
            while (parent.isValid() && nameOf(parent).endsWith(QLatin1Char(']')))
                parent = parent.parent();
            if (parent.isValid()) {
                const QString arrayName = nameOf(parent);
                // Without a dot lastIndexOf returns -1, so left(0) adds nothing. That is the case
                // for an array inside a structure; the rows further up then supply the qualifier.
                result.prepend(arrayName.left(arrayName.lastIndexOf(QLatin1Char('.')) + 1));
                parent = parent.parent();
            }
        }
        row = parent.isValid() ? parent.sibling(parent.row(), NameColumn) : QModelIndex();
    }
    return result;
}

// Rebuilds the tree from the group list. The map is cleared along with the rows, and m_registered
// is kept so that UpdateOnlineVars can compare the old registrations with the new rows.
void CWatchView::ReloadVars(bool lookup)
{
    m_nameMap.clear();
    m_model->removeAll();
    if (!GroupList())
        return;
    for (const QString& name : qAsConst(*GroupList()))
        AddWatchVar(name, lookup, -1);
    if (lookup)
        UpdateOnlineVars();
}

void CWatchView::LoadWatchGroup()
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return;
    const QString group = QStringLiteral("Group1");
    if (station->WatchGroupNames().isEmpty())
        station->WatchGroupNames().append(group);
    // A reference to the map's own slot: a list created here is thereby stored in the station, not
    // just in this view. The key is the uppercase group name.
    QStringList*& list = station->WatchGroupMap()[group.toUpper()];
    if (!list)
        list = new QStringList;
    m_group = list;
    m_groupOwner = station;
    ReloadVars(false);
}

void CWatchView::RemoveAllVars()
{
    m_model->removeAll();
    m_group = nullptr;
    m_groupOwner = nullptr;
    m_nameMap.clear();
    // Forgets the registrations without lowering the reference counts; ReleaseOnlineVars is the
    // method that does that.
    m_registered.clear();
}

// --- view: editing the list --------------------------------------------------------------------

void CWatchView::OnAddPin()
{
    if (!GroupList())
        return;
    // The empty entry goes into the list together with its row, so that a later edit of that row
    // finds its place in the group.
    GroupList()->append(QString());
    AddWatchVar(QString(), CAppGlobalFunc::GetOnlineProjectFlag(), -1);
    CAppGlobalFunc::SetModifiedProjectFlag(1);
}

// Copies the names into the group, so the list stays the caller's; OnAddBatchVar and OnPasteVar
// pass a local one.
void CWatchView::AddVarList(QStringList* varList)
{
    if (!GroupList() || !varList)
        return;
    *GroupList() += *varList;
    // Online, just the new rows are resolved and appended, and the registrations are updated once
    // at the end. Offline, the whole list is rebuilt.
    if (CAppGlobalFunc::GetOnlineProjectFlag()) {
        for (const QString& name : qAsConst(*varList))
            AddWatchVar(name, true, -1);
        UpdateOnlineVars();
    } else {
        ReloadVars(false);
    }
    CEditorMainWin* win = nullptr;
    if (GetEditorMainWin(win))
        if (CBaseDockWin* dock = win->GetBottomDock(CEditorMainWin::kWatchDockTitle)) {
            dock->show();
            win->SetDockButtonVisible(dock->windowTitle(), true);
            dock->raise();
        }
    CAppGlobalFunc::SetModifiedProjectFlag(1);
}

void CWatchView::OnAddBatchVar()
{
    CDlgAddBatchVar dialog(nullptr);
    CAppGlobalFunc::setDialogParent(&dialog, this, true);
    if (dialog.DoModal() != 1)
        return;
    // The run is consecutive as the project reads direct addresses.
    QStringList names;
    QString next;
    // A negative count becomes 0 before the conversion to quint32, where -1 would turn into
    // 4294967295.
    if (!CAppGlobalFunc::DirectAddressRun(dialog.m_strStartAddr.toUpper(), quint32(qMax(0, dialog.m_nCount)), next,
                                          &names) ||
        names.isEmpty())
        return;
    AddVarList(&names);
}

QList<int> CWatchView::GetSelectedTopRows() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (QModelIndex index : selectionModel()->selectedIndexes()) {
        if (!index.isValid())
            continue;
        // A selected member stands for the top-level row it hangs under, as only such rows have a
        // group entry. Several selected cells of one row count once.
        while (index.parent().isValid())
            index = index.parent();
        if (!rows.contains(index.row()))
            rows << index.row();
    }
    return rows;
}

void CWatchView::OnDelPin()
{
    if (!GroupList())
        return;
    QList<int> rows = GetSelectedTopRows();
    if (rows.isEmpty())
        return;
    std::sort(rows.begin(), rows.end());
    // Deletes from the bottom up so that the remaining row numbers stay valid. With rows 1 and 3,
    // removing 1 first would move row 3 to 2.
    for (int i = rows.size() - 1; i >= 0; --i) {
        const int row = rows.at(i);
        if (row < GroupList()->size())
            GroupList()->removeAt(row);
        m_model->removeRows(row, 1);
    }
    // Rows above the first deleted one keep their numbers, so renumbering starts there. This
    // relies on the sort above.
    RefreshOrderNo(rows.first());
    CAppGlobalFunc::SetModifiedProjectFlag(1);
}

void CWatchView::OnCopyVar()
{
    QStringList names;
    for (int row : GetSelectedTopRows())
        names << m_model->index(row, NameColumn).data().toString();
    // With nothing selected the clipboard keeps its present content.
    if (!names.isEmpty())
        CAppGlobalFunc::SendStringListToClipBoard(QString::fromLatin1(vp::MimeFormat::WatchView), names);
}

void CWatchView::OnCutVar()
{
    // The copy has to come first, as it reads the names from the rows that the deletion removes.
    OnCopyVar();
    OnDelPin();
}

void CWatchView::OnPasteVar()
{
    QStringList names;
    if (CAppGlobalFunc::GetStringListFromClipBoard(QString::fromLatin1(vp::MimeFormat::WatchView), names) && !names.isEmpty())
        AddVarList(&names);
}

void CWatchView::doDataChanged(QModelIndex index, QString oldName)
{
    m_editing = false;
    SetInputHelperStatus(false);
    // Only a top-level name cell stands for a group entry.
    if (!GroupList() || !index.isValid() || index.parent().isValid() || index.column() != NameColumn ||
        index.row() >= GroupList()->size())
        return;
    const int row = index.row();
    QString name = m_model->index(row, NameColumn).data().toString();
    if (name == oldName)
        return;
    name = name.trimmed();
    CDirectVarInfo info;
    // Valid direct addresses are stored in uppercase; other names keep the spelling the user gave
    // them.
    if (CAppGlobalFunc::IsAddrValid(name, info))
        name = name.toUpper();
    (*GroupList())[row] = name;
    // Type, members and map entries depend on the name, so the row is replaced rather than
    // patched. Inserting at the same position keeps the order numbers of the other rows correct.
    m_model->removeRows(row, 1);
    AddWatchVar(name, CAppGlobalFunc::GetOnlineProjectFlag(), row);
    CAppGlobalFunc::SetModifiedProjectFlag(1);
    UpdateOnlineVars();
    CEditorMainWin* win = nullptr;
    if (!name.isEmpty() && !IsKnownName(name) && GetEditorMainWin(win) && win->statusBar())
        win->statusBar()->showMessage(UnknownNameText(name));
}

void CWatchView::SetInputHelperStatus(bool isEnable)
{
    CEditorMainWin* win = nullptr;
    if (!GetEditorMainWin(win))
        return;
    if (QAction* action = win->GetActionMap().value(kInputAssistAction, nullptr))
        action->setEnabled(isEnable);
}

void CWatchView::onCloseEditSetFocus()
{
    setFocus(Qt::OtherFocusReason);
}

QLineEdit* CWatchView::CurrentLineEdit() const
{
    // indexWidget also returns an open delegate editor. The result is null when the current cell
    // has none, which the text commands below check.
    return qobject_cast<QLineEdit*>(indexWidget(currentIndex()));
}

void CWatchView::ApplyInputAssistText()
{
    if (auto* line = qobject_cast<QLineEdit*>(indexWidget(m_lastDoubleClicked)))
        line->setText(m_lastDoubleClicked.data().toString());
}

void CWatchView::OnHelpManager()
{
    if (!m_editing || !m_editedCell.isValid())
        return;
    // A copy of its own, so a change of m_editedCell does not redirect the result. It turns
    // invalid if its row is removed meanwhile, and the choice is then dropped.
    const QPersistentModelIndex cell = m_editedCell;
    // The cell holds the name as it was before the edit began.
    const QString before = cell.data().toString();
    CHelpManager help;
    const QString chosen = help.InputHelper(before.trimmed(), nullptr, CHelpManager::All);
    if (!cell.isValid())
        return;
    // The open line editor would write its own text back when it closes.
    if (auto* line = qobject_cast<QLineEdit*>(indexWidget(cell)))
        line->setText(chosen);
    // The cell must hold the new name before doDataChanged runs, because that method reads it from
    // there.
    modifyDataValue(cell, chosen);
    doDataChanged(cell, before);
}

QString CWatchView::GetEditSelectText() const
{
    const QModelIndex index = currentIndex();
    if (!index.isValid() || m_model->headerData(index.column(), Qt::Horizontal, kColumnKindRole).toInt() != 1)
        return QString();
    QLineEdit* line = CurrentLineEdit();
    return line ? line->selectedText() : QString();
}

bool CWatchView::IsEditing() const
{
    return state() == QAbstractItemView::EditingState;
}

bool CWatchView::HasWatchClipboardData()
{
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    return mime && mime->hasFormat(QString::fromLatin1(vp::MimeFormat::WatchView));
}

bool CWatchView::HasClipboardText()
{
    return !QApplication::clipboard()->text().isEmpty();
}

void CWatchView::onCut()
{
    // Without an open editor the command acts on whole rows; with one, on the selected text in it.
    // onCopy, onPaste and onDelete make the same choice.
    if (!IsEditing()) {
        OnCutVar();
        return;
    }
    if (QLineEdit* line = CurrentLineEdit())
        if (line->hasSelectedText())
            line->cut();
}

void CWatchView::onCopy()
{
    if (IsEditing())
        onCopyText();
    else
        OnCopyVar();
}

void CWatchView::onPaste()
{
    if (IsEditing())
        onPasteText();
    else
        OnPasteVar();
}

void CWatchView::onDelete()
{
    if (IsEditing())
        onDeleteText();
    else
        OnDelPin();
}

void CWatchView::onCutText()
{
    if (QLineEdit* line = CurrentLineEdit())
        if (line->hasSelectedText())
            line->cut();
}

void CWatchView::onCopyText()
{
    if (QLineEdit* line = CurrentLineEdit())
        if (!line->selectedText().isEmpty())
            QApplication::clipboard()->setText(line->selectedText());
}

void CWatchView::onPasteText()
{
    if (QLineEdit* line = CurrentLineEdit())
        line->paste();
}

void CWatchView::onDeleteText()
{
    if (QLineEdit* line = CurrentLineEdit())
        if (line->hasSelectedText())
            line->del();
}

// The caller owns the returned menu; contextMenuEvent deletes it once exec has returned.
QMenu* CWatchView::MakeContextMenu(QWidget* parent)
{
    if (!CAppGlobalFunc::GetStation() || !CAppGlobalFunc::getProjectOrLibOpenState())
        return nullptr;
    QList<int> rows;
    const bool selected = getSelectedRows(rows);
    auto* menu = new QMenu(parent);
    menu->addAction(QStringLiteral("增加变量"), this, &CWatchView::OnAddPin);
    menu->addAction(QStringLiteral("删除变量"), this, &CWatchView::OnDelPin)->setEnabled(selected);
    menu->addSeparator();
    menu->addAction(QStringLiteral("批量监视"), this, &CWatchView::OnAddBatchVar);
    menu->addAction(QStringLiteral("剪切"), this, &CWatchView::OnCutVar)->setEnabled(selected);
    menu->addAction(QStringLiteral("复制"), this, &CWatchView::OnCopyVar)->setEnabled(selected);
    menu->addAction(QStringLiteral("粘贴"), this, &CWatchView::OnPasteVar)->setEnabled(HasWatchClipboardData());
    return menu;
}

void CWatchView::contextMenuEvent(QContextMenuEvent* event)
{
    if (QMenu* menu = MakeContextMenu(this)) {
        menu->exec(event->globalPos());
        delete menu;
    }
    QWidget::contextMenuEvent(event);
}

void CWatchView::keyPressEvent(QKeyEvent* event)
{
    CTreeView::keyPressEvent(event);
}

// --- view: online -----------------------------------------------------------------------------

void CWatchView::SetOnlineState(bool online)
{
    if (online) {
        ReloadVars(true);
        return;
    }
    // The references are released here because UpdateOnlineVars returns at once when the online
    // flag is off, and so would not lower the counts.
    ReleaseOnlineVars();
    ReloadVars(false);
}

bool CWatchView::IsLeaf(const QModelIndex& index) const
{
    // Child rows hang under the column 0 index, so the question is put to that cell whatever
    // column was passed in.
    return m_model->rowCount(index.sibling(index.row(), 0)) == 0;
}

CBaseDB* CWatchView::VariableOfRow(const QModelIndex& index) const
{
    return m_nameMap.value(GetFullVarName(index).toUpper(), nullptr);
}

void CWatchView::GetVisibleRange(QModelIndex& first, QModelIndex& last) const
{
    const QRect area = viewport()->rect();
    first = indexAt(area.topLeft());
    last = indexAt(area.bottomLeft());
    // indexAt finds nothing at the bottom edge when the rows end above it. The last row on show is
    // then searched for from the last top-level row.
    if (!last.isValid() && m_model->rowCount() > 0) {
        const int column = qMax(0, getColumn(0));
        last = GetLastVisibleRow(m_model->index(m_model->rowCount() - 1, column));
    }
}

QModelIndex CWatchView::GetLastVisibleRow(QModelIndex index) const
{
    // Follows the last child for as long as rows are expanded. If the last top-level row is open
    // and its third and last member is closed, the result is that member.
    while (index.isValid() && isExpanded(index.sibling(index.row(), 0)) &&
           m_model->rowCount(index.sibling(index.row(), 0)) > 0)
        index = m_model->index(m_model->rowCount(index.sibling(index.row(), 0)) - 1, index.column(),
                               index.sibling(index.row(), 0));
    return index;
}

// Needs m_first and m_last from GetVisibleRange. indexBelow steps over the contents of collapsed
// rows, so a closed structure adds nothing. The set takes a variable once even if two rows show
// it.
void CWatchView::CollectVisibleVars()
{
    if (!m_first.isValid())
        return;
    const QModelIndex end = m_last.sibling(m_last.row(), 0);
    for (QModelIndex row = m_first.sibling(m_first.row(), 0); row.isValid(); row = indexBelow(row)) {
        if (IsLeaf(row))
            if (CBaseDB* var = VariableOfRow(row))
                m_registered.insert(var);
        if (row == end)
            break;
    }
}

void CWatchView::UpdateOnlineVars()
{
    if (!CAppGlobalFunc::GetOnlineProjectFlag() || !GroupList())
        return;
    CAppGlobalFunc::SetMonitorVarChange(1);
    // The previous set moves to old and m_registered starts empty, ready to be filled from the
    // rows now in view.
    std::set<CBaseDB*> old;
    old.swap(m_registered);
    GetVisibleRange(m_first, m_last);
    CollectVisibleVars();
    // Only differences touch the counts. Going from {A, B} to {B, C}, C gains one reference, A
    // loses one and B is left as it is. The count is changed before the monitor list is told.
    for (CBaseDB* var : m_registered)
        if (!old.count(var)) {
            var->SetOnlineRefNum(var->GetOnlineRefNum() + 1);
            CAppGlobalFunc::AddOnlineVars2MonitorList(var);
        }
    for (CBaseDB* var : old)
        if (!m_registered.count(var)) {
            var->SetOnlineRefNum(var->GetOnlineRefNum() - 1);
            CAppGlobalFunc::UpdateOnlineVars2MonitorList(var);
        }
    CAppGlobalFunc::SetMonitorVarChange(2);
}

void CWatchView::ReleaseOnlineVars()
{
    for (CBaseDB* var : m_registered) {
        var->SetOnlineRefNum(var->GetOnlineRefNum() - 1);
        CAppGlobalFunc::UpdateOnlineVars2MonitorList(var);
    }
    // Emptied so that a second call does not take the same references away again.
    m_registered.clear();
}

void CWatchView::RefreshOnlineValue()
{
    GetVisibleRange(m_first, m_last);
    RefreshRowValues(m_first, m_last);
}

void CWatchView::RefreshRowValues(const QModelIndex& first, const QModelIndex& last)
{
    if (!first.isValid())
        return;
    // Black stands in when no options are available.
    const QColor manual = CGlobalFunc::GetOptionsInfo() ? CGlobalFunc::GetOptionsInfo()->GetClrManualVar()
                                                         : QColor(Qt::black);
    const QModelIndex end = last.sibling(last.row(), 0);
    for (QModelIndex row = first.sibling(first.row(), 0); row.isValid(); row = indexBelow(row)) {
        CBaseDB* var = IsLeaf(row) ? VariableOfRow(row) : nullptr;
        if (var) {
            const QModelIndex name = row.sibling(row.row(), NameColumn);
            const QModelIndex value = row.sibling(row.row(), ValueColumn);
            QColor colour = var->HasMemberForced() ? manual : QColor(0, 0, 0);
            QString text = var->GetOnlineValue();
            // The debug value is appended to the live one, so 12 with a debug value of 5 reads "12
            // < 5 >". The debug colour wins over the manual colour because it is set later.
            if (var->IsDebugVar()) {
                text += QStringLiteral("  ") + QStringLiteral("< %1 >").arg(var->GetDebugValue());
                colour = kDebugColor;
            }
            // Colour and text are written just when they differ, which spares the view needless
            // change signals on repeated refreshes. A cell without a colour yet gives an invalid
            // QColor, which differs from black, so the first refresh sets it.
            if (name.data(Qt::ForegroundRole).value<QColor>() != colour) {
                m_model->setData(name, colour, Qt::ForegroundRole);
                m_model->setData(value, colour, Qt::ForegroundRole);
            }
            if (value.data().toString() != text)
                modifyDataValue(value, text);
        }
        if (row == end)
            break;
    }
}

void CWatchView::doUpdateOnlineVar(int)
{
    UpdateOnlineVars();
}

void CWatchView::onCollectOnlineVar()
{
    UpdateOnlineVars();
}

void CWatchView::resizeEvent(QResizeEvent* event)
{
    UpdateOnlineVars();
    CTreeView::resizeEvent(event);
}

// --- view: mouse ------------------------------------------------------------------------------

void CWatchView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid()) {
        setCurrentIndex(QModelIndex());
        return;
    }
    if (CAppGlobalFunc::GetOnlineProjectFlag()) {
        const QRect cell = visualRect(index);
        // The 20 pixels left of the cell hold the expand arrow: for a cell starting at x 40 the
        // strip covers 20 to 39.
        const QRect indicator(cell.left() - 20, cell.top(), 20, cell.height());
        if (indicator.contains(event->pos())) {
            CBaseDB* var = VariableOfRow(index);
            if (!var)
                return;
            auto* array = qobject_cast<CArrayDB*>(var);
            // Uses the same limit as AddChildren, so the arrays refused here are those listed with
            // a single element. Returning before the base class call keeps the row closed.
            if (var->GetTypeID() == vp::TypeId::Array && array &&
                array->GetMemberCount() > CAppGlobalFunc::GetArrayShowNum()) {
                vp::ui::Prompt prompt;
                prompt.title = QStringLiteral("提示");
                prompt.text = QStringLiteral("超大数组不支持展开!");
                vp::ui::host().message(prompt);
                return;
            }
        }
    }
    QTreeView::mousePressEvent(event);
}

void CWatchView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    m_lastDoubleClicked = index;
    if (!index.isValid())
        return;
    // A top-level name goes to the base class, which opens the editor. Double-clicks on other
    // cells lead to the write dialog, and that just while online.
    if (index.column() == NameColumn && !index.parent().isValid()) {
        m_preEditName = index.data().toString();
        QTreeView::mouseDoubleClickEvent(event);
        return;
    }
    if (!CAppGlobalFunc::GetOnlineProjectFlag())
        return;
    const QString full = GetFullVarName(index).toUpper();
    CBaseDB* var = m_nameMap.value(full, nullptr);
    // Structured variables have no single value to write, and an online access of 1 also keeps the
    // dialog closed.
    if (!var || isStructured(var) || CAppGlobalFunc::getOnlineAccess() == 1)
        return;
    // A declared variable by its full name; a direct address the list
    // resolved itself by its record.
    CBaseDB* named = nullptr;
    const bool byName = CAppGlobalFunc::LookupMonitorVar(full, named) && named;
    auto dialog = byName ? std::make_unique<CDlgWriteVar>(static_cast<QWidget*>(nullptr))
                          : std::make_unique<CDlgWriteVar>(var, static_cast<QWidget*>(nullptr));
    if (byName)
        dialog->setFullVarName(full);
    // exec gets a plain pointer; the unique_ptr keeps the dialog and destroys it when this method
    // ends.
    vp::ui::host().exec(dialog.get());
}
