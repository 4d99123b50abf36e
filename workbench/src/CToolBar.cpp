/*
 * Builds the main tool bar from existing menu actions and the language tool bars from static
 * button tables. A language bar's constructor passes its language number to the base class and
 * then calls CreateButtons, which connects each table row to a slot of the bar. On the LD and CFC
 * bars a click runs that slot, which goes through CallScene and TargetScene to the scene of the
 * current work window; the ST bar calls the work window itself. The target is looked up anew at
 * each click, so the buttons follow the window the user is in, and a click without a suitable
 * target does nothing.
 */
#include "CToolBar.h"

#include "CEditorMainWin.h"
#include "workwin/CGraphicPouWorkWin.h"

#include <cfc/CCFCScene.h>
#include <iec/CGraphicEditorWin.h>
#include <ladder/CLDScene.h>
#include <projdata/CPOU.h>

#include <QAction>
#include <QGraphicsScene>
#include <QIcon>

CToolBar::CToolBar(const QString& title, QWidget* parent) : QToolBar(title, parent)
{
    // The role only names the palette colour; the bar paints it because auto fill is switched on
    // as well.
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
}

CToolBar::~CToolBar() = default;

CMainToolBar::CMainToolBar(const QString& title, QWidget* parent) : CToolBar(title, parent)
{
    // Keeps the bar itself from taking the keyboard focus away from the editor.
    setFocusPolicy(Qt::NoFocus);
}

// The list order is the order on the bar, and 0 stands for a separator. The list is static, so the
// returned reference stays valid.
const QList<int>& CMainToolBar::ButtonIds()
{
    static const QList<int> ids = {10100, 10200, 10400, 0,     20300, 20400, 20500, 20600, 0,     20100,
                                   20200, 0,     20700, 21000, 0,     30000, 50000, 50300, 51200, 51300,
                                   50400, 0,     50600, 51000, 50900, 51100, 0,     20900};
    return ids;
}

// Puts the caller's own QAction objects on the bar, so a change to their enabled state or text
// shows here too; addAction does not take ownership of them. An id missing from the map is
// skipped: without 10200 the bar starts with 10100, 10400 and a separator.
void CMainToolBar::AddMenuActions(QMap<int, QAction*> actions)
{
    // Without this check an empty map would still produce a row of separators.
    if (actions.isEmpty())
        return;
    for (const int id : ButtonIds()) {
        if (id == 0) {
            addSeparator();
            continue;
        }
        if (QAction* action = actions.value(id, nullptr))
            addAction(action);
    }
}

// --- language tool bars ------------------------------------------------------------------------

CLanguageToolBar::CLanguageToolBar(const QString& title, QWidget* parent, int language)
    : CToolBar(title, parent), m_language(language)
{
}

// Turns the rows of Buttons() into actions, in row order. The slots are strings made by SLOT(),
// which Qt resolves at run time: a name that does not match a slot of the bar still compiles, but
// leaves a dead button and a warning in the log. ButtonMap is keyed by id, so ids must be unique
// within a table; a repeated one would replace the earlier entry.
void CLanguageToolBar::CreateButtons()
{
    for (const ToolButtonSpec& b : Buttons()) {
        QAction* action = addAction(QIcon(QLatin1String(b.icon)), QString::fromUtf8(b.text), this, b.slot);
        action->setToolTip(QString::fromUtf8(b.toolTip));
        ButtonMap.insert(b.id, action);
    }
}

// Returns null unless the bar's parent is the main window and the current work window has type 20
// and really is a CGraphicPouWorkWin. Callers must expect null.
CGraphicPouWorkWin* CLanguageToolBar::TargetWindow() const
{
    auto* mainWin = qobject_cast<CEditorMainWin*>(parent());
    if (!mainWin)
        return nullptr;
    CWorkWin* win = mainWin->GetCurWorkWin();
    if (!win || win->getWinType() != 20)
        return nullptr;
    return qobject_cast<CGraphicPouWorkWin*>(win);
}

