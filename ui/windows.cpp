// The opening of the view, control-panel and command windows in the
// separate, root, tiled and exhibit layouts.
#include "ui/windows.h"

#include <GL/freeglut.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "knot/arena.h"
#include "render/display.h"
#include "render/stereo.h"
#include "render/trackball.h"
#include "render/view.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/window_table.h"
#include "ui/commands.h"
#include "ui/console.h"
#include "ui/keys.h"
#include "ui/panel_names.h"
#include "ui/panel_objects.h"
#include "ui/panel_page_callbacks.h"
#include "ui/panel_window.h"

// Opens the view window, the control panel and the command window, either separately or as
// sub-windows of one root window, and afterwards keeps their sizes, cursors and projection in
// step. open_view_window has to run first: it records the screen size and derives from the view's
// side the positions wanted for the other two windows, which open_other_windows then uses. The
// window records, with their ids and open flags, are the shared state, and the helpers that move
// windows or set cursors skip a window that is not open. GLUT calls act on the current window, so
// the order of the glutSetWindow and create calls matters throughout.
WindowOptions window_options;

// Set while the view window opens; panel_window_x and command_window_top are this side plus fixed
// offsets.
int view_window_side = 0;
int panel_window_x = 0;
int command_window_top = 0;
int layout_screen_width = 0, layout_screen_height = 0;
// 100 matches no case of cmd_cursor; open_view_window replaces it with 0 when it sets the first
// cursor.
int cursor_choice = 100;
int default_cursor_shape = GLUT_CURSOR_INHERIT;
int cursor_state = 11;

constexpr int CURSOR_SHOWN = 11, CURSOR_HIDDEN = 101;

// The view square is 827 pixels at most; beside it the control panel keeps
// the 827 : 429 shape it was drawn for.
constexpr int VIEW_SIDE_LIMIT = 827;
constexpr int PANEL_WIDTH_LIMIT = 429;
constexpr int COMMAND_WIDTH_LIMIT = 1271;
constexpr int COMMAND_HEIGHT = 126;

namespace {
// A window's top-left corner and size in pixels, measured from the screen or, for a sub-window,
// from the root window.
struct Place {
    int x, y, width, height;
};
}  // namespace

// An exact match on the recorded size, so it is false until record_screen_size has run. Both the
// view and the command window take their fixed places from it.
bool laptop_screen()
{
    return layout_screen_width == 1440 && layout_screen_height == 900;
}

std::string window_title(const char* base)
{
    std::string title = base;
    if (shm_child)
        title += " (shared memory)";
    return title;
}

static void debug_text(const char* text)
{
    if (params.Debug)
        print_message_text(text);
}

// Closing a main window ends the program. GLUT forgets the window, so its
// record is closed first and no later call reaches it; a window that goes
// while the program ends is no second request to end it.
void main_window_closed()
{
    // GLUT makes the closing window current for its close callback, so this id finds the record to
    // mark closed.
    int id = glutGetWindow();
    for (WindowRecord& record : windows)
        if (record.id == id)
            record.open = 0;
    if (!program_exiting())
        exit_program();
}

// ---- the root layout ----

void root_subwindow_rect(int kind, int* x, int* y, int* width, int* height)
{
    // The view's side follows from the root's width alone. A root of 1200 x 1000 gives 827 * 1200
    // / 1256 = 790, so the panel is 410 x 790 beside the view and the command strip 1200 x 210
    // below. In a wide, low root the strip's height can come out zero or negative.
    int w = windows[ROOT_WINDOW].width, h = windows[ROOT_WINDOW].height;
    // Where y = x meets the panel's edge y = -(827/429)(x - w).
    int side = (int)std::lround(VIEW_SIDE_LIMIT * (double)w / (VIEW_SIDE_LIMIT + PANEL_WIDTH_LIMIT));
    Place place{0, 0, side, side};
    if (kind == PANEL_WINDOW)
        place = {side, 0, w - side, side};
    else if (kind == COMMAND_WINDOW)
        place = {0, side, w, h - side};
    *x = place.x;
    *y = place.y;
    *width = place.width;
    *height = place.height;
}

