// The chart's view: scene set-up, context actions and menus with their
// enable rules, keys, wheel, tool tips, drops and the online refresh.
#include <sfc/CSFCView.h>

#include <sfc/CListBoxEdit.h>
#include <sfc/CSFCModifyTextEdit.h>
#include <sfc/CSFCPOU.h>
#include <sfc/CSFCScene.h>
#include <sfc/SFCJump.h>
#include <sfc/SFCLogic.h>
#include <sfc/SFCMultiSelected.h>
#include <sfc/SFCStep.h>
#include <sfc/SFCTransition.h>

#include <common/UiHost.h>
#include <iec/CPOUDetail.h>
#include <iec/ElementTextInfo.h>
#include <projdata/CAppGlobalFunc.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>

#include <functional>

// Puts the scene on screen and decides which editing actions are available at any moment. Each
// action is a QAction stored in m_actions under a number, and menus, rules and key handling refer
// to it by that number only. A refresh first switches actions 0 to 24 on; the rules for the
// current selection then switch some off, so that order must be kept. The result is shared by the
// context menus and keyPressEvent(), and a triggered action ends in a slot of the scene. While
// online, scrolling, resizing and refreshing make the POU collect its variables again before the
// redraw.
bool CSFCView::s_showMenus = true;

namespace {

// One row per action. The key is repeated in the menu lists, the rules and the Ctrl key map, so
// renumbering a row means changing all of them.
struct ActionDef {
    int key;
    const char* text;
    const char* shortcut;  // null: none; "Del": the platform's Delete
    void (CSFCScene::*slot)();
};

// There is no row 25, and loops over the keys must allow for the gap. Rows 14 and 15 share Ctrl+V;
// keyPressEvent() chooses between them by their enabled state.
const ActionDef kActions[] = {
    {0, "撤销(&U)", "Ctrl+Z", &CSFCScene::OnEditUndo},
    {1, "恢复(&E)", "Ctrl+Y", &CSFCScene::OnEditRedo},
    {2, "时间总览(&T)", nullptr, &CSFCScene::OnExtrasTimeOverview},
    {3, "选项(&O)", nullptr, &CSFCScene::OnExtrasOption},
    {4, "变量区（显示\\隐藏）", nullptr, &CSFCScene::OnShowHideLocalView},
    {5, "删除(&D)", "Del", &CSFCScene::OnEditDel},
    {6, "步-转换(前)(&P)", "Ctrl+T", &CSFCScene::OnInsertPreviousStep},
    {7, "步-转换(后)(&N)", "Ctrl+E", &CSFCScene::OnInsertNextStep},
    {8, "并行分支(右)(&L)", "Ctrl+L", &CSFCScene::OnInsertRightParallel},
    {9, "并行分支(左)(&M)", "Ctrl+M", &CSFCScene::OnInsertLeftParallel},
    {10, "跳转(&J)", "Ctrl+J", &CSFCScene::OnInsertSFCJump},
    {11, "转换-跳转(&R)", "Ctrl+R", &CSFCScene::OnInsertTransJump},
    {12, "添加入口动作(&I)", "Ctrl+I", &CSFCScene::OnInsertEntryAction},
    {13, "添加出口动作(&O)", "Ctrl+G", &CSFCScene::OnInsertExitAction},
    {14, "粘贴到右边", "Ctrl+V", &CSFCScene::OnExtrasPasteRight},
    {15, "粘贴在后面", "Ctrl+V", &CSFCScene::OnExtrasPasteAfter},
    {16, "添加动作\\转换(&W)", "Ctrl+B", &CSFCScene::OnExtrasAddActionOrTrans},
    {17, "移除动作\\转换(&U)", "Ctrl+U", &CSFCScene::OnExtrasClearActionOrTrans},
    {18, "关联动作(&A)", "Ctrl+K", &CSFCScene::OnExtrasAssociateAction},
    {19, "步的属性(&B)", nullptr, &CSFCScene::OnExtrasStepOption},
    {20, "复制(&C)", "Ctrl+C", &CSFCScene::OnEditCopy},
    {21, "剪切(&T)", "Ctrl+X", &CSFCScene::OnEditCut},
    {22, "选择分支(右)(&A)", "Ctrl+A", &CSFCScene::OnInsertRightAlterNative},
    {23, "选择分支(左)(&V)", "Ctrl+D", &CSFCScene::OnInsertLeftAlterNative},
    {24, "增加并行分支标号(&Q)", "Ctrl+Q", &CSFCScene::OnExtrasAddLabel},
    {26, "变量属性", "Shift+F2", &CSFCScene::OnVarProperty},
};

// Asks the meta-object by class name, so the type's header is not needed and derived classes count
// too. Null gives false.
bool isInitial(const CSFCElement* e)
{
    return e && e->inherits("CSFCInitStep");
}

// Looks only at a block of kind 0, which holds a single element. A branch block of kind 1 or 2
// gives false whatever lies inside it.
bool simpleHoldsInitial(const CSFCLogicBlock* b)
{
    return b && b->GetKind() == 0 && isInitial(b->GetElement());
}

}  // namespace

// The scene is made in initView(), and initContextMenu() connects the actions to it, so the two
// calls cannot be swapped.
CSFCView::CSFCView(CSFCPOU* pou, QWidget* parent) : QGraphicsView(parent), m_pPOU(pou)
{
    initView();
    initContextMenu();
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
}

