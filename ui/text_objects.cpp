// Text objects: the list, the current settings, placement, the overlay pass,
// clicks, expiry and autohide, live texts and the labels other modules make.
#include "ui/text_objects.h"

#include <GL/freeglut.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "knot/arena.h"
#include "render/display.h"
#include "render/stereo.h"
#include "render/view.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/strings.h"
#include "runtime/timed.h"
#include "runtime/util.h"
#include "runtime/window_table.h"
#include "ui/edit.h"
#include "ui/modes.h"
#include "ui/panel_in_view.h"
#include "ui/windows.h"

// The next links end in null, but the head's prev points to the newest object, so appending and
// finding the newest need no walk. A lone object is its own prev.
TextObject* text_objects = nullptr;
TextState text_state;
TextObject pointer_label_object;
void (*strip_chart_draw_hook)() = nullptr;
int crossing_linking_number_mode = 0;

namespace {

// The part of the settings that `push' and `pop' keep: one slot, not a stack.
struct SavedTextState {
    // Settings missing here, such as the border and selection colours, alpha, hspace and clobber,
    // are left alone by a pop. A field added here must also go into copy_kept_settings.
    double colour[4];
    double fill_colour[4];
    double hide;
    int fill;
    int32_t flags;
    int32_t group;
    int alignment;
    int silent, selectable;
    double phantom, awake;
    int awake_from_timer;
    double depth;
    BitmapFont font;
    double expire, lineskip;
    Vector voffset;
};

}  // namespace

static SavedTextState saved_state;
// Ids start at 1, since the counter is raised before use; that leaves 0 free to mean that no
// object is pressed.
static int32_t id_counter = 0;
// Lets a click be passed on without a walk through the list. Deleting the last object with a
// command does not clear it; a reset does.
static bool clickable_made = false;  // an object with a command since the last reset
static double last_motion_time = 0;
static bool cursor_hidden = false;
static int pressed_id = 0;
// Every frame pass asks for blending; a bracket opened on its own wants it too.
static bool blend_requested = true, blend_enabled_here = false;
// The colour last sent to OpenGL in this pass, so that runs of texts in one colour issue it once.
static double last_issued_colour[4];
// The object whose text buffer the Dowker writer fills, or null; at most one at a time, and
// likewise for the crossing information below.
static TextObject* dowker_object = nullptr;
static TextObject* xinginfo_object = nullptr;
static bool pointer_label_made = false;

// Negative, so that the test for a positive phantom width in txt_add fails and a text keeps its
// own width.
constexpr double PHANTOM_NONE = -1.08;
// Added to the present time in seconds, this puts the expiry some 34,000 years ahead, so no
// special case is needed where expiry is tested.
constexpr double EXPIRE_NEVER = 1.08e12;
// About 118 days of idle time in seconds, in effect never for the pointer.
constexpr double CURSOR_HIDE_NEVER = 10222333;

// ---- settings ----

static void set_state_defaults(bool at_start)
{
    TextState& s = text_state;
    txt_set_colour(s.colour, 1, 1, 1, 1);
    // The fill at start-up is a translucent blue; after a reset it is an opaque grey instead.
    if (at_start)
        txt_set_colour(s.fill_colour, 0.25, 0.41, 0.88, 0.7);
    else
        txt_set_colour(s.fill_colour, 0.4, 0.4, 0.4, 1);
    txt_set_colour(s.border_colour, 0, 0, 0, 1);
    txt_set_colour(s.select_colour, 1, 1, 1, 1);
    txt_set_colour(s.select_fill_colour, 0.4, 0.4, 0.4, 1);
    s.alpha = 1;
    s.font = FONT_HELVETICA_12;
    s.alignment = TXT_ALIGN_LEFT;
    s.group = 0;
    s.flags = 0;
    s.fill = s.selectable = s.silent = s.border = 0;
    s.clobber = 0;
    // Texts can be added from the start, but they are not drawn until `txt on'.
    s.display_off = 1;
    s.lineskip = 25;
    s.hspace = 5;
    s.depth = 0.05;
    s.phantom = PHANTOM_NONE;
    s.expire = EXPIRE_NEVER;
    // A negative delay puts the awake time before the moment of creation, so a text shows at once.
    s.awake = -1.08;
    s.awake_from_timer = 0;
    s.hide = 5.2;
    s.autohide = 0;
    s.cursor_hide = CURSOR_HIDE_NEVER;
    s.voffset = Vector{0, 0, 0};
    s.space = 0;
    s.xing = 0;
    s.pending_y_set = 0;
    s.pending_y = 0;
    s.last_x = s.last_width = s.last_y = s.last_y_anchor = 0;
    s.batching = 0;
}

// The first column of the settings, before anything asks for them.
[[gnu::constructor]] static void text_state_at_start()
{
    set_state_defaults(true);
}

