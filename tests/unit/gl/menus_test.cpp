// The menus built on real windows: nothing without the control panel and
// the command window or in exhibit mode, else every menu with the entries
// its table shows, once, the view window current afterwards, and colour
// schemes joining their menu after it is built.
#include "ui/menus.h"

#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <string>

#include "runtime/parameters.h"
#include "runtime/preferences.h"
#include "runtime/program.h"
#include "runtime/window_table.h"
#include "ui/windows.h"
#include "view_context.h"

namespace {

int glut_entries(Menu menu)
{
    glutSetMenu(menu_id(menu));
    return glutGet(GLUT_MENU_NUM_ITEMS);
}

int table_entries(Menu menu, bool panel_open)
{
    int count = 0;
    for (const MenuEntry& entry : menu_record(menu).entries)
        count += menu_entry_shown(entry, panel_open, panel_memo_found) ? 1 : 0;
    return count;
}

void open_windows(int panel, int command)
{
    window_options = WindowOptions{};
    window_options.panel_window_enabled = panel;
    window_options.command_window_enabled = command;
    open_other_windows();
    // Closing them at exit must not end the run through the program's exit.
    for (int index : {PANEL_WINDOW, COMMAND_WINDOW})
        if (windows[index].open) {
            glutSetWindow(windows[index].id);
            glutCloseFunc(nullptr);
        }
    make_view_window_current();
}

TEST(Menus, NothingWithoutTheirWindowsOrInExhibitMode)
{
    REQUIRE_VIEW();
    open_windows(0, 0);
    init_menus();
    for (const MenuRecord& record : menu_tree())
        EXPECT_EQ(menu_id(record.menu), 0);

    open_windows(0, 1);
    exhibit_mode = 1;
    init_menus();
    exhibit_mode = 0;
    for (const MenuRecord& record : menu_tree())
        EXPECT_EQ(menu_id(record.menu), 0);
}

TEST(Menus, EveryMenuOnceWithTheEntriesOfItsTable)
{
    REQUIRE_VIEW();
    open_windows(1, 1);
    add_colour_scheme_entry("before", "echo before");  // joins when the tree is built
    params.Debug = 1;
    testing::internal::CaptureStdout();
    init_menus();
    std::string said = testing::internal::GetCapturedStdout();
    params.Debug = 0;
    EXPECT_EQ(said, "Initializing menus.\n");
    EXPECT_EQ(glutGetWindow(), windows[VIEW_WINDOW].id);

    int ids[MENU_COUNT];
    for (const MenuRecord& record : menu_tree()) {
        int id = menu_id(record.menu);
        EXPECT_NE(id, 0);
        for (int i = 0; i < (int)record.menu; ++i)
            EXPECT_NE(ids[i], id);
        ids[(int)record.menu] = id;
        if (record.menu != Menu::colour_scheme) {
            EXPECT_EQ(glut_entries(record.menu), table_entries(record.menu, true));
        }
    }
    EXPECT_EQ(glut_entries(Menu::main), 10);  // Control panel among them
    EXPECT_EQ(glut_entries(Menu::colour_scheme), 1);
    add_colour_scheme_entry("after", "echo after");
    EXPECT_EQ(glut_entries(Menu::colour_scheme), 2);

    // A second call builds nothing more.
    testing::internal::CaptureStdout();
    init_menus();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    for (const MenuRecord& record : menu_tree())
        EXPECT_EQ(menu_id(record.menu), ids[(int)record.menu]);
}

}  // namespace