// The POU outlives the view, so its pointers to the view and scene are cleared and its edit
// widgets released before either object goes.
CSFCView::~CSFCView()
{
    if (m_pPOU) {
        if (m_pPOU->GetFBOnlineFather())
            m_pPOU->SetFBOnlineFather(nullptr);
        m_pPOU->SetFBInstanceName(QString());
        if (CPOUDetail* detail = m_pPOU->GetPOUDetail())
            detail->DestroyFont();
        m_pPOU->ReleaseEditWidgets();
        m_pPOU->SetView(nullptr);
        m_pPOU->SetSFCScene(nullptr);
        m_pPOU = nullptr;
    }
    // The scene is taken off the view before it is deleted. It was created without a parent, so
    // the view is its owner.
    setScene(nullptr);
    delete m_pScene;
    m_pScene = nullptr;
    // Only the pointers are dropped: the actions are children of the view, and QObject deletes
    // them with it.
    m_actions.clear();
}

// For a POU that goes away before its view. The scene gives up its items first, and with the
// pointer null the destructor later skips its POU part.
void CSFCView::DetachPOU()
{
    if (m_pScene)
        m_pScene->DetachPOU();
    m_pPOU = nullptr;
}

void CSFCView::initView()
{
    m_pScene = new CSFCScene(m_pPOU, nullptr);
    setScene(m_pScene);
    centerOn(0, 0);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ensureVisible(QRectF(), 50, 50);
    if (m_pPOU) {
        // The POU must know its view and scene before initItem2Scene(), because
        // AddSFCFlowToScene() gets no scene as an argument.
        m_pPOU->SetView(this);
        m_pPOU->SetSFCScene(m_pScene);
    }
    // With tracking on, move events arrive without a button held. The viewport needs it as well,
    // since it is the widget under the pointer.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    initItem2Scene();
    if (m_pPOU) {
        m_pPOU->OnInitialUpdate();
        m_pPOU->InitPOUDetail();
        setFont(m_pPOU->GetFont());
    }
    // Connected last, so that the positioning above does not run the scroll handlers on a
    // half-built view.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &CSFCView::OnVScroll);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &CSFCView::OnHScroll);
}

void CSFCView::initItem2Scene()
{
    if (m_pPOU)
        m_pPOU->AddSFCFlowToScene();
}

void CSFCView::initContextMenu()
{
    m_actions.clear();
    for (const ActionDef& d : kActions) {
        auto* action = new QAction(QString::fromUtf8(d.text), this);
        if (d.shortcut && qstrcmp(d.shortcut, "Del") == 0)
            action->setShortcut(QKeySequence::Delete);
        else if (d.shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(d.shortcut)));
        connect(action, &QAction::triggered, m_pScene, d.slot);
        m_actions.insert(d.key, action);
    }
    // The menus look the actions up in the map, so it has to be full by now; a key not yet
    // inserted would give a null action.
    CreateSFCRightChildMenu();
}

// Builds the menus once. The same QAction sits in several of them, so switching it off by key
// shows everywhere. A negative key stands for a separator: {0, 1, -1, 2, 3} gives two pairs with a
// line between them.
void CSFCView::CreateSFCRightChildMenu()
{
    auto make = [this](std::initializer_list<int> keys) {
        auto* menu = new QMenu(this);
        for (int key : keys) {
            if (key < 0)
                menu->addSeparator();
            else
                menu->addAction(m_actions.value(key));
        }
        return menu;
    };
    m_pBlankMenu = make({0, 1, -1, 2, 3});
    m_pActionMenu = make({5});
    m_pStepMenu = make({6, 7, 8, 9, -1, 10, 11, -1, 12, 13, -1, 14, 15, -1, 16, 17, 18, 19, -1, 20, 21, 5, 0, 1});
    m_pTransMenu = make({6, 7, 22, 23, -1, 10, 11, -1, 24, -1, 14, 15, -1, 16, 17, -1, 20, 21, 5, 0, 1, 26});
    m_pJumpMenu = make({6, 14, -1, 20, 21, 5, 0, 1});
    m_pMultiMenu = make({6, 7, 22, 23, 8, 9, -1, 10, 11, -1, 24, -1, 14, 15, -1, 20, 21, 5, 0, 1});
}

// focusWidget() names the child that last asked for focus, even when the window is inactive;
// hasFocus() then tells whether it has it now.
bool CSFCView::IsFocusInView() const
{
    QWidget* focus = focusWidget();
    return focus && focus->hasFocus();
}

QRectF CSFCView::visibleRect() const
{
    const QRect vp = viewport()->rect();
    const QRectF r(horizontalScrollBar()->value(), verticalScrollBar()->value(), vp.right(), vp.bottom());
    // The rectangle is in scaled pixels and has to be taken back to scene units. At scale 2,
    // scroll values 200 and 100 with a viewport right edge of 800 give x 100, y 50 and width 400.
    return transform().inverted().mapRect(r);
}

void CSFCView::AdjustRectPosForScrollBar(QRectF& rect)
{
    if (horizontalScrollBar() && verticalScrollBar())
        rect = CAppGlobalFunc::AdjustRectSize(
            rect, QPoint(horizontalScrollBar()->sliderPosition(), verticalScrollBar()->sliderPosition()), true);
}

void CSFCView::setEdited(bool edited)
{
    m_bEdited = edited;
    if (m_pScene)
        m_pScene->setEdited(edited);
}

// Decides what is offered, not what is carried out: slots that go through the scene's guard() are
// checked again when they run.
bool CSFCView::editable() const
{
    return CAppGlobalFunc::GetOnLineIdleFlag() && m_pPOU && m_pPOU->GetPOUReadOnlyOrRW() != 1;
}

// Can only switch off, never on. The rules therefore add up, and one cannot undo the refusal of
// another. Keys without an action are skipped.
void CSFCView::off(std::initializer_list<int> keys)
{
    for (int key : keys)
        if (QAction* a = m_actions.value(key, nullptr))
            a->setEnabled(false);
}

bool CSFCView::enabled(int key) const
{
    QAction* a = m_actions.value(key, nullptr);
    return a && a->isEnabled();
}

