// The LD view's context menus, shortcuts and the state of the workbench's
// edit menu and LD tool bar. Every modifying entry, shortcut and tool-bar
// action is disabled while online operation is busy or the POU is not
// writable (access state other than 0), in every menu.

#include <ladder/CLDView.h>

#include "LDEditCalls.h"

#include <ladder/CLDPOU.h>
#include <ladder/CLDScene.h>
#include <ladder/LDElements.h>

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CEditorMainWinBase.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QSet>
#include <QTextCursor>

#include <functional>

#include <algorithm>

namespace {

// A row describes one right-click entry. initContextMenu turns the rows into QActions stored in
// m_childMenu under key, and from then on that key is the entry's only identity: the menu tables,
// the disable helpers and keyPressEvent refer to it, never to the row's position. A changed key
// therefore has to be changed in all of them.
struct ActionDef {
    int key;
    const char* text;
    const char* shortcut;  // "" none; "copy", "cut", "paste", "delete" standard keys
    // The slot is a SLOT() string resolved against m_pScene at run time, so a misspelt name still
    // compiles and only fails when connect is called. It is null for key 19, which becomes a
    // submenu and is never connected.
    const char* slot;
};

// Some entries matter although no menu lists them. Key 38, for example, is in no row of kMenus,
// but keyPressEvent reads its enabled state for Ctrl+A, so removing it would silence that
// shortcut. Keys 9 and 16 run the same slot under different texts, and only 9 displays the
// shortcut.
const ActionDef kActions[] = {
    {0, "前节(&F)", "Ctrl+M", SLOT(OnAddLDBeforeNetwork())},
    {1, "后节(&O)", "Alt+Ctrl+M", SLOT(OnAddLDAfterNetwork())},
    {2, "追加触点(&S)", "F3", SLOT(OnAddRightContact())},
    {3, "插入触点(&I)", "", SLOT(OnAddLDContact())},
    {4, "并联触点", "F10", SLOT(OnAddLDParalletContact())},
    {5, "并联置反触点", "Ctrl+F10", SLOT(OnAddNegateParalletContact())},
    {6, "线圈(&L)", "F6", SLOT(OnAddLDCoil())},
    {7, "跳转(&J)", "", SLOT(OnAddLDJump())},
    {8, "返回(&R)", "", SLOT(OnAddLDReturn())},
    {9, "块元件(&E)", "Ctrl+F9", SLOT(OnAddBox())},
    {10, "并联块元件", "", SLOT(OnAddLDParallelBox())},
    {11, "置反触点(&H)", "Ctrl+F3", SLOT(OnAddNegateContact())},
    {12, "置反线圈(&Q)", "Ctrl+F6", SLOT(OnAddNegateCoil())},
    {13, "置位线圈(&U)", "Ctrl+R", SLOT(OnAddSetCoil())},
    {14, "复位线圈(&W)", "Alt+Ctrl+R", SLOT(OnAddResetCoil())},
    {15, "赋值(&A)", "", SLOT(OnAddAssign())},
    {16, "块元件(&O)", "", SLOT(OnAddBox())},
    {17, "置反(&G)", "Ctrl+G", SLOT(OnNegate())},
    {18, "置位/复位(&R)", "Ctrl+T", SLOT(OnSetReset())},
    {19, "高级", "", nullptr},
    {20, "多输入(&D)", "Ctrl+D", SLOT(OnAddInPin())},
    {21, "引脚(显示/隐藏)", "Ctrl+E", SLOT(OnShowHideBoxPin())},
    {22, "查看", "", SLOT(OnShowFBBox())},
    {23, "多输出(&O)", "", SLOT(OnAddOutPin())},
    {24, "引用查看(&K)", "", SLOT(OnVarJump())},
    {25, "复制(&C)", "copy", SLOT(OnCopy())},
    {26, "剪切(&T)", "cut", SLOT(OnCut())},
    {27, "粘贴(&P)", "paste", SLOT(OnPaste())},
    {28, "右粘贴(&V)", "", SLOT(OnRightPaste())},
    {29, "下粘贴(&O)", "", SLOT(OnBelowPaste())},
    {30, "删除(&D)", "delete", SLOT(OnDeleteLDElement())},
    {31, "变量属性", "Shift+F2", SLOT(OnVarProperty())},
    {32, "修改注释(&M)", "", SLOT(OnEditComment())},
    {33, "跳转标号", "", SLOT(OnEditLabel())},
    {34, "输入助手(&I)", "F2", SLOT(OnF2Help())},
    {35, "撤销(&U)", "Ctrl+Z", SLOT(OnUnDo())},
    {36, "恢复(&E)", "Ctrl+Y", SLOT(OnReDo())},
    {37, "变量区显示/隐藏(&H)", "", SLOT(HideOrShowDBView())},
    {38, "全选", "", SLOT(OnCtrlAll())},
    {39, "添加监视", "", SLOT(OnAddToWatchList())},
};

// The nine menus; -1 a separator, 19 the submenu.
const QList<int> kMenus[9] = {
    {2, 3, 6, 7, 8, 9, 11, 12, 13, 14, -1, 17, -1, 25, 26, 27, 28, 29, -1, 30, 31, 39},
    {0, 1, 3, 6, 7, 8, 9, 11, 12, 13, 14, -1, 25, 26, 27, -1, 30, -1, 32, 33},
    {2, 3, 6, 7, 8, 9, 11, 12, 13, 14, -1, 19, -1, 25, 26, 27, 28, 29, -1, 30, 31, 39},
    {3, 6, 7, 8, 9, 10, 11, 12, 13, 14, -1, 17, 18, -1, 25, 26, 27, -1, 30, 31, 39},
    {3, 6, 7, 8, 9, 10, 11, 12, 13, 14, -1, 17, -1, 25, 26, 27, -1, 30},
    {20, 17, -1, 30, -1, 15, 16, 31, 39},
    {17, -1, 23, 30, 31, 39},
    {2, 3, 6, 7, 8, 9, 11, 12, 13, 14, -1, 25, 26, 27, 28, 29, -1, 30},
    {0, 1, -1, 32},
};

// Every entry that changes the POU: what no menu offers while online
// operation is busy or the POU is not writable.
const QList<int> kModifying{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 21, 23,
                             26, 27, 28, 29, 30, 32, 33, 35, 36};
// These entries are switched off together when the current place can take no output element.
// ShowMenu keeps the matching tool-bar ids in outputIds, so a new output entry belongs in both
// lists.
const QList<int> kOutputs{6, 7, 8, 12, 13, 14};

bool onlineBusy()
{
    return !CAppGlobalFunc::GetOnLineIdleFlag();
}

}  // namespace

