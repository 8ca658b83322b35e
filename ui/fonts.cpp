// The current font, text widths, bitmap and stroke text and the label markup.
#include "ui/fonts.h"

#include <GL/freeglut.h>

#include "knot/vector.h"
#include "runtime/command_words.h"
#include "runtime/program.h"
#include "ui/commands.h"

// Keeps the current font, measures and draws strings, and interprets a small markup for scripts
// and font changes. One interpreter walks the markup and calls a set of step functions; one set
// draws with OpenGL, the other records glyph positions, so both follow the same rules. The
// markup's fonts and line height are globals that carry over from one string to the next until
// reset. Widths come from GLUT when graphics are up and from tables otherwise, so text can be
// measured without a window.
BitmapFont current_font = FONT_HELVETICA_12;
int font_number = -1;
double font_size = 3.0;
int stroke_mode = 0;
BitmapFont markup_font = FONT_HELVETICA_12;
BitmapFont markup_small_font = FONT_HELVETICA_10;
BitmapFont markup_saved_font = FONT_HELVETICA_12;
int markup_line_height = 11;
int markup_script = 0;

void (*mark_buttons_for_redraw_hook)() = nullptr;

void* glut_bitmap_font(BitmapFont font)
{
    switch (font) {
    case FONT_TIMES_ROMAN_10: return GLUT_BITMAP_TIMES_ROMAN_10;
    case FONT_TIMES_ROMAN_24: return GLUT_BITMAP_TIMES_ROMAN_24;
    case FONT_HELVETICA_10: return GLUT_BITMAP_HELVETICA_10;
    case FONT_HELVETICA_12: return GLUT_BITMAP_HELVETICA_12;
    case FONT_HELVETICA_18: return GLUT_BITMAP_HELVETICA_18;
    case FONT_8_BY_13: return GLUT_BITMAP_8_BY_13;
    // Takes FONT_9_BY_15 and also a value outside the enumeration.
    default: return GLUT_BITMAP_9_BY_15;
    }
}

// Repeats the initial values at the top of the file, so a changed default must be changed in both
// places. It doesn't call the redraw hook.
void reset_fonts()
{
    current_font = FONT_HELVETICA_12;
    font_number = -1;
    font_size = 3.0;
    stroke_mode = 0;
    markup_font = markup_saved_font = FONT_HELVETICA_12;
    markup_small_font = FONT_HELVETICA_10;
    markup_line_height = 11;
    markup_script = 0;
}

void cmd_font(int n, int count, double size)
{
    // Choosing the same number again skips this block, so it neither resets the stroke size nor
    // redraws the buttons. A number that fits no font turns stroke mode off and is remembered, but
    // current_font stays.
    if (n != font_number) {
        stroke_mode = 0;
        if (n >= 0 && n < BITMAP_FONT_COUNT)
            current_font = static_cast<BitmapFont>(n);
        else if (n == STROKE_FONT_NUMBER) {
            stroke_mode = 1;
            font_size = 16.0;
        }
        font_number = n;
        if (mark_buttons_for_redraw_hook)
            mark_buttons_for_redraw_hook();
    }
    // Comes after the switch so that a given size wins over the stroke font's 16: with size 20 the
    // result is 20, without one it is 16.
    if (count >= 2)
        font_size = size;
}

// font N [SIZE]
void cmd_font(CommandWords& w)
{
    cmd_font(w.ints[0], w.count, w.doubles[1]);
}

// ---- widths ----

int character_width(BitmapFont font, unsigned char c)
{
    if (graphics_up())
        return glutBitmapWidth(glut_bitmap_font(font), c);
    // Indexed by the font's enumeration value, so the table's rows must keep the order of
    // BitmapFont.
    return freeglut_bitmap_widths[font][c];
}

// The cast to unsigned char matters where char is signed: a byte above 127 would otherwise become
// a negative table index.
int text_width(BitmapFont font, const char* text)
{
    int width = 0;
    for (const char* p = text; *p; ++p)
        width += character_width(font, static_cast<unsigned char>(*p));
    return width;
}

int text_width_current_font(const char* text)
{
    return text_width(current_font, text);
}