QGraphicsScene* CLanguageToolBar::TargetScene() const
{
    CGraphicPouWorkWin* win = TargetWindow();
    // The language number picks the scene within the window, so it must be the number editorScene
    // uses for that language.
    return win ? win->editorScene(m_language) : nullptr;
}

// Stricter than TargetWindow: the window must also report isEdited(), and its POU must have the
// language of this bar. The class is tested by name through inherits, and the POU comes from the
// CWorkWin interface, so no cast is needed.
CPOU* CLanguageToolBar::TargetPou() const
{
    auto* mainWin = qobject_cast<CEditorMainWin*>(parent());
    if (!mainWin)
        return nullptr;
    CWorkWin* win = mainWin->GetCurWorkWin();
    if (!win || win->getWinType() != 20 || !win->inherits("CPouWorkWin") || !win->isEdited())
        return nullptr;
    CPOU* pou = win->getPou();
    return pou && pou->GetPOULanguage() == m_language ? pou : nullptr;
}

// Scene is deduced from the member pointer, so &CLDScene::OnAddBox makes the cast go to CLDScene.
// qobject_cast gives null both for a missing scene and for one of another class, and the click is
// then ignored.
template <class Scene>
void CLanguageToolBar::CallScene(void (Scene::*operation)())
{
    if (auto* scene = qobject_cast<Scene*>(TargetScene()))
        (scene->*operation)();
}

// Calls a scene method by name, without needing its class. Pass the bare name of a method without
// parameters: "Foo" is looked up as "Foo()". The lookup comes first because invokeMethod would log
// a warning for an unknown name; the direct connection makes the call finish before this returns.
void CLanguageToolBar::CallSceneSlot(const char* operation)
{
    QGraphicsScene* scene = TargetScene();
    if (scene && scene->metaObject()->indexOfMethod(QByteArray(operation).append("()").constData()) >= 0)
        QMetaObject::invokeMethod(scene, operation, Qt::DirectConnection);
}

CSTToolBar::CSTToolBar(const QString& title, QWidget* parent) : CLanguageToolBar(title, parent, 2)
{
    CreateButtons();
}

const QList<ToolButtonSpec>& CSTToolBar::Specs()
{
    static const QList<ToolButtonSpec> specs = {
        {110100, ":/st/st/comment.png", "注释", "注释", SLOT(doComment())},
        {110200, ":/st/st/uncomment.png", "取消注释", "取消注释", SLOT(doUncomment())},
    };
    return specs;
}

void CSTToolBar::doComment()
{
    // Takes the main window from GetEditorMainWin rather than from parent(), and leaves the work
    // to the current work window, since this command does not go through a graphics scene.
    CEditorMainWin* w = nullptr;
    if (GetEditorMainWin(w) && w->GetCurWorkWin())
        w->GetCurWorkWin()->doComment();
}

void CSTToolBar::doUncomment()
{
    CEditorMainWin* w = nullptr;
    if (GetEditorMainWin(w) && w->GetCurWorkWin())
        w->GetCurWorkWin()->doUncomment();
}

CLDToolBar::CLDToolBar(const QString& title, QWidget* parent) : CLanguageToolBar(title, parent, 0)
{
    CreateButtons();
}