QAction* CLDView::childAction(int key) const
{
    // The value stored under 19 is a QMenu held as void*. Casting it to QAction* would be
    // undefined behaviour, so it is filtered out before the cast.
    if (key == 19)
        return nullptr;
    // An unknown key gives null, so callers test the result before they use it.
    return static_cast<QAction*>(m_childMenu.value(key, nullptr));
}

void CLDView::initContextMenu()
{
    // The map has to be complete before CreateLDRightChildMenu runs at the end, because that
    // method looks up its actions by key and does not check for a missing one.
    m_childMenu.clear();
    auto* submenu = new QMenu(QStringLiteral("高级"), this);
    for (const ActionDef& def : kActions) {
        if (def.key == 19) {
            m_childMenu.insert(19, submenu);
            continue;
        }
        // Actions 20 to 23 are owned by the submenu and the others by the view. None belongs to
        // one of the nine menus, so DeleteChildMenu can destroy those menus while the actions and
        // the submenu live on.
        QObject* parent = (def.key >= 20 && def.key <= 23) ? static_cast<QObject*>(submenu) : this;
        auto* action = new QAction(QString::fromUtf8(def.text), parent);
        // Wrapping the pointer in a QByteArray makes the comparisons below test the characters
        // instead of the address. The four words must be tested before the general branch, which
        // would otherwise try to parse "copy" as a key sequence. "Ctrl+M" reaches that branch, and
        // an empty string sets no shortcut.
        const QByteArray shortcut(def.shortcut);
        if (shortcut == "copy")
            action->setShortcut(QKeySequence::Copy);
        else if (shortcut == "cut")
            action->setShortcut(QKeySequence::Cut);
        else if (shortcut == "paste")
            action->setShortcut(QKeySequence::Paste);
        else if (shortcut == "delete")
            action->setShortcut(QKeySequence::Delete);
        else if (!shortcut.isEmpty())
            action->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
        // The keys are handled by keyPressEvent; the menus only show them.
        action->setShortcutContext(Qt::WidgetShortcut);
        if (def.key == 10)
            connect(action, SIGNAL(triggered()), m_pScene, def.slot);
        else
            connect(action, SIGNAL(triggered(bool)), m_pScene, def.slot);
        m_childMenu.insert(def.key, action);
    }
    // The watch view may be absent or may lack the slot. The meta-object is asked first, so the
    // connection is made only when it can succeed. indexOfSlot compares normalized signatures, so
    // the string must stay free of extra spaces.
    if (QObject* watch = CAppGlobalFunc::GetWatchView())
        if (watch->metaObject()->indexOfSlot("AddVarList(QStringList*)") >= 0)
            connect(m_pScene, SIGNAL(sendVarListToWatchView(QStringList*)), watch, SLOT(AddVarList(QStringList*)));
    CreateLDRightChildMenu(m_childMenu);
    CreateLDMenuMap();
}

void CLDView::CreateLDRightChildMenu(const QMap<int, void*>& map)
{
    if (map.isEmpty())
        return;
    auto* submenu = static_cast<QMenu*>(map.value(19));
    // Key 23 is owned by the submenu too but is not shown in it; it appears directly in menu 6.
    for (int key : {20, 21, 22})
        submenu->addAction(static_cast<QAction*>(map.value(key)));
    // One QAction sits in several menus at once, since addAction does not take ownership. Its
    // enabled state is therefore shared: disabling key 6 for one menu disables it in all of them,
    // which is why PrepareContextMenu works the states out afresh before a menu opens.
    for (int i = 0; i < 9; ++i) {
        m_menus[i] = new QMenu(this);
        for (int key : kMenus[i]) {
            if (key < 0)
                m_menus[i]->addSeparator();
            else if (key == 19)
                m_menus[i]->addMenu(submenu);
            else
                m_menus[i]->addAction(static_cast<QAction*>(map.value(key)));
        }
    }
}

void CLDView::DeleteChildMenu()
{
    // Iterating by reference lets the null reach the member array. contextMenuEvent then finds no
    // menu to open, and a second call merely deletes null pointers.
    for (QMenu*& menu : m_menus) {
        delete menu;
        menu = nullptr;
    }
}

