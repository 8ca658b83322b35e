/*
 * Moves, sizes, stacks and tiles the GLUT windows of the shared `windows` table, and writes their
 * geometry out as `resize` lines that can be run again. Sizing commands end in resize_window,
 * which picks the window, lets resize_target fill in what was not given and asks GLUT for the
 * changes. The arithmetic in resize_target, ratio_size and tile_viewport touches no window.
 * Entering full screen saves the view's geometry, which leave_fullscreen hands back to
 * resize_window. GLUT works on its current window, so code that visits other windows makes the
 * view current again afterwards.
 */
#include "ui/layout.h"

#include <GL/freeglut.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "knot/kernels.h"
#include "render/view.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/preferences.h"
#include "runtime/program.h"
#include "runtime/strings.h"
#include "runtime/util.h"
#include "runtime/window_table.h"
#include "ui/commands.h"
#include "ui/windows.h"

// The starting values serve if full screen is left before any geometry has been saved.
int saved_window_geometry[4] = {827, 827, 5, 5};
unsigned char in_fullscreen = 0;
// The defaults map tile K to itself, 1 K + 0, on a grid of 4 x 4.
int viewport_map_n = 1, viewport_map_c = 0, viewport_tiles = 4;
int (*video_capturing_hook)() = nullptr;

static bool capturing_video()
{
    return video_capturing_hook && video_capturing_hook();
}

// ---- resizing ----

WindowPlace resize_target(bool square, int count, int a, int b, int c, int d, int width,
                          int height, int x, int y)
{
    // Starts from the current geometry, so whatever the arguments leave out stays as it is.
    WindowPlace place{width, height, x, y};
    if (square) {
        // The smaller side wins: a 900 x 700 window becomes 700 x 700 at the same origin. Tested
        // before the counts, because the word for a square is itself counted as an argument.
        place.width = place.height = width < height ? width : height;
    } else if (count == 1) {
        place.width = place.height = a;
    } else if (count == 3) {
        // A third number serves as both x and y, so 800 600 5 puts the window at (5, 5).
        place = {a, b, c, c};
    } else if (count >= 4) {
        place = {a, b, c, d};
    } else {
        place.width = a;
        place.height = b;
    }
    // A size of zero or less means keep: 0 600 changes the height alone. Origins are not filtered
    // this way, so 0 and negative positions pass through.
    if (place.width <= 0)
        place.width = width;
    if (place.height <= 0)
        place.height = height;
    return place;
}

// An index of -1 looks for a window name in the first word and falls back to the view. Callers
// that already know the window pass its index and "nop", a name that asks for neither a square nor
// full screen.
void resize_window(int index, const char* name, int a, int b, int c, int d, int e, int count)
{
    if (!graphics_up() || window_options.root_layout)
        return;
    if (capturing_video()) {
        print_error("!resizing not allowed whilst capturing video");
        return;
    }
    // A local copy, so that a word used up as a window name can be replaced by "nop" and is not
    // read again as `square` or `fullscreen`.
    char record_name[COMMAND_WORD_SIZE];
    snprintf(record_name, sizeof record_name, "%s", name);
    if (index == -1) {
        index = VIEW_WINDOW;
        int found = -1;
        // The panel is tried before the command window, so a short word that fits both picks the
        // panel.
        if (is_abbrev(name, "cpanel") || is_abbrev(name, "panel"))
            found = PANEL_WINDOW;
        else if (is_abbrev(name, "command"))
            found = COMMAND_WINDOW;
        else if (is_abbrev(name, "view"))
            found = VIEW_WINDOW;
        if (found >= 0) {
            index = found;
            // The window name took the first argument, so the numbers move down by one. For
            // "command 700 200 5 5" the count goes from 5 to 4 and a to d become 700, 200, 5, 5.
            a = b, b = c, c = d, d = e;
            --count;
            snprintf(record_name, sizeof record_name, "nop");
        }
    }
    if (index < 0 || index >= WINDOW_COUNT || !windows[index].open)
        return;
    // glutGet reports on the current window, so the selection must come before the size and origin
    // are read.
    glutSetWindow(windows[index].id);
    int width = glutGet(GLUT_WINDOW_WIDTH), height = glutGet(GLUT_WINDOW_HEIGHT);
    int x = glutGet(GLUT_WINDOW_X), y = glutGet(GLUT_WINDOW_Y);
    // Full screen concerns the view whichever index was given, and cmd_fullscreen makes its own
    // checks.
    if (is_abbrev(record_name, "fullscreen")) {
        cmd_fullscreen("");
        return;
    }
    WindowPlace place = resize_target(is_abbrev(record_name, "square"), count, a, b, c, d,
                                      width, height, x, y);
    if (params.Debug)
        print_message("resizing %s to size (%d, %d) at origin (%d, %d)\n", windows[index].name,
                      place.width, place.height, place.x, place.y);
    // Position and size are requested separately, and just when they differ from what GLUT
    // reports. With Debug above 0 both requests go out even if nothing changes.
    if (place.x != x || place.y != y || params.Debug > 0) {
        glutPostRedisplay();
        glutPositionWindow(place.x, place.y);
    }
    if (place.width != width || place.height != height || params.Debug > 0) {
        glutReshapeWindow(place.width, place.height);
        glutPostRedisplay();
    }
    make_view_window_current();
}

