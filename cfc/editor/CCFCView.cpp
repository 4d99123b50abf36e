// The chart's view: scene set-up, context menus, keys and scrolling.
#include <cfc/CCFCView.h>

#include <cfc/CCFCEditorWin.h>
#include <cfc/CCFCPOU.h>
#include <cfc/CCFCScene.h>
#include <cfc/CFCBox.h>
#include <cfc/CFCElements.h>
#include <cfc/CFCPin.h>
#include <cfc/CModifyTextEdit.h>

#include <common/UiHost.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CEditorMainWinBase.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>

// Shows one CCFCPOU in a CCFCScene that the view creates and deletes, and offers its commands
// through context menus and keys. Commands are known by number: the same id finds the text, the
// slot, the QAction in m_actions and the row in the key table. The actions' enabled state is
// shared, so what is switched off for a menu or by RefreshOfflineShortcut also stops the matching
// key. Online, scrolling, resizing and refreshCFCRtValue collect the visible variables, and
// SetOffLine releases them.
bool CCFCView::s_showMenus = true;

namespace {

// Id, text, shortcut of the context actions.
struct ActionDef {
    int id;
    const char* text;
    const char* shortcut;
};

// Ids 17 and 28 aren't in the table because they belong to the two submenus, which initContextMenu
// enters in m_actions itself. Id 14 has no shortcut here since it gets the Delete key in make. A
// new id needs a row here, a case in slotOf and a place in a menu list.
const ActionDef kActions[] = {
    {0, "撤销(&U)", "Ctrl+Z"},          {1, "恢复(&E)", "Ctrl+Y"},        {2, "输入元件(&I)", "Ctrl+I"},
    {3, "输出元件(&U)", "Ctrl+U"},      {4, "块元件(&B)", "Ctrl+B"},      {5, "标签元件(&L)", "Ctrl+L"},
    {6, "跳转元件(&J)", "Ctrl+J"},      {7, "返回元件(&R)", "Ctrl+R"},    {8, "注释元件(&K)", "Ctrl+K"},
    {9, "粘贴(&P)", "Ctrl+V"},          {10, "按数据流排序", nullptr},    {12, "剪切(&T)", "Ctrl+X"},
    {13, "复制(&C)", "Ctrl+C"},         {14, "删除(&D)", nullptr},        {16, "执行顺序（显示/隐藏）", nullptr},
    {18, "置位/复位(&R)", "Ctrl+T"},    {19, "使能(&E)", "Ctrl+E"},       {20, "多输入(&D)", "Ctrl+D"},
    {21, "设置引脚属性", nullptr},      {22, "前移一位", nullptr},        {23, "后移一位", nullptr},
    {24, "移至首", nullptr},            {25, "移至尾", nullptr},          {26, "查看", nullptr},
    {27, "变量属性", "Shift+F2"},       {29, "水平左对齐", nullptr},      {30, "水平右对齐", nullptr},
    {31, "垂直对齐", nullptr},          {32, "置反(&G)", "Ctrl+G"},
};

using Slot = void (CCFCScene::*)();

// Gives nullptr for an unknown id, and make then creates the action without connecting it.
Slot slotOf(int id)
{
    switch (id) {
    case 0: return &CCFCScene::OnEditUndo;
    case 1: return &CCFCScene::OnEditRedo;
    case 2: return &CCFCScene::OnInsertInput;
    case 3: return &CCFCScene::OnInsertOutput;
    case 4: return &CCFCScene::OnInsertBox;
    case 5: return &CCFCScene::OnInsertLabel;
    case 6: return &CCFCScene::OnInsertJump;
    case 7: return &CCFCScene::OnInsertReturn;
    case 8: return &CCFCScene::OnInsertComment;
    case 9: return &CCFCScene::OnEditPaste;
    case 10: return &CCFCScene::OnDataflowOrder;
    case 12: return &CCFCScene::OnEditCut;
    case 13: return &CCFCScene::OnEditCopy;
    case 14: return &CCFCScene::OnEditDel;
    case 16: return &CCFCScene::OnShowOrHideExecutionOrder;
    case 18: return &CCFCScene::OnSetOutput;
    case 19: return &CCFCScene::OnSetEno;
    case 20: return &CCFCScene::OnAddInputPin;
    case 21: return &CCFCScene::OnSetPinAttrib;
    case 22: return &CCFCScene::OnForwardOrder;
    case 23: return &CCFCScene::OnBackwardOrder;
    case 24: return &CCFCScene::OnHeadOrder;
    case 25: return &CCFCScene::OnTailOrder;
    case 26: return &CCFCScene::OnBoxView;
    case 27: return &CCFCScene::OnSHIFTF2;
    case 29: return &CCFCScene::OnAlignLeft;
    case 30: return &CCFCScene::OnAlignRight;
    case 31: return &CCFCScene::OnAlignTop;
    case 32: return &CCFCScene::OnSetPinNot;
    default: return nullptr;
    }
}

// True only when the idle flag is set, there is a POU, and its read-only state is 0.
// contextMenuEvent uses it to decide which editing entries to switch off.
bool editable(const CCFCPOU* pou)
{
    return CAppGlobalFunc::GetOnLineIdleFlag() && pou && pou->GetPOUReadOnlyOrRW() == 0;
}

}  // namespace

