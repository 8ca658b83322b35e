// The font state of `font`, text widths without graphics (freeglut's table)
// and the label markup laid out without GL.
#include "ui/fonts.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "runtime/executor.h"

void PrintTo(const MarkupGlyph& g, std::ostream* out)
{
    *out << "'" << g.c << "' font " << g.font << " at " << g.x << ", " << g.y;
}

namespace {

struct FontsTest : testing::Test {
    void SetUp() override { reset_fonts(); }
    void TearDown() override { reset_fonts(); }
};

TEST_F(FontsTest, FontCommandForms)
{
    struct Case {
        const char* line;
        BitmapFont font;
        int number;
        double size;
        int stroke;
    };
    // Each line runs after the ones before it.
    const Case cases[] = {
        {"font 0", FONT_TIMES_ROMAN_10, 0, 3.0, 0},
        {"font 4", FONT_HELVETICA_18, 4, 3.0, 0},
        {"font 4 7.5", FONT_HELVETICA_18, 4, 7.5, 0},   // same number: size only
        {"font 4 2", FONT_HELVETICA_18, 4, 2.0, 0},
        {"font 9", FONT_HELVETICA_18, 9, 2.0, 0},       // outside the table: remembered
        {"font 6", FONT_9_BY_15, 6, 2.0, 0},
        {"font 21", FONT_9_BY_15, 21, 16.0, 1},         // the stroke font
        {"font 21 5", FONT_9_BY_15, 21, 5.0, 1},
        {"font 5", FONT_8_BY_13, 5, 5.0, 0},            // leaves stroke mode
        {"font -1", FONT_8_BY_13, -1, 5.0, 0},
        {"font 21 4", FONT_8_BY_13, 21, 4.0, 1},        // a size after the stroke size
        {"font 2 1", FONT_HELVETICA_10, 2, 1.0, 0},
    };
    for (const Case& c : cases) {
        execute_command_text(c.line);
        EXPECT_EQ(current_font, c.font) << c.line;
        EXPECT_EQ(font_number, c.number) << c.line;
        EXPECT_DOUBLE_EQ(font_size, c.size) << c.line;
        EXPECT_EQ(stroke_mode, c.stroke) << c.line;
    }
}

int redraws = 0;
void count_redraw() { ++redraws; }

TEST_F(FontsTest, PanelRedrawnOnlyWhenTheNumberChanges)
{
    mark_buttons_for_redraw_hook = count_redraw;
    redraws = 0;
    for (const char* line : {"font 3", "font 3 9", "font 3", "font 8", "font 8 2", "font 21"})
        execute_command_text(line);
    mark_buttons_for_redraw_hook = nullptr;
    EXPECT_EQ(redraws, 3);
}

TEST_F(FontsTest, WidthsWithoutGraphics)
{
    struct Case {
        BitmapFont font;
        const char* text;
        int width;
    };
    const Case cases[] = {
        {FONT_8_BY_13, "", 0},
        {FONT_8_BY_13, "Quorvane", 64},
        {FONT_9_BY_15, "knot 3_1", 72},
        {FONT_HELVETICA_12, "M", 11},
        {FONT_HELVETICA_12, "Writhe", 35},
        {FONT_HELVETICA_10, "ii", 4},
        {FONT_HELVETICA_18, "WW", 36},
        {FONT_TIMES_ROMAN_10, "Trefoil", 30},
        {FONT_TIMES_ROMAN_24, "m", 20},
        {FONT_HELVETICA_12, "\xe9", 7},   // Latin-1 characters count as unsigned
    };
    for (const Case& c : cases)
        EXPECT_EQ(text_width(c.font, c.text), c.width) << c.font << " \"" << c.text << "\"";
    EXPECT_EQ(text_width_8x13("abc"), 24);
    execute_command_text("font 1");
    EXPECT_EQ(text_width_current_font("m"), 20);
    EXPECT_EQ(stroke_text_width("  "), 2 * 105);
}

TEST_F(FontsTest, MarkupLayout)
{
    const double down = -0.4 * 11, up = 0.3 * 11;
    const int x = text_width(FONT_HELVETICA_12, "x");
    const int a = text_width(FONT_HELVETICA_10, "a");
    struct Case {
        const char* text;
        std::vector<MarkupGlyph> glyphs;
    };
    const Case cases[] = {
        {"ab", {{'a', FONT_HELVETICA_12, 0, 0}, {'b', FONT_HELVETICA_12, 7, 0}}},
        // subscript and superscript stand above each other
        {"x_{1}^{2}",
         {{'x', FONT_HELVETICA_12, 0, 0}, {'1', FONT_HELVETICA_10, double(x), down},
          {'2', FONT_HELVETICA_10, double(x), up}}},
        // a "_" inside a subscript is ignored
        {"x_{a_b}",
         {{'x', FONT_HELVETICA_12, 0, 0}, {'a', FONT_HELVETICA_10, double(x), down},
          {'b', FONT_HELVETICA_10, double(x + a), down}}},
        // after the script the text goes on from where it began
        {"x^2}y",
         {{'x', FONT_HELVETICA_12, 0, 0}, {'2', FONT_HELVETICA_10, double(x), up},
          {'y', FONT_HELVETICA_12, double(x), 0}}},
        // braces outside a script only save and restore the position
        {"{ab}c",
         {{'a', FONT_HELVETICA_12, 0, 0}, {'b', FONT_HELVETICA_12, 7, 0},
          {'c', FONT_HELVETICA_12, 0, 0}}},
        // a stray "}" pops nothing
        {"a}b", {{'a', FONT_HELVETICA_12, 0, 0}, {'b', FONT_HELVETICA_12, 7, 0}}},
        // font switches and escapes
        {"`pA`tB", {{'A', FONT_8_BY_13, 0, 0}, {'B', FONT_TIMES_ROMAN_10, 8, 0}}},
        {"`_x`^", {{'_', FONT_HELVETICA_12, 0, 0}, {'x', FONT_HELVETICA_12, 7, 0},
                   {'^', FONT_HELVETICA_12, 13, 0}}},
        {"a`", {{'a', FONT_HELVETICA_12, 0, 0}}},
        {"`", {}},
    };
    for (const Case& c : cases) {
        reset_fonts();
        EXPECT_EQ(layout_markup(c.text), c.glyphs) << c.text;
    }
}

TEST_F(FontsTest, MarkupFontSwitches)
{
    struct Case {
        const char* text;
        BitmapFont font, small_font;
        int line_height;
    };
    const Case cases[] = {
        {"`0", FONT_HELVETICA_10, FONT_HELVETICA_10, 9},
        {"`H", FONT_HELVETICA_18, FONT_HELVETICA_10, 16},
        {"`P", FONT_9_BY_15, FONT_8_BY_13, 9},
        {"`T", FONT_TIMES_ROMAN_24, FONT_TIMES_ROMAN_10, 22},
        {"`h", FONT_HELVETICA_12, FONT_HELVETICA_10, 11},  // no change: height kept
        {"`p", FONT_8_BY_13, FONT_8_BY_13, 8},
        {"`t", FONT_TIMES_ROMAN_10, FONT_TIMES_ROMAN_10, 10},
    };
    for (const Case& c : cases) {
        reset_fonts();
        layout_markup(c.text);
        EXPECT_EQ(markup_font, c.font) << c.text;
        EXPECT_EQ(markup_small_font, c.small_font) << c.text;
        EXPECT_EQ(markup_line_height, c.line_height) << c.text;
    }
    // the script's shift follows the new line height, in the new small font
    reset_fonts();
    auto glyphs = layout_markup("`Hx_1}");
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[1].font, FONT_HELVETICA_10);
    EXPECT_DOUBLE_EQ(glyphs[1].y, -0.4 * 16);
    EXPECT_EQ(markup_font, FONT_HELVETICA_18);
    EXPECT_EQ(markup_script, 0);
}

}  // namespace
