// Text objects: short strings over the view window, pinned to a window
// point, a bead, a component's end or a point in space, drawn after the link
// in every frame; captions, live read-outs and clickable buttons. One list in
// creation order; new objects copy their look from one record of current
// settings, which `txt` changes.
#pragma once
#include <cstdint>

#include "knot/vector.h"
#include "ui/fonts.h"

struct CommandWords;

// Kind and state bits of TextObject::flags (`txt list` shows them).
enum : int32_t {
    TXT_SCREEN = 2,
    TXT_BEAD = 8,
    TXT_FIRST_BEAD = 16,
    TXT_LAST_BEAD = 32,
    TXT_SPACE = 64,
    TXT_KIND_BITS = TXT_SCREEN | TXT_BEAD | TXT_FIRST_BEAD | TXT_LAST_BEAD | TXT_SPACE,
    TXT_VIEW_OFFSET = 0x200,
    TXT_FILL = 0x1000,
    TXT_KNOT_LABEL = 0x2000,
    TXT_SELECTABLE = 0x4000,
    TXT_SELECTED = 0x8000,
    TXT_DISABLED = 0x10000,
    TXT_LIVE_DOWKER = 0x20000,
    TXT_SILENT = 0x40000,
    TXT_LIVE_XINGINFO = 0x80000,
};

// The sizes of the live texts' buffers, in bytes.
constexpr int DOWKER_TEXT_SIZE = 15555;
constexpr int XINGINFO_TEXT_SIZE = 300;
// Lines of a `txt X Y file` are at most this long.
constexpr int TXT_FILE_LINE_LIMIT = 107;
// The group crossing labels are made in.
constexpr int32_t TXT_LABEL_GROUP = 1849920988;

enum TextAlignment { TXT_ALIGN_LEFT = 0, TXT_ALIGN_RIGHT = 1, TXT_ALIGN_CENTRE = 2 };

struct TextObject {
    int32_t id;
    int32_t group;
    TextObject* next;
    TextObject* prev;
    char* s;
    Vector voffset;        // only z is used: the shift along the viewing ray
    Vector offset;         // window pixels after projection; alignment writes x
    double phantom_shift;  // the text centred inside a phantom-width box
    Vector position;       // window point (screen kind) or world point (space kind)
    double colour[4];
    double fill_colour[4];
    double border_colour[4];  // kept, not drawn
    double select_colour[4];
    double select_fill_colour[4];
    double margin_left, margin_right, margin_top, margin_bottom;
    double x_anchor, y_anchor;  // fractions of the window's width and height
    double hide;                // seconds without motion before autohide hides it
    BitmapFont font;
    int32_t flags;
    int32_t width;
    int32_t number;   // bead or component
    double fraction;  // along the bead's edge, 0 <= fraction < 1
    char* exec;       // run on a click; none when null
    double expire_time;
    double awake_time;
};

struct TextState {
    double colour[4];
    double fill_colour[4];
    double border_colour[4];
    double select_colour[4];
    double select_fill_colour[4];
    double alpha;
    BitmapFont font;
    int alignment;
    int32_t group;
    int32_t flags;  // added to new objects
    int fill, selectable, silent, border;
    int clobber;
    int display_off;
    double lineskip, hspace, depth;
    double phantom;
    double expire, awake;
    int awake_from_timer;
    double hide;
    int autohide;
    double cursor_hide;
    Vector voffset;
    char space;
    int xing;
    int pending_y_set;
    double pending_y;
    double last_x, last_width, last_y, last_y_anchor;
    int batching;
};

extern TextObject* text_objects;  // head of the list; the tail is head->prev
extern TextState text_state;
extern TextObject pointer_label_object;
// Drawn after the text objects while the strip-chart plot is on; none until
// the lattice plot is built.
extern void (*strip_chart_draw_hook)();

// ---- creation and deletion ----

// kind 2, 8, 16, 32 or 64. The words are the command's placement words (may
// be null); bead_value is bead number plus fraction for the bead kind.
TextObject* txt_add(int kind, int number, const char* text, const char* command,
                    const char* x_word, const char* y_word, double bead_value, double x,
                    double y, double z);
TextObject* txt_add_at(double x, double y, const char* text);
void txt_delete(TextObject* t);
void txt_delete_group(int32_t group);
bool txt_delete_first_of_group(int32_t group);
void txt_delete_by_prefix(const char* text);
void txt_delete_duplicate(const TextObject* t);
void txt_delete_expired();
void txt_delete_knot_labels();
void txt_reset();

// ---- changing objects ----

void txt_set_text(TextObject* t, const char* text);
void txt_select(TextObject* t);
void txt_unselect_group(int32_t group);
void txt_recolour_all(double r, double g, double b);
void txt_enable_option(char option, const char* word);
void txt_group_show(const char* group_word, int32_t group, const char* switch_word);
void txt_set_group(int32_t group);
void txt_set_phantom(const char* text);
void txt_set_font_number(int n);
void txt_update_margins(TextObject* t);
// The colour averaged to grey in anaglyph mode.
void txt_set_colour(double* colour, double r, double g, double b, double a);
void txt_copy_colour(double* to, const double* from);
bool txt_colours_equal(const double* a, const double* b);

// ---- queries and actions ----

Vector txt_object_position(int id);
void txt_find_by_index(int i);
double txt_next_free_y();
void txt_run_command(TextObject* t);
void txt_run_named(const char* text, int32_t group);
void txt_list();
int txt_object_count();
// The tail of the list, none when it is empty.
TextObject* txt_newest();
// A redisplay of the view window; with unless_batching, only outside a batch.
void txt_post_redisplay(bool unless_batching);
// The mouse moved or clicked: autohide starts counting again.
void txt_note_motion();
// Autohide on: the view's passive motion goes to txt_autohide_motion and
// the pointer hides after the hide delay. Off only clears the flag.
void txt_set_autohide(int on);

// `txt set dowker' (true) or `set xinginfo': the newest object's text
// becomes a buffer the frame keeps filled, taken from any object before.
void txt_set_live_text(bool dowker);

void txt_save_state(int save);
void txt_label_group(int on);

// ---- labels for other modules ----

void txt_crossing_sign_label(int sign, int number, double x, double y, double angle);
// A crossing display in its linking-number mode labels crossings with empty texts.
extern int crossing_linking_number_mode;
void txt_show_linking_numbers(int lk2, int tw2, int wr2);
void txt_empty_hook();
// The label at the mouse (GLUT coordinates); no text hides it. The text is copied.
void txt_set_pointer_label(const char* text, int x, int y);

// ---- mouse ----

bool txt_mouse_click(int button, int state, int x, int y);
void txt_autohide_motion(int x, int y);

// ---- drawing ----

void txt_render();
void txt_render_aux(TextObject* t);
void txt_begin_overlay();
void txt_end_overlay();

void cmd_txt(CommandWords& w);
