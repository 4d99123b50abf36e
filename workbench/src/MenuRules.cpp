/*
 * Turns snapshots of document and online state into changes for menu commands, keyed by numeric
 * id, and applies none of them itself. The refresh rule answers for one command per call: early
 * exits first, then the command's own row, then two vetoes that can only switch off. The switch
 * and access rules instead fill a map through a local helper, where a later write for the same id
 * replaces the earlier one. A command without an entry, or a field left empty, keeps its present
 * state, so leaving one out is itself a decision.
 */
#include "MenuRules.h"

#include <initializer_list>

namespace vp::frame {

namespace {

ActionChange enabledIs(bool on)
{
    ActionChange c;
    c.enabled = on;
    return c;
}

bool isOneOf(int id, std::initializer_list<int> ids)
{
    for (const int i : ids)
        if (i == id)
            return true;
    return false;
}

// Commands that write to the controller or step its tasks.
bool needsWriteAccess(int id)
{
    return isOneOf(id, {51400, 51500, 51600, 52600, 51800, 51900, 52000, 52100, 50600, 51000, 50900, 51100, 50700});
}

}  // namespace

bool UserProjectDownloadRule(bool station, bool isNew, bool compiled)
{
    return !station || (!isNew && compiled);
}

ActionChange OnlineRefreshRule(int id, const OnlineRefreshState& s)
{
    // The first exit that matches wins, so the order counts: a library update disables even the
    // commands that would otherwise be removed below.
    if (s.libUpdate)
        return enabledIs(false);
    // 50300 is spared so that a read-only user can still leave the online state while the link is
    // busy.
    if (!s.linkIdle && s.access == 1 && id != 50300)
        return enabledIs(false);
    if (!s.treeRoot)
        return enabledIs(false);
    // Tested before the platform and library checks, so outside version 3 these two are taken out
    // of the menu even there. Their rows in the switch are therefore reached only with version 3.
    if (s.appVersion != 3 && (id == 52700 || id == 52800)) {
        ActionChange c;
        c.removeFromMenu = true;
        return c;
    }
    if (s.platformChange || s.projectType == 1)
        return enabledIs(false);
    // An empty change, not a disabling one: without a station the command stays as it was.
    if (!s.station)
        return {};

    const int S = s.state;
    const int V = s.appVersion;
    const bool R = s.readOnly;
    const bool C = s.compiled;
    const bool D = s.debugMode;
    const bool v24 = V == 2 || V == 4;
    // Only states 2 and 4 count as online here; 1 and 3 do not.
    const bool online42 = S == 4 || S == 2;
    const bool writable = s.access != 1;
    // There are two ways to pass: a target force field with state 2 or 4, or qtwVarForce on
    // version 3 or 4 with state 4 only. With V=4, targetForce=0 and qtwVarForce set, S=4 gives
    // true and S=2 gives false.
    auto forceRule = [&] { return (s.targetForce != 0 && online42) || ((V == 3 || V == 4) && s.qtwVarForce && S == 4); };

    ActionChange c;
    switch (id) {
    case 50000:
        c.enabled = C && !R && S == 0;
        // Decided independently of the command's own state: the window can be enabled while the
        // command is off because S is not 0.
        c.breakPointWindow = BreakPointWindowRule(s);
        break;
    case 50100: c.enabled = s.userProjectCapable && C && !s.modified && !R && S == 0; break;
    case 50200: c.enabled = S == 0 && s.userProjectCapable; break;
    case 50300:
        c.text = (S == 4 || S == 3) ? QStringLiteral("退出在线(&O)") : QStringLiteral("在线(&O)");
        // Uncompiled, the command serves only to leave state 4. Compiled, it needs a download, and
        // in state 4 also olSwitchConfirm at -1. So S=4 with olSwitchConfirm=0 is off when
        // compiled but on when not. In state 3 the text already offers leaving, yet the command
        // stays off.
        c.enabled = C ? ((S == 0 || (S == 4 && s.olSwitchConfirm == -1)) && s.downloaded) : S == 4;
        break;
    case 50400:
        // Breaks out before the text is set, so version 2 keeps the text it has.
        if (V == 2) {
            c.enabled = false;
            break;
        }
        c.text = (S == 2 || S == 1) ? QStringLiteral("退出仿真(&U)") : QStringLiteral("仿真(&U)");
        c.enabled = S == 0 || S == 2;
        break;
    case 50500:
        c.checked = D;
        c.enabled = !R && v24 && S == 0 && s.targetDebug != 0;
        break;
    case 50600:
    case 50900:
    case 51100: c.enabled = v24 && online42 && D && !s.busy && s.enableBPCtrl; break;
    case 50700: c.enabled = v24 && online42 && D; break;
    case 50800: c.enabled = !R && v24 && D && ((C && S == 4) || (s.simuCompiled && S == 2)); break;
    case 51000: c.enabled = v24 && online42 && D && !s.busy; break;
    case 51400:
    case 51500: c.enabled = !R && s.projectOnline; break;
    case 51600: c.enabled = !R && V == 4 && (s.projectOnline || s.onlineOnSimu); break;
    case 51700:
    case 52400: c.enabled = !R && S == 0; break;
    case 51800: c.enabled = !R && online42; break;
    case 51900: c.enabled = V != 2 && forceRule(); break;
    case 52000:
        // Versions 3 and 4 need qtwVarForce on top of the common rule. With V=4, S=2 and
        // qtwVarForce set, this test is passed, but targetForce=0 still switches the command off
        // in forceRule.
        if ((V == 3 || V == 4) && (R || !online42 || !s.qtwVarForce))
            c.enabled = false;
        else
            c.enabled = forceRule();
        break;
    case 52100: c.enabled = forceRule(); break;
    case 52200: c.enabled = !v24 && C && !s.modified && s.registerCapable && !R && S == 0; break;
    case 52300: c.enabled = !R && !v24 && S == 0 && s.registerCapable; break;
    case 52500: c.enabled = !R && V == 2 && S == 4; break;
    // As v24 admits only 2 and 4, state 2 suffices for version 2 alone; version 4 needs state 4.
    case 52600: c.enabled = !R && !s.wqzIndustry && v24 && (S == 4 || (S == 2 && V != 4)); break;
    case 52700: c.enabled = s.olSwitchOK && s.projectOnline && !s.busy && !s.changeBusy; break;
    case 52800: c.enabled = s.cancelOLChange && s.projectOnline && !s.busy && !s.changeBusy; break;
    // Unknown ids return an empty change and skip both vetoes.
    default: return c;
    }
    // With read-only access this point is reached for these ids only while the link is idle; the
    // early exit has dealt with the busy link.
    if (!writable && needsWriteAccess(id))
        c.enabled = false;
    // Overrides rows that can come out true for version 3: 52200 and 52300 ask for a version other
    // than 2 and 4, which 3 satisfies.
    if (V == 3 && isOneOf(id, {50100, 50200, 51400, 51500, 51700, 52200, 52300}))
        c.enabled = false;
    return c;
}

std::optional<bool> BreakPointWindowRule(const OnlineRefreshState& s)
{
    // Gives a definite answer whenever it is asked; the window is left alone when
    // OnlineRefreshRule returns before the 50000 row or handles another command.
    return s.debugMode && (s.compiled || s.simuCompiled);
}

OnlineSwitchResult SwitchOnlineMenusRule(int event, const OnlineSwitchState& s)
{
    OnlineSwitchResult r;
    // Indexing the map creates the entry, so naming an id here is what makes it change.
    auto set = [&r](std::initializer_list<int> ids, bool on) {
        for (const int id : ids)
            r.changes[id].enabled = on;
    };
    // Download and Online after leaving: off when not compiled, on for a
    // compiled project, else as they are.
    auto ruleA = [&](int id) {
        if (!s.compiled)
            set({id}, false);
        else if (s.projectType == 0)
            set({id}, true);
    };
    const bool userProject = UserProjectDownloadRule(s.station, s.isNew, s.compiled);

    switch (event) {
    case 50300:
    case 50400: {
        // The document's flag gives the direction; the event only tells whether the controller or
        // the simulation is meant.
        const bool online = s.projectOnline;
        const bool simulation = event == 50400;
        // Only the command that belongs to the running mode stays on as the way out: event 50400
        // switches 50300 off and 50400 on, event 50300 does the reverse.
        if (online) {
            set({50000}, false);
            set({50300}, !simulation);
            set({50400}, simulation);
            set({30000, 30100, 50100, 50200, 51700, 51200, 51300, 53000, 52400, 52900}, false);
            set({51400, 51500, 51600}, true);
            if (!simulation) {
                set({52600}, true);
                set({50500}, false);
            }
            set({50800}, s.debugChecked);
            set({30200, 30300, 30400, 30500, 20100, 20200, 20800, 20300, 20400, 20500, 20600, 20900}, false);
            set({kRecentMenuId, 30810, 30820, 53100, 30410}, false);
            r.edited = false;
            r.show = true;
            return r;
        }
        ruleA(50000);
        ruleA(50300);
        set({50400}, true);
        // The three changes made so far are still returned, and edited and show keep their default
        // of true.
        if (!s.station) {
            r.closingSteps = false;
            return r;
        }
        set({30000, 30100, 50200, 51700, 50500, 52400, 30200, 30300, 30400, 30500}, true);
        set({50100}, userProject);
        set({51400, 51500, 51600, 51200, 51300, 53000, 52900}, false);
        r.refreshUndoRedo = true;
        set({20800}, s.workWinOpen);
        set({kRecentMenuId, 30810, 30820, 30410}, true);
        // After a controller session that does not meet all three conditions, 53100 gets no entry
        // and stays as it is.
        if (simulation)
            set({53100}, false);
        else if (s.compiled && s.state == 0 && s.downloaded)
            set({53100}, true);
        r.edited = true;
        r.show = true;
        return r;
    }
    case 51200:
        set({51200}, false);
        set({51300, 53000}, true);
        r.edited = false;
        return r;
    case 51300:
        set({51200}, true);
        set({51300, 53000}, false);
        r.edited = false;
        return r;
    default:
        r.closingSteps = false;
        return r;
    }
}

ActionChanges SetOnlineAccessMenusRule(int kind, const OnlineAccessState& s)
{
    ActionChanges changes;
    auto set = [&changes](std::initializer_list<int> ids, bool on) {
        for (const int id : ids)
            changes[id].enabled = on;
    };
    // A missing station counts as no write access, which also rules out the debug steps below.
    const bool writable = s.station && s.access != 1;
    const bool debug = writable && s.debugChecked;

    switch (kind) {
    case 0: {
        set({30000}, true);
        // Unlike ruleA, a missing station counts as not compiled. A compiled library gets no
        // entry.
        if (!s.station || !s.compiled)
            set({50000}, false);
        else if (s.projectType == 0)
            set({50000}, true);
        const bool online = s.station && s.downloaded && s.compiled;
        set({50300, 53100}, online);
        set({50100}, UserProjectDownloadRule(s.station, s.isNew, s.compiled));
        set({50200, 51700, 50500}, true);
        set({51200, 51300, 53000, 51400, 51500, 51600, 52600, 52100, 50600, 51000, 50900, 51100, 50700, 51800,
             51900, 52000, 40700, 41100},
            false);
        set({50800}, s.station && s.debugMode);
        changes[52900].checked = false;
        break;
    }
    case 2:
    case 4:
        set({50300}, true);
        set({53100, 50100, 50200, 51200, 51300, 53000, 51700, 50500, 40700, 41100}, false);
        // For kind 2 these four get no entry at all, rather than being switched off.
        if (kind == 4)
            set({51400, 51500, 51600, 52600}, writable);
        set({52100, 51800, 51900, 52000}, writable);
        set({50600, 51000, 50900, 51100, 50700}, debug);
        set({50800}, s.debugChecked);
        // The call stack only means something while debugging with write
        // access: off and unchecked otherwise.
        changes[52900].enabled = debug;
        changes[52900].checked = debug;
        break;
    // Leaves before the debug check mark is touched, so an unknown kind yields an empty map.
    default:
        return changes;
    }
    if (s.station)
        changes[50500].checked = s.debugMode;
    return changes;
}

}  // namespace vp::frame