// Leaves the moved sub-window current; root_window_reshape restores the view window once all are
// placed.
static void move_subwindow(int index, const Place& place)
{
    if (!windows[index].open)
        return;
    glutSetWindow(windows[index].id);
    glutPositionWindow(place.x, place.y);
    glutReshapeWindow(place.width, place.height);
    glFinish();
}

static void root_window_reshape(int width, int height)
{
    // Returning here keeps the last usable size in the root's record.
    if (width < 3 || height < 3)
        return;
    // The new size must be stored first, because root_subwindow_rect reads it from the record.
    WindowRecord& root = windows[ROOT_WINDOW];
    root.width = width;
    root.height = height;
    Place view, panel, command;
    root_subwindow_rect(VIEW_WINDOW, &view.x, &view.y, &view.width, &view.height);
    root_subwindow_rect(PANEL_WINDOW, &panel.x, &panel.y, &panel.width, &panel.height);
    root_subwindow_rect(COMMAND_WINDOW, &command.x, &command.y, &command.width, &command.height);
    // A sub-window whose area has shrunk below 2 pixels keeps its old place and size. The view
    // needs only its width tested, being square.
    if (command.width >= 2 && command.height >= 2)
        move_subwindow(COMMAND_WINDOW, command);
    if (panel.width >= 2 && panel.height >= 2)
        move_subwindow(PANEL_WINDOW, panel);
    if (view.width >= 2)
        move_subwindow(VIEW_WINDOW, view);
    // The viewport belongs to the current window's context, and the moves above may have left a
    // sub-window current.
    glutSetWindow(root.id);
    glViewport(0, 0, width, height);
    make_view_window_current();
}

static void root_display() {}

// The root window, or one tile of the screen for "-Tile".
static Place root_window_place()
{
    int sw = layout_screen_width, sh = layout_screen_height;
    if (!window_options.tile_mode)
        return {15, 15, std::min(sw - 31, 1200), std::min(sh - 31, 1000)};
    // At least 1 each, so that the divisions below never divide by zero.
    int columns = std::max(window_options.tile_columns, 1);
    int rows = std::max(window_options.tile_rows, 1);
    int tile = window_options.tile_index;
    return {(tile / columns) * (sw / columns), (tile % columns) * (sh / rows), sw / columns,
            sh / rows};
}

// ---- the view window ----

void view_window_reshape(int width, int height)
{
    if (!graphics_up())
        return;
    // The size is asked of the current window, so a caller passing 0 must make the view window
    // current first, as reapply_view_reshape does.
    if (width == 0) {
        width = glutGet(GLUT_WINDOW_WIDTH);
        height = glutGet(GLUT_WINDOW_HEIGHT);
    }
    glViewport(0, 0, width, height);
    // A height of 0 gives an aspect of 1 instead of a division by zero.
    view_aspect = height > 0 ? (double)width / height : 1.0;
    apply_projection();
    view_matrices_state = 1;
    WindowRecord& view = windows[VIEW_WINDOW];
    view.width = view.reshape_width = width;
    view.height = view.reshape_height = height;
    init_stereo_eyes(width, height);
    view.x = glutGet(GLUT_WINDOW_X);
    view.y = glutGet(GLUT_WINDOW_Y);
}

static Place separate_view_place()
{
    int sw = layout_screen_width, sh = layout_screen_height;
    // The side grows with the screen height up to the limit: 768 lines give 767 * 827 / 1024 =
    // 619, while 1080 would give 871 and is cut to 827.
    view_window_side = std::min((sh - 1) * VIEW_SIDE_LIMIT / 1024, VIEW_SIDE_LIMIT);
    if (exhibit_mode) {
        // Five sixths of the shorter screen side, centred: on 1920 x 1080 a square of 900 at (510,
        // 90).
        view_window_side = std::min(sw, sh) * 5 / 6;
        int side = view_window_side;
        return {(sw - side) / 2, (sh - side) / 2, side, side};
    }
    // view_window_side is not set to 800 here. It keeps the computed 899 * 827 / 1024 = 726, so
    // panel_window_x becomes 834, just right of the view's edge at 804.
    if (laptop_screen())
        return {4, 44, 800, 800};
    return {0, 15, view_window_side, view_window_side};
}

