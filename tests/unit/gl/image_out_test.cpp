// Image output against a real frame (Xvfb and Mesa): the frame-buffer
// read-back's sizes and layouts, and a tile rendered through its narrowed
// projection matching the same part of the whole frame.
#include "media/image_out.h"

#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "knot/arena.h"
#include "render/display.h"
#include "render/component_colours.h"
#include "render/draw.h"
#include "render/gl_state.h"
#include "runtime/parameters.h"
#include "ui/windows.h"
#include "runtime/window_table.h"
#include "view_context.h"

namespace {

TEST(ReadFrameBuffer, SizesAskedForAndClamped)
{
    REQUIRE_VIEW();
    make_view_window_current();
    int W = glutGet(GLUT_WINDOW_WIDTH), H = glutGet(GLUT_WINDOW_HEIGHT);
    ASSERT_GT(W, 20);
    ASSERT_GT(H, 20);
    struct Case {
        int width, height;        // asked for
        int got_width, got_height;
    };
    const Case cases[] = {
        {0, 0, W, H},         {10, 20, 10, 20},      {-1, 5, W, 5},
        {W, H, W, H},         {W + 100, 7, W, 7},    {3, H + 1, 3, H},
    };
    for (const Case& c : cases) {
        int width = c.width, height = c.height;
        unsigned char* pixels = read_frame_buffer(width, height, GL_BACK, GL_RGBA);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(width, c.got_width) << c.width << "x" << c.height;
        EXPECT_EQ(height, c.got_height) << c.width << "x" << c.height;
        free(pixels);
    }
}

TEST(ReadFrameBuffer, RgbaAndPackedRgbFromTheLowerLeft)
{
    REQUIRE_VIEW();
    ASSERT_TRUE(load_view_square());
    display_scene();
    std::vector<Rgb> frame = frame_pixels();  // the frame, bottom row first
    int W = glutGet(GLUT_WINDOW_WIDTH), H = glutGet(GLUT_WINDOW_HEIGHT);
    ASSERT_EQ(frame.size(), (size_t)W * H);
    int tube = 0;
    for (const Rgb& p : frame)
        tube += !(p == unpacked(params.background));
    ASSERT_GT(tube, 0) << "the square shows";

    struct Case {
        unsigned format;
        int bytes_per_pixel;
    };
    for (const Case& c : {Case{GL_RGBA, 4}, Case{GL_RGB, 3}}) {
        int width = 0, height = 0;
        unsigned char* pixels = read_frame_buffer(width, height, GL_BACK, c.format);
        ASSERT_NE(pixels, nullptr);
        size_t mismatches = 0;
        for (size_t i = 0; i < frame.size(); ++i) {
            const unsigned char* p = pixels + i * c.bytes_per_pixel;
            mismatches += !(Rgb{p[0], p[1], p[2]} == frame[i]);
        }
        EXPECT_EQ(mismatches, 0u) << c.bytes_per_pixel << " bytes a pixel";
        // The block holds four bytes a pixel whatever the format; RGB
        // leaves its last quarter as it was allocated, zero.
        size_t zeros = 0, tail = (size_t)W * H * 4;
        for (size_t i = (size_t)W * H * c.bytes_per_pixel; i < tail; ++i)
            zeros += pixels[i] == 0;
        EXPECT_EQ(zeros, tail - (size_t)W * H * c.bytes_per_pixel);
        free(pixels);
    }
}

// The frame as it was, then the buffers painted over with a colour no frame
// draws, so that a read shows whether a new frame was drawn before it.
static void paint_over_last_frame()
{
    display_scene();
    check_for_dirt();  // the redraw check's copies as this frame saw them
    params.dirty = params.locdirty = 0;
    view_redisplay_pending = 0;
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    set_gl_clear_colour_packed((uint32_t)params.background);
}

static Rgb read_corner()
{
    int width = 0, height = 0;
    unsigned char* pixels = read_frame_buffer(width, height, GL_BACK, GL_RGBA);
    if (!pixels)
        return {-1, -1, -1};
    Rgb corner{pixels[0], pixels[1], pixels[2]};
    free(pixels);
    return corner;
}

void set_background_param()
{
    params.background = 0x204080;
}
void move_the_camera_along_its_axis()
{
    params.trz += 0.5;
}
void move_a_bead_locally()
{
    beads[0].x -= 0.25;
    params.locdirty = 1;
}
void move_a_bead_and_post()
{
    beads[0].x -= 0.25;
    make_view_window_current();
    post_redisplay();
}
void redraw_the_view()
{
    redraw_view_window();
}
void change_nothing() {}

// Whatever reads the frame buffer first draws the frame when the view is
// dirty or a redisplay is pending, and only then.
TEST(ReadFrameBuffer, DrawsAPendingFrameFirst)
{
    REQUIRE_VIEW();
    struct Case {
        const char* change;
        void (*make)();
        bool drawn;
        bool bead_moved;
    };
    const Case cases[] = {
        {"a watched parameter", set_background_param, true, false},
        {"the camera's distance", move_the_camera_along_its_axis, true, false},
        {"the link marked changed", move_a_bead_locally, true, true},
        {"a posted redisplay", move_a_bead_and_post, true, true},
        {"a redraw of the view window", redraw_the_view, true, false},
        {"nothing", change_nothing, false, false},
    };
    const Rgb painted{255, 0, 255};
    for (const Case& c : cases) {
        ASSERT_TRUE(load_view_square());
        make_view_window_current();
        paint_over_last_frame();
        c.make();
        Rgb corner = read_corner();
        EXPECT_EQ(corner, c.drawn ? unpacked(params.background) : painted) << c.change;
        if (c.drawn) {
            EXPECT_EQ(params.dirty, 0) << c.change;
            EXPECT_EQ(view_redisplay_pending, 0) << c.change;
        }
        // Bead 0 went from (0, 0) to (-0.25, 0): the left edge's middle
        // moved out of the tube of radius 0.1 that was there, into the new one.
        if (c.bead_moved) {
            EXPECT_NE(model_pixel(-0.125, 0.5, 0), unpacked(params.background)) << c.change;
        }
    }
}

// A tile drawn through the narrowed projection into a small viewport shows
// the part of the whole frame it stands for.
TEST(ImtileDrawTile, ATileIsItsPartOfTheFrame)
{
    REQUIRE_VIEW();
    ASSERT_TRUE(load_view_square());
    // Cylinders: the smooth tube's twist at a corner of the square shows
    // sliver highlights that any change of rounding moves.
    knot_drawing_mode = DRAW_CYLINDERS;
    make_view_window_current();
    int W = glutGet(GLUT_WINDOW_WIDTH), H = glutGet(GLUT_WINDOW_HEIGHT);
    W -= W % 2;
    H -= H % 2;
    glViewport(0, 0, W, H);
    imtile_draw_tile();
    glFinish();
    std::vector<unsigned char> whole((size_t)W * H * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, whole.data());

    double projection[16], narrowed[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    TileGrid grid = make_tile_grid(W, H, W / 2, H / 2);
    for (int k = 0; k < 4; ++k) {
        TileRect tile = tile_rect(grid, k);
        tile_projection(narrowed, projection, grid, tile);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixd(narrowed);
        glMatrixMode(GL_MODELVIEW);
        glViewport(0, 0, tile.width, tile.height);
        imtile_draw_tile();
        glFinish();
        std::vector<unsigned char> part((size_t)tile.width * tile.height * 3);
        glReadPixels(0, 0, tile.width, tile.height, GL_RGB, GL_UNSIGNED_BYTE, part.data());
        // Single precision moves edges by part of a pixel, and the tube's
        // sliver highlights with them: a tile pixel matches when the frame
        // shows its colour at that place or next to it.
        size_t differing = 0;
        for (int r = 0; r < tile.height; ++r)
            for (int c = 0; c < tile.width; ++c) {
                const unsigned char* a = &part[((size_t)r * tile.width + c) * 3];
                bool near = false;
                for (int dy = -1; dy <= 1 && !near; ++dy)
                    for (int dx = -1; dx <= 1 && !near; ++dx) {
                        int y = tile.y + r + dy, x = tile.x + c + dx;
                        if (x < 0 || y < 0 || x >= W || y >= H)
                            continue;
                        const unsigned char* b = &whole[((size_t)y * W + x) * 3];
                        near = std::abs(a[0] - b[0]) <= 8 && std::abs(a[1] - b[1]) <= 8 &&
                               std::abs(a[2] - b[2]) <= 8;
                    }
                differing += !near;
            }
        EXPECT_LE(differing, (size_t)(tile.width + tile.height) / 4) << "tile " << k;
    }
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(projection);
    glMatrixMode(GL_MODELVIEW);
    glViewport(0, 0, glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));
}

double scale_seen = 0;
void record_line_width_factor()
{
    scale_seen = line_width_factor;
}

// The tiles draw with the smaller of the two counts as the line width
// magnification; every way out leaves it at 1 again.
TEST(Imtile, LineWidthScaleWhileTilesRender)
{
    REQUIRE_VIEW();
    make_view_window_current();
    int W = glutGet(GLUT_WINDOW_WIDTH), H = glutGet(GLUT_WINDOW_HEIGHT);
    char dir[] = "/tmp/qv_imtile_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    struct Case {
        const char* why;
        int columns, rows, tile_width, tile_height;
        double scale_while_drawing;  // 0: nothing drawn
        long bytes;                  // of the file written, 0 for none
    };
    constexpr long header = sizeof "P6\n# PPM file created by Quorvane\n30 20\n255\n" - 1;
    const Case cases[] = {
        {"3 x 2 tiles", 3, 2, 10, 10, 2, header + 30 * 20 * 3},
        {"1 x 4 tiles", 1, 4, 30, 5, 1, header + 30 * 20 * 3},
        {"tiles larger than the window", 2, 2, W + 1, H, 0, 0},
        {"bad counts", 0, 2, 10, 10, 0, 0},
    };
    DisplayRoutine drawer = scene_draw_function;
    scene_draw_function = record_line_width_factor;
    for (int i = 0; i < (int)std::size(cases); ++i) {
        const Case& c = cases[i];
        std::string name = std::string(dir) + "/t" + std::to_string(i);
        line_width_factor = 1.0;
        scale_seen = 0;
        cmd_imtile(name.c_str(), c.columns, c.rows, c.tile_width, c.tile_height, 5);
        EXPECT_EQ(scale_seen, c.scale_while_drawing) << c.why;
        EXPECT_EQ(line_width_factor, 1.0) << c.why;
        name += ".ppm";
        FILE* file = fopen(name.c_str(), "rb");
        EXPECT_EQ(file != nullptr, c.bytes != 0) << c.why;
        if (file) {
            fseek(file, 0, SEEK_END);
            EXPECT_EQ(ftell(file), c.bytes) << c.why;
            fclose(file);
            remove(name.c_str());
        }
    }
    scene_draw_function = drawer;
    EXPECT_EQ(&line_width_factor, &line_width_factor);
    rmdir(dir);
}

}  // namespace
