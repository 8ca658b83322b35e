// Loading the link into the lattice engine, writing it back, NEWS strings,
// regions, site boxes, and the lattice knots that ship with the program.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "knot/arena.h"
#include "knot_determinant.h"
#include "lattice/clk_lattice.h"
#include "lattice/clk_load.h"
#include "lattice/clk_methods.h"
#include "lattice/clk_sites.h"
#include "lattice_fixture.h"
#include "runtime/parameters.h"

namespace {

// The link becomes the given components, each a list of bead positions.
void set_link(const std::vector<std::vector<Vector>>& components, bool closed = true)
{
    // The old link has to be dropped before any bead is written, because the loop stores beads
    // from nbeads onwards. A count left over from an earlier case would leave that case's
    // components in front of the new ones.
    init_knot_arena();
    nbeads = ncomps = 0;
    for (const auto& points : components) {
        for (size_t i = 0; i < points.size(); ++i)
            beads[nbeads + i] = points[i];
        // The points are written past the current end first and only then claimed as a component.
        // The next pass relies on this call having moved nbeads on; otherwise its beads would
        // overwrite these.
        append_component((int)points.size(), closed ? 1 : 0);
    }
}

// The shift is added to each coordinate alike, so it moves the whole component without bending it.
// The default shift leaves the beads exactly on lattice sites.
std::vector<Vector> as_beads(const std::vector<IntVector>& points, Vector shift = {0, 0, 0})
{
    std::vector<Vector> out;
    for (const IntVector& p : points)
        out.push_back(Vector{p.x + shift.x, p.y + shift.y, p.z + shift.z});
    return out;
}

// Reads component c back as lattice sites. Beads are rounded to the nearest integer rather than
// truncated, so a coordinate stored as 0.9999999 still counts as 1. Both first and last belong to
// the component.
std::vector<IntVector> link_points(int c)
{
    std::vector<IntVector> out;
    for (int b = comps[c].first; b <= comps[c].last; ++b)
        out.push_back(IntVector{(int)std::lround(beads[b].x), (int)std::lround(beads[b].y),
                                (int)std::lround(beads[b].z)});
    return out;
}

// Compares in order, so the same ring listed from another start or in the other direction counts
// as different. That makes it a test of the bead numbering as well as of the shape.
bool same_points(const std::vector<IntVector>& a, const std::vector<IntVector>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!equal_int_vector(a[i], b[i]))
            return false;
    return true;
}

// Gives each test a lattice of 64 sites a side, whose centre is site 32, with equilateral
// write-back and plain BFACF. These are global settings, so a test may change them freely and the
// next one still starts from the same state.
struct Engine : testing::Test {
    void SetUp() override
    {
        set_lattice_size(64, 64, 64);
        bfacf_equilateral = 1;
        bfacf_method = METHOD_BFACF;
    }
    void TearDown() override
    {
        // The loaded knot goes first, while the lattice still has the size it was loaded with.
        // Only then is the size put back to 256 for tests outside this fixture.
        clk_free();
        set_lattice_size(256, 256, 256);
        bfacf_equilateral = 1;
    }
};

TEST_F(Engine, LoadingKeepsTheShapeOfALinkOnTheLattice)
{
    // Off the lattice by a common shift: bead 0 lands on a site, the rest
    // move with it.
    auto walk = walk_points("EDDWWUSUEEENDNWWSSSUUNND");
    // Every part of the shift is smaller than a half, so putting bead 0 on its nearest site takes
    // the shift away completely. That is why the written link can be compared with the unshifted
    // walk at the end.
    set_link({as_beads(walk, Vector{0.3, -0.2, 0.1})});
    LatticeKnot* clk = clk_load_link();
    ASSERT_TRUE(clk);
    // From here the knot belongs to the global clkp, and the clk_free in TearDown releases it even
    // when a later assertion ends the test early.
    clkp = clk;
    expect_sound_knot(clk);
    EXPECT_EQ(clk->nedges, 24);
    EXPECT_EQ(component_letters(clk->first), "EDDWWUSUEEENDNWWSSSUUNND");
    EXPECT_FALSE(clk->first->flags & LATTICE_OPEN_CHAIN);
    // The knot's zero sits at the lattice centre.
    EXPECT_EQ(clk->origin.x, 32);
    clk_write_to_link(clk);
    ASSERT_EQ(ncomps, 1);
    EXPECT_EQ(nbeads, 24);
    EXPECT_EQ(comps[0].closed, 1);
    EXPECT_TRUE(same_points(link_points(0), walk));
}

