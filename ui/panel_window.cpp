// The control panel's window, its drawing and its mouse and key handling.
#include "ui/panel_window.h"

#include <GL/freeglut.h>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "render/extras_draw.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/timed.h"
#include "runtime/window_table.h"
#include "ui/keys.h"
#include "ui/panel_objects.h"
#include "ui/windows.h"

// Runs the panel as a small state machine shared by drawing, mouse and keys. pw is -1 when idle, 0
// while a slider is dragged, 1 while a button is held, 2 while a radio marker is held and 3 while
// a value is typed. A press finds the object under the point and records it in the matching
// pointer, motion updates it, and the release acts on it and goes back to idle. Typing outlasts
// the release and ends with a key or when another press takes hold. The same press, release and
// drawing code serves the panel's own window and the panel embedded in the view.
int pw = -1;
double panel_angle = 0;
int panel_mouse_enabled = 1;
int panel_drawing_enabled = 1;
int panel_in_view = 0;
BitmapFont panel_font = FONT_HELVETICA_12;

static PanelObject* the_slider = nullptr;
static PanelObject* the_button = nullptr;
static PanelObject* the_radio = nullptr;

// Drag state.
static double last_x = 0, last_y = 0;
// Colours of the held object from before the press. They are put back on release, so they must be
// saved before the press colour is written.
static PackedColour saved_thumb_colour = 0;
static PackedColour saved_on_colour = 0, saved_off_colour = 0;
// Radio press state.
static int radio_item = 0;
// Centre of the pressed marker in panel units, kept so that the release can be tested against the
// same marker.
static double radio_centre_x = 0, radio_centre_y = 0;
static int radio_missed = 1;
// Typing state.
static char typing_text[TYPING_FIELD_SIZE];
// The cursor counts the characters to its left and stays between 0 and typing_length.
static int typing_cursor = 0, typing_length = 0;

static double last_slider_press = -1.02;
// No window has size -1, so the first draw marks every object and the button labels get laid out.
static int drawn_width = -1, drawn_height = -1;

// One wheel list per GL context: the panel window's and the view's.
static unsigned int panel_wheel_list = 0, view_wheel_list = 0;
// A display list is valid just in the context that compiled it, so this must be set to match the
// current window before sliders are drawn.
static unsigned int wheel_list = 0;  // the one the drawing uses now

constexpr PackedColour DRAG_COLOUR = panel_rgba(68, 187, 255);
constexpr int CURSOR_TOP_SIDE = 12;
// Height over width.
constexpr double PANEL_SHAPE = 827.0 / 429.0;

static void redisplay_panel()
{
    post_window_redisplay(PANEL_WINDOW);
}

static bool in_box(const PanelBox& b, double x, double y)
{
    return x >= b.x && x <= b.x + b.width && y >= b.y && y <= b.y + b.height;
}

// A slider bound to an int shows, takes and types whole numbers.
static bool int_slider(const Slider& s)
{
    return s.int_value != nullptr;
}

// The edges themselves do not count here, while in_box includes them.
static bool hits(const PanelObject* o, double x, double y)
{
    return o->x0 < x && x < o->x1 && o->y0 < y && y < o->y1;
}

// ---- sizes, scales and fonts ----

void update_pixel_scales(WindowRecord& r)
{
    // An empty window gets scale 0 instead of a division by zero; lay_out_button checks for that
    // before it divides by the scale.
    r.x_scale = r.width > 0 ? (r.ortho_max_x - r.ortho_min_x) / r.width : 0;
    r.y_scale = r.height > 0 ? (r.ortho_max_y - r.ortho_min_y) / r.height : 0;
}

void choose_panel_font()
{
    int width = windows[PANEL_WINDOW].width;
    // 517 pixels and more give the 18 point font, 387 to 516 the 12 point one, and anything
    // narrower the 10 point one.
    panel_font = width > 516 ? FONT_HELVETICA_18 : width > 386 ? FONT_HELVETICA_12 : FONT_HELVETICA_10;
}

// The flag makes draw_button centre its labels again, which is needed after a change of size
// because text widths are in pixels and boxes in panel units.
static void mark_every_object_for_redraw()
{
    for (PanelObject* o = panel_objects.head; o; o = o->next)
        o->needs_redraw = 1;
}

// Must run with the panel as the current GLUT window, since the size and position are asked from
// GLUT rather than taken from the arguments. The projection is left alone: the same panel units
// are stretched over the new size, and just the units per pixel change.
void panel_reshape(int width, int height)
{
    if (panel_in_view || !graphics_up())
        return;
    if (width > 0 && height > 0)
        glViewport(0, 0, width, height);
    WindowRecord& panel = windows[PANEL_WINDOW];
    panel.width = glutGet(GLUT_WINDOW_WIDTH);
    panel.height = glutGet(GLUT_WINDOW_HEIGHT);
    panel.x = glutGet(GLUT_WINDOW_X);
    panel.y = glutGet(GLUT_WINDOW_Y);
    update_pixel_scales(panel);
    snprintf(panel.name, sizeof panel.name, "cpanel");
    if (!stroke_mode)
        choose_panel_font();
}

// Takes the size from the caller instead of from GLUT, so it also works while the panel is shown
// inside the view, where panel_reshape returns at once.
void resize_control_panel(double width, double height)
{
    WindowRecord& panel = windows[PANEL_WINDOW];
    panel.width = (int)std::lround(width);
    panel.height = (int)std::lround(height);
    mark_every_object_for_redraw();
    update_pixel_scales(panel);
    if (!stroke_mode)
        choose_panel_font();
}

