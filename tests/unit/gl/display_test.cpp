// The frame in the view window (Xvfb and Mesa): what display_scene leaves
// in the buffers for a loaded square in each drawing mode, clearing and
// buffering, the display-function modes, and `display`'s frame-rate limit.
#include "render/display.h"

#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <iterator>
#include <string>
#include <vector>

#include "knot/arena.h"
#include "knot/load_save.h"
#include "render/draw.h"
#include "render/surface.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "runtime/timed.h"
#include "ui/windows.h"
#include "runtime/window_table.h"
#include "view_context.h"
#include "tests/support/test_folder.h"

namespace {

TEST(DisplayScene, TubeWhereTheLinkIsBackgroundElsewhere)
{
    REQUIRE_VIEW();
    ASSERT_TRUE(load_view_square());
    struct Probe {
        const char* where;
        double x, y, z;
        bool tube;
    };
    const Probe probes[] = {
        {"middle of the bottom edge", 0.5, 0, 0, true},
        {"middle of the left edge", 0, 0.5, 0, true},
        {"middle of the top edge", 0.5, 1, 0, true},
        {"centre of the square", 0.5, 0.5, 0, false},
        {"outside, below", 0.5, -0.6, 0, false},
        {"outside, right", 1.3, 0.5, 0, false},
    };
    display_scene();  // drawn into the back buffer, then swapped
    const Rgb background = unpacked(params.background);
    for (const Probe& p : probes) {
        Rgb seen = model_pixel(p.x, p.y, p.z);
        if (p.tube) {
            EXPECT_NE(seen, background) << p.where;
        } else {
            EXPECT_EQ(seen, background) << p.where;
        }
    }
}

TEST(DisplayScene, DrawingModesShowWhatTheyDraw)
{
    REQUIRE_VIEW();
    struct Case {
        const char* mode;  // the `mode` command's argument
        bool uniform;      // nothing but background in the frame
    };
    const Case cases[] = {
        {"-", true},
        {"s", false},
        {"l", false},
        {"c", false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(load_view_square());
        std::string line = std::string("mode ") + c.mode;
        execute_command_text(line.c_str());
        display_scene();
        const Rgb background = unpacked(params.background);
        std::vector<Rgb> pixels = frame_pixels();
        size_t others = 0;
        for (const Rgb& p : pixels)
            others += !(p == background);
        if (c.uniform) {
            EXPECT_EQ(others, 0u) << "mode " << c.mode;
        } else {
            EXPECT_GT(others, 0u) << "mode " << c.mode;
        }
    }
}

TEST(DisplayScene, UnlitLinesShowTheirExactColour)
{
    REQUIRE_VIEW();
    struct Case {
        double colour[3];
        Rgb expected;
    };
    const Case cases[] = {
        {{1, 0, 0}, {255, 0, 0}},
        {{0, 1, 0}, {0, 255, 0}},
        {{0, 0, 1}, {0, 0, 255}},
        {{1, 1, 1}, {255, 255, 255}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(load_view_square());
        knot_drawing_mode = DRAW_LINES;
        for (int i = 0; i < 3; ++i)
            comps[0].colour[i] = c.colour[i];
        display_scene();
        EXPECT_EQ(model_pixel(0.5, 0, 0), c.expected);
        EXPECT_EQ(model_pixel(1, 0.5, 0), c.expected);
        EXPECT_EQ(model_pixel(0.5, 0.5, 0), unpacked(params.background));
    }
}

// The buffer the frame went to is read at once after each line, with no
// event processing between: the frame must already be there.
TEST(DisplayScene, FramesAreDrawnSynchronously)
{
    REQUIRE_VIEW();
    constexpr int NOT_READ = -1;
    struct Step {
        const char* line;
        int background;  // set before the line
        int shown;       // the colour then seen outside the link
    };
    const Step steps[] = {
        {"display", 0x102030, 0x102030},
        {"display", 0x405060, 0x405060},
        {"sbuffer", 0x405060, NOT_READ},
        {"display", 0x708090, 0x708090},
        {"dbuffer", 0x708090, NOT_READ},
        {"display", 0x0a0b0c, 0x0a0b0c},
        {"Drawing = 0", 0x0a0b0c, NOT_READ},
        {"display", 0x332211, 0x0a0b0c},      // Drawing 0 leaves the picture
        {"display now", 0x332211, 0x332211},  // a word draws for this call
        {"Drawing = 1", 0x332211, NOT_READ},
        {"sbuffer", 0x332211, NOT_READ},
        {"display", 0x332211, 0x332211},
        {"clrfun n", 0x332211, NOT_READ},
        {"display", 0x445566, 0x332211},  // drawn over the previous picture
        {"clrfun zf", 0x445566, NOT_READ},
        {"display", 0x445566, 0x445566},
        {"dbuffer", 0x445566, NOT_READ},
        {"display", 0x665544, 0x665544},
    };
    ASSERT_TRUE(load_view_square());
    for (const Step& s : steps) {
        params.background = s.background;
        execute_command_text(s.line);
        if (s.shown != NOT_READ) {
            EXPECT_EQ(model_pixel(0.5, 0.5, 0), unpacked(s.shown)) << "after " << s.line;
        }
    }
    EXPECT_EQ(double_buffered, 1);
    EXPECT_EQ(params.Drawing, 1);
}

TEST(DisplayScene, ClearOnceClearsTheNextFrameOnly)
{
    REQUIRE_VIEW();
    ASSERT_TRUE(load_view_square());
    struct Step {
        int background;
        int clear_once;
        int shown;
    };
    const Step steps[] = {
        {0x112233, 0, 0x112233},  // cleared by the mask
        {0x445566, 0, 0x112233},  // from here on the mask is empty
        {0x445566, 1, 0x445566},
        {0x778899, 0, 0x445566},
        {0x778899, 1, 0x778899},
    };
    set_double_buffering(0);
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        params.background = s.background;
        clear_once = s.clear_once;
        display_scene();
        EXPECT_EQ(clear_once, 0) << "frame " << i;
        EXPECT_EQ(model_pixel(0.5, 0.5, 0), unpacked(s.shown)) << "frame " << i;
        if (i == 0)
            cmd_clrfun("n", 0, 1);
    }
    cmd_clrfun("zf", 0, 1);
    set_double_buffering(1);
}

// A callback set that only counts quads, so copies and layers can be counted.
long quads = 0;
void count_quad()
{
    ++quads;
}
void nothing() {}
void no_vector(const Vector&) {}
constexpr SurfaceCallbacks counting{
    .emit_normal = no_vector,
    .emit_vertex = no_vector,
    .begin_polygon = nothing,
    .end_polygon = nothing,
    .begin_quad = count_quad,
    .end_quad = nothing,
    .begin_line_strip = nothing,
    .end_line_strip = nothing,
    .begin_line_loop = nothing,
    .end_line_loop = nothing,
};

long quads_of_one_frame()
{
    SurfaceCallbacks kept = surface_callbacks;
    surface_callbacks = counting;
    quads = 0;
    display_function();
    surface_callbacks = kept;
    return quads;
}

TEST(DisplayFunctions, CopiesAndLayersPerFrame)
{
    REQUIRE_VIEW();
    struct Case {
        const char* line;
        int drawings;  // the knot drawn this many times per frame
    };
    const Case cases[] = {
        {"dfunc normal", 1},
        {"dfunc symmetry 6 2", 12},
        {"dfunc symmetry 3 0", 3},
        {"dfunc symmetry 4 1", 8},
        {"dfunc symmetry 0", 8},    // refused: order and mirror stay
        {"dfunc symmetry 109", 8},  // refused
        {"dfunc glowing 1", 2},     // kept at two layers
        {"dfunc glowing 5", 5},
        {"dfunc reset", 1},
        {"dfunc new", 0},   // each component in its own letters: the square has none
        {"mode s 0", 1},    // its own smooth tube, and the display function stays new
        {"dfunc bogus", 1},
        {"dfunc normal", 1},
    };
    ASSERT_TRUE(load_view_square());
    long single = quads_of_one_frame();
    ASSERT_GT(single, 0);
    for (const Case& c : cases) {
        execute_command_text(c.line);
        EXPECT_EQ(quads_of_one_frame(), c.drawings * single) << c.line;
    }
    execute_command_text("dfunc glowing 500");
    EXPECT_EQ(glow_layers, GLOW_LAYERS_MAX);
    execute_command_text("dfunc normal");
    execute_command_text("blend off");
    execute_command_text("zbuffer on");
    EXPECT_EQ(display_function, display_scene);
    EXPECT_EQ(scene_draw_function, draw_knot);
}

TEST(Clearing, WantsAndMask)
{
    REQUIRE_VIEW();
    struct Case {
        const char* word;
        int number;
        int mask;
        int trail;
    };
    const int colour = GL_COLOR_BUFFER_BIT, depth = GL_DEPTH_BUFFER_BIT;
    const Case cases[] = {
        {"zf", 0, colour | depth, 0},
        {"n", 0, 0, 0},
        {"zq", 0, 0, 0},  // refused at q: depth wanted, mask as it was
        {"c", 0, colour, 0},
        {"d", 0, depth, 0},
        {"ft", 0, colour, 1},
        {"fzn", 0, 0, 0},
        {"0", 0, colour | depth, 0},
        {"1", 1, depth, 0},
        {"2", 2, colour, 0},
        {"3", 3, 0, 0},
        {"7", 7, 0, 0},  // keeps the wants
        {"cz", 0, colour | depth, 0},
    };
    for (const Case& c : cases) {
        cmd_clrfun(c.word, c.number, 1);
        EXPECT_EQ(clear_mask, c.mask) << c.word;
        EXPECT_EQ(clear_trail, c.trail) << c.word;
    }
}

TEST(DisplayCommand, LimitWaitsBeforeEachFrame)
{
    REQUIRE_VIEW();
    struct Case {
        const char* limit;  // run first
        double at_least, below;
    };
    const Case cases[] = {
        {"display limit 10", 0.1, 1.0},
        {"display limit 4", 0.25, 1.0},
        {"display limit 0", 0.0, 0.1},  // no limit
        {"display limit -5", 0.0, 0.1},
    };
    ASSERT_TRUE(load_view_square());
    for (const Case& c : cases) {
        execute_command_text(c.limit);
        double start = get_time();
        execute_command_text("display");
        double taken = get_time() - start;
        EXPECT_GE(taken, c.at_least) << c.limit;
        EXPECT_LT(taken, c.below) << c.limit;
    }
}

// The live code text and its caption are computed before every frame,
// within their buffers; no buffer stops it.
TEST(DisplayScene, FillsTheLiveCodeTextsBeforeTheFrame)
{
    REQUIRE_VIEW();
    ASSERT_TRUE(load_link_quietly(fixture_knot_path("torus_2_3.txt").c_str(), nullptr, 1));
    char code[64] = "", caption[300] = "", small[6] = "";
    set_dowker_text_buffer(code, sizeof code);
    set_xinginfo_text_buffer(caption, sizeof caption);
    display_scene();
    EXPECT_STREQ(code, "-4 -6 -2 ");
    EXPECT_STREQ(caption, "3 crossings   writhe 3");
    set_dowker_text_buffer(small, sizeof small);
    set_xinginfo_text_buffer(nullptr, 0);
    display_scene();
    EXPECT_STREQ(small, "-4 -6");  // cut to its five characters
    set_dowker_text_buffer(nullptr, 0);
    small[0] = 'x';
    display_scene();
    EXPECT_EQ(small[0], 'x');
}

}  // namespace
