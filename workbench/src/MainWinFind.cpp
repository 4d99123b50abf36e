// Find in the current view and in the whole project. The objects search
// themselves and count their hits in the station's hit counter; the main
// window announces the search, hands the text round and reports the count.
// The find dialog passes whole word, then match case; the hardware searches
// take them in that order, the POUs, variable containers and data types take
// match case first.

#include "CEditorMainWin.h"

#include "docks/CWatchView.h"
#include "docks/CWatchWin.h"
#include "workwin/CGVarWorkWin.h"
#include "workwin/CWorkWin.h"

#include <projdata/CAppGlobalFunc.h>
#include <projdata/CBaseType.h>
#include <projdata/CPOU.h>
#include <projdata/CStation.h>
#include <projdata/ServiceContainers.h>
#include <projdata/VarContainers.h>
#include <sharedinfo/CGlobalFunc.h>
#include <varmodel/CDTView.h>
#include <varmodel/CGlobalVarView.h>

namespace {

// Runs before any object searches: the counter is zeroed here so that the number report() reads
// belongs to this search alone, and clearing the Find output wipes whatever an earlier search
// left. A call in the middle of a search would lose the hits counted so far.
void announce(CStation* station, const QString& text)
{
    station->FindHitCount() = 0;
    CGlobalFunc::OutputClearAll(vp::OutputWindow::Find);
    CAppGlobalFunc::OutputInformation(QStringLiteral("查找\"%1\"...").arg(text), vp::OutputWindow::Find, true, false,
                                      vp::DisplayMode::Append);
}

void report(CStation* station)
{
    // The count is copied first because the counter itself is set back to zero below. Either
    // branch leaves the counter at zero for the next search.
    const int hits = station->FindHitCount();
    if (hits != 0) {
        CAppGlobalFunc::OutputInformation(QStringLiteral("查找到 %1 项.").arg(hits), vp::OutputWindow::Find, true, false,
                                          vp::DisplayMode::Append);
        station->FindHitCount() = 0;
    } else {
        CAppGlobalFunc::OutputInformation(QStringLiteral("查找到0项."), vp::OutputWindow::Find, true, false,
                                          vp::DisplayMode::Append);
    }
}

// The POU classes whose bodies a search reaches by class.
bool isSearchablePou(const CPOU* pou)
{
    // inherits() compares class names from the Qt meta-object and also accepts subclasses, so
    // renaming one of these classes silently drops it from the search. The pointer is used at once
    // and must not be null.
    return pou->inherits("CCFCPOU") || pou->inherits("CLDPOU") || pou->inherits("CSTPOU");
}

}  // namespace

// Searches the variables that belong to a POU. The two flags arrive as whole word, match case and
// are swapped for OnSearch(); both are bool, so the compiler does not notice a mix-up.
void CEditorMainWin::SearchVarContainer(CPOU* pou, const QString& group, const QString& text, bool wholeWord,
                                        bool caseSensitive)
{
    if (!pou)
        return;
    // Anything but a program keeps its variables in its own local container. A program's variables
    // sit in a station group, found through the name passed in group.
    if (pou->GetPOUType() != vp::PouType::Program) {
        pou->GetLocalVarContainer()->OnSearch(text, caseSensitive, wholeWord);
        return;
    }
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return;
    // The key is trimmed and upper-cased before the lookup, so " Main " finds "MAIN". A group that
    // does not exist is passed over and adds no hits.
    if (CGlobalVarContainer* g = station->GroupMap().value(group.trimmed().toUpper(), nullptr))
        g->OnSearch(text, caseSensitive, wholeWord);
}

