// The knot arena: capacities and their messages, growth that keeps the link,
// making room for constructions, appending and relinking components, and the
// lookups of beads and component words.
#include "knot/arena.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "analysis/knot_changed.h"
#include "knot/memory.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/strings.h"

namespace {

// The arena, the link in it and the parameters are globals shared by the whole process. Each test
// therefore starts from a newly allocated arena and default parameters, and puts both back
// afterwards. Tests that run a table call fresh_arena again for each row when a row can change the
// capacities.
class ArenaTest : public testing::Test {
protected:
    void SetUp() override
    {
        graphics_enabled = 0;
        exhibit_mode = 0;
        set_parameter_defaults();
        // This follows set_parameter_defaults so that the defaults cannot overwrite it; the exact
        // output compared below depends on such settings.
        params.verbose = 0;
        masses_on = 0;
        fresh_arena();
    }

    void TearDown() override
    {
        memory_clear();
        release_knot_arena();
        // Allocate again after the release, so that code running after this test finds an arena
        // and not freed arrays.
        init_knot_arena();
        set_parameter_defaults();
    }

    // The arena as start-up leaves it: 6000 beads, 1022 components, no link.
    static void fresh_arena()
    {
        // The release has to come first: init_knot_arena does nothing when an arena exists, so
        // without it a capacity grown by an earlier row would remain.
        release_knot_arena();
        testing::internal::CaptureStdout();
        init_knot_arena();
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, "") << "start-up allocates silently";
        // Slots stored by an earlier row or test must not linger, because tests look for ".alloc"
        // to learn whether a growth put the link aside.
        memory_clear();
    }
};

// Writes `n` beads from nbeads on, bead i at (base + i, 2 (base + i), -i),
// with velocities, accelerations, masses and marks derived from i.
void write_beads(int n, double base)
{
    for (int i = 0; i < n; ++i) {
        // Positions follow i and base, but velocities, accelerations and masses follow the index b
        // in the whole arena. With 5 beads present and base 100, the first new bead is bead 5 at x
        // 100 with velocity x 2.5. The caller must see to it that nbeads + n fits the capacity.
        int b = nbeads + i;
        beads[b] = Vector{base + i, 2 * (base + i), -(double)i};
        velocities[b] = Vector{0.5 * b, 1, 2};
        accelerations[b] = Vector{3, 0.25 * b, 4};
        bead_masses[b] = 1.0 + b;
    }
}

void add_component(int n, int closed, double base)
{
    // The beads must be written before the append, since write_beads starts at nbeads and
    // append_component moves nbeads past the new beads.
    write_beads(n, base);
    append_component(n, closed);
}

// A link of components of the given sizes; component c is closed when c is even.
void build_link(std::initializer_list<int> sizes)
{
    // Zeroing both counts drops the present link, so the new one starts at bead 0 and component 0
    // whatever was there before.
    nbeads = ncomps = 0;
    double base = 0;
    int c = 0;
    for (int n : sizes) {
        add_component(n, c % 2 == 0, base);
        // Each component starts 100 further along x, so a bead's position tells which component it
        // came from. In a link of 5, 3 and 4 beads, bead 5 has x 100 and bead 11 has x 203.
        base += 100;
        ++c;
    }
}

// Checks that the components lie one after another without gaps, that the links inside each run
// both ways, and that together they cover exactly nbeads beads. Open components are held to the
// same ring as closed ones.
void expect_rings()
{
    int expected_first = 0;
    for (int c = 0; c < ncomps; ++c) {
        const Component& k = comps[c];
        SCOPED_TRACE(testing::Message() << "component " << c);
        EXPECT_EQ(k.first, expected_first);
        for (int i = k.first; i < k.last; ++i) {
            EXPECT_EQ(next_bead[i], i + 1);
            EXPECT_EQ(prev_bead[i + 1], i);
        }
        // For a component of one bead first equals last, so the loop above does nothing and the
        // bead must be its own neighbour on both sides.
        EXPECT_EQ(next_bead[k.last], k.first);
        EXPECT_EQ(prev_bead[k.first], k.last);
        expected_first = k.last + 1;
    }
    EXPECT_EQ(expected_first, nbeads);
}