static int round_half_up(double v)
{
    return (int)std::floor(v + 0.5);
}

// Returns false and leaves the outputs untouched when the size is empty or within about 10% of the
// wanted shape. For 600 by 827 the ratio is 0.715, so it compares 429 by 827 with 600 by 1157 and
// picks the first, the smaller area.
bool panel_aspect_snap(int width, int height, int* new_width, int* new_height)
{
    if (width <= 0 || height <= 0)
        return false;
    double shape = (double)height / width / PANEL_SHAPE;
    if (shape >= 1 / 1.1 && shape <= 1.1)
        return false;
    int width1 = round_half_up(height / PANEL_SHAPE), height1 = height;
    int width2 = width, height2 = round_half_up(width * PANEL_SHAPE);
    // The smaller of the two areas.
    bool first = (double)height1 * width1 < (double)width2 * height2;
    *new_width = first ? width1 : width2;
    *new_height = first ? height1 : height2;
    // The smallest size allowed; 40 times 827/429 is 77 after rounding.
    if (*new_width < 40) {
        *new_width = 40;
        *new_height = 77;
    }
    return true;
}

void fix_control_panel_aspect()
{
    static int previous_ms = 0, calls = 0;
    if (!graphics_up() || !windows[PANEL_WINDOW].open)
        return;
    int now = glutGet(GLUT_ELAPSED_TIME);
    // Counts calls that follow each other within 20 seconds; a longer pause starts again at 1.
    calls = now - previous_ms > 20000 ? 1 : calls + 1;
    if (params.Debug) {
        printf("iii: %d %d %d\n", now, previous_ms, calls);
        fflush(stdout);
    }
    previous_ms = now;
    // A window manager that keeps refusing the shape would have it snapped
    // at every press.
    if (params.Debug && calls > 5) {
        printf("Ignoring fix_control_panel_aspect ().\n");
        fflush(stdout);
        return;
    }
    const WindowRecord& panel = windows[PANEL_WINDOW];
    int width = 0, height = 0;
    if (!panel_aspect_snap(panel.width, panel.height, &width, &height))
        return;
    if (params.Debug) {
        printf("Reshaping control panel to (%d, %d).\n", width, height);
        fflush(stdout);
    }
    // glutReshapeWindow acts on the current window, so the panel is selected first and the view is
    // made current again afterwards.
    glutSetWindow(panel.id);
    glutReshapeWindow(width, height);
    make_view_window_current();
}

// ---- the value format ----

void format_slider_value(char* out, size_t size, double value, bool fixed_point)
{
    if (value >= 1e6 && !fixed_point) {
        snprintf(out, size, "%.3g", value);
        return;
    }
    // One more column for the minus sign keeps the digits lined up with those of positive values.
    int width = value < 0 ? 7 : 6;
    int precision = 4;
    // The logarithm of zero is not finite, so zero keeps the default of four decimals.
    if (value != 0) {
        // Decimals shrink as the whole part grows: 3.14159 gives 2 and prints as 3.14, 250 gives 4
        // and prints without decimals, and 0.05 gives 0 and prints as 0.0500.
        double digits = std::trunc(std::log10(std::fabs(value)) + 2);
        precision = (int)std::clamp(4 - digits, 0.0, 4.0);
    }
    snprintf(out, size, "  %*.*f", width, precision, value);
}

// ---- coordinates ----

void panel_point_from_pixel(const WindowRecord& r, double angle, int px, int py, double* x,
                            double* y)
{
    // Pixel rows count down from the top and panel units count up, hence the flip. The lower ortho
    // bounds are not added, which holds for a panel whose units start at 0, as
    // create_control_panel sets them.
    double u = px * r.x_scale, v = (r.height - py) * r.y_scale;
    if (angle != 0) {
        double cx = (r.ortho_min_x + r.ortho_max_x) / 2, cy = (r.ortho_min_y + r.ortho_max_y) / 2;
        double s = std::sin(angle), c = std::cos(angle);
        // Turns the point by minus the angle about the centre. This undoes the rotation in
        // draw_control_panel, so the two must use the same centre and direction or presses will
        // miss what is drawn.
        double turned_x = (v - cy) * s + (u - cx) * c + cx;
        double turned_y = (v - cy) * c - (u - cx) * s + cy;
        u = turned_x;
        v = turned_y;
    }
    *x = u;
    *y = v;
}

static void window_to_panel(int px, int py, double* x, double* y)
{
    panel_point_from_pixel(windows[PANEL_WINDOW], panel_angle, px, py, x, y);
    if (params.Debug >= 1000) {
        printf("r");
        fflush(stdout);
    }
}

// ---- drawing ----

// Half brightness while the mouse is off.
static void set_colour(PackedColour c)
{
    // Red is in the lowest byte and alpha in the highest.
    unsigned r = c & 0xff, g = (c >> 8) & 0xff, b = (c >> 16) & 0xff, a = (c >> 24) & 0xff;
    if (!panel_mouse_enabled) {
        r >>= 1;
        g >>= 1;
        b >>= 1;
        a = 255;
    }
    glColor4ub((GLubyte)r, (GLubyte)g, (GLubyte)b, (GLubyte)a);
}

static void set_undimmed_colour(PackedColour c)
{
    glColor4ub(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff, (c >> 24) & 0xff);
}

