// The `panel` command and what it reaches: the colour scheme as commands
// and files, the listing of the visible objects, the memo of the panel's
// state written at exit, the panel as EPS, and `ppp`.
#include "ui/panel_command.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "knot/colour.h"
#include "media/eps_header.h"
#include "media/ps_options.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/preferences.h"
#include "runtime/paths.h"
#include "runtime/program.h"
#include "runtime/strings.h"
#include "runtime/window_table.h"
#include "ui/commands.h"
#include "ui/fonts.h"
#include "ui/menus.h"
#include "ui/panel_names.h"
#include "ui/panel_objects.h"
#include "ui/windows.h"

#include <GL/freeglut.h>

// Carries out the `panel` command on state shared with the rest of the panel: the colour scheme,
// the object lists, the current page and subpanel, and the window's input. cmd_panel picks a
// handler by abbreviation, and the handlers turn page and subpanel numbers into single-bit masks
// before passing them on. A colour change goes into panel_colours first, then to the objects, then
// to a posted redisplay. The scheme and the memo are written as `panel` command lines, so running
// the file brings the state back. GLUT and GL calls act on the current window, so the view window
// is made current again after work on the panel's.
int panel_memo = 1;

// The three pointers below start at these variables, which is why they are used without a null
// test, while the hooks start null and are tested before each call.
static double own_angle = 0;
static int own_mouse_enabled = 1;
static int own_drawing_enabled = 1;
double* panel_angle_variable = &own_angle;
int* panel_mouse_enabled_variable = &own_mouse_enabled;
int* panel_drawing_enabled_variable = &own_drawing_enabled;
void (*install_panel_input_hook)() = nullptr;
void (*choose_panel_font_hook)() = nullptr;
void (*format_slider_value_hook)(char* out, size_t size, double value) = nullptr;

// The EPS dump: panel units to points, and the page margin in points.
constexpr double EPS_SCALE = 2.2;
constexpr double EPS_MARGIN = 30;

// The 8 extra characters leave room for the four of ".qvs" or ".eps" after a name as long as a
// command word can be.
constexpr size_t FILE_NAME_SIZE = COMMAND_WORD_SIZE + 8;

// NAME with the suffix unless it has one, opened along the write path;
// null after the opener's complaint.
static FILE* open_for_writing(const char* name, const char* suffix,
                              char (&file_name)[FILE_NAME_SIZE])
{
    // The suffix is added in the caller's array, not in a local one, because callers name the
    // finished file in their closing message.
    snprintf(file_name, FILE_NAME_SIZE, "%s", name);
    add_suffix(suffix, file_name, FILE_NAME_SIZE);
    FILE* file = nullptr;
    return open_in_path(file_name, "w", &file) ? file : nullptr;
}

// ---- the colour scheme ----

namespace {

// Which colours one name sets, in the order names are tried.
struct ColourNameRow {
    const char* name;
    // Slots a row leaves out are null member pointers, which store_panel_colour skips. A row can
    // therefore set one, two or three colours.
    PackedColour PanelColours::*colours[3];
    bool clear_colour;  // also the panel window's clear colour
};

// clang-format off
const ColourNameRow colour_name_rows[] = {
    {"svalue",     {&PanelColours::svalue},                                    false},
    {"background", {&PanelColours::bgcolour},                                  true},
    {"bgcolor",    {&PanelColours::bgcolour},                                  true},
    {"bgcolour",   {&PanelColours::bgcolour},                                  true},
    {"sbox",       {&PanelColours::sbox},                                      false},
    {"sbutton",    {&PanelColours::sbutton},                                   false},
    {"label",      {&PanelColours::label},                                     false},
    {"rbfill",     {&PanelColours::rbfill},                                    false},
    {"rbborder",   {&PanelColours::rbborder},                                  false},
    {"ghost",      {&PanelColours::ghost},                                     false},
    {"press",      {&PanelColours::press},                                     false},
    {"high",       {&PanelColours::high},                                      false},
    {"low",        {&PanelColours::low, &PanelColours::button},                false},
    {"highlab",    {&PanelColours::highlab},                                   false},
    {"lowlab",     {&PanelColours::lowlab},                                    false},
    {"blab",       {&PanelColours::lowlab, &PanelColours::highlab},            false},
    {"button",     {&PanelColours::button, &PanelColours::low, &PanelColours::high}, false},
};
// clang-format on

// `silent` back to what it was on every way out of a scope.
struct SilentScope {
    // The member initialiser runs before the constructor's body, so this holds the caller's value
    // and not the 1 set there. Scopes can nest for the same reason.
    int saved = params.silent;
    SilentScope() { params.silent = 1; }
    ~SilentScope() { params.silent = saved; }
};

}  // namespace