// Runs an allocator and returns what it printed; its own return value goes out through result.
// Both allocate_beads and allocate_components fit the pointer type, so their tables can share
// this.
std::string captured(int (*call)(int, int), int a, int b, int* result)
{
    testing::internal::CaptureStdout();
    *result = call(a, b);
    return testing::internal::GetCapturedStdout();
}

// ---- sizes ----

TEST(FormatMemorySize, UnitAndDecimalsFollowTheByteCount)
{
    struct Case {
        long long bytes;
        const char* text;
    };
    // Units are decimal: 98304 bytes are 98 kilobytes, not 96. The byte count picks unit and
    // decimals before rounding, so 999999 gives "1000 kilobytes" and 9999999 gives "10.00
    // megabytes". Megabytes have two decimals below 10000000 bytes, one below 100000000 and none
    // from there on.
    const Case cases[] = {
        {0, "0 kilobytes"},
        {672000, "672 kilobytes"},
        {98304, "98 kilobytes"},
        {999999, "1000 kilobytes"},
        {1000000, "1.00 megabytes"},
        {2240000, "2.24 megabytes"},
        {9999999, "10.00 megabytes"},
        {10000000, "10.0 megabytes"},
        {12345678, "12.3 megabytes"},
        {99999999, "100.0 megabytes"},
        {100000000, "100 megabytes"},
        {5000000000LL, "5000 megabytes"},
    };
    for (const Case& c : cases) {
        char text[64];
        format_memory_size(text, sizeof text, c.bytes);
        EXPECT_STREQ(text, c.text) << c.bytes;
    }
}

// ---- capacities ----

TEST_F(ArenaTest, AllocateBeadsReportsKeepsOrGrows)
{
    struct Case {
        int n, count;
        const char* output;
        int result;
        int capacity;
    };
    // A number takes effect when count is 1; with 0 or 2 the current maximum is printed, as it is
    // for n = 0. Up to 6000, negatives included, nothing happens and nothing is printed. Growth
    // goes to exactly the number asked for, at 112 bytes a bead: 6001 * 112 = 672112. A failed
    // request returns 0 and leaves the capacity at 6000.
    const Case cases[] = {
        {0, 1, "current maximum number of beads is 6000\n", 1, 6000},
        {7000, 0, "current maximum number of beads is 6000\n", 1, 6000},
        {7000, 2, "current maximum number of beads is 6000\n", 1, 6000},
        {100, 1, "", 1, 6000},
        {6000, 1, "", 1, 6000},
        {-3, 1, "", 1, 6000},
        {20000, 1, "freeing bead memory\n\ngot memory for 20000 beads: 2.24 megabytes (2240000 bytes)\n",
         1, 20000},
        {6001, 1, "freeing bead memory\n\ngot memory for 6001 beads: 672 kilobytes (672112 bytes)\n", 1,
         6001},
        {2000000000, 1, " *** can't get memory for 2000000000 beads\n", 0, 6000},
    };
    for (const Case& c : cases) {
        // Rows must not build on each other: after the growth to 20000, the request for 6001 would
        // fit and print nothing.
        fresh_arena();
        int result = -1;
        std::string out = captured(allocate_beads, c.n, c.count, &result);
        SCOPED_TRACE(testing::Message() << "n " << c.n << " count " << c.count);
        EXPECT_EQ(out, c.output);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(maxbeads, c.capacity);
    }
}