CCFCView::CCFCView(CCFCPOU* pou, QWidget* parent)
    : QGraphicsView(parent)
    , m_pPOU(pou)
    , m_pEditorWin(qobject_cast<CCFCEditorWin*>(parent))
{
    // The scene must exist before the menus are made, because each action is connected to a slot
    // of m_pScene.
    initView();
    initContextMenu();
    setAcceptDrops(true);
    // Drops arrive at the viewport, which was made before.
    viewport()->setAcceptDrops(true);
}

// The POU outlives the view, so each pointer it holds to the view, the scene and the text edit is
// cleared here.
CCFCView::~CCFCView()
{
    if (m_pPOU) {
        // The value items go with the view whether or not the project is
        // still online: left behind they would wait for a scene that is gone.
        if (m_bOnlineItems)
            m_pPOU->RemoveOnLineTempVarItem();
        // The edit is deleted first and then forgotten, so the POU isn't left with a pointer to a
        // dead widget.
        delete m_pPOU->GetEditCtrl();
        m_pPOU->ForgetEditCtrl();
        m_pPOU->SetView(nullptr);
        m_pPOU->SetCFCScene(nullptr);
        const int type = m_pPOU->GetPOUType();
        // A POU of type 3 or 4 that has an online father keeps both the father and the instance
        // name. In other cases both are cleared.
        if (!((type == 3 || type == 4) && m_pPOU->GetFBOnlineFather())) {
            m_pPOU->SetFBOnlineFather(nullptr);
            m_pPOU->SetFBInstanceName(QString());
        }
        m_pPOU = nullptr;
    }
    // A QGraphicsView doesn't own its scene, and this one was made without a parent, so it is
    // deleted by hand. It is detached first; its destructor then takes out the POU's items.
    setScene(nullptr);
    delete m_pScene;
}

void CCFCView::initView()
{
    m_pScene = new CCFCScene(m_pPOU, nullptr);
    setScene(m_pScene);
    centerOn(0, 0);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ensureVisible(QRectF(), 50, 50);
    if (m_pPOU) {
        // The POU learns its view and scene before initItem2Scene, because AddCFCEleItemToScene is
        // given the element alone. OnInitialUpdate follows once the elements are in.
        m_pPOU->SetView(this);
        m_pPOU->SetCFCScene(m_pScene);
        setFont(m_pPOU->GetFont());
    }
    // Without tracking, Qt reports moves only while a button is held, but the scene passes moves
    // on to the POU with no button down as well.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    initItem2Scene();
    if (m_pPOU)
        m_pPOU->OnInitialUpdate();
    // Connected last, so that scrolling during the set-up above doesn't run onScroll on a
    // half-built view.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &CCFCView::OnVScroll);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &CCFCView::OnHScroll);
}

