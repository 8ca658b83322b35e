// What a person sees of a link under the default light (Xvfb and Mesa): the
// side of a trefoil's tube that faces the viewer shows its component's
// colour, and back-face culling changes nothing in the picture of any
// closed surface, because every surface is wound counter-clockwise seen from
// outside. The picture is written as lit_trefoil.png (in QV_PICTURE_FOLDER,
// else the working folder, build/tests under ctest) for a person to look at.
#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "knot/arena.h"
#include "knot/load_save.h"
#include "render/display.h"
#include "render/draw.h"
#include "render/gl_state.h"
#include "knot/view_matrix.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "runtime/window_table.h"
#include "view_context.h"
#include "tests/support/test_folder.h"

namespace {

constexpr int BACKGROUND = 0x444444;

void run(const char* line)
{
    testing::internal::CaptureStdout();
    execute_command_text(line);
    testing::internal::GetCapturedStdout();
}

// The trefoil in the middle of the default view, a tube in its automatic
// colour, lit as a new user's start-up lights it: light 0 alone, one-sided.
bool load_view_trefoil()
{
    testing::internal::CaptureStdout();
    int loaded = load_link(fixture_knot_path("trefoil.txt").c_str(), nullptr, 1);
    testing::internal::GetCapturedStdout();
    if (loaded != 1 || ncomps != 1)
        return false;
    params.trx = params.try_ = params.trz = 0;
    set_view_rotation_identity();
    set_nonprop_factors(1, 1, 1);
    params.scale = 1;
    params.cyl_rad = 0.4;
    params.Drawing = 1;
    params.background = BACKGROUND;
    knot_drawing_mode = DRAW_SMOOTH_TUBES;
    display_function_mode = DISPLAY_NORMAL;
    install_display_function();
    set_double_buffering(1);
    cmd_clrfun("zf", 0, 1);
    twosided_lighting = 0;
    reset_lights();
    cmd_backface(1);
    make_view_window_current();
    return true;
}

// The lights as the view's start-up left them, for the tests that follow.
void restore_lights()
{
    twosided_lighting = VIEW_HOME_TWOSIDED;
    reset_lights();
}

TEST(LitTube, TheSideFacingTheViewerShowsTheComponentColour)
{
    REQUIRE_VIEW();
    ASSERT_TRUE(load_view_trefoil());
    display_scene();
    const Rgb colour = component_colour(0);
    EXPECT_EQ(colour, (Rgb{255, 140, 0})) << "the first automatic colour";

    // The light is a direction toward the viewer in eye space.
    float position[4] = {0, 0, 0, 0};
    glGetLightfv(GL_LIGHT0, GL_POSITION, position);
    EXPECT_FLOAT_EQ(position[0], 0);
    EXPECT_FLOAT_EQ(position[1], 0);
    EXPECT_FLOAT_EQ(position[2], 1);
    EXPECT_FLOAT_EQ(position[3], 0);

    // Over each bead the tube shows the part of it nearest the viewer, whose
    // normal faces the light; at a crossing the strand above shows there.
    int lit = 0;
    Rgb sum{0, 0, 0};
    for (int b = 0; b < nbeads; ++b) {
        Rgb seen = model_pixel(beads[b].x, beads[b].y, beads[b].z);
        lit += lit_like(seen, colour);
        sum = {sum.r + seen.r, sum.g + seen.g, sum.b + seen.b};
    }
    Rgb mean{sum.r / nbeads, sum.g / nbeads, sum.b / nbeads};
    std::cout << "mean colour over the beads " << mean << "\n";
    EXPECT_TRUE(lit_like(mean, colour)) << "mean colour over the beads " << mean;
    EXPECT_GE(lit, nbeads * 3 / 4) << "beads where the tube shows lit";

    // The brightest pixels of the picture are the tube's colour or lighter.
    std::vector<Rgb> frame = frame_pixels();
    std::vector<Rgb> tube;
    for (const Rgb& p : frame)
        if (!(p == unpacked(BACKGROUND)))
            tube.push_back(p);
    ASSERT_GT(tube.size(), frame.size() / 50) << "the trefoil fills part of the view";
    std::sort(tube.begin(), tube.end(),
              [](const Rgb& a, const Rgb& b) { return brightness(a) > brightness(b); });
    const Rgb& brightest = tube[tube.size() / 100];  // past a stray pixel or two
    std::cout << "brightest tube pixels " << brightest << "\n";
    EXPECT_TRUE(lit_like(brightest, colour)) << brightest;
    write_picture("lit_trefoil.png");
    restore_lights();
}

struct CullingCase {
    const char* name;
    void (*set_up)();
};

void make_open()
{
    comps[0].closed = 0;
}

void replace_link(const std::vector<Vector>& points)
{
    nbeads = ncomps = 0;
    for (size_t i = 0; i < points.size(); ++i)
        beads[i] = points[i];
    append_component((int)points.size(), 1);
}

// A square whose beads run clockwise as the viewer sees them.
void clockwise_square()
{
    replace_link({{-2, -2, 0}, {-2, 2, 0}, {2, 2, 0}, {2, -2, 0}});
    run("mode E");
}

// Mitred joins close only where neighbouring edges lie in one plane.
void mitred_hexagon()
{
    replace_link({{2, 0, 0}, {1, 1.7, 0}, {-1, 1.7, 0}, {-2, 0, 0}, {-1, -1.7, 0}, {1, -1.7, 0}});
    run("rotate x 50");
    run("mode Vb");
}

const CullingCase culling_cases[] = {
    {"trefoil tube", [] {}},
    {"twisted tube", [] { params.twist = 40; }},
    {"open tube with flat caps", make_open},
    {"mitred cylinders and beads", mitred_hexagon},
    {"direction arrows with capped heads",
     [] {
         run("mode sA");
         run("arrows cap 1");
         run("arrows N 7");
     }},
    {"mirrored copies", [] { run("dfunc symmetry 2 1"); }},
    {"mirrored view", [] { run("nonprop -1 1 1"); }},
    {"faces of a clockwise square", clockwise_square},
};

std::vector<Rgb> picture_with_culling(int on)
{
    cmd_backface(on);
    display_scene();
    return frame_pixels();
}

// backface 0 draws the faces culling would drop; on closed surfaces they
// all lie behind front faces, so the picture stays as it was.
TEST(LitTube, BackfaceCullingChangesNothingSeen)
{
    REQUIRE_VIEW();
    for (const CullingCase& c : culling_cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(load_view_trefoil());
        c.set_up();
        std::vector<Rgb> culled = picture_with_culling(1);
        std::vector<Rgb> all = picture_with_culling(0);
        ASSERT_EQ(culled.size(), all.size());
        size_t drawn = 0, differing = 0;
        for (size_t i = 0; i < all.size(); ++i) {
            drawn += !(all[i] == unpacked(BACKGROUND));
            const Rgb& a = culled[i];
            const Rgb& b = all[i];
            differing += std::abs(a.r - b.r) > 8 || std::abs(a.g - b.g) > 8 || std::abs(a.b - b.b) > 8;
        }
        EXPECT_GT(drawn, all.size() / 100) << "something is drawn";
        // Back and front faces meet at the silhouette, where depth rounding
        // may let a rim pixel go either way.
        EXPECT_LE(differing, drawn / 500) << differing << " of " << drawn << " pixels differ";
        run("dfunc normal");
        run("arrows reset");
        params.twist = 0;
        cmd_backface(1);
    }
    ASSERT_TRUE(load_view_trefoil());
    restore_lights();
}

}  // namespace
