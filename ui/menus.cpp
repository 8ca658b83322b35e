// The pop-up menu tree: its table, its building and attachment, and the
// handlers, each ending in a command line or in a call the commands reach too.
#include "ui/menus.h"

#include <GL/freeglut.h>
#include <cstdio>
#include <string>
#include <vector>

#include "render/gl_state.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/preferences.h"
#include "runtime/program.h"
#include "runtime/script_flow.h"
#include "runtime/window_table.h"
#include "ui/layout.h"

// Null when no control panel is connected; forces_menu_selected then reports that instead of
// calling it.
void (*panel_button_action_hook)(int code) = nullptr;
// When set, it receives the command lines of the menus in place of the executor.
void (*menu_line_hook)(const char* line) = nullptr;

// ---- the tree ----
// Entries in the order they show. A blank label is an inert spacer of value
// -1, "----" an inert separator of value 0.

namespace {

// Values 1 and 9 are handled directly by layout_menu_selected, and the others must have a row in
// layout_lines. The separator's 0 has none, so choosing it does nothing.
constexpr MenuEntry layout_entries[] = {
    {"standard", 3}, {"left", 4}, {"right", 5}, {"compact", 7}, {"fullscreen", 6},
    {"sstereo test", 11}, {"----", 0}, {"Save layout", 1}, {"Restore layout", 2},
    {"Save this layout as default", 9},
};

// Values from 0 up encode a panel and a subpanel as panel + 100 * subpanel: 102 is subpanel 1 of
// panel 2, and 309 and 209 are two subpanels of panel 9. Panel numbers must therefore stay below
// 100, and special actions use negative values.
constexpr MenuEntry panel_entries[] = {
    {"Colour scheme", 0, Menu::colour_scheme},
    {"Main", 0}, {"Dynamics", 12}, {"Sketch", 2}, {"Celtic knotting", 102}, {"Edit", 7},
    {"4D", 1}, {"Surface", 3}, {"Comp", 22}, {"Constructions", 19}, {"Tangle calculator", 14},
    {"Welkarn-X", 309}, {"Welkarn-R", 209}, {"DemoA", 8}, {"DemoB", 11}, {"Benchmarks", 13},
    {" ", -1}, {" ", -1}, {"---- Experimental: ----", -1}, {" ", -1},
    {"BFACF", 18}, {"proximity maps", 20}, {"DNA looping", 119}, {"Lorenz", 15}, {"Paint", 10},
    {"VX", 17}, {"???", 6},
    {"  ", -1, Menu::main, MenuShown::no_panel_memo},
    {"Remember control panel settings", -1024, Menu::main, MenuShown::no_panel_memo},
    {"  ", -1}, {"Control panel in view window", -1025},
};

// This menu, the Welkarn one and the manuals share one handler, so a value must mean the same page
// in all three tables. Each needs a row in web_pages.
constexpr MenuEntry www_entries[] = {
    {"Quorvane Site", 1}, {"Quorvane Bulletin Board", 15}, {"Quorvane Download Site", 2},
    {"PostScript Examples", 4}, {"----", 0}, {"Make a donation!", 3},
    {"Calderwyne Software Home Page", 12},
};

constexpr MenuEntry welkarn_entries[] = {
    {"PDF files:", 0}, {"Tangle Primer", 5}, {"Welkarn-X Manual", 6}, {"Welkarn-X Examples", 7},
    {"Welkarn-R Manual", 8}, {"Welkarn-R Examples", 9},
};

constexpr MenuEntry manual_entries[] = {
    {"Quorvane Manual (PDF)", 10}, {"Rough Guide to the Quorvane Demos (PDF)", 16},
    {"Quorvane Manual (HTML)", 11}, {"Quorvane new commands (HTML)", 14},
    {"Welkarn", 0, Menu::welkarn},
};

// The values are not interpreted here; they go to the panel's button hook as they are.
constexpr MenuEntry forces_entries[] = {
    {"Init", 100}, {"Damped / no collisions (A)", 115}, {"Undamped / allow collisions (B)", 116},
};

constexpr MenuEntry extras_entries[] = {
    {"Frame rate", 2}, {"Utility sphere", 1}, {"Toggle anaglyph stereo on/off", 3},
};

// The value is the very argument given to set_twosided_lighting.
constexpr MenuEntry platform_entries[] = {
    {"Disable twosided lighting", 0}, {"Enable twosided lighting", 1},
};

// For an entry that opens a submenu the 0 is a filler, as init_menus passes GLUT the submenu's id
// instead.
constexpr MenuEntry main_entries[] = {
    {"Window layout", 0, Menu::window_layout},
    {"Control panel", 0, Menu::control_panel, MenuShown::panel_open},
    {"WWW", 0, Menu::www}, {"Manuals", 0, Menu::manuals}, {"Forces", 0, Menu::forces},
    {"Extras", 0, Menu::extras}, {"Linux", 0, Menu::platform},
    {"reset all", 1}, {"preferences...", 2}, {"exit", 1022},
};

// A submenu must stand before the menu that opens it, because init_menus needs its id by then:
// colour_scheme before control_panel, welkarn before manuals. Main comes last, and menu_record
// relies on that for its fallback.
constexpr MenuRecord tree[] = {
    {Menu::colour_scheme, colour_scheme_selected, {}},  // filled at run time only
    {Menu::window_layout, layout_menu_selected, layout_entries},
    {Menu::control_panel, panel_menu_selected, panel_entries},
    {Menu::www, www_menu_selected, www_entries},
    {Menu::welkarn, www_menu_selected, welkarn_entries},
    {Menu::manuals, www_menu_selected, manual_entries},
    {Menu::forces, forces_menu_selected, forces_entries},
    {Menu::extras, extras_menu_selected, extras_entries},
    {Menu::platform, platform_menu_selected, platform_entries},
    {Menu::main, main_menu_selected, main_entries},
};
// A Menu value added without a row here stops the build instead of leaving an id of 0.
static_assert(std::size(tree) == MENU_COUNT);

// The position in the vector is the entry's menu value, so schemes must not be removed or
// reordered once shown.
struct ColourScheme {
    std::string label, command;
};

}  // namespace