TEST_F(Engine, AClosedLinkWhoseEndsAreApartLoadsAsAPinnedOpenChain)
{
    // Three steps east, two north and three west end at (0, 2, 0). The component is marked closed,
    // but its closing step would be two long, so the loader has to treat it as open.
    set_link({as_beads(walk_points("EEENNWWW"))});  // last bead two from the first
    LatticeKnot* clk = clk_load_link();
    ASSERT_TRUE(clk);
    clkp = clk;
    EXPECT_TRUE(clk->first->flags & LATTICE_OPEN_CHAIN);
    // Nine beads give eight edges: nothing is laid across the gap between the ends.
    EXPECT_EQ(clk->nedges, 8);
    EXPECT_TRUE(clk->first->first->pinned);
    EXPECT_TRUE(clk->first->last->pinned);
    // Both pinned end edges are counted as frozen, which leaves the six between them free to move.
    EXPECT_EQ(clk->nfrozen, 2);
    clk_write_to_link(clk);
    EXPECT_EQ(nbeads, 9);  // an open chain keeps its end bead
    EXPECT_EQ(comps[0].closed, 0);
    // Corner mode cannot write an open chain: equilateral from then on.
    bfacf_equilateral = 0;
    testing::internal::CaptureStdout();
    clk_write_to_link(clk);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("can't handle open-ended nonequilateral!"), std::string::npos);
    EXPECT_EQ(bfacf_equilateral, 1);
    EXPECT_EQ(nbeads, 9);
}

// Each case breaks one condition for loading and must give a null knot with the right message on
// the right stream. Standard output is searched for a phrase, while standard error has to match in
// full, so an unexpected complaint there fails the case too.
TEST_F(Engine, RefusedLinksLeaveNothingLoaded)
{
    struct Case {
        const char* what;
        std::vector<std::vector<Vector>> link;
        const char* out;  // on standard output
        const char* err;  // on standard error
    };
    std::vector<Vector> jump = as_beads(walk_points("NNEESSWW"));
    // Bead 3 goes from (1, 2, 0) to (2, 2, 0), while bead 2 stays at (0, 2, 0). The increment is
    // then (2, 0, 0), and the message names the bead at which the step arrives.
    jump[3].x += 1;  // a step of two
    // The two oversized cases also contain steps far longer than one, yet they expect nothing on
    // standard error. This fixes the order of the checks: size first, then steps. In the last case
    // the fifth step, W, comes back to (0, 1, 0), which the first step had already reached.
    const Case cases[] = {
        {"three beads", {as_beads({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}})}, "can't do it for one reason or another", ""},
        {"too wide", {as_beads({{0, 0, 0}, {1, 0, 0}, {70, 0, 0}, {70, 1, 0}})}, "too big in the x-direction!", ""},
        {"too tall", {as_beads({{0, 0, 0}, {0, 0, 1}, {0, 1, 70}, {0, 1, 0}})}, "too big in the z-direction!", ""},
        {"bad step", {jump}, "", "bad increment of (2, 0, 0) seen at bead #3\n"},
        {"visits a site twice", {as_beads(walk_points("NNESWSEESWWN"))}, "walk is not self-avoiding", ""},
    };
    for (const Case& c : cases) {
        set_link(c.link);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        LatticeKnot* clk = clk_load_link();
        std::string out = testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(clk) << c.what;
        // There is a knot to free here only if the expectation above has failed. As that
        // expectation does not end the test, the remaining cases still run.
        clk_free_knot(clk);
        if (*c.out) {
            EXPECT_NE(out.find(c.out), std::string::npos) << c.what << ": " << out;
        }
        EXPECT_EQ(err, c.err) << c.what;
    }
}

TEST_F(Engine, AFarLinkIsCentredBeforeLoading)
{
    // The square covers x from 40 to 42. Counted from the centre at 32 that would be sites 72 to
    // 74, beyond the last site, 63. Its extent is only 2, so it fits once it has been centred.
    set_link({as_beads(walk_points("NNEESSWW"), Vector{40, 0, 0})});
    testing::internal::CaptureStdout();
    LatticeKnot* clk = clk_load_link();
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(clk);
    clkp = clk;
    EXPECT_NE(out.find("centering knot before loading it into BFACF engine\n"), std::string::npos);
    expect_sound_knot(clk);
}