// Works out the second side from the given one: with the ratio first, `side` is the height and the
// result the width, otherwise the reverse. On false, *width and *height are left unset.
bool ratio_size(bool ratio_first, int p, int q, int side, int* width, int* height)
{
    int multiplier = ratio_first ? p : q, divisor = ratio_first ? q : p;
    // The bound on the divisor also limits the search below to 1000 steps.
    if (side <= 4 || multiplier <= 0 || divisor < 1 || divisor > 1000)
        return false;
    // Among `divisor` consecutive sides one is a multiple of the divisor, so the search succeeds.
    // For 16:9 and a height of 700 it stops at 702, which gives a width of exactly 1248. The
    // product is taken in long long because side times multiplier can exceed an int.
    for (int i = 0; i < divisor; ++i)
        if ((long long)(side + i) * multiplier % divisor == 0) {
            side += i;
            break;
        }
    int other = (int)((long long)side * multiplier / divisor);
    *width = ratio_first ? other : side;
    *height = ratio_first ? side : other;
    return true;
}

// resize [WINDOW] NUMBERS | resize sq | resize P:Q [HEIGHT] | resize WIDTH P:Q
void cmd_resize(CommandWords& w)
{
    if (!graphics_up())
        return;
    // The place of the colon tells the forms apart: in the first word the other number is a
    // height, in the second the number before it is a width.
    bool ratio_first = strchr(w.words[1], ':') != nullptr;
    if (!ratio_first && !strchr(w.words[2], ':')) {
        resize_window(-1, w.words[1], w.ints[0], w.ints[1], w.ints[2], w.ints[3], w.ints[4],
                      w.count);
        return;
    }
    // If the text does not parse as two numbers, a zero stays in p or q and ratio_size refuses it.
    int p = 0, q = 0;
    sscanf(w.words[ratio_first ? 1 : 2], "%d:%d", &p, &q);  // exact: a ratio is two numbers in one word
    // A ratio alone keeps the current window's height as the starting side. Otherwise the side is
    // the number standing next to the ratio, after it or before it.
    int side = ratio_first ? (w.count == 1 ? glutGet(GLUT_WINDOW_HEIGHT) : w.ints[1]) : w.ints[0];
    int width = 0, height = 0;
    if (!ratio_size(ratio_first, p, q, side, &width, &height)) {
        print_error("!one or more absurd values given");
        return;
    }
    if (params.verbose) {
        // Reduces the final size to lowest terms for the message: 1248 x 702 has the divisor 78
        // and prints 16:9. The replacement of 0 by 1 guards the divisions.
        int divisor = gcd(width, height);
        if (divisor == 0)
            divisor = 1;
        print_message("resize view window to %dx%d (%d:%d aspect ratio)\n", width, height,
                      width / divisor, height / divisor);
    }
    // A count of 2 passes a size without an origin, so the view stays where it is.
    resize_window(VIEW_WINDOW, "nop", width, height, 0, 0, 0, 2);
}

// The index must be a valid one, because the table is read before resize_window checks the range.
void place_window_scaled(int index, int w, int h, int x, int y)
{
    if (!windows[index].open)
        return;
    // Doubles keep the scaling exact until the rounding. On a 1920 x 1080 screen, 640 x 512
    // becomes 960 x 540. Width and height scale separately, so a square need not stay square.
    double sw = layout_screen_width, sh = layout_screen_height;
    resize_window(index, "nop", round_to_int(sw * w / 1280), round_to_int(sh * h / 1024),
                  round_to_int(sw * x / 1280), round_to_int(sh * y / 1024), 0, 4);
}

// ---- layouts ----

struct LayoutRow {
    const char* keyword;
    int command[4], panel[4], view[4];  // w, h, x, y on a 1280 x 1024 screen
};