// Gives the entries a fresh starting state. The helpers that follow in PrepareContextMenu only
// switch entries off, so without this reset a disabled entry would stay disabled for later menus.
void CLDView::RefreshActionsEnable()
{
    for (auto it = m_childMenu.cbegin(); it != m_childMenu.cend(); ++it) {
        if (it.key() == 19)
            continue;
        auto* action = static_cast<QAction*>(it.value());
        // Every action but 39 simply starts enabled; 39 depends on the kind of POU being edited.
        if (it.key() != 39) {
            action->setEnabled(true);
            continue;
        }
        if (!m_pPOU)
            continue;
        const int type = m_pPOU->GetPOUType();
        // Type 0 allows the watch entry, and types 3 and 4 follow their father. A type 3 POU under
        // a type 0 father gets it, and under a type 1 father it does not. With no father the
        // previous state is kept.
        if (type == 0) {
            action->setEnabled(true);
        } else if (type == 3 || type == 4) {
            if (CPOU* father = m_pPOU->GetFatherPOU())
                action->setEnabled(father->GetPOUType() == 0);
        } else {
            action->setEnabled(false);
        }
    }
}

namespace {

// Keys without an action, and the submenu key 19, are skipped because childAction returns null for
// them. A caller may therefore pass a list wider than the menu it is preparing.
void disable(CLDView* view, std::initializer_list<int> keys)
{
    for (int key : keys)
        if (QAction* a = view->childAction(key))
            a->setEnabled(false);
}

void disableList(CLDView* view, const QList<int>& keys)
{
    for (int key : keys)
        if (QAction* a = view->childAction(key))
            a->setEnabled(false);
}

// The variable property (31) and watch (39) entries for the text t of type k.
void variableTest(CLDView* view, CLDPOU* pou, const QString& t, int k, bool pin)
{
    if (k != TextType::Variable || (pin && t == QLatin1String("???"))) {
        disable(view, {31});
        if (k != TextType::DirectAddress)
            disable(view, {39});
        return;
    }
    // The POU's own name, in any letter case, is not offered as a variable.
    if (t.compare(pou->GetPOUName(), Qt::CaseInsensitive) == 0) {
        disable(view, {31, 39});
        return;
    }
    // A name that VarIsComVar rejects loses only the property entry; 39 keeps the state set from
    // the POU type.
    if (!pou->VarIsComVar(t)) {
        disable(view, {31});
        return;
    }
    if (pou->VarIsLib(t))
        disable(view, {31, 39});
}

}  // namespace

