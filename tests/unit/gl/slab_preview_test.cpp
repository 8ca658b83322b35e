// What `mode q` shows (Xvfb and Mesa): the flat slabs a brush-map export
// would write, one per edge, lit in material 2 where they face the viewer,
// and nothing off the slabs. The picture is left as slab_preview.png.
#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <iostream>
#include <vector>

#include "knot/arena.h"
#include "knot/view_matrix.h"
#include "media/brush_map.h"
#include "render/display.h"
#include "render/draw.h"
#include "render/gl_state.h"
#include "render/materials.h"
#include "render/slab_preview.h"
#include "runtime/parameters.h"
#include "runtime/window_table.h"
#include "tests/support/test_folder.h"
#include "view_context.h"

namespace {

constexpr int BACKGROUND = 0x603010;

// A square of side 4 in the plane z = 0, seen from +z.
void view_square_slabs(double radius)
{
    nbeads = ncomps = 0;
    const Vector corners[] = {{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}};
    for (int i = 0; i < 4; ++i)
        beads[i] = corners[i];
    append_component(4, 1);
    set_view_rotation_identity();
    show_in_view(0.6, radius);
    set_nonprop_factors(1, 1, 1);
    cmd_clrfun("zf", 0, 1);
    twosided_lighting = 0;
    reset_lights();
    make_view_window_current();
    run_line_quietly("mode q");
}

Rgb material_colour(int n)
{
    const Material& m = material_record(n);
    return {(int)(255 * m.diffuse[0] + 0.5), (int)(255 * m.diffuse[1] + 0.5),
            (int)(255 * m.diffuse[2] + 0.5)};
}

struct Probe {
    const char* where;
    double x, y;
    bool on_slab;
};

TEST(SlabPreview, ModeQDrawsTheEdgesSlabsAndNothingElse)
{
    REQUIRE_VIEW();
    view_square_slabs(0.9);
    qmap_slab_aspect = 0.125;
    ASSERT_EQ(knot_drawing_mode, DRAW_SLAB_PREVIEW);
    display_scene();
    EXPECT_EQ(qmap_slab_preview_mode, 1) << "the preview sets preview mode";

    // Half-width h = 0.9 / sqrt(1 + 0.125^2) = 0.893 about each edge.
    const Probe probes[] = {
        {"bottom edge middle", 0, -2, true},      {"left edge middle", -2, 0.5, true},
        {"inside the bottom slab", 1, -1.3, true}, {"outside the top slab", -1, 2.75, true},
        {"centre of the square", 0, 0, false},    {"inside, off the slabs", 0.9, -0.9, false},
        {"outside, off the slabs", 0, -3.2, false}, {"beyond a corner", 3.3, 3.3, false},
    };
    const Rgb background = unpacked(BACKGROUND);
    const Rgb colour = material_colour(2);
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.where);
        Rgb seen = model_pixel(p.x, p.y, 0);
        if (p.on_slab)
            EXPECT_TRUE(lit_like(seen, colour)) << seen << " for material 2 " << colour;
        else
            EXPECT_EQ(seen, background);
    }
    std::vector<Rgb> frame = frame_pixels();
    int drawn = (int)frame.size() - colour_count(frame, background);
    std::cout << "slab pixels " << drawn << " of " << frame.size() << "\n";
    EXPECT_GT(drawn, 0);
    write_picture("slab_preview.png");

    // Preview mode stays on through other exports; a slabs export clears it
    // and writes its brushes instead of drawing them.
    TestFolder folder;
    testing::internal::CaptureStdout();
    EXPECT_EQ(qmap_export("414", folder.path("walls").c_str()), 4);
    EXPECT_EQ(qmap_slab_preview_mode, 1);
    EXPECT_EQ(qmap_export("slabs", folder.path("slabs").c_str()), 4);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(qmap_slab_preview_mode, 0);
    knot_drawing_mode = DRAW_SMOOTH_TUBES;
    twosided_lighting = VIEW_HOME_TWOSIDED;
    reset_lights();
}

// The slab narrows as the aspect grows (h = cyl-rad / sqrt(aspect^2 + 1)):
// at aspect 1 a point 0.75 off the edge is off the slab, at 0.125 on it.
TEST(SlabPreview, TheAspectSetsTheWidth)
{
    REQUIRE_VIEW();
    const struct {
        double aspect;
        bool on_slab;
    } cases[] = {{0.125, true}, {1.0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.aspect);
        view_square_slabs(0.9);
        qmap_slab_aspect = c.aspect;
        display_scene();
        Rgb seen = model_pixel(0, -2 + 0.75, 0);
        EXPECT_EQ(!(seen == unpacked(BACKGROUND)), c.on_slab) << seen;
    }
    qmap_slab_aspect = 0.125;
    knot_drawing_mode = DRAW_SMOOTH_TUBES;
    twosided_lighting = VIEW_HOME_TWOSIDED;
    reset_lights();
}

}  // namespace