// The graphics test comes first, so the window's record is read only once graphics are up.
static bool panel_window_up()
{
    return graphics_up() && windows[PANEL_WINDOW].open;
}

// The clear colour belongs to the GL context of one window, so the panel window has to be current
// when it is set. Without a panel window nothing happens here, though the colour is already stored
// in panel_colours. Red is the lowest byte of a packed colour, then green, then blue, and each is
// scaled from 0..255 to 0..1.
static void set_panel_clear_colour(PackedColour colour)
{
    if (!panel_window_up())
        return;
    glutSetWindow(windows[PANEL_WINDOW].id);
    glClearColor((colour & 0xff) / 255.0f, (colour >> 8 & 0xff) / 255.0f,
                 (colour >> 16 & 0xff) / 255.0f, 1.0f);
    make_view_window_current();
}

// False for a name of no colour.
static bool store_panel_colour(const char* name, PackedColour colour)
{
    // The first row that fits wins, so the table's order decides between names that begin alike:
    // `low` also begins "lowlab", but the "low" row stands earlier and is taken. Moving rows can
    // change what a short name means.
    for (const ColourNameRow& row : colour_name_rows)
        if (is_abbrev_nocase(name, row.name)) {
            for (PackedColour PanelColours::*c : row.colours)
                if (c)
                    panel_colours.*c = colour;
            if (row.clear_colour)
                set_panel_clear_colour(colour);
            return true;
        }
    return false;
}

void set_panel_colour(const char* name, const char* value)
{
    bool known;
    {
        SilentScope quiet;
        // The word `set` is dropped without a change or a complaint; further down it would be
        // reported as an unrecognized name.
        if (strcmp(name, "set") == 0)
            return;
        int red, green, blue;
        double red_d, green_d, blue_d;
        // A value that does not parse leaves the scheme untouched, and the return skips the
        // recolouring and the redisplay as well.
        if (!parse_colour_ints(value, &red, &green, &blue, &red_d, &green_d, &blue_d))
            return;
        known = store_panel_colour(name, panel_rgba((unsigned)red, (unsigned)green, (unsigned)blue));
    }
    // Outside the silence: a name mistyped in a scheme file must be seen.
    if (!known)
        print_error("!Unrecognized option `%s'.", name);
    // Widgets hold colours of their own, such as a slider's thumb_colour, so a change to the
    // scheme shows only after they have been recoloured. The redisplay is posted last for that
    // reason.
    recolour_panel_objects();
    post_window_redisplay(PANEL_WINDOW);
}

void write_panel_colours(const char* name)
{
    // The name "-" is taken as the request to invert, so no file is opened for it.
    if (strcmp(name, "-") == 0) {
        invert_panel_colours();
        recolour_panel_objects();
        post_window_redisplay(PANEL_WINDOW);
        return;
    }
    char file_name[FILE_NAME_SIZE];
    FILE* file = open_for_writing(name, ".qvs", file_name);
    if (!file)
        return;
    for (const PanelColourName& row : panel_scheme_colours) {
        // The bytes are written lowest first to give the usual red, green, blue order: a packed
        // value whose low three bytes are 0x0080ff has red ff, green 80 and blue 00, and comes out
        // as #ff8000. The lines can be run again, since set_panel_colour reads this form.
        PackedColour c = panel_colours.*row.colour;
        fprintf(file, "panel colour %s #%02x%02x%02x\n", row.name, c & 0xff, c >> 8 & 0xff,
                c >> 16 & 0xff);
    }
    fclose(file);
    print_message("Panel colour commands written to file `%s'.\n", file_name);
}

// ---- the listing ----

// The node and its widget record; a button's with its labels' lengths.
static int object_memory(const PanelObject& o)
{
    int widget = 0;
    switch (o.kind) {
    case PANEL_SLIDER: widget = o.widget.slider->memory; break;
    case PANEL_BUTTON: widget = o.widget.button->memory; break;
    case PANEL_RADIO: widget = o.widget.radio->memory; break;
    }
    return (int)sizeof(PanelObject) + widget;
}

