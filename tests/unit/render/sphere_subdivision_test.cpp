// The icosahedral subdivision: counts, unit corners and outward winding at
// each level, the triangle dump, the time limit with its single notice, and
// the estimate handed back by the timed form.
#include "render/sphere_subdivision.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/output_capture.h"
#include "tests/support/test_drawing.h"

#include "knot/icosahedron.h"

namespace {

struct Triangle {
    Vector a, b, c;
};

std::vector<Triangle> triangles;
double last_elapsed;

void collect(const Vector& a, const Vector& b, const Vector& c, double elapsed)
{
    triangles.push_back({a, b, c});
    last_elapsed = elapsed;
}

void collect_slowly(const Vector& a, const Vector& b, const Vector& c, double elapsed)
{
    collect(a, b, c, elapsed);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// Counter-clockwise seen from outside: the winding normal points away from
// the centre, for a triangle on the unit sphere.
double outward_winding(const Triangle& t)
{
    Vector e1, e2, n, centre;
    sub_vector(e1, t.b, t.a);
    sub_vector(e2, t.c, t.a);
    cross_vector(n, e1, e2);
    add_vector(centre, t.a, t.b);
    add_vector(centre, centre, t.c);
    return dot_vector(n, centre);
}

class SphereSubdivision : public testing::Test {
protected:
    void SetUp() override
    {
        start_batch_link();
        triangles.clear();
        forget_previous_complaint();
    }
};

TEST_F(SphereSubdivision, LevelNGivesOutwardUnitTriangles)
{
    for (int level = 0; level <= 4; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        triangles.clear();
        EXPECT_TRUE(subdivide_icosahedron(level, collect));
        ASSERT_EQ(triangles.size(), 20u << (2 * level));
        int off_sphere = 0, inward = 0;
        double smallest = 1e9, largest = 0;
        for (const Triangle& t : triangles) {
            for (const Vector* v : {&t.a, &t.b, &t.c})
                off_sphere += std::fabs(length_vector(*v) - 1) > 1e-12;
            inward += outward_winding(t) <= 0;
            double side = distance_vector(t.a, t.b);
            smallest = std::min(smallest, side);
            largest = std::max(largest, side);
        }
        EXPECT_EQ(off_sphere, 0);
        EXPECT_EQ(inward, 0);
        // Even: every edge within a factor of 1.3 of the others, none degenerate.
        EXPECT_GT(smallest, 0);
        EXPECT_LT(largest / smallest, 1.3);
    }
}

// Level 0 is the icosahedron itself, from its last stored triangle to its
// first, each turned to (a, c, b).
TEST_F(SphereSubdivision, LevelZeroIsTheIcosahedron)
{
    subdivide_icosahedron(0, collect);
    ASSERT_EQ(triangles.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        const int* stored = icosahedron_triangles[19 - i];
        EXPECT_TRUE(equal_vector(triangles[i].a, icosahedron_corners[stored[0]]));
        EXPECT_TRUE(equal_vector(triangles[i].b, icosahedron_corners[stored[2]]));
        EXPECT_TRUE(equal_vector(triangles[i].c, icosahedron_corners[stored[1]]));
    }
}

TEST_F(SphereSubdivision, TheDumpWritesEveryTriangle)
{
    char name[] = "/tmp/qv_icos_dumpXXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    triangle_dump = fdopen(fd, "w");
    draw_icosahedron(1, 1);
    fclose(triangle_dump);
    triangle_dump = nullptr;
    EXPECT_EQ(emit_normals, 1);

    FILE* in = fopen(name, "r");
    ASSERT_NE(in, nullptr);
    int lines = 0, unit = 0;
    Vector v[3];
    while (fscanf(in, "%lf %lf %lf|%lf %lf %lf|%lf %lf %lf\n", &v[0].x, &v[0].y, &v[0].z, &v[1].x,
                  &v[1].y, &v[1].z, &v[2].x, &v[2].y, &v[2].z) == 9) {
        lines++;
        for (const Vector& c : v)
            unit += std::fabs(length_vector(c) - 1) < 1e-5;
    }
    EXPECT_TRUE(feof(in)) << "every line holds three corners split by |";
    fclose(in);
    remove(name);
    EXPECT_EQ(lines, 80);
    EXPECT_EQ(unit, 240);
}

// A limit already passed stops at the first triangle; the notice is shown
// once however many sub-triangles find the time exceeded.
TEST_F(SphereSubdivision, TimeLimitStopsWithOneNotice)
{
    double estimate = 0;
    std::string printed =
        printed_by([&] { EXPECT_FALSE(subdivide_icosahedron_timed(&estimate, 3, collect, -1)); });
    EXPECT_EQ(printed, " *** icosahedron subdivision timeout\n");
    EXPECT_TRUE(triangles.empty());
    EXPECT_EQ(subdivision_time_limit, SUBDIVISION_TIME_LIMIT) << "the limit comes back";
    EXPECT_GE(estimate, 0);

    triangles.clear();
    EXPECT_TRUE(subdivide_icosahedron(2, collect)) << "the default limit lets it finish";
    EXPECT_EQ(triangles.size(), 320u);
}

// Cut short, the estimate is the pace so far times all the triangles;
// finished, it is the time taken.
TEST_F(SphereSubdivision, TimedEstimateScalesThePace)
{
    double estimate = 0;
    std::string printed = printed_by([&] {
        EXPECT_FALSE(subdivide_icosahedron_timed(&estimate, 2, collect_slowly, 0.05));
    });
    EXPECT_EQ(printed, " *** icosahedron subdivision timeout\n");
    size_t done = triangles.size();
    ASSERT_GT(done, 0u);
    ASSERT_LT(done, 320u);
    EXPECT_GE(estimate, last_elapsed * 320 / done);
    EXPECT_GT(estimate, 0.05 * 320 / done);
    EXPECT_LT(estimate, (last_elapsed + 1.0) * 320 / done);

    triangles.clear();
    EXPECT_TRUE(subdivide_icosahedron_timed(&estimate, 1, collect, 100));
    EXPECT_EQ(triangles.size(), 80u);
    EXPECT_GE(estimate, last_elapsed);
    EXPECT_LT(estimate, 1.0);
}

}  // namespace
