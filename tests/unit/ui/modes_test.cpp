// The interaction-mode switch without windows: each mode record installs
// its callbacks, leaves the others as they were, runs the old mode's leave
// hook and its own entry in order; unfilled modes install the common part
// only; the clean-up requests of modes 17, 18 and 20; the normal mode's keys,
// mouse and idle command.
#include "ui/modes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/hooks.h"
#include "render/trackball.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/strings.h"
#include "runtime/window_table.h"
#include "ui/keys.h"
#include "ui/windows.h"

namespace {

// Shared log of the recording callbacks and hooks below. The tests compare the whole sequence, so
// both a missing call and an extra or misplaced one fail.
std::vector<std::string> calls;

// Recording callbacks, one set per mode under test.
template <int M>
struct Recording {
    // The mode number in front tells records apart in the shared log: for M = 2, the idle callback
    // logs "2 idle". Each M also has its own static functions, so the tests can tell two modes'
    // callbacks apart by address.
    static std::string name(const char* what) { return std::to_string(M) + " " + what; }
    static void idle() { calls.push_back(name("idle")); }
    static void display() { calls.push_back(name("display")); }
    static void reshape(int w, int h)
    {
        calls.push_back(name("reshape ") + std::to_string(w) + " " + std::to_string(h));
    }
    static void mouse(int, int, int, int) { calls.push_back(name("mouse")); }
    static void motion(int, int) { calls.push_back(name("motion")); }
    static void passive(int, int) { calls.push_back(name("passive")); }
    static void key(unsigned char, int, int) { calls.push_back(name("key")); }
    static void key_up(unsigned char, int, int) { calls.push_back(name("key up")); }
    static void special(int, int, int) { calls.push_back(name("special")); }
    static void special_up(int, int, int) { calls.push_back(name("special up")); }
    static void enter() { calls.push_back(name("enter")); }
    static void leave() { calls.push_back(name("leave")); }