// Indexed by the Menu value, not by the position in `tree`. Zero until init_menus has run; GLUT's
// own ids start at 1.
static int menu_ids[MENU_COUNT];
static bool menus_built = false;
static std::vector<ColourScheme> colour_scheme_commands;

std::span<const MenuRecord> menu_tree()
{
    return tree;
}

// A menu without a row yields the last record, the main menu, so the reference is valid in any
// case.
const MenuRecord& menu_record(Menu menu)
{
    for (const MenuRecord& record : tree)
        if (record.menu == menu)
            return record;
    return tree[MENU_COUNT - 1];
}

bool menu_entry_shown(const MenuEntry& entry, bool panel_open, bool panel_memo)
{
    switch (entry.shown) {
    case MenuShown::panel_open: return panel_open;
    case MenuShown::no_panel_memo: return !panel_memo;
    case MenuShown::always: break;
    }
    return true;
}

int menu_id(Menu menu)
{
    return menu_ids[(int)menu];
}

// glutAttachMenu joins the current menu to the current window, so both are selected first. A
// closed window is skipped.
static void attach_to_window(int index, int menu)
{
    if (!windows[index].open)
        return;
    glutSetWindow(windows[index].id);
    glutSetMenu(menu);
    glutAttachMenu(GLUT_RIGHT_BUTTON);
}