TEST_F(ArenaTest, AllocateComponentsReportsKeepsOrGrows)
{
    struct Case {
        int n, count;
        const char* output;
        int result;
        int maxcomps_after;
    };
    // maxcomps is two more than the number a user may ask for, so 1024 is reported as 1022 and a
    // request for 2000 gives 2002 records. At 96 bytes a record that is 192192 bytes. A request
    // for 1022 still fits; 1023 is the first to grow the table.
    const Case cases[] = {
        {0, 1, "Current maximum number of components is 1022.\n", 1, 1024},
        {5000, 3, "Current maximum number of components is 1022.\n", 1, 1024},
        {1022, 1, "", 1, 1024},
        {100, 1, "", 1, 1024},
        {2000, 1, "got memory for 2002 components: 192 kilobytes (192192 bytes)\n", 1, 2002},
        {1023, 1, "got memory for 1025 components: 98 kilobytes (98400 bytes)\n", 1, 1025},
        {2000000000, 1, " *** can't get memory for 2000000000 components\n", 0, 1024},
    };
    for (const Case& c : cases) {
        fresh_arena();
        int result = -1;
        std::string out = captured(allocate_components, c.n, c.count, &result);
        SCOPED_TRACE(testing::Message() << "n " << c.n << " count " << c.count);
        EXPECT_EQ(out, c.output);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(maxcomps, c.maxcomps_after);
    }
}

TEST_F(ArenaTest, NewRecordsCarryTheDefaults)
{
    testing::internal::CaptureStdout();
    allocate_components(3000, 1);
    testing::internal::GetCapturedStdout();
    // every record of the table, the slack included
    for (int i = 0; i < maxcomps + 2; ++i) {
        SCOPED_TRACE(testing::Message() << "record " << i);
        // ASSERT stops at the first bad record; with some three thousand records, EXPECT could
        // bury the cause under repeated failures.
        ASSERT_DOUBLE_EQ(comps[i].radius, 0.9);
        ASSERT_EQ(comps[i].ncur, 3);
        ASSERT_EQ(comps[i].nseg, 12);
        ASSERT_EQ(comps[i].first, 0);
        ASSERT_EQ(comps[i].closed, 0);
        ASSERT_EQ(comps[i].flags, 0u);
        ASSERT_EQ(comps[i].mode[0], '\0');
        ASSERT_DOUBLE_EQ(comps[i].twist, 0);
        ASSERT_DOUBLE_EQ(comps[i].colour[0] + comps[i].colour[1] + comps[i].colour[2], 0);
    }
}

TEST_F(ArenaTest, NewBeadArraysAreZero)
{
    testing::internal::CaptureStdout();
    allocate_beads(7000, 1);
    testing::internal::GetCapturedStdout();
    // The arrays must hold five entries beyond maxbeads, so after a request for 7000 this reads
    // indices 0 to 7004.
    for (int i = 0; i < maxbeads + 5; ++i) {
        ASSERT_EQ(beads[i].x + beads[i].y + beads[i].z, 0) << i;
        ASSERT_EQ(velocities[i].x + accelerations[i].y + scratch_beads[i].z, 0) << i;
        ASSERT_EQ(bead_masses[i], 0) << i;
    }
}

// ---- growth keeps the link ----

