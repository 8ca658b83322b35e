// The balls-and-sticks pieces and the scratch file's mark lines: sticks of a
// graph from its adjacency, a stick's pieces a power of two, spin-plane
// corners and cluster marks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "export_helpers.h"
#include "construct/fourd/fourd.h"
#include "construct/graph.h"
#include "knot/arena.h"
#include "knot/drawing_styles.h"
#include "media/postscript.h"
#include "media/ps_balls.h"
#include "media/ps_scratch.h"
#include "runtime/parameters.h"
#include "tests/support/test_commands.h"
#include "tests/support/test_links.h"

namespace {

// The axes are set to the identity, so page directions agree with the beads' own x and y and the
// expected numbers can be worked out by hand.
class PsWriters : public testing::Test {
protected:
    void SetUp() override
    {
        start_command_lines();
        init_knot_arena();
        ps_axis_x = {1, 0, 0};
        ps_axis_y = {0, 1, 0};
        ps_axis_z = {0, 0, 1};
    }
    void TearDown() override
    {
        graph_mode = 0;
        ps_collecting = 0;
        free_ps_fragments();
    }
    // Page x, y = 100 times the bead's x, y; key 400 + 400 z.
    static void project_beads()
    {
        for (int b = 0; b < nbeads; ++b)
            scratch_beads[b] = {100 * beads[b].x, 100 * beads[b].y, 400 + 400 * beads[b].z};
    }
    // With ps_collecting at 0 the call merely counts fragments; with 1 it stores them. The count
    // has to come first because it sizes the array, and the index must restart at 0 before the
    // second pass. A failed ASSERT here leaves this helper, not the test that called it.
    static void both_passes()
    {
        ps_collecting = 0;
        ps_fragment_count = 0;
        collect_beads_and_sticks();
        ASSERT_TRUE(allocate_ps_fragments(ps_fragment_count));
        ps_collecting = 1;
        ps_fragment_index = 0;
        collect_beads_and_sticks();
        ps_collecting = 0;
        EXPECT_EQ(ps_fragment_index, ps_fragment_count) << "both passes count alike";
    }
};

TEST_F(PsWriters, GraphSticksFollowTheAdjacency)
{
    // Four vertices, edges 0-1, 1-2 and 0-3 only.
    make_link({{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}}, 0}});
    graph_mode = 1;
    graph_rep = 1;
    ASSERT_TRUE(make_graph_adjacency(1));
    for (auto [i, j] : {std::pair{0, 1}, {1, 2}, {0, 3}})
        graph_adjacency_matrix[graph_pair_index(i, j, nbeads)] = 1;
    // The sticks are built from scratch_beads, so the projection has to follow make_link.
    project_beads();
    params.pssdl = 10;  // one piece per stick
    params.bead_radius = 0.25;
    knot_drawing_mode = 0x12;
    both_passes();
    // The four beads are stored first and the three sticks after them, which is why the sticks are
    // read from index 4.
    ASSERT_EQ(ps_fragment_count, 4 + 3);
    for (int b = 0; b < 4; ++b) {
        EXPECT_EQ(ps_fragments[b].stick_piece, 2);
        EXPECT_EQ(ps_fragments[b].frag_kind, 0) << "every vertex is component 0";
    }
    // Pairs i < j row by row: 0-1, 0-3, 1-2. Each stick runs from its far
    // end, moved 0.8 bead radius towards the near one, to the near end; bead j
    // is far on equal keys. 0-3 climbs to z = 1, so bead 0 (key 400) is far.
    const double length = std::sqrt(2.0);
    // The shortening is 0.8 * 0.25 = 0.2 of a length of 1.41421, so t is 0.8586 and stick 0-3
    // starts at y = 100 - 85.86 = 14.14 on the page. The two sticks of length 1 start 20 page
    // units in from their far ends, at 80.
    const double t = (length - 0.2) / length;
    struct Stick {
        double x1, y1, x2, y2;
    };
    const Stick sticks[] = {{80, 0, 0, 0}, {0, 100 - 100 * t, 0, 100}, {100, 80, 100, 0}};
    for (int k = 0; k < 3; ++k) {
        const PsFragment& f = ps_fragments[4 + k];
        EXPECT_EQ(f.stick_piece, 0) << k;
        EXPECT_NEAR(f.values[0], sticks[k].x1, 1e-9) << k;
        EXPECT_NEAR(f.values[1], sticks[k].y1, 1e-9) << k;
        EXPECT_NEAR(f.values[2], sticks[k].x2, 1e-9) << k;
        EXPECT_NEAR(f.values[3], sticks[k].y2, 1e-9) << k;
    }
    // TearDown does not restore the drawing mode.
    knot_drawing_mode = 1;
}