// Builds the tree once. Calls that come too early, before graphics or before the panel or command
// window is open, return without setting menus_built, so a later call can still succeed.
void init_menus()
{
    if (menus_built || !graphics_up() || exhibit_mode)
        return;
    // Read at building time and not again: a panel opened later does not bring its submenu into an
    // existing tree.
    bool panel_open = windows[PANEL_WINDOW].open, command_open = windows[COMMAND_WINDOW].open;
    if (!panel_open && !command_open)
        return;
    if (params.Debug) {
        printf("Initializing menus.\n");
        fflush(stdout);
    }
    for (const MenuRecord& record : tree) {
        // The new menu becomes GLUT's current one, so the entries added below go into it.
        int id = glutCreateMenu(record.selected);
        for (const MenuEntry& entry : record.entries) {
            if (!menu_entry_shown(entry, panel_open, panel_memo_found))
                continue;
            // Menu::main stands for "no submenu", which works because the main menu is not nested
            // in another one.
            if (entry.submenu != Menu::main)
                glutAddSubMenu(entry.label, menu_ids[(int)entry.submenu]);
            else
                glutAddMenuEntry(entry.label, entry.value);
        }
        // Adds the schemes registered before the menus existed, numbered by position just as
        // add_colour_scheme_entry numbers the later ones.
        if (record.menu == Menu::colour_scheme)
            for (size_t i = 0; i < colour_scheme_commands.size(); ++i)
                glutAddMenuEntry(colour_scheme_commands[i].label.c_str(), (int)i);
        menu_ids[(int)record.menu] = id;
    }
    menus_built = true;
    attach_to_window(PANEL_WINDOW, menu_ids[(int)Menu::main]);
    attach_to_window(COMMAND_WINDOW, menu_ids[(int)Menu::main]);
    make_view_window_current();
}

// Works before and after the menus are built: the scheme is stored in either case, and an existing
// menu is extended at once. Null arguments become empty strings, and beyond the limit the entry is
// refused with a message.
void add_colour_scheme_entry(const char* label, const char* command)
{
    if (colour_scheme_commands.size() >= COLOUR_SCHEME_LIMIT) {
        print_error("!Too many entries in menu");
        return;
    }
    // Taken before the push, so it equals the index the new entry gets.
    int value = (int)colour_scheme_commands.size();
    colour_scheme_commands.push_back({label ? label : "", command ? command : ""});
    if (menus_built && graphics_up()) {
        glutSetMenu(menu_ids[(int)Menu::colour_scheme]);
        glutAddMenuEntry(colour_scheme_commands.back().label.c_str(), value);
    }
}

int colour_scheme_count()
{
    return (int)colour_scheme_commands.size();
}

// ---- the handlers ----

static void run_menu_line(const std::string& line)
{
    // Handlers that act through a command pass it here, so setting the hook redirects them all.
    if (menu_line_hook)
        menu_line_hook(line.c_str());
    else
        execute_command_text(line.c_str());
}

// reset all 1, preferences... 2, exit 1022
void main_menu_selected(int value)
{
    switch (value) {
    case 1:
        run_menu_line("reset all");
        // The menu hangs on the panel and command windows, so the view is marked for redrawing
        // explicitly.
        post_window_redisplay(VIEW_WINDOW);
        break;
    case 2: {
        const char* folder = preferences_folder();
        if (!folder) {
            print_error("!Can't find preferences folder.");
            break;
        }
        // Quoted, so a folder with blanks stays one word.
        run_menu_line(std::string("www file \"") + folder + "/quorvanerc.qvs\"");
        break;
    }
    case 1022:
        // Called directly rather than through a command line, so menu_line_hook does not see it.
        exit_program();
    }
}

namespace {
// Pairs a menu value with the command line it runs; the values must match those in layout_entries.
struct MenuLine {
    int value;
    const char* line;
};
constexpr MenuLine layout_lines[] = {
    {3, "wlay stan"}, {4, "wlay left"}, {5, "wlay right"}, {7, "wlay compact"},
    {6, "wlay full"}, {2, "<QVwinfo.qvs"}, {11, "<sstereo-init.qvs"},
};
}  // namespace

void layout_menu_selected(int value)
{
    if (value == 1) {
        // With a count of 0 the null name is not read and the file is QVwinfo.qvs, the one
        // "Restore layout" runs.
        save_window_layout(0, nullptr, 0);
        return;
    }
    if (value == 9) {
        save_window_layout(1, nullptr, 0);
        return;
    }
    for (const MenuLine& row : layout_lines)
        if (row.value == value)
            run_menu_line(row.line);
}