// Returns an index into m_menus, or -1 when no menu should open, and leaves the actions in the
// state that menu needs. The order matters: reset everything, choose the menu from the selection
// while disabling what does not fit, then apply the lock last.
int CLDView::PrepareContextMenu()
{
    if (!m_pPOU)
        return -1;
    const quint8 part = m_pPOU->ChosenPart();
    if (part >= 5 && part <= 9)
        return -1;
    CLabelEdit* edit = m_pScene->GetLabelEdit();
    // While the label editor is showing over part 1, the view opens no menu of its own.
    if (part == 1 && edit && edit->isVisible())
        return -1;
    RefreshActionsEnable();
    const bool locked = onlineBusy() || m_pPOU->GetPOUReadOnlyOrRW() != 0;
    const bool noClip = !ldedit::ClipboardHasLD();
    QList<int>& selection = m_pPOU->Selection();
    // IsAbleToBreakOr is consulted only when a plain output cannot be added, so the output entries
    // go off only if both checks refuse.
    const bool outputsFail = !ldedit::IsAbleToAddOutputElement(m_pPOU) && !ldedit::IsAbleToBreakOr(m_pPOU, selection);
    const int n = selection.size();
    int menu = -1;
    // Menu 7 serves two cases: a single element of kind 1 or 2, and a multi-selection whose
    // clicked element is not of kind 10. It has no property or watch entry, so no variable test is
    // needed.
    auto multi = [&]() {
        if (outputsFail)
            disableList(this, kOutputs);
        if (noClip)
            disable(this, {27, 28, 29});
        return 7;
    };
    if (n == 1) {
        CLDElement* e = m_pPOU->GetElement(selection.first());
        if (!e)
            return -1;
        // The order of these branches is significant. The kind tests come before the part tests,
        // so part 2, 3 or 4 is only examined for boxes whose pin was clicked and for kinds not
        // handled earlier. Moving a part test up would give kind 5 or 6 a pin menu.
        const int kind = e->GetKind();
        if (kind == 5) {
            menu = 0;
            variableTest(this, m_pPOU, e->GetText(), e->TextInfo().GetTextType(), false);
            if (locked) {
                disable(this, {3, 6, 12, 13, 14, 7, 8, 17, 9, 26, 27, 28, 29, 30, 2, 11, 31});
            } else {
                if (outputsFail)
                    disableList(this, kOutputs);
                if (noClip)
                    disable(this, {27, 28, 29});
            }
        } else if (kind == 10) {
            menu = 1;
            if (locked)
                disable(this, {0, 1, 3, 11, 6, 12, 13, 14, 8, 7, 9, 25, 26, 27, 30, 32, 33});
            else if (noClip)
                disable(this, {27, 28, 29});
        } else if (kind == 3 && part != 2 && part != 3) {
            // A box clicked on an input or output pin is left out here and falls through to the
            // pin branches below.
            menu = 2;
            auto* box = static_cast<CLDBox*>(e);
            // Only box type 1 is tested by its instance name. The other types lose the property
            // entry straight away.
            if (box->GetBoxType() != 1) {
                disable(this, {31});
            } else {
                const QString t = box->GetInstanceName();
                if (box->TextInfo().GetTextType() != TextType::Variable)
                    disable(this, {31});
                else if (t.compare(m_pPOU->GetPOUName(), Qt::CaseInsensitive) == 0 || !m_pPOU->VarIsComVar(t) ||
                         m_pPOU->VarIsLib(t))
                    disable(this, {31, 39});
            }
            // Viewing does not change the POU, so key 22 depends on the box type alone and stays
            // available while locked for types 0 to 2.
            const bool viewable = box->GetBoxType() >= 0 && box->GetBoxType() <= 2;
            if (locked) {
                disable(this, {2, 11, 3, 6, 12, 13, 14, 7, 8, 9, 20, 21, 30, 26, 27, 28, 29, 31});
                if (!viewable)
                    disable(this, {22});
            } else {
                if (!viewable)
                    disable(this, {22});
                if (outputsFail)
                    disableList(this, kOutputs);
                if (!m_pPOU->IsModifyAble(20))
                    disable(this, {20});
                if (noClip)
                    disable(this, {27, 28, 29});
                // A box directly under a parent of kind 4 accepts no neighbours: inserting and
                // pasting go off, while copy, cut and delete stay as they were.
                CLDElement* parent = m_pPOU->GetElement(e->GetParentID());
                if (parent && parent->GetKind() == 4)
                    disable(this, {2, 11, 3, 6, 12, 13, 14, 7, 8, 9, 27, 28, 29});
            }
        } else if (kind == 1 || kind == 2) {
            menu = multi();
        } else if (kind == 6) {
            menu = 3;
            variableTest(this, m_pPOU, e->GetText(), e->TextInfo().GetTextType(), false);
            if (locked) {
                disable(this, {3, 11, 6, 12, 13, 14, 8, 7, 9, 10, 17, 18, 30, 26, 27, 31});
            } else {
                if (noClip)
                    disable(this, {27});
                if (!m_pPOU->IsModifyAble(17))
                    disable(this, {17});
            }
        } else if (kind == 7 || kind == 8) {
            menu = 4;
            if (locked)
                disable(this, {3, 11, 6, 12, 13, 14, 7, 8, 9, 10, 17, 30, 26, 27});
            else if (noClip)
                disable(this, {27, 28, 29});
        } else if (part == 2) {
            menu = 5;
            // p stays null when the element is neither a box nor a bracket, or when no pin is
            // found. Empty text with type 0 is then passed to variableTest, so the pointer is
            // never dereferenced.
            CLDInPin* p = nullptr;
            auto* box = qobject_cast<CLDBox*>(e);
            auto* bracket = qobject_cast<CLDBracket*>(e);
            if (box)
                p = box->GetInPin(m_pPOU->ChosenPin());
            else if (bracket)
                p = bracket->GetInPin();
            variableTest(this, m_pPOU, p ? p->GetText() : QString(), p ? p->m_textInfo.GetTextType() : 0, true);
            if (locked) {
                disable(this, {20, 17, 30, 16, 15, 31});
            } else {
                if (!m_pPOU->IsModifyAble(20))
                    disable(this, {20});
                // A bracket's input can be deleted only while its pin links to an element that
                // still exists. IsModifyAble must agree as well, for boxes and brackets alike.
                if (!m_pPOU->IsModifyAble(30) ||
                    (bracket && !(p && m_pPOU->GetElement(p->GetLinkElementID()))))
                    disable(this, {30});
                // An input for which IsFlowPin holds takes neither an assignment nor a box, so
                // both entries go off.
                if (box && box->IsFlowPin(2, m_pPOU->ChosenPin(), m_pPOU))
                    disable(this, {16, 15});
            }
        } else if (part == 3) {
            menu = 6;
            CLDOutPin* p = nullptr;
            auto* box = qobject_cast<CLDBox*>(e);
            auto* bracket = qobject_cast<CLDBracket*>(e);
            if (box)
                p = box->GetOutPin(m_pPOU->ChosenPin());
            else if (bracket)
                p = bracket->GetOutPin(m_pPOU->ChosenPin());
            variableTest(this, m_pPOU, p ? p->GetText() : QString(), p ? p->m_textInfo.GetTextType() : 0, true);
            if (locked) {
                disable(this, {17, 30, 23, 31});
            } else if (box) {
                disable(this, {30, 23});
            } else if (bracket && bracket->OutPins().size() <= 1) {
                disable(this, {30});
            }
        } else if (part == 4) {
            // The junction of a bracket shares menu 6 with the output pins. Negate and watch are
            // always off for it, and the property entry needs a variable that passes every name
            // check.
            menu = 6;
            auto* bracket = qobject_cast<CLDBracket*>(e);
            CLDOutPin* p = bracket ? bracket->GetJunctionPin() : nullptr;
            const QString t = p ? p->GetText() : QString();
            const int k = p ? p->m_textInfo.GetTextType() : 0;
            if (!(k == TextType::Variable && t.compare(m_pPOU->GetPOUName(), Qt::CaseInsensitive) != 0 &&
                  m_pPOU->VarIsComVar(t) && !m_pPOU->VarIsLib(t)))
                disable(this, {31});
            disable(this, {17, 39});
            if (locked)
                disable(this, {30, 23});
        } else {
            return -1;
        }
    } else if (n == 0) {
        menu = 8;
        if (!onlineBusy() && m_pPOU->GetPOUReadOnlyOrRW() != 1) {
            // With nothing selected, a leftover current element is dropped and the selection
            // network reset to -1, so the menu does not open with an old target still set.
            if (m_pPOU->CurrentElement()) {
                m_pPOU->SetCurrentElement(nullptr);
                m_pPOU->SetSelectionNetwork(-1);
            }
            CLDElement* root = m_pPOU->Root();
            if (!root)
                return -1;
            // In a POU without networks there is nothing to insert after, so key 1 goes off and
            // key 0 remains as the way to add the first one.
            if (root->ChildCount() == 0)
                disable(this, {1});
        } else {
            disable(this, {0, 1, 32});
        }
    } else {
        // In a multi-selection the current element decides the menu, not the first selected one.
        CLDElement* clicked = m_pPOU->CurrentElement();
        if (!clicked)
            return -1;
        if (clicked->GetKind() == 10) {
            menu = 1;
            // Several networks selected together can be copied, cut or deleted, but entries that
            // need one particular network, such as the inserts, comment and label, are withdrawn.
            disable(this, {3, 11, 6, 12, 13, 14, 7, 8, 9, 32, 33});
            if (!onlineBusy() && m_pPOU->GetPOUReadOnlyOrRW() == 0 && noClip)
                disable(this, {27});
            if (onlineBusy())
                disable(this, {26, 27, 30});
        } else {
            menu = multi();
        }
    }
    // Whatever the menu, nothing that changes the POU is offered while it
    // cannot be changed (the networks of a multi-selection and the
    // multi-selection menu included).
    if (locked)
        disableList(this, kModifying);
    return menu;
}