// Walks the list of visible objects only, so objects on other pages are missing from both the
// lines and the totals. A radio button is named by its first label alone.
void list_panel_objects()
{
    print_message("List of visible panel objects:\n");
    int total = 0, total_blocks = 0;
    for (PanelObject* o = visible_objects; o; o = o->next_visible) {
        std::string description;
        switch (o->kind) {
        case PANEL_SLIDER:
            description = std::string("SLIDER ") + o->widget.slider->label + " at";
            break;
        case PANEL_BUTTON:
            description = std::string("BUTTON ") + o->widget.button->off_label + "/" +
                          o->widget.button->on_label + " at";
            break;
        case PANEL_RADIO:
            description = std::string("RADIO BUTTON ") + o->widget.radio->labels[0] + " at";
            break;
        }
        int memory = object_memory(*o);
        // Rounds up to the next multiple of 16 that is strictly greater: 40 bytes count as 48, and
        // 48 count as 64. This second figure is the one in brackets, for each object and for the
        // total.
        int blocks = memory / 16 * 16 + 16;
        total += memory;
        total_blocks += blocks;
        print_message("%s (%.1f, %.1f), size (%.1f, %.1f), panel %d, %d (%d) bytes.\n",
                      description.c_str(), o->x0, o->y0, o->x1 - o->x0, o->y1 - o->y0,
                      (int)o->panel_mask, memory, blocks);
    }
    print_message("Total memory used is %d (%d) bytes.\n", total, total_blocks);
    print_message("Current control panel is %d, subpanel %d\n", (int)current_panel,
                  (int)current_subpanel);
}

// ---- the memo ----

// Pages that are never shown again at the next start: they need a tool's state.
static bool page_is_remembered(uint32_t panel)
{
    return panel != 1u << CP_SKETCH && panel != 1u << CP_EDIT && panel != 1u << CP_BENCH &&
           panel != 1u << CP_TC;
}

static void write_panel_memo_lines(FILE* file)
{
    // Subpanels are kept as single bits but written as bit numbers, so a stored 4 is written as 2,
    // and panel_last_subpanel turns it back with 1 << 2. The value 1, which is subpanel 0, is left
    // out as the ordinary case, except for CP_TSOLVE, whose line is written whatever its value.
    for (int n = 0; n < PANEL_NUMBERS; ++n)
        if (last_subpanel[n] != 1 || n == CP_TSOLVE)
            fprintf(file, "panel lastsubpanel %d %d\n", n, bit_index((uint32_t)last_subpanel[n]));
    if (page_is_remembered(current_panel))
        fprintf(file, "panel set %d %d\n", bit_index(current_panel),
                bit_index((uint32_t)current_subpanel));
    fprintf(file, "panel memo 1\n");
}

void save_panel_state(const char* folder)
{
    // Any failed condition leaves an existing memo file as it was. With panel_memo at 0 the old
    // file is neither updated nor removed.
    if (!graphics_up() || !panel_exists || !folder || !panel_memo)
        return;
    replace_file(std::string(folder) + "/cpanel.qvs", write_panel_memo_lines);
}

// ---- the EPS dump ----

static void write_ps_colour(FILE* file, PackedColour c)
{
    fprintf(file, "%f %f %f setrgbcolor\n", (c & 0xff) / 255.0, (c >> 8 & 0xff) / 255.0,
            (c >> 16 & 0xff) / 255.0);
}

static void write_ps_text(FILE* file, double x, double y, const char* text)
{
    fprintf(file, "0 setgray\n%f %f moveto\n", x, y);
    fprintf(file, "%d setfontsize (", 0);
    write_ps_string(file, text);
    fprintf(file, ") show\n");
}

static void write_ps_open_box(FILE* file, const PanelBox& b)
{
    fprintf(file, "%f %f %f %f drawopenbox\n", b.x, b.y, b.width, b.height);
}

