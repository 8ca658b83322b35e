// The knot memory and undo: storing and the least-recently-used choice of
// slots, restoring and appending, the listings, the undo ring and its wrap,
// redo, the quick-repeat rule, and the name forms of load and save.
#include "knot/memory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/output_capture.h"

#include "knot/arena.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/program.h"
#include "runtime/strings.h"
#include "runtime/timed.h"
#include "ui/console.h"

namespace {

// Only moves forward, across tests too: the last `undo` is remembered.
double fake_now = 1000;
// Stands in for the real clock through memory_clock. Tests move fake_now by hand, which makes ages
// and pauses between undo commands exact without any waiting.
double fake_clock()
{
    return fake_now;
}

// Slots, undo counters, the link and the clock are globals, so each test starts from an empty
// memory and an empty link, with a time that no earlier test has used.
class MemoryTest : public testing::Test {
protected:
    void SetUp() override
    {
        graphics_enabled = 0;
        exhibit_mode = 0;
        set_parameter_defaults();
        params.verbose = 0;
        masses_on = 0;
        fake_now += 100;  // well past any earlier undo
        // Installed before anything is stored, so that no slot carries a stamp from the real
        // clock, which would make nonsense of the ages computed from fake_now.
        memory_clock = fake_clock;
        init_knot_arena();
        memory_clear();
        nbeads = ncomps = 0;
        set_string(&link_name, nullptr);
    }