void CLDView::contextMenuEvent(QContextMenuEvent* event)
{
    // The -1 test must come before the array access. exec runs its own event loop and returns once
    // the menu closes. The event is accepted even when no menu opens, so it does not travel on to
    // a parent widget.
    const int menu = PrepareContextMenu();
    if (menu >= 0 && m_menus[menu])
        m_menus[menu]->exec(QCursor::pos());
    event->accept();
}

// Shortcuts are checked against the enabled state of existing actions instead of repeating the
// rules: the main window's edit and tool-bar actions, or the right-click entries. A missing main
// window gives empty maps, so the shortcuts tied to them do nothing.
void CLDView::keyPressEvent(QKeyEvent* event)
{
    if (!m_pScene || !m_pPOU)
        return;
    CEditorMainWinBase* main = CAppGlobalFunc::GetMainWin();
    const QMap<int, QAction*> edit = main ? main->GetEditActionMap() : QMap<int, QAction*>();
    const QMap<int, QAction*> tool = main ? main->GetToolBarActionMap(0) : QMap<int, QAction*>();
    auto editOn = [&edit](int id) {
        QAction* a = edit.value(id, nullptr);
        return a && a->isEnabled();
    };
    auto toolOn = [&tool](int id) {
        QAction* a = tool.value(id, nullptr);
        return a && a->isEnabled();
    };
    auto childOn = [this](int key) {
        QAction* a = childAction(key);
        return a && a->isEnabled();
    };
    // The keypad flag is removed because modifiers are compared for equality below; with it set, a
    // key on the number pad would match no binding.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    // Modifying shortcuts are skipped as a block when the scene cannot be changed. Copy and select
    // all sit outside the block and so keep working in a read-only POU.
    if (m_pScene->CanModify()) {
        struct Binding {
            int key;
            Qt::KeyboardModifiers mods;
            std::function<bool()> enabled;
            void (CLDScene::*slot)();
        };
        // The table is rebuilt for each key press because its lambdas refer to the local maps of
        // this call. It must not be made static, or those references would dangle. The cast on
        // OnDeleteLDElement picks the overload without arguments.
        const Binding bindings[] = {
            {Qt::Key_M, ctrl, [&] { return childOn(0); }, &CLDScene::OnAddLDBeforeNetwork},
            {Qt::Key_M, ctrlAlt, [&] { return childOn(1); }, &CLDScene::OnAddLDAfterNetwork},
            {Qt::Key_F3, none, [&] { return childOn(2); }, &CLDScene::OnAddRightContact},
            {Qt::Key_F10, none, [&] { return toolOn(80100); }, &CLDScene::OnAddLDParalletContact},
            {Qt::Key_F6, none, [&] { return toolOn(80200); }, &CLDScene::OnAddLDCoil},
            {Qt::Key_F10, ctrl, [&] { return toolOn(80500); }, &CLDScene::OnAddNegateParalletContact},
            {Qt::Key_F9, ctrl, [&] { return toolOn(80300); }, &CLDScene::OnAddBox},
            {Qt::Key_F6, ctrl, [&] { return toolOn(80600); }, &CLDScene::OnAddNegateCoil},
            {Qt::Key_F3, ctrl, [&] { return toolOn(80400); }, &CLDScene::OnAddNegateContact},
            {Qt::Key_R, ctrl, [&] { return toolOn(80700); }, &CLDScene::OnAddSetCoil},
            {Qt::Key_R, ctrlAlt, [&] { return toolOn(80800); }, &CLDScene::OnAddResetCoil},
            {Qt::Key_G, ctrl, [&] { return toolOn(80900); }, &CLDScene::OnNegate},
            {Qt::Key_T, ctrl, [&] { return toolOn(81200); }, &CLDScene::OnSetReset},
            {Qt::Key_D, ctrl, [&] { return childOn(20); }, &CLDScene::OnAddInPin},
            {Qt::Key_E, ctrl, [] { return true; }, &CLDScene::OnSwitchEN},
            {Qt::Key_X, ctrl, [&] { return editOn(20300); }, &CLDScene::OnCut},
            {Qt::Key_V, ctrl, [&] { return editOn(20500); }, &CLDScene::OnPaste},
            {Qt::Key_Delete, none, [&] { return editOn(20600); }, static_cast<void (CLDScene::*)()>(&CLDScene::OnDeleteLDElement)},
            {Qt::Key_F2, Qt::ShiftModifier, [&] { return childOn(31); }, &CLDScene::OnVarProperty},
            {Qt::Key_F2, none, [&] { return editOn(20900); }, &CLDScene::OnF2Help},
            {Qt::Key_Z, ctrl, [&] { return editOn(20100); }, &CLDScene::OnUnDo},
            {Qt::Key_Y, ctrl, [&] { return editOn(20200); }, &CLDScene::OnReDo},
        };
        for (const Binding& b : bindings) {
            // Equality of the modifiers keeps F2, Shift+F2, Ctrl+R and Ctrl+Alt+R apart whatever
            // the order of the rows. A matching key is consumed even if its action is disabled.
            if (b.key == key && b.mods == mods) {
                if (b.enabled())
                    (m_pScene->*b.slot)();
                return;
            }
        }
    }
    if (key == Qt::Key_C && mods == ctrl && editOn(20400))
        m_pScene->OnCopy();
    else if (key == Qt::Key_A && mods == ctrl && childOn(38))
        m_pScene->OnCtrlAll();
}

