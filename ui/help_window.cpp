// The help window, the `help` command and the loader of help files.
#include "ui/help_window.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/paths.h"
#include "runtime/preferences.h"
#include "runtime/program.h"
#include "runtime/scripts.h"
#include "runtime/strings.h"
#include "runtime/window_table.h"
#include "ui/commands.h"
#include "ui/fonts.h"
#include "ui/keys.h"

std::string help_file_name;
int whats_new_pending = 1;
int whats_new_number = 10;
unsigned char help_handoff = 0;
unsigned char help_window_open = 0;
int help_window_id = 0;
double help_scroll = 0;
unsigned char help_close_hover = 0;
unsigned char help_corner_warning = 0;

int (*get_panel_number_hook)(const char* name, int* number) = nullptr;
unsigned (*current_panel_hook)() = nullptr;
unsigned (*current_subpanel_hook)() = nullptr;

static const char* const close_label = "close window";
constexpr int HELP_LINE_HEIGHT = 15;
constexpr int HELP_READ_SIZE = 222;          // a read takes at most 221 characters
constexpr int CORNER_WARNING_DISTANCE2 = 17432;  // about 132 pixels, squared

static std::vector<std::string> help_lines;
// Set when the window opens and at each reshape. help_display and over_close_button both read it,
// so the drawn button and the area that answers clicks agree.
static HelpGeometry geometry{};
static int press_y = 0;
static double press_scroll = 0;
static int previous_corner_distance2 = INT_MAX;

// ---- the command ----

// The panel forms: the file named for a page, kept for the help button.
static void help_panel(const char* const words[4], const int32_t ints[4], int count)
{
    if (count == 2) {
        help_file_name = words[1];
        return;
    }
    if (count != 3 && count != 4)
        return;
    if (!get_panel_number_hook || !current_panel_hook || !current_subpanel_hook) {
        print_error("!the control panel is not available in this build");
        return;
    }
    int panel = ints[1];  // a page given by number keeps it
    if (!get_panel_number_hook(words[1], &panel))
        return;
    // The range keeps the shift within 32 bits. Page 3 is the one shown when the hook returns 8; a
    // form for another page changes nothing.
    if (panel < 0 || panel > 31 || current_panel_hook() != 1u << panel)
        return;
    if (count == 3) {
        help_file_name = words[2];
        return;
    }
    int subpanel = ints[2];
    if (subpanel >= 0 && subpanel <= 31 && current_subpanel_hook() == 1u << subpanel)
        help_file_name = words[3];
}

void cmd_help(const char* const words[4], const int32_t ints[4], int count)
{
    if (count < 1)
        return;
    // A lone word is taken as a command name, so `help panel` looks for help/panel.txt.
    if (count == 1) {
        show_command_help(words[0]);
        return;
    }
    if (is_abbrev_nocase(words[0], "panel")) {
        help_panel(words, ints, count);
    } else if (is_abbrev_nocase(words[0], "popup")) {
        if (count >= 3 && strcmp(words[2], "handoff") == 0) {  // exact: the whole word only
            help_handoff = 1;
            load_help_text(words[1]);
        } else if (is_abbrev(words[1], "close")) {
            close_help_window();
        } else {
            help_handoff = 0;
            load_help_text(words[1]);
        }
    } else {
        print_error("!Unknown option.");
    }
}

// help [NAME | panel ... | popup ...]
void cmd_help(CommandWords& w)
{
    const char* const words[4] = {w.words[1], w.words[2], w.words[3], w.words[4]};
    const int32_t ints[4] = {w.ints[0], w.ints[1], w.ints[2], w.ints[3]};
    cmd_help(words, ints, w.count);
}

void show_command_help(const char* name)
{
    std::string path = std::string("help/") + name + ".txt";
    FILE* file;
    if (open_in_path_quietly(path.c_str(), "r", &file)) {
        fclose(file);
        load_help_text(path.c_str());
        return;
    }
    print_error("No help for command `%.11s' available yet", name);
}