static void panel_text(const char* text, double x, double y)
{
    if (stroke_mode)
        draw_stroke_label(text, panel_font, x, y, 0.2);
    else
        draw_text_font(panel_font, text, x, y, 0.2);
}

static void fill_box(const PanelBox& b)
{
    glRectd(b.x, b.y, b.x + b.width, b.y + b.height);
}

static void outline_box(const PanelBox& b, double z = 0)
{
    glBegin(GL_LINE_LOOP);
    glVertex3d(b.x, b.y, z);
    glVertex3d(b.x + b.width, b.y, z);
    glVertex3d(b.x + b.width, b.y + b.height, z);
    glVertex3d(b.x, b.y + b.height, z);
    glEnd();
}

// 22 ribs around a cylinder of radius 0.5 along y, each on 30% of its sector.
static unsigned int build_wheel_list()
{
    constexpr int RIBS = 22;
    unsigned int list = glGenLists(1);
    // glGenLists gives 0 on failure; draw_slider then leaves the wheel out.
    if (!list)
        return 0;
    glNewList(list, GL_COMPILE);
    glBegin(GL_QUADS);
    for (int k = 0; k < RIBS; ++k) {
        // A sector is 360/22 degrees, about 16.4, and a rib covers 4.9 of them. The gaps between
        // the ribs are what makes the turning visible.
        double a1 = 2 * M_PI * k / RIBS, a2 = a1 + 0.3 * 2 * M_PI / RIBS;
        double x1 = 0.5 * std::sin(a1), z1 = 0.5 * std::cos(a1);
        double x2 = 0.5 * std::sin(a2), z2 = 0.5 * std::cos(a2);
        glNormal3d(std::sin((a1 + a2) / 2), 0, std::cos((a1 + a2) / 2));
        // The corners run counter-clockwise seen from outside. With the face culling that the
        // panel window enables, the ribs on the far side are dropped and do not show through the
        // gaps.
        glVertex3d(x1, -0.5, z1);
        glVertex3d(x2, -0.5, z2);
        glVertex3d(x2, 0.5, z2);
        glVertex3d(x1, 0.5, z1);
    }
    glEnd();
    glEndList();
    return list;
}

static void draw_typing_field(const Slider& s, double baseline)
{
    const PanelBox& box = s.value_box;
    const WindowRecord& panel = windows[PANEL_WINDOW];
    glLineWidth(2);
    set_colour(panel_rgba(255, 255, 255));
    outline_box(box, 0.1);
    glLineWidth(1);
    double x = box.x + 1.02;
    set_colour(panel_rgba(0, 0, 0));
    panel_text(typing_text, x, baseline);
    char before[TYPING_FIELD_SIZE];
    snprintf(before, sizeof before, "%.*s", typing_cursor, typing_text);
    // text_width counts pixels, so the width of the text before the cursor is scaled to panel
    // units before it is added to x.
    double cursor_x = x + text_width(panel_font, before) * panel.x_scale;
    double digit = text_width(panel_font, "0") * panel.x_scale;
    set_colour(panel_rgba(255, 0, 0));
    glBegin(GL_LINES);
    // The cursor is a red underline one digit wide, below the character that the next delete would
    // remove.
    glVertex3d(cursor_x, baseline - 0.7, 0.1);
    glVertex3d(cursor_x + digit, baseline - 0.7, 0.1);
    glEnd();
}

static void draw_slider(const PanelObject* o)
{
    const Slider& s = *o->widget.slider;
    bool enabled = o->enabled;
    PackedColour ghost = panel_colours.ghost;
    set_colour(enabled ? s.thumb_colour : ghost);
    if (s.flags & SLIDER_WHEEL) {
        const PanelBox& t = s.track_box;
        // The calls apply to the wheel in reverse order: it turns about its own axis, is stretched
        // from unit size to the track box, and is then moved to the centre of the box. Scaling
        // before turning would distort the ribs.
        glPushMatrix();
        glTranslated(t.x + t.width / 2, t.y + t.height / 2, 0);
        glScaled(t.width, t.height, 1);
        glRotated(s.wheel_angle, 0, 1, 0);
        if (wheel_list)
            glCallList(wheel_list);
        glPopMatrix();
    } else {
        glRectd(s.thumb_x, s.thumb_y, s.thumb_x + s.thumb_width, s.thumb_y + s.thumb_height);
    }

    const PanelBox& v = s.value_box;
    double baseline = v.y + v.height / 3;
    // The pointer is tested along with pw, so the other sliders go on showing their values while
    // one is being edited.
    if (pw == 3 && the_slider == o) {
        draw_typing_field(s, baseline);
    } else {
        if (enabled)
            set_undimmed_colour(panel_colours.svalue);
        else
            set_undimmed_colour(ghost);
        char text[64];
        if (int_slider(s)) {
            snprintf(text, sizeof text, "%d", *s.int_value);
            // Centres the number by taking a character as 2.5 units wide: three digits in a box 20
            // wide start 6.25 from its left edge.
            panel_text(text, v.x + (v.width - 2.5 * strlen(text)) / 2, baseline);
        } else {
            format_slider_value(text, sizeof text, *s.value);
            panel_text(text, v.x, baseline);
        }
    }
    set_colour(enabled ? panel_colours.label : ghost);
    panel_text(s.label, s.label_box.x, s.label_box.y + s.label_box.height / 3);
    set_colour(enabled ? panel_colours.sbox : ghost);
    for (const PanelBox* b : {&s.outer_box, &s.track_box, &s.value_box, &s.label_box})
        outline_box(*b);
}