void CCFCView::initItem2Scene()
{
    if (!m_pPOU)
        return;
    for (CCFCElement* e : m_pPOU->Elements())
        m_pPOU->AddCFCEleItemToScene(e);
}

void CCFCView::initContextMenu()
{
    // Builds the action for an id, connects it and stores it in m_actions. The returned pointer
    // lets the submenus below add it directly; an id missing from the table gives nullptr. Call it
    // once per id, as a second call would replace the stored action while menus still hold the
    // first.
    auto make = [this](int id) {
        for (const ActionDef& d : kActions) {
            if (d.id != id)
                continue;
            auto* action = new QAction(QString::fromUtf8(d.text), this);
            if (id == 14)
                action->setShortcut(QKeySequence::Delete);
            else if (d.shortcut)
                action->setShortcut(QKeySequence(QString::fromLatin1(d.shortcut)));
            if (Slot slot = slotOf(id))
                connect(action, &QAction::triggered, m_pScene, slot);
            m_actions.insert(id, action);
            return action;
        }
        return static_cast<QAction*>(nullptr);
    };
    // The order here doesn't show anywhere: the actions are only stored, and the lists in
    // CreateCFCRightChildMenu fix the order in the menus.
    for (int id : {2, 3, 4, 5, 6, 7, 8, 0, 1, 9, 13, 14, 12, 10, 16})
        make(id);
    auto* advanced = new QMenu(QStringLiteral("高级"), this);
    advanced->addAction(make(18));
    advanced->addSeparator();
    for (int id : {19, 20, 21})
        advanced->addAction(make(id));
    advanced->addSeparator();
    for (int id : {22, 23, 24, 25})
        advanced->addAction(make(id));
    // The submenu is stored as an action under its own id, so a menu list can name it like a plain
    // entry.
    m_actions.insert(17, advanced->menuAction());
    make(26);
    make(27);
    auto* align = new QMenu(QStringLiteral("元件对齐"), this);
    for (int id : {29, 30, 31})
        align->addAction(make(id));
    m_actions.insert(28, align->menuAction());
    make(32);
    // Comes last, since the menus are filled from m_actions and an id not yet stored would give a
    // null action.
    CreateCFCRightChildMenu();
}

void CCFCView::CreateCFCRightChildMenu()
{
    // A negative id makes a separator: {32, -1, 14} gives an entry, a line and an entry. The menus
    // share the same QAction objects, so switching one off shows in every menu that has it.
    auto fill = [this](QMenu* menu, std::initializer_list<int> ids) {
        for (int id : ids) {
            if (id < 0)
                menu->addSeparator();
            else
                menu->addAction(m_actions.value(id));
        }
    };
    m_pBlankMenu = new QMenu(this);
    fill(m_pBlankMenu, {0, 1, -1, 2, 3, 4, 5, 6, 7, 8, -1, 9, -1, 10, -1, 16});
    m_pElementMenu = new QMenu(this);
    fill(m_pElementMenu, {0, 1, -1, 12, 13, 14, -1, 10, 17, 26, 27});
    m_pSelectMenu = new QMenu(this);
    fill(m_pSelectMenu, {0, 1, -1, 12, 13, 14, -1, 10, 28});
    m_pPinMenu = new QMenu(this);
    fill(m_pPinMenu, {32, -1, 14});
}

bool CCFCView::IsFocusInView() const
{
    // focusWidget() names the child that last had the focus even when the window is inactive, so
    // hasFocus() has to confirm it.
    QWidget* focus = focusWidget();
    return focus && focus->hasFocus();
}

QRectF CCFCView::visibleRect() const
{
    if (!horizontalScrollBar() || !verticalScrollBar())
        return QRectF();
    const QRect vp = viewport()->rect();
    // The scroll values give the top left corner in view coordinates, and the inverse transform
    // takes the rectangle to scene coordinates. With scroll 100, a viewport 800 wide and a zoom of
    // 2, the span 100 to 899 becomes 50 to 449.5.
    const QRectF r(horizontalScrollBar()->value(), verticalScrollBar()->value(), vp.width() - 1, vp.height() - 1);
    return transform().inverted().mapRect(r);
}

