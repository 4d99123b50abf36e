// The rules of the online and debug commands as tables: state -> enabled,
// checked, text per id, for the periodic refresh, going online or offline
// and the online kinds; read-only access rows included.

#include "MenuRules.h"

#include <gtest/gtest.h>

#include <functional>

using vp::frame::ActionChange;
using vp::frame::OnlineRefreshRule;
using vp::frame::OnlineRefreshState;

namespace {

// "+" enabled, "-" disabled, "=" unchanged.
const char* stateOf(const ActionChange& c)
{
    // Removal is tested before enabled, so a change that carries both reads as "removed". Only
    // these two fields are looked at: a change that sets just a text or a check mark still reads
    // as "=".
    if (c.removeFromMenu)
        return "removed";
    // enabled is an optional, so this asks whether the rule decided anything at all. The decided
    // value is read only afterwards, where dereferencing is valid.
    if (!c.enabled)
        return "=";
    return *c.enabled ? "+" : "-";
}

// Online with a controller, compiled, downloaded, debug mode on.
OnlineRefreshState onlineController()
{
    // Fields not assigned below, such as station, treeRoot, linkIdle, access and readOnly, keep
    // the defaults of OnlineRefreshState. The tables rely on those defaults too, so changing one
    // can shift expectations in many rows.
    OnlineRefreshState s;
    s.state = 4;
    s.appVersion = 4;
    s.compiled = true;
    s.downloaded = true;
    s.debugMode = true;
    s.enableBPCtrl = true;
    s.targetForce = 1;
    s.targetDebug = 1;
    s.projectOnline = true;
    return s;
}

// One case of the refresh table: change edits a fresh baseline, and expected pairs a command id
// with the sign stateOf must return. Ids left out of expected are not checked for that row.
struct RefreshRow {
    const char* name;
    std::function<void(OnlineRefreshState&)> change;
    std::vector<std::pair<int, const char*>> expected;
};

}  // namespace