// Centres both labels in the inner box at the present font and pixel scale.
static void lay_out_button(PanelObject* o)
{
    Button& b = *o->widget.button;
    // Cleared here, so the layout is reused in later draws until a change of size sets the flag
    // again.
    o->needs_redraw = 0;
    const WindowRecord& panel = windows[PANEL_WINDOW];
    double baseline = b.inner_box.y +
                      (0.6 * b.box.height - 1.6 * text_width(panel_font, "x") * panel.y_scale) / 2;
    b.on_label_y = b.off_label_y = baseline;
    if (b.is_label) {
        b.on_label_x = b.off_label_x = b.box.x;
        return;
    }
    // The usable width is 80% of the box, in pixels. At 0.4 units per pixel a box 20 wide gives 40
    // pixels, and a label of 24 pixels starts 8 pixels, or 3.2 units, into the inner box.
    int inner = panel.x_scale > 0 ? (int)std::lround(0.8 * b.box.width / panel.x_scale) : 0;
    b.on_label_x = b.inner_box.x + (inner - text_width(panel_font, b.on_label)) / 2.0 * panel.x_scale;
    b.off_label_x =
        b.inner_box.x + (inner - text_width(panel_font, b.off_label)) / 2.0 * panel.x_scale;
}

static void draw_button(PanelObject* o)
{
    Button& b = *o->widget.button;
    if (o->needs_redraw)
        lay_out_button(o);
    bool on = *b.state != 0;
    // Plain labels and tabs get no filled box, just their text and, for a tab, the outline below.
    if (!b.is_label && !b.is_tab) {
        set_colour(o->enabled ? (on ? b.on_colour : b.off_colour) : panel_colours.ghost);
        fill_box(b.box);
    }
    PackedColour text_colour = on ? b.on_label_colour : b.off_label_colour;
    set_colour(text_colour);
    if (on)
        panel_text(b.on_label, b.on_label_x, b.on_label_y);
    else
        panel_text(b.off_label, b.off_label_x, b.off_label_y);
    if (b.is_tab) {
        const PanelBox& t = b.box;
        // The current page's tab is open at the bottom, into its page.
        glBegin((uint32_t)b.code == current_panel ? GL_LINE_STRIP : GL_LINE_LOOP);
        // The points go from the bottom right over the top to the bottom left, so the bottom edge
        // is exactly the one a strip leaves out and a loop closes.
        glVertex2d(t.x + t.width, t.y);
        glVertex2d(t.x + 0.9 * t.width, t.y + 0.9 * t.height);
        glVertex2d(t.x + 0.1 * t.width, t.y + 0.9 * t.height);
        glVertex2d(t.x, t.y);
        glEnd();
    }
}

// Style 0 is a diamond and the others are squares. Both run counter-clockwise, which filled
// markers need because the panel window culls back faces.
static void marker(GLenum mode, int style, double cx, double cy, double half)
{
    glBegin(mode);
    if (style == 0) {
        glVertex2d(cx, cy - half);
        glVertex2d(cx + half, cy);
        glVertex2d(cx, cy + half);
        glVertex2d(cx - half, cy);
    } else {
        glVertex2d(cx - half, cy - half);
        glVertex2d(cx + half, cy - half);
        glVertex2d(cx + half, cy + half);
        glVertex2d(cx - half, cy + half);
    }
    glEnd();
}

static void draw_radio(const PanelObject* o)
{
    const RadioButton& r = *o->widget.radio;
    bool enabled = o->enabled;
    PackedColour ghost = panel_colours.ghost;
    for (int item = 0; item < r.count; ++item) {
        double cx, cy;
        radio_marker_centre(r, item, &cx, &cy);
        if (r.style == 0 || r.style == 1) {
            // The value is a bit mask with one bit per item: 5 marks items 0 and 2.
            if (*r.value & (1 << item)) {
                set_colour(enabled ? panel_colours.rbfill : ghost);
                marker(GL_QUADS, r.style, cx, cy, r.fill_size);
            }
            set_colour(enabled ? panel_colours.rbborder : ghost);
            marker(GL_LINE_LOOP, r.style, cx, cy, r.marker_size);
        }
        // Item 0 is at the top. With four items 5 units high its row starts 15 above the bottom of
        // the box and the last item's row at the bottom.
        double bottom = r.box.y + (r.count - 1 - item) * r.item_height;
        set_colour(enabled ? panel_colours.label : ghost);
        panel_text(r.labels[item], r.box.x + r.marker_column, bottom + r.text_height / 3);
    }
}

void draw_panel_objects()
{
    if (!graphics_up())
        return;
    glNormal3f(0, 0, 1);
    // Runs before the list is walked, so changes the callback makes to the objects show in this
    // same draw.
    if (panel_predraw_callback)
        panel_predraw_callback(current_panel);
    for (PanelObject* o = visible_objects; o; o = o->next_visible) {
        if (o->hidden)
            continue;
        switch (o->kind) {
        case PANEL_SLIDER: draw_slider(o); break;
        case PANEL_BUTTON: draw_button(o); break;
        case PANEL_RADIO: draw_radio(o); break;
        default: break;
        }
    }
}

// Needs the view's context to be current, as the wheel list is compiled in it at the first use.
// The previous list is put back afterwards so that the switch does not leak into other drawing.
void draw_embedded_panel_objects()
{
    if (!graphics_up())
        return;
    if (!view_wheel_list)
        view_wheel_list = build_wheel_list();
    unsigned int saved = wheel_list;
    wheel_list = view_wheel_list;
    draw_panel_objects();
    wheel_list = saved;
}