void CSFCView::invalidateAll()
{
    if (m_pScene)
        m_pScene->invalidate(QRectF(), QGraphicsScene::AllLayers);
}

// --- enable rules ------------------------------------------------------------------------------

namespace {

// Terms of the rules over the selection holder.
struct Sel {
    // Read afresh from the POU for each rule, so the pointers are used only while that rule runs.
    CSFCPOU* pou;
    CSFCMultiSelected* ms;
    // Chooses which half of the fields is filled: W and PW when true, the others when false. The
    // unused half stays null, so rules must test this flag before they pick a flow or parent.
    bool whole = false;
    CSFCFlow* W = nullptr;   // the whole flow
    CSFCLogicBlock* PW = nullptr;
    CSFCFlow* F = nullptr;   // the flow of the run
    CSFCLogicBlock* PF = nullptr;
    CSFCLogicBlock* B1 = nullptr;
    CSFCLogicBlock* Bn = nullptr;
    CSFCFlow* Fn = nullptr;
    CSFCLogicBlock* PFn = nullptr;

    // Dereferences the POU at once, so callers check it first. Without a selection holder the
    // fields stay null and whole stays false.
    explicit Sel(CSFCPOU* p) : pou(p), ms(p->GetMultiSelected())
    {
        if (!ms)
            return;
        whole = ms->IsWholeFlow();
        if (whole) {
            W = ms->GetFlow();
            PW = W ? W->GetParentBlock() : nullptr;
        } else {
            F = ms->GetFlow();
            const QList<CSFCLogicBlock*>& list = ms->GetBlockList();
            if (!list.isEmpty()) {
                B1 = list.first();
                Bn = list.last();
                // A run may come without a flow of its own; the parent flow of its first block is
                // used then.
                if (!F)
                    F = B1->GetParentFlow();
            }
            // Left null in the root flow, so kind(PF) is -1 there and matches neither branch kind.
            // PFn has no such filter, and its users test isRoot(Fn) first.
            PF = (F && F != pou->GetSFCFlow()) ? F->GetParentBlock() : nullptr;
            Fn = Bn ? Bn->GetParentFlow() : nullptr;
            PFn = Fn ? Fn->GetParentBlock() : nullptr;
        }
    }
    bool isRoot(const CSFCFlow* f) const { return f && f == pou->GetSFCFlow(); }
    // True when one open end is left in the block and the POU refuses a jump there. Rules use it
    // to refuse actions that would close or remove that path. Null gives false.
    bool lastOpenPath(CSFCLogicBlock* b) const { return b && b->CountOpenEnds(pou) == 1 && !pou->CanInsertJump2(b); }
    // A null flow counts as closed, so rules that need an open end refuse it.
    bool endsClosed(const CSFCFlow* f) const { return !f || !f->IsOpenEnd(pou); }
    // 0 is a single element, 1 an alternative branch, 2 a parallel branch, and -1 means no block.
    static int kind(const CSFCLogicBlock* b) { return b ? b->GetKind() : -1; }
    // Kind of the block that FindOpenBlock() returns, or -1 if it returns none, so comparing with
    // 1 or 2 is then false.
    int nearestKind(CSFCLogicBlock* b) const
    {
        CSFCLogicBlock* open = b ? b->FindOpenBlock(pou) : nullptr;
        return open ? open->GetKind() : -1;
    }
    static bool lastOfItsFlow(const CSFCLogicBlock* b)
    {
        const CSFCFlow* f = b ? b->GetParentFlow() : nullptr;
        return f && f->GetBlockList() && !f->GetBlockList()->isEmpty() && f->GetBlockList()->last() == b;
    }
    // Gives both selection forms one last block: the end of the run, or the end of the whole flow.
    // It is null for an empty flow, so callers check it.
    CSFCLogicBlock* lastBlock() const
    {
        if (!whole)
            return Bn;
        return (W && W->GetBlockList() && !W->GetBlockList()->isEmpty()) ? W->GetBlockList()->last() : nullptr;
    }
    // Pasting after a single step or transition where the clipboard holds a
    // part that must close a branch: only at a branch's end that keeps
    // another open path.
    bool pastesAtBranchEnd() const
    {
        // B1 and F are null for a whole flow, so only its parent block is asked. Such a selection
        // reaches the end of its branch by itself.
        if (whole)
            return !lastOpenPath(PW);
        return !isRoot(F) && lastOfItsFlow(B1) && !lastOpenPath(PF);
    }
    // 10 and 11 for a block selection: root both; alternative parent 11 and
    // 10 on the two conditions; parallel parent the reverse; other both.
    void jumpRule(CSFCView* view, std::function<void(std::initializer_list<int>)> off) const
    {
        Q_UNUSED(view)
        if (isRoot(F)) {
            off({10, 11});
            return;
        }
        // True when the flow already ends without an open end or its parent has no other path to
        // spare. In an alternative branch whose last block has 0 open ends, 11 goes off by kind
        // and 10 by this test; with an open end and a second open path in the parent, 10 stays on.
        const bool closing = (F && F->GetBlockList() && !F->GetBlockList()->isEmpty() &&
                              F->GetBlockList()->last()->CountOpenEnds(pou) == 0) ||
                             lastOpenPath(PF);
        if (kind(PF) == 1) {
            off({11});
            if (closing)
                off({10});
        } else if (kind(PF) == 2) {
            off({10});
            if (closing)
                off({11});
        } else {
            off({10, 11});
        }
    }
};

}  // namespace

// Must run before the rules, which only switch off; otherwise refusals from an earlier selection
// would remain. Action 26 is outside the loop and is set both ways by the transition rule.
void CSFCView::RefreshActionsEnable()
{
    for (int key = 0; key < 26; ++key) {
        if (key == 25)
            continue;
        if (QAction* a = m_actions.value(key, nullptr))
            a->setEnabled(true);
    }
}