// Asks the rule about one id at a time, always with the complete state of the row. The first row
// leaves the baseline as it is and serves as the reference for reading the others: 50300 is "+"
// there and turns "-" once libUpdate is set.
TEST(MenuRules, OnlineRefreshTable)
{
    const RefreshRow rows[] = {
        {"controller, writable", [](OnlineRefreshState&) {},
         {{50000, "-"}, {50300, "+"}, {50400, "-"}, {50500, "-"}, {50600, "+"}, {50700, "+"}, {50800, "+"},
          {51000, "+"}, {51400, "+"}, {51500, "+"}, {51600, "+"}, {51700, "-"}, {51800, "+"}, {51900, "+"},
          {52000, "-"}, {52100, "+"}, {52400, "-"}, {52600, "+"}, {52700, "removed"}, {52900, "="}}},
        // Read-only access with an idle link: nothing that writes to the
        // controller or steps it.
        {"controller, read only",
         [](OnlineRefreshState& s) { s.access = 1; },
         {{50300, "+"}, {50600, "-"}, {50700, "-"}, {50900, "-"}, {51000, "-"}, {51100, "-"}, {51400, "-"},
          {51500, "-"}, {51600, "-"}, {51800, "-"}, {51900, "-"}, {52000, "-"}, {52100, "-"}, {52600, "-"},
          {50800, "+"}}},
        {"busy read-only link",
         [](OnlineRefreshState& s) {
             // Read-only access alone keeps 50800 at "+" in the row above. With the link not idle
             // as well, 50800 is expected to be "-", while 50300 stays "+" so that the user can
             // still leave online.
             s.access = 1;
             s.linkIdle = false;
         },
         {{50300, "+"}, {50800, "-"}, {50000, "-"}, {52100, "-"}}},
        {"library update", [](OnlineRefreshState& s) { s.libUpdate = true; }, {{50300, "-"}, {51800, "-"}}},
        {"no project tree", [](OnlineRefreshState& s) { s.treeRoot = false; }, {{50300, "-"}, {51800, "-"}}},
        {"library project", [](OnlineRefreshState& s) { s.projectType = 1; }, {{50300, "-"}, {52700, "removed"}}},
        {"no station", [](OnlineRefreshState& s) { s.station = false; }, {{50300, "="}, {51800, "="}}},
        {"read-only document",
         [](OnlineRefreshState& s) { s.readOnly = true; },
         {{51400, "-"}, {51800, "-"}, {52600, "-"}, {50800, "-"}, {50300, "+"}}},
        {"busy link steps",
         [](OnlineRefreshState& s) { s.busy = true; },
         {{50600, "-"}, {51000, "-"}, {50700, "+"}}},
        {"offline compiled",
         [](OnlineRefreshState& s) {
             // Both fields change because the baseline describes a project that is online.
             // compiled and downloaded stay true, which is the case where 50000 and 50300 are both
             // expected to be enabled.
             s.state = 0;
             s.projectOnline = false;
         },
         {{50000, "+"}, {50300, "+"}, {50400, "+"}, {50500, "+"}, {51700, "+"}, {52400, "+"}, {51800, "-"},
          {50600, "-"}}},
        {"simulation",
         [](OnlineRefreshState& s) {
             // The baseline's compiled flag stays true here. Compared with the controller row the
             // two mode commands swap: 50300 goes from "+" to "-" and 50400 from "-" to "+".
             s.state = 2;
             s.simuCompiled = true;
         },
         {{50000, "-"}, {50300, "-"}, {50400, "+"}, {50800, "+"}, {51600, "+"}, {52600, "-"}}},
        {"platform 3",
         [](OnlineRefreshState& s) {
             // Four fields change together, so a failure in this row does not tell which of them
             // is responsible. 52700 shows the contrast with the baseline: it is "removed" at
             // appVersion 4 and "+" here.
             s.appVersion = 3;
             s.olSwitchOK = true;
             s.qtwVarForce = true;
             s.targetForce = 0;
         },
         {{52700, "+"}, {52800, "-"}, {51400, "-"}, {51500, "-"}, {52000, "+"}, {52100, "+"}, {50600, "-"}}},
        {"platform 2",
         [](OnlineRefreshState& s) { s.appVersion = 2; },
         {{50400, "-"}, {51900, "-"}, {52100, "+"}, {52500, "+"}, {51600, "-"}}},
        {"not compiled", [](OnlineRefreshState& s) { s.compiled = false; }, {{50300, "+"}, {50000, "-"}}},
        {"not compiled offline",
         [](OnlineRefreshState& s) {
             // Clearing compiled alone leaves 50300 at "+" in the previous row, because state 4
             // must still allow going offline. Only together with state 0 is the command expected
             // to be "-".
             s.compiled = false;
             s.state = 0;
         },
         {{50300, "-"}}},
    };
    for (const RefreshRow& row : rows) {
        // Each row starts from a new baseline. With a shared state, access = 1 from the read-only
        // row would leak into the rows after it.
        OnlineRefreshState s = onlineController();
        row.change(s);
        for (const auto& e : row.expected)
            EXPECT_STREQ(stateOf(OnlineRefreshRule(e.first, s)), e.second) << row.name << " id " << e.first;
    }
}