// The first keyword that fits wins. cmd_wlayout refers to the compact row by its index 3, so rows
// must not be inserted or reordered without changing it there.
static const LayoutRow layout_rows[] = {
    {"right", {290, 388, 990, 614}, {290, 566, 990, 23}, {979, 979, 4, 23}},
    {"standard", {1271, 126, 4, 877}, {428, 825, 843, 23}, {826, 826, 4, 23}},
    {"left", {290, 388, 4, 614}, {290, 566, 4, 23}, {979, 979, 298, 23}},
    {"compact", {701, 270, 397, 201}, {171, 333, 914, 87}, {384, 384, 5, 87}},
};

static void apply_layout(const LayoutRow& row)
{
    // The two arrays run in parallel: entry i of `places` belongs to entry i of
    // `windows_in_order`. A window that is not open is passed over by place_window_scaled.
    const int* places[] = {row.command, row.panel, row.view};
    const int windows_in_order[] = {COMMAND_WINDOW, PANEL_WINDOW, VIEW_WINDOW};
    for (int i = 0; i < 3; ++i)
        place_window_scaled(windows_in_order[i], places[i][0], places[i][1], places[i][2],
                            places[i][3]);
}

static const LayoutRow* find_layout(const char* word)
{
    for (const LayoutRow& row : layout_rows)
        if (is_abbrev(word, row.keyword))
            return &row;
    return nullptr;
}

static void fullscreen_layout()
{
    // Kept between calls, so the message and its pause come once per run. The pause leaves time to
    // read the text before the view covers it.
    static bool told = false;
    if (!told) {
        told = true;
        print_message("\n\n\n **** Press the `End' key to return from fullscreen mode. ****\n\n");
        pause_seconds(1.02);
    }
    // `pop` without a number raises window 0 before the view fills the screen.
    execute_command_text("pop");
    execute_command_text("fullscreen");
}

void cmd_wlayout(const char* word)
{
    if (!graphics_up())
        return;
    const LayoutRow* row = find_layout(word);
    // `standard`, `right` and `left` are settled first, then `fullscreen`, then the compact row. A
    // word that fits both `standard` and `sstereo` therefore means `standard`.
    if (row && row != &layout_rows[3]) {
        apply_layout(*row);
    } else if (is_abbrev(word, "fullscreen")) {
        fullscreen_layout();
    } else if (row) {
        apply_layout(*row);
    } else if (is_abbrev(word, "sstereo")) {
        execute_command_text("<sstereo_winfo.qvs");
    } else if (is_abbrev(word, "multiscreen")) {
        print_error("!Not implemented yet.");
    } else {
        print_error("!Unknown option, choose from: standard right left fullscreen compact");
    }
    make_view_window_current();
}

// wlayout standard|right|left|fullscreen|compact|sstereo|multiscreen
void cmd_wlayout(CommandWords& w)
{
    cmd_wlayout(w.words[1]);
}

// ---- records, winfo and the layout files ----

void refresh_window_records()
{
    if (!graphics_up())
        return;
    // Updates the size and origin alone; the other fields of a record keep their values. Records
    // of closed windows are skipped, so they still show their last known geometry.
    for (WindowRecord& record : windows) {
        if (!record.open)
            continue;
        glutSetWindow(record.id);
        record.width = glutGet(GLUT_WINDOW_WIDTH);
        record.height = glutGet(GLUT_WINDOW_HEIGHT);
        record.x = glutGet(GLUT_WINDOW_X);
        record.y = glutGet(GLUT_WINDOW_Y);
    }
    make_view_window_current();
}

// `name` is read just when as_default is 0 and count is above 0, so callers may pass null with a
// count of 0, as the menu does.
void save_window_layout(int as_default, const char* name, int count)
{
    if (!graphics_up())
        return;
    std::string path;
    if (as_default) {
        const char* folder = preferences_folder();
        if (!folder) {
            print_error("!Can't find preferences folder.");
            return;
        }
        path = std::string(folder) + "/" + window_layout_memo_name();
    } else {
        // The 8 extra bytes leave room for ".qvs" after a name of full word length.
        char file_name[COMMAND_WORD_SIZE + 8];
        snprintf(file_name, sizeof file_name, "%s", count > 0 ? name : "QVwinfo");
        add_suffix(".qvs", file_name, sizeof file_name);
        path = file_name;
    }
    // Users move windows without the records noticing, so they are read back before being written.
    refresh_window_records();
    FILE* file = nullptr;
    // Only a file that opened is reported as saved.
    if (!open_in_path(path.c_str(), "w", &file) || !file)
        return;
    // Each line is a `resize` command with a window name and four numbers, the form whose name
    // resize_window strips off. Closed windows are left out, and window 0 comes last.
    for (int i = WINDOW_COUNT - 1; i >= 0; --i)
        if (windows[i].open)
            fprintf(file, "resize %s %d %d %d %d\n", windows[i].name, windows[i].width,
                    windows[i].height, windows[i].x, windows[i].y);
    close_file(file);
    if (as_default)
        print_message("Window layout saved!\nQuorvane will use this window layout upon next run.\n");
    else
        print_message("Window layout saved to file `%s'.\n", path.c_str());
}