    // Fills in the ten callbacks and both hooks whatever the mask says. The slots argument alone
    // decides which callbacks a switch may install, so a test can give a partial mask and see that
    // the rest of the record is ignored.
    static InteractionModeRecord record(unsigned slots)
    {
        InteractionModeRecord r;
        r.slots = slots;
        // Initialised by position, so this order has to match the member order of ViewCallbacks.
        r.callbacks = {idle, display, reshape, mouse, motion, passive, key, key_up, special, special_up};
        r.enter = enter;
        r.leave = leave;
        return r;
    }
};

constexpr unsigned ALL_SLOTS = SLOT_IDLE | SLOT_DISPLAY | SLOT_RESHAPE | SLOT_MOUSE | SLOT_MOTION |
                               SLOT_PASSIVE_MOTION | SLOT_KEYBOARD | SLOT_KEYBOARD_UP | SLOT_SPECIAL |
                               SLOT_SPECIAL_UP;

class Modes : public testing::Test {
protected:
    // The order matters: records and request flags are emptied before the switch to mode 0, so
    // that no leave hook or clean-up left by an earlier test runs, and the log is cleared last, so
    // that a test sees its own calls only.
    void SetUp() override
    {
        graphics_enabled = 0;
        params.v_dist = 10;  // the default look-at needs an eye off the centre
        clear_mode_records();
        clear_idle_command();
        passive_motion_installed = reshape_on_mode_change = lookat_on_mode_change = 0;
        set_idle_function(MODE_NORMAL);
        calls.clear();
    }
    void TearDown() override
    {
        clear_mode_records();
        clear_idle_command();
        passive_motion_installed = reshape_on_mode_change = lookat_on_mode_change = 0;
        set_idle_function(MODE_NORMAL);
        // Comes after clear_mode_records, which would otherwise wipe what this fills in again for
        // the tests that follow.
        install_hooks();  // the relaxing modes as start-up fills them
    }
};

// Calls every callback the view has now, in slot order.
std::vector<std::string> run_view_callbacks()
{
    // Clearing first drops what the switch itself logged, so a test that cares about enter and
    // leave has to look at calls before calling this. Display, reshape and keyboard are not run
    // here; tests compare those by address. A removed (null) callback is skipped and so leaves a
    // gap in the returned list.
    calls.clear();
    const ViewCallbacks& c = view_callbacks();
    if (c.idle) c.idle();
    if (c.mouse) c.mouse(0, 0, 0, 0);
    if (c.motion) c.motion(0, 0);
    if (c.passive_motion) c.passive_motion(0, 0);
    if (c.keyboard_up) c.keyboard_up('x', 0, 0);
    if (c.special) c.special(0x70, 0, 0);
    if (c.special_up) c.special_up(0, 0, 0);
    return calls;
}

TEST_F(Modes, AFilledModeInstallsItsSlotsThenEnters)
{
    // Display and reshape are the common part's; the record's come after it.
    set_mode_record(MODE_SKETCH, Recording<2>::record(ALL_SLOTS));
    set_idle_function(MODE_SKETCH);
    EXPECT_EQ(interaction_mode, MODE_SKETCH);
    // The switch must not run the new callbacks, only the entry. No leave shows up either, because
    // SetUp left the view in mode 0 with no record.
    EXPECT_EQ(calls, std::vector<std::string>{"2 enter"});
    EXPECT_EQ(view_callbacks().display, Recording<2>::display);
    EXPECT_EQ(view_callbacks().reshape, Recording<2>::reshape);
    EXPECT_EQ(view_callbacks().keyboard, Recording<2>::key);
    EXPECT_EQ(run_view_callbacks(), (std::vector<std::string>{"2 idle", "2 mouse", "2 motion",
                                                              "2 passive", "2 key up", "2 special",
                                                              "2 special up"}));
}

// A slot has three outcomes: bit clear keeps the callback already installed, bit set with a
// function replaces it, and bit set with null removes it.
TEST_F(Modes, UnsetSlotsKeepWhatTheyHadAndNullSlotsRemove)
{
    set_mode_record(MODE_SKETCH, Recording<2>::record(ALL_SLOTS));
    InteractionModeRecord partial = Recording<4>::record(SLOT_IDLE | SLOT_MOUSE | SLOT_SPECIAL);
    partial.callbacks.special = nullptr;  // "none": removed
    set_mode_record(MODE_TANGLE_CALCULATOR, partial);
    set_idle_function(MODE_SKETCH);
    set_idle_function(MODE_TANGLE_CALCULATOR);
    // Idle and mouse come from mode 4. Special was set to null, so "2 special" is missing, and the
    // other four are still mode 2's because mode 4's mask leaves out their bits.
    EXPECT_EQ(run_view_callbacks(), (std::vector<std::string>{"4 idle", "4 mouse", "2 motion",
                                                              "2 passive", "2 key up",
                                                              "2 special up"}));
}

TEST_F(Modes, LeaveHooksAndEntriesRunInOrder)
{
    set_mode_record(MODE_SKETCH, Recording<2>::record(SLOT_MOUSE));
    set_mode_record(MODE_TANGLE_CALCULATOR, Recording<4>::record(SLOT_MOUSE));
    // Traced step by step: the first switch enters 2, the second enters 2 again without leaving
    // it, the third leaves 2 and enters 4, the edit page only leaves 4, the fifth enters 2, and
    // mode 0 leaves 2. That makes the seven entries expected below.
    for (int mode : {MODE_SKETCH, MODE_SKETCH, MODE_TANGLE_CALCULATOR, MODE_EDIT_PAGE, MODE_SKETCH,
                     MODE_NORMAL})
        set_idle_function(mode);
    // The same mode again is no leaving; an unfilled mode has no hooks.
    EXPECT_EQ(calls, (std::vector<std::string>{"2 enter", "2 enter", "2 leave", "4 enter",
                                               "4 leave", "2 enter", "2 leave"}));
}

TEST_F(Modes, UnfilledModesStoreTheNumberAndInstallTheCommonPartOnly)
{
    set_mode_record(MODE_SKETCH, Recording<2>::record(ALL_SLOTS));
    set_idle_function(MODE_SKETCH);
    // 25, 99 and -3 stand for numbers with no record. They must still be stored in
    // interaction_mode, although set_mode_record refuses 99 and -1 at the end of the test.
    for (int mode : {MODE_EDIT_PAGE, MODE_SPIN_DISPLAY, 25, 99, -3}) {
        set_idle_function(mode);
        EXPECT_EQ(interaction_mode, mode);
        // Mode 2 had put in its own reshape, so finding view_window_reshape here shows that the
        // common part was installed again. The other callbacks stay mode 2's through each of the
        // five switches.
        EXPECT_EQ(view_callbacks().reshape, view_window_reshape) << mode;
        EXPECT_EQ(run_view_callbacks(), (std::vector<std::string>{"2 idle", "2 mouse", "2 motion",
                                                                  "2 passive", "2 key up",
                                                                  "2 special", "2 special up"}))
            << mode;
    }
    EXPECT_FALSE(set_mode_record(99, Recording<2>::record(ALL_SLOTS)));
    EXPECT_FALSE(set_mode_record(-1, Recording<2>::record(ALL_SLOTS)));
}

TEST_F(Modes, TheNormalModeRestoresTheViewKeysAndMouse)
{
    set_mode_record(MODE_SKETCH, Recording<2>::record(ALL_SLOTS));
    set_idle_function(MODE_SKETCH);
    set_idle_function(MODE_NORMAL);
    const ViewCallbacks& c = view_callbacks();
    EXPECT_EQ(c.mouse, trackmouse_mouse);
    EXPECT_EQ(c.motion, trackmouse_motion);
    EXPECT_EQ(c.keyboard, view_key_down);
    EXPECT_EQ(c.keyboard_up, view_key_up);
    EXPECT_EQ(c.special, special_key_handler);
    EXPECT_EQ(c.idle, nullptr) << "no idle command, no idle callback";
    EXPECT_EQ(idle_callback, nullptr);
    EXPECT_EQ(c.passive_motion, Recording<2>::passive) << "mode 2 asked for no clean-up";

    // The mode is already 0, so this also shows that switching to the same mode looks at the idle
    // command afresh. The command is not run here; only the installed pointer is compared.
    set_string(&idle_command, "%nothing");
    set_idle_function(MODE_NORMAL);
    EXPECT_EQ(view_callbacks().idle, run_idle_command);
    EXPECT_EQ(idle_callback, run_idle_command);
}

TEST_F(Modes, CleanUpRequestsOfModesSeventeenEighteenAndTwenty)
{
    // The three modes share one recording set, so the log says "17" for each of them, even while
    // mode 20 is active.
    for (int mode : {MODE_CELTIC_EDITOR, MODE_TANGLE_SOLVER, MODE_DISTANCE_GRAPH})
        set_mode_record(mode, Recording<17>::record(ALL_SLOTS));

    // 20's reshape runs once at once with (0, 0); the next switch re-applies
    // the view's reshape and the look-at, and clears both requests.
    set_idle_function(MODE_DISTANCE_GRAPH);
    // The reshape call has to come before the entry, and its zero sizes show that it is made by
    // the switch and not by a window event.
    EXPECT_EQ(calls, (std::vector<std::string>{"17 reshape 0 0", "17 enter"}));
    EXPECT_TRUE(reshape_on_mode_change);
    EXPECT_TRUE(lookat_on_mode_change);
    EXPECT_TRUE(passive_motion_installed);
    // The edit page has no record, so the clearing of both requests is the work of the switch
    // itself and needs nothing from the new mode.
    set_idle_function(MODE_EDIT_PAGE);
    EXPECT_FALSE(reshape_on_mode_change);
    EXPECT_FALSE(lookat_on_mode_change);
    EXPECT_TRUE(passive_motion_installed) << "only mode 0 removes the passive motion";

    // Unlike mode 20, these two ask only for the passive motion to be removed. Each round starts
    // from mode 0, so the flag seen after the switch was raised by this mode and not left over
    // from the one before.
    for (int mode : {MODE_CELTIC_EDITOR, MODE_TANGLE_SOLVER}) {
        set_idle_function(MODE_NORMAL);
        EXPECT_FALSE(passive_motion_installed);
        set_idle_function(mode);
        EXPECT_TRUE(passive_motion_installed) << mode;
        EXPECT_FALSE(reshape_on_mode_change) << mode;
        EXPECT_FALSE(lookat_on_mode_change) << mode;
        set_idle_function(MODE_RELAXING);
        EXPECT_EQ(view_callbacks().passive_motion, Recording<17>::passive)
            << mode << ": kept until mode 0";
        set_idle_function(MODE_NORMAL);
        EXPECT_EQ(view_callbacks().passive_motion, nullptr) << mode;
        EXPECT_FALSE(passive_motion_installed) << mode;
    }
}

TEST_F(Modes, TheRelaxingModesRunTheRelaxationsIdleSteps)
{
    // SetUp emptied the records, so the relaxing modes have to be filled again before they can be
    // entered.
    install_hooks();
    set_idle_function(MODE_RELAXING);
    // Taken as a copy, since the next switches change the view's callbacks and the two sets are
    // compared afterwards.
    const ViewCallbacks relaxing = view_callbacks();
    set_idle_function(MODE_PACED_RELAXING);
    const ViewCallbacks paced = view_callbacks();
    set_idle_function(MODE_NORMAL);
    EXPECT_NE(relaxing.idle, nullptr);
    EXPECT_NE(paced.idle, nullptr);
    EXPECT_NE(relaxing.idle, paced.idle);
    EXPECT_EQ(relaxing.mouse, trackmouse_mouse);
    EXPECT_EQ(paced.motion, trackmouse_motion);
    EXPECT_EQ(relaxing.keyboard, view_key_down) << "the keys stay as mode 0 left them";
}

TEST_F(Modes, TheIdleCommandRunsOnACopy)
{
    params.tinc = 0;
    set_string(&idle_command, "tinc+=1");
    run_idle_command();
    // A second run adds another 1, which shows that the first one left idle_command usable. After
    // the command is cleared, a further run must change nothing, so tinc stays at 2.
    run_idle_command();
    EXPECT_DOUBLE_EQ(params.tinc, 2);
    EXPECT_STREQ(idle_command_copy, "tinc+=1");
    clear_idle_command();
    run_idle_command();
    EXPECT_DOUBLE_EQ(params.tinc, 2);
}

}  // namespace