static void record_screen_size()
{
    int logical_width, logical_height;
    logical_screen_size(&logical_width, &logical_height);
    // Both logical dimensions must be positive to count; otherwise the size of screen 0 is used.
    if (logical_width > 0 && logical_height > 0) {
        layout_screen_width = logical_width;
        layout_screen_height = logical_height;
        printf("Using a logical screen size of %d by %d.\n", logical_width, logical_height);
        fflush(stdout);
    } else {
        layout_screen_width = screen_width(0);
        layout_screen_height = screen_height(0);
    }
    if (params.Debug) {
        printf("screen size is (%d, %d).\n", layout_screen_width, layout_screen_height);
        fflush(stdout);
    }
}

void open_view_window()
{
    if (!graphics_up())
        return;
    // By default freeglut ends the process itself when a window is closed. Continuing leaves the
    // ending to main_window_closed.
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    // Must come before any placing: root_window_place, separate_view_place and laptop_screen all
    // read the recorded size.
    record_screen_size();
    WindowRecord& view = windows[VIEW_WINDOW];
    if (window_options.root_layout) {
        debug_text("opening windows in root window\nopen_view_window : glutInitWindowPosition : ");
        Place place = root_window_place();
        glutInitWindowPosition(place.x, place.y);
        glutInitWindowSize(place.width, place.height);
        WindowRecord& root = windows[ROOT_WINDOW];
        root.id = glutCreateWindow("Quorvane");
        // The window system may grant another size than the one asked for, so it is read back;
        // root_subwindow_rect below needs it in the record.
        root.width = glutGet(GLUT_WINDOW_WIDTH);
        root.height = glutGet(GLUT_WINDOW_HEIGHT);
        glutDisplayFunc(root_display);
        glutReshapeFunc(root_window_reshape);
        glutSpecialFunc(special_key_handler);
        glutCloseFunc(main_window_closed);
        Place sub;
        root_subwindow_rect(VIEW_WINDOW, &sub.x, &sub.y, &sub.width, &sub.height);
        view.id = glutCreateSubWindow(root.id, sub.x, sub.y, sub.width, sub.height);
        view_window_side = sub.width;
    } else {
        debug_text("opening separate windows.\nopen_view_window : glutInitWindowPosition : ");
        Place place = separate_view_place();
        glutInitWindowPosition(place.x, place.y);
        glutInitWindowSize(place.width, place.height);
        debug_text("open_view_window : glutCreateWindow");
        view.id = glutCreateWindow(window_title("Quorvane").c_str());
    }
    // Either branch leaves the new view window current, so this and the callbacks below attach to
    // it and not to the root.
    glutCloseFunc(main_window_closed);
    panel_window_x = view_window_side + 108;
    command_window_top = view_window_side + 175;

    glutReshapeFunc(view_window_reshape);
    glutMouseFunc(trackmouse_mouse);
    glutMotionFunc(trackmouse_motion);
    glutKeyboardFunc(view_key_down);
    glutKeyboardUpFunc(view_key_up);
    glutSpecialFunc(special_key_handler);
    // A held key then reports one press and one release instead of a stream of presses.
    glutIgnoreKeyRepeat(1);

    view.width = view.reshape_width = glutGet(GLUT_WINDOW_WIDTH);
    view.height = view.reshape_height = glutGet(GLUT_WINDOW_HEIGHT);
    view.x = glutGet(GLUT_WINDOW_X);
    view.y = glutGet(GLUT_WINDOW_Y);
    glViewport(0, 0, view.width, view.height);
    init_stereo_eyes(view.width, view.height);
    view.ortho_min_x = -view_aspect;
    view.ortho_min_y = -1;
    view.ortho_max_x = view_aspect;
    view.ortho_max_y = 1;
    // Has to precede cmd_cursor, since set_view_cursor does nothing for a window that is not open.
    view.open = 1;
    install_display_function();
    cmd_cursor(0, 1);
    snprintf(view.name, sizeof view.name, "view");
}

