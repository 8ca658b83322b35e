// The PostScript settings' logic: dimensions with units, the square box of a
// page, the phantom extent's text, the decorations' text and reach, and the
// tangle-holder circles read through the placement-box hooks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "export_helpers.h"
#include "knot/arena.h"
#include "media/ps_options.h"
#include "runtime/messages.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "tests/support/output_capture.h"
#include "tests/support/test_commands.h"
#include "tests/support/test_links.h"

namespace {

// The fixture prepares the command lines, the arena and the PostScript settings before a test, and
// afterwards removes the hooks and the holder settings. Other globals that the tests change, such
// as ps_fancy.draw, ps_phantom and the frame, are put back by the tests themselves.
class PsOptions : public testing::Test {
protected:
    void SetUp() override
    {
        start_command_lines();
        init_knot_arena();
        init_postscript_options();
    }
    void TearDown() override
    {
        // The hooks are global pointers to functions in this file. HolderCirclesCycleTheirLists
        // begins by expecting no boxes at all, so a hook left over from another test would break
        // it.
        tangle_box_count_hook = nullptr;
        tangle_box_circle_hook = nullptr;
        execute_command_text("psop tholders init");
    }
};

TEST(ParseDimension, UnitsCaseAndErrors)
{
    start_command_lines();
    struct Case {
        const char* text;
        double points;
        const char* printed;
    };
    // The unit is the last two letters in either case, and the result is in points, 72 to the
    // inch: 8.5IN is 8.5 * 72 = 612, and 210mm is 210 / 25.4 * 72 = 595.2756. `mm' and `5m' are
    // two characters long, which leaves no number in front of a unit, so they are refused, while
    // `xxin' gets as far as its number.
    const Case cases[] = {
        {"", 0, ""},
        {"100", 100, ""},
        {"12.5", 12.5, ""},
        {"-3", -3, ""},
        {"1in", 72, ""},
        {"8.5IN", 612, ""},
        {"210mm", 595.275590551, ""},
        {"2Cm", 56.692913386, ""},
        {"1ft", 864, ""},
        {"0.5fT", 432, ""},
        {"mm", 0, " *** Error in parsing dimension.\n"},
        {"5m", 0, " *** Error in parsing dimension.\n"},
        {"3yd", 0, " *** Unrecognized unit, choose from (mm in cm ft).\n"},
        {"12pt", 0, " *** Unrecognized unit, choose from (mm in cm ft).\n"},
        {"xxin", 0, ""},  // no number reads as 0
    };
    for (const Case& c : cases) {
        // Neighbouring rows expect the same complaint, so the last one is forgotten first and a
        // row's text does not depend on the row before it.
        forget_previous_complaint();
        double value = -1;
        std::string printed = printed_by([&] { value = parse_dimension(c.text); });
        // The expected points are rounded to nine decimals, hence a tolerance instead of equality.
        EXPECT_NEAR(value, c.points, 1e-6) << c.text;
        EXPECT_EQ(printed, c.printed) << c.text;
    }
}

TEST_F(PsOptions, SquareBoxIsCentredWithHalfInchMargins)
{
    struct Case {
        double width, height;
        int box[4];
    };
    // The box is left, bottom, right, top, rounded to whole points. For 612 x 792 the shorter side
    // less two margins of 36 gives a side of 540; the centre height 396 less and plus 270 gives
    // 126 and 666. For the second row the top is 420.94 + 261.64 = 682.58, which rounds to 683.
    const Case cases[] = {
        {612, 792, {36, 126, 576, 666}},
        {595.275590551, 841.889763780, {36, 159, 559, 683}},
        {792, 612, {126, 36, 666, 576}},
        {100, 100, {36, 36, 64, 64}},
    };
    for (const Case& c : cases) {
        set_page_size(c.width, c.height);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(ps_square_bbox[k], c.box[k]) << c.width << " x " << c.height << " " << k;
    }
    forget_previous_complaint();
    EXPECT_EQ(printed_by([] { set_page_size(0, 500); }),
              " *** neither width nor height may be zero\n");
    // The width is still that of the last table row, so a refused size leaves the old one in
    // force.
    EXPECT_EQ(ps_page_width, 100);
}

TEST_F(PsOptions, PageListKeepsFileOrderAndSkipsShortLines)
{
    // The list is emptied first so that the three names found below can come from this text alone.
    free_page_sizes();
    const char text[] =
        "% comment\n"
        "first 1in 2in\n"
        "only two\n"
        "\n"
        "second 10mm 20mm extra words\n"
        "  third   3cm   4cm\n";
    // The length leaves out the terminating zero byte, which would otherwise be read as part of
    // the last line. The cast is harmless because mode "r" does not write to the buffer.
    FILE* file = fmemopen(const_cast<char*>(text), sizeof text - 1, "r");
    ASSERT_TRUE(read_page_sizes(file));
    fclose(file);
    const char* names[] = {"first", "second", "third"};
    const double widths[] = {72, 28.346456693, 85.039370079};
    int n = 0;
    for (const PageSize* p = ps_page_sizes; p; p = p->next, ++n) {
        // This stops an overlong list before it indexes past the three expected entries; the count
        // after the loop catches a list that is too short.
        ASSERT_LT(n, 3);
        EXPECT_STREQ(p->name, names[n]);
        EXPECT_NEAR(p->width, widths[n], 1e-6);
    }
    EXPECT_EQ(n, 3);
    // One letter is enough to pick `second', the one name that begins with s. The message repeats
    // the dimensions as they were written and adds the points: 20mm is 56.7.
    EXPECT_EQ(printed_by_line("psop pagesize s"),
              "PostScript pagesize set to `second' (10mm X 20mm, 28.3 X 56.7 PostScript points).\n");
    free_page_sizes();
    forget_previous_complaint();
    EXPECT_EQ(printed_by_line("psop pagesize a4"), " *** unknown option `a4', choose from ().\n");
}

TEST_F(PsOptions, PhantomTextMustBeFourNumbers)
{
    struct Case {
        const char* text;
        int result;
        double extent[4];
    };
    // The result is 0 for an empty text, 1 for exactly four numbers and -1 otherwise. Signs,
    // exponents, tabs and outer blanks are accepted, so 2e1 reads as 20, but a letter stuck to the
    // last number spoils the whole text.
    const Case cases[] = {
        {"", 0, {}},
        {"1 2 3 4", 1, {1, 2, 3, 4}},
        {"  -1.5 2e1\t3 +4  ", 1, {-1.5, 20, 3, 4}},
        {"1 2 3", -1, {}},
        {"1 2 3 4 5", -1, {}},
        {"1 2 x 4", -1, {}},
        {"1 2 3 4x", -1, {}},
    };
    for (const Case& c : cases) {
        // ps_phantom_extent takes its text from this global buffer and not from an argument.
        snprintf(ps_phantom, sizeof ps_phantom, "%s", c.text);
        double extent[4] = {};
        forget_previous_complaint();
        int result = 9;
        std::string printed = printed_by([&] { result = ps_phantom_extent(extent); });
        EXPECT_EQ(result, c.result) << c.text;
        // The extent is compared on success alone; what it holds after the other two results is
        // left open.
        if (c.result == 1) {
            for (int k = 0; k < 4; ++k)
                EXPECT_DOUBLE_EQ(extent[k], c.extent[k]) << c.text;
        }
        if (c.result < 0) {
            EXPECT_EQ(printed, " *** phantom extent `" + std::string(c.text) + "' is not four numbers\n");
        }
    }
    // TearDown does not touch the buffer, so it is emptied here.
    ps_phantom[0] = '\0';
}

TEST_F(PsOptions, StringLiteralEscapes)
{
    // Parentheses delimit a PostScript string and the backslash escapes, so these three characters
    // each gain a backslash. In the file the text reads a\(b\)c\\d.
    EXPECT_EQ(written_by([](FILE* f) { write_ps_string(f, "a(b)c\\d"); }), "a\\(b\\)c\\\\d");
}

TEST_F(PsOptions, FrameAndClipText)
{
    // The link has to exist before `psop frame path', which takes its path from the beads at that
    // moment.
    make_closed_link({square_beads(2)});
    execute_command_text("psop frame path");
    execute_command_text("psop frame colour 1 0 0");
    // The width given through `clip' turns up in the frame's text below, so the two commands share
    // one line width.
    execute_command_text("psop clip linewidth 3");
    std::string frame = written_by([](FILE* f) { write_clip_list(f, PS_FRAME); });
    EXPECT_NE(frame.find("% frame begin\n\ngsave\n\nnewpath\n3.000000 psScale mul setlinewidth "
                         "1.000000 0.000000 0.000000 setrgbcolor\n"),
              std::string::npos)
        << frame;
    EXPECT_NE(frame.find("lineto\nclosepath\n\nstroke\n\ngrestore\n\n% clip/frame end\n\n"),
              std::string::npos)
        << frame;
    // Setting the width did not give the clip a path, so nothing is written for it.
    EXPECT_EQ(written_by([](FILE* f) { write_clip_list(f, PS_CLIP); }), "");
    execute_command_text("psop eoclip path");
    std::string eo = written_by([](FILE* f) { write_clip_list(f, PS_EOCLIP); });
    // A search backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(eo.rfind("\n\n% eoclip begin\n\n\nnewpath\n\n", 0), 0u) << eo;
    EXPECT_NE(eo.find("closepath\n\neoclip\n\n% clip/frame end\n\n"), std::string::npos) << eo;
    execute_command_text("psop eoclip off");
    EXPECT_EQ(written_by([](FILE* f) { write_clip_list(f, PS_EOCLIP); }), "");
    // A snapshot: moving the link later leaves the captured path alone.
    beads[0].x = 100;
    EXPECT_EQ(written_by([](FILE* f) { write_clip_list(f, PS_FRAME); }), frame);
}

TEST_F(PsOptions, BackgroundFillLinesFollowTheDrawSet)
{
    make_closed_link({square_beads(2)});
    struct Case {
        int draw;
        const char* fill_lines;
    };
    // The set is a sum of bits, 2 for fill and 4 for eofill, and a line that is not wanted stays
    // in the file behind a % sign. The gsave and grestore are live only for 6: fill consumes the
    // current path, so it must be saved when eofill is to use it afterwards.
    const Case cases[] = {
        {6, "  gsave\n  1.000000 0.000000 0.000000 setrgbcolor fill\n  grestore\n"
            "  0.000000 1.000000 0.000000 setrgbcolor eofill\n"},
        {2, "% gsave\n  1.000000 0.000000 0.000000 setrgbcolor fill\n% grestore\n"
            "% 0.000000 1.000000 0.000000 setrgbcolor eofill\n"},
        {4, "% gsave\n% 1.000000 0.000000 0.000000 setrgbcolor fill\n% grestore\n"
            "  0.000000 1.000000 0.000000 setrgbcolor eofill\n"},
    };
    for (const Case& c : cases) {
        ps_fancy.draw = c.draw;
        std::string text = written_by(write_background);
        EXPECT_NE(text.find(c.fill_lines), std::string::npos) << c.draw << "\n" << text;
        EXPECT_EQ(text.find("setlinewidth"), std::string::npos) << "no box by default";
    }
    ps_fancy.draw = FANCY_BBOX;
    std::string box = written_by(write_background);
    EXPECT_EQ(box.find("fill\ngrestore"), std::string::npos) << "bbox red -1: not filled";
    EXPECT_NE(box.find("\ngsave 2.000000 setlinewidth 0.000000 0.000000 0.000000 setrgbcolor\n"),
              std::string::npos);
    // ps_fancy outlives the test and TearDown does not reset it.
    reset_fancy_settings();
}

// Three boxes in a row, radius 1, 2 and 3, centred at x = 0, 10, 20.
static int three_boxes()
{
    return 3;
}
static void box_circle(int k, double& radius, Vector& centre)
{
    centre = {10.0 * k, 5, 0};
    radius = k + 1;
}

TEST_F(PsOptions, HolderCirclesCycleTheirLists)
{
    EXPECT_EQ(written_by(write_tholder_outlines), "") << "no boxes before a placement";
    tangle_box_count_hook = three_boxes;
    tangle_box_circle_hook = box_circle;
    execute_command_text("psop tholders on");
    // Two colours serve three boxes, so the third takes the first colour again; the dash list 0,
    // 0.5 wraps round in the same way.
    execute_command_text("psop tholders colour #ff0000 #0000ff");
    // A name that does not parse still occupies its place in the list. Box 1 therefore stays
    // unfilled and box 2 wraps round to green, instead of green being used for all three.
    execute_command_text("psop tholders fillcolour #00ff00 nosuchcolour");
    // The scale acts on the radii 1, 2 and 3, giving 2, 4 and 6, and leaves the centres where they
    // are.
    execute_command_text("psop tholders scale 2");
    execute_command_text("psop tholders dash 0 0.5");
    std::string outlines = written_by(write_tholder_outlines);
    EXPECT_NE(outlines.find("2.000000  0.000000 5.000000  1.000000 0.000000 0.000000  "
                            "0.220000 0.000000 tholder\n"
                            "4.000000  10.000000 5.000000  0.000000 0.000000 1.000000  "
                            "0.220000 0.500000 tholder\n"
                            "6.000000  20.000000 5.000000  1.000000 0.000000 0.000000  "
                            "0.220000 0.000000 tholder\n"),
              std::string::npos)
        << outlines;
    std::string fills = written_by(write_tholder_fills);
    EXPECT_NE(fills.find("/tholderFill {\n"), std::string::npos);
    EXPECT_NE(fills.find("2.000000  0.000000 5.000000  0.000000 1.000000 0.000000 tholderFill\n"
                         "6.000000  20.000000 5.000000  0.000000 1.000000 0.000000 tholderFill\n"),
              std::string::npos)
        << "the second holder's fill did not parse: unfilled\n" << fills;
    execute_command_text("psop tholders init");
    // The hooks are still set here, so the empty text is due to the settings, and even the
    // tholderFill definition is left out.
    EXPECT_EQ(written_by(write_tholder_fills), "") << "no fill colour given";
}

TEST_F(PsOptions, DecorationsReachGrowsTheBox)
{
    make_closed_link({square_beads(2)});
    // The map multiplies by 10 and then shifts by 100 and 200, so the point (2, 2) lands on (120,
    // 220). The box is minimum x, y and then maximum x, y, and the call enlarges it in place.
    PsPageMap map{10, 100, 200, 0, 0, 1, {90, 190, 110, 210}};
    double box[4] = {90, 190, 110, 210};
    ps_decorations_extent(box, map);
    EXPECT_DOUBLE_EQ(box[0], 90) << "nothing on: nothing grows";

    execute_command_text("psop frame path");
    // The width is in knot units: 0.2 * 10 = 2 points, of which half lies outside the path.
    execute_command_text("psop frame linewidth 0.2");
    ps_decorations_extent(box, map);
    // The square's corners 0 and 2 map to 100 .. 120 and 200 .. 220; a width of
    // 2 points mitres a right angle out by sqrt(2) points.
    EXPECT_DOUBLE_EQ(box[0], 90);
    EXPECT_NEAR(box[2], 120 + std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(box[3], 220 + std::sqrt(2.0), 1e-9);

    tangle_box_count_hook = three_boxes;
    tangle_box_circle_hook = box_circle;
    execute_command_text("psop tholders on");
    ps_decorations_extent(box, map);
    // Box 2 reaches furthest right: its centre maps to 100 + 200, its radius 3 to 30 points, and
    // half of the line width 0.22 adds 1.1, in all 331.1.
    EXPECT_NEAR(box[2], 100 + 10 * 20 + 30 + 0.22 * 10 / 2, 1e-9);
    EXPECT_DOUBLE_EQ(box[1], 190);
    // TearDown resets the holders but not the frame.
    execute_command_text("psop frame off");
}

}  // namespace
