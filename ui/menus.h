// The pop-up menus on the right button of the control panel and the command
// window: the whole tree as one table, and the handlers its entries reach.
#pragma once
#include <span>

enum class Menu : unsigned char {
    main, colour_scheme, window_layout, control_panel, www, manuals, forces, extras, platform,
    welkarn,
};
constexpr int MENU_COUNT = 10;
constexpr int COLOUR_SCHEME_LIMIT = 20;

// When an entry is part of its menu.
enum class MenuShown : unsigned char {
    always,
    panel_open,     // only while the control-panel window is open
    no_panel_memo,  // only when start-up found no control-panel memo
};

// An entry whose submenu is not Menu::main opens that menu (the main menu is
// nobody's submenu) and its value is unused.
struct MenuEntry {
    const char* label;
    int value;
    Menu submenu = Menu::main;
    MenuShown shown = MenuShown::always;
};

struct MenuRecord {
    Menu menu;
    void (*selected)(int value);
    std::span<const MenuEntry> entries;
};

// Every menu, each after the submenus it opens, so one pass builds them; the
// main menu is last.
std::span<const MenuRecord> menu_tree();
const MenuRecord& menu_record(Menu menu);
bool menu_entry_shown(const MenuEntry& entry, bool panel_open, bool panel_memo);

// Builds the tree once, when the control panel or the command window is open
// (never in exhibit mode), and attaches it to the right button of those two;
// the view window is current afterwards.
void init_menus();
// The GLUT id of a menu; 0 until the tree is built.
int menu_id(Menu menu);

// The panel command's colmenu option: a Colour scheme entry running COMMAND.
// Entries added before the tree is built join it when it is.
void add_colour_scheme_entry(const char* label, const char* command);
int colour_scheme_count();

void main_menu_selected(int value);
void layout_menu_selected(int value);
void panel_menu_selected(int value);
void colour_scheme_selected(int value);
void www_menu_selected(int value);
void forces_menu_selected(int value);
void extras_menu_selected(int value);
void platform_menu_selected(int value);

// The control panel's button action, set when the panel exists; the Forces
// entries hand it their button code.
extern void (*panel_button_action_hook)(int code);
// When set, the command lines of the entries go here instead of the executor
// (tests read them).
extern void (*menu_line_hook)(const char* line);