// Equilateral mode writes one bead for each edge, corner mode one bead for each change of
// direction, the change from the last letter to the first included. NNEESSWW turns four times in
// eight edges, so it gives 8 and 4 beads; NESW turns at every site and gives 4 both ways.
TEST_F(Engine, CornerAndEquilateralWriteBack)
{
    struct Case {
        const char* walk;
        int equilateral_beads, corner_beads;
    };
    const Case cases[] = {
        {"NNEESSWW", 8, 4},
        {"NESW", 4, 4},
        {"EDDWWUSUEEENDNWWSSSUUNND", 24, 15},
    };
    for (const Case& c : cases) {
        set_link({as_beads(walk_points(c.walk))});
        // Releases the knot of the previous case before clkp is overwritten.
        clk_free();
        clkp = clk_load_link();
        ASSERT_TRUE(clkp);
        bfacf_equilateral = 1;
        clk_write_to_link(clkp);
        EXPECT_EQ(nbeads, c.equilateral_beads) << c.walk;
        bfacf_equilateral = 0;
        clk_write_to_link(clkp);
        EXPECT_EQ(nbeads, c.corner_beads) << c.walk;
        // Every corner bead is a corner of the walk, and consecutive beads
        // lie on one axis.
        auto corners = link_points(0);
        for (size_t i = 0; i < corners.size(); ++i) {
            const IntVector& a = corners[i];
            const IntVector& b = corners[(i + 1) % corners.size()];
            // Two equal coordinates mean that the beads differ along exactly one axis. A repeated
            // bead would give 3 and a diagonal step 0 or 1, so both are caught.
            int same = (a.x == b.x) + (a.y == b.y) + (a.z == b.z);
            EXPECT_EQ(same, 2) << c.walk << " bead " << i;
        }
    }
}

TEST_F(Engine, WriteBackRefusals)
{
    clk_free();
    testing::internal::CaptureStdout();
    clk_write_to_link(nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("nuthin' loaded in BFACF engine"), std::string::npos);

    clkp = knot_from_walks({"NNEESSWW", "NNEESSWW"});
    ASSERT_TRUE(clkp);
    // The link gets 4 beads while the engine holds two components of 8. The bead count alone
    // therefore tells whether the refused write touched the link.
    set_link({as_beads(walk_points("NESW"))});
    bfacf_method = METHOD_PIVOT;
    testing::internal::CaptureStdout();
    clk_write_to_link(clkp);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("pivot method is forbidden for links!"),
              std::string::npos);
    EXPECT_EQ(nbeads, 4);  // the link is as it was
    bfacf_method = METHOD_BFACF;
    // The same knot is written once the method allows links, which shows that the method alone
    // caused the refusal: two components of 8 beads make 16.
    clk_write_to_link(clkp);
    EXPECT_EQ(ncomps, 2);
    EXPECT_EQ(nbeads, 16);
}

