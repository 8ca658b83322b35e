// The lattice engine's site display as a person sees it: with the show bits
// for occupied and empty sites, every site of the show box is a point in
// the colour of its kind at its knot coordinates; without them, or with the
// box reaching outside the lattice, nothing is drawn.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <vector>

#include "knot/drawing_styles.h"
#include "lattice/clk_lattice.h"
#include "lattice/clk_load.h"
#include "render/display.h"
#include "render/display_extras.h"
#include "render/extras_draw.h"
#include "tests/unit/lattice/lattice_fixture.h"
#include "view_context.h"

namespace {

// Puts a four-site knot in a small flat show box for each test, and resets the globals it touched
// afterwards, since the lattice size, show box, show bits and drawing mode outlive a single test.
// The show bits are not set here, so each test chooses its own before drawing.
struct SiteView : testing::Test {
    int saved_mode = 0;
    void SetUp() override
    {
        REQUIRE_VIEW();
        ASSERT_TRUE(load_view_square());
        saved_mode = knot_drawing_mode;
        knot_drawing_mode = 0;  // the link itself hides nothing
        set_lattice_size(64, 64, 64);
        clkp = knot_from_walk("NESW");  // sites (0,0,0) (0,1,0) (1,1,0) (1,0,0)
        ASSERT_TRUE(clkp);
        bfacf_show_box[0] = IntVector{-1, -1, 0};
        bfacf_show_box[1] = IntVector{1, 1, 0};
        special_mode = SPECIAL_BFACF;
    }
    void TearDown() override
    {
        special_mode = 0;
        knot_drawing_mode = saved_mode;
        // The knot is freed before the lattice size changes, the reverse of the order in SetUp.
        clk_free();
        set_lattice_size(256, 256, 256);
        bfacf_show_bits = 3;
        bfacf_show_box[0] = IntVector{-30, -30, -30};
        bfacf_show_box[1] = IntVector{30, 30, 30};
    }
    static int width() { return viewport()[2]; }
    static int height() { return viewport()[3]; }
    static const int* viewport()
    {
        // Static so that the returned pointer outlives the call; the next call overwrites it.
        static int v[4];
        glGetIntegerv(GL_VIEWPORT, v);
        return v;
    }
    std::vector<Rgb> frame(const char* picture)
    {
        draw_view_frame();
        std::vector<Rgb> pixels = frame_pixels();
        // Written before the caller checks anything, so a failing test still leaves its picture.
        write_pixels_picture(picture, pixels, width(), height());
        return pixels;
    }
    bool shows(const std::vector<Rgb>& pixels, int x, int y, const Rgb& colour)
    {
        return colour_near_model_point(pixels, width(), height(), x, y, 0, colour);
    }
};

// Both colours have green 204, so only red and blue tell the two kinds apart.
const Rgb occupied{255, 204, 153};
const Rgb empty{153, 204, 255};

TEST_F(SiteView, OccupiedAndEmptySitesInTheirColours)
{
    struct Site {
        int x, y;
        bool on_knot;
    };
    // All nine sites of the 3 x 3 box: the walk's four, then the five around them.
    const Site sites[] = {{0, 0, true},   {0, 1, true},   {1, 1, true},  {1, 0, true},  {-1, -1, false},
                          {-1, 0, false}, {-1, 1, false}, {0, -1, false}, {1, -1, false}};
    struct Case {
        int bits;
        const char* picture;
    };
    const Case cases[] = {{1 | 2, "lattice_sites_occupied.png"},
                          {1 | 4, "lattice_sites_empty.png"},
                          {1 | 2 | 4, "lattice_sites_both.png"},
                          {1, "lattice_sites_none.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        bfacf_show_bits = c.bits;
        std::vector<Rgb> pixels = frame(c.picture);
        for (const Site& s : sites) {
            // Each site is checked for both colours, so a site drawn as the wrong kind fails too.
            // With bits 1 | 2, site (0, 0) must show the occupied colour and not the empty one,
            // and site (-1, 0) must show neither.
            bool want_occupied = s.on_knot && (c.bits & 2), want_empty = !s.on_knot && (c.bits & 4);
            EXPECT_EQ(shows(pixels, s.x, s.y, occupied), want_occupied) << s.x << " " << s.y;
            EXPECT_EQ(shows(pixels, s.x, s.y, empty), want_empty) << s.x << " " << s.y;
        }
    }
}

TEST_F(SiteView, NothingWhenTheBoxLeavesTheLattice)
{
    // 2 | 4 asks for both kinds, so a blank result comes from the box and not from the bits.
    bfacf_show_bits = 6;
    // Only this corner moves; the other stays at (1, 1, 0), so the box still holds the knot's
    // sites, and they must vanish as well.
    bfacf_show_box[0] = IntVector{-40, -1, 0};  // the lattice ends at -32
    std::vector<Rgb> pixels = frame("lattice_sites_outside.png");
    EXPECT_EQ(colour_count(pixels, occupied), 0);
    EXPECT_EQ(colour_count(pixels, empty), 0);
}

}  // namespace
