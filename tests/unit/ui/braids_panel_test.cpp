// The braids section on a page of its own, pressed and dragged through the
// panel's own press, motion and release: its objects, the first press that
// sets braiding up, the word typed and deleted (22 letters at most, padded
// to the steps shown), the strands the letters need, the sliders cutting the
// word, the quality buttons and their hint, "close", and the disabled reset.
#include "ui/braids_panel.h"

#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "knot/arena.h"
#include "knot/drawing_styles.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "tests/support/test_commands.h"
#include "tests/unit/ui/braids_panel_rows.h"
#include "tests/unit/ui/panel_page_rows.h"
#include "ui/panel_objects.h"
#include "ui/panel_window.h"

namespace {

constexpr uint32_t PAGE = 1u << 30;  // no page of the program's uses it
constexpr double BASE = 200;

void show_section()
{
    start_command_lines();
    set_standard_panel_bounds();
    init_knot_arena();
    static bool built = false;
    if (!built) {
        braids_panel(PAGE, BASE);
        built = true;
    }
    select_panel_subpanel(PAGE, 1);
}

PanelObject* object(const char* text)
{
    return section_object(PAGE, text);
}

// A press and a release in the middle of the object, as the mouse gives them.
void click(const char* text)
{
    PanelObject* o = object(text);
    double x = (o->x0 + o->x1) / 2, y = (o->y0 + o->y1) / 2;
    embedded_panel_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, x, y);
    embedded_panel_mouse(GLUT_LEFT_BUTTON, GLUT_UP, x, y);
}

std::string clicked(const char* text)
{
    return printed_while([&] { click(text); });
}

// The slider's thumb dragged to where the value lies.
void drag(const char* text, int value)
{
    Slider& s = *object(text)->widget.slider;
    ThumbDrag d = thumb_drag(s, value);
    embedded_panel_mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, d.x, d.y);
    embedded_panel_motion(d.to, d.y);
    embedded_panel_mouse(GLUT_LEFT_BUTTON, GLUT_UP, d.to, d.y);
    ASSERT_EQ(*s.int_value, value) << text;
}

// Beads of the strands that luxo (or cheapo) pieces lay for the word.
int strand_beads(const std::string& word, int strands, bool luxo)
{
    const int crossing = luxo ? 8 : 2, straight = luxo ? 4 : 1;
    int total = 0;
    for (int i = 0; i < strands; ++i) {
        int p = i;
        total += 1;
        for (char c : word) {
            int d = c == '0' ? -2 : std::tolower(c) - 'a';
            if (p == d) {
                ++p;
                total += crossing;
            } else if (p == d + 1) {
                --p;
                total += crossing;
            } else {
                total += straight;
            }
        }
    }
    return total;
}

// The link is the panel's word laid on `nstrings' open strands, centred.
void expect_braid(const std::string& word, bool luxo = true)
{
    EXPECT_EQ(braid_panel_word(), word);
    EXPECT_EQ((int)word.size(), ngens);
    ASSERT_EQ(ncomps, nstrings);
    for (int c = 0; c < ncomps; ++c)
        EXPECT_EQ(comps[c].closed, 0);
    EXPECT_EQ(nbeads, strand_beads(word, nstrings, luxo));
    Vector low = beads[0], high = beads[0];
    for (int b = 0; b < nbeads; ++b) {
        min_vector(low, low, beads[b]);
        max_vector(high, high, beads[b]);
    }
    EXPECT_NEAR(low.x + high.x, 0, 1e-9);
    EXPECT_NEAR(low.y + high.y, 0, 1e-9);
}

// Braiding set up, the word empty, 10 steps on 3 strands, luxo pieces.
class BraidsPanel : public testing::Test {
protected:
    void SetUp() override
    {
        show_section();
        params.verbose = 0;
        clicked("luxo");
        while (braid_panel_length() > 0)
            clicked("delete");
        ngens = 10;
        nstrings = 3;
    }
};

TEST(BraidsPanelObjects, WhereTheSectionPutsThem)
{
    show_section();
    expect_page(PAGE, braids_panel_rows(BASE));
    EXPECT_EQ(ngens, 10);
    EXPECT_EQ(nstrings, 3);
}