void show_panel_help()
{
    whats_new_pending = 0;
    // Emptied first, so a script that names no file for this page cannot leave an old name to be
    // shown. The script's `help panel` lines fill it again, and a name under two characters counts
    // as none.
    help_file_name.clear();
    cmd_read("cpanel_help.qvs");
    if (help_file_name.size() < 2 || !load_help_text(help_file_name.c_str()))
        print_error("!no help file available");
}

// ---- loading ----

static bool starts_with(const char* text, const char* prefix)
{
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

int load_help_text(const char* path)
{
    // Help files ship in the home folder, which is not on everyone's read path.
    home_once = 1;
    FILE* file;
    int found = open_regular_in_path(path, "r", &file);
    home_once = 0;  // not used when the file was found earlier on the path
    if (!found)
        return 0;
    help_lines.clear();
    int widest = 0;
    bool in_comment = false, in_skipped_block = false;
    char buffer[HELP_READ_SIZE];
    // A longer line arrives in pieces, each treated as a line of its own: 300 characters make rows
    // of 221 and 79.
    while (fgets(buffer, sizeof buffer, file)) {
        if (in_comment) {
            in_comment = !starts_with(buffer, "*/");
            continue;
        }
        if (starts_with(buffer, "/*")) {
            in_comment = true;
            continue;
        }
        if (starts_with(buffer, "%`-") || starts_with(buffer, "%`+")) {
            in_skipped_block = buffer[2] == '-';
            continue;
        }
        if (in_skipped_block)
            continue;
        // The line ends at its first control character, the newline included.
        char* end = buffer;
        // The cast keeps bytes of 128 and up, which are negative where char is signed and would
        // end the line. A tab is below 32 and does end it.
        while (static_cast<unsigned char>(*end) >= 32)
            ++end;
        *end = '\0';
        help_lines.emplace_back(buffer);
        widest = std::max(widest, text_width_8x13(buffer));
    }
    fclose(file);
    // An empty file opens no window but still counts as loaded.
    if (!help_lines.empty())
        open_help_window(static_cast<int>(help_lines.size()), widest);
    return 1;
}

int help_line_count()
{
    return static_cast<int>(help_lines.size());
}

const std::string& help_line(int index)
{
    // at() throws for an index out of range; a negative one becomes a huge size_t and is caught as
    // well.
    return help_lines.at(static_cast<size_t>(index));
}

// ---- the window ----

HelpWindowPlace help_window_place(int count, int widest, int screen_w, int screen_h)
{
    int label = text_width(FONT_HELVETICA_18, close_label);
    int width = std::max(label + 20, widest + 10);
    width = std::min(width, screen_w - 10);
    width = std::max(width, 487);
    // 64-bit arithmetic keeps a huge count from overflowing before the screen limit applies. 20
    // lines give 350 pixels: their last baseline lies at -125, just above the -130 where
    // help_text_rows would start the notes.
    long long tall = std::max(HELP_LINE_HEIGHT * static_cast<long long>(count) + 50, 60LL);
    int height = static_cast<int>(std::min(tall, static_cast<long long>(screen_h - 65)));
    return {width, height, (screen_w - width) / 2, (screen_h - height) / 2};
}

HelpGeometry help_geometry(int width, int height)
{
    double label = text_width(FONT_HELVETICA_18, close_label);
    double half_w = width / 2.0, half_h = height / 2.0;
    HelpGeometry g{};
    g.width = width;
    g.height = height;
    g.label_x = -label / 2;
    g.label_y = -half_h + 20;
    g.button_x0 = g.label_x - 5;
    g.button_y0 = -half_h + 13;
    g.button_x1 = label / 2 + 5;
    g.button_y1 = -half_h + 40;
    g.text_x = 5 - half_w;
    g.first_baseline = half_h - 15;
    g.hidden_above = half_h + 10;
    g.more_limit = -half_h + 45;
    return g;
}

std::vector<HelpTextRow> help_text_rows(const HelpGeometry& g, double scroll, int count)
{
    std::vector<HelpTextRow> rows;
    double baseline = g.first_baseline + scroll;
    for (int i = 0; i < count; ++i, baseline -= HELP_LINE_HEIGHT) {
        if (baseline < g.more_limit) {
            rows.push_back({HELP_ROW_MORE, baseline - HELP_LINE_HEIGHT});
            rows.push_back({HELP_ROW_DRAG, baseline - 2 * HELP_LINE_HEIGHT});
            break;
        }
        if (baseline < g.hidden_above)
            rows.push_back({i, baseline});
    }
    return rows;
}

// Closing by the window manager, or the destruction asked for here.
static void help_window_closed()
{
    // The window being closed is current here. If close_help_window has already cleared the id, or
    // a newer window has taken it, the test fails and that state is left alone.
    if (glutGetWindow() == help_window_id) {
        help_window_open = 0;
        help_window_id = 0;
    }
}

void close_help_window()
{
    if (!help_window_open)
        return;
    // The state is cleared before the window is destroyed, so the close callback that follows
    // finds nothing to do.
    int id = help_window_id;
    help_window_open = 0;
    help_window_id = 0;
    if (!graphics_up())
        return;
    glutDestroyWindow(id);
    make_view_window_current();
}

void open_help_window(int count, int widest)
{
    if (!graphics_up())
        return;
    close_help_window();
    HelpWindowPlace place = help_window_place(count, widest, screen_width(0), screen_height(0));
    // The display mode is global to GLUT, so it is put back after this window is created for those
    // made later.
    unsigned int saved_mode = static_cast<unsigned int>(glutGet(GLUT_INIT_DISPLAY_MODE));
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowPosition(place.x, place.y);
    glutInitWindowSize(place.width, place.height);
    help_window_id = glutCreateWindow("Quorvane Help");
    help_window_open = 1;
    glutInitDisplayMode(saved_mode);
    // GLUT attaches these callbacks to the current window, which glutCreateWindow has just made
    // the new one.
    glutCloseFunc(help_window_closed);
    glutDisplayFunc(help_display);
    glutMouseFunc(help_mouse);
    glutMotionFunc(help_motion);
    glutPassiveMotionFunc(help_passive_motion);
    glutReshapeFunc(help_reshape);
    glutSpecialFunc(help_special_key);
    glEnable(GL_DEPTH_TEST);
    help_close_hover = 0;
    help_corner_warning = 0;
    help_scroll = 0;
    previous_corner_distance2 = INT_MAX;
    geometry = help_geometry(place.width, place.height);
    make_view_window_current();
}

void help_reshape(int width, int height)
{
    geometry = help_geometry(width, height);
    if (!graphics_up())
        return;
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel, with the origin in the middle and y up. Near 0.5 and far -0.5 make
    // smaller z nearer: the label at -0.2 lies over the button at 0, and that over the warning box
    // at 0.2.
    glOrtho(-width / 2.0, width / 2.0, -height / 2.0, height / 2.0, 0.5, -0.5);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glViewport(0, 0, width, height);
}

static void fill_box(double x0, double y0, double x1, double y1, double z)
{
    glBegin(GL_QUADS);
    glVertex3d(x0, y0, z);
    glVertex3d(x1, y0, z);
    glVertex3d(x1, y1, z);
    glVertex3d(x0, y1, z);
    glEnd();
}

void help_display()
{
    if (!graphics_up())
        return;
    const HelpGeometry& g = geometry;
    glClearColor(0.2f, 0.2f, 0.4f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The box is 5 pixels larger than the button on every side and lies behind it, so it shows as
    // a red rim.
    if (help_corner_warning) {
        glColor3f(1, 0, 0);
        fill_box(g.button_x0 - 5, g.button_y0 - 5, g.button_x1 + 5, g.button_y1 + 5, 0.2);
    }
    if (help_close_hover)
        glColor3f(1, 0.8f, 0.6f);
    else
        glColor3f(1, 0.6f, 0.4f);
    // Text rows share the button's depth and come later, so under the default GL_LESS test they do
    // not write over it.
    fill_box(g.button_x0, g.button_y0, g.button_x1, g.button_y1, 0);
    glColor3f(1, 0.7f, 0.5f);
    for (const HelpTextRow& row : help_text_rows(g, help_scroll, help_line_count())) {
        const char* text = row.line == HELP_ROW_MORE   ? "More...."
                           : row.line == HELP_ROW_DRAG ? "(click and drag text)"
                                                       : help_lines[row.line].c_str();
        draw_text_8x13(text, g.text_x, row.baseline, 0);
    }
    glColor3f(0, 0, 0);
    draw_text_font(FONT_HELVETICA_18, close_label, g.label_x, g.label_y, -0.2);
    glutSwapBuffers();
}

// GLUT's pixels (y down from the top-left corner) against the button box.
static bool over_close_button(int x, int y)
{
    // In a window 487 by 350 the pixel (243, 330) becomes (-0.5, -155), inside the button's height
    // from -162 to -135.
    double cx = x - geometry.width / 2.0, cy = geometry.height / 2.0 - y;
    return cx > geometry.button_x0 && cx < geometry.button_x1 && cy > geometry.button_y0 &&
           cy < geometry.button_y1;
}

void help_mouse(int, int state, int x, int y)
{
    // Any button counts, on press and on release, so a drag that ends over the close button closes
    // the window too.
    help_close_hover = over_close_button(x, y);
    if (state == GLUT_DOWN) {
        press_y = y;
        press_scroll = help_scroll;
    }
    if (help_close_hover)
        close_help_window();
}

void help_motion(int, int y)
{
    // Measured from the press, not from the last event: a press at 300 dragged up to 260 adds 40
    // to the scroll held then.
    help_scroll = std::max(0.0, press_y - y + press_scroll);
    if (graphics_up())
        glutPostRedisplay();
}

void help_passive_motion(int x, int y)
{
    bool over = over_close_button(x, y);
    int distance2 = x * x + y * y;
    // Distance is from the top-left corner. (100, 60) gives 13600 and warns if the pointer came
    // from farther away; holding the same distance or moving off clears it.
    bool warning = distance2 < CORNER_WARNING_DISTANCE2 && distance2 < previous_corner_distance2;
    previous_corner_distance2 = distance2;
    bool changed = over != (help_close_hover != 0) || warning != (help_corner_warning != 0);
    help_close_hover = over;
    help_corner_warning = warning;
    if (changed && graphics_up())
        glutPostRedisplay();
    // Outside the redraw test, so the message repeats with each event that brings the pointer
    // closer.
    if (warning)
        print_message("\n\n\n\n *** Use the `%s' button to close the help window.\n", close_label);
}

void help_special_key(int key, int x, int y)
{
    if (help_handoff) {
        special_key_handler(key, x, y);
        return;
    }
    if (key != GLUT_KEY_F1 || !whats_new_pending)
        return;
    const char* folder = preferences_folder();
    if (!folder)
        return;
    std::string path = std::string(folder) + "/" + "whatsnew.dat";
    FILE* file = fopen(path.c_str(), "w");
    // Success needs the open, the print and the close; fclose writes out the buffer, so a full
    // disk may show only there.
    bool written = file && fprintf(file, "%d\n", whats_new_number) > 0;
    if (file && fclose(file) != 0)
        written = false;
    if (!written) {
        print_error("!Can't open file `%s'", path.c_str());
        return;
    }
    print_message("\n\nNot showing `What's New' upon next startup.\n\n");
}

void reset_help_window_flag()
{
    help_handoff = 0;
}