TEST(MenuRules, OnlineRefreshTextsAndChecks)
{
    // Expected captions per state. States 3 and 4 turn the 50300 caption into its leaving form,
    // states 1 and 2 do so for 50400, and state 0 leaves both in their entering form.
    const struct {
        int state;
        const char* online;
        const char* simulation;
    } texts[] = {{0, "在线(&O)", "仿真(&U)"}, {1, "在线(&O)", "退出仿真(&U)"}, {2, "在线(&O)", "退出仿真(&U)"},
                 {3, "退出在线(&O)", "仿真(&U)"}, {4, "退出在线(&O)", "仿真(&U)"}};
    for (const auto& t : texts) {
        OnlineRefreshState s = onlineController();
        // Only state varies; projectOnline stays true even for state 0. The captions are therefore
        // expected to follow state and not that flag.
        s.state = t.state;
        // The text is dereferenced without a check, so the rule has to supply one for both ids in
        // all five states. fromUtf8 needs the literals to be UTF-8 bytes, so this file must keep
        // that encoding.
        EXPECT_EQ(*OnlineRefreshRule(50300, s).text, QString::fromUtf8(t.online)) << t.state;
        EXPECT_EQ(*OnlineRefreshRule(50400, s).text, QString::fromUtf8(t.simulation)) << t.state;
    }
    // From here one state is edited step by step, and each expectation depends on the assignments
    // before it.
    OnlineRefreshState s = onlineController();
    EXPECT_TRUE(*OnlineRefreshRule(50500, s).checked);
    s.debugMode = false;
    EXPECT_FALSE(*OnlineRefreshRule(50500, s).checked);
    EXPECT_FALSE(*vp::frame::BreakPointWindowRule(s));
    // Debug mode has to be on again before the next case, since the expectation just above shows
    // that the window is disabled without it.
    s.debugMode = true;
    s.compiled = false;
    // With compiled cleared, simuCompiled is enough to enable the breakpoint window, even though
    // state is still 4.
    s.simuCompiled = true;
    EXPECT_TRUE(*vp::frame::BreakPointWindowRule(s));
}

// The download command's own row decides the breakpoint window; a refresh
// that ends before that row leaves the window as it is.
TEST(MenuRules, TheBreakPointWindowFollowsOnlyTheDownloadRow)
{
    // The expected value has three outcomes, not two: "-" means the rule actively disables the
    // window, "=" means it returns no decision.
    const struct {
        const char* name;
        std::function<void(OnlineRefreshState&)> change;
        const char* window;  // "+" enabled, "-" disabled, "=" left alone
    } rows[] = {
        {"controller, debug mode", [](OnlineRefreshState&) {}, "+"},
        {"debug mode off", [](OnlineRefreshState& s) { s.debugMode = false; }, "-"},
        {"busy read-only link", [](OnlineRefreshState& s) { s.access = 1; s.linkIdle = false; }, "="},
        {"library update", [](OnlineRefreshState& s) { s.libUpdate = true; }, "="},
        {"no project tree", [](OnlineRefreshState& s) { s.treeRoot = false; }, "="},
        {"platform change", [](OnlineRefreshState& s) { s.platformChange = true; }, "="},
        {"library project", [](OnlineRefreshState& s) { s.projectType = 1; }, "="},
        {"no station", [](OnlineRefreshState& s) { s.station = false; }, "="},
    };
    for (const auto& row : rows) {
        OnlineRefreshState s = onlineController();
        row.change(s);
        // The optional is kept as it is, because an empty one and one holding false are different
        // results here.
        const std::optional<bool> window = OnlineRefreshRule(50000, s).breakPointWindow;
        // Presence is tested first; dereferencing an empty optional would be undefined behaviour.
        EXPECT_STREQ(!window ? "=" : *window ? "+" : "-", row.window) << row.name;
        // EXPECT_FALSE tests whether the optional holds a value, so a decision to disable the
        // window would fail here as well. 50300 must carry no decision in any row, including those
        // where 50000 does.
        EXPECT_FALSE(OnlineRefreshRule(50300, s).breakPointWindow) << row.name;
    }
}

