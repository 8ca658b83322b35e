// The knot zoo: the grid and its keys, the loading in the idle loop, the
// pick, and one end that puts back what the zoo changed however it is left.
#include "ui/zoo.h"

#include <GL/freeglut.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "construct/torus.h"
#include "knot/beads.h"
#include "knot/catalogue.h"
#include "knot/load_save.h"
#include "render/display.h"
#include "render/display_extras.h"
#include "render/draw.h"
#include "render/trackball.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/program.h"
#include "runtime/random.h"
#include "runtime/strings.h"
#include "runtime/window_table.h"
#include "ui/modes.h"

int zoo_info_text = 1;
int zoo_scissor = 0;

void (*set_info_text_hook)(int, const char*) = nullptr;
void (*draw_special_overlays_hook)() = nullptr;
void (*welkarn_zoo_pick_hook)(int, int) = nullptr;
int (*welkarn_zoo_target_hook)() = nullptr;
char zoo_picker_caption[ZOO_CAPTION_SIZE] = "";

constexpr int SPECIAL_INFO_TEXT = 0x8000000;  // the info line among the display extras
constexpr double ZOO_SCALE = 0.35;
constexpr long long ZOO_CELLS_LIMIT = 1 << 22;

static int zoo_kind = ZOO_CATALOGUE;
static int zoo_size = 0;
static std::vector<int> zoo_keys;  // grown for a larger zoo, never shrunk
static int zoo_count = 0;          // cells loaded
static int zoo_first = 0;
static bool zoo_random = false;
static bool zoo_loading = false;
static ZooLayout layout;

// What the zoo changed, put back by end_zoo.
static int saved_silent = 0;
static int saved_special_mode = 0;
static double saved_cyl_rad = 0, saved_scale = 0;

// Loading, then picking: the sizes stay the zoo's until the zoo is left.
enum ZooPhase { ZOO_OFF, ZOO_LOADING_CELLS, ZOO_PICKING_CELLS };
static ZooPhase phase = ZOO_OFF;
static bool taking_pick = false;  // the pick leaves mode 11 itself
static DisplayRoutine cell_display = nullptr;

// ---- the grid ----

ZooLayout zoo_layout(int width, int height, int rows, int columns, double border)
{
    ZooLayout l;
    l.rows = rows;
    l.columns = columns;
    if (rows <= 0 || columns <= 0)
        return l;
    l.cell_height = height / rows;
    l.cell_width = width / columns;
    int by_height = (int)(0.5 * border * l.cell_height);
    int by_width = (int)(0.5 * border * l.cell_width);
    // A zooborder of 1 or more would leave nothing inside.
    l.margin = std::clamp(std::min(by_height, by_width), 0,
                          (std::min(l.cell_height, l.cell_width) - 1) / 2);
    l.inner_width = l.cell_width - 2 * l.margin;
    l.inner_height = l.cell_height - 2 * l.margin;
    return l;
}

void zoo_cell_viewport(const ZooLayout& l, int k, int viewport[4])
{
    int columns = std::max(l.columns, 1);
    int column = k % columns, row = k / columns;
    viewport[0] = column * l.cell_width + l.margin;
    viewport[1] = (l.rows - 1 - row) * l.cell_height + l.margin;
    viewport[2] = l.inner_width;
    viewport[3] = l.inner_height;
}

int zoo_pick_cell(const ZooLayout& l, int x, int y, int loaded)
{
    if (l.cell_width <= 0 || l.cell_height <= 0 || x < 0 || y < 0)
        return -1;
    int column = x / l.cell_width, row = y / l.cell_height;
    if (column >= l.columns || row >= l.rows)
        return -1;
    int cell = row * l.columns + column;
    return cell < loaded ? cell : -1;
}