TEST_F(ArenaTest, GrowthKeepsEveryPerBeadArrayAndRecord)
{
    struct Case {
        const char* what;
        int beads, components;  // 0: that capacity is left alone
    };
    const Case cases[] = {
        {"beads", 20000, 0},
        {"components", 0, 2000},
        {"both", 9000, 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row has to grow from the start-up sizes; otherwise the beads of the first row would
        // still be at 20000 in the second, where 6000 is expected.
        fresh_arena();
        params.zvareset = 0;  // keep the velocities written
        build_link({5, 3, 4});
        // The cluster array has to be allocated before the loop writes to it. Like the other
        // per-bead arrays, it must then survive the growth.
        ASSERT_EQ(allocate_cluster_array(), 1);
        for (int i = 0; i < nbeads; ++i) {
            bead_marks()[i] = 7 * i;
            // The values start at 1, so an array that was merely zeroed by the growth cannot pass,
            // not even for bead 0.
            bead_clusters[i] = (unsigned char)(i + 1);
        }
        // These values differ from the defaults of new records (radius 0.9, ncur 3, nseg 12), so a
        // record that was made anew instead of carried over shows up.
        comps[1].radius = 0.3;
        comps[1].ncur = 5;
        comps[1].nseg = 7;
        snprintf(comps[1].mode, sizeof comps[1].mode, "cx");
        comps[2].colour[1] = 0.75;
        comps[2].twist = 1.5;
        comps[2].flags = COMPONENT_FLAG_MARKED;
        comps[0].u_repeat = 2;
        set_string(&link_name, "trefoil");
        const int before_beads = nbeads, before_comps = ncomps;
        Component before[3];
        // A byte copy taken after the last change to the records. The memcmp below then covers the
        // fields this test does not name as well.
        memcpy(before, comps, sizeof before);

        testing::internal::CaptureStdout();
        int grown = 1;
        // A zero must skip the call, because a request for 0 prints the current maximum. In the
        // "both" row the link goes through two growths in turn, and a failure in either one clears
        // grown.
        if (c.beads)
            grown &= allocate_beads(c.beads, 1);
        if (c.components)
            grown &= allocate_components(c.components, 1);
        testing::internal::GetCapturedStdout();

        EXPECT_EQ(grown, 1);
        EXPECT_EQ(maxbeads, c.beads ? c.beads : 6000);
        EXPECT_EQ(maxcomps, c.components ? c.components + 2 : 1024);
        ASSERT_EQ(nbeads, before_beads);
        ASSERT_EQ(ncomps, before_comps);
        EXPECT_EQ(memcmp(before, comps, sizeof before), 0);
        EXPECT_STREQ(link_name, "trefoil");
        for (int i = 0; i < nbeads; ++i) {
            SCOPED_TRACE(testing::Message() << "bead " << i);
            EXPECT_EQ(velocities[i].x, 0.5 * i);
            EXPECT_EQ(accelerations[i].y, 0.25 * i);
            EXPECT_EQ(bead_masses[i], 1.0 + i);
            EXPECT_EQ(bead_marks()[i], 7 * i);
            EXPECT_EQ(bead_clusters[i], (unsigned char)(i + 1));
        }
        EXPECT_EQ(beads[0].x, 0);
        EXPECT_EQ(beads[5].x, 100);
        // Components of 5 and 3 beads come first, so bead 11 is the fourth of the third component:
        // x is 200 + 3 and y is twice that.
        EXPECT_EQ(beads[11].y, 2 * 203.0);
        expect_rings();
        // the link was also put aside under ".alloc"
        const KnotMemorySlot* slot = find_memory_slot(".alloc");
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->nbeads, before_beads);
        EXPECT_EQ(slot->ncomps, before_comps);
        EXPECT_EQ(slot->internal, 1);
    }
}

