// The knot history list: recording and refreshing, the back and forward
// walk with the buttons' flags, dropping the forward entries and their
// copies of the link, "delete last", the view values, and the panel's hooks.
#include "knot/history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/output_capture.h"
#include "tests/support/test_drawing.h"
#include "tests/support/test_links.h"

#include "knot/arena.h"
#include "knot/memory.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/timed.h"

namespace {

double fake_now = 0;
double fake_clock()
{
    return fake_now;
}

// What the hooks were last told.
int back_button = -1, forward_button = -1;
// These two gather every call since SetUp in order, while the button flags keep just the last one.
std::vector<int> idle_modes;
std::vector<std::pair<uint32_t, uint32_t>> pages_selected;
// Tests set this pair before saving; give_page hands it to the history as the page now shown.
uint32_t page_now = 0, subpage_now = 0;

void record_buttons(int back, int forward)
{
    back_button = back;
    forward_button = forward;
}
void record_idle(int mode)
{
    idle_modes.push_back(mode);
}
void record_page(uint32_t panel, uint32_t subpanel)
{
    pages_selected.emplace_back(panel, subpanel);
}
void give_page(uint32_t* panel, uint32_t* subpanel)
{
    *panel = page_now;
    *subpanel = subpage_now;
}

// The hooks as the library leaves them, put back after each test.
const auto default_buttons = history_buttons_hook;
const auto default_idle = history_idle_function_hook;
const auto default_select = history_select_panel_hook;
const auto default_state = history_panel_state_hook;

// Starts each test with an empty list, empty memory and the time at 100, and undoes the changes to
// parameters and hooks afterwards.
class HistoryTest : public testing::Test {
protected:
    void SetUp() override
    {
        start_batch_link();
        memory_clear();
        fake_now = 100;
        history_clock = fake_clock;
        history_buttons_hook = record_buttons;
        history_idle_function_hook = record_idle;
        history_select_panel_hook = record_page;
        history_panel_state_hook = give_page;
        // -1 is neither of the values the tests expect from the hook, 0 and 1, so a flag that was
        // never sent cannot pass for one.
        back_button = forward_button = -1;
        idle_modes.clear();
        pages_selected.clear();
        page_now = subpage_now = 0;
        // Needed for each test: the one on the panel page and view ends with recording switched
        // off, and a test run after it would otherwise record nothing.
        history_enabled = 1;
        // The tests count on the first entry having serial 0.
        history_clear();
    }

