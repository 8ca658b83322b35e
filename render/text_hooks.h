// Text in the view: the bitmap fonts live on a floor above the drawing
// code, so the drawing reaches them through these, which start-up sets.
// Unset, nothing is drawn and every width is 0.
#pragma once
struct Vector;

// The current bitmap font from the raster position, set to (x, y, z) first
// when set_position is non-zero.
extern void (*draw_text_at_hook)(int set_position, const char* text, double x, double y,
                                 double z);
// The bitmap font of `font`'s number (0 to 6) at (x, y, z); another number
// draws in the current font, as labels whose font was never chosen should.
extern void (*draw_text_in_font_hook)(int font_number, const char* text, double x, double y,
                                      double z);
// The fixed 8 x 13 font at (x, y, z).
extern void (*draw_text_8x13_hook)(const char* text, double x, double y, double z);
// Text with the font and script markup, from the raster position (set first
// when set_position is non-zero).
extern void (*draw_markup_text_hook)(const char* text, int set_position, const Vector& position);
// The Roman stroke font at a point, scaled.
extern void (*draw_stroke_text_hook)(const char* text, const Vector& position, double scale);
// Width in pixels in the current bitmap font.
extern int (*text_width_hook)(const char* text);

// The same calls, doing nothing while their hook is unset.
void hooked_text_at(int set_position, const char* text, double x, double y, double z);
void hooked_text_in_font(int font_number, const char* text, double x, double y, double z);
void hooked_text_8x13(const char* text, double x, double y, double z);
void hooked_markup_text(const char* text, int set_position, const Vector& position);
void hooked_stroke_text(const char* text, const Vector& position, double scale);
int hooked_text_width(const char* text);