TEST_F(PsWriters, StickPiecesArePowersOfTwo)
{
    struct Case {
        double length, limit;
        int pieces;
    };
    // The number of pieces doubles until a piece is strictly shorter than the limit. A stick of
    // 0.5 goes through 0.5 and 0.25 to 0.125 and so has 4 pieces; one of exactly 0.2 is still
    // split in two.
    const Case cases[] = {
        {0.5, 0.2, 4}, {0.1, 0.2, 1}, {0.2, 0.2, 2}, {1.0, 0.2, 8}, {0.19, 0.2, 1}, {3, 1, 4},
    };
    for (const Case& c : cases) {
        params.pssdl = c.limit;
        ps_collecting = 0;
        ps_fragment_count = 0;
        subdivide_stick(1, c.length, {0, 0, 1}, {c.length, 0, 2});
        EXPECT_EQ(ps_fragment_count, c.pieces) << c.length << " / " << c.limit;
        ASSERT_TRUE(allocate_ps_fragments(ps_fragment_count));
        ps_collecting = 1;
        ps_fragment_index = 0;
        // The arguments must match those of the counting call, since the array was sized from that
        // count.
        subdivide_stick(1, c.length, {0, 0, 1}, {c.length, 0, 2});
        ps_collecting = 0;
        int firsts = 0;
        double covered = 0;
        for (int k = 0; k < c.pieces; ++k) {
            firsts += ps_fragments[k].stick_piece == 0;
            // The lengths are signed, so a piece that ran backwards would lower the sum.
            covered += ps_fragments[k].values[2] - ps_fragments[k].values[0];
        }
        EXPECT_EQ(firsts, 1) << "only the far piece is drawn rounded";
        EXPECT_EQ(ps_fragments[0].stick_piece, 0) << "it starts at the far end";
        EXPECT_NEAR(covered, c.length, 1e-12) << "the pieces cover the stick";
        free_ps_fragments();
    }
    params.pssdl = 0.2;
}

TEST_F(PsWriters, SpinPlaneCornersAndClusterMarks)
{
    spin_centre = {1, 2, 3};
    spin_e0 = {1, 0, 0};
    spin_e1 = {0, 0, 1};
    params.p4dw = 2;
    // The corners lie at the centre plus or minus 2 along one axis at a time. Along e0 that gives
    // x = 3 and x = -1; e1 points along z and leaves x at 1. Neither axis has a y part, so y stays
    // at 2. The keys rise by 40 from corner to corner.
    EXPECT_EQ(written_by([](FILE* f) { write_spin_plane_corners(f, true); }),
              "-40480.000000 0 1 3.000000 2.000000 1 1 1 1 1 1 1 1 -3\n"
              "-40440.000000 1 1 1.000000 2.000000 1 1 1 1 1 1 1 1 -3\n"
              "-40400.000000 2 1 -1.000000 2.000000 1 1 1 1 1 1 1 1 -3\n"
              "-40360.000000 3 1 1.000000 2.000000 1 1 1 1 1 1 1 1 -3\n");
    // The first 38 characters run through the first padding 1, so the padding that differs between
    // the two line lengths is not compared.
    EXPECT_EQ(written_by([](FILE* f) { write_spin_plane_corners(f, false); }).substr(0, 38),
              "-40480.000000 0 1 3.000000 2.000000 1 ");

    make_closed_link({square_beads(2)});
    nclusters = 0;
    EXPECT_EQ(written_by([](FILE* f) { write_cluster_marks_scratch(f, true); }), "");
    ASSERT_TRUE(allocate_cluster_array());
    nclusters = 2;
    bead_clusters[1] = 1;
    bead_clusters[2] = 2;
    params.psc_pos = 0.5;
    // The marks sit at beads 1 and 2, (2, 0) and (2, 2). Their z is 0, and the key 600 equals 400
    // + 400 * 0.5, with psc_pos as the height.
    EXPECT_EQ(written_by([](FILE* f) { write_cluster_marks_scratch(f, false); }),
              "600.000000 2.000000 0.000000  1 1 1 1 1 1 -4\n"
              "600.000000 2.000000 2.000000  1 1 1 1 1 1 -4\n");
    nclusters = 0;
    params.psc_pos = 0;
}

TEST_F(PsWriters, DepthMarkersPadToTheLineLength)
{
    std::string surface = written_by([](FILE* f) { write_depth_markers_scratch(f, true); });
    std::string strings = written_by([](FILE* f) { write_depth_markers_scratch(f, false); });
    // A surface line has 14 fields and a string line has 10, as in the corner and cluster lines
    // above; the 1s fill the gap between the position and the closing code.
    EXPECT_EQ(surface.substr(0, surface.find('\n') + 1),
              "-3600.000000 -10.000000 1 1 1 1 1 1 1 1 1 1 1 -1\n");
    // The search starts before the final newline, so it finds the one in front of the last line.
    EXPECT_EQ(strings.substr(strings.rfind('\n', strings.size() - 2) + 1),
              "4400.000000 10.000000 1 1 1 1 1 1 1 -1\n");
}

}  // namespace