void txt_set_colour(double* colour, double r, double g, double b, double a)
{
    // In anaglyph mode colours are stored as grey, the mean of the three components: pure red 1,
    // 0, 0 becomes 0.33 in each. This happens when the colour is set, so colours stored earlier
    // stay as they are until they are set again.
    if (anaglyph_on) {
        double grey = (r + g + b) / 3;
        r = g = b = grey;
    }
    colour[0] = r;
    colour[1] = g;
    colour[2] = b;
    colour[3] = a;
}

void txt_copy_colour(double* to, const double* from)
{
    for (int k = 0; k < 4; ++k)
        to[k] = from[k];
}

bool txt_colours_equal(const double* a, const double* b)
{
    for (int k = 0; k < 4; ++k)
        if (a[k] != b[k])
            return false;
    return true;
}

static void post_view_redisplay()
{
    if (graphics_up())
        post_window_redisplay(VIEW_WINDOW);
}

static void redisplay_unless_batching()
{
    if (!text_state.batching)
        post_view_redisplay();
}

// ---- the list ----

static TextObject* list_tail()
{
    return text_objects ? text_objects->prev : nullptr;
}

static void append(TextObject* t)
{
    // The first object closes the back link onto itself; later ones take the tail from the head's
    // prev, which is moved on last.
    if (!text_objects) {
        t->next = nullptr;
        t->prev = t;
        text_objects = t;
        return;
    }
    TextObject* tail = text_objects->prev;
    tail->next = t;
    t->prev = tail;
    t->next = nullptr;
    text_objects->prev = t;
}

static void unlink_object(TextObject* t)
{
    // With a, b, c in the list, removing a makes b the head and hands it a's link to c. Removing c
    // must set a's prev to b, or txt_newest would return the freed object. Removing the only
    // object empties the list.
    if (t == text_objects) {
        text_objects = t->next;
        if (text_objects)
            text_objects->prev = t->prev;
    } else {
        t->prev->next = t->next;
        if (t->next)
            t->next->prev = t->prev;
        else
            text_objects->prev = t->prev;
    }
    t->next = t->prev = nullptr;
}

TextObject* txt_newest()
{
    return list_tail();
}

void txt_post_redisplay(bool unless_batching)
{
    if (unless_batching)
        redisplay_unless_batching();
    else
        post_view_redisplay();
}

void txt_note_motion()
{
    last_motion_time = get_time();
}

int txt_object_count()
{
    int n = 0;
    for (TextObject* t = text_objects; t; t = t->next)
        ++n;
    return n;
}

// The object's live text stops being refreshed, before anything else
// touches its buffer.
static void stop_live_text(TextObject* t)
{
    // The writer is told to let go of the buffer first; otherwise it could write into memory that
    // the caller is about to free or replace. The buffer itself stays with the object as its
    // ordinary text. Calling this for an object that is not live does no harm.
    if (t == dowker_object) {
        set_dowker_text_buffer(nullptr, 0);
        dowker_object = nullptr;
    }
    if (t == xinginfo_object) {
        set_xinginfo_text_buffer(nullptr, 0);
        xinginfo_object = nullptr;
    }
    t->flags &= ~(TXT_LIVE_DOWKER | TXT_LIVE_XINGINFO);
}

static void free_object(TextObject* t)
{
    stop_live_text(t);
    free(t->s);
    free(t->exec);
    free(t);
}

void txt_delete(TextObject* t)
{
    // Null is accepted, so callers can pass the head or the newest object of an empty list.
    if (!t)
        return;
    stop_live_text(t);
    unlink_object(t);
    free_object(t);
    redisplay_unless_batching();
}

void txt_delete_group(int32_t group)
{
    for (TextObject* t = text_objects; t;) {
        // The next object is fetched first, because txt_delete frees the one in hand. The other
        // loops that go on after a deletion do the same.
        TextObject* next = t->next;
        if (t->group == group)
            txt_delete(t);
        t = next;
    }
}

bool txt_delete_first_of_group(int32_t group)
{
    for (TextObject* t = text_objects; t; t = t->next)
        if (t->group == group) {
            txt_delete(t);
            return true;
        }
    return false;
}

void txt_delete_by_prefix(const char* text)
{
    // Removes the oldest text that begins with the given characters, then stops. An empty string
    // matches the first object in the list.
    size_t n = strlen(text);
    for (TextObject* t = text_objects; t; t = t->next)
        if (strncmp(t->s, text, n) == 0) {
            txt_delete(t);
            return;
        }
}

void txt_delete_duplicate(const TextObject* like)
{
    // Like itself is skipped, so this works whether or not it is already in the list. Equal flags
    // include the kind, so a text in space does not remove a screen text at the same numbers.
    for (TextObject* t = text_objects; t; t = t->next)
        if (t != like && t->flags == like->flags &&
            nearly_equal_vector(t->position, like->position)) {
            txt_delete(t);
            return;
        }
}

void txt_delete_expired()
{
    double now = get_time();
    for (TextObject* t = text_objects; t;) {
        TextObject* next = t->next;
        if (t->expire_time < now)
            txt_delete(t);
        t = next;
    }
}