// The class of the active window decides which objects are searched. With no window open, or one
// of another class, the search is still announced and reported, with 0 hits.
void CEditorMainWin::FindInCurrentView(const QString& text, bool wholeWord, bool caseSensitive)
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return;
    announce(station, text);
    if (CWorkWin* win = m_curWorkWin) {
        if (win->inherits("CHWWorkWin")) {
            win->find(text, char(wholeWord), char(caseSensitive), true);
        } else if (win->inherits("CLdWorkWin") || win->inherits("CCfcWorkWin") || win->inherits("CStWorkWin") ||
                   win->inherits("CSfcWorkWin")) {
            if (CPOU* pou = win->getPou()) {
                pou->OnSearch(text, caseSensitive, wholeWord);
                SearchVarContainer(pou, pou->GetPOUName(), text, wholeWord, caseSensitive);
            }
        } else if (win->inherits("CGVarWorkWin")) {
            // The group the window's table shows; a library group's window
            // is named "NAME[LIB]".
            CGlobalVarContainer* g = nullptr;
            if (CGlobalVarView* view = win->getGVarView())
                g = view->group();
            // Fallback for a window without a view, or whose view has no group: the group is then
            // looked up by the name taken from the window.
            if (!g)
                g = station->GroupMap().value(CGVarWorkWin::GroupNameOf(win->GetWorkWinName().trimmed()), nullptr);
            if (g)
                g->OnSearch(text, caseSensitive, wholeWord);
        } else if (win->inherits("CDtWorkWin")) {
            // The data type the window shows, a library's type included.
            CBaseType* type = CDTView::LookupType(win->GetWorkWinName().trimmed());
            // The class name is tested before each static_cast, which makes no check of its own. A
            // type that is neither a structure nor an enumeration is not searched.
            if (type && type->inherits("CStructType"))
                static_cast<CStructType*>(type)->OnSearch(text, caseSensitive, wholeWord);
            else if (type && type->inherits("CEnumType"))
                static_cast<CEnumType*>(type)->OnSearch(text, caseSensitive, wholeWord);
        }
    }
    report(station);
}

bool CEditorMainWin::SyncPousWithVariables()
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return true;
    for (const QString& name : station->POUs().NameList()) {
        // The map is keyed by upper-case names while the list may hold another spelling: "Main" is
        // looked up as "MAIN". A name without an entry gives null and is skipped.
        CPOU* pou = station->POUs().Map().value(name.toUpper(), nullptr);
        if (pou && pou->GetPOULanguage() != vp::PouLang::ST)
            pou->UpdateForSyncWithVar();
    }
    return true;
}

void CEditorMainWin::FindInProject(const QString& text, bool wholeWord, bool caseSensitive)
{
    CStation* station = CAppGlobalFunc::GetStation();
    if (!station)
        return;
    // Comes before the search so that the bodies searched below have already been updated from the
    // variables.
    SyncPousWithVariables();
    announce(station, text);
    for (const QString& name : station->POUs().NameList()) {
        CPOU* pou = station->POUs().Map().value(name.toUpper(), nullptr);
        if (!pou)
            continue;
        // A break here only leaves the switch, so the POU's variables are searched next. The
        // continue in the default case goes on to the next POU, whose variables are then the next
        // to be looked at.
        switch (pou->GetPOULanguage()) {
        case vp::PouLang::LD:
        case vp::PouLang::CFC:
        case vp::PouLang::ST:
        case vp::PouLang::IL:
            pou->OnSearch(text, caseSensitive, wholeWord);
            break;
        case vp::PouLang::SFC:
            pou->OnSearch(text, caseSensitive, wholeWord);
            // Actions and transitions are POUs of their own languages.
            for (CPOU* child : pou->GetChildPOUMap().Map())
                if (isSearchablePou(child))
                    child->OnSearch(text, caseSensitive, wholeWord);
            break;
        default:
            continue;
        }
        // The POU's name doubles as the group name, which matters for programs only. For an SFC
        // this runs once, for the parent.
        SearchVarContainer(pou, name, text, wholeWord, caseSensitive);
    }
    CAppGlobalFunc::OnSearchVar(text, caseSensitive, wholeWord);
    // A station without a hardware container is reported with the hits from POUs and variables
    // alone.
    if (CBaseDPContainer* dp = station->GetBaseDpContainer()) {
        dp->HWFindStr(text, char(wholeWord), char(caseSensitive), false);
        dp->HWEtherCATFindStr(text, char(wholeWord), char(caseSensitive), QString());
        dp->HWModbusTCPFindStr(text, char(wholeWord), char(caseSensitive), false);
        dp->HWNR0950FindStr(text, char(wholeWord), char(caseSensitive), false);
        dp->HWModbusRTUFindStr(text, char(wholeWord), char(caseSensitive), false);
    }
    report(station);
}

// A focused watch window takes precedence over the current work window, which stays set while the
// focus is elsewhere. With neither, the result is an empty string.
QString CEditorMainWin::GetSelectedTextOfCurrentView() const
{
    if (m_watchWin && m_watchWin->HasFocus())
        return m_watchWin->GetWatchView()->GetEditSelectText();
    return m_curWorkWin ? m_curWorkWin->GetSelectString() : QString();
}