void CCFCView::setEdited(bool edited)
{
    m_bEdited = edited;
    if (m_pScene)
        m_pScene->setEdited(edited);
}

bool CCFCView::OnReplace(const QString& find, const QString& replace, bool wholeWord, bool matchCase,
                         quint8& result)
{
    return m_pPOU ? m_pPOU->OnReplace(find, replace, wholeWord, matchCase, result) : false;
}

bool CCFCView::actionEnabled(int id) const
{
    QAction* a = m_actions.value(id, nullptr);
    return a && a->isEnabled();
}

void CCFCView::RefreshActionsEnable()
{
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        if (it.key() <= 31)
            it.value()->setEnabled(true);
}

namespace {

// Variable properties belong to a declared variable of the project that is
// neither this POU, a channel or system variable nor a library variable.
bool varPropertiesAllowed(CCFCPOU* pou, CCFCElement* e)
{
    // A box is judged by its instance name, an input or output by its text. Other elements, such
    // as labels and comments, have no variable and are refused at once.
    QString name;
    if (auto* box = qobject_cast<CCFCBox*>(e))
        name = box->GetInstanceName();
    else if (e->inherits("CCFCInput") || e->inherits("CCFCOutput"))
        name = e->GetElementText();
    else
        return false;
    if (!e->IsTextVariable())
        return false;
    // The comparison ignores case: in a POU called Main an element with the text MAIN is refused.
    if (name.compare(pou->GetPOUName(), Qt::CaseInsensitive) == 0)
        return false;
    return pou->VarIsComVar(name) && !pou->VarIsLib(name);
}

}  // namespace

// Called by the scene after a left press, so that the keys follow the selection without a context
// menu having been opened. It acts only for a single selected element, state 1.
void CCFCView::RefreshOfflineShortcut()
{
    if (!m_pPOU || m_pPOU->GetSelectState() != 1)
        return;
    CCFCElement* e = m_pPOU->GetSingleSelectElement();
    if (!e)
        return;
    auto set = [this](int id, bool on) {
        if (QAction* a = m_actions.value(id, nullptr))
            a->setEnabled(on);
    };
    auto* box = qobject_cast<CCFCBox*>(e);
    if (box) {
        set(20, box->CanAddInput());
        set(19, true);
    } else if (e->inherits("CCFCOutput")) {
        set(18, true);
    } else {
        set(18, false);
        set(19, false);
        set(20, false);
    }
    if (e->inherits("CCFCInput") || e->inherits("CCFCOutput") || (box && box->GetBoxKind() == 1))
        set(27, varPropertiesAllowed(m_pPOU, e));
}

