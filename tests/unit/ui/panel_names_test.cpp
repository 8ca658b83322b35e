// Page names and numbers: abbreviations in list order, any case, digits
// left to the caller, and the range a page given by number must keep.
#include "ui/panel_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PanelNames, Lookup)
{
    struct Case {
        const char* name;
        int ok;
        int number;  // out starts at 99
        const char* complaint;
    };
    // An abbreviation takes the first page in list order that begins with it, so C is CP_CAT, CO
    // moves on to CP_CONS and COM to CP_COMP. An empty name matches no page, and a failed lookup
    // sets the number to 0.
    const Case cases[] = {
        {"MAIN", 1, CP_MAIN, ""},
        {"m", 1, CP_MAIN, ""},
        {"C", 1, CP_CAT, ""},
        {"CO", 1, CP_CONS, ""},
        {"COM", 1, CP_COMP, ""},
        {"T", 1, CP_TC, ""},
        {"TA", 1, CP_TANGLE, ""},
        {"TS", 1, CP_TSOLVE, ""},
        {"D", 1, CP_DISP, ""},
        {"DEMOA", 1, CP_DEMOA, ""},
        {"demob", 1, CP_DEMOB, ""},
        {"DY", 1, CP_DYNA, ""},
        {"map", 1, CP_MAP, ""},
        {"MAP", 1, CP_MAP, ""},
        {"bf", 1, CP_BFACF, ""},
        {"BFACF", 1, CP_BFACF, ""},
        {"4", 1, 99, ""},  // digits: the caller's number stands
        {"4d", 1, CP_4D, ""},
        {"surface", 0, 0, " *** Unknown control panel `surface'\n"},  // longer than the name
        {"-3", 0, 0, " *** Unknown control panel `-3'\n"},
        {"", 0, 0, " *** Unknown control panel `'\n"},
    };
    for (const Case& c : cases) {
        // 99 shows whether the lookup wrote a number or left the caller's alone.
        int out = 99;
        testing::internal::CaptureStdout();
        int ok = get_panel_number(c.name, &out);
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(ok, c.ok) << c.name;
        EXPECT_EQ(out, c.number) << c.name;
        EXPECT_EQ(printed, c.complaint) << c.name;
    }
    int out = 7;
    // A null name succeeds and leaves the number as it was, just as digits do.
    EXPECT_EQ(get_panel_number(nullptr, &out), 1);
    EXPECT_EQ(out, 7);
}

TEST(PanelNames, NumbersOfCommands)
{
    struct Case {
        const char* word;
        int value;  // the word's number
        bool ok;
        int number;
        const char* complaint;
    };
    // Numbers from 0 to 31 pass, the bits a 32-bit page mask has. 4000000000 does not fit an int
    // and comes with the value -1, which is refused like 32. For a name such as SURF the value is
    // ignored.
    const Case cases[] = {
        {"0", 0, true, 0, ""},
        {"30", 30, true, 30, ""},
        {"31", 31, true, 31, ""},
        {"32", 32, false, 0, " *** Bad value for parameter.\n"},
        {"4000000000", -1, false, 0, " *** Bad value for parameter.\n"},
        {"SURF", 0, true, CP_SURF, ""},
        {"nowhere", 0, false, 0, " *** Unknown control panel `nowhere'\n"},
    };
    for (const Case& c : cases) {
        int number = -5;
        testing::internal::CaptureStdout();
        bool ok = panel_number_from_word(c.word, c.value, &number);
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(ok, c.ok) << c.word;
        // The number is compared on success alone; after a refusal the test expects nothing of it.
        if (ok) {
            EXPECT_EQ(number, c.number) << c.word;
        }
        EXPECT_EQ(printed, c.complaint) << c.word;
    }
}

}  // namespace
