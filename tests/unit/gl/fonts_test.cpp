// Text under Mesa: the built-in width table against freeglut for every
// character of every font, and bitmap, stroke and markup text read back as
// pixels of a known colour where they should be.
#include "ui/fonts.h"

#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "knot/vector.h"
#include "runtime/executor.h"
#include "runtime/window_table.h"
#include "view_context.h"

namespace {

TEST(FontWidths, TableIsFreeglut)
{
    REQUIRE_VIEW();
    for (int f = 0; f < BITMAP_FONT_COUNT; ++f) {
        auto font = static_cast<BitmapFont>(f);
        for (int c = 0; c < 256; ++c)
            EXPECT_EQ(freeglut_bitmap_widths[f][c], glutBitmapWidth(glut_bitmap_font(font), c))
                << "font " << f << " character " << c;
    }
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(freeglut_roman_stroke_widths[c], glutStrokeWidth(GLUT_STROKE_ROMAN, c))
            << "stroke character " << c;
    // with graphics the widths come from freeglut and agree with the table
    EXPECT_EQ(text_width(FONT_HELVETICA_12, "Writhe"), 35);
    EXPECT_EQ(text_width(FONT_HELVETICA_12, "\xe9"), freeglut_bitmap_widths[FONT_HELVETICA_12][0xe9]);
    EXPECT_EQ(stroke_text_width("W"), freeglut_roman_stroke_widths['W']);
}

constexpr Rgb BACKGROUND{32, 16, 8};
constexpr Rgb YELLOW{255, 255, 0};

// The view window as a pixel grid: origin at the bottom left, unlit.
struct TextCanvas {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;

    void begin()
    {
        make_view_window_current();
        width = glutGet(GLUT_WINDOW_WIDTH);
        height = glutGet(GLUT_WINDOW_HEIGHT);
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_FOG);
        glDisable(GL_BLEND);
        glDisable(GL_LINE_SMOOTH);
        glViewport(0, 0, width, height);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(0, width, 0, height, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glDrawBuffer(GL_BACK);
        glClearColor(BACKGROUND.r / 255.0f, BACKGROUND.g / 255.0f, BACKGROUND.b / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3ub(YELLOW.r, YELLOW.g, YELLOW.b);
    }

    void end()
    {
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glFinish();
        std::vector<unsigned char> rgba((size_t)width * height * 4);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glPopAttrib();
        pixels.clear();
        for (size_t i = 0; i + 3 < rgba.size(); i += 4)
            pixels.push_back({rgba[i], rgba[i + 1], rgba[i + 2]});
    }

    Rgb at(int x, int y) const { return pixels[(size_t)y * width + x]; }

    // Yellow pixels inside and outside the box [x0, x1) x [y0, y1); every
    // pixel must be yellow or the background (bitmaps are not smoothed).
    void count(int x0, int y0, int x1, int y1, int& inside, int& outside, int& other) const
    {
        inside = outside = other = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                Rgb c = at(x, y);
                if (c == YELLOW)
                    ++(x >= x0 && x < x1 && y >= y0 && y < y1 ? inside : outside);
                else if (!(c == BACKGROUND))
                    ++other;
            }
    }

    // The lowest and highest row with a yellow pixel in [x0, x1) x [y0, y1).
    void rows(int x0, int y0, int x1, int y1, int& low, int& high) const
    {
        low = height;
        high = -1;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (at(x, y) == YELLOW) {
                    low = std::min(low, y);
                    high = std::max(high, y);
                }
    }

    void write_png(const char* name) const { write_pixels_picture(name, pixels, width, height); }
};

TEST(TextDrawing, BitmapStrokeAndMarkupWhereExpected)
{
    REQUIRE_VIEW();
    execute_command_text("font 3");
    TextCanvas canvas;
    canvas.begin();
    // bitmap text: 9 by 15 glyphs stand within 15 rows from 4 below the baseline
    const char* word = "Quorvane";
    draw_text_font(FONT_9_BY_15, word, 20, 40, 0);
    // stroke text: an X of the Roman font at half scale
    Vector origin{200, 40, 0};
    draw_stroke_text("X", origin, 0.5);
    // markup: M with a subscript and a superscript above each other
    Vector start{20, 120, 0};
    draw_markup_text("M_{M}^{M}", 1, start);
    // in stroke mode the current-font text is not drawn
    execute_command_text("font 21");
    draw_text_at(1, 0, "hidden", 300, 300, 0);
    draw_stroke_label("hidden", FONT_HELVETICA_18, 300, 350, 0);
    execute_command_text("font 3");
    canvas.end();
    canvas.write_png("fonts_text.png");

    int inside, outside, other;
    int word_width = text_width(FONT_9_BY_15, word);
    canvas.count(20, 36, 20 + word_width, 51, inside, outside, other);
    EXPECT_GT(inside, 8 * 15);
    EXPECT_EQ(other, 0);
    int stroke_width = freeglut_roman_stroke_widths['X'] / 2 + 2;
    int bitmap_inside = inside;
    canvas.count(198, 28, 198 + stroke_width, 40 + 70, inside, outside, other);
    EXPECT_GT(inside, 60);
    int m = text_width(FONT_HELVETICA_12, "M"), small = text_width(FONT_HELVETICA_10, "M");
    int markup_inside;
    canvas.count(20, 110, 20 + m + small, 135, markup_inside, outside, other);
    EXPECT_GT(markup_inside, 20);
    // nothing anywhere but the three texts
    EXPECT_EQ(outside, bitmap_inside + inside);

    // The big M stands on the baseline. The small ones share one column
    // range, 0.4 line heights (4.4 pixels) below and 0.3 (3.3) above it.
    int low, high, big_high;
    canvas.rows(20, 110, 20 + m, 135, low, big_high);
    EXPECT_EQ(low, 120);
    canvas.rows(20 + m, 110, 20 + m + small, 135, low, high);
    EXPECT_GE(low, 115);
    EXPECT_LE(low, 116);
    EXPECT_GE(high, big_high + 2);
}

}  // namespace