    void TearDown() override
    {
        memory_clear();
        nbeads = ncomps = 0;
        masses_on = 0;
        set_string(&link_name, nullptr);
        // The quiet switch is turned back on by the lookup that uses it. A test that stops before
        // that lookup would otherwise silence a message in the next one.
        complain_on_failure = 1;
        memory_clock = get_time;
        set_parameter_defaults();
    }
};

// Replaces the link by one component of n beads whose bead i lies at
// (tag, i, 0): the tag tells stored links apart.
void make_link(int n, double tag, int closed = 1)
{
    nbeads = ncomps = 0;
    for (int i = 0; i < n; ++i)
        beads[i] = Vector{tag, (double)i, 0};
    comps[0].first = 0;
    comps[0].last = n - 1;
    comps[0].closed = closed;
    // A fixed value, so that a component given a radius of 0.25 can be recognised after it has
    // been stored and restored.
    comps[0].radius = 0.9;
    nbeads = n;
    ncomps = 1;
    relink_components();
}

// Adds a component of n beads at (tag, i, 1).
void add_to_link(int n, double tag)
{
    // The beads go in above the current count and the range is taken from the old nbeads, so both
    // counts rise last: with 3 beads present and n = 2 the new range is 3 to 4. The component is
    // open and its radius is not set.
    for (int i = 0; i < n; ++i)
        beads[nbeads + i] = Vector{tag, (double)i, 1};
    comps[ncomps].first = nbeads;
    comps[ncomps].last = nbeads + n - 1;
    comps[ncomps].closed = 0;
    nbeads += n;
    ncomps += 1;
    relink_components();
}

// Tags start at 0, so -1 can't be mistaken for a stored link when there are no beads.
double link_tag()
{
    return nbeads > 0 ? beads[0].x : -1;
}

// Goes through the command line, so the words and numbers after "undo" are parsed as they are for
// a user.
std::string run(const char* line)
{
    return printed_by_line(line);
}

// Returns the printed text and hands the result out through the optional pointer. The framework
// allows one stdout capture at a time, so this must not be called while another is open.
std::string load(const char* name, int mode, int* result = nullptr)
{
    testing::internal::CaptureStdout();
    int r = memory_load(name, mode);
    if (result)
        *result = r;
    return testing::internal::GetCapturedStdout();
}

// ---- storing ----

TEST_F(MemoryTest, SaveRefusesAnEmptyLinkAndAnEmptyName)
{
    struct Case {
        int beads;
        const char* name;
        int result;
        const char* output;
    };
    // The empty link is refused first and silently, even when the name is bad too. A null name is
    // treated like an empty one.
    const Case cases[] = {
        {0, "a", 0, ""},
        {0, "", 0, ""},
        {3, "", 0, " *** Bad file name.\n"},
        {3, nullptr, 0, " *** Bad file name.\n"},
        {3, "a", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.beads << " beads, name " << (c.name ? c.name : "none"));
        // Without this a slot "a" stored by one case would be found in the next and spoil the
        // check for it.
        memory_clear();
        if (c.beads)
            make_link(c.beads, 1);
        else
            nbeads = ncomps = 0;
        testing::internal::CaptureStdout();
        int result = memory_save(c.name);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(find_memory_slot("a") != nullptr, c.result == 1 && c.name && c.name[0] == 'a');
    }
}

TEST_F(MemoryTest, InternalNamesAreTheUndoRedoDotAndHistoryOnes)
{
    struct Case {
        const char* name;
        int internal;
    };
    // "undo" and "history" count as prefixes, so "undoX" is internal, while "redo" must be the
    // whole name and "redo2" is an ordinary one. A dot counts in first place alone, and the
    // comparison is sensitive to letter case.
    const Case cases[] = {
        {"undo00", 1},   {"undoX", 1},    {"undo", 1},   {"und", 0},     {"redo", 1},
        {"redo2", 0},    {"Redo", 0},     {".alloc", 1}, {".", 1},       {"a.b", 0},
        {"history7", 1}, {"historyx", 1}, {"histor", 0}, {"Undo01", 0},  {"knot", 0},
    };
    // One link serves all the names, since the name alone decides the flag. The list is far
    // shorter than the table of slots, so no entry is pushed out before it is looked up.
    make_link(3, 1);
    for (const Case& c : cases) {
        ASSERT_EQ(memory_save(c.name), 1) << c.name;
        const KnotMemorySlot* slot = find_memory_slot(c.name);
        ASSERT_NE(slot, nullptr) << c.name;
        EXPECT_EQ(slot->internal, c.internal) << c.name;
    }
}

TEST_F(MemoryTest, TheLeastRecentlyUsedSlotIsReplaced)
{
    struct Case {
        const char* what;
        int restored;    // slot restored before the last store, -1 for none
        int dropped;     // name index that is gone after the 109th store
    };
    // Restoring counts as use. After k0 is restored, k1 is the oldest and goes; after k50 is
    // restored, k0 is still the oldest.
    const Case cases[] = {
        {"nothing restored: the first stored goes", -1, 0},
        {"the first restored: the second goes", 0, 1},
        {"a later one restored: the first still goes", 50, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        memory_clear();
        char name[16];
        // Fills the table completely. The fake clock stands still throughout, so the stored times
        // can't tell the slots apart and the choice has to follow the order of use.
        for (int i = 0; i < KNOT_MEMORY_SLOTS; ++i) {
            make_link(2, i);
            snprintf(name, sizeof name, "k%d", i);
            ASSERT_EQ(memory_save(name), 1);
        }
        if (c.restored >= 0) {
            snprintf(name, sizeof name, "k%d", c.restored);
            ASSERT_EQ(memory_load(name, 0), 1);
        }
        make_link(2, 999);
        ASSERT_EQ(memory_save("k108"), 1);
        // Runs over all 109 names, the new one included, so it shows that one slot was given up
        // and the others kept.
        for (int i = 0; i <= KNOT_MEMORY_SLOTS; ++i) {
            snprintf(name, sizeof name, "k%d", i);
            EXPECT_EQ(find_memory_slot(name) == nullptr, i == c.dropped) << name;
        }
    }
}

TEST_F(MemoryTest, StoringUnderAnExistingNameOverwritesOnlyThatSlot)
{
    make_link(3, 1);
    ASSERT_EQ(memory_save("a"), 1);
    make_link(4, 2);
    ASSERT_EQ(memory_save("b"), 1);
    // The new contents are larger than the old, 7 + 2 = 9 beads in two components, so the slot has
    // to grow without disturbing "b". The listing must still count 2 knots.
    make_link(7, 3);
    add_to_link(2, 3);
    ASSERT_EQ(memory_save("a"), 1);
    const KnotMemorySlot* a = find_memory_slot("a");
    const KnotMemorySlot* b = find_memory_slot("b");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->nbeads, 9);
    EXPECT_EQ(a->ncomps, 2);
    EXPECT_EQ(b->nbeads, 4);
    EXPECT_EQ(b->ncomps, 1);
    std::string out = load("*", 0);
    EXPECT_NE(out.find("used for 2 knots\n"), std::string::npos) << out;
}

// ---- restoring ----

TEST_F(MemoryTest, RestoringReplacesOrAppends)
{
    // The stored link has beads 0 to 2 and 3 to 4, both closed after the change below. The second
    // component's radius and z of 1 let it be recognised wherever it lands.
    make_link(3, 5);
    add_to_link(2, 5);
    comps[1].radius = 0.25;
    comps[1].closed = 1;
    set_string(&link_name, "stored");
    ASSERT_EQ(memory_save("s"), 1);

    struct Case {
        int mode;
        int beads_before, comps_before;
        int beads_after, comps_after;
    };
    // Mode 0 replaces, and mode 1 appends: 4 + 5 beads make 9 and 1 + 2 components make 3.
    // Appending to an empty link gives the same as replacing it.
    const Case cases[] = {
        {0, 4, 1, 5, 2},
        {1, 4, 1, 9, 3},
        {1, 0, 0, 5, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " onto " << c.beads_before);
        if (c.beads_before)
            make_link(c.beads_before, 8, 0);
        else
            nbeads = ncomps = 0;
        set_string(&link_name, "current");
        // Cleared so that the restore has to set them; drawing code that relied on them would
        // otherwise keep showing the old link.
        params.dirty = params.locdirty = 0;
        int result = 0;
        EXPECT_EQ(load("s", c.mode, &result), "");
        EXPECT_EQ(result, 1);
        ASSERT_EQ(nbeads, c.beads_after);
        ASSERT_EQ(ncomps, c.comps_after);
        EXPECT_STREQ(link_name, "stored");
        EXPECT_EQ(params.dirty, 1);
        EXPECT_EQ(params.locdirty, 1);
        EXPECT_EQ(params.nbeads, nbeads);
        EXPECT_EQ(params.ncomps, ncomps);
        // Stored ranges begin at 0 and must be shifted when appended. With 4 beads before, the two
        // components become 4 to 6 and 7 to 8, and the links are shifted with them: bead 8 leads
        // back to 7.
        int offset = c.mode == 1 ? c.beads_before : 0;
        int first = c.mode == 1 ? c.comps_before : 0;
        EXPECT_EQ(comps[first].first, offset);
        EXPECT_EQ(comps[first].last, offset + 2);
        EXPECT_EQ(comps[first + 1].first, offset + 3);
        EXPECT_EQ(comps[first + 1].last, offset + 4);
        EXPECT_EQ(comps[first + 1].closed, 1);
        EXPECT_DOUBLE_EQ(comps[first + 1].radius, 0.25);
        EXPECT_EQ(beads[offset].x, 5);
        EXPECT_EQ(beads[offset + 4].z, 1);
        EXPECT_EQ(next_bead[offset + 4], offset + 3);
        EXPECT_EQ(prev_bead[offset], offset + 2);
        if (c.mode == 1 && c.beads_before) {
            EXPECT_EQ(beads[0].x, 8);
        }
    }
}

TEST_F(MemoryTest, RefusedRestoresLeaveTheLinkAlone)
{
    make_link(10, 1);
    ASSERT_EQ(memory_save("ten"), 1);
    // Leaves room for 5 beads, so appending the 10 stored ones must fail before any of them is
    // copied.
    make_link(maxbeads - 5, 2);
    struct Case {
        const char* name;
        int mode;
        const char* output;
        int quiet;
    };
    // Modes other than 0 and 1 are refused, and names are looked up with their letter case. With
    // the quiet switch a missing name still fails, but prints nothing.
    const Case cases[] = {
        {"ten", 1, " *** Too many beads.\n", 0},
        {"ten", 2, " *** Option not supported.\n", 0},
        {"ten", -1, " *** Option not supported.\n", 0},
        {"nine", 0, " *** File `nine' not found.\n", 0},
        {"nine", 0, "", 1},
        {"Ten", 0, " *** File `Ten' not found.\n", 0},
        {"", 0, " *** Bad file name.\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " mode " << c.mode);
        set_string(&link_name, "kept");
        if (c.quiet)
            complain_on_failure = 0;
        int result = 1;
        EXPECT_EQ(load(c.name, c.mode, &result), c.output);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(complain_on_failure, 1) << "the quiet switch lasts one lookup";
        EXPECT_EQ(nbeads, maxbeads - 5);
        EXPECT_EQ(ncomps, 1);
        EXPECT_EQ(link_tag(), 2);
        EXPECT_STREQ(link_name, "kept");
    }
    // after a quiet miss the next miss complains again
    complain_on_failure = 0;
    // The first lookup uses up the quiet switch, so the same miss is reported by the second.
    load("nine", 0);
    EXPECT_EQ(load("nine", 0), " *** File `nine' not found.\n");
}

TEST_F(MemoryTest, AppendingPastTheComponentTableIsRefused)
{
    make_link(1, 1);
    for (int i = 1; i < 4; ++i)
        add_to_link(1, 1);
    ASSERT_EQ(memory_save("four"), 1);
    struct Case {
        int current;  // how far below maxcomps the link's component count is
        const char* output;
        int appended;
    };
    // the table holds maxcomps + 2 records, so a total of maxcomps fits
    const Case cases[] = {
        {3, " *** Too many components.\n", 0},
        {4, "", 1},
        {10, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        make_link(1, 2);
        while (ncomps < maxcomps - c.current)
            add_to_link(1, 2);
        int before = ncomps;
        EXPECT_EQ(load("four", 1), c.output);
        EXPECT_EQ(ncomps, c.appended ? before + 4 : before);
    }
}

TEST_F(MemoryTest, ReplacingRefusesASlotLargerThanTheArena)
{
    testing::internal::CaptureStdout();
    // Enlarges the arena so that 6500 beads can be stored. Its message is captured and dropped
    // because it isn't under test.
    allocate_beads(7000, 1);
    testing::internal::GetCapturedStdout();
    make_link(6500, 3);
    ASSERT_EQ(memory_save("big"), 1);
    make_link(4, 4);
    // Brings the arena back to its starting size while the slot keeps its 6500 beads. Slots have
    // their own storage, so "big" is still found and then refused for its size. The link is built
    // again afterwards, since the arrays are new.
    release_knot_arena();
    init_knot_arena();
    make_link(4, 4);
    EXPECT_EQ(load("big", 0), " *** Too many beads.\n");
    EXPECT_EQ(nbeads, 4);
    EXPECT_EQ(link_tag(), 4);
}

TEST_F(MemoryTest, BeadMassesFollowTheSlot)
{
    make_link(3, 1);
    // Masses belong to a slot if they are on when it is stored, so the same three beads give one
    // slot with 10, 11 and 12 and one without.
    masses_on = 1;
    for (int i = 0; i < 3; ++i)
        bead_masses[i] = 10 + i;
    ASSERT_EQ(memory_save("heavy"), 1);
    masses_on = 0;
    ASSERT_EQ(memory_save("light"), 1);

    struct Case {
        const char* name;
        int mode;
        const char* output;
        int enabled;
    };
    // The cases build on one another, since each message depends on whether masses were on before:
    // restoring "heavy" twice prints once. The last case appends to the 3 beads of "light", so the
    // masses belong at index 3 to 5.
    const Case cases[] = {
        {"light", 0, "", 0},
        {"heavy", 0, "Bead masses enabled.\n", 1},
        {"heavy", 0, "", 1},
        {"light", 0, "Bead masses disabled.\n", 0},
        {"heavy", 1, "Bead masses enabled.\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Zeroes more entries than the 6 beads that any case ends with, so the masses found must
        // come from the slot.
        for (int i = 0; i < 10; ++i)
            bead_masses[i] = 0;
        EXPECT_EQ(load(c.name, c.mode), c.output);
        EXPECT_EQ(masses_on, c.enabled);
        if (c.enabled) {
            int offset = c.mode == 1 ? 3 : 0;
            EXPECT_EQ(bead_masses[offset], 10);
            EXPECT_EQ(bead_masses[offset + 2], 12);
        }
    }
}

// ---- listings ----

TEST_F(MemoryTest, ListingsShowSlotsInTimeOrder)
{
    make_link(3, 1);
    set_string(&link_name, "trefoil");
    fake_now += 1;
    ASSERT_EQ(memory_save("b"), 1);  // 96 + 72 = 168 bytes
    set_string(&link_name, nullptr);
    make_link(10, 2);
    add_to_link(5, 2);
    fake_now += 1;
    ASSERT_EQ(memory_save("undo00"), 1);  // 192 + 360 = 552 bytes
    make_link(4000, 3);
    fake_now += 1;
    ASSERT_EQ(memory_save("a"), 1);  // 96 + 96000 = 96096 bytes
    fake_now += 5;

    struct Case {
        const char* name;
        const char* output;
    };
    // "?" leaves out internal slots and "*" shows them with sizes. A kilobyte is 1000 bytes,
    // rounded to the nearest: 168 + 96096 = 96264 gives 96, and with the 552 of undo00 it is
    // 96816, hence 97. The stores lie one second apart with 5 more after the last, which gives
    // ages of 7, 6 and 5.
    const Case cases[] = {
        {"?",
         "b, (trefoil), nbeads = 3, ncomps = 1, age = 7.00 seconds.\n"
         "a, nbeads = 4000, ncomps = 1, age = 5.00 seconds.\n"
         "96 kilobytes used for 2 knots\n"},
        {"*",
         "b, (trefoil), nbeads = 3, ncomps = 1, size = 168, age = 7.00 seconds.\n"
         "undo00, nbeads = 15, ncomps = 2, size = 552, age = 6.00 seconds.\n"
         "a, nbeads = 4000, ncomps = 1, size = 96096, age = 5.00 seconds.\n"
         "97 kilobytes used for 3 knots\n"},
    };
    for (const Case& c : cases) {
        int result = 0;
        EXPECT_EQ(load(c.name, 0, &result), c.output) << c.name;
        EXPECT_EQ(result, 1);
        EXPECT_EQ(nbeads, 4000) << "a listing leaves the link";
    }

    // a restore stamps the slot: "b" moves to the end
    fake_now += 2;
    ASSERT_EQ(memory_load("b", 0), 1);
    // Now 60 seconds have passed since "b" was restored and 67 since "a" was stored. Both are
    // shown in minutes, 67 / 60 as 1.12.
    fake_now += 60;
    EXPECT_EQ(load("?", 0),
              "a, nbeads = 4000, ncomps = 1, age = 1.12 minutes.\n"
              "b, (trefoil), nbeads = 3, ncomps = 1, age = 1.00 minutes.\n"
              "96 kilobytes used for 2 knots\n");
}

TEST_F(MemoryTest, ListingCountsOneKnotInTheSingular)
{
    make_link(2, 1);
    ASSERT_EQ(memory_save("only"), 1);
    ASSERT_EQ(memory_save(".hidden"), 1);
    // An age below one second is printed with six decimals. The one listed slot takes 96 + 48 =
    // 144 bytes, which rounds to 0 kilobytes, and ".hidden" is neither listed nor counted.
    fake_now += 0.5;
    EXPECT_EQ(load("?", 0),
              "only, nbeads = 2, ncomps = 1, age = 0.500000 seconds.\n"
              "0 kilobytes used for 1 knot\n");
}

TEST_F(MemoryTest, TildeEmptiesTheMemory)
{
    make_link(3, 1);
    ASSERT_EQ(memory_save("x"), 1);
    // undo_save does nothing unless armed. The level is stored to show that "~" removes internal
    // slots too and sets both undo counters to 0, so that no counter refers to a slot that is
    // gone.
    undo_armed = 1;
    undo_save();
    ASSERT_EQ(undo_levels, 1);
    ASSERT_EQ(undo_index, 1);
    int result = 0;
    EXPECT_EQ(load("~", 0, &result), "");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(find_memory_slot("x"), nullptr);
    EXPECT_EQ(find_memory_slot("undo00"), nullptr);
    EXPECT_EQ(undo_levels, 0);
    EXPECT_EQ(undo_index, 0);
    EXPECT_EQ(nbeads, 3) << "the link itself stays";
    EXPECT_EQ(load("*", 0), "0 kilobytes used for 0 knots\n");
    EXPECT_EQ(load("x", 0), " *** File `x' not found.\n");
}

// ---- undo ----

TEST_F(MemoryTest, UndoSaveStoresOnlyWhenArmedAndNotEmpty)
{
    struct Case {
        int armed, beads;
        int stored;
    };
    // All four combinations: a level is stored when there is something to store and the user has
    // acted since the last one.
    const Case cases[] = {{1, 3, 1}, {0, 3, 0}, {1, 0, 0}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "armed " << c.armed << " beads " << c.beads);
        memory_clear();
        if (c.beads)
            make_link(c.beads, 1);
        else
            nbeads = ncomps = 0;
        undo_armed = c.armed;
        undo_save();
        EXPECT_EQ(find_memory_slot("undo00") != nullptr, c.stored == 1);
        EXPECT_EQ(undo_levels, c.stored);
        EXPECT_EQ(undo_index, c.stored);
        // an empty link leaves the arming for the next edit
        EXPECT_EQ(undo_armed, c.stored ? 0 : c.armed);
    }
}

// Stores levels with the tags first .. first + count - 1, each as if the
// user had acted before it.
void store_levels(int first, int count)
{
    for (int i = first; i < first + count; ++i) {
        make_link(3, i);
        // Has to be repeated for each level, because a successful undo_save takes the arming away
        // and the next call would store nothing.
        undo_armed = 1;
        undo_save();
    }
}

TEST_F(MemoryTest, UndoRingWrapsAfterTwentyOneLevels)
{
    // Tags 0 to 22 go through 21 slots, so 21 and 22 overwrite 0 and 1, and the next index is 23 -
    // 21 = 2. One step back gives tag 22 and 21 steps give tag 2, the oldest left.
    store_levels(0, 23);
    EXPECT_EQ(undo_levels, 23);
    EXPECT_EQ(undo_index, 23 % UNDO_LEVELS);
    make_link(3, 500);  // the current link, not stored
    for (int depth = 1; depth <= UNDO_LEVELS; ++depth) {
        SCOPED_TRACE(depth);
        EXPECT_EQ(undo_levels_back(depth), 1);
        EXPECT_EQ(link_tag(), 23 - depth);
        // Keeps the steps far apart, so that none can count as a quick repeat of the one before.
        fake_now += 10;
    }
    EXPECT_EQ(undo_levels, 23) << "going back changes no counter";
    EXPECT_EQ(undo_index, 2);
    testing::internal::CaptureStdout();
    // 23 levels were counted, but the ring holds 21, so a depth of 22 is refused by its size.
    EXPECT_EQ(undo_levels_back(22), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " *** Not that many levels of undo.\n");
}

TEST_F(MemoryTest, UndoCommandMessagesWithFewLevels)
{
    struct Case {
        int levels;
        const char* line;
        const char* output;
        double tag;  // link afterwards
    };
    // An empty history is reported before the depth is looked at, so "undo 22" then gives the same
    // message as "undo". Depths of 0 and below act as 1. With 22 levels the tags run from 0 to 21,
    // and going back 21 ends at tag 1.
    const Case cases[] = {
        {0, "undo", " *** Nothing in history to undo to.\n", 100},
        {0, "undo 22", " *** Nothing in history to undo to.\n", 100},
        {3, "undo 4", " *** Nothing more in history to undo to.\n", 100},
        {3, "undo 3", "", 0},
        {3, "undo", "", 2},
        {3, "undo 0", "", 2},
        {3, "undo -5", "", 2},
        {3, "undo 2", "", 1},
        {22, "undo 22", " *** Not that many levels of undo.\n", 100},
        {22, "undo 21", "", 1},
        {30, "undo 22", " *** Not that many levels of undo.\n", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        memory_clear();
        store_levels(0, c.levels);
        // Tag 100 is in no level, so finding it afterwards proves that a refused undo left the
        // link alone.
        make_link(3, 100);
        fake_now += 10;
        EXPECT_EQ(run(c.line), c.output);
        EXPECT_EQ(link_tag(), c.tag);
        fake_now += 10;
    }
}

TEST_F(MemoryTest, RedoBringsBackTheLinkBeforeTheUndo)
{
    store_levels(0, 3);
    // Not stored as a level: it exists just as the current link, so it can come back through the
    // redo slot alone. Its fourth bead sets it apart from the levels.
    make_link(4, 77);
    EXPECT_EQ(run("undo"), "");
    EXPECT_EQ(link_tag(), 2);
    EXPECT_EQ(run("undo redo"), "");
    EXPECT_EQ(link_tag(), 77);
    EXPECT_EQ(nbeads, 4);
    // Without the pause the next undo would follow the first one closely. The depth of 3 reaches
    // tag 0, which shows that neither the undo nor the redo added a level.
    fake_now += 10;
    // the redo slot is the link before the latest undo
    EXPECT_EQ(run("undo 3"), "");
    EXPECT_EQ(link_tag(), 0);
    EXPECT_EQ(run("undo r"), "");
    EXPECT_EQ(link_tag(), 77);
}

TEST_F(MemoryTest, QuickRepeatsGoOneLevelFurther)
{
    struct Step {
        double after;  // seconds after the step before
        const char* line;
        double tag;
    };
    struct Case {
        const char* what;
        Step steps[4];
        int count;
    };
    // Five levels have tags 0 to 4, so depth d leads to tag 5 - d. A bare undo less than a second
    // after the last goes one deeper than that one did: after "undo 3" at tag 2 it reaches tag 1.
    // An explicit depth is taken as given but is remembered, while a refused undo and a redo leave
    // both the remembered depth and its time as they were.
    const Case cases[] = {
        {"within a second each", {{0, "undo", 4}, {0.5, "undo", 3}, {0.9, "undo", 2}}, 3},
        {"a pause starts again", {{0, "undo", 4}, {0.5, "undo", 3}, {2.5, "undo", 4}}, 3},
        {"exactly one second is a pause", {{0, "undo", 4}, {1.0, "undo", 4}}, 2},
        {"after a depth", {{0, "undo 3", 2}, {0.2, "undo", 1}}, 2},
        {"a depth ignores the rule", {{0, "undo", 4}, {0.2, "undo 1", 4}, {0.2, "undo", 3}}, 3},
        {"a refused undo is not remembered",
         {{0, "undo 2", 3}, {0.2, "undo 30", 3}, {0.2, "undo", 2}},
         3},
        {"redo leaves the rule", {{0, "undo", 4}, {0.2, "undo redo", 99}, {0.2, "undo", 3}}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        memory_clear();
        store_levels(0, 5);
        make_link(3, 99);
        // The last undo is remembered across memory_clear, so the gap stops a case from continuing
        // the one before.
        fake_now += 10;
        for (int i = 0; i < c.count; ++i) {
            const Step& s = c.steps[i];
            fake_now += s.after;
            SCOPED_TRACE(testing::Message() << "step " << i << " " << s.line);
            run(s.line);
            EXPECT_EQ(link_tag(), s.tag);
        }
    }
}

TEST_F(MemoryTest, UndoSaveWordStoresALevel)
{
    make_link(3, 6);
    undo_armed = 1;
    // The word goes through the same arming as any other store, so the shorter "undo s" that
    // follows adds no level.
    EXPECT_EQ(run("undo save"), "");
    EXPECT_NE(find_memory_slot("undo00"), nullptr);
    EXPECT_EQ(undo_levels, 1);
    EXPECT_EQ(undo_armed, 0);
    EXPECT_EQ(run("undo s"), "") << "not armed: nothing more";
    EXPECT_EQ(undo_levels, 1);
}

TEST_F(MemoryTest, AMissingLevelIsNotFound)
{
    store_levels(0, 2);
    memory_clear();
    store_levels(5, 1);
    // The index is 1 and one slot exists. Two levels back is 1 - 2 = -1, which wraps to 20 in the
    // ring of 21, hence the name undo20 in the message.
    undo_levels = 2;  // as if the older level's slot had been reused
    make_link(3, 9);
    EXPECT_EQ(run("undo 2"), " *** File `undo20' not found.\n");
}

// ---- name forms ----

TEST_F(MemoryTest, BarAndBackslashNamesReachTheMemory)
{
    struct Case {
        const char* name;
        bool memory;
    };
    // The first character alone decides, so "k|" is an ordinary name. A lone bar does count as a
    // memory name, with nothing left behind it, and is refused later when it is used.
    const Case cases[] = {
        {"|k", true}, {"\\k", true}, {"|", true}, {"k", false}, {"k|", false}, {"", false},
        {"/k", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_memory_name(c.name), c.memory) << c.name;
    EXPECT_FALSE(is_memory_name(nullptr));

    make_link(3, 4);
    // The mark is taken off before storing: the slot is called "k", and both the bar and the
    // backslash lead to it.
    EXPECT_EQ(memory_save_to_name("|k"), 1);
    EXPECT_NE(find_memory_slot("k"), nullptr);
    make_link(2, 8);
    testing::internal::CaptureStdout();
    // Mode 1 appends the 3 stored beads to the 2 present, so the first of them lands at index 2
    // with tag 4. Mode 0 below replaces all 5 by the 3.
    EXPECT_EQ(memory_load_from_name("\\k", 1), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(nbeads, 5);
    EXPECT_EQ(beads[2].x, 4);
    EXPECT_EQ(memory_load_from_name("|k", 0), 1);
    EXPECT_EQ(nbeads, 3);
    testing::internal::CaptureStdout();
    EXPECT_EQ(memory_load_from_name("|", 0), 0);
    EXPECT_EQ(memory_save_to_name("|"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " *** Bad file name.\n *** Bad file name.\n");
}

}  // namespace