// Offline, each of the two follows its own command list: an empty list switches it off. While the
// idle flag is not set both are off, whatever the lists hold.
void CSFCView::OnUpdateReUnDo()
{
    if (!m_pPOU)
        return;
    if (CAppGlobalFunc::GetOnLineIdleFlag()) {
        if (m_pPOU->GetUndoCmdList()->isEmpty())
            off({0});
        if (m_pPOU->GetRedoCmdList()->isEmpty())
            off({1});
    } else {
        off({0, 1});
    }
}

void CSFCView::OnUpdateMenuOfSelNull()
{
    if (m_pBlankMenu)
        OnUpdateReUnDo();
}

void CSFCView::OnUpdateMenuOfAction()
{
    if (m_pActionMenu && m_pPOU && !editable())
        off({5});
}

void CSFCView::OnUpdateMenuOfStep()
{
    if (!m_pStepMenu || !m_pPOU || !m_pPOU->GetMultiSelected())
        return;
    // The rules below hold for one selected step. With another element or none the cast gives null
    // and the actions are left as they were.
    auto* S = qobject_cast<CSFCStep*>(m_pPOU->GetMultiSelected()->GetSingleElement());
    if (!S)
        return;
    const bool initial = isInitial(S);
    if (!editable()) {
        // From the step menu this leaves the step's properties, 19, and copy, 20, which an initial
        // step loses as well.
        off({6, 7, 8, 9, 11, 10, 12, 13, 14, 15, 16, 17, 18, 5, 21, 0, 1});
        if (initial)
            off({20});
        return;
    }
    const Sel s(m_pPOU);
    auto offFn = [this](std::initializer_list<int> k) { off(k); };
    if (initial) {
        // Nothing may be put before or beside the initial step, and it cannot be copied, cut or
        // deleted. Of the insertions of steps, branches and jumps, only 7, the step after it,
        // stays on.
        off({6, 8, 9, 11, 10, 5, 20, 21, 0, 1});
    } else if (s.whole) {
        // The step fills its branch alone. It may be removed or closed with 11 only while the
        // parent block has another path to spare.
        off({10});
        if (s.lastOpenPath(s.PW))
            off({11, 5, 21});
    } else {
        // Steps and transitions alternate in a chart, so taking a single step out of a longer run
        // would put two transitions next to each other.
        off({5, 21});
        s.jumpRule(this, offFn);
    }
    OnUpdateReUnDo();
    // Paste by the shape stored with the clipboard part (4: no SFC part).
    switch (m_pPOU->GetClipboardLogiclistType()) {
    // Type 3 fits only after the step, type 7 also after it but only at a branch's end, and 0, 5
    // and 6 only to its right. Any other type switches off both pastes.
    case 3: off({14}); break;
    case 7:
        off({14});
        if (!s.pastesAtBranchEnd())
            off({15});
        break;
    case 0:
    case 5:
    case 6: off({15}); break;
    default: off({14, 15}); break;
    }
    // Comes after the switch because types 0, 5 and 6 leave 14 on there, and no branch may be set
    // beside the initial step.
    if (initial)
        off({14});
    // With no action of any sort on the step there is nothing for 17 to remove.
    if (S->GetActionBlockList()->isEmpty() && !S->HasEntryAction() && !S->HasExitAction() && !S->HasStepAction())
        off({17});
    // A step takes one entry action, one exit action and one step action, so each insert goes off
    // once its own is there. The initial step is refused an entry action altogether.
    if (S->HasEntryAction() || initial)
        off({12});
    if (S->HasExitAction())
        off({13});
    if (S->HasStepAction())
        off({16});
}

void CSFCView::OnUpdateMemuOfTranstion()
{
    if (!m_pTransMenu || !m_pPOU || !m_pPOU->GetMultiSelected())
        return;
    auto* T = qobject_cast<CSFCTransition*>(m_pPOU->GetMultiSelected()->GetSingleElement());
    if (!T)
        return;
    const QString text = T->GetTransText();
    // The property dialog is offered only for text of type 4 that names a variable known to the
    // POU, is not the POU's own name and does not come from a library.
    const bool property = T->GetTextInfo()->GetTextType() == 4 &&
                          text.compare(m_pPOU->GetPOUName(), Qt::CaseInsensitive) != 0 &&
                          m_pPOU->VarIsComVar(text) && !m_pPOU->VarIsLib(text);
    // Set both on and off here, because RefreshActionsEnable() does not reset 26.
    if (QAction* a = m_actions.value(26, nullptr))
        a->setEnabled(property);
    if (!editable()) {
        // From the transition menu only copy remains.
        off({6, 7, 22, 23, 11, 10, 24, 14, 15, 16, 17, 5, 21, 0, 1, 26});
        return;
    }
    const Sel s(m_pPOU);
    auto offFn = [this](std::initializer_list<int> k) { off(k); };
    // Mirror image of the step rule: a transition that fills its branch may end in a jump, 10, but
    // not in a transition with a jump, 11.
    if (s.whole) {
        off({11});
        if (s.lastOpenPath(s.PW))
            off({10, 21, 5});
    } else {
        s.jumpRule(this, offFn);
        off({21, 5});
    }
    OnUpdateReUnDo();
    switch (m_pPOU->GetClipboardLogiclistType()) {
    case 2: off({14}); break;
    // The same clipboard part is judged differently by target: type 5 goes to the right of a step,
    // but after a transition, and there only at a branch's end.
    case 5:
        off({14});
        if (!s.pastesAtBranchEnd())
            off({15});
        break;
    case 7:
    case 1: off({15}); break;
    default: off({14, 15}); break;
    }
    OnUpdateAddParaLabelofSelMul();
    // At most one of the two stays on: a transition that has its own POU can only lose it, one
    // without can only gain it.
    if (T->HasTransPOU())
        off({16});
    else
        off({17});
}