// ---- the control-panel window ----

void draw_control_panel_now()
{
    draw_control_panel();
}

// ---- the command window ----

void open_command_window()
{
    if (!graphics_up() || (window_options.root_layout && windows[ROOT_WINDOW].id == NO_WINDOW))
        return;
    console_clear();
    int sw = layout_screen_width, sh = layout_screen_height;
    // The command window is created with a plain double-buffered mode. The saved mode is put back
    // after its creation so that later windows get the mode chosen before.
    unsigned int saved_mode = (unsigned int)glutGet(GLUT_INIT_DISPLAY_MODE);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
    WindowRecord& command = windows[COMMAND_WINDOW];
    if (window_options.root_layout) {
        Place sub;
        root_subwindow_rect(COMMAND_WINDOW, &sub.x, &sub.y, &sub.width, &sub.height);
        // Opens no larger than 1271 x 126: in a 1200 x 1000 root the strip is 1200 x 210 but the
        // window 1200 x 126. A later reshape of the root gives it the whole strip.
        command.id = glutCreateSubWindow(windows[ROOT_WINDOW].id, sub.x, sub.y,
                                         std::min(sub.width, COMMAND_WIDTH_LIMIT),
                                         std::min(sub.height, COMMAND_HEIGHT));
    } else {
        // The top is capped to keep the window on the screen. On 1920 x 1080 the side of 827 asks
        // for 1002, but 1080 - 1 - 234 = 845 is used, with a width of 1271.
        Place place{0, std::min(command_window_top, sh - 1 - 234),
                    std::min(sw - 1 - 8, COMMAND_WIDTH_LIMIT), COMMAND_HEIGHT};
        if (laptop_screen())
            place = {813, 731, 616, 128};
        glutInitWindowPosition(place.x, place.y);
        glutInitWindowSize(place.width, place.height);
        char title[64];
        snprintf(title, sizeof title, "%s Command Window", "Quorvane");
        command.id = glutCreateWindow(window_title(title).c_str());
    }
    glutCloseFunc(main_window_closed);
    glutInitDisplayMode(saved_mode);
    glutDisplayFunc(console_display);
    glutReshapeFunc(console_reshape);
    glutKeyboardFunc(command_window_keyboard);
    glutSpecialFunc(special_key_handler);
    // Clear colour and dithering are state of this window's own context, so the view is not
    // affected.
    glClearColor(51 / 255.0f, 51 / 255.0f, 51 / 255.0f, 1.0f);
    glDisable(GL_DITHER);
    command.x = glutGet(GLUT_WINDOW_X);
    command.y = glutGet(GLUT_WINDOW_Y);
    command.width = glutGet(GLUT_WINDOW_WIDTH);
    command.height = glutGet(GLUT_WINDOW_HEIGHT);
    snprintf(command.name, sizeof command.name, "command");
    command.open = 1;
    console_enabled = 1;
}

void open_other_windows()
{
    // Inside the root layout the others are its sub-windows: no root, no others.
    if (!graphics_up() || (window_options.root_layout && windows[ROOT_WINDOW].id == NO_WINDOW))
        return;
    debug_text("Opening other windows : ");
    if (window_options.panel_window_enabled) {
        // Installed before the panel is created, because opening it already enters a page.
        install_page_callbacks();
        // Its opening makes MAIN current, whose entry builds the Main page,
        // the tabs and the Dynamics page.
        create_control_panel(window_options.font.c_str(), window_options.font_folder.c_str(),
                             params.Debug, panel_window_x);
        if (windows[PANEL_WINDOW].open)
            select_panel(1u << CP_MAIN);
    }
    if (window_options.command_window_enabled)
        open_command_window();
    make_view_window_current();
}