// One call returns the changes for a whole set of commands plus flags for the caller. The event id
// names the command, and projectOnline tells the direction: 50300 with the flag set is the
// "online" row, without it the "offline" row.
TEST(MenuRules, SwitchOnlineMenusTable)
{
    using vp::frame::OnlineSwitchState;
    // projectOnline is not assigned, so rows with an empty change stand for the offline side of a
    // switch.
    OnlineSwitchState compiled;
    compiled.compiled = true;
    compiled.downloaded = true;
    compiled.debugChecked = true;
    compiled.workWinOpen = true;

    const struct {
        const char* name;
        int event;
        std::function<void(OnlineSwitchState&)> change;
        std::vector<std::pair<int, const char*>> expected;
        bool edited;
        // False only in the row without a station; the report events expect it to be true as well.
        bool closingSteps;
        bool refreshUndoRedo;
    } rows[] = {
        {"online", 50300, [](OnlineSwitchState& s) { s.projectOnline = true; },
         {{50000, "-"}, {50300, "+"}, {50400, "-"}, {30000, "-"}, {51400, "+"}, {52600, "+"}, {50500, "-"},
          {50800, "+"}, {52900, "-"}, {20300, "-"}, {vp::frame::kRecentMenuId, "-"}, {51200, "-"}},
         false, true, false},
        {"offline", 50300, [](OnlineSwitchState&) {},
         {{50000, "+"}, {50300, "+"}, {50400, "+"}, {30000, "+"}, {50100, "+"}, {51400, "-"}, {52600, "="},
          {50500, "+"}, {20800, "+"}, {20300, "="}, {vp::frame::kRecentMenuId, "+"}, {53100, "+"}, {50800, "="}},
         true, true, true},
        {"offline, not compiled", 50300, [](OnlineSwitchState& s) { s.compiled = false; },
         {{50000, "-"}, {50300, "-"}, {50100, "-"}, {53100, "="}}, true, true, true},
        {"offline library", 50300,
         [](OnlineSwitchState& s) { s.projectType = 1; },
         {{50000, "="}, {50300, "="}}, true, true, true},
        {"offline without station", 50300,
         [](OnlineSwitchState& s) {
             // Compare with the "offline" row: without a station 30000 and 50500 are left alone
             // instead of enabled, whereas 50000 and 50300 are still decided and turned off.
             s.station = false;
             s.compiled = false;
         },
         {{50000, "-"}, {50300, "-"}, {50400, "+"}, {30000, "="}, {50500, "="}}, true, false, false},
        {"simulation online", 50400, [](OnlineSwitchState& s) { s.projectOnline = true; },
         {{50300, "-"}, {50400, "+"}, {52600, "="}, {50500, "="}, {53100, "-"}, {51600, "+"}}, false, true, false},
        {"simulation offline", 50400, [](OnlineSwitchState&) {},
         {{50300, "+"}, {53100, "-"}, {50500, "+"}}, true, true, true},
        {"run report", 51200, [](OnlineSwitchState&) {}, {{51200, "-"}, {51300, "+"}, {53000, "+"}, {50300, "="}},
         false, true, false},
        {"stop report", 51300, [](OnlineSwitchState&) {}, {{51200, "+"}, {51300, "-"}, {53000, "-"}}, false, true,
         false},
    };
    for (const auto& row : rows) {
        OnlineSwitchState s = compiled;
        row.change(s);
        const vp::frame::OnlineSwitchResult r = vp::frame::SwitchOnlineMenusRule(row.event, s);
        for (const auto& e : row.expected)
            EXPECT_STREQ(stateOf(r.changes.value(e.first)), e.second) << row.name << " id " << e.first;
        EXPECT_EQ(r.edited, row.edited) << row.name;
        // Expected to be true for every row, which is why show has no column in the table.
        EXPECT_TRUE(r.show) << row.name;
        EXPECT_EQ(r.closingSteps, row.closingSteps) << row.name;
        EXPECT_EQ(r.refreshUndoRedo, row.refreshUndoRedo) << row.name;
    }
    // Leaving online compiled but not downloaded: the switch turns Online
    // on, the offline kind then off.
    OnlineSwitchState notDownloaded = compiled;
    notDownloaded.downloaded = false;
    EXPECT_STREQ(stateOf(vp::frame::SwitchOnlineMenusRule(50300, notDownloaded).changes.value(50300)), "+");
    // Only compiled is set here. The "offline" row of the access table, where downloaded is also
    // true, expects "+" for the same id and kind, so the download flag is what makes the
    // difference.
    vp::frame::OnlineAccessState kind0;
    kind0.compiled = true;
    EXPECT_STREQ(stateOf(vp::frame::SetOnlineAccessMenusRule(0, kind0).value(50300)), "-");
}