// PostScript paints later marks over earlier ones, so the filled thumb goes first and the box
// outlines and texts stay visible on top of it.
static void write_slider_eps(FILE* file, const Slider& s)
{
    write_ps_colour(file, s.thumb_colour);
    fprintf(file, "%f %f %f %f drawbox\n", s.thumb_x, s.thumb_y, s.thumb_width, s.thumb_height);
    for (const PanelBox* b : {&s.outer_box, &s.track_box, &s.value_box, &s.label_box})
        write_ps_open_box(file, *b);
    // An integer slider has int_value set and it takes precedence; otherwise value is
    // dereferenced, so a slider must have one of the two. The text is made here from the variable
    // itself and shows its value at the time of writing.
    double v = s.int_value ? *s.int_value : *s.value;
    char value[64];
    if (format_slider_value_hook)
        format_slider_value_hook(value, sizeof value, v);
    else
        snprintf(value, sizeof value, "  %g", v);
    write_ps_text(file, s.value_box.x, s.value_box.y + s.value_box.height / 3, value);
    write_ps_text(file, s.label_box.x, s.label_box.y + s.label_box.height / 3, s.label);
}

// A label gets text but no outline. For a tab, the code is the page's mask, so comparing it with
// current_panel tells drawtab whether this is the tab of the page being shown. The text and its
// position both follow the state variable, and a button without one uses its off label.
static void write_button_eps(FILE* file, const Button& b)
{
    const PanelBox& box = b.box;
    if (!b.is_label) {
        fprintf(file, "0 setgray\n");
        if (b.is_tab)
            fprintf(file, "%d %f %f %f %f drawtab\n", (uint32_t)b.code == current_panel ? 1 : 0,
                    box.x, box.y, box.width, box.height);
        else
            write_ps_open_box(file, box);
    }
    bool on = b.state && *b.state;
    fprintf(file, "0 setgray\n");
    fprintf(file, "%d setfontsize %f %f moveto\n", 0, on ? b.on_label_x : b.off_label_x,
            on ? b.on_label_y : b.off_label_y);
    fprintf(file, "(");
    write_ps_string(file, on ? b.on_label : b.off_label);
    fprintf(file, ") show\n");
}

static void write_radio_eps(FILE* file, const RadioButton& r)
{
    // Each item is one bit of the value: 5 marks items 0 and 2. A radio without a variable shows
    // nothing chosen. The test item < 31 keeps the shift inside the non-negative bits of an int,
    // so later items would be drawn unmarked.
    int value = r.value ? *r.value : 0;
    for (int item = 0; item < r.count; ++item) {
        double cx, cy;
        radio_marker_centre(r, item, &cx, &cy);
        bool chosen = item < 31 && (value >> item & 1);
        // Style 0 draws round markers and style 1 square ones; with another style only the labels
        // appear. The outline is drawn for each item and the smaller fill just for chosen ones. In
        // the square form `dup` repeats the side length, so it serves as both width and height.
        if (r.style == 0) {
            fprintf(file, "0 setgray\n");
            fprintf(file, "%f %f %f drawopencircle\n", cx, cy, r.marker_size);
            if (chosen) {
                write_ps_colour(file, panel_colours.rbfill);
                fprintf(file, "%f %f %f drawcircle\n", cx, cy, r.fill_size);
            }
        } else if (r.style == 1) {
            fprintf(file, "%f %f %f dup drawopenbox\n", cx - r.marker_size, cy - r.marker_size,
                    2 * r.marker_size);
            if (chosen) {
                write_ps_colour(file, panel_colours.rbfill);
                fprintf(file, "%f %f %f dup drawbox\n", cx - r.fill_size, cy - r.fill_size,
                        2 * r.fill_size);
            }
        }
    }
    for (int item = 0; item < r.count; ++item) {
        // Items count from the top while y grows upwards, so item 0 gets the highest row: with
        // three items of height 10 the rows start 20, 10 and 0 above the bottom of the box. A
        // third of the text height then lifts the baseline off the row's edge.
        double baseline = r.box.y + (r.count - 1 - item) * r.item_height + r.text_height / 3;
        write_ps_text(file, r.box.x + r.marker_column, baseline, r.labels[item]);
    }
}

