// The bitmap and stroke text every window draws labels with: one current
// font chosen by `font`, string widths (freeglut's, or its table when there
// are no graphics), and a light markup for scripts and font changes.
#pragma once
#include <string>
#include <vector>

struct Vector;

// GLUT's seven bitmap fonts, in the order of `font`'s numbers 0 to 6.
enum BitmapFont {
    FONT_TIMES_ROMAN_10,
    FONT_TIMES_ROMAN_24,
    FONT_HELVETICA_10,
    FONT_HELVETICA_12,
    FONT_HELVETICA_18,
    FONT_8_BY_13,
    FONT_9_BY_15,
    BITMAP_FONT_COUNT
};

// `font`'s number for the Roman stroke font.
constexpr int STROKE_FONT_NUMBER = 21;

extern BitmapFont current_font;
extern int font_number;
extern double font_size;
extern int stroke_mode;
extern BitmapFont markup_font;
extern BitmapFont markup_small_font;
extern BitmapFont markup_saved_font;
extern int markup_line_height;
extern int markup_script;  // 0 none, 1 superscript, 2 subscript

// The control panel's buttons redrawn after a font change; set by the panel.
extern void (*mark_buttons_for_redraw_hook)();

// freeglut's widths, kept for drawing without graphics: [font][character].
extern const unsigned char freeglut_bitmap_widths[BITMAP_FONT_COUNT][256];
extern const unsigned char freeglut_roman_stroke_widths[256];

// GLUT's handle of a bitmap font.
void* glut_bitmap_font(BitmapFont font);

void cmd_font(int n, int count, double size);
// The font state as start-up leaves it.
void reset_fonts();

int character_width(BitmapFont font, unsigned char c);
int text_width(BitmapFont font, const char* text);
int text_width_current_font(const char* text);
int text_width_8x13(const char* text);
// Units of the Roman stroke font, before any scaling.
int stroke_text_width(const char* text);

void draw_text_font(BitmapFont font, const char* text, double x, double y, double z);
void draw_text_current_font(const char* text, double x, double y, double z);
void draw_text_8x13(const char* text, double x, double y, double z);
void draw_text_at(int set_position, int unused, const char* text, double x, double y, double z);
void draw_stroke_text(const char* text, const Vector& position, double scale);
void draw_stroke_label(const char* text, BitmapFont font, double x, double y, double depth);
void draw_markup_text(const char* text, int set_position, const Vector& position);

// The steps the markup takes, for GL or for a measuring pass.
struct MarkupSteps {
    void (*push)(void* data);            // save attributes and raster position
    void (*pop)(void* data);             // restore them
    void (*shift)(void* data, double up);  // move the raster position up, in pixels
    void (*glyph)(void* data, BitmapFont font, unsigned char c);
    void* data;
};
// Runs the markup of a string through the steps, updating the markup state.
void run_markup(const char* text, const MarkupSteps& steps);

// One drawn character of a markup string laid out without GL: where its
// raster position is, in pixels from where the string began.
struct MarkupGlyph {
    char c;
    BitmapFont font;
    double x, y;
    bool operator==(const MarkupGlyph&) const = default;
};
std::vector<MarkupGlyph> layout_markup(const char* text);