int zoo_set_grid(int kind, int N, int A, int B, int count)
{
    int first = N, rows = A, columns = B;
    switch (count) {
    case 0:
        rows = columns = 5;
        first = 0;
        break;
    case 1: rows = columns = 5; break;
    case 2: columns = A; break;
    default: break;
    }
    if (rows < 2 || columns < 2) {
        print_error("!Number of rows and number of columns in zoo should be greater than 1.");
        return 0;
    }
    // The picker's keys are its own: a zoo of them always counts from a start.
    bool random = first <= 0 && kind != ZOO_PICKER;
    if (kind == ZOO_PICKER && first <= 0)
        first = 1;
    long long size = (long long)rows * columns;
    // Past a cell per pixel of a large screen the key table alone would be
    // gigabytes.
    if ((kind == ZOO_CATALOGUE && size > ZOO_CATALOGUE_POOL) ||
        (kind == ZOO_TORUS && random && size > ZOO_TORUS_POOL) || size > ZOO_CELLS_LIMIT) {
        print_error("!Zoo too large.");
        return 0;
    }
    if (size > (long long)zoo_keys.size()) {
        if (params.Debug)
            printf("zoo allocate %lld\n", size);
        zoo_keys.assign((size_t)size, 0);
    }
    zoo_kind = kind;
    zoo_first = first;
    zoo_random = random;
    zoo_size = (int)size;
    layout.rows = rows;
    layout.columns = columns;
    zoo_count = 0;
    return 1;
}

bool zoo_has_key(int key)
{
    return std::find(zoo_keys.begin(), zoo_keys.begin() + zoo_count, key) !=
           zoo_keys.begin() + zoo_count;
}

static int random_pool()
{
    switch (zoo_kind) {
    case ZOO_CATALOGUE: return ZOO_CATALOGUE_POOL;
    case ZOO_TORUS: return ZOO_TORUS_POOL;
    default: return zoo_size;
    }
}

int zoo_random_key()
{
    int pool = random_pool();
    std::vector<char> taken((size_t)pool + 1, 0);
    int free_keys = pool;
    for (int i = 0; i < zoo_count; ++i)
        if (zoo_keys[i] >= 1 && zoo_keys[i] <= pool && !taken[zoo_keys[i]]) {
            taken[zoo_keys[i]] = 1;
            --free_keys;
        }
    if (free_keys <= 0)
        return 0;
    // The n-th free key for one draw of n: a nearly full zoo draws as fast
    // as an empty one.
    int n = rand_integer(0, free_keys);
    for (int key = 1; key <= pool; ++key)
        if (!taken[key] && n-- == 0)
            return key;
    return 0;
}

int zoo_next_key()
{
    if (zoo_count >= zoo_size)
        return 0;
    int key = zoo_random ? zoo_random_key() : zoo_first + zoo_count;
    zoo_keys[zoo_count++] = key;
    return key;
}

int zoo_cell_key(int cell)
{
    return cell >= 0 && cell < zoo_count ? zoo_keys[cell] : 0;
}

int zoo_loaded_count()
{
    return zoo_count;
}

int zoo_grid_size()
{
    return zoo_size;
}

// ---- the end ----

static void full_viewport()
{
    if (!graphics_up() || !windows[VIEW_WINDOW].open)
        return;
    make_view_window_current();
    glViewport(0, 0, glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));
}

// The loading part of the end: messages, the scissor test, the whole
// window and the display extras as before the zoo.
static void end_loading()
{
    if (phase != ZOO_LOADING_CELLS)
        return;
    zoo_loading = false;
    if (graphics_up() && windows[VIEW_WINDOW].open) {
        make_view_window_current();
        glDisable(GL_SCISSOR_TEST);
    }
    params.silent = saved_silent;
    full_viewport();
    special_mode = saved_special_mode;
    phase = ZOO_PICKING_CELLS;
}

// Every way out of the zoo ends here: a pick, a key, another mode, a new zoo.
static void end_zoo()
{
    end_loading();
    if (phase != ZOO_PICKING_CELLS)
        return;
    params.cyl_rad = saved_cyl_rad;
    params.scale = saved_scale;
    if (zoo_info_text && set_info_text_hook)
        set_info_text_hook(0, nullptr);
    phase = ZOO_OFF;
}

// ---- modes ----

static void zoo_loading_display()
{
    view_redisplay_pending = 0;
    // A cell drawn directly lives only in the back buffer: a frame of the
    // whole view would wipe it.
    if (zoo_scissor && cell_display)
        cell_display();
}