    void TearDown() override
    {
        // Comes before the hooks are put back, so clearing can reach only the recorders.
        history_clear();
        memory_clear();
        nbeads = ncomps = 0;
        history_clock = get_time;
        history_buttons_hook = default_buttons;
        history_idle_function_hook = default_idle;
        history_select_panel_hook = default_select;
        history_panel_state_hook = default_state;
        // Undoes the scale and the shifts that tests set or that a retrieved entry brought back.
        set_parameter_defaults();
    }

};

// The serials from the oldest entry on.
std::vector<int> serials()
{
    std::vector<int> out;
    for (const HistoryEntry* e = history_oldest(); e; e = e->next)
        out.push_back(e->serial);
    return out;
}

// Gives -1 for no entry. Serials start at 0, so it can't be mistaken for one, and the tables can
// write "none" as a number.
int serial_of(const HistoryEntry* e)
{
    return e ? e->serial : -1;
}

// Runs a function without arguments, such as history_back itself, and returns what it printed.
// Some callers ignore the result and only want a replayed command's output kept out of the test
// log.
std::string captured(void (*action)())
{
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

// A square link of the given side: its first bead's x tells links apart.
void make_square(double side)
{
    make_square_link(side);
}

// Only the newest entry is compared: repeating its text moves its time from 100 to 105 and adds
// nothing, while the same text further back gets a new serial.
TEST_F(HistoryTest, RecordingAppendsAndTheSameCommandOnlyRefreshesTheNewest)
{
    history_save_command("scale = 1");
    fake_now = 105;
    history_save_command("scale = 1");  // refreshed
    EXPECT_EQ(serials(), (std::vector<int>{0}));
    EXPECT_DOUBLE_EQ(history_newest()->time, 105);
    history_save_command("scale = 2");
    history_save_command("scale = 1");  // not the newest: a new entry
    EXPECT_EQ(serials(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(history_current(), history_newest());
    EXPECT_EQ(serial_of(history_back_entry()), 1);
    EXPECT_EQ(history_forward_entry(), nullptr);
    EXPECT_EQ(back_button, 1);
    EXPECT_EQ(forward_button, 0);

    // A knot entry after a command of the same text is still new.
    make_square(2);
    // The newest entry, serial 2, already has this text and is only refreshed. The knot then takes
    // serial 3, hence "history3", and the same command after it becomes 4.
    history_save_command("scale = 1");
    ASSERT_EQ(history_save_knot(), 1);
    history_save_command("scale = 1");
    EXPECT_EQ(serials(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(history_newest()->kind, HISTORY_COMMAND);
    EXPECT_STREQ(history_newest()->prev->text, "history3");
}

TEST_F(HistoryTest, EntriesKeepThePanelPageAndTheViewOfTheirMoment)
{
    page_now = 7;
    subpage_now = 2;
    params.scale = 0.5;
    params.trx = 1;
    params.try_ = -1;
    history_save_command("echo a");
    page_now = 3;
    subpage_now = 0;
    params.scale = 2;
    params.trx = params.try_ = 0;
    history_save_command("echo b");

    // Going back runs "echo a" again, so its output is caught here and thrown away.
    testing::internal::CaptureStdout();
    history_back();
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(pages_selected.size(), 1u);
    EXPECT_EQ(pages_selected[0], (std::pair<uint32_t, uint32_t>{7, 2}));
    EXPECT_DOUBLE_EQ(params.scale, 0.5);
    EXPECT_DOUBLE_EQ(params.trx, 1);
    EXPECT_DOUBLE_EQ(params.try_, -1);
    EXPECT_TRUE(idle_modes.empty());  // only knot entries reset the interaction mode

    // "update" writes the view of now into the current entry, not while disabled.
    params.scale = 3;
    history_update_view();
    EXPECT_DOUBLE_EQ(history_current()->scale, 3);
    history_enabled = 0;
    params.scale = 4;
    history_update_view();
    EXPECT_DOUBLE_EQ(history_current()->scale, 3);
}

// Saving leaves the newest entry, serial 3, as the current one. The steps go down to 0 and up
// again, checking after each move the current entry, both neighbours and both buttons.
TEST_F(HistoryTest, BackAndForwardWalkTheListAndTheButtonsFollow)
{
    for (const char* c : {"echo 0", "echo 1", "echo 2", "echo 3"})
        history_save_command(c);
    struct Step {
        void (*move)();
        int current, back, forward;
    };
    const Step steps[] = {
        {history_back, 2, 1, 3},
        {history_back, 1, 0, 2},
        {history_back, 0, -1, 1},
        {history_forward, 1, 0, 2},
        {history_forward, 2, 1, 3},
        {history_forward, 3, 2, -1},
    };
    for (const Step& s : steps) {
        captured(s.move);
        EXPECT_EQ(serial_of(history_current()), s.current);
        EXPECT_EQ(serial_of(history_back_entry()), s.back);
        EXPECT_EQ(serial_of(history_forward_entry()), s.forward);
        // A neighbour of -1 makes the comparison false, so the button must have been told 0
        // exactly where there is nowhere to go.
        EXPECT_EQ(back_button, s.back >= 0);
        EXPECT_EQ(forward_button, s.forward >= 0);
    }
    // A move past either end prints a message and leaves the current entry alone: three steps back
    // from here still arrive at serial 0, and the fourth is refused.
    EXPECT_EQ(captured(history_forward), " *** NULL pointer found in history_forward()!!\n");
    captured(history_back);
    captured(history_back);
    captured(history_back);
    EXPECT_EQ(captured(history_back), " *** NULL pointer found in history_back()!!\n");
    EXPECT_EQ(serial_of(history_current()), 0);
}

// Four knots take serials 0 to 3 and two steps back make 1 current. The new command removes 2 and
// 3 along with their stored links, yet gets serial 4, as numbers of dropped entries are not given
// out again.
TEST_F(HistoryTest, RecordingAfterGoingBackDropsTheNewerEntriesAndTheirLinks)
{
    for (double side : {1.0, 2.0, 3.0, 4.0}) {
        make_square(side);
        ASSERT_EQ(history_save_knot(), 1);
    }
    captured(history_back);
    captured(history_back);
    EXPECT_EQ(serial_of(history_current()), 1);
    // One 0 for each of the two knots retrieved on the way back.
    EXPECT_EQ(idle_modes, (std::vector<int>{0, 0}));
    history_save_command("echo new");
    EXPECT_EQ(serials(), (std::vector<int>{0, 1, 4}));
    EXPECT_EQ(forward_button, 0);
    EXPECT_EQ(back_button, 1);
    EXPECT_NE(find_memory_slot("history1"), nullptr);
    EXPECT_EQ(find_memory_slot("history2"), nullptr);
    EXPECT_EQ(find_memory_slot("history3"), nullptr);
}

// Knots, unlike commands, are not merged when they repeat: a hundred saves of the same 20-bead
// link give a hundred entries, up to serial 100. The 12 beads of the first must still come back
// from its own slot.
TEST_F(HistoryTest, AKnotEntryRestoresItsOwnLinkWhateverCameAfter)
{
    make_closed_link({circle_beads(12, 1)});
    ASSERT_EQ(history_save_knot(), 1);
    make_closed_link({circle_beads(20, 3)});
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(history_save_knot(), 1);
    EXPECT_STREQ(history_newest()->text, "history100");
    testing::internal::CaptureStdout();
    retrieve_history(history_entry_with_serial(0));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(nbeads, 12);
    EXPECT_DOUBLE_EQ(beads[0].x, 1);
    EXPECT_EQ(history_current(), history_oldest());
}

// Removes a knot, a command and a knot from the newest end. After each deletion the entry before
// it becomes current, and the last one leaves no current entry and the back button off.
TEST_F(HistoryTest, DeleteLastDropsTheNewestAndItsLink)
{
    make_square(1);
    history_save_knot();
    history_save_command("echo a");
    history_save_knot();
    history_delete_last();
    EXPECT_EQ(serials(), (std::vector<int>{0, 1}));
    EXPECT_EQ(find_memory_slot("history2"), nullptr);
    EXPECT_EQ(serial_of(history_current()), 1);
    EXPECT_EQ(serial_of(history_back_entry()), 0);
    EXPECT_EQ(history_forward_entry(), nullptr);
    history_delete_last();
    history_delete_last();
    EXPECT_EQ(history_entry_count(), 0);
    EXPECT_EQ(history_current(), nullptr);
    EXPECT_EQ(find_memory_slot("history0"), nullptr);
    EXPECT_EQ(back_button, 0);
    history_delete_last();  // nothing left: nothing happens
    EXPECT_EQ(history_entry_count(), 0);
    // Serials go on counting.
    history_save_command("echo b");
    EXPECT_EQ(serials(), (std::vector<int>{3}));
}

// Tries each condition alone: first a link with recording off, then recording on with no link. The
// serial staying 0 shows that a refused save uses up no number.
TEST_F(HistoryTest, NothingIsRecordedWhileDisabledOrWithoutALink)
{
    history_enabled = 0;
    history_save_command("echo a");
    make_square(1);
    EXPECT_EQ(history_save_knot(), 0);
    EXPECT_EQ(history_entry_count(), 0);
    EXPECT_EQ(find_memory_slot("history0"), nullptr);
    history_enabled = 1;
    nbeads = ncomps = 0;
    EXPECT_EQ(history_save_knot(), 0);
    EXPECT_EQ(history_entry_count(), 0);
    EXPECT_EQ(history_serial, 0);
}

TEST_F(HistoryTest, RetrievalRefusesRecordingAndRetrievingAgain)
{
    // Set by hand to stand for a retrieval under way, as when a replayed command tries to record
    // itself.
    retrieving_history = 1;
    testing::internal::CaptureStdout();
    history_save_command("echo a");
    make_square(1);
    int stored = history_save_knot();
    std::string printed = testing::internal::GetCapturedStdout();
    retrieving_history = 0;
    EXPECT_EQ(stored, 0);
    EXPECT_EQ(history_entry_count(), 0);
    EXPECT_EQ(find_memory_slot("history0"), nullptr);
    const std::string refusal =
        " *** \n\n *** Attempt to save to history whilst retrieving history!\n\n";
    // Twice, once for the command and once for the knot.
    EXPECT_EQ(printed, refusal + refusal);

    // Saved while the flag is down, so that there is an entry whose retrieval can be refused.
    history_save_command("echo a");
    retrieving_history = 1;
    testing::internal::CaptureStdout();
    retrieve_history(history_newest());
    printed = testing::internal::GetCapturedStdout();
    retrieving_history = 0;
    EXPECT_EQ(printed,
              " *** \n\n *** Attempt to retrieve history whilst already retrieving history!\n\n");

    testing::internal::CaptureStdout();
    retrieve_history(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              " *** NULL pointer found in retrieve_history()!!\n");
}

// Each save or move prints the serials of the neighbours, -1 for none. On the way back the
// replayed command prints its "a" before the hops line, so the expected text also fixes that
// order.
TEST_F(HistoryTest, DebugTracesTheHops)
{
    params.Debug = 1;
    testing::internal::CaptureStdout();
    history_save_command("echo a");
    history_save_command("echo b");
    history_back();
    params.Debug = 0;
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "back_hop: -1, forward_hop: -1\n"
              "back_hop: 0, forward_hop: -1\n"
              "a\n"
              "back_hop: -1, forward_hop: 1\n");
}

}  // namespace