void CSFCView::OnUpdateMenuOfJump()
{
    if (!m_pJumpMenu || !m_pPOU || !m_pPOU->GetMultiSelected())
        return;
    if (!editable()) {
        off({6, 14, 21, 5, 0, 1});
        return;
    }
    const Sel s(m_pPOU);
    // A jump within a run can be removed only in an alternative branch, and not when that branch
    // block ends its flow and the nearest open block is parallel. A jump that fills its branch is
    // not restricted here.
    if (!s.whole) {
        if (s.isRoot(s.F))
            off({21, 5});
        else if (Sel::kind(s.PF) == 1) {
            if (Sel::lastOfItsFlow(s.PF) && s.nearestKind(s.Bn) == 2)
                off({21, 5});
        } else {
            off({21, 5});
        }
    }
    OnUpdateReUnDo();
    const int t = m_pPOU->GetClipboardLogiclistType();
    bool right = false;
    if (!s.whole) {
        // In the root flow nothing goes beside a jump. Elsewhere types 5 and 6 always fit, and
        // type 0 only if the nearest open block is not an alternative: kind 2 leaves 14 on, kind 1
        // switches it off.
        if (!s.isRoot(s.F))
            right = t == 5 || t == 6 || (t == 0 && s.nearestKind(s.Bn) != 1);
    } else {
        const int shape = m_pPOU->GetMultiSelected()->GetShape();
        right = t == 5 || t == 6 || (t == 0 && !((shape == 5 || shape == 6) && s.nearestKind(s.PW) == 1));
    }
    if (!right)
        off({14});
    // Nothing follows a jump: without this the reset would leave paste
    // after on for Ctrl+V, which the jump menu never shows.
    off({15});
}

void CSFCView::OnUpdateMenuOfSelMul()
{
    if (!m_pMultiMenu || !m_pPOU || !m_pPOU->GetMultiSelected())
        return;
    if (!editable()) {
        off({6, 7, 22, 23, 8, 9, 11, 10, 24, 14, 15, 5, 21, 0, 1});
        return;
    }
    // Each part rule builds its own view of the selection and only switches off, so their order
    // does not matter. All of them need RefreshActionsEnable() to have run.
    OnUpdateInsertStepOfSelMul();
    OnUpdateInsertAlterOrParaOfSelMul();
    OnUpdateInsertJumpOfSelMul();
    const Sel s(m_pPOU);
    // A run that starts with the initial step must not be copied, as pasting it would bring in a
    // second one.
    if (!m_pPOU->GetSelectedFlag() || (!s.whole && simpleHoldsInitial(s.B1)))
        off({20});
    OnUpdatePasteAfterOfSelMul();
    OnUpdatePasteRightOfSelMul();
    OnUpdateClearofSelMul();
    OnUpdateAddParaLabelofSelMul();
    OnUpdateReUnDo();
}

void CSFCView::OnUpdateInsertStepOfSelMul()
{
    if (!m_pPOU || !m_pPOU->GetMultiSelected())
        return;
    CSFCMultiSelected* ms = m_pPOU->GetMultiSelected();
    const int f = ms->GetFirstType();
    int l = ms->GetLastType();
    // A last type of 6 gives no answer of its own, so the first type stands in. First 2 and last 6
    // become 2 and keep action 7; if both are 6, action 7 goes off.
    if (l == 6)
        l = f;
    if (f == 1 || f == 6)
        off({6});
    const Sel s(m_pPOU);
    CSFCLogicBlock* last = s.lastBlock();
    if (l == 0 || l == 1 || l == 2)
        return;
    // Types 4 and 5 are branch blocks. A step can follow one only if at least one of its paths is
    // still open at the bottom.
    if ((l == 4 || l == 5) && last && last->CountOpenEnds(m_pPOU) > 0)
        return;
    off({7});
}

void CSFCView::OnUpdateInsertAlterOrParaOfSelMul()
{
    if (!m_pPOU || !m_pPOU->GetMultiSelected())
        return;
    CSFCMultiSelected* ms = m_pPOU->GetMultiSelected();
    const int shape = ms->GetShape();
    // Alternative branches begin and end with transitions, which is shape 1; parallel ones begin
    // and end with steps, shape 0. So at most one of the two pairs stays on.
    if (shape != 1)
        off({22, 23});
    if (shape == 0) {
        CSFCElement* single = ms->GetSingleElement();
        const Sel s(m_pPOU);
        // A longer run has no single element, so its first block is tested instead. Either way the
        // initial step cannot become part of a parallel branch.
        if (isInitial(single) || (!single && !s.whole && simpleHoldsInitial(s.B1)))
            off({8, 9});
    } else {
        off({8, 9});
    }
}

void CSFCView::OnUpdateInsertJumpOfSelMul()
{
    if (!m_pPOU || !m_pPOU->GetMultiSelected())
        return;
    const Sel s(m_pPOU);
    CSFCFlow* X = s.whole ? s.W : s.F;
    CSFCLogicBlock* P = s.whole ? s.PW : s.PF;
    // Leaves a jump action on only inside a parent of the given kind, while the flow is still open
    // and is not the parent's last open path. For an open flow in a parallel block with a second
    // open path, 11 stays on and 10 goes off.
    auto rule = [&](int key, int kind) {
        if ((!s.whole && s.isRoot(s.F)) || Sel::kind(P) != kind)
            off({key});
        else if (s.endsClosed(X) || s.lastOpenPath(P))
            off({key});
    };
    rule(10, 1);
    rule(11, 2);
}