TEST_F(ArenaTest, GrowthOfAnEmptyLinkStoresNothing)
{
    testing::internal::CaptureStdout();
    // Both requests exceed the start-up sizes of 6000 and 1022, so both really grow; without beads
    // there is no link to put aside.
    allocate_beads(8000, 1);
    allocate_components(1100, 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(find_memory_slot(".alloc"), nullptr);
}

TEST_F(ArenaTest, AllocateCommandKeepsTheLink)
{
    struct Case {
        const char* line;
        int capacity, maxcomps_after;
        const char* output;
    };
    // A number without a word means beads, and "co", "comp" and "comps" all select components. No
    // number or two numbers just print the maximum, so "7000 8000" leaves the capacity alone.
    const Case cases[] = {
        {"allocate beads 20000", 20000, 1024,
         "freeing bead memory\n\ngot memory for 20000 beads: 2.24 megabytes (2240000 bytes)\n"},
        {"allocate 8000", 8000, 1024,
         "freeing bead memory\n\ngot memory for 8000 beads: 896 kilobytes (896000 bytes)\n"},
        {"allocate comps 2000", 6000, 2002,
         "got memory for 2002 components: 192 kilobytes (192192 bytes)\n"},
        {"allocate co 1500", 6000, 1502,
         "got memory for 1502 components: 144 kilobytes (144192 bytes)\n"},
        {"allocate beads 100", 6000, 1024, ""},
        {"allocate", 6000, 1024, "current maximum number of beads is 6000\n"},
        {"allocate comp", 6000, 1024, "Current maximum number of components is 1022.\n"},
        {"allocate beads 7000 8000", 6000, 1024, "current maximum number of beads is 6000\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        fresh_arena();
        build_link({4, 6});
        comps[1].radius = 0.4;
        testing::internal::CaptureStdout();
        execute_command_text(c.line);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, c.output);
        EXPECT_EQ(maxbeads, c.capacity);
        EXPECT_EQ(maxcomps, c.maxcomps_after);
        ASSERT_EQ(nbeads, 10);
        ASSERT_EQ(ncomps, 2);
        EXPECT_EQ(comps[1].first, 4);
        EXPECT_EQ(comps[1].last, 9);
        EXPECT_DOUBLE_EQ(comps[1].radius, 0.4);
        // The second component starts at bead 4 with x 100, so bead 9 is its sixth and has x 105.
        EXPECT_EQ(beads[9].x, 105);
        expect_rings();
    }
}

// ---- making room ----

TEST_F(ArenaTest, ReserveConstructionGrowsOrRefuses)
{
    // The numbers b and c are added to the present link when absolute is 0, and stand for the
    // whole need when it is 1.
    struct Case {
        int link_beads;
        int b, c, absolute;
        int result;
        int capacity, maxcomps_after;
        const char* output;
    };
    // Growth leaves room to spare: 5800 + 500 = 6300 beads give a capacity of 6300 + 1022 = 7322,
    // and a need of 2047 components gives 2047 + 104 = 2151 records. A need of twice the present
    // size is refused: 12000 beads against 6000, or 2048 components against 1024, while 2047 still
    // passes. Beads are checked first, so two negative numbers give the message about beads.
    const Case cases[] = {
        {5800, 500, 1, 0, 1, 7322, 1024,
         "freeing bead memory\n\ngot memory for 7322 beads: 820 kilobytes (820064 bytes)\n"},
        {5800, 12000, 1, 0, 0, 6000, 1024, " *** too many beads (17800) to make construction\n"},
        {5800, 200, 1, 0, 1, 6000, 1024, ""},
        {5800, 6000, 1, 1, 1, 6000, 1024, ""},
        {5800, 6001, 1, 1, 1, 7023, 1024,
         "freeing bead memory\n\ngot memory for 7023 beads: 787 kilobytes (786576 bytes)\n"},
        {5800, 12000, 1, 1, 0, 6000, 1024, " *** too many beads (12000) to make construction\n"},
        {10, -1, 1, 0, 0, 6000, 1024, " *** too few new beads\n"},
        {10, 5, -1, 0, 0, 6000, 1024, " *** too few new components\n"},
        {10, -1, -1, 1, 0, 6000, 1024, " *** too few new beads\n"},
        // one component in the link: 1023 more reach maxcomps
        {10, 0, 1022, 0, 1, 6000, 1024, ""},
        {10, 0, 1023, 0, 1, 6000, 1128,
         "got memory for 1128 components: 108 kilobytes (108288 bytes)\n"},
        {10, 0, 2048, 1, 0, 6000, 1024, " *** too many components (2048) to make construction\n"},
        {10, 0, 2047, 1, 1, 6000, 2151,
         "got memory for 2151 components: 206 kilobytes (206496 bytes)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.link_beads << " beads, reserve " << c.b << ", " << c.c
                                        << ", " << c.absolute);
        fresh_arena();
        build_link({c.link_beads});
        // Any value but the default 12 will do; it shows whether the record of the link survived.
        comps[0].nseg = 9;
        testing::internal::CaptureStdout();
        int result = reserve_construction(c.b, c.c, c.absolute);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, c.output);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(maxbeads, c.capacity);
        EXPECT_EQ(maxcomps, c.maxcomps_after);
        // The link must be intact after every row, whether the request grew the arena, fitted as
        // it was or was refused.
        ASSERT_EQ(nbeads, c.link_beads);
        ASSERT_EQ(ncomps, 1);
        EXPECT_EQ(comps[0].nseg, 9);
        EXPECT_EQ(beads[c.link_beads - 1].x, c.link_beads - 1);
        expect_rings();
    }
}