// --- menu and tool-bar state ---------------------------------------------------

void CLDView::CreateLDMenuMap()
{
    m_editIndex = {{20100, 0}, {20200, 1}, {20300, 3}, {20400, 4}, {20500, 5}, {20600, 6}};
    m_insertIndex = {{80000, 2}, {80100, 3}, {80200, 4}, {80300, 5}, {80400, 6},  {80500, 7},
                     {80600, 8}, {80700, 9}, {80800, 10}, {80900, 12}, {81000, 13}, {81100, 14}};
    m_advanceIndex = {{81200, 2}};
}

// Collects the commands the current selection allows, with marker ids around the groups: edit ids
// lie between 1000001 and 1000003, insert ids between 1000003 and 1000004. Type 17 gives 1000000,
// 1000001, 20500, 20600, 1000003, 80300, 1000004.
void CLDView::ShowMenu(QList<unsigned int>& list)
{
    // Clearing first means that a missing POU or an unlisted type returns an empty list, which
    // DoShowMenu reads as nothing allowed.
    list.clear();
    if (!m_pPOU)
        return;
    QList<int> selection = m_pPOU->Selection();
    const LDSelectType type = selection.isEmpty() ? 0 : m_pPOU->ChoiceType(selection);
    const bool deletePin = selection.size() == 1 && type == 18 && m_pPOU->IsModifyAble(30);
    QList<unsigned int> editIds;
    QList<unsigned int> insertIds;
    // The check receives a copy, so the POU's own selection cannot be altered through it.
    QList<int> sel = m_pPOU->Selection();
    const bool outputs = ldedit::IsAbleToAddOutputElement(m_pPOU) || ldedit::IsAbleToBreakOr(m_pPOU, sel);
    const QList<unsigned int> outputIds{80200, 80600, 80700, 80800, 81000, 81100};
    // The order of ids inside a group has no effect, since DoShowMenu only removes them from a
    // set.
    switch (type) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 9:
        editIds = {20400, 20300, 20500, 20600};
        if (outputs)
            insertIds << outputIds;
        insertIds << 80000 << 80400 << 80100 << 80300 << 80500;
        break;
    case 8:
        editIds = {20400, 20300, 20600};
        break;
    case 10:
        editIds = {20500};
        insertIds = outputIds;
        break;
    case 11:
        editIds = {20400, 20300, 20500, 20600};
        insertIds = {80200, 81100, 81000, 80300, 80000, 80400, 80600, 80700, 80800};
        break;
    case 12: case 13:
        editIds = {20400, 20300, 20500, 20600};
        insertIds = {80200, 81000, 81100, 80300, 80000, 80400, 80600, 80700, 80800};
        break;
    case 14: case 15:
        editIds = {20400, 20600};
        break;
    case 16:
        editIds = {20600};
        break;
    case 17:
        editIds = {20500, 20600};
        insertIds = {80300};
        break;
    case 18:
        // Delete is offered for type 18 only with a single selection whose removal
        // IsModifyAble(30) permits; the box insert is offered either way.
        if (deletePin)
            editIds = {20600};
        insertIds = {80300};
        break;
    case 20:
        editIds = {20400, 20300, 20500, 20600};
        insertIds = {80000, 80400, 80100, 80200, 80300, 80500, 80600, 80700, 80800, 81000, 81100};
        break;
    case 21:
        editIds = {20400, 20300, 20500, 20600};
        break;
    default:
        return;
    }
    list << 1000000 << 1000001 << editIds << 1000003 << insertIds << 1000004;
}