// Same scheme for the online kinds, with 0 for offline, 2 for the simulator and 4 for the
// controller. 51400 shows how they differ: "-" for 0, "=" for 2 and "+" for 4.
TEST(MenuRules, OnlineAccessMenusTable)
{
    using vp::frame::OnlineAccessState;
    OnlineAccessState base;
    base.compiled = true;
    base.downloaded = true;
    // debugChecked and debugMode are separate inputs. The simulator row that clears only
    // debugChecked turns 50600 off but leaves 51800 on.
    base.debugChecked = true;
    base.debugMode = true;
    const struct {
        const char* name;
        int kind;
        std::function<void(OnlineAccessState&)> change;
        std::vector<std::pair<int, const char*>> expected;
    } rows[] = {
        {"offline", 0, [](OnlineAccessState&) {},
         {{30000, "+"}, {50000, "+"}, {50300, "+"}, {53100, "+"}, {50100, "+"}, {51200, "-"}, {51400, "-"},
          {52100, "-"}, {50500, "+"}, {50600, "-"}, {50800, "+"}, {51800, "-"}, {40700, "-"}}},
        {"offline new", 0, [](OnlineAccessState& s) { s.isNew = true; }, {{50100, "-"}}},
        {"offline without station", 0,
         [](OnlineAccessState& s) { s.station = false; },
         {{50000, "-"}, {50300, "-"}, {50100, "+"}, {50800, "-"}}},
        {"offline library", 0, [](OnlineAccessState& s) { s.projectType = 1; }, {{50000, "="}}},
        {"controller", 4, [](OnlineAccessState&) {},
         {{30000, "="}, {50300, "+"}, {53100, "-"}, {51400, "+"}, {52600, "+"}, {52100, "+"}, {50500, "-"},
          {50600, "+"}, {50700, "+"}, {51800, "+"}, {51900, "+"}, {52000, "+"}, {52900, "+"}, {50800, "+"}}},
        {"controller read only", 4,
         [](OnlineAccessState& s) { s.access = 1; },
         {{51400, "-"}, {51500, "-"}, {51600, "-"}, {52600, "-"}, {52100, "-"}, {50600, "-"}, {51000, "-"},
          {50900, "-"}, {51100, "-"}, {50700, "-"}, {51800, "-"}, {51900, "-"}, {52000, "-"}, {52900, "-"},
          {50300, "+"}}},
        {"simulator", 2, [](OnlineAccessState&) {}, {{51400, "="}, {52600, "="}, {51800, "+"}, {50600, "+"}}},
        {"simulator, debug off", 2,
         [](OnlineAccessState& s) { s.debugChecked = false; },
         {{50600, "-"}, {50700, "-"}, {50800, "-"}, {51800, "+"}, {52900, "-"}}},
    };
    for (const auto& row : rows) {
        OnlineAccessState s = base;
        row.change(s);
        const vp::frame::ActionChanges changes = vp::frame::SetOnlineAccessMenusRule(row.kind, s);
        for (const auto& e : row.expected)
            EXPECT_STREQ(stateOf(changes.value(e.first)), e.second) << row.name << " id " << e.first;
    }
    // Call stack: unchecked offline, checked with debugging online; Debug
    // follows the station's mode whenever there is a station.
    OnlineAccessState s = base;
    EXPECT_FALSE(*vp::frame::SetOnlineAccessMenusRule(0, s).value(52900).checked);
    EXPECT_TRUE(*vp::frame::SetOnlineAccessMenusRule(4, s).value(52900).checked);
    // Read-only access clears the mark even though debugging is still on. The value stays set for
    // the checks that follow.
    s.access = 1;
    EXPECT_FALSE(*vp::frame::SetOnlineAccessMenusRule(4, s).value(52900).checked);
    // debugChecked is still true at this point, so the unchecked result shows that the mark comes
    // from debugMode.
    s.debugMode = false;
    EXPECT_FALSE(*vp::frame::SetOnlineAccessMenusRule(2, s).value(50500).checked);
    s.station = false;
    // Without a station the rule must leave the mark undecided. has_value is asked because there
    // is no value to dereference.
    EXPECT_FALSE(vp::frame::SetOnlineAccessMenusRule(2, s).value(50500).checked.has_value());
}
