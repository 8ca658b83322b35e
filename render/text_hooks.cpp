// The view's text calls, forwarded to the fonts once start-up has set them.
#include "render/text_hooks.h"

// Each forwarder tests its own pointer at the moment of the call and passes the arguments on
// unchanged, so a hook set or cleared later takes effect with the next call. The pointers are
// independent: setting one enables one kind of text and leaves the others silent. All start as
// null, so drawing code may call the forwarders before start-up has set anything.
void (*draw_text_at_hook)(int, const char*, double, double, double) = nullptr;
void (*draw_text_in_font_hook)(int, const char*, double, double, double) = nullptr;
void (*draw_text_8x13_hook)(const char*, double, double, double) = nullptr;
void (*draw_markup_text_hook)(const char*, int, const Vector&) = nullptr;
void (*draw_stroke_text_hook)(const char*, const Vector&, double) = nullptr;
int (*text_width_hook)(const char*) = nullptr;

void hooked_text_at(int set_position, const char* text, double x, double y, double z)
{
    if (draw_text_at_hook)
        draw_text_at_hook(set_position, text, x, y, z);
}

void hooked_text_in_font(int font_number, const char* text, double x, double y, double z)
{
    if (draw_text_in_font_hook)
        draw_text_in_font_hook(font_number, text, x, y, z);
}

void hooked_text_8x13(const char* text, double x, double y, double z)
{
    if (draw_text_8x13_hook)
        draw_text_8x13_hook(text, x, y, z);
}

void hooked_markup_text(const char* text, int set_position, const Vector& position)
{
    if (draw_markup_text_hook)
        draw_markup_text_hook(text, set_position, position);
}

void hooked_stroke_text(const char* text, const Vector& position, double scale)
{
    if (draw_stroke_text_hook)
        draw_stroke_text_hook(text, position, scale);
}

// The one forwarder with a result, so it needs an answer for the unset case.
int hooked_text_width(const char* text)
{
    return text_width_hook ? text_width_hook(text) : 0;
}
