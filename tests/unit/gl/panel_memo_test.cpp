// The panel's memo with graphics up: what save_panel_state writes into the
// preferences folder, when it writes nothing, and that running its lines at
// the next start gives back the pages and subpanels.
#include "ui/panel_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/executor.h"
#include "runtime/program.h"
#include "tests/support/test_folder.h"
#include "ui/panel_names.h"
#include "ui/panel_objects.h"
#include "view_context.h"

namespace {

// Puts the panel globals into a known state around each test. SetUp only sets flags and the
// subpanel table, so no panel window is opened here.
struct PanelMemo : testing::Test {
    void SetUp() override
    {
        panel_exists = 1;
        panel_memo = 1;
        init_last_subpanel();
    }
    void TearDown() override
    {
        // These globals outlive the fixture. gtest runs TearDown after a skipped or failed body
        // too, so a page left shown cannot leak into the next test.
        panel_exists = 0;
        main_loop_started = 0;
        current_panel = 0;
        current_subpanel = 0;
        visible_objects = nullptr;
        init_last_subpanel();
    }
};

TEST_F(PanelMemo, WrittenAtExitAndReadAtTheNextStart)
{
    REQUIRE_VIEW();
    TestFolder folder;
    // last_subpanel holds a bit, the memo its position: 4 is 1 << 2 and is written as "3 2". In
    // the same way subpanel 2 of CP_DYNA becomes "12 1".
    last_subpanel[CP_SURF] = 4;
    select_panel_subpanel(1u << CP_DYNA, 2);
    save_panel_state(folder.path().c_str());
    const std::string memo = read_file(folder.path("cpanel.qvs"));
    EXPECT_EQ(memo,
              "panel lastsubpanel 3 2\n"
              "panel lastsubpanel 9 3\n"
              "panel lastsubpanel 12 1\n"
              "panel set 12 1\n"
              "panel memo 1\n");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"cpanel.qvs"}) << "no temporary file left";

    // The next start: the panel on its first page, the memo run as a script.
    init_last_subpanel();
    // Table and page are both moved off the saved state first, so the checks below can pass only
    // through the memo's lines.
    select_panel_subpanel(1u << CP_MAIN, 1);
    main_loop_started = 1;
    // Each command is passed without its newline; text after the last newline would not be run.
    for (size_t start = 0, end; (end = memo.find('\n', start)) != std::string::npos; start = end + 1)
        execute_command_text(memo.substr(start, end - start).c_str());
    EXPECT_EQ(last_subpanel[CP_SURF], 4);
    EXPECT_EQ(last_subpanel[CP_TSOLVE], 8);
    EXPECT_EQ(current_panel, 1u << CP_DYNA);
    EXPECT_EQ(current_subpanel, 2);
}

TEST_F(PanelMemo, ToolPagesAreNotShownAgain)
{
    REQUIRE_VIEW();
    for (int page : {CP_SKETCH, CP_EDIT, CP_BENCH, CP_TC}) {
        // A new folder for each page, so a memo from the page before cannot satisfy the checks.
        TestFolder folder;
        select_panel_subpanel(1u << page, 1);
        save_panel_state(folder.path().c_str());
        std::string memo = read_file(folder.path("cpanel.qvs"));
        EXPECT_EQ(memo.find("panel set"), std::string::npos) << page << ": " << memo;
        // Shows that a memo was written at all; an empty text would also lack "panel set".
        EXPECT_NE(memo.find("panel memo 1\n"), std::string::npos) << page;
    }
}

TEST_F(PanelMemo, NothingWithoutThePanelTheMemoOrAFolder)
{
    REQUIRE_VIEW();
    TestFolder folder;
    select_panel_subpanel(1u << CP_MAIN, 1);
    // One condition is taken away at a time and put back before the next, so each has to stop the
    // writing by itself.
    panel_memo = 0;
    save_panel_state(folder.path().c_str());
    panel_memo = 1;
    panel_exists = 0;
    save_panel_state(folder.path().c_str());
    panel_exists = 1;
    save_panel_state(nullptr);
    save_panel_state((folder.path() + "/missing").c_str());
    EXPECT_TRUE(folder.names().empty());
}

}  // namespace
