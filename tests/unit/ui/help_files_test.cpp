// The help files the home folder ships: one for every command word, each
// loaded by `help WORD` within the window's rules, saying so while the word
// is not built.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/command_table.h"
#include "runtime/paths.h"
#include "tests/support/output_capture.h"
#include "tests/support/test_commands.h"
#include "ui/help_window.h"

namespace {

TEST(HelpFiles, EveryCommandWordHasOneThatHelpShows)
{
    start_command_lines();
    setenv("QUORVANE_HOME", QV_BUILD_HOME, 1);
    find_home();
    for (int i = 0; i < command_row_count(); ++i) {
        const char* word = command_row(i).word;
        std::string printed = printed_by_line(std::string("help ") + word);
        EXPECT_EQ(printed, "") << word;
        ASSERT_GT(help_line_count(), 2) << word;
        // The first line names the word it explains, so no file answers for
        // another.
        EXPECT_EQ(help_line(0).rfind(std::string(word) + " ", 0), 0u) << word << ": " << help_line(0);
        bool says_unbuilt = false;
        for (int k = 0; k < help_line_count(); ++k) {
            EXPECT_LE(help_line(k).size(), 100u) << word << " line " << k + 1;
            says_unbuilt |= help_line(k) == "This command is not available in this build yet.";
        }
        // A word that gets its handler gets its help file rewritten with it.
        const CommandRow& row = command_row(i);
        bool unbuilt = row.handler == not_built && row.kind != WordKind::obsolete;
        EXPECT_EQ(says_unbuilt, unbuilt) << word;
    }
}

}  // namespace