void txt_delete_knot_labels()
{
    for (TextObject* t = text_objects; t;) {
        TextObject* next = t->next;
        if (t->flags & TXT_KNOT_LABEL)
            txt_delete(t);
        t = next;
    }
}

void txt_reset()
{
    // Unlinks and frees directly, not through txt_delete, so no redraw is posted for the objects.
    while (text_objects) {
        TextObject* t = text_objects;
        unlink_object(t);
        free_object(t);
    }
    set_dowker_text_buffer(nullptr, 0);
    set_xinginfo_text_buffer(nullptr, 0);
    // The settings return to their defaults but the push slot is not touched, so a later pop still
    // brings back what was last pushed.
    dowker_object = xinginfo_object = nullptr;
    set_state_defaults(false);
    id_counter = 0;
    clickable_made = false;
    pressed_id = 0;
    cursor_hidden = false;  // reset shows the pointer again
    // The pointer label is not on the list, so its text has to be freed separately.
    free(pointer_label_object.s);
    pointer_label_object.s = nullptr;
    if (exhibit_mode)
        set_embedded_panel_shown(0);
}

// ---- creation ----

void txt_update_margins(TextObject* t)
{
    // The letter M of the font sets the scale: with an M 8 pixels wide the box reaches 4 pixels
    // past the text at the sides and bottom and 10 above the baseline.
    double m = text_width(t->font, "M");
    t->margin_left = t->margin_right = t->margin_bottom = m / 2;
    t->margin_top = 1.25 * m;
}

// The number after a placement letter: "c40" gives 40, "a" gives fallback.
static double number_after(const char* word, double fallback)
{
    if (!word[1])
        return fallback;
    return atof(word + 1);
}

static double place_x(TextObject* t, const char* word, double x, bool* centred)
{
    // `r' and `l' place a text beside the last one, `c' measures from the middle of the window,
    // and other words leave the number x as it is. `c' moves only the anchor: centring the text
    // itself on that point takes centre alignment.
    TextState& s = text_state;
    char c = word ? (char)tolower((unsigned char)word[0]) : 0;
    if (c == 'r' || c == 'l') {
        if (s.alignment == TXT_ALIGN_CENTRE) {
            print_error("!option `%c' not available for centre aligned txt objects", c);
            return x;
        }
        bool right = s.alignment == TXT_ALIGN_RIGHT;
        // The gap is both margins plus hspace. Left aligned, after a text at 100 that is 40 wide,
        // with margin 4 and hspace 5, `r' gives 100 + 40 + 13 = 153; `l' for a new text 30 wide
        // gives 100 - 30 - 13 = 57. Right aligned, x is the right edge, so the two widths change
        // places.
        double step = 2 * t->margin_left + s.hspace;
        if (c == 'r')
            return s.last_x + (right ? t->width : s.last_width) + step;
        return s.last_x - (right ? s.last_width : t->width) - step;
    }
    if (c == 'c') {
        t->x_anchor = 0.5;
        *centred = true;
        return number_after(word, 0);
    }
    return x;
}

double txt_next_free_y()
{
    // Looks for room going up from the bottom: 30 while no text lies at 50 or lower, otherwise 25
    // above the highest. Texts at 30 and 55 give 80; texts at 60 and 100 give 30.
    if (!text_objects)
        return 30;
    bool all_above = true;
    double largest = 0;
    bool first = true;
    for (TextObject* t = text_objects; t; t = t->next) {
        if (t->position.y <= 50)
            all_above = false;
        if (first || t->position.y > largest)
            largest = t->position.y;
        first = false;
    }
    return all_above ? 30 : largest + 25;
}

static double place_y(TextObject* t, const char* word, double y, bool* centred)
{
    TextState& s = text_state;
    char c = word ? word[0] : 0;
    if (c == 'a') {
        // The new text hangs from the same edge as the last, or the step down would be measured
        // from elsewhere. A value left by `set ypos' is used once in place of the step. Otherwise
        // `a2' with lineskip 25 goes 50 pixels below the last text, as y grows upwards.
        t->y_anchor = s.last_y_anchor;
        if (s.pending_y_set) {
            s.pending_y_set = 0;
            return s.pending_y;
        }
        return s.last_y - number_after(word, 1) * s.lineskip;
    }
    if (c == 'k')
        return txt_next_free_y();
    if (c == 'c') {
        t->y_anchor = 0.5;
        *centred = true;
        return number_after(word, 0);
    }
    return y;
}

