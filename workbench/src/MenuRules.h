#pragma once
// The rules that decide the states of the online and debug commands, as
// functions of a snapshot of the document and the online layer: the
// periodic refresh while online, the switch when going online or offline
// (or on a run or stop report) and the menus of an online kind. The main
// window takes the snapshot and applies the result to its actions; the
// rules themselves touch nothing.

#include <QMap>
#include <QString>

#include <optional>

namespace vp::frame {

// What becomes of one command; a field left empty leaves that part as it is.
struct ActionChange {
    std::optional<bool> enabled;
    std::optional<bool> checked;
    std::optional<QString> text;
    // Taken out of the menu that holds it (and not evaluated further).
    bool removeFromMenu = false;
    // The download command's rule also decides the breakpoint window:
    // enabled (true), disabled (false) or left alone (empty).
    std::optional<bool> breakPointWindow;

    bool operator==(const ActionChange& o) const
    {
        return enabled == o.enabled && checked == o.checked && text == o.text && removeFromMenu == o.removeFromMenu &&
               breakPointWindow == o.breakPointWindow;
    }
};
using ActionChanges = QMap<int, ActionChange>;

// The id the recent-projects submenu answers to in these tables.
constexpr int kRecentMenuId = 10800;

// --- periodic refresh while online -------------------------------------------------------

struct OnlineRefreshState {
    bool libUpdate = false;        // a library auto-update runs
    bool linkIdle = true;          // the online link is idle
    int access = 0;                // online access; 1 = read only
    bool treeRoot = true;          // the project tree has its root item
    int appVersion = 4;            // V
    bool platformChange = false;
    int projectType = 0;           // 0 project, 1 library
    bool station = true;
    int state = 0;                 // S: 0 offline, 1/2 simulation, 3/4 controller
    bool readOnly = false;         // R
    bool compiled = false;         // C
    bool simuCompiled = false;     // compiled for the simulator
    bool downloaded = false;
    bool modified = false;
    bool debugMode = false;        // D
    bool busy = false;             // the online container's first state query
    bool changeBusy = false;       // its second state query
    bool enableBPCtrl = false;
    int olSwitchConfirm = -1;
    int targetForce = 0;           // force field of the target configuration
    int targetDebug = 0;           // debug byte of the target configuration
    bool qtwVarForce = false;
    bool projectOnline = false;    // the document's online flag
    bool onlineOnSimu = false;
    bool wqzIndustry = false;
    bool olSwitchOK = false;
    bool cancelOLChange = false;
    bool userProjectCapable = false;  // the CPU supports user-project transfer
    bool registerCapable = false;     // the CPU supports memory operations
};

// The change of one command of the online-action map. Commands that change
// the controller (write, force, release, forced list, resets, control and
// the debug steps) are never enabled while the access is read-only.
ActionChange OnlineRefreshRule(int id, const OnlineRefreshState& s);
// Whether the breakpoint window is to be enabled (true), disabled (false)
// or left alone (empty) by the refresh of the download command; only a
// refresh that reaches the command's own row asks it.
std::optional<bool> BreakPointWindowRule(const OnlineRefreshState& s);

// --- going online or offline, run and stop reports ---------------------------------------

struct OnlineSwitchState {
    bool projectOnline = false;  // read once at the start
    bool station = true;
    bool compiled = false;
    bool downloaded = false;
    bool isNew = false;          // the new-project flag
    int projectType = 0;
    int state = 0;               // online state
    bool debugChecked = false;   // the Debug command is checked
    bool workWinOpen = false;
};

struct OnlineSwitchResult {
    ActionChanges changes;
    bool edited = true;          // work windows editable
    bool show = true;            // work windows show online values
    bool refreshUndoRedo = false;  // Undo and Redo follow the current window
    bool closingSteps = true;    // false: the work stopped without a station
};

// event: 50300 (online / offline by the flag), 50400 (simulation), 51200
// (run report), 51300 (stop report); anything else changes nothing.
OnlineSwitchResult SwitchOnlineMenusRule(int event, const OnlineSwitchState& s);

struct OnlineAccessState {
    bool station = true;
    bool compiled = false;
    bool downloaded = false;
    bool isNew = false;
    int projectType = 0;
    int access = 0;              // 1 = read only
    bool debugChecked = false;   // the Debug command at the start
    bool debugMode = false;      // the station's debug mode
};

// kind: 0 offline, 2 online with the simulator, 4 online with a controller.
ActionChanges SetOnlineAccessMenusRule(int kind, const OnlineAccessState& s);

// The user-project download: on without a station, else on for a saved
// (not new) and compiled document.
bool UserProjectDownloadRule(bool station, bool isNew, bool compiled);

}  // namespace vp::frame
