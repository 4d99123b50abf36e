/*
 * Shows find hits as rows and jumps from a double-clicked row to the place it names. Hits come in
 * through the display info manager's signal; AppendRow stores a copy of the CFind with its row
 * under Qt::UserRole. A double click reaches doDoubleClickedRow, which looks the object up again
 * in the station, opens its window and has the editor or table go to the element. The project may
 * have changed since the search, so a hit whose object is gone or no longer fits is dropped
 * without a message.
 */
#include "CFindInfoWin.h"

#include "CEditorMainWin.h"
#include "ElementJump.h"
#include "FrameHelpers.h"
#include "projecttree/CProMgrDockWin.h"

#include <common/CTreeModel.h>
#include <core/CUnknown.h>
#include <iectextedit/CSTPOU.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseType.h>
#include <projdata/CDisplayInfo.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <projdata/ServiceContainers.h>
#include <projdata/VarContainers.h>
#include <projdata/VpCodes.h>
#include <varmodel/CDTView.h>
#include <varmodel/CDtWidget.h>
#include <varmodel/CGlobalVarView.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

// The window types have to be the same in OpenItemByName and in the FindWorkWin after it, or the
// window just opened is not found again.
constexpr int kPouWinType = 20;
constexpr int kGroupWinType = 5;
constexpr int kTypeWinType = 2;
constexpr int kHardwareWinType = 22;

// "Grp[2]" gives "Grp"; a name without a bracket comes back unchanged.
QString beforeBracket(const QString& name)
{
    const int bracket = name.indexOf(QLatin1Char('['));
    return bracket >= 0 ? name.left(bracket) : name;
}

// The POU a hit names, by the online state: the project's offline; online
// also a library POU that can be online; none while connecting.
CPOU* lookupJumpPou(CStation* station, const QString& name)
{
    // Upper-cased here, so callers may pass the name in any case. A station without an online
    // container counts as idle.
    const QString upper = name.toUpper();
    CBaseOnlineContainer* online = station->GetBaseOnlineContainer();
    const int state = online ? online->GetOnlineState() : vp::OnlineState::Idle;
    CPOU* pou = nullptr;
    if (state == vp::OnlineState::Idle)
        return station->POUs().Lookup(upper);
    if (state != vp::OnlineState::OnlineSimulator && state != vp::OnlineState::OnlineController)
        return nullptr;
    // The project's own POU wins over a library POU of the same name. The library is asked just in
    // the two online states, and its POU must be able to go online.
    if ((pou = station->POUs().Lookup(upper)))
        return pou;
    QString libFile;
    CBaseLibContainer* libs = station->GetBaseLibContainer();
    if (libs && libs->GetPOUAndLibName(upper, libFile, pou) && pou && pou->CanBeOnLine())
        return pou;
    return nullptr;
}

// The editors' own positioning of a find hit, called by name: the chart
// POUs bring it; a POU without it shows the element as for an error.
void fixElementPosition(CPOU* pou, const char* operation, CElementPosition* position)
{
    // Asked first, so that a class without one form is not warned about.
    const QMetaObject* meta = pou->metaObject();
    const QByteArray name(operation);
    // The form that takes the POU as well is preferred. Both are direct calls, so the position
    // pointer has to be valid for the length of the call and no longer.
    if (meta->indexOfMethod(name + "(CPOU*,CElementPosition*)") >= 0)
        QMetaObject::invokeMethod(pou, operation, Qt::DirectConnection, Q_ARG(CPOU*, pou),
                                  Q_ARG(CElementPosition*, position));
    else if (meta->indexOfMethod(name + "(CElementPosition*)") >= 0)
        QMetaObject::invokeMethod(pou, operation, Qt::DirectConnection, Q_ARG(CElementPosition*, position));
    else
        pou->FindErrorElementPosition(position);
}

}  // namespace

// --- view -------------------------------------------------------------------------------------