// The `screen` form prints just the screen size, for a script to read, and copies it to a file if
// one is named. The other form lists the open windows and, given a word, saves the layout under
// that name.
void cmd_winfo(const char* word1, const char* word2, int count)
{
    if (!graphics_up())
        return;
    refresh_window_records();
    int sw = screen_width(0), sh = screen_height(0);
    if (strcmp(word1, "screen") == 0) {  // exact: any other word names a layout file
        if (count >= 2) {
            FILE* file = nullptr;
            if (open_in_path(word2, "w", &file) && file) {
                fprintf(file, "%d %d\n", sw, sh);
                close_file(file);
            }
        }
        print_message("%d %d\n", sw, sh);
        return;
    }
    print_message("Screen size = (%d, %d).\n", sw, sh);
    for (const WindowRecord& r : windows)
        if (r.open)
            print_message("%s:  ID = %d, size = (%d, %d), orig = (%d, %d), min = (%.2f, %.2f), "
                          "max = (%.2f, %.2f).\n",
                          r.name, r.id, r.width, r.height, r.x, r.y, r.ortho_min_x,
                          r.ortho_min_y, r.ortho_max_x, r.ortho_max_y);
    if (count >= 1)
        save_window_layout(0, word1, count);
}

// winfo [FILE] | winfo screen [FILE]
void cmd_winfo(CommandWords& w)
{
    cmd_winfo(w.words[1], w.words[2], w.count);
}

// wintest: every open window reshaped and moved to where it is
void cmd_wintest(CommandWords&)
{
    if (!graphics_up())
        return;
    // Unlike resize_window, this sends both requests although nothing differs, which exercises the
    // window system with a result that should look unchanged.
    for (int i = WINDOW_COUNT - 1; i >= 0; --i) {
        if (!windows[i].open)
            continue;
        glutSetWindow(windows[i].id);
        int width = glutGet(GLUT_WINDOW_WIDTH), height = glutGet(GLUT_WINDOW_HEIGHT);
        int x = glutGet(GLUT_WINDOW_X), y = glutGet(GLUT_WINDOW_Y);
        print_message("Resizing window %d (%s) to (%d, %d) at (%d, %d).\n", i, windows[i].name,
                      width, height, x, y);
        glutPositionWindow(x, y);
        glutReshapeWindow(width, height);
    }
    make_view_window_current();
}

// ---- stacking ----

static void cmd_push(int raise, int n, int count)
{
    if (!graphics_up())
        return;
    // Without an argument the number is not read and window 0 is meant.
    if (count < 1)
        n = 0;
    if (n < 0 || n >= WINDOW_COUNT || !windows[n].open)
        return;
    glutSetWindow(windows[n].id);
    if (raise)
        glutPopWindow();
    else
        glutPushWindow();
    make_view_window_current();
}

// pop [N]
void cmd_pop(CommandWords& w)
{
    cmd_push(1, w.ints[0], w.count);
}

// push [N]
void cmd_push(CommandWords& w)
{
    cmd_push(0, w.ints[0], w.count);
}

// ---- the view's viewport ----

WindowPlace tile_viewport(int k, int tiles, int map_n, int map_c, int width, int height)
{
    // The modulo wraps large numbers and abs folds negative ones, so any K lands on the grid. With
    // 4 x 4 tiles and the default mapping, 5 and -5 both give tile 5, and 18 gives tile 2.
    int tile = abs(k * map_n + map_c) % (tiles * tiles);
    int column = tile % tiles, row = tile / tiles;
    // OpenGL counts y from the bottom, so tile 0 is the lower left one and rows go upwards. Tile 5
    // of 4 x 4 in an 800 x 600 view is 200 x 150 at (200, 150). Multiplying before dividing
    // spreads the remainder: column 3 of a width of 802 starts at 601, not 600.
    return {width / tiles, height / tiles, column * width / tiles, row * height / tiles};
}