TEST_F(Engine, NewsStringOfTheEngine)
{
    char buffer[64];
    // A failing call must still leave a valid empty string, because callers may print the buffer
    // without looking at the result.
    EXPECT_FALSE(clk_news_string(nullptr, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "");
    clkp = knot_from_walk("EDDWWUSUEEENDNWWSSSUUNND");
    ASSERT_TRUE(clkp);
    ASSERT_TRUE(clk_news_string(clkp, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "EDDWWUSUEEENDNWWSSSUUNND");
    // The word needs 24 letters and a terminator. With room for 10 the call clears the buffer,
    // which still held the full word from the call before.
    EXPECT_FALSE(clk_news_string(clkp, buffer, 10));  // too small: nothing half-written
    EXPECT_STREQ(buffer, "");
    // The least writing over the cube's rotations, starts and directions.
    ASSERT_TRUE(clk_canonical_news(buffer, sizeof buffer, 0));
    EXPECT_STREQ(buffer, "DDDEEUNUWWWSDSEENNWNUUSS");
    clk_free();
    clkp = knot_from_walks({"NESW", "NESW"});
    // A link of two components has no single word. The call succeeds all the same and writes a
    // fixed text, so the return value does not tell a real word from this one.
    ASSERT_TRUE(clk_news_string(clkp, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "unknown");
    ASSERT_TRUE(clk_canonical_news(buffer, sizeof buffer, 1));
    EXPECT_STREQ(buffer, "unknown");
}

TEST_F(Engine, RegionsFromTheirArguments)
{
    struct Case {
        const char* option;
        std::vector<int> numbers;
        bool accepted;
        IntVector lo, hi;
    };
    const IntVector kept_lo{-7, -7, -7}, kept_hi{7, 7, 7};
    // One number is a half-width for all axes, three are half-widths for each axis, and six are
    // the two corners. The offset (1, -1, 0) is added for fill, clear and box: fill with 5 turns
    // -5..5 into -4..6 in x and -6..4 in y. Without numbers, show and latshow keep the region they
    // were given, while fill is refused.
    const Case cases[] = {
        {"show", {}, true, kept_lo, kept_hi},
        {"latshow", {}, true, kept_lo, kept_hi},
        {"fill", {}, false, kept_lo, kept_hi},
        {"fill", {5}, true, {-4, -6, -5}, {6, 4, 5}},  // with the fill offset
        {"show", {5}, true, {-5, -5, -5}, {5, 5, 5}},  // no offset for show
        {"clear", {1, 2, 3}, true, {0, -3, -3}, {2, 1, 3}},
        {"box", {1, 2, 3, 4, 5, 6}, true, {2, 1, 3}, {5, 4, 6}},
        {"box", {1, 2, 3, 4}, false, kept_lo, kept_hi},
        {"fill", {1, 2}, false, kept_lo, kept_hi},
    };
    bfacf_fill_offset = IntVector{1, -1, 0};
    for (const Case& c : cases) {
        IntVector lo = kept_lo, hi = kept_hi;
        // The numbers start at index 1, as they would behind a command word, so slot 0 is a filler
        // and the count passed on includes it.
        std::vector<int> ints{0};
        ints.insert(ints.end(), c.numbers.begin(), c.numbers.end());
        testing::internal::CaptureStdout();
        bool accepted = bfacf_parse_region(c.option, lo, hi, ints.data(), (int)ints.size());
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(accepted, c.accepted) << c.option << " " << c.numbers.size();
        // This is checked for refused cases too: a usage error must leave both corners of the
        // region as they were.
        EXPECT_TRUE(equal_int_vector(lo, c.lo) && equal_int_vector(hi, c.hi)) << c.option << " " << c.numbers.size();
        if (!c.accepted) {
            std::string o = c.option;
            EXPECT_EQ(out, "Usage: bfacf " + o + " SIZE\n       bfacf " + o + " XSIZE YSIZE ZSIZE\n       bfacf " + o +
                               " XMIN YMIN ZMIN XMAX YMAX ZMAX\n");
        }
    }
    // TearDown does not reset the offset, so it is put back here.
    bfacf_fill_offset = IntVector{0, 0, 0};
}

TEST_F(Engine, BoxesAreClippedToTheLattice)
{
    clkp = knot_from_walk("NESW");
    ASSERT_TRUE(clkp);
    long long before = lattice_count_occupied(clkp);
    // Box coordinates are relative to the lattice centre. The row y = 0, z = 0 has 64 sites, and
    // the square already holds two of them, (0, 0, 0) and (1, 0, 0).
    lattice_fill_box(IntVector{-1000, 0, 0}, IntVector{1000, 0, 0}, 1);  // a whole row, clipped
    EXPECT_EQ(lattice_count_occupied(clkp), before + 64 - 2);  // two knot sites were already set
    // Clearing does not spare the knot: its two sites on this row go as well, which gives 2 fewer
    // than at the start.
    lattice_fill_box(IntVector{-1000, 0, 0}, IntVector{1000, 0, 0}, 0);
    EXPECT_EQ(lattice_count_occupied(clkp), before - 2);
    lattice_fill_box(IntVector{5, 5, 5}, IntVector{4, 4, 4}, 1);  // empty box
    lattice_fill_box(IntVector{100, 100, 100}, IntVector{200, 200, 200}, 1);  // outside
    EXPECT_EQ(lattice_count_occupied(clkp), before - 2);
}

// The walks in the resource folder: closed, self-avoiding, of the knot
// type their name says.
TEST(ShippedLatticeKnots, ClosedSelfAvoidingAndOfTheirType)
{
    struct Case {
        const char* name;
        long determinant;
    };
    // 4_1 and 5_1 share the determinant 5, so this check would not notice those two files being
    // swapped.
    const Case cases[] = {{"0_1", 1}, {"3_1", 3}, {"4_1", 5}, {"5_1", 5}, {"5_2", 7}};
    for (const Case& c : cases) {
        std::ifstream file(std::string(QV_SOURCE_TREE) + "/resources/basic/mscl/" + c.name);
        ASSERT_TRUE(file) << c.name;
        std::vector<IntVector> points;
        IntVector p;
        while (file >> p.x >> p.y >> p.z)
            points.push_back(p);
        // Without this an empty or unreadable file would pass the step and site checks, since the
        // loop below would have nothing to look at.
        ASSERT_GE(points.size(), 4u) << c.name;
        std::set<std::tuple<int, int, int>> seen;
        // The index wraps round, so the step from the last point back to the first is tested as
        // well. That is what shows the walk to be closed.
        for (size_t i = 0; i < points.size(); ++i) {
            IntVector step;
            sub_int_vector(step, points[(i + 1) % points.size()], points[i]);
            EXPECT_TRUE(is_unit_step(step)) << c.name << " step " << i;
            EXPECT_TRUE(seen.insert({points[i].x, points[i].y, points[i].z}).second) << c.name << " site " << i;
        }
        EXPECT_EQ(knot_determinant(points), c.determinant) << c.name;
    }
}

}  // namespace

namespace {

// rows.ppm is 2 by 3: red on top, then lime, then blue. Only red fills.
TEST_F(Engine, AnImageFillsAndClearsColumns)
{
    clkp = knot_from_walk("NESW");
    ASSERT_TRUE(clkp);
    const std::string picture = std::string(QV_SOURCE_TREE) + "/tests/fixtures/images/rows";
    struct Case {
        int a, b, count;
        int zlow, zhigh;
    };
    // With a count of 1 neither number is used and z runs from -30 to 30. With 2, the first number
    // is a half-depth: 3 gives -3..3. With 3, both are ends of the range and may come in either
    // order: 2 and -1 give -1..2.
    const Case cases[] = {{0, 0, 1, -30, 30}, {3, 0, 2, -3, 3}, {2, -1, 3, -1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // The box reaches past every wall, so it empties the whole lattice, including the knot's
        // own sites and whatever the previous case filled.
        lattice_fill_box(IntVector{-40, -40, -40}, IntVector{40, 40, 40}, 0);
        lattice_fill_box(IntVector{-1, 0, -40}, IntVector{0, 0, 40}, 1);  // the lime row's columns set
        testing::internal::CaptureStdout();
        EXPECT_TRUE(lattice_fill_image(picture.c_str(), c.a, c.b, c.count));
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, "filled / cleared lattice with image `" + picture + ".ppm' from z = " + std::to_string(c.zlow) +
                           " to z = " + std::to_string(c.zhigh) + "\n");
        // The red row (y = 1, x = -1 and 0) filled over the z range; the lime
        // row (y = 0) cleared there and left outside it.
        for (int x : {31, 32})
            for (int z = 0; z < 64; ++z) {
                bool inside = z - 32 >= c.zlow && z - 32 <= c.zhigh;
                ASSERT_EQ(clkp->sites[site_index(IntVector{x, 33, z})], inside ? 1 : 0) << x << " " << z;
                ASSERT_EQ(clkp->sites[site_index(IntVector{x, 32, z})], inside ? 0 : 1) << x << " " << z;
                ASSERT_EQ(clkp->sites[site_index(IntVector{x, 31, z})], 0) << x << " " << z;
            }
        int span = c.zhigh - c.zlow + 1;
        // The sum is 128 in every case, because each site filled in the red row is matched by one
        // cleared in the lime row. For z from -1 to 2 that is 8 red sites and 120 lime ones.
        EXPECT_EQ(lattice_count_occupied(clkp), 2 * span + 2 * (64 - span));  // nothing else touched
    }
    testing::internal::CaptureStdout();
    EXPECT_FALSE(lattice_fill_image("", 0, 0, 0));
    EXPECT_FALSE(lattice_fill_image("nosuch", 0, 0, 1));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("needs a file name"), std::string::npos);
    // Makes the sides unequal. The picture loaded without trouble above, so a refusal now can come
    // only from the lattice's shape.
    set_lattice_size(64, 64, 32);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(lattice_fill_image(picture.c_str(), 0, 0, 1));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("not implemented for variable size lattices yet"),
              std::string::npos);
}

}  // namespace
