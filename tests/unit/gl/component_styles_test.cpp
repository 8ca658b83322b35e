// What a person sees of the per-component styles under the display function
// "new": each component drawn in its own letters (a tube, cylinders, bead
// spheres, nothing), and a trough tube that appears only once a
// cross-section is installed, lit on its outside where it faces the viewer,
// as near to the viewer as the smooth tube of the same radius. The pictures
// are written as component_styles_*.png and trough_*.png for a person to
// look at.
#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <numbers>
#include <string>
#include <vector>

#include "tests/support/test_links.h"

#include "knot/arena.h"
#include "knot/view_matrix.h"
#include "render/component_styles.h"
#include "render/display.h"
#include "render/draw.h"
#include "render/gl_state.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "runtime/window_table.h"
#include "view_context.h"

namespace {

constexpr int BACKGROUND = 0x603010;
constexpr int RING_BEADS = 24;
constexpr double RING_RADIUS = 3;

std::vector<Vector> ring_at(double x, int beads = RING_BEADS, double r = RING_RADIUS)
{
    std::vector<Vector> ring = circle_beads(beads, r);
    for (Vector& v : ring)
        v.x += x;
    return ring;
}

// A point of the ring about (x, 0, 0) at the angle between beads i and i + 1.
Vector between_beads(double x, int i, double r = RING_RADIUS)
{
    double angle = 2 * std::numbers::pi * (i + 0.5) / RING_BEADS;
    return {x + r * std::cos(angle), r * std::sin(angle), 0};
}

void quietly(const char* line)
{
    testing::internal::CaptureStdout();
    execute_command_text(line);
    testing::internal::GetCapturedStdout();
}

void set_colour(int c, double r, double g, double b)
{
    comps[c].colour[0] = r;
    comps[c].colour[1] = g;
    comps[c].colour[2] = b;
}

// Two rings side by side, red at x = -4.5 and green at x = 4.5, in stored
// colours, drawn by the styles drawer in the default view.
void show_two_rings()
{
    make_link({{ring_at(-4.5), 1}, {ring_at(4.5), 1}});
    set_view_rotation_identity();
    set_nonprop_factors(1, 1, 1);
    show_in_view(0.6, 0.3);
    cmd_clrfun("zf", 0, 1);
    cmd_backface(1);
    make_view_window_current();
    params.scmode = params.ccmode = 4;
    set_colour(0, 1, 0, 0);
    set_colour(1, 0, 1, 0);
    comps[0].radius = comps[1].radius = 0.4;
    params.bead_radius = 0.25;
    quietly("mode s all");
}

Rgb pixel_at(const Vector& p)
{
    return model_pixel(p.x, p.y, p.z);
}

int drawn_pixels()
{
    int n = 0;
    for (const Rgb& p : frame_pixels())
        n += !(p == unpacked(BACKGROUND));
    return n;
}

TEST(ComponentStylesView, EachComponentIsDrawnInItsOwnLetters)
{
    REQUIRE_VIEW();
    show_two_rings();
    ASSERT_EQ(display_function_mode, DISPLAY_TROUGH);
    const Rgb red{255, 0, 0}, green{0, 255, 0}, background = unpacked(BACKGROUND);

    struct Case {
        const char* letters;    // of the green ring
        bool on_bead;           // something shows over its beads
        bool between;           // and half way between them, on the ring
        bool green_there;       // in its own colour there
        const char* picture;
    };
    const Case cases[] = {
        {"s", true, true, true, "component_styles_tube.png"},
        {"c", true, true, true, "component_styles_cylinders.png"},
        {"b", true, false, false, "component_styles_beads.png"},
        {"", false, false, false, "component_styles_nothing.png"},
        {"q", false, false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("letters \"") + c.letters + "\"");
        snprintf(comps[1].mode, sizeof comps[1].mode, "%s", c.letters);
        display_scene();
        int lit_red = 0;
        for (int i = 0; i < RING_BEADS; ++i) {
            lit_red += lit_like(pixel_at(beads[comps[0].first + i]), red);
            Rgb bead = pixel_at(beads[comps[1].first + i]);
            Rgb mid = pixel_at(between_beads(4.5, i));
            EXPECT_EQ(!(bead == background), c.on_bead) << "bead " << i << " " << bead;
            EXPECT_EQ(!(mid == background), c.between) << "between " << i << " " << mid;
            if (c.green_there)
                EXPECT_TRUE(lit_like(mid, green)) << "between " << i << " " << mid;
            else
                EXPECT_LT(mid.g, 128) << "between " << i << " " << mid;
        }
        EXPECT_GE(lit_red, RING_BEADS * 3 / 4) << "the red tube is drawn as before";
        if (c.picture)
            write_picture(c.picture);
    }
    quietly("dfunc normal");
}

// The window depth where a model point shows.
double depth_at(const Vector& p)
{
    int wx = 0, wy = 0;
    model_window_point(p.x, p.y, p.z, &wx, &wy);
    float depth = 1;
    glFinish();
    glReadPixels(wx, wy, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    return depth;
}

// The window depth of a model point under the frame's view transform.
double projected_depth(const Vector& p)
{
    GLdouble modelview[16], projection[16], wx, wy, wz;
    GLint viewport[4];
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslated(params.trx, params.try_, params.trz);
    glMultMatrixd(view_matrix.m);
    glScaled(params.scale, params.scale, params.scale);  // nonprop factors are 1
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glPopMatrix();
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    gluProject(p.x, p.y, p.z, modelview, projection, viewport, &wx, &wy, &wz);
    return wz;
}

TEST(ComponentStylesView, TroughAppearsOnceACrossSectionIsInstalled)
{
    REQUIRE_VIEW();
    ASSERT_EQ(trough_section_points(), 0) << "no cross-section before this test";
    show_two_rings();
    comps[0].mode[0] = 0;
    snprintf(comps[1].mode, sizeof comps[1].mode, "x");
    params.cyl_rad = 0.5;
    display_scene();
    EXPECT_EQ(drawn_pixels(), 0) << "nothing without a cross-section";
    write_picture("trough_none.png");

    // A circle of 16 beads, radius 8: the trough's section has radius 0.8 x
    // cyl-rad = 0.4, as the smooth tube of the component's radius 0.4.
    make_link({{circle_beads(16, 8), 1}});
    testing::internal::CaptureStdout();
    install_trough_section();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "current knot with 16 beads installed as trough cross section\n");
    show_two_rings();
    comps[0].mode[0] = 0;
    snprintf(comps[1].mode, sizeof comps[1].mode, "x");
    params.cyl_rad = 0.5;
    display_scene();
    const Rgb green{0, 255, 0};
    int lit = 0;
    std::vector<double> trough_depths;
    for (int i = 0; i < RING_BEADS; ++i) {
        lit += lit_like(pixel_at(between_beads(4.5, i)), green);
        trough_depths.push_back(depth_at(between_beads(4.5, i)));
    }
    // Between every two beads, also where the sweep starts and closes.
    EXPECT_EQ(lit, RING_BEADS) << "the trough shows lit in its colour all round";
    EXPECT_GT(drawn_pixels(), 3000);
    write_picture("trough_drawn.png");

    // Its outside faces the viewer: as near as the smooth tube's.
    snprintf(comps[1].mode, sizeof comps[1].mode, "s");
    display_scene();
    int matched = 0;
    for (int i = 0; i < RING_BEADS; ++i) {
        Vector mid = between_beads(4.5, i);
        double near_wall = projected_depth({mid.x, mid.y, 0.4});
        double far_wall = projected_depth({mid.x, mid.y, -0.4});
        double tube = depth_at(mid);
        double half_gap = (far_wall - near_wall) / 2;
        matched += std::fabs(trough_depths[i] - tube) < half_gap / 2;
    }
    EXPECT_GE(matched, RING_BEADS - 3);
    quietly("dfunc normal");
}

}  // namespace