TextObject* txt_add(int kind, int number, const char* text, const char* command,
                    const char* x_word, const char* y_word, double bead_value, double x,
                    double y, double z)
{
    // The order of steps matters: the width must be known before placement, the last position must
    // be read before it is replaced, and duplicates go before the new object is linked. The list
    // owns the object returned.
    TextState& s = text_state;
    double fraction = 0;
    if (kind == TXT_BEAD) {
        // A bead value of 3.25 gives bead 3 and the fraction 0.25 of the way to the next; -0.5
        // rounds down to -1 and is refused.
        double whole = std::floor(bead_value);
        number = (int)std::lround(whole);
        fraction = bead_value - whole;
        if (number < 0 || number > maxbeads) {
            print_error("!Illegal value for bead number.");
            return nullptr;
        }
    } else if (kind == TXT_FIRST_BEAD || kind == TXT_LAST_BEAD) {
        // Checked against the capacity, not the present link, so a label may be made before its
        // component exists; drawing skips it until then.
        if (number < 0 || number > maxcomps) {
            print_error("!Illegal value for component number.");
            return nullptr;
        }
    }
    // Zeroed memory matters: the links, offset, anchors, command and phantom shift are set below
    // only where needed.
    TextObject* t = static_cast<TextObject*>(calloc(1, sizeof(TextObject)));
    if (!t)
        return nullptr;
    double now = get_time();
    t->expire_time = now + s.expire;
    t->id = ++id_counter;
    t->group = s.group;
    t->flags = s.flags | kind;
    t->s = strdup(text ? text : "");
    // Done before the width is measured, since a blank and the character it replaces may differ in
    // width.
    if (s.space)
        for (char* p = t->s; *p; ++p)
            if (*p == s.space)
                *p = ' ';
    t->voffset = s.voffset;
    txt_copy_colour(t->colour, s.colour);
    txt_copy_colour(t->fill_colour, s.fill_colour);
    txt_copy_colour(t->border_colour, s.border_colour);
    txt_copy_colour(t->select_colour, s.select_colour);
    txt_copy_colour(t->select_fill_colour, s.select_fill_colour);
    t->number = number;
    t->fraction = fraction;
    // A command of one character is treated as no command, which lets a placeholder be typed in
    // its place.
    if (command && strlen(command) > 1) {
        t->exec = strdup(command);
        clickable_made = true;
    }
    t->font = s.font;
    txt_update_margins(t);
    if (s.fill)
        t->flags |= TXT_FILL;
    if (s.selectable)
        t->flags |= TXT_SELECTABLE;
    if (s.silent)
        t->flags |= TXT_SILENT;
    t->width = text_width(t->font, t->s);
    if (s.phantom > 0) {
        // Centres the text in a box of the phantom width: a text 30 wide in a phantom of 50 is
        // shifted by 10 and counts as 50 wide, for its neighbours, its box and clicks. A text
        // wider than the phantom gets a negative shift.
        t->phantom_shift = (s.phantom - t->width) / 2;
        t->width = (int32_t)s.phantom;
    }

    bool x_centred = false, y_centred = false;
    // place_x reads the width of the previous text, so last_width may be replaced only afterwards.
    x = place_x(t, x_word, x, &x_centred);
    s.last_x = x;
    s.last_width = t->width;
    y = place_y(t, y_word, y, &y_centred);
    if (kind == TXT_SCREEN || kind == TXT_SPACE)
        t->position = Vector{x, y, z};
    if (kind == TXT_SCREEN) {
        // A negative coordinate is measured from the right or top edge: x -10 in a window 800 wide
        // lands at 790. The centred forms are exempt, since `c-40' means 40 left of the middle.
        if (x < 0 && !x_centred)
            t->x_anchor = 1;
        if (y < 0 && !y_centred)
            t->y_anchor = 1;
    }
    t->awake_time = (s.awake_from_timer ? timer_start : now) + s.awake;
    t->hide = s.hide;
    // Makes x the right edge or the middle of the text. With a phantom width this aligns the
    // phantom box.
    if (s.alignment == TXT_ALIGN_RIGHT)
        t->offset.x -= t->width;
    else if (s.alignment == TXT_ALIGN_CENTRE)
        t->offset.x -= t->width / 2.0;
    if (s.clobber)
        txt_delete_duplicate(t);
    append(t);
    s.last_y = y;
    // Saved after the test for a negative y, so that a following `a' inherits the top edge as
    // well.
    s.last_y_anchor = t->y_anchor;
    if (!s.display_off)
        redisplay_unless_batching();
    return t;
}

TextObject* txt_add_at(double x, double y, const char* text)
{
    // Without placement words the numbers are used as they stand, but a negative one still counts
    // from the right or top edge.
    return txt_add(TXT_SCREEN, 0, text, nullptr, nullptr, nullptr, 0, x, y, text_state.depth);
}

// ---- changing objects ----

void txt_set_text(TextObject* t, const char* text)
{
    stop_live_text(t);
    // The copy is made before the old text is freed, so text may point into the object's own
    // string; without memory the old text stays.
    char* copy = strdup(text ? text : "");
    if (!copy)
        return;
    free(t->s);
    t->s = copy;
}

void txt_select(TextObject* t)
{
    // One text per group is selected at a time, like a row of radio buttons: the whole group is
    // cleared before this one is set.
    for (TextObject* o = text_objects; o; o = o->next)
        if (o->group == t->group)
            o->flags &= ~TXT_SELECTED;
    t->flags |= TXT_SELECTED;
}