// Rows stand in display order, not id order: 80400 follows 80000 directly. The keys in the tool
// tips are plain text; CreateButtons sets no shortcut from them.
const QList<ToolButtonSpec>& CLDToolBar::Specs()
{
    static const QList<ToolButtonSpec> specs = {
        {80000, ":/ld/ld/contact.png", "串联触点", "串联触点(F3)", SLOT(AddRightContact())},
        {80400, ":/ld/ld/contactNegate.png", "置反触点", "置反触点(Ctrl+F3)", SLOT(AddNegateContact())},
        {80100, ":/ld/ld/contactParallel.png", "并联触点", "并联触点(F10)", SLOT(AddLDParalletContact())},
        {80500, ":/ld/ld/contactParallelNeg.png", "并联置反触点", "并联置反触点(Ctrl+F10)",
         SLOT(AddNegateParalletContact())},
        {80200, ":/ld/ld/coil.png", "线圈", "线圈(F6)", SLOT(AddLDCoil())},
        {80600, ":/ld/ld/coilNegate.png", "置反线圈", "置反线圈(Ctrl+F6)", SLOT(AddNegateCoil())},
        {80700, ":/ld/ld/coilSet.png", "置位线圈", "置位线圈(Ctrl+R)", SLOT(AddSetCoil())},
        {80800, ":/ld/ld/coilReset.png", "复位线圈", "复位线圈(Ctrl+Alt+R)", SLOT(AddResetCoil())},
        {81000, ":/ld/ld/jump.png", "跳转", "跳转", SLOT(AddLDJump())},
        {81100, ":/ld/ld/return.png", "返回", "返回", SLOT(AddLDReturn())},
        {80900, ":/ld/ld/Negate.png", "置反", "置反(Ctrl+G)", SLOT(Negate())},
        {81200, ":/ld/ld/SetReset.png", "置位/复位", "置位/复位(Ctrl+T)", SLOT(SetReset())},
        {80300, ":/ld/ld/box.png", "块元件", "块元件(Ctrl+F9)", SLOT(AddBox())},
    };
    return specs;
}

// This slot and the ones below only name the scene operation; CallScene decides whether there is a
// scene to run it on. Their names must stay equal to the SLOT() strings in Specs().
void CLDToolBar::AddRightContact()
{
    CallScene(&CLDScene::OnAddRightContact);
}

void CLDToolBar::AddNegateContact()
{
    CallScene(&CLDScene::OnAddNegateContact);
}

void CLDToolBar::AddLDParalletContact()
{
    CallScene(&CLDScene::OnAddLDParalletContact);
}

void CLDToolBar::AddNegateParalletContact()
{
    CallScene(&CLDScene::OnAddNegateParalletContact);
}

void CLDToolBar::AddLDCoil()
{
    CallScene(&CLDScene::OnAddLDCoil);
}

void CLDToolBar::AddNegateCoil()
{
    CallScene(&CLDScene::OnAddNegateCoil);
}

void CLDToolBar::AddSetCoil()
{
    CallScene(&CLDScene::OnAddSetCoil);
}

void CLDToolBar::AddResetCoil()
{
    CallScene(&CLDScene::OnAddResetCoil);
}

void CLDToolBar::AddLDJump()
{
    CallScene(&CLDScene::OnAddLDJump);
}

void CLDToolBar::AddLDReturn()
{
    CallScene(&CLDScene::OnAddLDReturn);
}

void CLDToolBar::Negate()
{
    CallScene(&CLDScene::OnNegate);
}

void CLDToolBar::SetReset()
{
    CallScene(&CLDScene::OnSetReset);
}

void CLDToolBar::AddBox()
{
    CallScene(&CLDScene::OnAddBox);
}

CCFCToolBar::CCFCToolBar(const QString& title, QWidget* parent) : CLanguageToolBar(title, parent, 1)
{
    CreateButtons();
}

