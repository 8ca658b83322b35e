// DNA looping results on a found pair: the recombination knots and their
// components, the Holliday junction's arms and its undoing, masses near the
// loop ends, the result files read back as the same pair, and the table.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/test_commands.h"
#include "tests/support/test_folder.h"
#include "tests/unit/tangle/said.h"

#include "knot/arena.h"
#include "knot/beads.h"
#include "knot/memory.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "runtime/random.h"
#include "tangle/dna_display.h"
#include "tangle/dna_loop.h"
#include "tangle/dna_results.h"
#include "tangle/dna_sphere.h"
#include "ui/panel_names.h"
#include "ui/panel_objects.h"

namespace {

// The beads of one stored knot, for comparing pairs.
std::vector<Vector> stored_beads(const char* slot)
{
    // The slot can be absent, for example after memory_free, and then the result is an empty
    // vector. Otherwise the positions are copied, so they can still be compared once the slot has
    // been freed or refilled.
    const KnotMemorySlot* s = find_memory_slot(slot);
    if (!s)
        return {};
    return std::vector<Vector>(s->positions, s->positions + s->nbeads);
}

// The search page's button of that label, the page built first.
const Button* search_page_button(const char* label)
{
    dna_search_panel();
    // Walks the linked list of panel objects for one shown on the CP_CONS panel alone and on the
    // subpanel with bit 2. The kind is tested before widget.button is read, so labels are only
    // looked at on real buttons. Without a match the result is null, which the caller has to
    // check.
    for (PanelObject* o = panel_objects.head; o; o = o->next)
        if (o->panel_mask == 1u << CP_CONS && (o->subpanel_mask & 2) &&
            o->kind == PANEL_BUTTON && std::string(o->widget.button->on_label) == label)
            return o->widget.button;
    return nullptr;
}

// Gives each test a found pair to work on: the search leaves the direct knot in the link and both
// knots in the memory slots "inv" and "dir". The model, the results state and the arena are
// cleared first, and the fixed seed makes the pair repeatable. Tests may spoil the link freely,
// since fetch brings either knot back from its slot.
class DnaResultsTest : public testing::Test {
protected:
    void SetUp() override
    {
        start_command_lines();
        init_knot_arena();
        params.verbose = 0;
        dna_loop_defaults();
        dna_loop_reset();
        dna_results_reset();
        dna_sphere_radius = 6;
        dna_sphere_centre = Vector{0, 0, 0};
        nbeads = ncomps = 0;
        // wide ranges find a pair within a few trials
        dna_params.acn_inv_least = dna_params.acn_dir_least = 0;
        // These ranges have to be set after dna_loop_defaults, which would otherwise overwrite
        // them.
        dna_params.acn_inv_greatest = dna_params.acn_dir_greatest = 100;
        set_rand_state(12345);
        said_by([] { dna_search(500, 1e9, 0, "500"); });
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
        // stored pair.
        ASSERT_EQ(solution_found, 1);
    }
    void TearDown() override
    {
        // Closes a table that a test left open when it stopped early; with no table open the call
        // does nothing.
        dna_record_close();
        dna_results_reset();
    }

    // The stored knot of that type in the link, with its loop type.
    static void fetch(int type)
    {
        said_by([&] { dna_memory_load(type == INVERSE ? "inv" : "dir"); });
    }
};

TEST_F(DnaResultsTest, RecombinationKnotsHaveTheirComponents)
{
    // Each knot is made by two joins between the loop ends. A line join adds 2 beads and a bezier
    // join 6, giving 4 or 12 together. Only the direct post knot falls into two components; the
    // other three are single closed curves.
    struct Case {
        int type;
        const char* request;
        int join_type;
        int components;
        int join_beads;  // both joins together
    } cases[] = {
        {DIRECT, "pre", DNA_JOIN_LINE, 1, 4},      {DIRECT, "post", DNA_JOIN_LINE, 2, 4},
        {INVERSE, "pre", DNA_JOIN_LINE, 1, 4},     {INVERSE, "post", DNA_JOIN_LINE, 1, 4},
        {DIRECT, "pre", DNA_JOIN_BEZIER, 1, 12},   {DIRECT, "post", DNA_JOIN_BEZIER, 2, 12},
        {INVERSE, "pre", DNA_JOIN_BEZIER, 1, 12},  {INVERSE, "post", DNA_JOIN_BEZIER, 1, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type == DIRECT ? "direct " : "inverse ") + c.request +
                     (c.join_type == DNA_JOIN_LINE ? " line" : " bezier"));
        dna_params.join_type = c.join_type;
        // Making a knot closes up the link, so the open loops are fetched again for each row, and
        // the bead count is taken before the joins are added.
        fetch(c.type);
        ASSERT_EQ(ncomps, 2);
        int loop_beads = nbeads;
        std::string out = said_by([&] { dna_make_pre_post(c.request); });
        EXPECT_EQ(out.find("***"), std::string::npos) << out;
        EXPECT_EQ(ncomps, c.components);
        EXPECT_EQ(nbeads, loop_beads + c.join_beads);
        for (int k = 0; k < ncomps; ++k)
            EXPECT_EQ(comps[k].closed, 1) << k;
        EXPECT_EQ(dna_loop_type & DNA_LOOP_KIND_MASK, c.type);
        // The second letter tells the requests apart, 'r' in "pre" and 'o' in "post", and so picks
        // the flag that must be set.
        EXPECT_NE(dna_loop_type & (c.request[1] == 'r' ? DNA_PRE_MADE : DNA_POST_MADE), 0);
    }
}