// ---- cursor and pixel aspect ----

static void set_view_cursor(int shape)
{
    // Leaves the view window current, so nothing needs restoring after it, unlike
    // set_window_cursor.
    if (!windows[VIEW_WINDOW].open)
        return;
    glutSetWindow(windows[VIEW_WINDOW].id);
    glutSetCursor(shape);
}

static void set_window_cursor(int index, int shape)
{
    if (!windows[index].open)
        return;
    glutSetWindow(windows[index].id);
    glutSetCursor(shape);
    make_view_window_current();
}

void cmd_cursor(int value, int count)
{
    if (!graphics_up())
        return;
    // Without an argument the value passed in is ignored, so the command form may hand over
    // w.ints[0] unchecked.
    if (count == 0)
        value = cursor_choice;
    cursor_choice = value;
    // The choice above is still remembered, but the pointer stays hidden and cursor_state is left
    // as it was.
    if (window_options.vj_mode) {
        set_view_cursor(GLUT_CURSOR_NONE);
        return;
    }
    switch (value) {
    case 2:
        set_view_cursor(GLUT_CURSOR_NONE);
        cursor_state = CURSOR_HIDDEN;
        // The changed default outlasts this call: a later `cursor 0` gives the view the text
        // cursor too.
        if (shm_child) {
            default_cursor_shape = GLUT_CURSOR_TEXT;
            set_window_cursor(PANEL_WINDOW, GLUT_CURSOR_TEXT);
            set_window_cursor(COMMAND_WINDOW, GLUT_CURSOR_TEXT);
        }
        break;
    // Hides the pointer over the view as 2 does, but cursor_state still says shown.
    case 1:
        set_view_cursor(GLUT_CURSOR_NONE);
        cursor_state = CURSOR_SHOWN;
        break;
    case 0:
        set_view_cursor(default_cursor_shape);
        cursor_state = CURSOR_SHOWN;
        break;
    default:
        break;
    }
}

// cursor [0|1|2]
void cmd_cursor(CommandWords& w)
{
    cmd_cursor(w.ints[0], w.count);
}

// The view reshape again at the view window's present size.
static void reapply_view_reshape()
{
    if (!graphics_up() || !windows[VIEW_WINDOW].open)
        return;
    glutSetWindow(windows[VIEW_WINDOW].id);
    view_window_reshape(0, 0);
}

void cmd_pixaspect(int count, double x, double y)
{
    if (count == 0) {
        print_message("Current pixel aspect ratio is %f = %f / %f, (x / y).\n",
                      pixel_aspect_y != 0 ? pixel_aspect_x / pixel_aspect_y : 0.0,
                      pixel_aspect_x, pixel_aspect_y);
        return;
    }
    // `pixaspect 1.2` thus means 1.2 / 1.
    if (count == 1)
        y = 1.0;
    // A zero or negative factor collapses the projection to nothing.
    if (!(x > 0) || !(y > 0)) {
        // Because the test is written as !(x > 0), it turns away a NaN as well. The former ratio
        // stays in force, as nothing has been stored yet.
        print_error("!Bad value for parameter.");
        return;
    }
    pixel_aspect_x = x;
    pixel_aspect_y = y;
    reapply_view_reshape();
}

// pixaspect [X [Y]]
void cmd_pixaspect(CommandWords& w)
{
    cmd_pixaspect(w.count, w.doubles[0], w.doubles[1]);
}

void pixel_aspect_changed()
{
    // With no component present, these commands run first, in this order, so that the redraw has
    // something to show.
    if (ncomps == 0)
        for (const char* line : {"cyl=.15", "unknot 4", "about z 45", "#3 split"})
            execute_command_text(line);
    // The projection is applied anew before the redraw, which would otherwise still use the old
    // ratio.
    reapply_view_reshape();
    redraw_view_window();
}