void zoo_display()
{
    view_redisplay_pending = 0;
}

InteractionModeRecord zoo_loading_mode_record()
{
    InteractionModeRecord record;
    record.slots = SLOT_IDLE | SLOT_DISPLAY | SLOT_MOUSE | SLOT_MOTION;
    record.callbacks.idle = zoo_loading_idle;
    record.callbacks.display = zoo_loading_display;
    record.callbacks.mouse = zoo_loading_mouse;
    record.enter = [] {
        cell_display = display_function;
        display_function = zoo_loading_display;
    };
    // The hand-over to picking has ended the loading already; any other way
    // out ends the zoo.
    record.leave = [] {
        if (phase == ZOO_LOADING_CELLS)
            end_zoo();
    };
    return record;
}

InteractionModeRecord zoo_picking_mode_record()
{
    InteractionModeRecord record;
    record.slots = SLOT_IDLE | SLOT_DISPLAY | SLOT_MOUSE | SLOT_MOTION;
    record.callbacks.display = zoo_display;
    record.callbacks.mouse = zoo_pick_mouse;
    // Pictures and `display` show the zoo as it stands.
    record.enter = [] { display_function = zoo_display; };
    record.leave = [] {
        if (!taking_pick)
            end_zoo();
    };
    return record;
}

// ---- starting ----

static void start_zoo(int kind, int N, int A, int B, int count)
{
    if (!graphics_up())
        return;
    if (interaction_mode != MODE_NORMAL && interaction_mode != MODE_ZOO_LOADING &&
        interaction_mode != MODE_ZOO_PICKING) {
        print_error("!Command not available in this mode.");
        return;
    }
    if (kind == ZOO_PICKER && !welkarn_zoo_pick_hook) {
        print_error("!The tangle analysis's zoo is not available in this build.");
        return;
    }
    if (!zoo_set_grid(kind, N, A, B, count))
        return;
    // A zoo started over a running one keeps what was there before either.
    end_zoo();
    set_idle_function(MODE_ZOO_LOADING);
    saved_cyl_rad = params.cyl_rad;
    saved_scale = params.scale;
    params.cyl_rad = params.cfat;
    params.scale = ZOO_SCALE;
    saved_silent = params.silent;
    params.silent = 0;
    print_message_text("\n ***** Click any mouse button to terminate loading of zoo.\n");
    params.silent = 1;
    saved_special_mode = special_mode;
    if (zoo_info_text)
        special_mode |= SPECIAL_INFO_TEXT;
    phase = ZOO_LOADING_CELLS;
    delete_component(0, "all", 1);

    make_view_window_current();
    glDisable(GL_SCISSOR_TEST);
    int width = glutGet(GLUT_WINDOW_WIDTH), height = glutGet(GLUT_WINDOW_HEIGHT);
    glViewport(0, 0, width, height);
    update_clear_colour((uint32_t)params.background);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    end_view_frame();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    layout = zoo_layout(width, height, layout.rows, layout.columns, params.zooborder);
    zoo_count = 0;
    zoo_loading = true;
    if (zoo_scissor)
        glEnable(GL_SCISSOR_TEST);
    set_view_rotation("identity", 0, 0);
}

void zoo_start_catalogue(int N, int A, int B, int count)
{
    start_zoo(ZOO_CATALOGUE, N, A, B, count);
}

void zoo_start_torus(int N, int A, int B, int count)
{
    start_zoo(ZOO_TORUS, N, A, B, count);
}

void zoo_start_picker(int N, int A, int B, int count)
{
    start_zoo(ZOO_PICKER, N, A, B, count);
}

void cmd_zoo(CommandWords& w)
{
    if (w.count >= 1 && is_abbrev(w.words[1], "torus"))
        zoo_start_torus(w.ints[1], w.ints[2], w.ints[3], w.count - 1);
    else
        zoo_start_catalogue(w.ints[0], w.ints[1], w.ints[2], w.count);
}

int zoo_load_link(const char* name)
{
    return load_link(name, "", 1);
}

// ---- loading ----