CFindTreeView::CFindTreeView(QWidget* parent) : QTreeView(parent) {}

// The base class is not called, so a double click neither expands a row nor starts an edit. A
// click on the empty area gives an invalid index and is ignored.
void CFindTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid() && index.row() >= 0 && index.column() >= 0 && model())
        emit doubleclickRow(index);
}

// --- window -----------------------------------------------------------------------------------

CFindInfoWin::CFindInfoWin(QWidget* mainWin) : QWidget(mainWin)
{
    setObjectName(QStringLiteral("findInfoWin"));
    setStyleSheet(TreeStyleSheet());
    m_pTreeView = new CFindTreeView(this);
    m_pTreeView->header()->hide();
    m_pModel = new CTreeModel(this);
    // The single column has to be there before rows are added, since rows are read and written
    // through column 0.
    m_pModel->insertColumns(0, 1);
    m_pTreeView->setModel(m_pModel);
    m_pTreeView->setRootIsDecorated(false);
    m_pTreeView->setUniformRowHeights(true);
    m_pTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pTreeView);
    connect(m_pTreeView, &CFindTreeView::doubleclickRow, this, &CFindInfoWin::doDoubleClickedRow);
    // Hits are not handed over by a direct call from the search: whatever sends this signal adds
    // to the list or clears it.
    connect(CDisplayInfoMgr::getInstance(), &CDisplayInfoMgr::sendFindInfoWindow, this,
            &CFindInfoWin::doUpateDispInfo);
}

CFindInfoWin::~CFindInfoWin()
{
    // The view goes before the model it shows. Both are children of this widget, and deleting them
    // here takes them off its child list, so Qt does not delete them a second time.
    delete m_pTreeView;
    delete m_pModel;
}

bool CFindInfoWin::hasFocusedChild() const
{
    const QWidget* focus = QApplication::focusWidget();
    // The window itself counts too, not just the widgets inside it.
    return focus && (focus == this || isAncestorOf(focus));
}

int CFindInfoWin::RowCount() const
{
    return m_pModel->rowCount();
}

QString CFindInfoWin::RowText(int row) const
{
    return m_pModel->index(row, 0).data().toString();
}

bool CFindInfoWin::FindOfRow(int row, CFind& find) const
{
    const QVariant data = m_pModel->index(row, 0).data(Qt::UserRole);
    // A row without a CFind gives false and leaves the caller's object as it was.
    if (!data.canConvert<CFind>())
        return false;
    find = data.value<CFind>();
    return true;
}

void CFindInfoWin::doClear()
{
    if (m_pModel)
        m_pModel->removeAll();
}

void CFindInfoWin::doExpend(bool bExpend)
{
    if (bExpend)
        m_pTreeView->expandAll();
    else
        m_pTreeView->collapseAll();
}

void CFindInfoWin::doUpateDispInfo(CDisplayInfo& info)
{
    // A clear request empties the list without bringing the window up.
    if (info.getDisplayMode() == vp::DisplayMode::Clear) {
        doClear();
        return;
    }
    CEditorMainWin* win = nullptr;
    if (!GetEditorMainWin(win))
        return;
    if (!isVisible())
        show();
    // A message without a CFind still gets a default one, so that each row added here carries the
    // data FindOfRow expects.
    AppendRow(info.getDispalyMsg(), info.getCFind() ? *info.getCFind() : CFind());
    // A project find runs without the event loop: the hits are painted at
    // once, but at most every 40 ms, so that many hits do not cost a paint
    // each.
    if (!m_lastPaint.isValid() || m_lastPaint.elapsed() >= 40) {
        repaint();
        // Started after the paint, so the 40 ms count from its end. With a paint ending at 0 ms, a
        // hit at 10 ms just asks for an update and one at 45 ms is painted at once, together with
        // the waiting row.
        m_lastPaint.start();
    } else {
        // The rows added since the last paint appear at the latest when the event loop runs again.
        update();
    }
    raise();
}

