// Bounding boxes and the centre of the link.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/test_links.h"

#include "knot/arena.h"
#include "knot/bounds.h"

namespace {

// Each test replaces the global link by a few closed components whose boxes, centroid and
// distances can be worked out by hand. Lengths are measured from two centres: the bounds and the
// diameter use the centroid of all beads, the maximum radius uses the origin. This helper compares
// a vector part by part, within the few rounding units EXPECT_DOUBLE_EQ allows.
void expect_vector(const Vector& v, const Vector& w, const char* what)
{
    EXPECT_DOUBLE_EQ(v.x, w.x) << what;
    EXPECT_DOUBLE_EQ(v.y, w.y) << what;
    EXPECT_DOUBLE_EQ(v.z, w.z) << what;
}

TEST(Geometry, BoxesOfTheLinkAndOfItsComponents)
{
    make_closed_link({{{0, 0, 0}, {2, -1, 0}, {1, 3, 4}}, {{-5, 0, 1}, {-4, 1, 1}}});
    Vector high, low, centre;
    double radius = -1;
    knot_bounding_box(high, low);
    expect_vector(high, {2, 3, 4}, "link max");
    expect_vector(low, {-5, -1, 0}, "link min");
    component_bounding_box(high, low, 1);
    expect_vector(high, {-4, 1, 1}, "component max");
    expect_vector(low, {-5, 0, 1}, "component min");
    // The link has components 0 and 1 only; an index past them gives a zero box.
    component_bounding_box(high, low, 2);
    expect_vector(high, {0, 0, 0}, "no such component");
    knot_bounds_and_centre(high, low, centre, &radius);
    // The mean over all five beads, not over the components: the x values 0, 2, 1, -5 and -4 add
    // up to -6.
    expect_vector(centre, {-6.0 / 5, 3.0 / 5, 6.0 / 5}, "centroid");
    // bead (1, 3, 4) is farthest from the centroid: (2.2, 2.4, 2.8)
    EXPECT_DOUBLE_EQ(radius, std::sqrt(2.2 * 2.2 + 2.4 * 2.4 + 2.8 * 2.8));
}

TEST(Geometry, AnEmptyLinkGivesZeros)
{
    make_closed_link({});
    // The nines show that the zeros are really written.
    Vector high{9, 9, 9}, low{9, 9, 9}, centre{9, 9, 9};
    double radius = 9;
    knot_bounds_and_centre(high, low, centre, &radius);
    expect_vector(high, {0, 0, 0}, "max");
    expect_vector(low, {0, 0, 0}, "min");
    expect_vector(centre, {0, 0, 0}, "centre");
    EXPECT_EQ(radius, 0);
}

TEST(Geometry, DiameterAboutTheCentroidAndRadiusAboutTheOrigin)
{
    // A unit square with a corner at the origin: centroid (0.5, 0.5, 0).
    make_closed_link({square_beads(1)});
    EXPECT_DOUBLE_EQ(knot_diameter(), 2 * std::sqrt(0.5));
    EXPECT_DOUBLE_EQ(knot_max_radius(), std::sqrt(2.0));
    // Far from the origin the diameter stays, the radius grows.
    make_closed_link({{{10, 0, 0}, {11, 0, 0}, {11, 1, 0}, {10, 1, 0}}});
    EXPECT_DOUBLE_EQ(knot_diameter(), 2 * std::sqrt(0.5));
    // The corner (11, 1, 0) is farthest from the origin: 121 + 1 = 122.
    EXPECT_DOUBLE_EQ(knot_max_radius(), std::sqrt(122.0));
    make_closed_link({});
    EXPECT_EQ(knot_diameter(), 0);
    EXPECT_EQ(knot_max_radius(), 0);
}

}  // namespace