void CSFCView::OnUpdatePasteAfterOfSelMul()
{
    if (!m_pPOU || !m_pPOU->GetMultiSelected())
        return;
    CSFCMultiSelected* ms = m_pPOU->GetMultiSelected();
    int l = ms->GetLastType();
    if (l == 6)
        l = ms->GetFirstType();
    const Sel s(m_pPOU);
    CSFCFlow* X = s.whole ? s.W : s.F;
    CSFCLogicBlock* P = s.whole ? s.PW : s.PF;
    const int t = m_pPOU->GetClipboardLogiclistType();
    // After a step (or a block ending in steps) a part that begins with a
    // transition; after a transition one that begins with a step. A part
    // that ends the branch only at the end of a branch of the matching kind.
    auto rule = [&](int block, int fits, int closes, int branchKind) {
        // A branch block whose paths are all closed has no place after it, whatever the clipboard
        // holds.
        if (l == block && s.lastBlock() && s.lastBlock()->CountOpenEnds(m_pPOU) == 0)
            return false;
        if (t == fits)
            return true;
        // A closing part ends its branch, so it needs a parent of the right kind and a run that
        // reaches the end of the flow. It is refused in the root flow.
        if (t != closes || s.isRoot(X) || Sel::kind(P) != branchKind || (!s.whole && !Sel::lastOfItsFlow(s.Bn)))
            return false;
        return !(s.endsClosed(X) || s.lastOpenPath(P));
    };
    bool after = false;
    // After a step, type 3 is accepted at once. Type 7 is accepted only at the open end of a
    // parallel branch whose parent keeps another path. After a transition types 2 and 5 play these
    // parts, with an alternative as parent.
    if (l == 0 || l == 1 || l == 4)
        after = rule(4, 3, 7, 2);
    else if (l == 2 || l == 5)
        after = rule(5, 2, 5, 1);
    if (!after)
        off({15});
}

void CSFCView::OnUpdatePasteRightOfSelMul()
{
    if (!m_pPOU || !m_pPOU->GetMultiSelected())
        return;
    const Sel s(m_pPOU);
    const int t = m_pPOU->GetClipboardLogiclistType();
    const int shape = m_pPOU->GetMultiSelected()->GetShape();
    bool right = false;
    // A branch put to the right of a whole flow becomes its neighbour in the parent block, so the
    // parent's kind decides: parts 1 and 7 for an alternative, 0, 5 and 6 for a parallel one.
    if (s.whole) {
        if (Sel::kind(s.PW) == 1)
            right = t == 7 || (t == 1 && !(shape == 7 && s.nearestKind(s.PW) == 2));
        else if (Sel::kind(s.PW) == 2)
            right = t == 5 || t == 6 || (t == 0 && !((shape == 5 || shape == 6) && s.nearestKind(s.PW) == 1));
    } else {
        switch (shape) {
        case 1: right = t == 7 || t == 1; break;
        // Shape 7 takes type 7 anywhere outside the root flow, but type 1 only if the nearest open
        // block is not parallel. Shape 5 below treats type 0 the same way, with an alternative as
        // the obstacle.
        case 7:
            if (t == 7)
                right = !s.isRoot(s.Fn);
            else if (t == 1)
                right = !(s.isRoot(s.Fn) || s.nearestKind(s.Bn) == 2);
            break;
        case 0: right = (t == 0 || t == 5 || t == 6) && !simpleHoldsInitial(s.B1); break;
        case 6: right = (t == 0 || t == 5 || t == 6) && !simpleHoldsInitial(s.B1) && !s.isRoot(s.Fn); break;
        case 5:
            if (t == 5 || t == 6)
                right = !s.isRoot(s.Fn);
            else if (t == 0)
                right = !(s.isRoot(s.Fn) || s.nearestKind(s.Bn) == 1);
            break;
        default: break;
        }
    }
    if (!right)
        off({14});
}

void CSFCView::OnUpdateClearofSelMul()
{
    if (!m_pPOU || !m_pPOU->GetMultiSelected())
        return;
    const Sel s(m_pPOU);
    const int shape = m_pPOU->GetMultiSelected()->GetShape();
    bool allow = false;
    if (s.whole) {
        // An already closed flow can go without costing an open path. An open one can go only if
        // the parent has another.
        allow = s.endsClosed(s.W) || !s.lastOpenPath(s.PW);
    } else {
        switch (shape) {
        // Shape 3 starts with a transition and ends with a step, so what remains still alternates.
        // Shape 2 does too, except that the initial step at the start of the root flow must stay.
        case 3: allow = true; break;
        case 2: allow = !(s.isRoot(s.F) && simpleHoldsInitial(s.B1)); break;
        case 5:
        case 6:
        case 7: {
            // These shapes close their branch and belong in one kind of parent: 7 in a parallel
            // one, 5 and 6 in an alternative. Shape 7 in a parallel block that is not last in its
            // flow may go; if that block is last, the nearest open block must not be of kind 1.
            const int own = shape == 7 ? 2 : 1;
            const int other = shape == 7 ? 1 : 2;
            if (s.isRoot(s.Fn) || Sel::kind(s.PFn) != own)
                allow = false;
            else if (!Sel::lastOfItsFlow(s.PFn))
                allow = true;
            else
                allow = s.nearestKind(s.Bn) != other;
            break;
        }
        // Shapes 0 and 1 begin and end with the same sort of element, so removing them would leave
        // two of the other sort side by side.
        default: allow = false; break;
        }
    }
    if (!allow)
        off({5, 21});
}

