/*
 * Gives work windows their name, title and close protocol, adds what the POU windows share, and
 * builds the window for a type code. CreateWorkWin chooses by code and passes the POU codes on to
 * CreatePouWorkWin, which asks for a password where one is set and then chooses by language. Two
 * process-wide stores can change the answer: makers per language, and one override for the whole
 * factory. Both factory functions answer null when no window can be made, so callers have to test
 * the result.
 */
#include "CWorkWin.h"

#include "../CEditorMainWin.h"
#include "CCfcWorkWin.h"
#include "CSfcWorkWin.h"
#include "CCrossReferenceWorkWin.h"
#include "CDlgFindVarRefInfo.h"
#include "CDtWorkWin.h"
#include "CGVarWorkWin.h"
#include "CHWWorkWin.h"
#include "CLdWorkWin.h"
#include "CLibWorkWin.h"
#include "COpLogWorkWin.h"
#include "CStWorkWin.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <serialize/CDlgPassword.h>
#include <varmodel/CGlobalVarView.h>
#include <varmodel/CLocaldbView.h>

#include <QAction>
#include <QCloseEvent>
#include <QMap>

#include <optional>

// The empty window flags leave this a plain child widget inside its parent. The title is set
// directly, as setWinName() would also go to the main window.
CWorkWin::CWorkWin(QWidget* parent, const QString& name) : QWidget(parent, Qt::WindowFlags()), m_name(name)
{
    setWindowTitle(name);
}

CWorkWin::~CWorkWin() = default;

void CWorkWin::setWinName(const QString& name)
{
    m_name = name;
    setWindowTitle(name);
    CEditorMainWin* mainWin = nullptr;
    // The title is read back after it was set, so the menu entry shows the same text as the
    // window.
    if (GetEditorMainWin(mainWin))
        mainWin->UpdateWinMenuEntryText(name, windowTitle());
}

void CWorkWin::closeEvent(QCloseEvent* event)
{
    // With the flag set the main window already knows of the close, and asking it again would
    // start the protocol anew.
    if (!m_closing) {
        // Closed by the user: the main window takes it out of its registry
        // and the Window menu, then closes it again with the flag set.
        CEditorMainWin* mainWin = nullptr;
        if (GetEditorMainWin(mainWin))
            mainWin->CloseWorkWinByName(m_name);
    }
    // Reached with or without the flag. The base accepts the event, so the close also goes through
    // where no main window exists.
    QWidget::closeEvent(event);
}

QMap<int, QAction*> CWorkWin::ActionMap()
{
    // The Edit commands only: a window's rules disable what they do not
    // name, and nothing would enable New, Save or Exit again afterwards.
    CEditorMainWin* mainWin = nullptr;
    return GetEditorMainWin(mainWin) ? mainWin->GetEditActionMap() : QMap<int, QAction*>();
}

// --- POU windows -------------------------------------------------------------------------------

CPouWorkWin::CPouWorkWin(CPOU* pou, QWidget* parent, const QString& name) : CWorkWin(parent, name), m_pou(pou)
{
    setClosing(false);
}

CPOU* CPouWorkWin::getPou()
{
    return m_pou;
}

int CPouWorkWin::GetPOULanguage() const
{
    return m_pou ? int(m_pou->GetPOULanguage()) : -1;
}