// Handles the chart's keys itself and never calls the base class, so a key without a row below
// does nothing, and the arrow keys don't scroll.
void CCFCView::keyPressEvent(QKeyEvent* event)
{
    if (!event || !m_pScene || !m_pPOU)
        return;
    // Help changes nothing, so it answers online and in a read-only chart too.
    if (event->key() == Qt::Key_F1) {
        m_pScene->OnF1();
        return;
    }
    if (!CAppGlobalFunc::GetOnLineIdleFlag() || m_pPOU->GetPOUReadOnlyOrRW())
        return;
    const int key = event->key();
    // The keypad flag is removed so that the Delete key of the number pad counts as a key without
    // modifiers.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = mods == Qt::ControlModifier;
    // Escape ends the text edit and the pending insertion, then runs through the table without
    // finding a row. Ctrl+A below has no row either.
    if (key == Qt::Key_Escape && m_pPOU->GetInsertModel() != 0) {
        m_pPOU->DoStopCFCEditState();
        m_pPOU->CancelInsertMode();
    }
    if (ctrl && key == Qt::Key_A)
        m_pScene->OnSelectAll();
    struct Row {
        int key;
        int mods;  // 0 none, 1 Ctrl, 2 Shift
        // Id whose enabled state decides whether the slot runs; -1 means that the state is taken
        // from the main window instead.
        int action;
        Slot slot;
    };
    // F2 appears twice and the modifiers tell the rows apart. Plain F2 fails on the Shift row,
    // which is passed over, and matches the next.
    static const Row rows[] = {
        {Qt::Key_Z, 1, 0, &CCFCScene::OnEditUndo},      {Qt::Key_Y, 1, 1, &CCFCScene::OnEditRedo},
        {Qt::Key_X, 1, 12, &CCFCScene::OnEditCut},      {Qt::Key_C, 1, 13, &CCFCScene::OnEditCopy},
        {Qt::Key_V, 1, 9, &CCFCScene::OnEditPaste},     {Qt::Key_Delete, 0, 14, &CCFCScene::OnEditDel},
        {Qt::Key_G, 1, 32, &CCFCScene::OnSetPinNot},    {Qt::Key_T, 1, 18, &CCFCScene::OnSetOutput},
        {Qt::Key_E, 1, 19, &CCFCScene::OnSetEno},       {Qt::Key_D, 1, 20, &CCFCScene::OnAddInputPin},
        {Qt::Key_F2, 2, 27, &CCFCScene::OnSHIFTF2},     {Qt::Key_F2, 0, -1, &CCFCScene::OnF2},
        {Qt::Key_I, 1, 2, &CCFCScene::OnInsertInput},   {Qt::Key_U, 1, 3, &CCFCScene::OnInsertOutput},
        {Qt::Key_B, 1, 4, &CCFCScene::OnInsertBox},     {Qt::Key_J, 1, 6, &CCFCScene::OnInsertJump},
        {Qt::Key_L, 1, 5, &CCFCScene::OnInsertLabel},   {Qt::Key_R, 1, 7, &CCFCScene::OnInsertReturn},
        {Qt::Key_K, 1, 8, &CCFCScene::OnInsertComment},
    };
    for (const Row& row : rows) {
        if (row.key != key)
            continue;
        // The modifiers must match exactly. Ctrl+Shift+Z is not Ctrl+Z and matches no row.
        const bool modsMatch = (row.mods == 1 && ctrl) || (row.mods == 2 && mods == Qt::ShiftModifier) ||
                               (row.mods == 0 && mods == Qt::NoModifier);
        if (!modsMatch)
            continue;
        bool enabled = false;
        if (row.action >= 0) {
            enabled = actionEnabled(row.action);
        } else {
            // Plain F2 follows the workbench's input assistant action.
            CEditorMainWinBase* main = nullptr;
            if (!CAppGlobalFunc::GetMainWin(main) || !main)
                return;
            const QMap<int, QAction*> map = main->GetActionMap();
            QAction* assistant = map.value(20900, nullptr);
            enabled = assistant && assistant->isEnabled();
        }
        // A row that matches ends the search even when its action is disabled: the key is used up
        // and nothing happens.
        if (enabled)
            (m_pScene->*row.slot)();
        return;
    }
}