// ---- components ----

TEST_F(ArenaTest, AppendComponentMakesContiguousRings)
{
    struct Case {
        int n, closed;
    };
    const Case cases[] = {{1, 1}, {2, 0}, {5, 1}, {5, 0}, {3, 1}};
    nbeads = ncomps = 0;
    int total = 0, count = 0;
    for (const Case& c : cases) {
        // Reset before each append, so that every single call has to mark the change and copy the
        // counts itself; marks left by the previous row cannot pass for it.
        params.dirty = params.locdirty = 0;
        params.nbeads = params.ncomps = -1;
        add_component(c.n, c.closed, 0);
        total += c.n;
        ++count;
        SCOPED_TRACE(testing::Message() << "component of " << c.n);
        EXPECT_EQ(nbeads, total);
        EXPECT_EQ(ncomps, count);
        const Component& k = comps[ncomps - 1];
        EXPECT_EQ(k.first, total - c.n);
        EXPECT_EQ(k.last, total - 1);
        EXPECT_EQ(k.closed, c.closed);
        // open or closed, the last bead is followed by the first
        EXPECT_EQ(next_bead[k.last], k.first);
        EXPECT_EQ(params.dirty, 1);
        EXPECT_EQ(params.locdirty, 1);
        EXPECT_EQ(params.nbeads, total);
        EXPECT_EQ(params.ncomps, count);
    }
    expect_rings();
}

TEST_F(ArenaTest, RelinkComponentsRebuildsEveryRingAndTheCounts)
{
    build_link({3, 1, 4});
    // -7 is no bead index, so a link that relink_components fails to rewrite is caught by
    // expect_rings. The first and last beads in the component records stay as they were, and the
    // rings have to be rebuilt from them.
    for (int i = 0; i < nbeads; ++i)
        next_bead[i] = prev_bead[i] = -7;
    params.nbeads = params.ncomps = 0;
    relink_components();
    expect_rings();
    EXPECT_EQ(params.nbeads, 8);
    EXPECT_EQ(params.ncomps, 3);
}

