/*
 * Turns a stored element position into an open window with the element selected. The GoTo
 * functions share one path: resolve the module name in the current station, get the main window
 * and its project tree dock, open the item, then let the POU or a variable table find the place.
 * Opening comes first because the later steps search for or work on the opened window. A false
 * return means a step found nothing to work on; windows opened before that step stay open.
 */
#include "ElementJump.h"

#include "CEditorMainWin.h"
#include "projecttree/CProMgrDockWin.h"
#include "workwin/CWorkWin.h"

#include <core/CUnknown.h>
#include <projdata/CAppGlobalFunc.h>
#include <projdata/CPOU.h>
#include <varmodel/CGlobalVarView.h>
#include <projdata/CStation.h>
#include <projdata/Messages.h>
#include <projdata/ServiceContainers.h>
#include <projdata/VpCodes.h>
#include <varmodel/CVarBaseView.h>

#include <QMetaObject>
#include <QVariant>

namespace vp::dock {

namespace {

constexpr int kPouWinType = 20;
constexpr int kGroupWinType = 5;
constexpr int kHardwareWinType = 22;

CPOU* lookupPou(CStation* station, const QString& upperName)
{
    return station ? station->POUs().Lookup(upperName) : nullptr;
}

}  // namespace

// Example: "main.step1" becomes "MAIN.STEP1" with the dot at 4, so "MAIN" is looked up as owner
// and then asked for the action by the full dotted name, not by "STEP1".
CPOU* ResolveModulePou(CStation* station, const QString& moduleName, CPOU** parent)
{
    // Cleared before the first return, so a caller never reads a stale owner after a failure.
    if (parent)
        *parent = nullptr;
    const QString name = moduleName.toUpper();
    const int dot = name.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return lookupPou(station, name);
    CPOU* owner = lookupPou(station, name.left(dot));
    if (!owner)
        return nullptr;
    CPOU* action = nullptr;
    // Both the return value and the pointer are checked, because the callers dereference the
    // result after a null test only.
    if (!owner->GetActionPOU(name, action) || !action)
        return nullptr;
    if (parent)
        *parent = owner;
    return action;
}

bool GoToPouElement(CElementPosition* position, const CError* error)
{
    if (!position)
        return false;
    CPOU* parent = nullptr;
    CPOU* pou = ResolveModulePou(CAppGlobalFunc::GetStation(), position->GetModuleName(), &parent);
    CEditorMainWin* win = nullptr;
    if (!pou || !GetEditorMainWin(win) || !win->GetProMgrDockWin())
        return false;
    CProMgrDockWin* tree = win->GetProMgrDockWin();
    // Only an action has a parent here. The result of opening the parent is not checked; the
    // action's own opening decides. The read-only state is copied before the action opens, so its
    // window can start with it.
    if (parent) {
        tree->OpenPou(parent);
        pou->SetPOUReadOnlyOrRW(parent->GetPOUReadOnlyOrRW());
    }
    if (!tree->OpenPou(pou))
        return false;
    pou->FindErrorElementPosition(position);
    if (error)
        pou->LocateVarError(error);
    return true;
}

bool GoToSfcElement(CElementPosition* position, const CError* error)
{
    if (!position)
        return false;
    CPOU* pou = lookupPou(CAppGlobalFunc::GetStation(), position->GetModuleName().toUpper());
    CEditorMainWin* win = nullptr;
    // The name is looked up whole, without splitting at a dot, and other languages are turned away
    // before any window opens.
    if (!pou || pou->GetPOULanguage() != vp::PouLang::SFC || !GetEditorMainWin(win) || !win->GetProMgrDockWin())
        return false;
    if (!win->GetProMgrDockWin()->OpenPou(pou))
        return false;
    pou->FindErrorElementPosition(position);
    if (error)
        pou->LocateVarError(error);
    return true;
}

bool GoToLocalVar(CElementPosition* position)
{
    if (!position)
        return false;
    CPOU* pou = lookupPou(CAppGlobalFunc::GetStation(), position->GetModuleName().toUpper());
    CEditorMainWin* win = nullptr;
    // Depends on the order of the PouLang values: whatever sorts after IL is refused.
    if (!pou || pou->GetPOULanguage() > vp::PouLang::IL || !GetEditorMainWin(win) || !win->GetProMgrDockWin())
        return false;
    win->GetProMgrDockWin()->OpenItemByName(pou->GetPOUName(), kPouWinType, QVariant(int(pou->GetPOULanguage())));
    // OpenItemByName's outcome is not looked at; finding the registered window is the proof that
    // it opened.
    CWorkWin* work = win->FindWorkWin(pou->GetPOUName(), kPouWinType);
    return work && LocateVarRow(work->getVarView(), position, true);
}

bool GoToGlobalVar(CElementPosition* position)
{
    if (!position)
        return false;
    const QString name = position->GetModuleName();
    CEditorMainWin* win = nullptr;
    if (!GetEditorMainWin(win) || !win->GetProMgrDockWin())
        return false;
    CPOU* pou = lookupPou(CAppGlobalFunc::GetStation(), name.toUpper());
    // A POU wins over a group of the same name. The group is opened with the name as written,
    // while the POU lookup uses upper case.
    if (!pou) {
        win->GetProMgrDockWin()->OpenItemByName(name, kGroupWinType, QVariant());
        CWorkWin* work = win->FindWorkWin(name, kGroupWinType);
        return work && LocateVarRow(work->getGVarView(), position, true);
    }
    if (pou->GetPOULanguage() > vp::PouLang::IL)
        return false;
    win->GetProMgrDockWin()->OpenItemByName(pou->GetPOUName(), kPouWinType, QVariant(int(pou->GetPOULanguage())));
    CWorkWin* work = win->FindWorkWin(pou->GetPOUName(), kPouWinType);
    return work && LocateVarRow(work->getVarView(), position, true);
}

bool LocateVarRow(QWidget* view, CElementPosition* position, bool wholeRow)
{
    // The cast gives null for a null view or another widget type, so callers can pass getVarView()
    // unchecked.
    auto* table = dynamic_cast<CVarBaseView*>(view);
    return table && (wholeRow ? table->LocateAllRow(position) : table->LocateRow(position));
}

bool ShowHardwarePage(QObject* mainWin, QObject* node, int page)
{
    auto* unknown = qobject_cast<CUnknown*>(node);
    // The slot is found by name at run time, and invokeMethod returns false if it does not exist.
    // The direct connection finishes the call before returning, which GoToHardware needs to look
    // up the window straight afterwards.
    return mainWin && unknown &&
           QMetaObject::invokeMethod(mainWin, "doShowHWWin", Qt::DirectConnection, Q_ARG(CUnknown*, unknown),
                                     Q_ARG(int, page));
}

bool LocateHardwareError(QWidget* workWin, const CError* error)
{
    return workWin && error &&
           QMetaObject::invokeMethod(workWin, "LocateError", Qt::DirectConnection,
                                     Q_ARG(CError*, const_cast<CError*>(error)));
}

bool GoToHardware(CElementPosition* position, const CError* error)
{
    if (!position)
        return false;
    // Low 16 bits the node, high 16 bits the page, both signed.
    const qint32 id = position->GetHWElementID();
    // Example: 0x00020005 gives node 5, page 2; 0xFFFF0005 gives node 5, page -1. The unsigned
    // step keeps the shift free of sign extension.
    const qint16 nodeId = qint16(quint32(id) & 0xFFFF);
    const qint16 page = qint16(quint32(id) >> 16);
    CEditorMainWin* win = nullptr;
    CStation* station = CAppGlobalFunc::GetStation();
    if (!GetEditorMainWin(win) || !station || !station->GetBaseDpContainer())
        return false;
    // Widened through quint16, so a node of -1 asks for 65535 and not for 4294967295.
    CUnknown* node = station->GetBaseDpContainer()->getObjectByID(uint(quint16(nodeId)));
    if (!node)
        return false;
    ShowHardwarePage(win, node, page);
    CWorkWin* work = win->FindWorkWin(node->DisplayName(), kHardwareWinType);
    if (!work)
        return false;
    // Marking the error is optional: with a null error this does nothing and the jump still counts
    // as done.
    LocateHardwareError(work, error);
    return true;
}

}  // namespace vp::dock