int text_width_8x13(const char* text)
{
    return text_width(FONT_8_BY_13, text);
}

// The result is in the stroke font's own units. For the width on screen multiply by the scale
// given to draw_stroke_text: 500 units at scale 0.1 cover 50.
int stroke_text_width(const char* text)
{
    int width = 0;
    for (const char* p = text; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        width += graphics_up() ? glutStrokeWidth(GLUT_STROKE_ROMAN, c)
                               : freeglut_roman_stroke_widths[c];
    }
    return width;
}

// ---- drawing ----

static void draw_characters(BitmapFont font, const char* text)
{
    void* glut_font = glut_bitmap_font(font);
    for (const char* p = text; *p; ++p)
        glutBitmapCharacter(glut_font, static_cast<unsigned char>(*p));
}

void draw_text_font(BitmapFont font, const char* text, double x, double y, double z)
{
    if (!graphics_up())
        return;
    // OpenGL drops the bitmaps that follow if this point is clipped, so a string starting outside
    // the view vanishes whole.
    glRasterPos3f(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    draw_characters(font, text);
}

void draw_text_current_font(const char* text, double x, double y, double z)
{
    if (!stroke_mode)
        draw_text_font(current_font, text, x, y, z);
}

void draw_text_8x13(const char* text, double x, double y, double z)
{
    draw_text_font(FONT_8_BY_13, text, x, y, z);
}

// Without set_position the text goes on from the current raster position, which each bitmap
// character moves along.
void draw_text_at(int set_position, int, const char* text, double x, double y, double z)
{
    if (stroke_mode || !graphics_up())
        return;
    if (set_position)
        glRasterPos3f(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    draw_characters(current_font, text);
}

void draw_stroke_text(const char* text, const Vector& position, double scale)
{
    if (!graphics_up())
        return;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // Translating before scaling keeps the position in the caller's units. The push and pop are
    // needed as each stroke character also moves the matrix; the modelview mode stays selected
    // afterwards.
    glTranslated(position.x, position.y, position.z);
    glScaled(scale, scale, scale);
    for (const char* p = text; *p; ++p)
        glutStrokeCharacter(GLUT_STROKE_ROMAN, static_cast<unsigned char>(*p));
    glPopMatrix();
}

// The control panel's labels in stroke mode are not drawn.
void draw_stroke_label(const char*, BitmapFont, double, double, double) {}

// ---- markup ----

struct MarkupFontSwitch {
    char letter;
    BitmapFont font, small_font;
};

// Letter after a backquote, then the text font and the font its scripts use; case matters, as h
// and H differ.
static const MarkupFontSwitch markup_switches[] = {
    {'0', FONT_HELVETICA_10, FONT_HELVETICA_10},
    {'H', FONT_HELVETICA_18, FONT_HELVETICA_10},
    {'P', FONT_9_BY_15, FONT_8_BY_13},
    {'T', FONT_TIMES_ROMAN_24, FONT_TIMES_ROMAN_10},
    {'h', FONT_HELVETICA_12, FONT_HELVETICA_10},
    {'p', FONT_8_BY_13, FONT_8_BY_13},
    {'t', FONT_TIMES_ROMAN_10, FONT_TIMES_ROMAN_10},
};

static void begin_script(const MarkupSteps& steps, int script, double up, int& pushed)
{
    // The position is saved before the shift, so the matching pop undoes the shift too. With line
    // height 11 a subscript moves by -0.4 * 11 = -4.4 and a superscript by 0.3 * 11 = 3.3.
    steps.push(steps.data);
    ++pushed;
    markup_saved_font = markup_font;
    markup_script = script;
    markup_font = markup_small_font;
    steps.shift(steps.data, up);
}

// A pop returns to where the script began, not to its end. In "A_1}^2}" the 1 and the 2 therefore
// both start right after the A, one below the other.
void run_markup(const char* text, const MarkupSteps& steps)
{
    // Pushes of this string only: a stray "}" pops nothing and an open
    // script is closed at the end, so the attribute stack stays balanced.
    int pushed = 0;
    for (const char* p = text; *p; ++p) {
        char c = *p;
        // Scripts don't nest: inside one, a further mark is swallowed without being drawn.
        if (c == '_' || c == '^') {
            if (markup_script == 0)
                begin_script(steps, c == '_' ? 2 : 1,
                             (c == '_' ? -0.4 : 0.3) * markup_line_height, pushed);
        } else if (c == '{') {
            // Inside a script the brace is skipped without a push, so "_{1}" makes one push and
            // its closing brace one pop.
            if (markup_script == 0) {
                steps.push(steps.data);
                ++pushed;
            }
        } else if (c == '}') {
            markup_font = markup_saved_font;
            markup_script = 0;
            if (pushed > 0) {
                steps.pop(steps.data);
                --pushed;
            }
        } else if (c == '`') {
            char letter = p[1];
            // A backquote at the very end has no letter; stepping past it would run over the
            // terminator.
            if (letter == '\0')
                break;
            ++p;
            const MarkupFontSwitch* found = nullptr;
            for (const MarkupFontSwitch& s : markup_switches)
                if (s.letter == letter)
                    found = &s;
            // A letter outside the table is drawn as itself, which makes the backquote an escape:
            // "`_" shows an underscore and "``" a backquote.
            if (!found) {
                steps.glyph(steps.data, markup_font, static_cast<unsigned char>(letter));
                continue;
            }
            BitmapFont before = markup_font;
            markup_font = found->font;
            markup_small_font = found->small_font;
            // The width of M stands in for the line height, which sets how far later scripts
            // shift.
            if (markup_font != before)
                markup_line_height = character_width(markup_font, 'M');
        } else
            steps.glyph(steps.data, markup_font, static_cast<unsigned char>(c));
    }
    while (pushed-- > 0)
        steps.pop(steps.data);
}

// The current attributes include the raster position and the colour, so a pop restores both.
static void gl_push(void*)
{
    glPushAttrib(GL_CURRENT_BIT);
}

static void gl_pop(void*)
{
    glPopAttrib();
}

// Moves the raster position in window pixels, whatever window and matrices
// are current (a bitmap of no pixels only moves it).
static void gl_shift(void*, double up)
{
    glBitmap(0, 0, 0, 0, 0, static_cast<float>(up), nullptr);
}

static void gl_glyph(void*, BitmapFont font, unsigned char c)
{
    glutBitmapCharacter(glut_bitmap_font(font), c);
}

void draw_markup_text(const char* text, int set_position, const Vector& position)
{
    if (!graphics_up())
        return;
    if (set_position)
        glRasterPos3d(position.x, position.y, position.z);
    run_markup(text, {gl_push, gl_pop, gl_shift, gl_glyph, nullptr});
}

// The pen and its stack of saved positions, taking the place of OpenGL's raster position and
// attribute stack.
struct MarkupLayout {
    std::vector<MarkupGlyph> glyphs;
    std::vector<std::pair<double, double>> saved;
    double x = 0, y = 0;
};

static void layout_push(void* data)
{
    auto* layout = static_cast<MarkupLayout*>(data);
    layout->saved.emplace_back(layout->x, layout->y);
}

// Needs a saved position; run_markup guarantees it by popping no more than it pushed.
static void layout_pop(void* data)
{
    auto* layout = static_cast<MarkupLayout*>(data);
    layout->x = layout->saved.back().first;
    layout->y = layout->saved.back().second;
    layout->saved.pop_back();
}

static void layout_shift(void* data, double up)
{
    static_cast<MarkupLayout*>(data)->y += up;
}

// Records the glyph at the pen, then advances: if the first character is 8 wide, the second lands
// at x = 8.
static void layout_glyph(void* data, BitmapFont font, unsigned char c)
{
    auto* layout = static_cast<MarkupLayout*>(data);
    layout->glyphs.push_back({static_cast<char>(c), font, layout->x, layout->y});
    layout->x += character_width(font, c);
}

// Positions are relative to a start at 0, 0 and raising adds to y. Measuring changes the same
// markup globals as drawing, so a font switch in the text stays in force afterwards.
std::vector<MarkupGlyph> layout_markup(const char* text)
{
    MarkupLayout layout;
    run_markup(text, {layout_push, layout_pop, layout_shift, layout_glyph, &layout});
    return layout.glyphs;
}
