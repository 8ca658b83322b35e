// The line `identify` hands to the constructor: each word stays one argument.
#include "ui/exhibit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(IdentifyLine, EveryWordStaysOneArgument)
{
    struct Case {
        std::vector<const char*> words;
        bool accepted;
        const char* line;
    } cases[] = {
        {{}, true, "construct identify"},
        {{"A", "B"}, true, "construct identify A B"},
        {{"3_1", "two words"}, true, "construct identify 3_1 \"two words\""},
        {{"a;<x", "50%", ""}, true, "construct identify \"a;<x\" \"50%\" \"\""},
        {{"!rm"}, true, "construct identify !rm"},  // only a line's first character runs a shell
        {{"ok", "x\"y"}, false, "unchanged"},
    };
    for (const Case& c : cases) {
        std::string line = "unchanged";
        EXPECT_EQ(identify_command_line(c.words.data(), (int)c.words.size(), line), c.accepted)
            << c.line;
        EXPECT_EQ(line, c.line);
    }
}

}  // namespace
