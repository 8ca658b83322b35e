// The graph drawn in the view (Xvfb and Mesa): lit cylinders along the
// edges in the hue of their kind, kind-1 edges only with drwksp, vertices
// as orange spheres, and the matrix edges coloured outward from vertex 0.
// The picture is written as graph_draw.png (in QV_PICTURE_FOLDER, else the
// working folder) for a person to look at.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <cmath>
#include <numbers>

#include "construct/graph.h"
#include "knot/arena.h"
#include "knot/drawing_styles.h"
#include "knot/view_matrix.h"
#include "render/display.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "view_context.h"

namespace {

// The five vertices on the circle of radius 2 in the view plane.
void place_ring()
{
    for (int v = 0; v < 5; ++v) {
        double a = 2 * std::numbers::pi * v / 5;
        beads[v] = Vector{2 * std::cos(a), 2 * std::sin(a), 0};
    }
}

void run(const char* line)
{
    testing::internal::CaptureStdout();
    execute_command_text(line);
    testing::internal::GetCapturedStdout();
}

// Graph mode with a ring of five vertices on the circle of radius 2 in
// the view plane; back to knot mode at the end.
class GraphInView : public testing::Test {
protected:
    void SetUp() override
    {
        if (!start_view())
            GTEST_SKIP() << "no display for GL tests";
        release_knot_arena();
        graph_mode = 1;
        graph_rep = 2;
        init_knot_arena();
        params.verbose = 0;
        run("penta 1");
        place_ring();
        set_view_rotation_identity();
        show_in_view(1.2, 0.08);
        params.bead_radius = 0.25;
        params.hstart = 0;
        params.hincr = 120;
        params.saturation = 1;
        params.value = 1;
        params.drwksp = 0;
    }
    void TearDown() override
    {
        if (!graph_mode)
            return;
        release_knot_arena();
        graph_mode = 0;
        graph_rep = 1;
        init_knot_arena();
        knot_drawing_mode = DRAW_SMOOTH_TUBES;
    }

    static Vector middle(int a, int b)
    {
        return Vector{(beads[a].x + beads[b].x) / 2, (beads[a].y + beads[b].y) / 2, 0};
    }
    static Rgb at(const Vector& p) { return model_pixel(p.x, p.y, p.z); }
};

TEST_F(GraphInView, EdgesAreCylindersInTheHueOfTheirKindAndVerticesSpheres)
{
    // A kind-1 chord from vertex 0 to vertex 2, after their ring neighbours.
    graph_adjacency_list[2] = (uint16_t)(1 << 12 | 2);
    graph_adjacency_list[2 * GRAPH_LIST_SLOTS + 2] = (uint16_t)(1 << 12 | 0);
    const Rgb background = unpacked(params.background);

    knot_drawing_mode = DRAW_CYLINDERS;
    display_scene();
    Rgb ring = at(middle(0, 1));
    std::cout << "ring edge " << ring << "\n";
    EXPECT_GT(ring.r, 150) << "hue 0 is red, lit where it faces the light";
    EXPECT_GT(ring.r, ring.g + 100);  // the highlight whitens it a little
    EXPECT_GT(ring.r, ring.b + 100);
    EXPECT_EQ(at(middle(0, 2)), background) << "kind 1 waits for drwksp";
    EXPECT_EQ(at(Vector{0, 0, 0}), background);

    params.drwksp = 1;
    display_scene();
    Rgb chord = at(middle(0, 2));
    std::cout << "kind-1 edge " << chord << "\n";
    EXPECT_GT(chord.g, 150) << "kind 1 takes hstart + hincr: green";
    EXPECT_GT(chord.g, chord.r + 100);
    EXPECT_GT(chord.g, chord.b + 100);
    EXPECT_GT(at(middle(3, 4)).r, 150) << "the next frame starts red again";

    knot_drawing_mode = DRAW_CYLINDERS | DRAW_BEADS;
    display_scene();
    Rgb vertex = at(beads[3]);
    std::cout << "vertex " << vertex << "\n";
    EXPECT_GT(vertex.r, vertex.g) << "beads are orange";
    EXPECT_GT(vertex.g, vertex.b);
    EXPECT_GT(vertex.r, 150);
    write_picture("graph_draw.png");

    knot_drawing_mode = DRAW_BEADS;
    display_scene();
    EXPECT_EQ(at(middle(0, 1)), background) << "no edges without the cylinders";
    EXPECT_GT(at(beads[1]).r, 150);
}

TEST_F(GraphInView, MatrixColouringSpreadsFromVertexZero)
{
    run("graph matrix");
    run("penta 1");
    place_ring();
    run("cgraph 240 0");
    knot_drawing_mode = DRAW_CYLINDERS;
    display_scene();
    for (auto [a, b] : {std::pair{0, 1}, std::pair{1, 2}, std::pair{3, 4}, std::pair{0, 4}}) {
        Rgb edge = at(middle(a, b));
        SCOPED_TRACE(a);
        EXPECT_GT(edge.b, 150) << "hue 240 is blue";
        EXPECT_GT(edge.b, edge.r + 100);
        EXPECT_GT(edge.b, edge.g + 100);
    }
    for (int v = 1; v < 5; ++v)
        EXPECT_EQ(graph_hue(v), 240) << v;
}


// A textured knot's texturing ends with the graph, as it ends with the knot.
TEST_F(GraphInView, TexturingEndsWithTheGraph)
{
    knot_drawing_mode = DRAW_CYLINDERS;
    run("texture checker 16");
    run("texture on");
    display_scene();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    run("texture reset");
}

}  // namespace