// Turns the allowed ids from ShowMenu into the opposite: on return the same list holds the
// positions to disable. The ids must therefore be read through between() before the list is
// cleared. Mode 1 is the edit menu, 3 the insert tool bar and 4 the advanced one.
void CLDView::DoShowMenu(QList<unsigned int>& list, char mode)
{
    auto between = [&list](unsigned int from, unsigned int to) {
        QList<unsigned int> ids;
        const int a = list.indexOf(from);
        const int b = list.indexOf(to);
        // If either marker is missing the result is empty. With the markers at 1 and 4, mid takes
        // the two ids at 2 and 3.
        if (a >= 0 && b > a)
            ids = list.mid(a + 1, b - a - 1);
        return ids;
    };
    if (mode == 1) {
        // Cut, copy, paste and delete start disabled and are released by the ids found. Undo and
        // redo work the other way round: they are open unless their lists are empty.
        QSet<int> disabled{3, 4, 5, 6};
        for (unsigned int id : between(1000001, 1000003))
            disabled.remove(m_editIndex.value(id, -1));
        if (m_pPOU && m_pPOU->UndoList().isEmpty())
            disabled.insert(0);
        if (m_pPOU && m_pPOU->RedoList().isEmpty())
            disabled.insert(1);
        // This comes after the release loop, so an unsuitable clipboard blocks paste even where
        // the selection allows it.
        if (!ldedit::ClipboardHasLD())
            disabled.insert(5);
        list.clear();
        for (int i = 0; i <= 12; ++i)
            if (disabled.contains(i))
                list << unsigned(i);
    } else if (mode == 3) {
        QSet<int> disabled;
        for (int i = 0; i <= 14; ++i)
            disabled.insert(i);
        for (unsigned int id : between(1000003, 1000004))
            disabled.remove(m_insertIndex.value(id, -1));
        // ShowMenu never lists 80900, so position 12 is released only by this separate check.
        if (m_pPOU && m_pPOU->IsModifyAble(80900))
            disabled.remove(12);
        list.clear();
        for (int i = 0; i <= 14; ++i)
            if (disabled.contains(i))
                list << unsigned(i);
    } else if (mode == 4) {
        // Position 2 is the only one here, and it is free just when the current element is of kind
        // 6.
        list = {2};
        if (m_pPOU && m_pPOU->CurrentElement() && m_pPOU->CurrentElement()->GetKind() == 6)
            list.clear();
    }
}

namespace {

// The test behind the variable property entry: a real variable, not the POU's own name, known to
// the POU and not from a library. The cheap comparisons come first, so the lookups run only for
// plausible names.
bool variableEnabled(CLDPOU* pou, const QString& t, int k)
{
    return k == TextType::Variable && t.compare(pou->GetPOUName(), Qt::CaseInsensitive) != 0 &&
           pou->VarIsComVar(t) && !pou->VarIsLib(t);
}

}  // namespace