// A value v >= 0 is panel v mod 100 with subpanel v / 100; other negative
// values are spacers.
void panel_menu_selected(int value)
{
    if (value == -1025) {
        run_menu_line("<cpanel_in_view.qvs");
    } else if (value == -1024) {
        run_menu_line("panel memo");
    } else if (value >= 0) {
        post_window_redisplay(PANEL_WINDOW);
        make_view_window_current();
        // The remainder is the panel and the quotient the subpanel: 309 gives "panel set 9 3", and
        // 12 gives "panel set 12 0".
        run_menu_line("panel set " + std::to_string(value % 100) + " " +
                      std::to_string(value / 100));
    }
}

void colour_scheme_selected(int value)
{
    // The value is an index into the stored schemes, so it is checked before the vector is read.
    if (value >= 0 && value < (int)colour_scheme_commands.size())
        run_menu_line(colour_scheme_commands[(size_t)value].command);
}

namespace {
// The address is one of two site constants, chosen by maker_site, followed by `path`. A null
// warning means that nothing is printed.
struct WebPage {
    int value;
    bool maker_site;
    const char* path;
    const char* warning;
};
constexpr WebPage web_pages[] = {
    {1, false, "", nullptr},
    {2, false, "/download", nullptr},
    {3, true, "/QVdonate", nullptr},
    {4, false, "/postscript", nullptr},
    {5, false, "/QVman/TanglePrimer.pdf", nullptr},
    {6, false, "/QVman/Welkarn-Xmanual.pdf", nullptr},
    {7, false, "/QVman/Welkarn-Xexamples.pdf", nullptr},
    {8, false, "/QVman/Welkarn-Rmanual.pdf", nullptr},
    {9, false, "/QVman/Welkarn-Rexamples.pdf", nullptr},
    {10, false, "/manual/QVman.pdf", "!Warning: Out of date!"},
    {11, false, "/manual/", "!Warning: Super out of date and often incorrect!"},
    {12, true, "", nullptr},
    {14, false, "/man", nullptr},
    {15, false, "/phpBB", nullptr},
    {16, false, "/QVman/RoughGuideQuorvaneDemos.pdf", nullptr},
};
}  // namespace

// The WWW, Manuals and Welkarn entries.
void www_menu_selected(int value)
{
    // Headings and separators carry the value 0, which no row has, so choosing one falls through
    // without effect.
    for (const WebPage& page : web_pages)
        if (page.value == value) {
            run_menu_line(std::string("www ") +
                          (page.maker_site ? MAKER_WEB_SITE : PROGRAM_WEB_SITE) + page.path);
            // Printed after the line has been handed on, so the page is requested whether or not
            // there is a warning.
            if (page.warning)
                print_error("%s", page.warning);
            return;
        }
}

void forces_menu_selected(int value)
{
    if (!panel_button_action_hook) {
        print_error("!the control panel is not available in this build");
        return;
    }
    panel_button_action_hook(value);
}

// The anaglyph command keeps the flag itself, so the entry asks it to switch
// to the other state rather than flipping the flag behind its back.
void extras_menu_selected(int value)
{
    make_view_window_current();
    switch (value) {
    case 2: run_menu_line("special ~frames"); break;
    case 1: run_menu_line("special ~sphere"); break;
    case 3:
        // A missing hook counts as off, so the entry then asks for "anag init".
        run_menu_line(anaglyph_on_hook && anaglyph_on_hook() ? "anag off" : "anag init");
        post_window_redisplay(VIEW_WINDOW);
        break;
    }
    post_window_redisplay(VIEW_WINDOW);
}

void platform_menu_selected(int value)
{
    // Values other than 0 and 1 are ignored, so the lighting switch gets nothing else from here.
    if (value == 0 || value == 1)
        set_twosided_lighting(value);
}