// In a process of its own: braiding is set up once per run.
TEST(BraidsPanelFirstPress, SetsBraidingUpOnceAfterTheBraidAQuietly)
{
    EXPECT_EXIT(
        {
            show_section();
            params.verbose = 1;
            record_file = tmpfile();
            knot_drawing_mode = DRAW_SMOOTH_TUBES;
            std::string first = clicked("b");
            std::string second = clicked("a");
            std::string hints;
            for (int press = 0; press < 6; ++press)
                hints += clicked(press % 2 ? "luxo" : "cheapo");
            rewind(record_file);
            char recorded[256] = "";
            size_t n = fread(recorded, 1, sizeof recorded - 1, record_file);
            recorded[n] = '\0';
            const std::string hint = "\n\n\n **** Difference between `cheapo' and `luxo' easier "
                                     "to see in `Beads & Sticks' mode.\n\n";
            size_t shown = 0;
            for (size_t at = hints.find(hint); at != std::string::npos;
                 at = hints.find(hint, at + 1))
                ++shown;
            fprintf(stderr, "first [%s] second [%s] hints %zu rest [%zu] word %s\n",
                    first == "\nBraiding initialized.\n\n" ? "initialized" : first.c_str(),
                    second.c_str(), shown, hints.size() - shown * hint.size(), braid_panel_word());
            // The quiet "braid a" still reaches the record file.
            fprintf(stderr, "recorded [%s]\n",
                    std::string(recorded).rfind("2 string braid with 1 generators (18 beads)\na\n",
                                                0) == 0
                        ? "braid a"
                        : recorded);
            exit(0);
        },
        testing::ExitedWithCode(0),
        "first \\[initialized\\] second \\[\\] hints 4 rest \\[0\\] word ba00000000\n"
        "recorded \\[braid a\\]");
}

TEST_F(BraidsPanel, LettersTypeTheWordAndRaiseTheStrands)
{
    struct Press {
        const char* button;
        const char* word;
        int strands;
    };
    const Press presses[] = {
        {"a", "a000000000", 3},
        {"b", "ab00000000", 3},
        {"A", "abA0000000", 3},
        {"c", "abAc000000", 4},  // c needs a fourth strand
        {"delete", "abA0000000", 4},
        {"K", "abAK000000", 12},
        {"delete", "abA0000000", 12},
    };
    for (const Press& p : presses) {
        SCOPED_TRACE(p.button);
        EXPECT_EQ(clicked(p.button), "");
        EXPECT_EQ(nstrings, p.strands);
        expect_braid(p.word);
    }
    EXPECT_EQ(braid_panel_length(), 3);
}

TEST_F(BraidsPanel, TwentyTwoLettersAtMostAndNothingToDeleteWhenEmpty)
{
    for (int k = 0; k < 12; ++k)
        click("a");
    EXPECT_EQ(ngens, 12) << "the steps follow a longer word";
    for (int k = 12; k < 22; ++k)
        click("B");
    const std::string full = std::string(12, 'a') + std::string(10, 'B');
    expect_braid(full);
    // Ignored: the link is left where it was moved to.
    beads[0].x += 100;
    click("c");
    EXPECT_EQ(braid_panel_length(), 22);
    EXPECT_EQ(braid_panel_word(), full);
    EXPECT_EQ(beads[0].x > 50, true) << "no rebuild";

    while (braid_panel_length() > 0)
        click("delete");
    expect_braid(std::string(22, '0'));
    beads[0].x += 100;
    click("delete");
    EXPECT_EQ(braid_panel_length(), 0);
    EXPECT_EQ(beads[0].x > 50, true) << "no rebuild";
}

TEST_F(BraidsPanel, SlidersCutTheWordAndDropLettersOfMissingStrands)
{
    for (const char* letter : {"a", "b", "c", "A", "B", "C", "k"})
        click(letter);
    EXPECT_EQ(nstrings, 12);
    expect_braid("abcABCk000");
    drag(" nstrings", 4);
    expect_braid("abcABC0000");
    drag(" nstrings", 2);
    expect_braid("a00A000000");  // every b to k gone
    drag(" ngens", 3);
    expect_braid("a00");
    EXPECT_EQ(braid_panel_length(), 3);
    drag(" ngens", 8);
    expect_braid("a0000000");  // the cut letters stay gone
    drag(" nstrings", 5);
    click("d");
    expect_braid("a00d0000");
    // A value typed into the field, outside the slider's range.
    for (int typed : {40, 0, -3}) {
        SCOPED_TRACE(typed);
        ngens = typed;
        braid_panel_sliders();
        EXPECT_EQ(ngens, typed > 0 ? 22 : 1);
    }
    expect_braid("0");
}

TEST_F(BraidsPanel, CheapoAndLuxoLayTheWordWithTheirPieces)
{
    click("a");
    click("B");
    click("cheapo");
    expect_braid("aB00000000", false);
    click("b");
    expect_braid("aBb0000000", false);
    click("luxo");
    expect_braid("aBb0000000", true);
}

TEST_F(BraidsPanel, CloseRunsTheClosingLines)
{
    click("a");
    click("b");
    std::string out = echoed_output([] { click("close"); });
    size_t warp = out.find("warp rec 1\n"), join = out.find("join all\n");
    ASSERT_NE(warp, std::string::npos) << out;
    ASSERT_NE(join, std::string::npos) << out;
    EXPECT_LT(warp, join);
}

TEST_F(BraidsPanel, ResetIsDisabledAndNeverActs)
{
    EXPECT_EQ(object("reset")->enabled, 0);
    click("cheapo");
    EXPECT_EQ(clicked("reset"), "");
    click("a");
    expect_braid("a000000000", false);  // still cheapo: reset did not act
    activate_button(object("reset"));  // what a release on it would do, were it enabled
    click("b");
    expect_braid("ab00000000", true);
}

}  // namespace