// Chooses the menu from the POU's select state: 0 blank area, 1 one element, 2 several, 3 a pin.
// The enabling is subtractive: first everything is switched on, then each rule switches ids off,
// so the order of the rules doesn't matter and none can undo another.
void CCFCView::contextMenuEvent(QContextMenuEvent*)
{
    m_pLastMenu = nullptr;
    if (!m_pPOU)
        return;
    // During an insertion the right click only cancels it. m_pLastMenu was cleared before, so it
    // stays null.
    if (m_pPOU->GetInsertModel() != 0) {
        m_pPOU->CancelInsertMode();
        return;
    }
    RefreshActionsEnable();
    auto off = [this](std::initializer_list<int> ids) {
        for (int id : ids)
            if (QAction* a = m_actions.value(id, nullptr))
                a->setEnabled(false);
    };
    const bool canEdit = editable(m_pPOU);
    QMenu* menu = nullptr;
    switch (m_pPOU->GetSelectState()) {
    case 0: {
        menu = m_pBlankMenu;
        if (!canEdit) {
            off({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        } else {
            // Paste is offered only when the clipboard holds the POU's own format; plain text
            // isn't enough.
            const QMimeData* data = QApplication::clipboard()->mimeData();
            if (!data || !data->hasFormat(m_pPOU->GetClipboardFormat()))
                off({9});
        }
        break;
    }
    case 1: {
        menu = m_pElementMenu;
        CCFCElement* e = m_pPOU->GetCFCPOUMultiSelecte()->m_elements.isEmpty()
                             ? nullptr
                             : m_pPOU->GetCFCPOUMultiSelecte()->m_elements.first();
        if (!e)
            break;
        auto* box = qobject_cast<CCFCBox*>(e);
        if (!e->inherits("CCFCOutput"))
            off({18});
        // For an element that isn't a box the box commands go. An input, for example, loses 18
        // above, 19, 20, 21 and 26 here and 22 to 25 below, and keeps 27 only if
        // varPropertiesAllowed agrees.
        if (!box) {
            off({19, 20, 21, 26});
        } else {
            if (!box->CanAddInput())
                off({20});
            // Kind 1 is the only one that keeps 21 and may keep 27. A kind 3 box loses 26 as well.
            if (box->GetBoxKind() != 1)
                off({21, 27});
            if (box->GetBoxKind() == 3)
                off({26, 27});
        }
        if (e->inherits("CCFCInput") || e->inherits("CCFCComment"))
            off({22, 23, 24, 25});
        if (!varPropertiesAllowed(m_pPOU, e))
            off({27});
        // Copy (13) and view (26) are missing from this list on purpose of the read-only case:
        // they change nothing in the chart.
        if (!canEdit)
            off({0, 1, 18, 19, 20, 21, 22, 23, 24, 25, 9, 12, 14, 10, 27});
        break;
    }
    case 2:
        menu = m_pSelectMenu;
        if (!canEdit)
            off({29, 30, 31, 0, 1, 12, 14, 10});
        break;
    case 3: {
        menu = m_pPinMenu;
        CCFCPin* p = m_pPOU->GetCFCPOUMultiSelecte()->m_pPin;
        if (!p)
            break;
        CCFCElement* owner = m_pPOU->GetCFCElementByID(p->GetElementID());
        if (auto* box = qobject_cast<CCFCBox*>(owner)) {
            // A pin with a line can always be deleted from here. Without one, an input pin needs
            // CanDeleteInputPin and an output pin is refused.
            if ((!box->CanDeleteInputPin() && !p->HasLine()) || (p->inherits("CCFCOutputPin") && !p->HasLine()))
                off({14});
        } else if (!p->HasLine()) {
            off({14});
        }
        break;
    }
    default:
        return;
    }
    if (!menu)
        return;
    // Redo and undo are checked for whichever menu was chosen, and only ever switched off, so a
    // chart that can't be edited doesn't get them back.
    if (m_pPOU->GetRedoCmdList()->isEmpty())
        off({1});
    if (m_pPOU->GetUndoCmdList()->isEmpty())
        off({0});
    // Stored even when s_showMenus is false, so the chosen menu and its enabled entries can be
    // examined without a blocking exec().
    m_pLastMenu = menu;
    if (s_showMenus)
        menu->exec(vp::ui::cursorPos());
}

void CCFCView::onScroll()
{
    if (!m_pPOU)
        return;
    // Scrolling brings other elements into sight, so online the monitored variables are collected
    // again.
    if (m_pPOU->IsOnLine() && m_pPOU->CanBeOnLine())
        collectVisible();
    else
        m_pPOU->ResetFront();
    CModifyTextEdit* edit = m_pPOU->GetEditCtrl();
    // With a visible editor the method ends after moving it, and the paste index keeps its value.
    if (edit && edit->isVisible()) {
        // The editor stays on its element.
        edit->move(mapFromScene(edit->GetScenePos()));
        return;
    }
    m_pPOU->SetPasteIndex(0);
    invalidateScene(QRectF(), QGraphicsScene::AllLayers);
}

void CCFCView::OnHScroll()
{
    onScroll();
}

void CCFCView::OnVScroll()
{
    onScroll();
}

// The collecting runs between the two SetMonitorVarChange calls; a step added to it belongs
// between them as well.
void CCFCView::collectVisible()
{
    if (!m_pPOU)
        return;
    m_pPOU->SetMonitorVarChange(1);
    m_pPOU->CollectVisiblePODVars();
    m_pPOU->SetMonitorVarChange(2);
}

void CCFCView::resizeEvent(QResizeEvent* event)
{
    if (!m_pPOU)
        return;
    // A new size changes which elements are visible, just as scrolling does.
    if (m_pPOU->IsOnLine() && m_pPOU->CanBeOnLine())
        collectVisible();
    QGraphicsView::resizeEvent(event);
    if (m_pScene)
        m_pScene->invalidate(QRectF(), QGraphicsScene::AllLayers);
}

void CCFCView::wheelEvent(QWheelEvent* event)
{
    QGraphicsView::wheelEvent(event);
}

void CCFCView::dragEnterEvent(QDragEnterEvent* event)
{
    QGraphicsView::dragEnterEvent(event);
}

void CCFCView::dragMoveEvent(QDragMoveEvent* event)
{
    QGraphicsView::dragMoveEvent(event);
}

// Brings the shown values up to date: the value items are created if needed, the variables are
// collected if asked for, the elements take their shapes, and only then is the scene redrawn.
void CCFCView::refreshCFCRtValue()
{
    if (!m_pPOU || !m_pPOU->IsOnLine() || !m_pPOU->CanBeOnLine()) {
        m_bOnlineItems = false;
        return;
    }
    // The flag makes sure the value items are added once per online period and not on each
    // refresh. It also tells the destructor that there are items to remove.
    if (!m_bOnlineItems) {
        m_bOnlineItems = true;
        m_pPOU->AddOnLineTempVarItem();
    }
    m_pPOU->ResetEditPosWhenOnLine();
    if (m_pPOU->IsRecollectOnlineVars() && !CAppGlobalFunc::ActiveViewIsMax())
        collectVisible();
    // The elements take the values just read.
    m_pPOU->SetOnLineShape();
    if (m_pScene) {
        m_pScene->update();
        m_pScene->invalidate(QRectF(), QGraphicsScene::AllLayers);
    }
}

// Takes the chart out of monitoring. With keepItems true the value items stay and m_bOnlineItems
// stays set, so a later refresh doesn't add a second set and the destructor still removes them.
void CCFCView::SetOffLine(bool keepItems)
{
    if (!m_pPOU)
        return;
    if (m_pPOU->CanBeOnLine())
        m_pPOU->ResetInputOutputElementOffLineShape();
    // A POU of type 0 skips this block and keeps its father and instance name untouched.
    if (m_pPOU->GetPOUType() != 0) {
        if (m_pScene) {
            m_pScene->invalidate(QRectF(), QGraphicsScene::AllLayers);
            m_pScene->update();
        }
        if (m_pPOU->GetFBOnlineFather())
            m_pPOU->SetFBOnlineFather(nullptr);
        m_pPOU->SetFBInstanceName(QString());
    }
    // Both lists are released before they are dropped: the model resets
    // only the POU's own locals, and a program's variables live in its
    // group, so they would otherwise stay monitored.
    m_pPOU->CommClearLastOnlineVar();
    m_pPOU->CommClearLastOnlineVar();
    m_pPOU->RemoveAllOnLineVarOfList();
    m_pPOU->DestroyInvisibleList();
    if (m_pScene) {
        m_pScene->invalidate(QRectF(), QGraphicsScene::AllLayers);
        m_pScene->update();
    }
    m_pPOU->ResetOnlineRefVar();
    if (!keepItems) {
        // The items are removed before the flag is cleared, so the flag doesn't deny items that
        // still exist.
        m_pPOU->RemoveOnLineTempVarItem();
        m_bOnlineItems = false;
    }
}