// Replaces the base version instead of calling it, since that would put the bare name in the
// title. Without a POU only the stored name changes; the title and the menu entry stay.
void CPouWorkWin::setWinName(const QString& name)
{
    setNameMember(name);
    if (!m_pou)
        return;
    QString suffix;
    switch (m_pou->GetPOULanguage()) {
    case vp::PouLang::LD: suffix = QStringLiteral(".ld"); break;
    case vp::PouLang::CFC: suffix = QStringLiteral(".cfc"); break;
    case vp::PouLang::ST: suffix = QStringLiteral(".st"); break;
    case vp::PouLang::SFC: suffix = QStringLiteral(".sfc"); break;
    default: break;
    }
    const int type = m_pou->GetPOUType();
    const QString typeText = CAppGlobalFunc::GetPOUTypeText(type);
    const QString instance = m_pou->GetFBInstanceName();
    QString title;
    // A transition or action shows its instance whenever it has one, while a function block shows
    // it only when the idle flag is off. With the flag off, a block "FB1" in LD with the instance
    // "M1" becomes "FB1(M1)", then the type text, then ".ld".
    if (type == vp::PouType::Transition || type == vp::PouType::Action) {
        title = m_pou->GetPOUShowName();
        if (!instance.isEmpty())
            title += QLatin1Char('(') + instance + QLatin1Char(')');
    } else {
        title = name;
        if (type == vp::PouType::FunctionBlock && !instance.isEmpty() && !CAppGlobalFunc::GetOnLineIdleFlag())
            title += QLatin1Char('(') + instance + QLatin1Char(')');
    }
    setWindowTitle(title + typeText + suffix);
    CEditorMainWin* mainWin = nullptr;
    if (GetEditorMainWin(mainWin))
        mainWin->UpdateWinMenuEntryText(name, windowTitle());
}

// The selected text comes first here and the POU name second; both are strings, so the compiler
// does not notice a swap. The dialog lives on the stack and is gone when the call returns.
void CPouWorkWin::doFindVarRefInfo(QString strSelectTxt, QString strPouName)
{
    CEditorMainWin* mainWin = nullptr;
    if (!GetEditorMainWin(mainWin))
        return;
    CDlgFindVarRefInfo dialog(mainWin);
    dialog.ShowVarReferences(strSelectTxt, strPouName);
}

// The first table that reports the focus wins. For a function the output table is skipped, so a
// command given while it has the focus finds no table.
CVarBaseView* CPouWorkWin::FocusedLocalTable(CLocaldbView* view, int pouType, bool byTableFocus)
{
    if (!view || (pouType != vp::PouType::FunctionBlock && pouType != vp::PouType::Function))
        return nullptr;
    for (int table = 0; table < CLocaldbView::TableCount; ++table) {
        if (table == CLocaldbView::Outputs && pouType != vp::PouType::FunctionBlock)
            continue;
        CVarBaseView* t = view->table(table);
        // The two tests differ for a missing table: by table focus it is passed over, while by the
        // view's own answer the null is returned and ends the search.
        if (byTableFocus ? (t && t->hasFocus()) : view->getCurvarViewIsFocus(table))
            return t;
    }
    return nullptr;
}

// The view must be of the class that fits the POU type. A null view or one of another class fails
// the cast and gives an empty text.
QString CPouWorkWin::VarViewSelectText(QWidget* view, int pouType)
{
    if (pouType == vp::PouType::Program) {
        auto* group = qobject_cast<CGlobalVarView*>(view);
        return group ? group->getSelectText() : QString();
    }
    if (pouType == vp::PouType::FunctionBlock || pouType == vp::PouType::Function) {
        auto* locals = qobject_cast<CLocaldbView*>(view);
        return locals ? locals->getSelectText() : QString();
    }
    return QString();
}

void CPouWorkWin::closeEvent(QCloseEvent* event)
{
    CWorkWin::closeEvent(event);
    if (m_pou && CAppGlobalFunc::GetOnlineProjectFlag())
        m_pou->DestroyInvisibleList();
}

// --- the factory -------------------------------------------------------------------------------

namespace {

// A static inside a function is built on first use, so a maker can be registered even while other
// static objects are still being set up.
QMap<int, PouWorkWinMaker>& pouMakers()
{
    static QMap<int, PouWorkWinMaker> makers;
    return makers;
}

// The optional keeps three states apart: no override, an override that makes windows, and an empty
// override that answers null. A bare std::function could not tell the first from the last.
std::optional<WorkWinMaker>& factoryOverride()
{
    static std::optional<WorkWinMaker> maker;
    return maker;
}

}  // namespace