// The slots carry the same names as the CCFCScene operations they forward to. A new button needs a
// row here, a slot declared in the class and a CallScene line.
const QList<ToolButtonSpec>& CCFCToolBar::Specs()
{
    static const QList<ToolButtonSpec> specs = {
        {90100, ":/cfc/cfc/input.png", "输入元件", "输入元件", SLOT(OnInsertInput())},
        {90200, ":/cfc/cfc/output.png", "输出元件", "输出元件", SLOT(OnInsertOutput())},
        {90300, ":/cfc/cfc/box.png", "块元件", "块元件", SLOT(OnInsertBox())},
        {90400, ":/cfc/cfc/jump.png", "跳转元件", "跳转元件", SLOT(OnInsertJump())},
        {90500, ":/cfc/cfc/label.png", "标签元件", "标签元件", SLOT(OnInsertLabel())},
        {90600, ":/cfc/cfc/return.png", "返回元件", "返回元件", SLOT(OnInsertReturn())},
        {90700, ":/cfc/cfc/comment.png", "注释元件", "注释元件", SLOT(OnInsertComment())},
        {90800, ":/cfc/cfc/multiInput.png", "多输入", "多输入", SLOT(OnAddInputPin())},
        {90900, ":/cfc/cfc/negate.png", "置反", "置反", SLOT(OnSetPinNot())},
        {91000, ":/cfc/cfc/setReset.png", "置位/复位", "置位/复位", SLOT(OnSetOutput())},
        {91100, ":/cfc/cfc/enable.png", "使能", "使能", SLOT(OnSetEno())},
    };
    return specs;
}

void CCFCToolBar::OnInsertInput()
{
    CallScene(&CCFCScene::OnInsertInput);
}

void CCFCToolBar::OnInsertOutput()
{
    CallScene(&CCFCScene::OnInsertOutput);
}

void CCFCToolBar::OnInsertBox()
{
    CallScene(&CCFCScene::OnInsertBox);
}

void CCFCToolBar::OnInsertJump()
{
    CallScene(&CCFCScene::OnInsertJump);
}

void CCFCToolBar::OnInsertLabel()
{
    CallScene(&CCFCScene::OnInsertLabel);
}

void CCFCToolBar::OnInsertReturn()
{
    CallScene(&CCFCScene::OnInsertReturn);
}

void CCFCToolBar::OnInsertComment()
{
    CallScene(&CCFCScene::OnInsertComment);
}

void CCFCToolBar::OnAddInputPin()
{
    CallScene(&CCFCScene::OnAddInputPin);
}

void CCFCToolBar::OnSetPinNot()
{
    CallScene(&CCFCScene::OnSetPinNot);
}

void CCFCToolBar::OnSetOutput()
{
    CallScene(&CCFCScene::OnSetOutput);
}

void CCFCToolBar::OnSetEno()
{
    CallScene(&CCFCScene::OnSetEno);
}

CSFCToolBar::CSFCToolBar(const QString& title, QWidget* parent) : CLanguageToolBar(title, parent, 3)
{
    CreateButtons();
}

// The SLOT() strings must match the declared slots letter by letter, including the capital N in
// OnInsertRightAlterNative, because the compiler does not check them.
const QList<ToolButtonSpec>& CSFCToolBar::Specs()
{
    static const QList<ToolButtonSpec> specs = {
        {100100, ":/sfc/sfc/previousStep.png", "前步", "前步", SLOT(OnInsertPreviousStep())},
        {100200, ":/sfc/sfc/nextStep.png", "后步", "后步", SLOT(OnInsertNextStep())},
        {100300, ":/sfc/sfc/rightAlternative.png", "右选择分支", "右选择分支", SLOT(OnInsertRightAlterNative())},
        {100400, ":/sfc/sfc/leftAlternative.png", "左选择分支", "左选择分支", SLOT(OnInsertLeftAlterNative())},
        {100500, ":/sfc/sfc/rightParallel.png", "右并行分支", "右并行分支", SLOT(OnInsertRightParallel())},
        {100600, ":/sfc/sfc/leftParallel.png", "左并行分支", "左并行分支", SLOT(OnInsertLeftParallel())},
        {100700, ":/sfc/sfc/jump.png", "跳转", "跳转", SLOT(OnInsertSFCJump())},
        {100800, ":/sfc/sfc/transJump.png", "转换跳转", "转换跳转", SLOT(OnInsertTransJump())},
    };
    return specs;
}