void write_panel_eps(const char* name, double y0, double y1)
{
    if (!panel_exists)
        return;
    char file_name[FILE_NAME_SIZE];
    FILE* file = open_for_writing(name, ".eps", file_name);
    if (!file)
        return;
    const WindowRecord& panel = windows[PANEL_WINDOW];
    // The bounding box has to agree with the translate and scale written below: a panel coordinate
    // of 100 lies at 100 * 2.2 + 30 = 250 points. EPS_MARGIN and the literal 30 in that line must
    // be changed together.
    write_eps_header(file, file_name, (int)std::trunc(panel.ortho_min_x * EPS_SCALE + EPS_MARGIN),
                     (int)std::trunc(y0 * EPS_SCALE + EPS_MARGIN),
                     (int)std::trunc(panel.ortho_max_x * EPS_SCALE + EPS_MARGIN),
                     (int)std::trunc(y1 * EPS_SCALE + EPS_MARGIN));
    // Names such as drawopenbox and drawtab are not PostScript operators, so this prologue is
    // copied in ahead of the first line that draws.
    copy_file_to_stream(folders[RESOURCE_FOLDER], "control_panel_header", file);
    fprintf(file, "30 dup translate %f dup scale\n\n", EPS_SCALE);
    fprintf(file, "0 setgray\n\n");
    fprintf(file, "%f %f %f %f drawopenbox\n", panel.ortho_min_x, y0,
            panel.ortho_max_x - panel.ortho_min_x, y1 - y0);
    for (PanelObject* o = visible_objects; o; o = o->next_visible) {
        // Only the lower edge of an object is tested. One that starts just below y1 is drawn whole
        // and may reach past the frame, and one that starts below y0 is left out even if it
        // extends into the range.
        if (o->hidden || o->y0 < y0 || o->y0 > y1)
            continue;
        switch (o->kind) {
        case PANEL_SLIDER: write_slider_eps(file, *o->widget.slider); break;
        case PANEL_BUTTON: write_button_eps(file, *o->widget.button); break;
        case PANEL_RADIO: write_radio_eps(file, *o->widget.radio); break;
        }
    }
    if (!params.badEPSF)
        fprintf(file, "\n\nshowpage\n\n");
    fclose(file);
    print_message("Data written to file `%s'.\n", file_name);
}

// ---- the command ----

// The panel window's mouse off or on, drawn once more either way.
static void switch_panel_input(int on)
{
    if (panel_window_up()) {
        glutSetWindow(windows[PANEL_WINDOW].id);
        if (on) {
            if (install_panel_input_hook)
                install_panel_input_hook();
        } else {
            glutMouseFunc(nullptr);
            glutMotionFunc(nullptr);
        }
    }
    *panel_mouse_enabled_variable = on;
    if (on)
        *panel_drawing_enabled_variable = 1;
    // Drawn now, not posted: switched off it is not drawn again, and the
    // dimmed picture must be the one left showing.
    draw_control_panel_now();
    *panel_drawing_enabled_variable = on;
}

static void panel_set(const CommandWords& w)
{
    // Here ints[n] is the number in words[n + 1], and count leaves out the command word. `panel
    // set 3 2` has count 3, page 3 in ints[1] and subpanel 2 in ints[2], and selects the masks 8
    // and 4.
    if (w.count == 3 && w.ints[2] == 31) {
        print_error("Ignoring subpanel of 31.");
        return;
    }
    // Only the number of the hidden page is refused here; a page given by name goes on to
    // panel_number_from_word.
    if (is_all_digits(w.words[2]) && w.ints[1] == CP_HIDDEN) {
        print_error("!ALERT: %s", "I'm afraid you can't do that.");
        return;
    }
    int panel;
    if (!panel_number_from_word(w.words[2], w.ints[1], &panel))
        return;
    // Without a third word the subpanel is number 0, whose mask is 1. Numbers stop at 30 because
    // bit 31 is the sign bit of the int32_t mask.
    int32_t subpanel = 1;
    if (w.count == 3) {
        if (w.ints[2] < 0 || w.ints[2] > 30) {
            print_error("!Bad value for parameter.");
            return;
        }
        subpanel = 1 << w.ints[2];
    }
    select_panel_subpanel(1u << panel, subpanel);
}

static void panel_angle(const CommandWords& w)
{
    double& angle = *panel_angle_variable;
    // `invert` is a switch: an angle of exactly 0 becomes half a turn, and any other angle goes
    // back to 0. A number is taken in degrees and stored in radians, so 90 gives pi / 2.
    if (is_abbrev(w.words[2], "invert"))
        angle = angle == 0 ? M_PI : 0;
    else
        angle = w.doubles[1] * M_PI / 180;
}

static void panel_last_subpanel(const CommandWords& w)
{
    if (w.ints[2] == 31) {
        print_error("Ignoring lastsubpanel of 31.");
        return;
    }
    int panel;
    if (!panel_number_from_word(w.words[2], w.ints[1], &panel))
        return;
    if (w.ints[2] < 0 || w.ints[2] > 30) {
        print_error("!Bad value for parameter.");
        return;
    }
    // Sets the subpanel remembered for that page without switching to it. The callback receives
    // masks, not numbers: page 3 with subpanel 2 is passed as 8 and 4.
    last_subpanel[panel] = 1 << w.ints[2];
    if (panel_subpanel_callback)
        panel_subpanel_callback(1u << panel, 1 << w.ints[2]);
}