void txt_unselect_group(int32_t group)
{
    for (TextObject* t = text_objects; t; t = t->next)
        if (t->group == group)
            t->flags &= ~TXT_SELECTED;
}

void txt_recolour_all(double r, double g, double b)
{
    for (TextObject* t = text_objects; t; t = t->next)
        txt_set_colour(t->colour, r, g, b, 1);
}

void txt_enable_option(char option, const char* word)
{
    int32_t bit = 0;
    // The option letter is the first of `enable' or `disable'. Existing objects are changed here;
    // new ones go by the fill and select settings.
    if (is_abbrev(word, "fill"))
        bit = TXT_FILL;
    else if (is_abbrev(word, "select"))
        bit = TXT_SELECTABLE;
    else {
        print_error("!Unknown option `%s'", word);
        return;
    }
    for (TextObject* t = text_objects; t; t = t->next)
        if (option == 'e')
            t->flags |= bit;
        else
            t->flags &= ~bit;
    redisplay_unless_batching();
}

void txt_group_show(const char* group_word, int32_t group, const char* switch_word)
{
    // The word `all' takes precedence over the group number. A switch word other than `on' or
    // `toggle' hides the texts.
    bool all = is_abbrev(group_word, "all");
    for (TextObject* t = text_objects; t; t = t->next) {
        if (!all && t->group != group)
            continue;
        if (is_abbrev(switch_word, "on"))
            t->flags &= ~TXT_DISABLED;
        else if (is_abbrev(switch_word, "toggle"))
            t->flags ^= TXT_DISABLED;
        else
            t->flags |= TXT_DISABLED;
    }
    redisplay_unless_batching();
}

void txt_set_group(int32_t group)
{
    text_state.group = group;
}

void txt_set_phantom(const char* text)
{
    if (!text || !*text) {
        text_state.phantom = PHANTOM_NONE;
        return;
    }
    // Measured in the font of this moment; a later change of font does not alter the phantom
    // width.
    text_state.phantom = text_width(text_state.font, text);
}

void txt_set_font_number(int n)
{
    text_state.font = (BitmapFont)n;
}

// ---- queries and actions ----

Vector txt_object_position(int id)
{
    Vector world{0, 0, 0};
    for (TextObject* t = text_objects; t; t = t->next)
        if (t->id == id) {
            unproject_from_window(world, t->position);
            break;
        }
    return world;
}

void txt_find_by_index(int i)
{
    int k = 0;
    for (TextObject* t = text_objects; t; t = t->next, ++k)
        if (k == i) {
            print_error("!Not implemented yet!");
            return;
        }
    print_error("!No txt entry with index `%d'.", i);
}

void txt_run_command(TextObject* t)
{
    if (!t || !t->exec)
        return;
    // Selecting marks the view dirty, so the new colours are drawn below even if the command
    // itself changes nothing in the view.
    if (t->flags & TXT_SELECTABLE) {
        txt_select(t);
        params.dirty = 1;
    }
    last_motion_time = get_time();
    char* line = strdup(t->exec);
    if (!line)
        return;
    int silent = params.silent;
    if (t->flags & TXT_SILENT)
        params.silent = 1;
    execute_command_line(line);
    if (t->flags & TXT_SILENT)
        params.silent = silent;
    free(line);
    if (params.dirty)
        redraw_view_window();
}

void txt_run_named(const char* text, int32_t group)
{
    // Takes the oldest object whose whole text matches, not just its start, within the one group.
    for (TextObject* t = text_objects; t; t = t->next)
        if (t->group == group && strcmp(t->s, text) == 0) {
            txt_run_command(t);
            return;
        }
    print_error("!no txt object `%s' in group %d", text, group);
}

void txt_list()
{
    for (TextObject* t = text_objects; t; t = t->next) {
        print_message("%d/%d: >%s< (%f, %f, %f) %d %d %.2f ", t->id, t->group, t->s,
                      t->position.x, t->position.y, t->position.z, t->flags, t->width,
                      t->y_anchor);
        print_message(">%s<\n", t->exec ? t->exec : "");
    }
}

// The settings the slot keeps, copied either way.
template <class To, class From>
static void copy_kept_settings(To& to, const From& from)
{
    txt_copy_colour(to.colour, from.colour);
    txt_copy_colour(to.fill_colour, from.fill_colour);
    to.hide = from.hide;
    to.fill = from.fill;
    to.flags = from.flags;
    to.group = from.group;
    to.alignment = from.alignment;
    to.silent = from.silent;
    to.selectable = from.selectable;
    to.phantom = from.phantom;
    to.awake = from.awake;
    to.awake_from_timer = from.awake_from_timer;
    to.depth = from.depth;
    to.font = from.font;
    to.expire = from.expire;
    to.lineskip = from.lineskip;
    to.voffset = from.voffset;
}

void txt_save_state(int save)
{
    if (save)
        copy_kept_settings(saved_state, text_state);
    else
        copy_kept_settings(text_state, saved_state);
}

