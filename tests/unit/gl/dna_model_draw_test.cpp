// The looping model as a person sees it over the knot (Xvfb and Mesa): the
// cones at t0 and v0 lit in their orange where they stand and nowhere while
// their flag is off, the direction arrows lit where they point, the zone
// caps in red lines, the labels in white only once a solution is found
// and in their own font, which other text does not inherit,
// display flags 1 drawing only the knot, and the pass
// leaving the attribute and matrix stacks as it found them. The pictures
// are written as dna_model_*.png.
#include "tangle/dna_display.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <vector>

#include "render/display.h"
#include "runtime/parameters.h"
#include "tangle/dna_loop.h"
#include "tangle/dna_sphere.h"
#include "ui/fonts.h"
#include "view_context.h"

namespace {

struct DnaModelView : testing::Test {
    double saved_ascale = 0;
    void SetUp() override
    {
        if (!start_view())
            GTEST_SKIP() << "no display for GL tests";
        ASSERT_TRUE(load_view_square());
        saved_ascale = params.ascale;
        params.ascale = 0.01;
        // A sphere of radius 0.2 inside the square, its points on the axes.
        dna_sphere_centre = Vector{0.5, 0.5, 0};
        dna_sphere_radius = 0.2;
        DnaGeometry& g = dna_geometry;
        g.t0 = {1, 0, 0};
        g.v0 = {-1, 0, 0};
        g.u0 = {0, 1, 0};
        g.w0 = {0, -1, 0};
        // t and v point at the viewer and away, so that their arrows stay
        // clear of the cones seen from the side
        g.dir_t = {0, 0, 1};
        g.dir_v = {0, 0, -1};
        g.dir_u = {0, 1, 0};
        g.dir_w = {0, -1, 0};
        dna_params.cone_angle = 60;
        dna_cone_height = 0.75;
        dna_vscale = 1;
        solution_found = 0;
        dna_params.close_distance = 60;
        dna_zones_changed();
    }
    void TearDown() override
    {
        params.ascale = saved_ascale;
        dna_sphere_centre = Vector{0, 0, 0};
        dna_sphere_radius = 6;
        dna_display_flags = 1;
    }
    ViewFrame frame(int flags, const char* picture)
    {
        dna_display_flags = flags;
        draw_view_frame();
        ViewFrame f = grab_view_frame();
        write_pixels_picture(picture, f.pixels, f.width, f.height);
        return f;
    }
    static Rgb at(const ViewFrame& f, double x, double y)
    {
        int wx = 0, wy = 0;
        model_window_point(x, y, 0, &wx, &wy);
        return f.at(wx, wy);
    }
};

// Lit warm: red well above blue, and bright.
bool warm(const Rgb& c)
{
    return c.r > 120 && c.r > c.b + 60;
}

TEST_F(DnaModelView, ConesAndArrowsWhereTheyStand)
{
    ViewFrame plain = frame(1, "dna_model_plain.png");
    // inside the cone at t0 (apex 0.7, base 0.85), clear of the end-on arrows, and at v0, on the arrows' shafts
    const double cone_t[2] = {0.82, 0.5}, cone_v[2] = {0.18, 0.5};
    const double arrow_u[2] = {0.5, 0.78}, arrow_w[2] = {0.5, 0.22};
    for (const double* p : {cone_t, cone_v, arrow_u, arrow_w})
        EXPECT_FALSE(warm(at(plain, p[0], p[1]))) << "nothing drawn yet at " << p[0] << "," << p[1];

    ViewFrame cones = frame(DNA_SHOW_CONES | DNA_SHOW_ARCS, "dna_model_cones.png");
    for (const double* p : {cone_t, cone_v}) {
        Rgb c = at(cones, p[0], p[1]);
        EXPECT_TRUE(warm(c)) << c << " at " << p[0] << "," << p[1];
        EXPECT_GT(c.r, c.g) << "the cones' orange";
    }
    for (const double* p : {arrow_u, arrow_w})
        EXPECT_EQ(at(cones, p[0], p[1]), at(plain, p[0], p[1])) << "no arrows with cones only";

    ViewFrame arrows = frame(DNA_SHOW_VECTORS | DNA_SHOW_ARCS, "dna_model_arrows.png");
    for (const double* p : {arrow_u, arrow_w}) {
        Rgb c = at(arrows, p[0], p[1]);
        EXPECT_TRUE(warm(c)) << c << " at " << p[0] << "," << p[1];
    }
    for (const double* p : {cone_t, cone_v})
        EXPECT_EQ(at(arrows, p[0], p[1]), at(plain, p[0], p[1])) << "no cones with arrows only";
}

TEST_F(DnaModelView, ZonesInRedAndTheStacksKept)
{
    ViewFrame plain = frame(1, "dna_model_plain.png");
    GLint attrib_depth = 0, matrix_depth = 0;
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &attrib_depth);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &matrix_depth);
    ViewFrame zones = frame(DNA_SHOW_ZONES | DNA_SHOW_ARCS, "dna_model_zones.png");
    int red = 0;
    for (size_t k = 0; k < zones.pixels.size(); ++k) {
        const Rgb& c = zones.pixels[k];
        if (c.r > 200 && c.g < 60 && c.b < 60 && !(c == plain.pixels[k]))
            ++red;
    }
    EXPECT_GT(red, 50) << "the caps' red lines";

    ViewFrame none = frame(0, "dna_model_none.png");
    EXPECT_EQ(none.pixels, plain.pixels) << "flags 0 and 1 draw no model";
    GLint attrib_after = 0, matrix_after = 0;
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &attrib_after);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &matrix_after);
    EXPECT_EQ(attrib_after, attrib_depth);
    EXPECT_EQ(matrix_after, matrix_depth);
}

TEST_F(DnaModelView, LabelsOnlyWithASolution)
{
    const Rgb white{255, 255, 255};
    int flags = DNA_SHOW_ARCS | DNA_SHOW_POINTS;
    ViewFrame without = frame(flags, "dna_model_no_labels.png");
    solution_found = 1;
    BitmapFont font_before = markup_font;
    dna_label_font = 4;
    ViewFrame with = frame(flags, "dna_model_labels.png");
    dna_label_font = 1;
    solution_found = 0;
    EXPECT_EQ(markup_font, font_before) << "the labels' font stays theirs";
    ViewFrame plain = frame(1, "dna_model_plain.png");
    EXPECT_EQ(colour_count(without.pixels, white), colour_count(plain.pixels, white));
    EXPECT_GT(colour_count(with.pixels, white), colour_count(without.pixels, white) + 40)
        << "the points' labels and leader lines in white";
}

}  // namespace