void draw_control_panel()
{
    if (!graphics_up() || !windows[PANEL_WINDOW].open)
        return;
    glutSetWindow(windows[PANEL_WINDOW].id);
    if (glIsEnabled(GL_LIGHTING)) {
        printf("draw_control_panel(): lighting got enabled!!  turning it off...\n");
        fflush(stdout);
        glDisable(GL_LIGHTING);
    }
    // Nothing is drawn in the window when the panel is shown in the view. The view still has to be
    // made current, as on the other way out below.
    if (!panel_exists || !panel_drawing_enabled || panel_in_view) {
        make_view_window_current();
        return;
    }
    const WindowRecord& panel = windows[PANEL_WINDOW];
    int width = glutGet(GLUT_WINDOW_WIDTH), height = glutGet(GLUT_WINDOW_HEIGHT);
    if (width != drawn_width || height != drawn_height) {
        mark_every_object_for_redraw();
        drawn_width = width;
        drawn_height = height;
    }
    PackedColour bg = panel_colours.bgcolour;
    // One shift halves each channel, so the background dims together with the colours from
    // set_colour.
    unsigned shift = panel_mouse_enabled ? 0 : 1;
    glClearColor((float)((bg & 0xff) >> shift) / 255, (float)(((bg >> 8) & 0xff) >> shift) / 255,
                 (float)(((bg >> 16) & 0xff) >> shift) / 255, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    if (panel_angle != 0) {
        // Rotation is about the origin, so the centre is moved there, turned and moved back.
        // panel_angle is in radians and glRotated takes degrees.
        double cx = (panel.ortho_min_x + panel.ortho_max_x) / 2;
        double cy = (panel.ortho_min_y + panel.ortho_max_y) / 2;
        glTranslated(cx, cy, 0);
        glRotated(panel_angle * 180 / M_PI, 0, 0, 1);
        glTranslated(-cx, -cy, 0);
    }
    wheel_list = panel_wheel_list;
    draw_panel_objects();
    glPopMatrix();
    // Swaps the buffers of the current window, so it must come before the view is made current.
    glutSwapBuffers();
    make_view_window_current();
}

// ---- presses ----

static void start_typing(PanelObject* o)
{
    const Slider& s = *o->widget.slider;
    pw = 3;
    the_slider = o;
    // Wide enough for any double before it is cut to the field.
    char text[512];
    if (int_slider(s)) {
        snprintf(text, sizeof text, "%d", *s.int_value);
    } else {
        snprintf(text, sizeof text, "%f", *s.value);
        size_t n = strlen(text);
        // Turns 2.500000 into 2.5 and 100.000000 into "100."; the decimal point stops the loop, so
        // zeros of the whole part stay. Integers skip this, or 100 would become 1.
        while (n > 0 && text[n - 1] == '0')
            text[--n] = '\0';
    }
    // Cuts the text so that typing starts within the limit typing_key applies to digits.
    text[TYPING_FIELD_LIMIT] = '\0';
    snprintf(typing_text, sizeof typing_text, "%s", text);
    typing_length = (int)strlen(typing_text);
    typing_cursor = typing_length;
}

// In the value box it opens the text field, and in the label box it restores the default and tells
// the callback. Anywhere else it just refreshes the sliders.
static void slider_double_click(PanelObject* o, double x, double y)
{
    Slider& s = *o->widget.slider;
    if (in_box(s.value_box, x, y)) {
        start_typing(o);
    } else if (in_box(s.label_box, x, y)) {
        if (s.int_value) {
            *s.int_value = s.default_int;
            *s.value = s.default_int;
        } else {
            *s.value = s.default_value;
        }
        if (s.callback)
            s.callback();
    }
    refresh_sliders();
}

static void slider_press(PanelObject* o, double x, double y)
{
    if (!o->enabled)
        return;
    Slider& s = *o->widget.slider;
    double now = get_time();
    // A second press soon enough counts as a double click only to the right of the value box's
    // left edge. This is tested before the thumb, so such a press starts no drag.
    if (now - last_slider_press < PANEL_DOUBLE_CLICK_SECONDS && x > s.value_box.x) {
        slider_double_click(o, x, y);
        return;
    }
    last_slider_press = now;
    // A wheel can be grabbed anywhere on its track, a plain slider just by its thumb.
    PanelBox grab = s.flags & SLIDER_WHEEL
                        ? s.track_box
                        : PanelBox{s.thumb_x, s.thumb_y, s.thumb_width, s.thumb_height};
    if (!in_box(grab, x, y)) {
        refresh_sliders();
        return;
    }
    // The point from which drag_slider measures the first movement.
    last_x = x;
    last_y = y;
    saved_thumb_colour = s.thumb_colour;
    s.thumb_colour = DRAG_COLOUR;
    the_slider = o;
    pw = 0;
}

// Only takes hold of the button; its action waits for button_release, so the user can still move
// off it to cancel.
static void button_press(PanelObject* o)
{
    if (!o->enabled)
        return;
    Button& b = *o->widget.button;
    saved_on_colour = b.on_colour;
    saved_off_colour = b.off_colour;
    the_button = o;
    b.pressed = 1;
    pw = 1;
    // Both are set because drawing picks one of them by the button's state, which the press has
    // not changed yet.
    b.on_colour = b.off_colour = b.press_colour;
    redisplay_panel();
}

static void radio_press(PanelObject* o, double x, double y)
{
    if (!o->enabled)
        return;
    const RadioButton& r = *o->widget.radio;
    // Presses to the right of the marker column, on the labels, do nothing.
    if (x > r.box.x + r.marker_column)
        return;
    the_radio = o;
    radio_missed = 1;
    pw = 2;
    radio_item = radio_item_at(r, y);
    radio_marker_centre(r, radio_item, &radio_centre_x, &radio_centre_y);
    // A press in the column that misses the marker still holds the radio with pw 2, but the
    // release then changes nothing.
    radio_missed = radio_marker_hit(r, radio_item, x, y) ? 0 : 1;
}

// The first visible object under the point takes the press.
static bool panel_press(double x, double y)
{
    // Returns true even when the object found is disabled or ignores the press. True therefore
    // means that the point was not on empty background.
    for (PanelObject* o = visible_objects; o; o = o->next_visible) {
        if (!hits(o, x, y))
            continue;
        switch (o->kind) {
        case PANEL_RADIO: radio_press(o, x, y); break;
        case PANEL_BUTTON: button_press(o); break;
        case PANEL_SLIDER: slider_press(o, x, y); break;
        default: break;
        }
        return true;
    }
    return false;
}

// ---- releases and motion ----

static void button_release()
{
    Button& b = *the_button->widget.button;
    // The colours go back before the button is activated, so a colour the activation sets is not
    // overwritten by the saved one.
    b.on_colour = saved_on_colour;
    b.off_colour = saved_off_colour;
    if (b.pressed)
        activate_button(the_button);
    b.pressed = 0;
}

// The release must also be on the marker. Style 0 then selects just this item and style 1 flips
// its bit: releasing item 2 on the value 5 gives 4 in style 0 and 1 in style 1. The callback gets
// the old value and the address of the new one.
static void radio_release(double x, double y)
{
    RadioButton& r = *the_radio->widget.radio;
    if (radio_missed)
        return;
    int old_value = *r.value;
    double dx = x - radio_centre_x, dy = y - radio_centre_y, m = r.marker_size;
    if (r.style == 0) {
        if (dx * dx + dy * dy > m * m)
            return;
        *r.value = 1 << radio_item;
    } else if (r.style == 1) {
        if (std::fabs(dx) > m || std::fabs(dy) > m)
            return;
        *r.value ^= 1 << radio_item;
    }
    if (r.callback)
        r.callback(old_value, r.value);
}

static void panel_release(double x, double y, bool redisplay_first)
{
    if (redisplay_first)
        redisplay_panel();
    // Points at whichever of the three pointers belongs to pw, so one piece of code can check it
    // for null and clear it afterwards.
    PanelObject** held = nullptr;
    const char* missing = nullptr;
    switch (pw) {
    case 0: held = &the_slider; missing = "the_slider is null"; break;
    case 1: held = &the_button; missing = "the_button is null"; break;
    case 2: held = &the_radio; missing = "the_radio is null"; break;
    default: return;  // nothing held, or typing goes on
    }
    if (!*held) {
        printf("%s\n", missing);
        fflush(stdout);
        pw = -1;
        return;
    }
    if (pw == 0)
        the_slider->widget.slider->thumb_colour = saved_thumb_colour;
    else if (pw == 1)
        button_release();
    else
        radio_release(x, y);
    *held = nullptr;
    redisplay_panel();
    // Cleared after the callbacks have run, so during them pw still tells what was held.
    pw = -1;
}

// The held button shows pressed while the pointer is over it.
static void track_button(double x, double y)
{
    if (!the_button)
        return;
    Button& b = *the_button->widget.button;
    if (hits(the_button, x, y)) {
        b.pressed = 1;
        b.on_colour = b.off_colour = b.press_colour;
    } else {
        // Releasing now does nothing, since button_release activates only a pressed button. Moving
        // back over it makes it active again.
        b.pressed = 0;
        b.on_colour = saved_on_colour;
        b.off_colour = saved_off_colour;
    }
}

static void report_bad_state()
{
    char text[64];
    snprintf(text, sizeof text, "THIS CAN'T HAPPEN! (pw is %d)", pw);
    report_assertion(text, __LINE__, __FILE__);
}

// A held radio and typing need no tracking: the radio looks at the pointer again only on release.
void control_panel_motion(int px, int py)
{
    if (pw < -1 || pw > 3) {
        report_bad_state();
        return;
    }
    double x, y;
    if (pw == 0 && the_slider) {
        window_to_panel(px, py, &x, &y);
        drag_slider(*the_slider->widget.slider, x, y, &last_x, &last_y);
    } else if (pw == 1) {
        window_to_panel(px, py, &x, &y);
        track_button(x, y);
        redisplay_panel();
    }
}

void control_panel_mouse(int button, int state, int px, int py)
{
    if (!panel_mouse_enabled)
        return;
    reset_frame_rate_counter();
    // GLUT answers for modifiers only within an input callback, and only once graphics are up.
    bool shift = graphics_up() && (glutGetModifiers() & GLUT_ACTIVE_SHIFT);
    double x, y;
    if (button == GLUT_MIDDLE_BUTTON || (button == GLUT_LEFT_BUTTON && shift)) {
        if (state == GLUT_UP) {
            window_to_panel(px, py, &x, &y);
            // The middle button, or the left one with shift, reports the point in panel units when
            // released and never reaches the objects.
            print_message("x = %.2f, y = %.2f\n", x, y);
        }
        if (graphics_up())
            glutSetCursor(CURSOR_TOP_SIDE);
        return;
    }
    if (button != GLUT_LEFT_BUTTON)
        return;  // the right button carries the menu
    if (state == GLUT_UP) {
        window_to_panel(px, py, &x, &y);
        panel_release(x, y, true);
        return;
    }
    undo_armed = 1;
    if (reset_frame_rate_count_hook)
        reset_frame_rate_count_hook();
    window_to_panel(px, py, &x, &y);
    if (params.Debug > 100) {
        printf("mouse down at (%.2f, %.2f)\n", x, y);
        fflush(stdout);
    }
    // A press on empty background is taken as the occasion to correct the window's shape.
    if (!panel_press(x, y))
        fix_control_panel_aspect();
}

// Takes panel units rather than pixels. True means that an object was under the press, so the
// caller can tell it from a press meant for the view; a release gives false whatever it did.
bool embedded_panel_mouse(int button, int state, double x, double y)
{
    if (button != GLUT_LEFT_BUTTON)
        return false;
    if (state == GLUT_UP) {
        panel_release(x, y, false);
        return false;
    }
    return panel_press(x, y);
}

void embedded_panel_motion(double x, double y)
{
    // Typing (3) goes on while the press that started it is held.
    if (pw < -1 || pw > 3) {
        report_bad_state();
        return;
    }
    if (pw == 0 && the_slider)
        drag_slider(*the_slider->widget.slider, x, y, &last_x, &last_y);
    else if (pw == 1)
        track_button(x, y);
}

void install_panel_input_callbacks()
{
    if (!graphics_up() || !windows[PANEL_WINDOW].open)
        return;
    // GLUT attaches callbacks to the current window, so the panel must be selected before they are
    // set.
    glutSetWindow(windows[PANEL_WINDOW].id);
    glutMouseFunc(control_panel_mouse);
    glutMotionFunc(control_panel_motion);
    make_view_window_current();
}

// ---- keys ----

static void commit_typing()
{
    // Set first, so typing ends on each way out below, also when the field is empty and the value
    // stays as it was.
    pw = -1;
    if (!the_slider) {
        print_error("!null slider pointer discovered!");
        return;
    }
    if (typing_length == 0)
        return;
    Slider& s = *the_slider->widget.slider;
    char* end = nullptr;
    if (int_slider(s)) {
        // Text without a number, such as a lone minus, leaves the value alone. A number beyond int
        // is clamped, so 99999999999 gives 2147483647, and the double is kept equal to the int.
        // The slider's own range is not applied here.
        long v = strtol(typing_text, &end, 10);
        if (end != typing_text) {
            *s.int_value = (int)std::clamp(v, (long)INT_MIN, (long)INT_MAX);
            *s.value = *s.int_value;
        }
    } else {
        double v = strtod(typing_text, &end);
        if (end != typing_text)
            *s.value = v;
    }
    if (s.callback)
        s.callback();
    refresh_sliders();
}

static void insert_typed(int at, char c)
{
    if (typing_length >= TYPING_FIELD_SIZE - 1)
        return;
    // The count includes the closing zero: inserting at 1 in "12" moves two bytes, the 2 and the
    // zero. The test above keeps room for that zero.
    memmove(typing_text + at + 1, typing_text + at, (size_t)(typing_length - at + 1));
    typing_text[at] = c;
    ++typing_length;
}

static void delete_typed(int at)
{
    if (at < 0 || at >= typing_length)
        return;
    // Moves the closing zero along with the tail, so the text stays terminated. Deleting at the
    // end is refused above, as there is nothing to the right of the cursor.
    memmove(typing_text + at, typing_text + at + 1, (size_t)(typing_length - at));
    --typing_length;
}

static void typing_key(unsigned char key)
{
    bool is_int_slider = the_slider && int_slider(*the_slider->widget.slider);
    switch (key) {
    case 13: commit_typing(); break;
    // Escape drops the typed text; the slider's value has not been touched since typing began.
    case 27: pw = -1; break;
    case 8:
        if (typing_cursor > 0)
            delete_typed(--typing_cursor);
        break;
    case 127: delete_typed(typing_cursor); break;
    case 201: typing_cursor = std::min(typing_cursor + 1, typing_length); break;
    case 203: typing_cursor = std::max(typing_cursor - 1, 0); break;
    case '-':
        // The minus goes in only with the cursor at the very start and only when there is none
        // there yet.
        if (typing_cursor == 0 && typing_text[0] != '-') {
            insert_typed(0, '-');
            typing_cursor = 1;
        }
        break;
    case '.':
        // A number takes one point, and a slider bound to an int takes none.
        if (!strchr(typing_text, '.') && typing_length <= TYPING_FIELD_LIMIT && !is_int_slider) {
            insert_typed(typing_cursor, '.');
            ++typing_cursor;
        }
        break;
    case 22: clipboard_paste(2); break;
    case 3:
    case 24: break;
    default:
        if (key >= '0' && key <= '9' && typing_length <= TYPING_FIELD_LIMIT) {
            insert_typed(typing_cursor, (char)key);
            ++typing_cursor;
        }
        break;
    }
    redisplay_panel();
}

void panel_keyboard(unsigned char key, int x, int y)
{
    // Outside typing, keys pressed over the panel go on to the command window, so commands can be
    // typed with the pointer here.
    if (pw == 3)
        typing_key(key);
    else
        command_window_keyboard(key, x, y);
}

void panel_special_key(int key, int x, int y)
{
    if (pw != 3) {
        special_key_handler(key, x, y);
        return;
    }
    if (key == GLUT_KEY_RIGHT)
        typing_cursor = std::min(typing_cursor + 1, typing_length);
    else
        typing_cursor = std::max(typing_cursor - 1, 0);
    redisplay_panel();
}

void nag_about_typing()
{
    static int calls = 0;
    ++calls;
    // The hint comes at calls 4, 9, 14 and so on, and the louder complaint at 13, 27, 41. The
    // count is never reset.
    if (calls >= 4 && (calls - 4) % 5 == 0)
        print_message_text("\nMaybe you want to be typing into the command window?\n\n");
    if (calls >= 13 && (calls - 13) % 14 == 0) {
        print_error("!Approaching maximum anger level!");
        for (const char* line : {"say -on", "say -v Trinoids", "say approaching maximum anger level"})
            execute_command_text(line);
    }
}

// ---- the window ----

namespace {
struct Placement {
    int x, width, height;
};
}  // namespace

static Placement panel_placement(int preferred_x)
{
    int sw = layout_screen_width;
    Placement place{0, 0, 0};
    if (window_options.root_layout) {
        int y;
        root_subwindow_rect(PANEL_WINDOW, &place.x, &y, &place.width, &place.height);
    } else if (laptop_screen()) {
        place = {813, 344, 663};
    } else {
        // At most 429 pixels wide, less on screens under 1280. A screen of 1024 gives 343 by 661,
        // and x is held to 673 at most so that 8 pixels stay free on the right.
        place.width = std::min(429, sw * 429 / 1280);
        place.height = place.width * 827 / 429;
        place.x = std::min(preferred_x, sw - place.width - 8);
    }
    // Comes last because it replaces whichever placement was chosen above.
    if (window_options.panel_to_back)
        place = {windows[VIEW_WINDOW].x, 50, 96};
    return place;
}

void create_control_panel(const char*, const char*, int, int preferred_x)
{
    if (!graphics_up())
        return;
    Placement place = panel_placement(preferred_x);
    // Tested before panel_exists is set, and before the width is used as a divisor.
    if (place.width < 1 || place.height < 1)
        return;
    panel_exists = 1;
    init_last_subpanel();
    if (window_options.sstereo_mode)
        panel_in_view = 1;  // shown inside the view from the start
    double units = 160.0 / place.width;  // the panel is 160 units wide

    // The display mode is a global GLUT setting for windows made later. It is saved here and
    // restored after creation so that other windows do not take on the panel's.
    unsigned int saved_mode = (unsigned int)glutGet(GLUT_INIT_DISPLAY_MODE);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
    WindowRecord& panel = windows[PANEL_WINDOW];
    if (window_options.root_layout) {
        panel.id = glutCreateSubWindow(windows[ROOT_WINDOW].id, place.x, 0, place.width,
                                       place.height);
    } else {
        int width = place.width, height = place.height;
        if (width > 428 || height > 825) {
            width = 428;
            height = 825;
        }
        glutInitWindowPosition(place.x, 15);
        glutInitWindowSize(width, height);
        panel.id = glutCreateWindow(window_title("Quorvane Control Panel").c_str());
        if (window_options.panel_to_back)
            glutPushWindow();
    }
    glutCloseFunc(main_window_closed);
    glutInitDisplayMode(saved_mode);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Set once: a placement of 429 by 827 gives 160 by about 308 units, whatever size the window
    // takes later.
    glOrtho(0, place.width * units, 0, place.height * units, -50, 50);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_CULL_FACE);
    // Must match the glOrtho call, since pixel scales, pointer positions and the centre of
    // rotation are worked out from these fields.
    panel.ortho_min_x = 0;
    panel.ortho_min_y = 0;
    panel.ortho_max_x = place.width * units;
    panel.ortho_max_y = place.height * units;

    glutDisplayFunc(draw_control_panel);
    glutReshapeFunc(panel_reshape);
    glutMouseFunc(control_panel_mouse);
    glutMotionFunc(control_panel_motion);
    glutKeyboardFunc(panel_keyboard);
    glutSpecialFunc(panel_special_key);
    panel.open = 1;
    panel.width = glutGet(GLUT_WINDOW_WIDTH);
    panel.height = glutGet(GLUT_WINDOW_HEIGHT);
    panel.x = glutGet(GLUT_WINDOW_X);
    panel.y = glutGet(GLUT_WINDOW_Y);
    panel_reshape(panel.width, panel.height);
    // panel_reshape returns early when the panel starts inside the view, so the scales and the
    // name are set here as well.
    update_pixel_scales(panel);
    snprintf(panel.name, sizeof panel.name, "cpanel");
    glutPostRedisplay();
    panel_font = FONT_HELVETICA_12;
    // Compiled while the panel's context is current. The view's own list follows after the switch,
    // or at the first embedded draw if the view is not open yet.
    panel_wheel_list = build_wheel_list();
    make_view_window_current();
    if (windows[VIEW_WINDOW].open)
        view_wheel_list = build_wheel_list();

    // Running securely no timed command may be set, and the script it would
    // read is refused anyway.
    if (!secure_mode)
        cmd_tfunction(".2", "<interface/init.qvs", 0, 0, "", 2, 0.2, 0, 0);
    select_panel_subpanel(1, 1);
    make_view_window_current();
}