void CSFCView::OnUpdateAddParaLabelofSelMul()
{
    if (!m_pPOU || !m_pPOU->GetMultiSelected())
        return;
    const Sel s(m_pPOU);
    bool allow = false;
    // A label is offered for one block only: a transition or alternative directly before a
    // parallel block that has no label yet.
    if (!s.whole && s.B1 && s.B1 == s.Bn && s.F && s.F->GetBlockList()) {
        const bool holdsTransOrAlt =
            (s.B1->GetKind() == 0 && qobject_cast<CSFCTransition*>(s.B1->GetElement())) || s.B1->GetKind() == 1;
        const QList<CSFCLogicBlock*>& list = *s.F->GetBlockList();
        const int i = list.indexOf(s.B1);
        // In a flow of step, transition and parallel block, the transition has index 1 and the
        // block at 2 is examined. For the last block next is null and 24 goes off.
        CSFCLogicBlock* next = (i >= 0 && i + 1 < list.size()) ? list.at(i + 1) : nullptr;
        allow = holdsTransOrAlt && next && next->GetKind() == 2 && next->GetLabel().isEmpty();
    }
    if (!allow)
        off({24});
}

// --- choosing the menu -------------------------------------------------------------------------

void CSFCView::contextMenuEvent(QContextMenuEvent*)
{
    // Cleared first, so it stays null when no menu applies to the selection.
    m_pLastMenu = nullptr;
    if (!m_pPOU)
        return;
    RefreshActionsEnable();
    QMenu* menu = nullptr;
    const bool selected = m_pPOU->GetSelectedFlag();
    const bool multi = m_pPOU->GetMultiSelectedFlag();
    const bool actionRow = m_pPOU->GetSelectActionBlockFlag();
    if (!selected && !multi && !actionRow) {
        OnUpdateMenuOfSelNull();
        // The order of these tests matters: a selected action row is looked at before the element,
        // so it gets its own short menu, unless the list box is open.
        menu = m_pBlankMenu;
    } else if (actionRow && !m_pPOU->GetListBoxState()) {
        OnUpdateMenuOfAction();
        menu = m_pActionMenu;
    } else if (selected && !multi) {
        CSFCElement* e = m_pPOU->GetMultiSelected() ? m_pPOU->GetMultiSelected()->GetSingleElement() : nullptr;
        if (qobject_cast<CSFCStep*>(e)) {
            OnUpdateMenuOfStep();
            menu = m_pStepMenu;
        } else if (qobject_cast<CSFCTransition*>(e)) {
            OnUpdateMemuOfTranstion();
            menu = m_pTransMenu;
        } else if (qobject_cast<CSFCJump*>(e)) {
            OnUpdateMenuOfJump();
            menu = m_pJumpMenu;
        }
    } else if (selected && multi) {
        OnUpdateMenuOfSelMul();
        menu = m_pMultiMenu;
    }
    if (!menu)
        return;
    // Stored before exec(), which does not return until the menu is closed.
    m_pLastMenu = menu;
    // With s_showMenus false the choice and the rules still run and the menu can be read from
    // m_pLastMenu, but nothing pops up.
    if (s_showMenus)
        menu->exec(vp::ui::cursorPos());
}

// Applies the menu rules without a menu. The scene calls it on a left press, so that a key pressed
// next is judged by the new selection.
void CSFCView::RefreshOfflineShortcut()
{
    if (!m_pPOU)
        return;
    RefreshActionsEnable();
    if (m_pPOU->GetSelectActionBlockFlag() && !m_pPOU->GetListBoxState()) {
        OnUpdateMenuOfAction();
        return;
    }
    if (m_pPOU->GetSelectedFlag() && !m_pPOU->GetMultiSelectedFlag()) {
        CSFCElement* e = m_pPOU->GetMultiSelected() ? m_pPOU->GetMultiSelected()->GetSingleElement() : nullptr;
        if (qobject_cast<CSFCStep*>(e))
            OnUpdateMenuOfStep();
        else if (qobject_cast<CSFCTransition*>(e))
            OnUpdateMemuOfTranstion();
        else if (qobject_cast<CSFCJump*>(e))
            OnUpdateMenuOfJump();
    }
}

// --- keys, wheel, scrolling --------------------------------------------------------------------

void CSFCView::keyPressEvent(QKeyEvent* event)
{
    if (!event || !m_pScene)
        return;
    const int key = event->key();
    // The keypad flag is dropped so that keys from the number pad compare equal to the main ones.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = mods == Qt::ControlModifier;
    // A key obeys the same enabled state as the menu entry, so a disabled action does nothing.
    auto perform = [this](int action) {
        if (QAction* a = m_actions.value(action, nullptr))
            if (a->isEnabled())
                a->trigger();
    };
    // When the chart cannot be edited, Ctrl+C is the one key served.
    if (!editable()) {
        if (ctrl && key == Qt::Key_C)
            perform(20);
        return;
    }
    if (key == Qt::Key_Delete && mods == Qt::NoModifier) {
        // While the list box is open, Delete must not remove the element behind it.
        if (m_pPOU && !m_pPOU->GetListBoxState())
            perform(5);
        return;
    }
    if (key == Qt::Key_F2 && mods == Qt::ShiftModifier) {
        perform(26);
        return;
    }
    if (!ctrl)
        return;
    if (key == Qt::Key_V) {
        // Both pastes may be on at once; the one to the right then wins, and 15 runs only if 14 is
        // off.
        if (enabled(14))
            perform(14);
        else if (enabled(15))
            perform(15);
        return;
    }
    // Repeats the Ctrl shortcuts of kActions, apart from V, which is handled above. A changed
    // shortcut has to be changed in both places.
    static const QMap<int, int> ctrlKeys = {
        {Qt::Key_Z, 0},  {Qt::Key_Y, 1},  {Qt::Key_T, 6},  {Qt::Key_E, 7},  {Qt::Key_L, 8},  {Qt::Key_M, 9},
        {Qt::Key_J, 10}, {Qt::Key_R, 11}, {Qt::Key_I, 12}, {Qt::Key_G, 13}, {Qt::Key_B, 16}, {Qt::Key_U, 17},
        {Qt::Key_K, 18}, {Qt::Key_C, 20}, {Qt::Key_X, 21}, {Qt::Key_A, 22}, {Qt::Key_D, 23}, {Qt::Key_Q, 24},
    };
    const auto it = ctrlKeys.constFind(key);
    if (it != ctrlKeys.cend())
        perform(it.value());
}