// Takes the CFind by value, because the position is completed below before it is stored and the
// sender's object must stay as it is.
void CFindInfoWin::AppendRow(const QString& text, CFind find)
{
    // The parent is shown and raised as well, since a hit in a hidden or covered dock would go
    // unnoticed.
    if (QWidget* dock = parentWidget()) {
        dock->show();
        dock->raise();
    }
    const int row = m_pModel->rowCount();
    m_pModel->insertRows(row, 1);
    const QModelIndex index = m_pModel->index(row, 0);
    m_pModel->setData(index, text, Qt::DisplayRole);
    m_pModel->setData(index, QColor(240, 240, 240), Qt::BackgroundRole);
    CElementPosition& position = find.GetElementPosition();
    // A variable hit is given the type and language its POU has now. The jump compares them later
    // and drops the hit if the POU has changed in between. A name that fits no POU, such as a
    // plain group, stays without them.
    if (position.GetModuleType() == vp::ModuleType::GroupVar || position.GetModuleType() == vp::ModuleType::LocalVar)
        if (CStation* station = CAppGlobalFunc::GetStation())
            if (CPOU* pou = station->POUs().Lookup(beforeBracket(position.GetModuleName()).toUpper())) {
                position.SetPOUType(pou->GetPOUType());
                position.SetPOULanguage(pou->GetPOULanguage());
            }
    // Stored last, because the variant holds a copy and changes to find after this would not reach
    // the row.
    m_pModel->setData(index, QVariant::fromValue(find), Qt::UserRole);
}

// The caller has to accept null, which means that no project or library is open. Otherwise the
// menu belongs to the parent, but may be deleted earlier.
QMenu* CFindInfoWin::MakeContextMenu(QWidget* parent)
{
    if (!CAppGlobalFunc::GetStation() || !CAppGlobalFunc::getProjectOrLibOpenState())
        return nullptr;
    auto* menu = new QMenu(parent);
    menu->addAction(QStringLiteral("清空所有信息"), this, &CFindInfoWin::doClear);
    return menu;
}

void CFindInfoWin::contextMenuEvent(QContextMenuEvent* event)
{
    if (QMenu* menu = MakeContextMenu(this)) {
        menu->exec(event->globalPos());
        // exec returns after the menu has closed, so it can go now; otherwise one menu per right
        // click would stay until the window is destroyed.
        delete menu;
    }
}