// Setting a maker replaces an earlier one for the language. An empty maker removes the entry,
// after which value() yields an empty function and the built-in window is used again.
void SetPouWorkWinMaker(int language, PouWorkWinMaker maker)
{
    if (maker)
        pouMakers().insert(language, std::move(maker));
    else
        pouMakers().remove(language);
}

void SetWorkWinFactory(WorkWinMaker maker)
{
    factoryOverride() = std::move(maker);
}

void ResetWorkWinFactory()
{
    factoryOverride().reset();
}

CWorkWin* CreatePouWorkWin(CPOU* pou, QWidget* parent, const QString& name, bool forward)
{
    if (!pou)
        return nullptr;
    // A POU with a read-write password opens only after the password.
    if (pou->hasRreadWritePasswd() && CDlgPassword::Ask(pou, nullptr) != 1)
        return nullptr;
    // ST and IL return before the makers are consulted, so a maker set for either has no effect.
    // For the other three languages a maker's answer is final: if it returns null, no built-in
    // window takes its place.
    switch (pou->GetPOULanguage()) {
    case vp::PouLang::ST:
    case vp::PouLang::IL: return new CStWorkWin(pou, parent, name, forward, false);
    case vp::PouLang::LD:
    case vp::PouLang::CFC:
    case vp::PouLang::SFC: {
        // A maker set for the language answers first (tests put their own
        // windows there); without one, the editors linked in here answer.
        if (const PouWorkWinMaker maker = pouMakers().value(pou->GetPOULanguage()))
            return maker(pou, parent, name, forward);
        if (pou->GetPOULanguage() == vp::PouLang::LD)
            return new CLdWorkWin(pou, parent, name, forward);
        if (pou->GetPOULanguage() == vp::PouLang::CFC)
            return new CCfcWorkWin(pou, parent, name, forward, false);
        return new CSfcWorkWin(pou, parent, name, forward, false);
    }
    default: return nullptr;
    }
}

CWorkWin* CreateWorkWin(int type, QWidget* parent, const QString& name, bool forward)
{
    // Comes before the switch, so an override also answers for the POU codes, and neither the
    // station nor the password is consulted here. The bool is handed on as 1 or 0.
    if (factoryOverride()) {
        const WorkWinMaker& maker = *factoryOverride();
        return maker ? maker(type, parent, name, forward ? 1 : 0) : nullptr;
    }
    switch (type) {
    case 2: return new CDtWorkWin(parent, name, forward);
    case 5: return new CGVarWorkWin(parent, name, forward);
    case 22:
    case 23:
    case 24: return new CHWWorkWin(parent, name);
    case 26: return new CLibWorkWin(parent, name);
    case 28: return new COpLogWorkWin(parent, name);
    case 29: return new CCrossReferenceWorkWin(parent, name);
    case 17:
    case 20:
    case 27: {
        CStation* station = CAppGlobalFunc::GetStation();
        if (!station)
            return nullptr;
        CPOU* pou = nullptr;
        // Lookups use upper-case names. "Main.Act" is found by taking "MAIN" from the station and
        // then "MAIN.ACT", not just "ACT", from that POU's children. The window itself gets the
        // name in its original case.
        const int dot = name.indexOf(QLatin1Char('.'));
        if (dot < 0) {
            pou = station->POUs().Lookup(name.toUpper());
        } else {
            // An action or transition: its parent first, then the whole
            // name in the parent's own POUs.
            CPOU* father = station->POUs().Lookup(name.left(dot).toUpper());
            if (!father)
                return nullptr;
            pou = father->GetChildPOUMap().Lookup(name.toUpper());
        }
        // Null here can mean an unknown name, a refused password or a language without a window;
        // the caller cannot tell which.
        return pou ? CreatePouWorkWin(pou, parent, name, forward) : nullptr;
    }
    default: return nullptr;
    }
}