TEST_F(ArenaTest, ComponentOfBeadFindsTheFirstComponentReachingIt)
{
    build_link({5, 5, 1});
    struct Case {
        int bead, component;
    };
    // Beads 4 and 9 are the last of their components and still belong to them. The link has 11
    // beads, so 11 and 500 are past its end; they give 0, as does -1. A result of 0 therefore does
    // not prove that the bead is in component 0 or exists at all.
    const Case cases[] = {{0, 0}, {4, 0}, {5, 1}, {9, 1}, {10, 2}, {11, 0}, {500, 0}, {-1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(component_of_bead(c.bead), c.component) << c.bead;
    nbeads = ncomps = 0;
    // Even an empty link gives 0, where there is no component 0, so a caller has to check ncomps
    // before using the record.
    EXPECT_EQ(component_of_bead(0), 0);
    EXPECT_EQ(component_of_bead(3), 0);
}

TEST_F(ArenaTest, ComponentFromWordNamesTheLastTwo)
{
    build_link({2, 2, 2, 2});
    struct Case {
        const char* word;
        int number, component;
    };
    // A beginning of "last" or "ntlast", down to one letter, overrides the number and gives
    // component 3 or 2 of the four. Other words, such as "lastx", "Last" and the empty one, return
    // the number unchanged. It is not checked against the link: 6 comes back although the highest
    // component is 3.
    const Case cases[] = {
        {"last", 0, 3}, {"l", 9, 3},     {"la", 1, 3},     {"ntlast", 0, 2}, {"n", 0, 2},
        {"ntl", 5, 2},  {"1", 1, 1},     {"lastx", 6, 6},  {"Last", 4, 4},   {"", 2, 2},
        {"x", 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(component_from_word(c.word, c.number), c.component) << c.word;
}

TEST_F(ArenaTest, ClusterArrayIsZeroedForTheCapacity)
{
    build_link({3});
    ASSERT_EQ(allocate_cluster_array(), 1);
    // Dirties one entry so that the second call has to clear it. The loop then runs to maxbeads,
    // far past the three beads of the link.
    bead_clusters[2] = 9;
    ASSERT_EQ(allocate_cluster_array(), 1);
    for (int i = 0; i < maxbeads; ++i)
        ASSERT_EQ(bead_clusters[i], 0) << i;
}

TEST_F(ArenaTest, GraphModeHoldsTheAdjacencyInsteadOfTheRings)
{
    struct Case {
        int representation;
        bool matrix;
    };
    const Case cases[] = {{1, true}, {2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.representation);
        // Both settings must be in place before fresh_arena, because the allocation chooses
        // between rings, matrix and list by them.
        graph_mode = 1;
        graph_rep = c.representation;
        fresh_arena();
        EXPECT_EQ(next_bead, nullptr);
        EXPECT_EQ(prev_bead, nullptr);
        ASSERT_EQ(graph_adjacency_matrix != nullptr, c.matrix);
        ASSERT_EQ(graph_adjacency_list != nullptr, !c.matrix);
        if (c.matrix)
            graph_adjacency_matrix[3] = 1;
        else
            graph_adjacency_list[3] = 0x1005;
        testing::internal::CaptureStdout();
        // The link has no beads here, yet the adjacency entry set above must still come through
        // the growth.
        EXPECT_EQ(allocate_beads(6100, 1), 1);
        testing::internal::GetCapturedStdout();
        if (c.matrix) {
            EXPECT_EQ(graph_adjacency_matrix[3], 1);
            // With 6100 beads and the five spare ones each side of the matrix has 6105 entries;
            // this reads the very last of them, which is new and must be zero.
            EXPECT_EQ(graph_adjacency_matrix[6105LL * 6105 - 1], 0);
        } else {
            EXPECT_EQ(graph_adjacency_list[3], 0x1005);
            // An empty slot ends a list; a zero would name vertex 0.
            EXPECT_EQ(graph_adjacency_list[6105 * GRAPH_LIST_SLOTS - 1], 0xffff);
        }
        // Going back to rings needs the mode reset before the arena is rebuilt. It also lets the
        // next row and TearDown start from the ordinary layout.
        graph_mode = 0;
        graph_rep = 1;
        fresh_arena();
        EXPECT_NE(next_bead, nullptr);
        EXPECT_EQ(graph_adjacency_matrix, nullptr);
        EXPECT_EQ(graph_adjacency_list, nullptr);
    }
}

// ---- start-up ----

TEST_F(ArenaTest, StartUpSizesAndASecondInitDoesNothing)
{
    EXPECT_EQ(maxbeads, 6000);
    EXPECT_EQ(maxcomps, 1024);
    EXPECT_EQ(nbeads, 0);
    EXPECT_EQ(ncomps, 0);
    testing::internal::CaptureStdout();
    // The second call must neither print nor change the capacity; to get a new arena,
    // release_knot_arena has to be called first.
    init_knot_arena();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(maxbeads, 6000);
}

}  // namespace