void CFindInfoWin::doDoubleClickedRow(QModelIndex index)
{
    const QVariant data = index.data(Qt::UserRole);
    if (!data.canConvert<CFind>())
        return;
    // A copy, so the changes made to the position on the way do not reach the stored row.
    CFind find = data.value<CFind>();
    CElementPosition& position = find.GetElementPosition();
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return;
    // Gives the POU name the spelling of the station's list, because the hit may carry it in
    // another case.
    for (const QString& name : station->POUs().NameList())
        if (name.compare(position.GetPOUName(), Qt::CaseInsensitive) == 0)
            position.SetPOUName(name);
    CEditorMainWin* win = nullptr;
    // win may be used further down just where haveWin is true; each case tests it before opening
    // anything.
    const bool haveWin = GetEditorMainWin(win) && win->GetProMgrDockWin();
    const int type = position.GetModuleType();
    switch (type) {
    case vp::ModuleType::LDElement:
    case vp::ModuleType::STText:
    case vp::ModuleType::ILText:
    case vp::ModuleType::CFCElement: {
        const QString name = position.GetModuleName();
        const QString upper = name.toUpper();
        CPOU* parent = nullptr;
        CPOU* pou = nullptr;
        const int dot = upper.indexOf(QLatin1Char('.'));
        // An action is named with its parent: for "Main.Act1" dot is 4, "Main" is looked up as the
        // parent, and the parent is then asked for "MAIN.ACT1". If either is missing, there is no
        // jump.
        if (dot >= 0) {
            parent = lookupJumpPou(station, name.left(dot));
            if (!parent || !parent->GetActionPOU(upper, pou) || !pou)
                return;
        } else if (!(pou = lookupJumpPou(station, upper))) {
            return;
        }
        if (!haveWin)
            return;
        CProMgrDockWin* tree = win->GetProMgrDockWin();
        // The parent is opened first and its read-only state is handed to the action, so that the
        // action opens with the same access.
        if (parent) {
            tree->OpenPou(parent);
            pou->SetPOUReadOnlyOrRW(parent->GetPOUReadOnlyOrRW());
        }
        const bool opened = tree->OpenPou(pou);
        if (type == vp::ModuleType::LDElement) {
            // The ladder element is looked for just when the POU did open.
            if (opened)
                pou->FindErrorElementPosition(&position);
        } else if (type == vp::ModuleType::CFCElement) {
            fixElementPosition(pou, "FixElementPositionWhenCFCFind", &position);
        } else {
            CSTPOU::PositionSTText(pou, &find);
        }
        return;
    }
    case vp::ModuleType::SFCElement: {
        CPOU* pou = lookupJumpPou(station, position.GetModuleName());
        // A POU of the same name that has since been written in another language has no chart to
        // show the hit in.
        if (!pou || pou->GetPOULanguage() != vp::PouLang::SFC || !haveWin)
            return;
        // The hit's in-place editor belongs in the chart's view: a chart that
        // did not open (its password refused) shows nothing of its text.
        if (win->GetProMgrDockWin()->OpenPou(pou))
            fixElementPosition(pou, "FixElementPositionWhenSFCFind", &position);
        return;
    }
    case vp::ModuleType::Hardware: {
        CBaseDPContainer* hardware = station->GetBaseDpContainer();
        // The module is found by its ID; null means it is no longer in the hardware configuration.
        CUnknown* node = hardware ? hardware->getObjectByID(position.GetHWNodeID()) : nullptr;
        if (!node || !haveWin)
            return;
        // The page is read as a signed 16-bit number: 3 stays 3, while 65535 becomes -1.
        const int subArea = qint16(position.GetHWPage());
        if (node->getModuleName() == QLatin1String("NX780C") && subArea == 3)
            return;
        if (!find.GetChannelLabel().isEmpty()) {
            // Stays false if the call by name does not go through, so a label that cannot be
            // confirmed ends the jump.
            bool known = false;
            QMetaObject::invokeMethod(hardware, "HasChannelLabel", Qt::DirectConnection, Q_RETURN_ARG(bool, known),
                                      Q_ARG(QString, find.GetChannelLabel().toUpper()));
            if (!known)
                return;
        }
        vp::dock::ShowHardwarePage(win, node, subArea);
        // The window is looked up under the module's display name after the page was shown. The
        // hit is a local object, so the direct call must be done with it before it returns.
        if (CWorkWin* work = win->FindWorkWin(node->DisplayName(), kHardwareWinType))
            QMetaObject::invokeMethod(work, "LocateFindResult", Qt::DirectConnection, Q_ARG(CFind*, &find));
        return;
    }
    case vp::ModuleType::GlobalVar:
    case vp::ModuleType::GroupVar: {
        const QString stored = position.GetModuleName();
        // The station is asked for the name without its bracket, while the windows are opened and
        // found under the stored name.
        const QString name = beforeBracket(stored).toUpper();
        CPOU* pou = station->POUs().Lookup(name);
        if ((!pou && !station->GroupMap().contains(name)) || !haveWin)
            return;
        CBaseDB* var = nullptr;
        // A global variable is looked up by its name alone, a group variable within its group. The
        // result just shows that the variable still exists; the row is located from the position.
        const bool found = type == vp::ModuleType::GlobalVar
                               ? station->GetDBContainer().LookUp(find.GetFindContent(), var)
                               : station->GetDBContainer().Lookup(find.GetFindContent(), name, var);
        if (!found || !var)
            return;
        if (pou) {
            // A hit is dropped if the POU's type or language differs from what the position holds,
            // or if the language lies beyond IL.
            if (pou->GetPOUType() != position.GetPOUType() || pou->GetPOULanguage() != position.GetPOULanguage() ||
                pou->GetPOULanguage() > vp::PouLang::IL)
                return;
            // IL opens with the ST language code; the other languages let through above keep their
            // own.
            const int language = pou->GetPOULanguage() == vp::PouLang::IL ? vp::PouLang::ST : pou->GetPOULanguage();
            win->GetProMgrDockWin()->OpenItemByName(stored, kPouWinType, QVariant(language));
            if (CWorkWin* work = win->FindWorkWin(stored, kPouWinType))
                vp::dock::LocateVarRow(work->getVarView(), &position, false);
            return;
        }
        win->GetProMgrDockWin()->OpenItemByName(stored, kGroupWinType, QVariant());
        if (CWorkWin* work = win->FindWorkWin(stored, kGroupWinType))
            vp::dock::LocateVarRow(work->getGVarView(), &position, false);
        return;
    }
    case vp::ModuleType::LocalVar: {
        CPOU* pou = lookupJumpPou(station, position.GetModuleName());
        CLocalVarContainer* locals = pou ? pou->GetLocalVarContainer() : nullptr;
        CBaseDB* var = nullptr;
        // The tests run from left to right: locals is null whenever pou is, so pou is not touched
        // below without a value.
        if (!locals || !locals->Lookup(find.GetFindContent(), var) || !var || !haveWin ||
            pou->GetPOUType() != position.GetPOUType() || pou->GetPOULanguage() != position.GetPOULanguage())
            return;
        const int language = pou->GetPOULanguage();
        // LD, CFC and SFC open under their own code, every other language under that of ST.
        const int extra = language == vp::PouLang::LD || language == vp::PouLang::CFC || language == vp::PouLang::SFC
                              ? language
                              : int(vp::PouLang::ST);
        win->GetProMgrDockWin()->OpenItemByName(position.GetModuleName(), kPouWinType, QVariant(extra));
        if (CWorkWin* work = win->FindWorkWin(position.GetModuleName(), kPouWinType))
            vp::dock::LocateVarRow(work->getVarView(), &position, false);
        return;
    }
    case vp::ModuleType::EnumValue:
    case vp::ModuleType::StructMember: {
        const QString upper = position.GetModuleName().toUpper();
        // A project type goes before a library type of the same name.
        CBaseType* dataType = station->ProjectTypeMap().value(upper, nullptr);
        if (!dataType)
            dataType = station->LibTypeMap().value(upper, nullptr);
        if (!dataType || !haveWin)
            return;
        int value = 0;
        CBaseDB* member = nullptr;
        // An enum value is looked up by its name alone, a struct member within its type. Neither
        // result is used further; it is enough that the entry still exists.
        const bool known = type == vp::ModuleType::EnumValue
                               ? station->UserTypes().LookupEnumValue(find.GetFindContent(), value)
                               : station->UserTypes().LookupStructValue(upper, find.GetFindContent(), member);
        const int kind = dataType->GetKind();
        if (!known || (kind != vp::TypeId::Enum && kind != vp::TypeId::Struct))
            return;
        win->GetProMgrDockWin()->OpenItemByName(position.GetModuleName(), kTypeWinType, QVariant(kind));
        // The table may be missing even when the window is there, so the row is located just if
        // both the widget and its view exist.
        if (CWorkWin* work = win->FindWorkWin(position.GetModuleName(), kTypeWinType))
            if (CDtWidget* widget = work->getDtWidget(); widget && widget->m_pDTView)
                widget->m_pDTView->LocateRow(&position);
        return;
    }
    // Rows of any other kind, plain messages for instance, have no place to jump to.
    default: return;
    }
}
