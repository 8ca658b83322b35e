// The looping model's display side without a window: the status label's
// command lines, the preference memo line, the DNAL payload read into the
// model (three lengths, other lengths, radii that are none), the section the
// model writes at each save level, and the two pages' actions and callbacks
// as their buttons and sliders run them.
#include "tangle/dna_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "knot/drawing_styles.h"
#include "knot/knot_file.h"
#include "render/display_extras.h"
#include "render/screen_strings.h"
#include "runtime/parameters.h"
#include "tangle/dna_loop.h"
#include "tangle/dna_sphere.h"
#include "tests/support/output_capture.h"
#include "tests/unit/media/export_helpers.h"
#include "ui/panel_names.h"
#include "ui/panel_objects.h"
#include "ui/panel_page_callbacks.h"

namespace {

// Drives the display code and checks the command lines it issues, the bytes it reads and writes,
// and the globals it leaves behind. The fixture points page_line_runner at record_line, so lines
// collect in this vector instead of running, and it resets the model before each test. DNAL
// payloads are assembled here from big-endian words, handed to the reader, and compared with what
// the writer produces. The page test finds widgets by label and subpanel and calls their callbacks
// directly, so it depends on the order of its steps.
std::vector<std::string> lines_run;

// Has the signature of page_line_runner. It copies the line and returns 1 without executing
// anything.
int record_line(const char* line)
{
    lines_run.emplace_back(line);
    return 1;
}

// The runner, the model's type, flags and radius, and the kept sections are globals, so they are
// set before each test. The runner that was there is restored afterwards.
struct DnaDisplayTest : testing::Test {
    int (*saved_runner)(const char*) = nullptr;
    void SetUp() override
    {
        saved_runner = page_line_runner;
        page_line_runner = record_line;
        lines_run.clear();
        dna_loop_defaults();
        solution_found = 0;
        dna_loop_type = 0;
        dna_display_flags = 1;
        dna_sphere_radius = 6;
        params.verbose = 0;
        forget_kept_sections(nullptr);
    }
    void TearDown() override
    {
        page_line_runner = saved_runner;
        dna_sphere_radius = 6;
        forget_kept_sections(nullptr);
    }
};

// Highest byte first: 108 is written as 00 00 00 6c.
void put_be32(std::string& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back((char)((v >> shift) & 0xff));
}

// The float's bits are copied into an integer unchanged, then written in the same byte order as
// the integers.
void put_float(std::string& out, float f)
{
    uint32_t bits;
    memcpy(&bits, &f, 4);
    put_be32(out, bits);
}

// The eight vectors and two target lengths every length ends with.
std::string geometry_bytes()
{
    std::string out;
    const float v[24] = {0, 0, 1, 1, 0, 0, 0, 0, -1, -1, 0, 0,
                         0, 0.6f, 0.8f, 0.8f, 0.6f, 0, 0, -0.6f, -0.8f, -0.8f, -0.6f, 0};
    for (float f : v)
        put_float(out, f);
    put_float(out, 7.25f);
    put_float(out, 14.5f);
    return out;
}

// Geometry and targets take 24 * 4 + 2 * 4 = 104 bytes. A length of 108 puts the 4-byte type
// before them, and 128 puts four results and the radius, 20 bytes, before the type. The radius
// argument matters only at 128.
std::string payload(int length, int type, float radius = 5)
{
    std::string out;
    if (length == 128) {
        for (float f : {0.75f, -0.125f, 7.0f, 14.0f})
            put_float(out, f);
        put_float(out, radius);
    }
    if (length >= 108)
        put_be32(out, (uint32_t)type);
    return out + geometry_bytes();
}

// Passes the payload alone, without the section name and length that the writer puts in front.
void read_payload(const std::string& bytes)
{
    dna_read_DNAL_payload(reinterpret_cast<const unsigned char*>(bytes.data()),
                          (int)bytes.size());
}

std::string written_section()
{
    return written_by(dna_write_DNAL);
}

// Fills each field of both result sets with one value, so a test can tell fields that were
// overwritten or zeroed from those left alone.
void set_results(double value)
{
    dna_inverse = DnaInverseResults{value, value, value, value, value, value, value, value};
    dna_direct = DnaDirectResults{value, value, value, value, value,
                                  value, value, value, value, value};
}

TEST_F(DnaDisplayTest, StatusLabelLines)
{
    // The bit 256 shows the label, whatever the other flags are. A suffix appears only when a
    // single made flag is set; with two, or none, the text ends in a blank. A type of 3 is neither
    // inverse nor direct and reads as no solution.
    struct Case {
        int flags, type;
        const char* text;  // null: the screen strings hidden, nothing shown
    } cases[] = {
        {1, INVERSE, nullptr},
        {256, 0, "No solution"},
        {257, DIRECT, "Direct "},
        {256, INVERSE | DNA_POST_MADE, "Inverse (Post)"},
        {256, INVERSE | DNA_POST_MADE | DNA_HOLLIDAY_MADE, "Inverse "},
        {256, DIRECT | DNA_PRE_MADE, "Direct (Pre)"},
        {256, INVERSE | DNA_HOLLIDAY_MADE, "Inverse (Holliday Junction)"},
        {256, 3, "No solution"},
    };
    for (const Case& c : cases) {
        lines_run.clear();
        // Starts from the opposite of the expected state, so the check below proves that the label
        // itself sets or clears the bit.
        special_mode = c.text ? 0 : SPECIAL_VWTS;
        dna_display_flags = c.flags;
        dna_loop_type = c.type;
        dna_status_label();
        std::vector<std::string> expected;
        if (c.text)
            expected = {"font 4", std::string("nstring 30 30 \"") + c.text + "\""};
        EXPECT_EQ(lines_run, expected) << c.flags << " " << c.type;
        EXPECT_EQ((special_mode & SPECIAL_VWTS) != 0, c.text != nullptr);
    }
    special_mode = 0;
}

TEST_F(DnaDisplayTest, MemoLineAndDrawFlags)
{
    // The default flags of 1 need no memo line, so the text is empty; other values are written in
    // decimal, 0x1ff as 511. The knot's drawing follows the lowest bit: 511 turns it on and 8
    // turns it off.
    struct Case {
        int flags;
        const char* line;
        int drawing_mode;
    } cases[] = {{1, "", 1}, {0, "ldna draw 0\n", 0}, {0x1ff, "ldna draw 511\n", 1},
                 {8, "ldna draw 8\n", 0}};
    for (const Case& c : cases) {
        dna_set_display_flags(c.flags);
        EXPECT_EQ(knot_drawing_mode, c.drawing_mode) << c.flags;
        EXPECT_EQ(written_by(dna_write_guipref), c.line);
    }
    dna_display_reset();
    EXPECT_EQ(dna_display_flags, 1);
    // The fixture does not reset this global, so the test puts it back itself.
    knot_drawing_mode = 1;
}

TEST_F(DnaDisplayTest, ReadsTheThreeLengths)
{
    // 104: no type, no results; the geometry and targets only
    set_results(9);
    // Set beforehand to show that a payload without a type clears it.
    dna_loop_type = INVERSE;
    read_payload(payload(104, 0));
    EXPECT_EQ(dna_loop_type, 0);
    EXPECT_EQ(dna_direct.acn, 9);
    EXPECT_EQ(dna_inverse.acn, 9);
    // A z of -1 occurs only in the third vector and an x of -0.8 only in the eighth, so these two
    // lines pin the order in which the vectors are read.
    EXPECT_EQ(dna_geometry.v0.z, -1);
    EXPECT_FLOAT_EQ(dna_geometry.dir_w.x, -0.8f);
    EXPECT_EQ(dna_params.length0, 7.25);
    EXPECT_EQ(dna_params.length1, 14.5);

    // 108: the results of its type are zeroed, the others kept
    set_results(9);
    read_payload(payload(108, INVERSE | DNA_PRE_MADE));
    EXPECT_EQ(dna_loop_type, INVERSE | DNA_PRE_MADE);
    EXPECT_EQ(dna_inverse.acn, 0);
    EXPECT_EQ(dna_inverse.length1, 0);
    EXPECT_EQ(dna_direct.acn, 9);
    set_results(9);
    read_payload(payload(108, DIRECT));
    EXPECT_EQ(dna_direct.writhe, 0);
    EXPECT_EQ(dna_inverse.writhe, 9);

    // 128: the results, and the radius when it is one
    set_results(9);
    read_payload(payload(128, DIRECT, 5));
    EXPECT_EQ(dna_direct.acn, 0.75);
    EXPECT_EQ(dna_direct.writhe, -0.125);
    EXPECT_EQ(dna_direct.length0, 7);
    EXPECT_EQ(dna_direct.length1, 14);
    EXPECT_EQ(dna_inverse.acn, 9);
    EXPECT_EQ(dna_sphere_radius, 5);
    // Loading a stored model must not count as having found a solution.
    EXPECT_EQ(solution_found, 0);
    // A radius that is not finite and positive is skipped and the old 6 stays, while the results
    // in the same payload are still taken.
    for (float bad : {NAN, INFINITY, 0.0f, -2.0f}) {
        dna_sphere_radius = 6;
        read_payload(payload(128, INVERSE, bad));
        EXPECT_EQ(dna_sphere_radius, 6) << bad;
        EXPECT_EQ(dna_inverse.acn, 0.75);
    }

    // another length: the type is undetermined and nothing else changes
    dna_loop_type = DIRECT;
    dna_params.length0 = 3;
    // The null pointer shows that the data are not touched when the length is not one of the
    // three.
    dna_read_DNAL_payload(nullptr, 100);
    EXPECT_EQ(dna_loop_type, 0);
    EXPECT_EQ(dna_params.length0, 3);
}

TEST_F(DnaDisplayTest, VerboseReadMessages)
{
    params.verbose = 1;
    std::string out = printed_by([] { read_payload(payload(128, INVERSE, 5)); });
    // These are the stored results, 7 and 14. The message about the arcs further down prints the
    // target lengths 7.25 and 14.5 instead.
    EXPECT_NE(out.find("ACN = 0.750000, swrithe = -0.125000, len0 = 7.000000, len1 = 14.000000\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Changing radius of utility sphere to 5.000000.\n"), std::string::npos);
    EXPECT_NE(out.find("\nt0: "), std::string::npos);
    EXPECT_NE(out.find(", dir_w: "), std::string::npos);
    EXPECT_NE(out.find("\nLength of arcs is 7.250000 and 14.500000 (target lengths), loop type is "
                       "inverse.\n"),
              std::string::npos)
        << out;
    out = printed_by([] { read_payload(payload(104, 0)); });
    EXPECT_NE(out.find("loop type is unknown.\n"), std::string::npos);
}

TEST_F(DnaDisplayTest, WritesTheModelBySaveLevel)
{
    EXPECT_EQ(written_section(), "") << "no solution, nothing loaded";
    // Loading supplies the geometry, type and radius that the written bytes are compared with. The
    // results are then changed, so the expected ones can only come from the current globals.
    read_payload(payload(128, INVERSE, 5));
    set_results(0.5);
    dna_inverse.acn = 0.75;
    dna_direct.acn = 2.5;
    solution_found = 1;
    // Levels 1 and 2 include results and radius; 0 and 3 write only the type and geometry.
    struct Case {
        int level;
        size_t length;
    } cases[] = {{0, 108}, {1, 128}, {2, 128}, {3, 108}};
    for (const Case& c : cases) {
        dna_params.save_level = c.level;
        std::string s = written_section();
        // Eight bytes come first, the four letters of the name and the payload length.
        ASSERT_EQ(s.size(), 8 + c.length) << c.level;
        std::string head = "DNAL";
        put_be32(head, (uint32_t)c.length);
        EXPECT_EQ(s.substr(0, 8), head);
        std::string expected = c.length == 128 ? payload(128, INVERSE, 5) : payload(108, INVERSE);
        if (c.length == 128) {
            // the inverse results chosen by the type
            std::string results;
            for (float f : {0.75f, 0.5f, 0.5f, 0.5f})
                put_float(results, f);
            // Replaces the four results in the first 16 bytes; the radius after them stays 5.
            expected.replace(0, 16, results);
        }
        EXPECT_EQ(s.substr(8), expected) << c.level;
    }
    // the direct results for every type whose low bits are not inverse
    dna_loop_type = DIRECT | DNA_POST_MADE;
    dna_params.save_level = 1;
    std::string s = written_section();
    float acn;
    // Each char becomes unsigned before the shift, or a byte above 0x7f would be sign-extended and
    // spoil the higher bytes.
    uint32_t bits = (uint32_t)(unsigned char)s[8] << 24 | (uint32_t)(unsigned char)s[9] << 16 |
                    (uint32_t)(unsigned char)s[10] << 8 | (unsigned char)s[11];
    memcpy(&acn, &bits, 4);
    // The inverse value is 0.75, so 2.5 can only be the direct one.
    EXPECT_EQ(acn, 2.5f);
}

// The nth object of the page with that label (a radio's first item); labels
// only when asked for.
const PanelObject* find_object(const char* text, int32_t subpanel, int nth = 0,
                               bool labels = false)
{
    for (PanelObject* o = panel_objects.head; o; o = o->next) {
        // The subpanel is a bit mask in which 2 is the search page and 4 the display page.
        if (o->panel_mask != 1u << CP_CONS || !(o->subpanel_mask & subpanel))
            continue;
        // Headings are buttons too, so they are passed over unless asked for.
        if (o->kind == PANEL_BUTTON && o->widget.button->is_label && !labels)
            continue;
        const char* label = o->kind == PANEL_SLIDER   ? o->widget.slider->label
                            : o->kind == PANEL_BUTTON ? o->widget.button->on_label
                                                      : o->widget.radio->labels[0];
        // The counter falls only on a matching label, because && stops before it otherwise. An nth
        // of 2 therefore returns the third match.
        if (strcmp(label, text) == 0 && nth-- == 0)
            return o;
    }
    return nullptr;
}

// Calls the callback with the button's own code, by which buttons sharing one callback can be told
// apart.
void press(const char* text, int32_t subpanel, int nth = 0)
{
    const PanelObject* o = find_object(text, subpanel, nth);
    ASSERT_TRUE(o) << text;
    o->widget.button->callback(o->widget.button->code);
}

// Stores the value, then its truncated integer copy if there is one, and only then runs the
// callback. No slider limits are applied here, so a test can pass a value out of range.
void slide(const char* text, int32_t subpanel, double value)
{
    const PanelObject* o = find_object(text, subpanel);
    ASSERT_TRUE(o) << text;
    Slider& s = *o->widget.slider;
    *s.value = value;
    if (s.int_value)
        *s.int_value = (int)value;
    if (s.callback)
        s.callback();
}

TEST_F(DnaDisplayTest, PagesAndTheirActions)
{
    dna_search_panel();
    dna_display_panel();
    dna_search_panel();  // built once
    int count = 0;
    for (PanelObject* o = panel_objects.head; o; o = o->next)
        count += find_object("DNA looping search", 2, 0, true) == o;
    EXPECT_EQ(count, 1);
    ASSERT_TRUE(find_object("DNA looping display", 4, 0, true));
    // Three panel calls may issue this line only once.
    EXPECT_EQ(std::count(lines_run.begin(), lines_run.end(), "glop backface f"), 1);

    // the search and script buttons
    struct Case {
        const char* button;
        int nth;
        std::vector<std::string> lines;
    } cases[] = {
        {"set spar", 0, {"<dna-spar.qvs"}},
        {"set ipar", 0, {"<dna-ipar.qvs"}},
        {"set from file and search", 0, {"<dna-setandsearch.qvs"}},
        {"stop", 0, {"tfunc reset"}},
        {"search", 0, {"del all"}},  // the retry is timed: none without graphics
    };
    for (const Case& c : cases) {
        lines_run.clear();
        press(c.button, 2, c.nth);
        std::vector<std::string> expected = c.lines;
        EXPECT_EQ(lines_run, expected) << c.button;
    }

    // fetching without a solution ends the action at once
    for (const char* name : {"inv", "dir"}) {
        lines_run.clear();
        // Given a type first, to show that the failed fetch clears it.
        dna_loop_type = DIRECT;
        std::string out = printed_by([&] { press(name, 2); });
        EXPECT_EQ(as_written(out), "!No solution found.\n") << name;
        EXPECT_EQ(dna_loop_type, 0);
        EXPECT_TRUE(lines_run.empty());
    }

    // the interior-angle range as cosines, the closest distance's cosine
    const PanelObject* least = find_object(" min", 2, 2);
    const PanelObject* greatest = find_object(" max", 2, 2);
    ASSERT_TRUE(least && greatest);
    *least->widget.slider->value = 30;
    *greatest->widget.slider->value = 120;
    // Both values are in place before this one callback, which updates both cosines. Cosine falls
    // as the angle grows, so the minimum of 30 degrees gives the high bound, about 0.866, and the
    // maximum of 120 gives the low one, -0.5.
    greatest->widget.slider->callback();
    EXPECT_NEAR(dna_params.intangle_cos_high, cos(30 * M_PI / 180), 1e-12);
    EXPECT_NEAR(dna_params.intangle_cos_low, -0.5, 1e-12);
    slide(" close", 2, 60);
    EXPECT_NEAR(dna_params.close_cos, 0.5, 1e-12);

    // browsing: 3 digits read "007"; a range message; stepping wraps
    lines_run.clear();
    slide(" load", 2, 7);
    EXPECT_EQ(lines_run, std::vector<std::string>{"ldna read 007"});
    // Four digits widen the names but not the count, which stays at 1000 and ends at 0999.
    std::string out = printed_by([] { slide(" format", 2, 4); });
    EXPECT_EQ(out, "Browsing solutions 0000 to 0999.\n");
    printed_by([] { slide(" format", 2, 3); });
    lines_run.clear();
    // From 0, prev wraps to the last of the 1000 solutions, 999, and next wraps back to 000.
    slide(" load", 2, 0);
    press("prev", 2);
    EXPECT_EQ(lines_run.back(), "ldna read 999");
    press("next", 2);
    EXPECT_EQ(lines_run.back(), "ldna read 000");
    lines_run.clear();
    slide(" load", 2, 1000);  // past the count: back to 0, nothing read
    EXPECT_TRUE(lines_run.empty());
    // With no solutions there is nothing to step to, so no line is run. The count is put back to
    // 1000 below.
    slide(" num soln", 2, 0);
    press("next", 2);
    EXPECT_TRUE(lines_run.empty());
    slide(" num soln", 2, 1000);

    // the display page: grey background, the flags and the knot's drawing
    slide(" bgvalue", 4, 0.5);
    EXPECT_EQ((uint32_t)params.background, 0xff808080u);
    slide(" bgvalue", 4, 2);
    EXPECT_EQ((uint32_t)params.background, 0xffffffffu);
    const PanelObject* show = find_object(" arcs", 4);
    ASSERT_TRUE(show);
    // The lowest bit is clear, so the knot is not drawn, and 256 is set, so the first line run
    // comes from the status label.
    dna_display_flags = 256 | 8;
    lines_run.clear();
    show->widget.radio->callback(1, show->widget.radio->value);
    EXPECT_EQ(knot_drawing_mode, 0);
    EXPECT_EQ(lines_run.front(), "font 4");
    dna_display_flags = 1;
    show->widget.radio->callback(0, show->widget.radio->value);
    EXPECT_EQ(knot_drawing_mode, 1);
    lines_run.clear();
    press("--> Display", 2);
    EXPECT_EQ(current_subpanel, 4);
    press("--> Search", 4);
    EXPECT_EQ(current_subpanel, 2);
}

}  // namespace