TEST_F(DnaResultsTest, AClosedOrCrowdedLinkFetchesTheKnotFirst)
{
    fetch(DIRECT);
    said_by([] { dna_make_pre_post("pre"); });
    ASSERT_EQ(ncomps, 1);
    // the closed pre knot is fetched again before the post knot is made
    said_by([] { dna_make_pre_post("post"); });
    // Two components are what a direct post knot made from the open loops has, which shows that
    // the single closed curve was not used as the starting point.
    EXPECT_EQ(ncomps, 2);
    fetch(INVERSE);
    // A third component far from the loops crowds the link. The pre knot then comes out as one
    // component, so the segment must have gone when the inverse knot was fetched.
    add_segment_component(Vector{100, 0, 0}, Vector{101, 0, 0});
    ASSERT_EQ(ncomps, 3);
    said_by([] { dna_make_pre_post("pre"); });
    EXPECT_EQ(ncomps, 1);
}

TEST_F(DnaResultsTest, RefusalsLeaveTheLink)
{
    // The field extra changes the number of components: 1 adds a segment, -1 leaves only the first
    // loop and 0 keeps the pair. The fields solution and type are written straight into the
    // globals to stage each refusal.
    struct Case {
        const char* what;
        int solution, type, extra;
        const char* said;
    } cases[] = {
        {"no solution", 0, DIRECT, 0, "dna_make_pre_post(): No solution found."},
        {"one component", 1, DIRECT, -1,
         "Wrong number of components, try loading `inv' or `dir' knot."},
        {"no type", 1, 0, 0, "Can't tell if this is a DIRECT or INVERSE case, panicking..."},
        {"three, no type", 1, 0, 1, "Found value of 0. Don't know what to do, panicking..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fetch(DIRECT);
        if (c.extra > 0)
            add_segment_component(Vector{100, 0, 0}, Vector{101, 0, 0});
        if (c.extra < 0)
            ncomps = 1;
        // Set after the fetch, because loading a slot sets the loop type itself and would undo the
        // staged value.
        solution_found = c.solution;
        dna_loop_type = c.type;
        int beads_before = nbeads, comps_before = ncomps;
        std::string out = said_by([] { dna_make_pre_post("pre"); });
        EXPECT_NE(out.find(c.said), std::string::npos) << out;
        EXPECT_EQ(nbeads, beads_before);
        EXPECT_EQ(ncomps, comps_before);
        // Puts back a valid state, so the next row's fetch does not start from the staged one.
        solution_found = 1;
        dna_loop_type = DIRECT;
    }
}

TEST_F(DnaResultsTest, TheJunctionAddsFourArmsAndComesOff)
{
    // Both values of silent are tried, since the button and the later removal must each leave the
    // setting as they found it.
    for (int silent : {0, 1}) {
        SCOPED_TRACE(silent);
        params.silent = silent;
        params.cyl_rad = 0.4;
        fetch(DIRECT);
        int loop_beads = nbeads;
        const Button* hj = search_page_button("HJ");
        ASSERT_TRUE(hj);
        // Calls the callback with the button's own code, as a press on the panel would, so the
        // wiring of the button is tested along with the junction.
        said_by([&] { hj->callback(hj->code); });
        ASSERT_TRUE(dna_holliday_junction_shown());
        EXPECT_EQ(params.silent, silent);
        // Two loops and four arms make 6 components, and at 3 beads an arm the bead count grows by
        // 12.
        ASSERT_EQ(ncomps, 6);
        EXPECT_EQ(nbeads, loop_beads + 12);
        const DnaGeometry& g = dna_geometry;
        // The pairs are listed in the order the arms are added, so row k belongs to component 2 +
        // k. Each of the four points ends two arms, and together the arms form a ring through t0,
        // u0, v0 and w0.
        const Vector* ends[4][2] = {
            {&g.t0, &g.u0}, {&g.v0, &g.w0}, {&g.u0, &g.v0}, {&g.t0, &g.w0}};
        for (int k = 0; k < 4; ++k) {
            const Component& arm = comps[2 + k];
            EXPECT_EQ(arm.last - arm.first + 1, 3) << k;
            EXPECT_EQ(arm.closed, 0) << k;
            const Vector& a = beads[arm.first];
            const Vector& m = beads[arm.first + 1];
            const Vector& b = beads[arm.last];
            // The geometry is stored on the unit sphere, so a point is scaled by the radius 6. No
            // shift is needed as the centre is the origin.
            EXPECT_NEAR(a.x, 6 * ends[k][0]->x, 1e-12);
            EXPECT_NEAR(b.z, 6 * ends[k][1]->z, 1e-12);
            EXPECT_NEAR(m.y, (a.y + b.y) / 2, 1e-12);
            // An arm is drawn at half the tube radius in force when the button was pressed, here
            // 0.4 / 2 = 0.2.
            EXPECT_NEAR(arm.radius, 0.2, 1e-12);
        }
        EXPECT_NE(dna_loop_type & DNA_HOLLIDAY_MADE, 0);
        // the next panel action above 100 takes the decoration off and
        // restores the radius
        params.cyl_rad = 1.5;
        // The radius was changed to 1.5 just before, so finding 0.4 afterwards shows that a saved
        // value was put back and not merely left alone.
        said_by([] { dna_panel_action(105); });
        EXPECT_FALSE(dna_holliday_junction_shown());
        EXPECT_EQ(params.cyl_rad, 0.4);
        EXPECT_EQ(params.silent, silent);
        EXPECT_EQ(ncomps, 2);
    }
    // The parameters are global and outlive the test, so the quiet setting must not reach the
    // tests that follow.
    params.silent = 0;
}

TEST_F(DnaResultsTest, MassesGoToTheEndsOfEveryComponent)
{
    fetch(DIRECT);
    // The index is the distance from a loop end, counted inwards from both ends. The end beads get
    // 0, their neighbours 5 and the next ones 2; the fourth bead lies past the list and has mass
    // 1.
    const double values[] = {0, 5, 2};
    std::string out = said_by([&] { dna_set_masses(values, 3); });
    for (int c = 0; c < ncomps; ++c) {
        int k = comps[c].first, j = comps[c].last;
        EXPECT_EQ(bead_masses[k], 0);
        EXPECT_EQ(bead_masses[j], 0);
        EXPECT_EQ(bead_masses[k + 1], 5);
        EXPECT_EQ(bead_masses[j - 1], 5);
        EXPECT_EQ(bead_masses[k + 2], 2);
        EXPECT_EQ(bead_masses[k + 3], 1);
        char line[80];
        snprintf(line, sizeof line, "Setting masses of beads #%d and #%d to 5.000000\n", k + 1,
                 j - 1);
        EXPECT_NE(out.find(line), std::string::npos) << out;
    }
    EXPECT_EQ(masses_on, 1);
}

TEST_F(DnaResultsTest, WrittenFilesReadBackAsTheSamePair)
{
    TestFolder folder;
    // Copies taken now serve as the reference, since the stored knots are freed before each
    // reading.
    std::vector<Vector> inv = stored_beads("inv"), dir = stored_beads("dir");
    ASSERT_FALSE(inv.empty());
    std::string name = folder.path("res");
    std::string out = said_by([&] { dna_write_solution(name.c_str()); });
    EXPECT_NE(out.find("Data written to files `" + name + ".txt', `" + name + "I.k', and `" +
                       name + "D.k'."),
              std::string::npos)
        << out;
    std::string text = read_file(name + ".txt");
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
    EXPECT_EQ(text.rfind("Point locations (on unit sphere)\nt0 = ", 0), 0u) << text;
    EXPECT_NE(text.find("\nD knot (direct) " + name + "D.k\n"), std::string::npos);
    // the link ends holding the direct knot
    EXPECT_EQ(dna_loop_type & DNA_LOOP_KIND_MASK, DIRECT);

    auto read_back = [&](const std::string& base) {
        // With both slots freed and the flags cleared, whatever is found afterwards must have come
        // from the files.
        memory_free("inv");
        memory_free("dir");
        solution_found = 0;
        dna_loop_type = 0;
        std::string said = said_by([&] { dna_read_solution(base.c_str()); });
        EXPECT_EQ(said.find("***"), std::string::npos) << said;
        EXPECT_EQ(said.find("Setting loop type"), std::string::npos) << said;
        EXPECT_EQ(solution_found, 1);
        EXPECT_EQ(dna_loop_type & DNA_LOOP_KIND_MASK, DIRECT);
        std::vector<Vector> inv2 = stored_beads("inv"), dir2 = stored_beads("dir");
        // The sizes must agree before the loops below index both vectors. A failure here leaves
        // only the lambda, not the whole test.
        ASSERT_EQ(inv2.size(), inv.size());
        ASSERT_EQ(dir2.size(), dir.size());
        for (size_t k = 0; k < inv.size(); ++k)
            EXPECT_NEAR(distance_vector(inv[k], inv2[k]), 0, 1e-5) << k;
        for (size_t k = 0; k < dir.size(); ++k)
            EXPECT_NEAR(distance_vector(dir[k], dir2[k]), 0, 1e-5) << k;
        EXPECT_EQ(find_memory_slot("inv") != nullptr, true);
    };
    read_back(name);
    // the older pair of names
    ASSERT_EQ(rename((name + "I.k").c_str(), folder.path("oldA.k").c_str()), 0);
    ASSERT_EQ(rename((name + "D.k").c_str(), folder.path("oldB.k").c_str()), 0);
    read_back(folder.path("old"));

    std::string missing = folder.path("none");
    out = said_by([&] { dna_read_solution(missing.c_str()); });
    EXPECT_NE(out.find("Can't load either `" + missing + "I.k' or '" + missing + "A.k'."),
              std::string::npos)
        << out;
    // A failed read clears the solution flag, and that is why the write after it is refused.
    EXPECT_EQ(solution_found, 0);
    out = said_by([&] { dna_write_solution(name.c_str()); });
    EXPECT_NE(out.find("No DNA loop solution found"), std::string::npos) << out;
}

TEST_F(DnaResultsTest, TheTableHasOneRowPerSuccess)
{
    TestFolder folder;
    std::string base = folder.path("run");
    // Numbering starts at the given 100, so two rows become records 100 and 101 in the closing
    // summary.
    std::string out = said_by([&] { dna_record_open(base.c_str(), 100, 3); });
    EXPECT_NE(out.find("Recording data on file `" + base + ".csv' (starting at record #100)."),
              std::string::npos)
        << out;
    ASSERT_TRUE(dna_record_is_open());
    dna_record_row();
    dna_record_row();
    // a second table closes the first with its summary
    out = said_by([&] { dna_record_open(base.c_str(), 0, 2); });
    EXPECT_NE(out.find("Data written (records #100 to #101) to file `" + base +
                       ".csv', (2 records total)."),
              std::string::npos)
        << out;
    // The second table was opened but got no rows, so its closing text differs from the usual
    // summary.
    out = said_by([] { dna_record_close(); });
    EXPECT_NE(out.find("No records written."), std::string::npos) << out;
    EXPECT_FALSE(dna_record_is_open());
    said_by([] { dna_record_close(); });  // closing twice says nothing more

    said_by([&] { dna_record_open(base.c_str(), 0, 2); });
    dna_record_row();
    said_by([] { dna_record_close(); });
    std::string table = read_file(base + ".csv");
    std::string header = table.substr(0, table.find('\n'));
    EXPECT_EQ(header.rfind("record, acni,swi,", 0), 0u) << header;
    // Takes everything after the header's line break. The file was opened under the same name
    // before, so a row starting with record 0 shows that the older rows were replaced.
    std::string row = table.substr(header.size() + 1);
    EXPECT_EQ(row.rfind("0, ", 0), 0u) << row;
    EXPECT_EQ(row.substr(row.size() - 5), ",  0\n") << row;
    int commas = 0;
    for (char c : row)
        commas += c == ',';
    // One row has 28 fields and so 27 commas. As the text runs to the end of the file, a second
    // row would raise the count too.
    EXPECT_EQ(commas, 27);
    char acn[40];
    snprintf(acn, sizeof acn, "0, %f,", dna_inverse.acn);
    EXPECT_EQ(row.rfind(acn, 0), 0u) << row;
}

TEST_F(DnaResultsTest, RemakeKeepsTheGeometryAndTakesNewLengths)
{
    // Copied before the remake, which stores new loops in the same slot.
    std::vector<Vector> dir = stored_beads("dir");
    dna_params.Nedges = 12;
    std::string out = said_by([] { dna_remake_loops(); });
    EXPECT_NE(out.find("Remaking loops with new parameters, may change ACN."), std::string::npos);
    int e0, e1;
    dna_edge_counts(e0, e1);
    EXPECT_EQ(ncomps, 2);
    EXPECT_EQ(comps[0].last - comps[0].first, e0);
    EXPECT_EQ(comps[1].last - comps[1].first, e1);
    // Two open loops of e0 and e1 edges have e0 + 1 and e1 + 1 beads, hence the extra 2.
    EXPECT_EQ(stored_beads("dir").size(), (size_t)(e0 + e1 + 2));
    // the ends stay on the points
    EXPECT_NEAR(distance_vector(beads[0], dir[0]), 0, 1e-9);
}

}  // namespace