// The POU's change state is set to 1 before the collection and to 2 after it, so the three calls
// belong together in this order.
void CSFCView::collectVisible()
{
    if (!m_pPOU)
        return;
    m_pPOU->SetMonitorVarChange(1);
    m_pPOU->CollectOnlineVars();
    m_pPOU->SetMonitorVarChange(2);
}

void CSFCView::wheelEvent(QWheelEvent* event)
{
    if (!m_pPOU) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    // Switched on only while the edit window closes and reset straight after, so other ways of
    // closing it are not affected.
    m_pPOU->SetNoAutoDeclare(true);
    m_pPOU->DestroyEditWindow();
    m_pPOU->SetNoAutoDeclare(false);
    // The event carries the modifiers the application saw with it.
    if (event->modifiers() == Qt::ShiftModifier || QApplication::keyboardModifiers() == Qt::ShiftModifier) {
        QScrollBar* bar = horizontalScrollBar();
        // Some platforms report a wheel turn with Shift held as a horizontal delta, so x is used
        // when y is 0.
        const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
        // Only the sign of the delta counts: a positive one moves 120 to the left, so 300 becomes
        // 180. The bar keeps the result within its range.
        bar->setSliderPosition(bar->sliderPosition() + (delta > 0 ? -120 : 120));
        event->accept();
    } else {
        QGraphicsView::wheelEvent(event);
    }
    // Runs after the scrolling, so the variables are collected for the new position.
    if (m_pPOU && m_pPOU->CanBeOnLine() && m_pPOU->IsOnLine())
        collectVisible();
    invalidateAll();
}

void CSFCView::OnVScroll()
{
    if (!m_pPOU)
        return;
    // An open edit window would stay where it was while the chart moves beneath it, so it is
    // closed on every scroll.
    m_pPOU->DestroyEditWindow();
    if (m_pPOU->IsOnLine() && m_pPOU->CanBeOnLine())
        collectVisible();
    invalidateAll();
}

void CSFCView::OnHScroll()
{
    OnVScroll();
}

void CSFCView::resizeEvent(QResizeEvent* event)
{
    if (m_pPOU) {
        if (m_pPOU->IsOnLine() && m_pPOU->CanBeOnLine())
            collectVisible();
        invalidateAll();
    }
    QGraphicsView::resizeEvent(event);
}

bool CSFCView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (m_pPOU && m_pPOU->GetSFCFlow()) {
            // The event's position is relative to the view, so it goes through the viewport's
            // coordinates before it is turned into scene units.
            const QPoint p = mapToScene(viewport()->mapFrom(this, help->pos())).toPoint();
            m_pPOU->GetSFCFlow()->ShowToolTip(p.x(), p.y(), m_pPOU);
        }
        // Ends the event here, so the base class does not handle a tool tip of its own.
        return true;
    }
    return QGraphicsView::event(event);
}

namespace {
// Either of two formats is enough. Null data gives false.
bool carriesPouName(const QMimeData* data)
{
    return data && (data->hasFormat(QStringLiteral("application/x-FBOrFUNName")) ||
                    data->hasFormat(QStringLiteral("prgmgrdragdrop/fb_fun_pou_name")));
}
}  // namespace

void CSFCView::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt sends further drag events only to a widget that accepted the enter event, so refusing
    // here ends the matter for foreign data.
    if (carriesPouName(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CSFCView::dragMoveEvent(QDragMoveEvent* event)
{
    // Answered again on each move. The base class would pass the move to the scene, where the
    // items under the pointer decide.
    if (carriesPouName(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// --- online ------------------------------------------------------------------------------------

void CSFCView::refreshSFCRtValue()
{
    if (!m_pPOU)
        return;
    if (m_pPOU->IsOnLine()) {
        // An online POU that may not show values leaves at once, without a redraw. Offline, the
        // whole part is skipped and only the redraw is done.
        if (!m_pPOU->CanBeOnLine())
            return;
        // Collecting is tied to a flag in the POU and skipped while the active view is maximised;
        // the redraw below happens in both cases.
        if (m_pPOU->IsRecollectOnlineVars() && !CAppGlobalFunc::ActiveViewIsMax())
            collectVisible();
    }
    if (m_pScene) {
        m_pScene->update();
        invalidateAll();
    }
}

// The argument is not used: each call ends the online state of this view.
void CSFCView::SetOffLine(bool)
{
    if (!m_pPOU)
        return;
    if (m_pPOU->CanBeOnLine())
        m_pPOU->DestroyEditWindow();
    // Only types other than 0 have an instance name and an online parent to give up here.
    if (m_pPOU->GetPOUType() != 0) {
        if (m_pPOU->GetFBOnlineFather())
            m_pPOU->SetFBOnlineFather(nullptr);
        m_pPOU->SetFBInstanceName(QString());
    }
    m_pPOU->RemoveAllOnLineVarOfList();
    m_pPOU->DestroyInvisibleList();
    invalidateAll();
    if (m_pScene)
        m_pScene->update();
    // Makes the next online refresh collect the variables anew, since the lists have just been
    // emptied. refreshSFCRtValue() reads this flag.
    m_pPOU->SetRecollectOnlineVars(true);
}