[[gnu::constructor]] static void saved_state_at_start()
{
    // Fills the slot so that a pop without an earlier push brings back the start-up settings. The
    // defaults must already be in place when it runs.
    txt_save_state(1);
}

void txt_label_group(int on)
{
    if (on) {
        // The calls form a bracket: 1 clears the old labels and directs new texts to the label
        // group, 0 restores the settings. Batching holds back redraws in between, and closing
        // posts none. The bracket uses the same single slot as push, so it replaces what a push
        // had saved and must not be nested.
        text_state.batching = 1;
        txt_save_state(1);
        txt_delete_group(TXT_LABEL_GROUP);
        text_state.group = TXT_LABEL_GROUP;
    } else {
        txt_save_state(0);
        text_state.batching = 0;
    }
}

// ---- labels for other modules ----

void txt_crossing_sign_label(int sign, int number, double x, double y, double angle)
{
    TextState& s = text_state;
    // Switched off for the moment so that adding the two labels posts no redraw. Font, fill,
    // select and alignment are not put back here; they are among the settings that closing the
    // label bracket restores.
    int display_off = s.display_off;
    s.display_off = 1;
    s.font = FONT_HELVETICA_12;
    s.fill = s.selectable = 0;
    s.alignment = TXT_ALIGN_CENTRE;
    // Crossings at zero or below are left out; txt_add would read a negative coordinate as a
    // distance from the opposite edge.
    if (x > 0 && y > 0) {
        char text[24];
        if (crossing_linking_number_mode)
            text[0] = 0;
        else
            snprintf(text, sizeof text, "%d", std::abs(number));
        // The number stands 18 pixels from the crossing in the direction of angle and the sign a
        // quarter turn further on: at angle 0 they are at x + 18, y and at x, y + 18.
        txt_add_at(x + 18 * std::cos(angle), y + 18 * std::sin(angle), text);
        txt_add_at(x + 18 * std::cos(angle + M_PI / 2), y + 18 * std::sin(angle + M_PI / 2),
                   sign == 1 ? "+" : "-");
    }
    s.display_off = display_off;
}

void txt_show_linking_numbers(int lk2, int tw2, int wr2)
{
    char text[120];
    // The three values arrive doubled, so 4 is shown as 2. An odd one would be a half-integer, and
    // then the whole line becomes a question mark. A negative odd value is caught too, as its
    // remainder is -1.
    if (lk2 % 2 || tw2 % 2 || wr2 % 2)
        snprintf(text, sizeof text, "?\n");
    else
        snprintf(text, sizeof text, "Lk = %d, Tw = %d, Wr = %d\n", lk2 / 2, tw2 / 2, wr2 / 2);
    TextState& s = text_state;
    s.font = FONT_HELVETICA_18;
    txt_set_colour(s.colour, 1, 1, 1, 1);
    txt_add_at(windows[VIEW_WINDOW].width / 2.0, 108, text);
}

void txt_empty_hook() {}

void txt_set_pointer_label(const char* text, int x, int y)
{
    TextObject& p = pointer_label_object;
    // Copied before the old text is freed, so the label's own string may be passed in. A null text
    // just removes the label.
    char* copy = text ? strdup(text) : nullptr;
    free(p.s);
    p.s = copy;
    p.expire_time = get_time() + text_state.expire;
    if (!p.s)
        return;
    p.font = FONT_HELVETICA_18;
    // The style is set on the first use and survives a reset, which frees only the text. The fixed
    // font keeps the margins right from then on.
    if (!pointer_label_made) {
        pointer_label_made = true;
        txt_update_margins(&p);
        p.flags = TXT_SCREEN | TXT_FILL;
        const double fill[4] = {1, 1, 1, 0.7}, black[4] = {0, 0, 0, 1};
        txt_copy_colour(p.fill_colour, fill);
        txt_copy_colour(p.colour, black);
        p.hide = CURSOR_HIDE_NEVER;
    }
    // Mouse y runs down from the top, while texts are placed upwards from the bottom: in a window
    // 600 high a pointer at y 200 puts the baseline at 410.2, a little above it. The offset
    // centres the text on x.
    p.position = Vector{(double)x, windows[VIEW_WINDOW].height + 10.2 - y, 0.05};
    p.width = text_width(p.font, p.s);
    p.offset = Vector{-p.width / 2.0, 0, 0};
}

// ---- live texts ----

