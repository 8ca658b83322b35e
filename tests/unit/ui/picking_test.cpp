// The pickers on fixed matrices, without a window: a 256 x 256 view whose
// projection puts world (x, y) at window pixel (x, y). Ties keep the smaller
// index, a bead exactly at the radius counts and one a little farther does
// not, handles come first, beads before cylinders, the last cylinder whose
// strip holds the mouse wins, the exclusions; the handle's place; the ray
// through a perspective view, with a bead behind the viewer.
#include "ui/picking.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "knot/arena.h"
#include "knot/view_matrix.h"
#include "tests/support/test_links.h"

namespace {

constexpr int SIDE = 256;  // a power of two: pixel positions come out exact

PickView pixel_view()
{
    PickView v{};
    for (int i = 0; i < 16; ++i)
        v.modelview.m[i] = v.projection.m[i] = i % 5 == 0 ? 1 : 0;
    v.projection.m[0] = v.projection.m[5] = 2.0 / SIDE;
    v.projection.m[12] = v.projection.m[13] = -1;
    v.viewport[0] = v.viewport[1] = 0;
    v.viewport[2] = v.viewport[3] = v.width = v.height = SIDE;
    return v;
}

Vector at(double x, double y)
{
    return Vector{x, y, 0};
}

struct WindowPickCase {
    const char* name;
    std::vector<Piece> link;
    const char* kinds;  // set_pick_kinds
    int show_flags;
    double mouse_x, mouse_y;  // window pixels, y up
    int kind, index;
};

class WindowPick : public ::testing::Test {
protected:
    void TearDown() override
    {
        pick_radius = 12;
        edit_show_flags = 15;
        handle_depth = 0;
        set_pick_kinds("bc");
    }
};

TEST_F(WindowPick, FindsWhatTheMouseIsOver)
{
    // The handle of an open component (200, 128)-(200, 168) sits 40 pixels to
    // its right at (240, 148), away from the centre (128, 128).
    const std::vector<Piece> handle_and_bead = {
        {{at(200, 128), at(200, 168)}, 0},
        {{at(237, 148), at(237, 60)}, 0},
    };
    const WindowPickCase cases[] = {
        {"equal distances keep the smaller index", {{{at(123, 128), at(133, 128)}, 0}}, "b", 0,
         128, 128, PICK_BEAD, 0},
        {"the nearer later bead wins", {{{at(118, 128), at(132, 128)}, 0}}, "b", 0, 128, 128,
         PICK_BEAD, 1},
        {"a bead exactly at the radius", {{{at(140, 128), at(20, 20)}, 0}}, "b", 0, 128, 128,
         PICK_BEAD, 0},
        {"a bead a little beyond the radius", {{{at(140.25, 128), at(20, 20)}, 0}}, "b", 0, 128,
         128, PICK_NOTHING, -1},
        {"a handle beats a nearer bead", handle_and_bead, "bc", SHOW_COMPONENT_HANDLES, 236, 148,
         PICK_HANDLE, 0},
        {"no handles without the show bit", handle_and_bead, "bc", 0, 236, 148, PICK_BEAD, 2},
        {"beads before cylinders", {{{at(100, 128), at(160, 128)}, 0}, {{at(131, 131), at(131, 200)}, 0}},
         "bc", 0, 128, 128, PICK_BEAD, 2},
        {"the later of two crossing cylinders", {{{at(100, 128), at(156, 128)}, 0},
                                                 {{at(128, 100), at(128, 156)}, 0}},
         "c", 0, 128, 128, PICK_CYLINDER, 2},
        {"the last edge of a closed square at its corner",
         {{{at(100, 100), at(156, 100), at(156, 156), at(100, 156)}, 1}}, "c", 0, 101, 101,
         PICK_CYLINDER, 3},
        {"the cylinder when beads are excluded", {{{at(120, 128), at(160, 128)}, 0}}, "c", 0, 128,
         128, PICK_CYLINDER, 0},
        {"beads excluded, no cylinder near", {{{at(128, 128), at(128, 40)}, 0}}, "c", 0, 200, 128,
         PICK_NOTHING, -1},
        {"both kinds excluded", {{{at(128, 128), at(160, 128)}, 0}}, "", 0, 128, 128,
         PICK_NOTHING, -1},
        {"cylinders excluded", {{{at(100, 128), at(160, 128)}, 0}}, "b", 0, 128, 128,
         PICK_NOTHING, -1},
    };
    PickView view = pixel_view();
    for (const WindowPickCase& c : cases) {
        make_link(c.link);
        set_pick_kinds(c.kinds);
        edit_show_flags = c.show_flags;
        int result = pick_in_view(view, (int)c.mouse_x, SIDE - (int)c.mouse_y);
        EXPECT_EQ(pick_kind, c.kind) << c.name;
        EXPECT_EQ(pick_index, c.index) << c.name;
        EXPECT_EQ(result, pick_index) << c.name;
    }
}

TEST_F(WindowPick, HandleLiesAcrossTheFirstCylinderAwayFromTheCentre)
{
    struct Case {
        const char* name;
        Vector f, g;
        Vector handle;
    };
    const Case cases[] = {
        {"right of the centre", at(200, 128), at(200, 168), at(240, 148)},
        {"left of the centre", at(40, 168), at(40, 128), at(0, 148)},
        {"above the centre", at(100, 200), at(140, 200), at(120, 240)},
        {"along the line to the centre: no offset", at(160, 128), at(200, 128), at(180, 128)},
    };
    PickView view = pixel_view();
    handle_depth = 0.25;
    for (const Case& c : cases) {
        make_link({{{c.f, c.g}, 0}});
        Vector window, world;
        handle_position_in_view(view, 0, window, world);
        EXPECT_NEAR(window.x, c.handle.x, 1e-9) << c.name;
        EXPECT_NEAR(window.y, c.handle.y, 1e-9) << c.name;
        EXPECT_EQ(window.z, 0.25) << c.name;
        // The world point projects back onto the window point.
        Vector back;
        project_point_matrix4(back, world, view.modelview, view.projection, view.viewport);
        EXPECT_NEAR(back.x, window.x, 1e-9) << c.name;
        EXPECT_NEAR(back.y, window.y, 1e-9) << c.name;
    }
}

TEST(PickKinds, LettersIncludeKinds)
{
    struct Case {
        const char* letters;
        bool no_beads, no_cylinders;
    };
    const Case cases[] = {
        {"bc", false, false}, {"b", false, true}, {"c", true, false},
        {"", true, true},     {"xcb", false, false}, {"B", true, true},
    };
    for (const Case& c : cases) {
        set_pick_kinds(c.letters);
        EXPECT_EQ(pick_exclude_beads, c.no_beads) << c.letters;
        EXPECT_EQ(pick_exclude_cylinders, c.no_cylinders) << c.letters;
    }
    set_pick_kinds("bc");
}

// The start-up camera: 60 degrees, planes 1 and 28, the eye at (0, 0, 8).
PickView perspective_view()
{
    PickView v{};
    look_at_matrix4(v.modelview, Vector{0, 0, 8}, Vector{0, 0, 0}, Vector{0, 1, 0});
    perspective_matrix4(v.projection, 60, 1, 1, 28);
    v.viewport[0] = v.viewport[1] = 0;
    v.viewport[2] = v.viewport[3] = v.width = v.height = SIDE;
    return v;
}

TEST(RayPick, TheRayPointsTowardsTheViewer)
{
    PickView view = perspective_view();
    Vector origin, direction;
    window_point_to_ray(view, SIDE / 2, SIDE / 2, origin, direction);
    EXPECT_NEAR(origin.x, 0, 1e-9);
    EXPECT_NEAR(origin.y, 0, 1e-9);
    EXPECT_NEAR(origin.z, 7, 1e-9);  // on the near plane
    EXPECT_NEAR(direction.z, 1, 1e-12);
    // A point right of the centre: the ray leans right as it goes away.
    window_point_to_ray(view, SIDE * 3 / 4, SIDE / 2, origin, direction);
    EXPECT_GT(origin.x, 0);
    EXPECT_LT(direction.x, 0);
    EXPECT_NEAR(std::sqrt(direction.x * direction.x + direction.y * direction.y +
                          direction.z * direction.z),
                1, 1e-12);
}

TEST(RayPick, AlignmentIgnoresSideAndDistance)
{
    PickView view = perspective_view();
    Vector origin, direction;
    window_point_to_ray(view, SIDE / 2, SIDE / 2, origin, direction);
    struct Case {
        const char* name;
        std::vector<Vector> beads;
        int bead;
        double alignment;
    };
    const Case cases[] = {
        {"a bead behind the viewer wins over one a little off the ray",
         {Vector{0.1, 0, 0}, Vector{0, 0, 20}}, 1, 1},
        {"behind or in front, equal alignment keeps the earlier bead",
         {Vector{0, 0, 20}, Vector{0, 0, 0}}, 0, 1},
        {"far off the ray but well aligned beats near and off",
         {Vector{1, 0, 6}, Vector{0.5, 0, -50}}, 1, 57 / std::sqrt(0.25 + 57.0 * 57.0)},
    };
    for (const Case& c : cases) {
        std::vector<Piece> link;
        for (const Vector& b : c.beads)
            link.push_back({{b, Vector{b.x + 5, b.y + 5, b.z}}, 0});
        // Each bead gets a partner well off the ray, to make a component.
        make_link(link);
        double a = 0;
        int b = bead_closest_to_ray(origin, direction, &a);
        EXPECT_EQ(b, 2 * c.bead) << c.name;
        EXPECT_NEAR(a, c.alignment, 1e-12) << c.name;
        EXPECT_NEAR(ray_alignment(origin, direction, beads[b]), a, 1e-15) << c.name;
    }
}

TEST(RayPick, NoBeadsGiveBeadZeroAndMinusOne)
{
    make_link({});
    double a = 0;
    EXPECT_EQ(bead_closest_to_ray(Vector{0, 0, 0}, Vector{0, 0, 1}, &a), 0);
    EXPECT_EQ(a, -1);
}

}  // namespace