static void panel_memo_option(const CommandWords& w)
{
    // The bare command reports what it did or that there was nothing to do. The `panel memo 1`
    // line at the end of the memo file has a count of 2, so it turns the memo on without a
    // message.
    if (w.count == 1 && panel_memo) {
        print_error("!Already enabled, no need to enable again.");
        return;
    }
    panel_memo = 1;
    if (w.count == 1)
        print_message("\n *** Panel settings upon Quorvane exit will be restored at next session.\n\n");
}

static void panel_move(const CommandWords& w)
{
    int panel;
    if (!panel_number_from_word(w.words[3], w.ints[2], &panel))
        return;
    // Goes through the full object list and not just the visible one, so buttons can be fetched
    // from pages that are not showing. Each button whose label fits is moved, and its mask is
    // replaced, so it leaves the other pages it was on.
    for (PanelObject* o = panel_objects.head; o; o = o->next)
        if (o->kind == PANEL_BUTTON && is_abbrev(w.words[2], o->widget.button->on_label))
            o->panel_mask = 1u << panel;
    // The page shown loses or gains the buttons at once.
    if (current_panel)
        select_panel_subpanel(current_panel, current_subpanel);
}

static void panel_psout(const CommandWords& w)
{
    // The range defaults to the full height of the panel. In `panel psout top 100 200` the file
    // name is words[2], and the limits come from ints[2] and ints[3] as whole panel units.
    const WindowRecord& panel = windows[PANEL_WINDOW];
    double y0 = panel.ortho_min_y, y1 = panel.ortho_max_y;
    if (w.count >= 3)
        y0 = w.ints[2];
    if (w.count >= 4)
        y1 = w.ints[3];
    write_panel_eps(w.count >= 2 ? w.words[2] : "cpanel", y0, y1);
}

// panel psout|off|on|set|draw|angle|reset|info|lastsubpanel|memo|colmenu|colour|move ...
void cmd_panel(CommandWords& w)
{
    // Before the panel exists and the main loop runs, the command is dropped without a message.
    if (!panel_exists || !main_loop_started)
        return;
    const char* option = w.words[1];
    // Options are tried from the top and the first fit wins. A word short enough to fit two of
    // them gets the earlier one: `col` begins both "colmenu" and "colour" and is taken as
    // "colmenu". A new option can therefore take over abbreviations of those placed after it.
    if (is_abbrev(option, "psout"))
        panel_psout(w);
    else if (is_abbrev(option, "off")) {
        switch_panel_input(0);
        make_view_window_current();
    } else if (is_abbrev(option, "on")) {
        switch_panel_input(1);
        make_view_window_current();
    } else if (is_abbrev(option, "set")) {
        if (w.count == 2 || w.count == 3)
            panel_set(w);
    } else if (is_abbrev(option, "draw")) {
        draw_control_panel_now();
        make_view_window_current();
    } else if (is_abbrev(option, "angle"))
        panel_angle(w);
    else if (is_abbrev(option, "reset")) {
        *panel_angle_variable = 0;
        stroke_mode = 0;
        if (choose_panel_font_hook)
            choose_panel_font_hook();
    } else if (is_abbrev(option, "info"))
        list_panel_objects();
    else if (is_abbrev(option, "lastsubpanel"))
        panel_last_subpanel(w);
    else if (is_abbrev(option, "memo"))
        panel_memo_option(w);
    else if (is_abbrev(option, "colmenu")) {
        if (w.count == 3)
            add_colour_scheme_entry(w.words[2], w.words[3]);
        else
            print_error("!Wrong number of parameters.");
    } else if (is_abbrev(option, "colour") || is_abbrev(option, "color")) {
        if (w.count == 2)
            write_panel_colours(w.words[2]);
        else if (w.count == 3)
            set_panel_colour(w.words[2], w.words[3]);
    } else if (is_abbrev(option, "move"))
        panel_move(w);
    else
        print_error("!Unknown option.");
}

void cmd_ppp(CommandWords&)
{
    print_error("!Not implemented yet.");
}