void txt_set_live_text(bool dowker)
{
    TextObject* t = list_tail();
    if (!t) {
        print_error("!no txt objects to set");
        return;
    }
    size_t size = dowker ? DOWKER_TEXT_SIZE : XINGINFO_TEXT_SIZE;
    // The writer fills this buffer in place, so it must have the writer's full size and not just
    // the length of the present text.
    char* buffer = static_cast<char*>(calloc(size, 1));
    if (!buffer)
        return;
    TextObject*& holder = dowker ? dowker_object : xinginfo_object;
    // One object holds each kind of live text, so the earlier holder is released first. The newest
    // object is released as well, in case it holds the other kind; its old string may be a
    // writer's buffer and is freed below. It shows its old text until the writer first fills the
    // new buffer.
    if (holder)
        stop_live_text(holder);
    stop_live_text(t);
    snprintf(buffer, size, "%s", t->s);
    free(t->s);
    t->s = buffer;
    holder = t;
    if (dowker) {
        t->flags |= TXT_LIVE_DOWKER;
        set_dowker_text_buffer(buffer, size);
    } else {
        t->flags |= TXT_LIVE_XINGINFO;
        set_xinginfo_text_buffer(buffer, size);
    }
}

// ---- mouse ----

static void view_size(double& width, double& height)
{
    width = windows[VIEW_WINDOW].width;
    height = windows[VIEW_WINDOW].height;
}

// The window point where the object's text starts (before its phantom shift).
static void box_origin(const TextObject* t, double width, double height, double& x, double& y)
{
    // The anchor is a fraction of the window: 0 is the left or bottom edge, 0.5 the middle, 1 the
    // right or top, so texts keep their place relative to it when the window changes size.
    x = width * t->x_anchor + t->position.x + t->offset.x;
    y = height * t->y_anchor + t->position.y + t->offset.y;
}

bool txt_mouse_click(int button, int state, int x, int y)
{
    // True means that the click is used up. The panel is asked first and works even while texts
    // are switched off.
    if (embedded_panel.shown && embedded_panel_hit(button, state, x, y))
        return true;
    if (!clickable_made || text_state.display_off)
        return false;
    last_motion_time = get_time();
    double width, height;
    view_size(width, height);
    double px = x, py = height - y;
    for (TextObject* t = text_objects; t; t = t->next) {
        // Just enabled screen texts with a command can be clicked; texts in space and on beads are
        // passed over.
        if ((t->flags & (TXT_DISABLED | TXT_SCREEN)) != TXT_SCREEN || !t->exec)
            continue;
        double bx, by;
        box_origin(t, width, height, bx, by);
        bool hit = px > bx - t->margin_left && px < bx + t->width + t->margin_right &&
                   py > by - t->margin_bottom && py < by + t->margin_top;
        if (!hit)
            continue;
        // A press only notes the object; the command runs when the button is released over the
        // same one. Sliding off before letting go cancels it. Where boxes overlap, the oldest
        // object takes the click.
        if (state == GLUT_DOWN) {
            pressed_id = t->id;
            return true;
        }
        if (t->id == pressed_id) {
            pressed_id = 0;
            txt_run_command(t);
            return true;
        }
        break;
    }
    pressed_id = 0;
    return false;
}

void txt_autohide_motion(int, int)
{
    last_motion_time = get_time();
    if (cursor_hidden) {
        cursor_hidden = false;
        cmd_cursor(0, 1);
    }
}

void txt_set_autohide(int on)
{
    text_state.autohide = on;
    if (!on)
        return;
    // `off' returns before this point and leaves the callback installed, which is how a hidden
    // pointer comes back at the next motion.
    text_autohide_motion_hook = txt_autohide_motion;
    if (graphics_up() && windows[VIEW_WINDOW].open) {
        ViewCallbacks c;
        c.passive_motion = txt_autohide_motion;
        install_view_callbacks(SLOT_PASSIVE_MOTION, c);
    }
    last_motion_time = get_time();
    // The pointer takes the hide time of this moment; texts carry the one they were made with.
    text_state.cursor_hide = text_state.hide;
}

// ---- drawing ----

void txt_begin_overlay()
{
    if (!view_matrices_state)
        view_matrices_state = 1;
    update_view_matrices();
    double width, height;
    view_size(width, height);
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // With near 0 and far -1 a vertex's z comes out as its window depth, 0 nearest and 1 farthest,
    // given the usual depth range. Projected points can therefore be used unchanged, and screen
    // texts at 0.05 lie near the front.
    glOrtho(0, width, 0, height, 0, -1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_FOG);
    blend_enabled_here = false;
    // Blending that is already on is left with its own function; blend_enabled_here lets the end
    // of the overlay turn off only what was turned on here.
    if (blend_requested && !glIsEnabled(GL_BLEND)) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        blend_enabled_here = true;
    }
}