// Sets one edit-menu action in three stages, and the first that applies decides: a locked POU,
// then a visible label editor, then the selection. Without a POU the action keeps its state.
void CLDView::OnUpdateMenuEdit(int id, QAction* action)
{
    if (!action || !m_pPOU)
        return;
    const quint8 part = m_pPOU->ChosenPart();
    // Online, or not writable: find, and copy of a clicked element body or text.
    if (onlineBusy() || m_pPOU->GetPOUReadOnlyOrRW() != 0 || !m_bEdited) {
        if (id == 20700)
            action->setEnabled(true);
        else if (id == 20400)
            action->setEnabled(part != 0 && part != 2 && part != 3);
        else
            action->setEnabled(false);
        return;
    }
    CLabelEdit* edit = m_pScene->GetLabelEdit();
    // While the label editor is visible the commands act on its text, so undo, cut or paste follow
    // the editor's state and not the POU's lists or the clipboard check for LD elements.
    if (edit && edit->isVisible()) {
        const QTextCursor cursor = edit->textCursor();
        const bool selected = cursor.selectionStart() != cursor.selectionEnd();
        const QList<int>& sel = m_pPOU->Selection();
        CLDElement* e = sel.size() == 1 ? m_pPOU->GetElement(sel.first()) : nullptr;
        switch (id) {
        case 20100:
            action->setEnabled(edit->isUndoAvailable());
            return;
        case 20200:
            action->setEnabled(edit->isRedoAvailable());
            return;
        case 20300:
        case 20400:
            action->setEnabled(selected);
            return;
        case 20500:
            action->setEnabled(edit->canPaste());
            return;
        case 20600:
            // Delete removes the selected text or the character after the cursor. In "abc" with
            // the cursor at 1 it is enabled, since 1 < 3; at 3 nothing follows and it is disabled.
            action->setEnabled(selected || cursor.selectionEnd() < edit->toPlainText().size());
            return;
        case 20800:
            action->setEnabled(true);
            return;
        case 31:
        case 20900: {
            if (!e || e->GetKind() == 8 || e->GetKind() == 10) {
                action->setEnabled(false);
                return;
            }
            const bool box = e->GetKind() == 3;
            const bool operand = e->GetKind() == 5 || e->GetKind() == 6;
            if (id == 20900) {
                action->setEnabled(!((box && QList<int>{6, 10, 11, 12, 13, 14}.contains(part)) ||
                                     (operand && (part == 6 || part == 15))));
                return;
            }
            QString t;
            if (!((box && QList<int>{1, 6, 10, 11, 12, 13, 14}.contains(part)) || (operand && (part == 6 || part == 15))))
                t = edit->toPlainText();
            CElementTextInfo info;
            CBaseDB* found = nullptr;
            // The text as typed so far is classified, not the one stored in the element, so the
            // property entry follows the typing.
            if (!t.isEmpty())
                m_pPOU->RecognizeData(t, &info, found);
            action->setEnabled(variableEnabled(m_pPOU, t, info.GetTextType()));
            return;
        }
        default:
            return;
        }
    }
    QList<unsigned int> list;
    ShowMenu(list);
    DoShowMenu(list, 1);
    const int index = m_editIndex.value(unsigned(id), -1);
    // Ids without a position, such as 31 and 20900, come out enabled here. That is only
    // provisional for them; the rules below give the final answer.
    action->setEnabled(index < 0 || !list.contains(unsigned(index)));
    if (id != 31 && id != 20900 && id != 20600)
        return;
    const QList<int>& sel = m_pPOU->Selection();
    CLDElement* e = sel.size() == 1 ? m_pPOU->GetElement(sel.first()) : nullptr;
    // Without exactly one selected element there is nothing to inspect: 31 and 20900 go off, and
    // delete keeps the answer from the list.
    if (!e) {
        if (id != 20600)
            action->setEnabled(false);
        return;
    }
    const int pin = m_pPOU->ChosenPin();
    auto pinRule = [&](CLDPin* p) {
        if (!p || p->GetText() == QLatin1String("???") || p->m_textInfo.GetTextType() != TextType::Variable)
            return false;
        return variableEnabled(m_pPOU, p->GetText(), TextType::Variable);
    };
    if (auto* box = qobject_cast<CLDBox*>(e)) {
        if (part != 2 && part != 3) {
            if (id == 20900)
                action->setEnabled(true);
            else if (id == 31)
                action->setEnabled(!(part == 1 && box->GetBoxType() != 1) &&
                                   variableEnabled(m_pPOU, box->GetInstanceName(), box->TextInfo().GetTextType()));
        } else {
            // The cast to CLDPin gives both arms of the conditional a common type; input and
            // output pin pointers would not convert to each other.
            if (id == 20900)
                action->setEnabled(false);
            else if (id == 31)
                action->setEnabled(pinRule(part == 2 ? static_cast<CLDPin*>(box->GetInPin(pin)) : box->GetOutPin(pin)));
        }
    } else if (auto* bracket = qobject_cast<CLDBracket*>(e)) {
        // On bracket pins delete can only be narrowed here, never granted: it goes off for the
        // input and for the last remaining output, and otherwise the list's answer stands.
        if (part == 2 || part == 3 || part == 4) {
            if (id == 20900)
                action->setEnabled(false);
            else if (id == 31)
                action->setEnabled(part == 2 ? pinRule(bracket->GetInPin())
                                             : part == 3 ? pinRule(bracket->GetOutPin(pin)) : false);
            else if (id == 20600 && (part == 2 || (part == 3 && bracket->OutPins().size() <= 1)))
                action->setEnabled(false);
        } else if (id == 20900) {
            action->setEnabled(true);
        }
    } else if (e->GetKind() == 5 || e->GetKind() == 6) {
        if (id == 20900)
            action->setEnabled(true);
        else if (id == 31)
            action->setEnabled(variableEnabled(m_pPOU, e->GetText(), e->TextInfo().GetTextType()));
    } else if (id != 20600) {
        action->setEnabled(false);
    }
}

void CLDView::OnUpdateToorbarInsert(int id, QAction* action)
{
    if (!action)
        return;
    // A missing POU disables the button here, unlike in OnUpdateMenuEdit, which leaves the action
    // alone.
    if (!m_pPOU || onlineBusy() || m_pPOU->GetPOUReadOnlyOrRW() != 0 || !m_bEdited) {
        action->setEnabled(false);
        return;
    }
    QList<unsigned int> list;
    ShowMenu(list);
    DoShowMenu(list, 3);
    const int index = m_insertIndex.value(unsigned(id), -1);
    CLabelEdit* edit = m_pScene->GetLabelEdit();
    // The button also goes off while the label editor has keyboard focus, so no element is
    // inserted from the tool bar in the middle of typing.
    action->setEnabled((index < 0 || !list.contains(unsigned(index))) && !(edit && edit->hasFocus()));
}

void CLDView::OnUpdateToorbarAdvance(int id, QAction* action)
{
    if (!action)
        return;
    if (!m_pPOU || onlineBusy() || m_pPOU->GetPOUReadOnlyOrRW() != 0 || !m_bEdited) {
        action->setEnabled(false);
        return;
    }
    QList<unsigned int> list;
    ShowMenu(list);
    DoShowMenu(list, 4);
    // Only 81200 has a position, so it alone depends on the current element's kind; other ids are
    // limited just by the lock above and the editor's focus.
    const int index = m_advanceIndex.value(unsigned(id), -1);
    CLabelEdit* edit = m_pScene->GetLabelEdit();
    action->setEnabled((index < 0 || !list.contains(unsigned(index))) && !(edit && edit->hasFocus()));
}