static void set_viewport(const WindowPlace& v)
{
    glViewport(v.x, v.y, v.width, v.height);
    if (params.Debug)
        print_message("Setting view window viewport to size (%d, %d) at (%d, %d).\n", v.width,
                      v.height, v.x, v.y);
}

void cmd_vport(const char* word, const int32_t* ints, int count)
{
    if (!graphics_up())
        return;
    make_view_window_current();
    view_matrices_state = 1;
    int width = glutGet(GLUT_WINDOW_WIDTH), height = glutGet(GLUT_WINDOW_HEIGHT);
    if (is_abbrev(word, "reset")) {
        viewport_map_n = 1;
        viewport_map_c = 0;
        set_viewport({width, height, 0, 0});
    } else if (is_abbrev(word, "map")) {
        // The keyword itself takes ints[0], so its numbers start at ints[1]. The mapping is just
        // stored here and moves the viewport with the next `tile` or `stile`.
        viewport_map_n = ints[1];
        viewport_map_c = ints[2];
        print_message("Viewport mapping set to %d N + %d.\n", viewport_map_n, viewport_map_c);
    } else if (is_abbrev(word, "tile") || is_abbrev(word, "stile")) {
        // Leaving the grid size out means 4, while an explicit 0 repeats the size used last.
        int tiles = count < 3 ? 4 : ints[2];
        if (tiles == 0)
            tiles = viewport_tiles;
        // Keeps negative sizes out of viewport_tiles and of the divisions in tile_viewport.
        if (tiles < 1) {
            print_error("!Bad value for number of tiles.");
            return;
        }
        viewport_tiles = tiles;
        WindowPlace v = tile_viewport(ints[1], tiles, viewport_map_n, viewport_map_c, width,
                                      height);
        set_viewport(v);
        // glClear ignores the viewport but obeys the scissor box, so `stile` also keeps clearing
        // inside its tile.
        if (word[0] == 's') {
            glEnable(GL_SCISSOR_TEST);
            glScissor(v.x, v.y, v.width, v.height);
        }
    } else {
        if (count < 4) {
            print_error("!Needs more parameters.");
            return;
        }
        int x = ints[2], y = ints[3];
        // A width or height of zero or less reaches to the far edge: in a view 800 wide, x 200
        // with width 0 gives 600.
        set_viewport({ints[0] <= 0 ? width - x : ints[0], ints[1] <= 0 ? height - y : ints[1], x, y});
    }
    glutPostRedisplay();
}

// vport reset | map N C | tile K [T] | stile K [T] | W H X Y
void cmd_vport(CommandWords& w)
{
    cmd_vport(w.words[1], w.ints, w.count);
}

// ---- full screen ----

void cmd_fullscreen(const char* word)
{
    if (capturing_video()) {
        print_error("!not allowed whilst capturing video");
        return;
    }
    if (!graphics_up() || !windows[VIEW_WINDOW].open)
        return;
    make_view_window_current();
    int width = glutGet(GLUT_WINDOW_WIDTH), height = glutGet(GLUT_WINDOW_HEIGHT);
    // Judged by size alone, so a window as large as the screen counts as full screen however it
    // got there.
    bool covers = width == glutGet(GLUT_SCREEN_WIDTH) && height == glutGet(GLUT_SCREEN_HEIGHT);
    if (covers && is_abbrev(word, "toggle")) {
        leave_fullscreen();
        return;
    }
    // Saved just when the view is smaller than the screen; otherwise a second `fullscreen` would
    // overwrite the old geometry with the screen's own size.
    if (!covers) {
        saved_window_geometry[0] = width;
        saved_window_geometry[1] = height;
        saved_window_geometry[2] = glutGet(GLUT_WINDOW_X);
        saved_window_geometry[3] = glutGet(GLUT_WINDOW_Y);
    }
    in_fullscreen = 1;
    glutFullScreen();
    glutPopWindow();
}

// fullscreen [toggle]
void cmd_fullscreen(CommandWords& w)
{
    cmd_fullscreen(w.words[1]);
}

// The flag is cleared even without graphics. All open windows are marked for redrawing because the
// view may have covered them.
void leave_fullscreen()
{
    in_fullscreen = 0;
    if (!graphics_up())
        return;
    for (int i = 0; i < WINDOW_COUNT; ++i)
        if (windows[i].open)
            post_window_redisplay(i);
    // Reshaping is what takes a GLUT window out of full screen, so restoring the saved size and
    // leaving the mode are one step.
    resize_window(VIEW_WINDOW, "nop", saved_window_geometry[0], saved_window_geometry[1],
                  saved_window_geometry[2], saved_window_geometry[3], 0, 4);
}