void txt_end_overlay()
{
    if (blend_enabled_here)
        glDisable(GL_BLEND);
    blend_enabled_here = false;
    // Undoes the pushes in reverse order. The matrix mode is not among the saved attributes, so it
    // is set back to the model view by hand.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}

static void issue_colour(const double* colour)
{
    if (txt_colours_equal(colour, last_issued_colour))
        return;
    txt_copy_colour(last_issued_colour, colour);
    glColor4dv(colour);
}

// Where the object's anchor shows in the window: x, y and depth.
static bool anchor_point(const TextObject* t, Vector& window)
{
    int kind = t->flags & TXT_KIND_BITS;
    Vector world;
    if (kind == TXT_BEAD) {
        // The link may have fewer beads than when the label was made. False means that the text is
        // not drawn this time, but it stays on the list and returns when the bead does.
        if (t->number >= nbeads)
            return false;
        const Vector& a = beads[t->number];
        // A fraction of 0.25 lies a quarter of the way to the next bead. Without next links both
        // ends are the same bead and the fraction has no effect.
        const Vector& b = beads[next_bead ? next_bead[t->number] : t->number];
        world = Vector{a.x + t->fraction * (b.x - a.x), a.y + t->fraction * (b.y - a.y),
                       a.z + t->fraction * (b.z - a.z)};
    } else if (kind == TXT_FIRST_BEAD || kind == TXT_LAST_BEAD) {
        if (t->number >= ncomps)
            return false;
        const Component& c = comps[t->number];
        world = beads[kind == TXT_FIRST_BEAD ? c.first : c.last];
    } else if (kind == TXT_SPACE) {
        world = t->position;
    } else {
        window = t->position;
        return true;
    }
    if (t->flags & TXT_VIEW_OFFSET) {
        // Moves the point along the viewing ray through its pixel, from the near plane towards the
        // far one: a positive voffset.z pushes the label away from the viewer, a negative one
        // brings it nearer. A ray of zero length is skipped to avoid dividing by it.
        Vector pixel = world;
        project_to_window(pixel, world);
        pixel.x = std::round(pixel.x);
        pixel.y = std::round(pixel.y);
        Vector near_point = world, far_point = world;
        unproject_from_window(near_point, Vector{pixel.x, pixel.y, 0});
        unproject_from_window(far_point, Vector{pixel.x, pixel.y, 1});
        Vector d{far_point.x - near_point.x, far_point.y - near_point.y,
                 far_point.z - near_point.z};
        double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (length > 0) {
            double k = t->voffset.z / length;
            world = Vector{world.x + k * d.x, world.y + k * d.y, world.z + k * d.z};
        }
    }
    window = world;
    project_to_window(window, world);
    return true;
}

void txt_render_aux(TextObject* t)
{
    double now = get_time();
    // A hidden or sleeping text stays on the list, and with autohide so does one whose own hide
    // time has passed since the last motion.
    if ((t->flags & TXT_DISABLED) || now < t->awake_time)
        return;
    if (text_state.autohide && now > last_motion_time + t->hide)
        return;
    Vector p;
    if (!anchor_point(t, p))
        return;
    double width, height;
    view_size(width, height);
    bool selected = t->flags & TXT_SELECTED;
    double x = width * t->x_anchor + p.x + t->offset.x;
    double y = height * t->y_anchor + p.y + t->offset.y;
    // The box first, a little deeper, so the text shows over it however the
    // depth test is set.
    if (t->flags & TXT_FILL) {
        issue_colour(selected ? t->select_fill_colour : t->fill_colour);
        double z = p.z + 0.01;
        glBegin(GL_QUADS);
        glVertex3d(x - t->margin_left, y - t->margin_bottom, z);
        glVertex3d(x + t->width + t->margin_right, y - t->margin_bottom, z);
        glVertex3d(x + t->width + t->margin_right, y + t->margin_top, z);
        glVertex3d(x - t->margin_left, y + t->margin_top, z);
        glEnd();
    }
    issue_colour(selected ? t->select_colour : t->colour);
    // The phantom shift moves the text alone; the box above keeps to the unshifted phantom width.
    draw_text_font(t->font, t->s, x + t->phantom_shift, y, p.z);
}

void txt_render()
{
    double now = get_time();
    // Comes before the tests below, so texts expire even while display is off.
    txt_delete_expired();
    TextState& s = text_state;
    if (s.autohide && now > last_motion_time + s.cursor_hide && !cursor_hidden) {
        cursor_hidden = true;
        cmd_cursor(1, 1);
    }
    if (!graphics_up())
        return;
    blend_requested = true;
    if (s.display_off) {
        // The panel shows even when texts are switched off. It is given 1 here, where no overlay
        // is open, and 0 when drawn inside one.
        if (embedded_panel.shown)
            draw_embedded_panel(1);
        return;
    }
    txt_begin_overlay();
    // No colour set in the usual range equals -1, so the first text of each pass issues its
    // colour; what OpenGL holds from earlier drawing is not relied on.
    for (int k = 0; k < 4; ++k)
        last_issued_colour[k] = -1;
    for (TextObject* t = text_objects; t; t = t->next)
        txt_render_aux(t);
    if (strip_chart_draw_hook)
        strip_chart_draw_hook();
    TextObject& label = pointer_label_object;
    // The pointer label is not on the list, so txt_delete_expired does not reach it and its expiry
    // is handled here.
    if (label.s && label.expire_time < now) {
        free(label.s);
        label.s = nullptr;
    }
    if (label.s)
        txt_render_aux(&label);
    if (embedded_panel.shown)
        draw_embedded_panel(0);
    txt_end_overlay();
}