// Loads the knot of key into the link (mode 0 of the picker: to show it);
// its name for the info text. False when the catalogue has no such entry.
static bool load_cell_knot(int key, int picker_mode, char* name, size_t size)
{
    switch (zoo_kind) {
    case ZOO_CATALOGUE:
        if (!catalog_index_to_name(key, nullptr, nullptr, nullptr, name, size))
            return false;
        zoo_load_link(name);
        return true;
    case ZOO_TORUS: {
        int P = 0, Q = 0;
        make_torus_knot_number(key, &P, &Q);
        snprintf(name, size, "K (%d, %d)", P, Q);
        return true;
    }
    default:
        zoo_picker_caption[0] = 0;
        if (welkarn_zoo_pick_hook)
            welkarn_zoo_pick_hook(key, picker_mode);
        if (zoo_picker_caption[0])
            snprintf(name, size, "%s", zoo_picker_caption);
        else
            snprintf(name, size, "%d", key);
        return true;
    }
}

static void draw_cell_directly()
{
    glPushMatrix();
    glTranslated(params.trx, params.try_, params.trz);
    glScaled(params.scale, params.scale, params.scale);
    draw_knot();
    glPopMatrix();
    glDisable(GL_LIGHTING);
    if (draw_special_overlays_hook)
        draw_special_overlays_hook();
    glEnable(GL_LIGHTING);
}

void zoo_loading_idle()
{
    if (!zoo_loading)
        return;
    if (zoo_count >= zoo_size) {
        zoo_loading_mouse(GLUT_LEFT_BUTTON, GLUT_UP, 0, 0);
        return;
    }
    make_view_window_current();
    int viewport[4];
    zoo_cell_viewport(layout, zoo_count, viewport);
    if (zoo_scissor)
        glScissor(viewport[0], viewport[1], viewport[2], viewport[3]);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    int key = zoo_next_key();
    char name[CATALOG_NAME_SIZE + 32];
    if (key <= 0 || !load_cell_knot(key, 0, name, sizeof name)) {
        --zoo_count;  // that cell stays empty, and so do the rest
        zoo_loading_mouse(GLUT_LEFT_BUTTON, GLUT_UP, 0, 0);
        return;
    }
    if (zoo_info_text && set_info_text_hook)
        set_info_text_hook(1, name);
    if (zoo_scissor)
        post_window_redisplay(VIEW_WINDOW);
    else
        draw_cell_directly();
}

static const char* picker_target_text()
{
    static const char* const targets[] = {"A and B", "Z and V", "f1 and g1", "f2 and g2"};
    int target = welkarn_zoo_target_hook ? welkarn_zoo_target_hook() : -1;
    return target >= 0 && target < 4 ? targets[target] : "";
}

void zoo_loading_mouse(int, int state, int, int)
{
    if (state != GLUT_UP || !zoo_loading)
        return;
    // The cell whose scissored frame is still owed is drawn before the test goes.
    if (zoo_scissor && view_redisplay_pending && cell_display)
        cell_display();
    end_loading();
    if (zoo_kind == ZOO_PICKER)
        print_message("Click on a knot to set %s values.\n", picker_target_text());
    else
        print_message_text(" ----> Click on a knot to load it. <----\n");
    set_idle_function(MODE_ZOO_PICKING);
    if (!zoo_scissor && graphics_up())
        end_view_frame();
}

// ---- picking ----

void zoo_pick_mouse(int, int state, int x, int y)
{
    if (state != GLUT_UP)
        return;
    int cell = zoo_pick_cell(layout, x, y, zoo_count);
    if (cell < 0)
        return;  // outside the loaded cells: the zoo stays up
    int key = zoo_keys[cell];
    taking_pick = true;
    set_idle_function(MODE_NORMAL);
    taking_pick = false;
    params.Drawing = 1;
    if (zoo_info_text && set_info_text_hook)
        set_info_text_hook(0, nullptr);
    undo_armed = 0;
    complain_on_failure = 0;
    char name[CATALOG_NAME_SIZE + 32];
    load_cell_knot(key, 1, name, sizeof name);
    complain_on_failure = 1;  // a torus pick opens no file to set it back
    end_zoo();
    make_view_window_current();
    redraw_view_window();
}
