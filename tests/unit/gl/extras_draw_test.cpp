// The display extras as a person sees them in the view (Xvfb and Mesa),
// each against the same frame drawn without it: the grid's major lines in
// exactly their colour (white by default) and its minor lines in theirs;
// the backdrop's four corner colours and a `drop` change of one; the clip
// plane's grid in its two colours; screen strings only under vwts; arrows
// along a component in their colour; and both passes leaving the GL
// attribute and matrix stacks and the switches as they found them. The
// pictures are written as extras_*.png.
#include "render/extras_draw.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <vector>

#include "knot/arena.h"
#include "knot/drawing_styles.h"
#include "render/clip_plane.h"
#include "render/display.h"
#include "render/display_extras.h"
#include "render/display_options.h"
#include "render/labels_grid.h"
#include "render/screen_strings.h"
#include "runtime/paths.h"
#include "runtime/parameters.h"
#include "view_context.h"

namespace {

// Spelled out by channel, this equals unpacked(0x603010), the background of the other view tests:
// the packed form keeps red in its low byte.
const Rgb background{0x10, 0x30, 0x60};
const Rgb white{255, 255, 255};

// Gives each test the same extras, grid settings and backdrop, so a baseline frame and a later one
// differ only by what the test itself switches on. The options, colours and parameters are
// process-wide, which is why they are set here and put back in TearDown.
struct ExtrasView : testing::Test {
    void SetUp() override
    {
        if (!start_view())
            GTEST_SKIP() << "no display for GL tests";
        ASSERT_TRUE(load_view_square());
        // SetUp runs before every test in the one process; the static flag lets the folder join
        // the read path only once.
        static bool read_path_set = false;
        if (!read_path_set)
            add_to_read_path(QV_BUILD_HOME "/basic");  // the arrow's shape
        read_path_set = true;
        reset_3d_options();
        reset_backdrop_colours();
        special_mode = 0;
        // With these values the major lines run from -1 to 1 in steps of 2 * 1 / 4 = 0.5, and five
        // minor steps split each gap into tenths. The grid test's sample points depend on this
        // spacing.
        params.grsize = 1;
        params.grmajor = 4;
        params.grminor = 5;
        params.grmode = 1;
    }
    // GoogleTest calls this after a failed or skipped test too, so nothing a test switched on
    // reaches the next one.
    void TearDown() override
    {
        special_mode = 0;
        reset_3d_options();
        reset_backdrop_colours();
        reset_screen_strings();
        clip_plane_off();
        params.grsize = 10;
        params.grmajor = 4;
        params.grminor = 5;
    }
    // Draws with the current settings and returns the same pixels it writes as a picture. The
    // pixels are row by row from the bottom, so (x, y) is at y * width() + x.
    std::vector<Rgb> frame(const char* picture)
    {
        draw_view_frame();
        std::vector<Rgb> pixels = frame_pixels();
        write_pixels_picture(picture, pixels, width(), height());
        return pixels;
    }
    static int width() { return viewport()[2]; }
    static int height() { return viewport()[3]; }
    // Asks GL on every call, so a resized window is followed. The result points into one static
    // array that the next call overwrites; width() and height() copy their number out at once.
    static const int* viewport()
    {
        static int v[4];
        glGetIntegerv(GL_VIEWPORT, v);
        return v;
    }
    // Fixes z at 0, the plane of the square, so callers can sample only points lying in that
    // plane.
    bool near(const std::vector<Rgb>& pixels, double x, double y, const Rgb& colour)
    {
        return colour_near_model_point(pixels, width(), height(), x, y, 0, colour);
    }
};

// Red is the lowest byte and the top byte is ignored: 0xffaa7733 gives {0x33, 0x77, 0xaa}.
Rgb packed_rgb(PackedColour c)
{
    return {(int)(c & 0xff), (int)(c >> 8 & 0xff), (int)(c >> 16 & 0xff)};
}

// Each channel must be within the tolerance by itself; with tolerance 2, red 36 passes for a
// wanted 34 and 37 does not.
bool close_to(const Rgb& seen, const Rgb& wanted, int tolerance)
{
    return abs(seen.r - wanted.r) <= tolerance && abs(seen.g - wanted.g) <= tolerance &&
           abs(seen.b - wanted.b) <= tolerance;
}

TEST_F(ExtrasView, GridMajorLinesExactlyWhiteMinorLinesInTheirColour)
{
    std::vector<Rgb> without = frame("extras_no_grid.png");
    // This point is on the coming line x = -0.5, so white found there later can only be the
    // grid's.
    EXPECT_FALSE(near(without, -0.5, -0.25, white));
    run_line_quietly("special grid");
    std::vector<Rgb> with = frame("extras_grid.png");
    // Major lines every half unit from -1 to 1, off the square.
    for (double x : {-1.0, -0.5})
        EXPECT_TRUE(near(with, x, -0.25, white)) << "major line x = " << x;
    // x = -0.75 is midway between the vertical major lines at -1 and -0.5, so the white must come
    // from the horizontal one.
    EXPECT_TRUE(near(with, -0.75, -0.5, white)) << "major line y = -0.5";
    // Minor lines at the tenths between them.
    Rgb minor = packed_rgb(special_options.colg);
    // Were the two colours equal, the next two checks would contradict each other. They sample x =
    // -0.7, the third tenth after -1, at a height between two horizontal minor lines.
    EXPECT_NE(minor, white);
    EXPECT_TRUE(near(with, -0.7, -0.25, minor));
    EXPECT_FALSE(near(with, -0.7, -0.25, white));
    // grmode without bit 0, or no major lines, draws nothing.
    params.grmode = 2;
    // The grid is still switched on in special_mode; the parameter alone must suppress it, down to
    // the last pixel. grmode then goes back to 1 so that the next frame tests grmajor alone.
    EXPECT_EQ(frame("extras_grid_off.png"), without);
    params.grmode = 1;
    params.grmajor = 0;
    EXPECT_EQ(frame("extras_grid_none.png"), without);
}

TEST_F(ExtrasView, BackdropCornersAndADropChange)
{
    const int w = width(), h = height();
    // Corners are numbered from the lower left counter-clockwise, as rows count from the bottom: 0
    // and 1 are the lower pair, 2 and 3 the upper.
    auto corner = [&](const std::vector<Rgb>& p, int k) {
        const int xs[4] = {0, w - 1, w - 1, 0}, ys[4] = {0, 0, h - 1, h - 1};
        return p[(size_t)ys[k] * w + xs[k]];
    };
    std::vector<Rgb> without = frame("extras_no_backdrop.png");
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(corner(without, k), background);
    run_line_quietly("special backdrop");
    std::vector<Rgb> with = frame("extras_backdrop.png");
    const Rgb low{0x22, 0x44, 0x88}, high{0x33, 0x00, 0x33};
    const Rgb wanted[4] = {low, low, high, high};
    // A pixel's centre lies half a pixel inside the window, so the blended colour there may be
    // slightly off the corner's own; hence a tolerance instead of equality.
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(close_to(corner(with, k), wanted[k], 2)) << "corner " << k << " "
                                                            << corner(with, k);
    // The square is still drawn over it.
    int sx = 0, sy = 0;
    model_window_point(0.5, 0, 0, &sx, &sy);
    EXPECT_NE(without[(size_t)sy * w + sx], background);
    // The baseline check proves the square covers this pixel; equality then shows the backdrop
    // neither hides nor tints it.
    EXPECT_EQ(with[(size_t)sy * w + sx], without[(size_t)sy * w + sx]);
    run_line_quietly("drop ca #ff0000");
    std::vector<Rgb> dropped = frame("extras_backdrop_drop.png");
    EXPECT_TRUE(close_to(corner(dropped, 0), Rgb{255, 0, 0}, 3)) << corner(dropped, 0);
    for (int k = 1; k < 4; ++k)
        EXPECT_TRUE(close_to(corner(dropped, k), wanted[k], 2)) << "corner " << k;
}

TEST_F(ExtrasView, ClipPlaneGridInItsColours)
{
    run_line_quietly("clipplane reset");
    run_line_quietly("clipplane on");
    // The plane is already on in the baseline, so any difference in the next frames is the grid
    // and not the cut.
    std::vector<Rgb> without = frame("extras_no_clip_grid.png");
    run_line_quietly("special clipplane");
    // 20 lines each way from -1 to 1 in the plane z = 0 about the origin.
    const Rgb far_colour{0x33, 0x77, 0xaa}, near_colour{0x66, 0xaa, 0xff};
    // Set by hand in place of a pointer movement; the flag picks which of the two colours the grid
    // gets.
    clip_plane.near = 0;
    std::vector<Rgb> away = frame("extras_clip_grid.png");
    EXPECT_FALSE(near(without, -1, -0.55, far_colour));
    EXPECT_TRUE(near(away, -1, -0.55, far_colour));
    // Twenty lines leave 19 gaps, so the second line is at -1 + 2/19, about -0.895.
    EXPECT_TRUE(near(away, -1 + 2.0 / 19, -0.55, far_colour));
    EXPECT_FALSE(near(away, -1, -0.55, near_colour));
    clip_plane.near = 1;
    std::vector<Rgb> close = frame("extras_clip_grid_near.png");
    EXPECT_TRUE(near(close, -1, -0.55, near_colour));
    EXPECT_FALSE(near(close, -1, -0.55, far_colour));
    clip_plane.near = 0;
    run_line_quietly("clipplane off");
}

TEST_F(ExtrasView, ScreenStringsOnlyUnderVwts)
{
    // The string exists before the baseline is drawn, so its absence there shows that defining it
    // is not enough.
    run_line_quietly("nstring 20 20 XXXXXXXX 3");
    std::vector<Rgb> without = frame("extras_no_strings.png");
    run_line_quietly("special vwts");
    std::vector<Rgb> with = frame("extras_strings.png");
    // The text in colt (white) near the window's lower left corner.
    int w = width(), shown = 0;
    for (int y = 10; y < 50; ++y)
        for (int x = 10; x < 120; ++x)
            shown += with[(size_t)y * w + x] == white;
    EXPECT_GT(shown, 40);
    EXPECT_EQ(colour_count(without, white), 0);
}

TEST_F(ExtrasView, OrientationArrowsInTheirColour)
{
    run_line_quietly("3doptions colo #00ff00");
    run_line_quietly("3doptions ostart 0");
    run_line_quietly("3doptions ostep 1");
    run_line_quietly("3doptions oscale 0.3");
    // The arrow options are already set here, so this frame also shows that they draw nothing
    // until the mode is on.
    std::vector<Rgb> without = frame("extras_no_arrows.png");
    const Rgb green{0, 255, 0};
    EXPECT_EQ(colour_count(without, green), 0);
    run_line_quietly("special orientation");
    std::vector<Rgb> with = frame("extras_arrows.png");
    EXPECT_GT(colour_count(with, green), 20);
}

TEST_F(ExtrasView, ReadOutLineStartsAtItsPointInItsColour)
{
    std::vector<Rgb> without = frame("extras_no_readouts.png");
    run_line_quietly("3doptions cole #ff00ff");
    run_line_quietly("special euler");
    std::vector<Rgb> with = frame("extras_readouts.png");
    const Rgb magenta{255, 0, 255};
    EXPECT_EQ(colour_count(without, magenta), 0);
    // "0.0 0.0 0.0" from the window point (10, 10), rows from the bottom.
    int w = width(), in_place = 0;
    for (int y = 5; y < 30; ++y)
        for (int x = 5; x < 200; ++x)
            in_place += with[(size_t)y * w + x] == magenta;
    EXPECT_GT(in_place, 20);
    // Equal counts mean that no magenta pixel lies outside the box, so the line is drawn there and
    // nowhere else.
    EXPECT_EQ(in_place, colour_count(with, magenta));
}

TEST_F(ExtrasView, TangleHolderMarkerWhereTheHolderIs)
{
    // The hooks supply one made-up holder, centred at (-0.5, -0.5) with size 0.4, so no real
    // tangle is needed.
    tangle_holder_count_hook = [] { return 1; };
    tangle_holder_frame_hook = [](int, Vector& centre, double& size, Vector axes[3]) {
        centre = Vector{-0.5, -0.5, 0};
        size = 0.4;
        axes[0] = Vector{1, 0, 0};
        axes[1] = Vector{0, 1, 0};
        axes[2] = Vector{0, 0, 1};
    };
    std::vector<Rgb> without = frame("extras_no_tholder.png");
    run_line_quietly("special tholders");
    std::vector<Rgb> with = frame("extras_tholder.png");
    // Cleared before the checks, since the hooks are global and TearDown does not touch them.
    tangle_holder_count_hook = nullptr;
    tangle_holder_frame_hook = nullptr;
    // The glyph's front in (1, 0.7, 0.4) at the centre; the circle in white.
    const Rgb glyph{255, 178, 102};
    EXPECT_EQ(colour_count(without, glyph), 0);
    EXPECT_TRUE(near(with, -0.5, -0.5, glyph));
    // The circle's radius is the holder's size: the samples are its rightmost point (-0.1, -0.5)
    // and its lowest (-0.5, -0.9).
    EXPECT_TRUE(near(with, -0.5 + 0.4, -0.5, white));
    EXPECT_TRUE(near(with, -0.5, -0.5 - 0.4, white));
}

TEST_F(ExtrasView, BothPassesKeepTheStacksAndSwitches)
{
    run_line_quietly("clipplane on");
    set_info_text(1, "first line");
    set_info_text(2, "second");
    // Read once before the loop, so a push left without its pop in any mode shows up in that mode
    // and those after it.
    const int attributes = gl_integer(GL_ATTRIB_STACK_DEPTH);
    const int modelview = gl_integer(GL_MODELVIEW_STACK_DEPTH);
    const int projection = gl_integer(GL_PROJECTION_STACK_DEPTH);
    // Nearly all the extras together, then smaller sets, so that a pass is also checked when most
    // of its branches are skipped.
    const unsigned every[] = {0xffffffffu & ~(unsigned)SPECIAL_CPANEL, SPECIAL_GRID,
                              SPECIAL_BACKDROP | SPECIAL_FPS, SPECIAL_LABELS | SPECIAL_AXES};
    for (unsigned mode : every) {
        special_mode = (int)mode;
        draw_view_frame();
        // A known state set after the frame and just before the two passes, so the checks below
        // measure these calls. The colour's channels differ and are exact in binary, so a changed
        // colour cannot pass by rounding.
        glEnable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glColor4d(0.25, 0.5, 0.75, 1);
        glMatrixMode(GL_MODELVIEW);
        draw_specials();
        draw_special_overlays();
        EXPECT_EQ(gl_integer(GL_ATTRIB_STACK_DEPTH), attributes) << std::hex << mode;
        EXPECT_EQ(gl_integer(GL_MODELVIEW_STACK_DEPTH), modelview) << std::hex << mode;
        EXPECT_EQ(gl_integer(GL_PROJECTION_STACK_DEPTH), projection) << std::hex << mode;
        EXPECT_EQ(gl_integer(GL_MATRIX_MODE), GL_MODELVIEW) << std::hex << mode;
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING)) << std::hex << mode;
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << std::hex << mode;
        float colour[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        EXPECT_FLOAT_EQ(colour[0], 0.25f) << std::hex << mode;
        EXPECT_FLOAT_EQ(colour[2], 0.75f) << std::hex << mode;
        // GL holds an error until it is asked for, so this also catches one raised by
        // draw_view_frame above.
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << std::hex << mode;
    }
    set_info_text(0, nullptr);
    run_line_quietly("clipplane off");
}

}  // namespace
