// The Constructions and Catalogue pages: every object against the pages'
// tables (the braids section at the Constructions page's foot), the lines
// the create buttons and sliders run (as "-echo" shows them) under `silent',
// torus auto set, and the Catalogue page's gate on its probe file and the
// lines of its buttons.
#include "ui/panel_pages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "knot/arena.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "tests/support/test_commands.h"
#include "tests/support/test_folder.h"
#include "tests/support/test_links.h"
#include "tests/unit/ui/braids_panel_rows.h"
#include "tests/unit/ui/panel_page_rows.h"
#include "ui/panel_names.h"

namespace {

// One bit per page, as page_objects and expect_page take them.
constexpr uint32_t CONS = 1u << CP_CONS;
constexpr uint32_t CAT = 1u << CP_CAT;
constexpr int LIN = SLIDER_LINEAR | SLIDER_HORIZONTAL;
// The flags of the half-width sliders that stand two to a row. SMALL_LOG differs from it by the
// logarithmic scale alone.
constexpr int SMALL = LIN | SLIDER_WHEEL | SLIDER_NARROW_LABEL;
constexpr int SMALL_LOG = SLIDER_LOG | SLIDER_HORIZONTAL | SLIDER_WHEEL | SLIDER_NARROW_LABEL;
// The upper end of the three Lissajous phase sliders, one full turn in radians.
constexpr double TWO_PI = 6.283185307179586;

// Finds an object by text and height, because texts repeat on the page: "create" stands at 265,
// 201 and 113, and " N" at 241 and 101. If nothing matches, it records a failure and returns null.
PanelObject* find_object(uint32_t mask, const char* text, double y)
{
    for (PanelObject* o : page_objects(mask)) {
        std::string label = o->kind == PANEL_SLIDER  ? o->widget.slider->label
                            : o->kind == PANEL_RADIO ? radio_text(*o->widget.radio)
                                                     : o->widget.button->on_label;
        // The height is compared exactly, so a caller must give the same number as the object's
        // row in the table.
        if (label == text && o->y0 == y)
            return o;
    }
    ADD_FAILURE() << "no object " << text << " at " << y;
    return nullptr;
}

// Shorthand for a slider of the Constructions page. The result is dereferenced unchecked, so text
// and height must name an existing slider.
Slider& slider(const char* text, double y)
{
    return *find_object(CONS, text, y)->widget.slider;
}

// A slider moved to the value, as a drag or a typed value leaves it.
void move(Slider& s, double value)
{
    // A whole-number slider keeps its value twice, and both copies are set. The cast drops any
    // fraction, so 2.7 would give 2 in int_value.
    if (s.is_int)
        *s.int_value = (int)value;
    *s.value = value;
    // The value is stored first, then the slider is brought into line with it, and the callback
    // comes last, so that it sees the finished state. The callback may still change the value, as
    // the bead count's lower limit does.
    update_slider(s);
    s.callback();
}

// Sets the box's value and runs no callback. That is enough for the auto boxes, which have none in
// the table; their values are consulted when a slider moves.
void tick(PanelObject* box, bool on)
{
    *box->widget.radio->value = on;
}

// The lines echoed, in order: each expected line must follow the last.
void expect_lines(const std::string& out, const std::vector<std::string>& lines)
{
    // The search position, just past the last line found. It moves forward from line to line,
    // which is what enforces the order; other output may lie between two expected lines.
    size_t at = 0;
    for (const std::string& line : lines) {
        // The newline is part of the search, so "untran" cannot match the beginning of a longer
        // line.
        size_t found = out.find(line + "\n", at);
        ASSERT_NE(found, std::string::npos) << line << " after " << at << " in\n" << out;
        // The match must also start a line. Otherwise the tail of a longer line would pass.
        EXPECT_TRUE(found == 0 || out[found - 1] == '\n') << line;
        // The extra 1 steps over the newline, so the next expected line may follow directly.
        at = found + line.size() + 1;
    }
}

// The page is built once in a process, so the values of its sliders and boxes carry over from test
// to test. Tests that change them put back the ones that later tests rely on.
class ConsPage : public testing::Test {
protected:
    void SetUp() override
    {
        // The commands, the panel's bounds and a link have to be in place before the page is built
        // and its buttons run constructions.
        start_command_lines();
        set_standard_panel_bounds();
        make_closed_link({circle_beads(400, 1)});  // an arena room for every construction
        build_constructions_page();
    }
};

// The labels of this page share the left edge at 4, so a row needs just text and height.
PageRow cons_label(const char* text, double y)
{
    return {'L', text, 4, y, 40, 10};
}

// The bound stays null here because the box's variable belongs to the page; Objects fills it in
// from the built box. Pass 0 for enabled for a greyed box, as the Lissajous " auto set" is.
PageRow check(const char* text, double x, double y, int enabled = 1)
{
    return {.kind = 'R', .text = text, .x = x, .y = y, .w = 8, .h = 8, .bound = nullptr,
            .flags = 1, .enabled = enabled};
}

// The three create buttons share text, size and x, so the callback and the height are what tell
// them apart.
PageRow create(ButtonCallback f, double y)
{
    return {.kind = 'B', .text = "create", .x = 30, .y = y, .w = 16.18, .h = 10, .button = f};
}

// Leave `bound` out for a slider on one of the page's own variables, and Objects fills it in. The
// four torus shape sliders pass their field of params, so that binding is really checked.
PageRow cons_slider(const char* text, double x, double y, double w, int flags, double min,
                    double max, SliderCallback f, const void* bound = nullptr)
{
    return {.kind = 'S', .text = text, .x = x, .y = y, .w = w, .h = 10, .bound = bound, .slider = f,
            .flags = flags, .min = min, .max = max};
}

// Checks the layout first and the starting values after it. The starting values hold as long as no
// earlier test in the process has left others behind.
TEST_F(ConsPage, Objects)
{
    // The order matters twice: expect_page compares in this order, and the loop that fills in
    // missing bounds pairs rows and objects by index.
    std::vector<PageRow> rows = {
        cons_label("Torus", 268),
        cons_label("knots", 263),
        check(" auto create", 48.18, 265),
        create(torus_create, 265),
        check(" auto set", 4, 253),
        cons_slider(" N", 4, 241, 74, SMALL, 1, 40, torus_type_changed),
        cons_slider(" M", 82, 241, 74, SMALL, 1, 40, torus_type_changed),
        cons_slider(" ntor", 82, 253, 74, SMALL_LOG, 30, 222, torus_beads_changed),
        cons_slider(" rtor", 4, 229, 74, SMALL, 0, 12, torus_beads_changed, &params.R_torus),
        cons_slider(" dtor", 82, 229, 74, SMALL, 0, 6, torus_beads_changed, &params.d_torus),
        cons_slider(" phi", 4, 217, 74, SMALL, 0, 22, torus_beads_changed, &params.phi_torus),
        cons_slider(" rot", 82, 217, 74, SMALL, 0, 22, torus_beads_changed, &params.rot_torus),
        cons_label("Lissajous", 204),
        cons_label("knots", 199),
        check(" auto create", 48.18, 201),
        create(lissajous_create, 201),
        check(" auto set", 4, 189, 0),
        cons_slider(" Num bead", 35, 189, 121, SLIDER_LOG | SLIDER_HORIZONTAL, 30, 600,
                    lissajous_changed),
        cons_slider(" nx", 4, 177, 74, SMALL, -15, 15, lissajous_changed),
        cons_slider(" ny", 82, 177, 74, SMALL, -15, 15, lissajous_changed),
        cons_slider(" nz", 4, 165, 74, SMALL, -15, 15, lissajous_changed),
        cons_slider(" nk", 82, 165, 74, SMALL, -15, 15, lissajous_changed),
        cons_slider(" phix", 4, 153, 152, LIN, 0, TWO_PI, lissajous_changed),
        cons_slider(" phiy", 4, 141, 152, LIN, 0, TWO_PI, lissajous_changed),
        cons_slider(" phiz", 4, 129, 152, LIN, 0, TWO_PI, lissajous_changed),
        cons_label("Chains", 116),
        check(" auto create", 48.18, 113),
        create(chain_create, 113),
        cons_slider(" N", 4, 101, 152, LIN, 6, 102, chain_changed),
        cons_slider(" K", 4, 89, 74, LIN, 6, 22, chain_changed),
        cons_slider(" twist", 82, 89, 74, LIN, -10, 10, chain_changed),
    };
    // Last, the braids section.
    for (const PageRow& row : braids_panel_rows(74))
        rows.push_back(row);
    // The page's own values: bound to variables of the page, read back.
    std::vector<PanelObject*> objects = page_objects(CONS);
    // The loop below uses one index for both lists, so a difference in length has to stop the test
    // here.
    ASSERT_EQ(objects.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        if (!rows[i].bound) {
            // Row i describes object i, so the object's own variable supplies the address the row
            // lacks.
            const PanelObject& o = *objects[i];
            const Slider* s = o.kind == PANEL_SLIDER ? o.widget.slider : nullptr;
            // Whole-number sliders are bound through int_value, the others through value, and
            // radios through their own value. Labels and buttons have no variable and stay null.
            rows[i].bound = s ? (s->is_int ? (const void*)s->int_value : (const void*)s->value)
                            : o.kind == PANEL_RADIO ? (const void*)o.widget.radio->value
                                                    : nullptr;
        }
    expect_page(CONS, rows);

    // Initial values, in the order of the rows above.
    struct Initial {
        const char* text;
        double y;
        int value;
    };
    // The text alone is not enough to find an entry, as " auto create" and " N" occur more than
    // once, so each entry has its height too.
    const Initial initial[] = {
        {" auto create", 265, 0}, {" auto set", 253, 1}, {" N", 241, 2},     {" M", 241, 5},
        {" ntor", 253, 80},       {" auto create", 201, 0}, {" auto set", 189, 0},
        {" Num bead", 189, 80},   {" nx", 177, 3},       {" ny", 177, 5},    {" nz", 165, 7},
        {" nk", 165, 0},          {" auto create", 113, 0}, {" N", 101, 12},  {" K", 89, 9},
        {" twist", 89, 0},
    };
    for (const Initial& c : initial) {
        PanelObject* o = find_object(CONS, c.text, c.y);
        ASSERT_NE(o, nullptr);
        // Sliders are read through int_value, so the table may list whole-number sliders and boxes
        // only. The phases are real numbers and are checked separately below.
        int value = o->kind == PANEL_SLIDER ? *o->widget.slider->int_value : *o->widget.radio->value;
        EXPECT_EQ(value, c.value) << c.text << " at " << c.y;
    }
    EXPECT_DOUBLE_EQ(*slider(" phix", 153).value, 0.1);
    EXPECT_DOUBLE_EQ(*slider(" phiy", 141).value, 0.7);
    EXPECT_DOUBLE_EQ(*slider(" phiz", 129).value, 0);
}

// A click must run the same line each time, even when the knot it asks for is already there.
TEST_F(ConsPage, TorusCreateRunsSilentlyAndRepeats)
{
    PanelObject* button = find_object(CONS, "create", 265);
    ASSERT_NE(button, nullptr);
    for (int click = 0; click < 2; ++click) {
        std::string out = echoed_output([&] { activate_button(button); });
        // The whole output is compared, not just its start, so a single extra word from the
        // constructor would fail the test.
        EXPECT_EQ(out, "torus 2 5 80\n");  // the constructor's own words silenced
        // The silence lasts for the one command; left on, it would mute whatever the user runs
        // next.
        EXPECT_EQ(params.silent, 0);
        EXPECT_EQ(nbeads, 80);
        EXPECT_STREQ(link_name, "torus knot (2, 5)");
    }
    // Between two clicks another knot: the click builds the torus again.
    execute_command_text("torus 3 4 60");
    // Shows that the other knot really replaced the torus, so that the 80 beads after the next
    // click can come from nothing but a rebuild.
    EXPECT_EQ(nbeads, 60);
    EXPECT_EQ(echoed_output([&] { activate_button(button); }), "torus 2 5 80\n");
    EXPECT_EQ(nbeads, 80);
}

// With auto set ticked, moving N or M works out a new bead count; with auto create ticked, a move
// also builds the knot. The boxes are tried apart first and then together.
TEST_F(ConsPage, TorusAutoSetAndAutoCreate)
{
    Slider& n = slider(" N", 241);
    Slider& m = slider(" M", 241);
    Slider& ntor = slider(" ntor", 253);
    PanelObject* auto_create = find_object(CONS, " auto create", 265);
    PanelObject* auto_set = find_object(CONS, " auto set", 253);
    struct Case {
        int p, q;
        bool set;
        int want;
    };
    // The count is gcd(N, M) x (N + M + 3M + 10), held to the slider's 30 to 222, with M the
    // larger or equal number in each case. For 40, 40 it is 40 x 210 = 8400, cut to 222. The last
    // case would give 41 if auto set were on, so the 222 it expects must be left from the case
    // before.
    const Case cases[] = {
        {4, 6, true, 76},     // gcd 2 x (4 + 6 + 18 + 10)
        {2, 3, true, 30},     // 24, below the slider's range
        {40, 40, true, 222},  // 8400, above it
        {3, 7, false, 222},   // auto set off: left as it was
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p << " " << c.q);
        tick(auto_set, c.set);
        // Each move recalculates the count, the first one with the old M. The value checked is the
        // one left by the second move, when both numbers are in place.
        move(n, c.p);
        move(m, c.q);
        EXPECT_EQ(*ntor.int_value, c.want);
        // On a logarithmic slider the position is the share of the way between the logarithms of
        // the ends: 30 gives 0, 222 gives 1 and 76 gives about 0.46. This shows that the slider
        // itself moved along with its number.
        double t = (std::log((double)c.want) - std::log(30.0)) / (std::log(222.0) - std::log(30.0));
        EXPECT_NEAR(ntor.position, t, 1e-12);
    }
    tick(auto_create, true);
    tick(auto_set, true);
    // N moves outside the capture, while M is still 7 from the last case. The captured text
    // therefore holds just the line from M's move.
    move(n, 2);
    std::string out = echoed_output([&] { move(m, 5); });
    EXPECT_EQ(out, "torus 2 5 32\n");  // 1 x (2 + 5 + 15 + 10)
    EXPECT_EQ(nbeads, 32);
    // Moving the bead slider by hand keeps the 100 although auto set is still ticked. The count is
    // worked out when N or M changes, not when ntor does.
    out = echoed_output([&] { move(ntor, 100); });
    EXPECT_EQ(out, "torus 2 5 100\n");
    tick(auto_create, false);
    // 3 lies below the slider's own range, as a typed value can. The callback raises it to 5, and
    // with auto create off no line is run.
    EXPECT_EQ(echoed_output([&] { move(ntor, 3); }), "");
    EXPECT_EQ(*ntor.int_value, 5);  // never fewer than 5 beads
    // With N at 2, M at 5 and auto set ticked, this brings the torus section back to its starting
    // values for the tests that follow.
    move(ntor, 80);
}

// The lines are put together from the sliders, so the test changes a few of them and checks where
// each number lands in the line.
TEST_F(ConsPage, LissajousAndChainLines)
{
    PanelObject* lissajous = find_object(CONS, "create", 201);
    PanelObject* chain = find_object(CONS, "create", 113);
    // nk and phiz are both 0 at the start, and the line leaves both out: three frequencies, two
    // phases and then the bead count.
    EXPECT_EQ(echoed_output([&] { activate_button(lissajous); }), "lissajous 3 5 7 0.1 0.7 80\n");
    EXPECT_EQ(nbeads, 80);
    EXPECT_EQ(params.silent, 0);

    Slider& nk = slider(" nk", 165);
    // nk and phiz are now both non-zero, so the next click must run "2lissajous", with the 2 after
    // the three frequencies and the 0.25 after the other phases.
    move(nk, 2);  // auto create off: nothing runs
    move(slider(" phiz", 129), 0.25);
    EXPECT_EQ(echoed_output([&] { activate_button(lissajous); }),
              "2lissajous 3 5 7 2 0.1 0.7 0.25 80\n");
    PanelObject* auto_create = find_object(CONS, " auto create", 201);
    tick(auto_create, true);
    // With the box ticked, a moved slider runs the whole line at once. Only the last number
    // differs from the line before, 120 in place of 80.
    EXPECT_EQ(echoed_output([&] { move(slider(" Num bead", 189), 120); }),
              "2lissajous 3 5 7 2 0.1 0.7 0.25 120\n");
    EXPECT_EQ(nbeads, 120);
    tick(auto_create, false);
    // Back to its starting value, with auto create off again so that the move builds nothing.
    move(nk, 0);

    // The line holds N, K and twist, followed by a 0 that stays the same in the three chain lines
    // here. N gives the number of components and K the beads in each, so 12 and 9 make 108 beads.
    EXPECT_EQ(echoed_output([&] { activate_button(chain); }), "chain 12 9 0 0\n");
    EXPECT_EQ(ncomps, 12);
    EXPECT_EQ(nbeads, 12 * 9);
    tick(find_object(CONS, " auto create", 113), true);
    // A twist may be negative and goes into the line with its sign.
    EXPECT_EQ(echoed_output([&] { move(slider(" twist", 89), -3); }), "chain 12 9 -3 0\n");
    EXPECT_EQ(echoed_output([&] { move(slider(" N", 101), 20); }), "chain 20 9 -3 0\n");
    EXPECT_EQ(ncomps, 20);
    tick(find_object(CONS, " auto create", 113), false);
}

// ---- the Catalogue page ----

// Each case builds the page in a child process of its own, since the page
// is built once in a process.
TEST(CataloguePage, EmptyWithoutItsCatalogues)
{
    // The build runs in the child, so the page is still unbuilt in the parent process. EXPECT_EXIT
    // matches its pattern against stderr, which is why the count is printed there, and the child
    // must leave through exit(0) to pass.
    EXPECT_EXIT(
        {
            start_command_lines();
            set_standard_panel_bounds();
            build_catalogue_page();
            fprintf(stderr, "objects %zu\n", page_objects(CAT).size());
            exit(0);
        },
        testing::ExitedWithCode(0), "objects 0");
}

// Supplies the probe file first and builds afterwards, so the page comes up in full. This test
// builds in its own process and not in a child, as it goes on to click the buttons.
TEST(CataloguePage, ObjectsAndButtons)
{
    start_command_lines();
    set_standard_panel_bounds();
    TestFolder folder;
    ASSERT_FALSE(folder.path().empty());
    // The folder, the file and the read path must all be ready before the page is built, because
    // that is when the page looks for its catalogues.
    std::filesystem::create_directory(folder.path("d3"));
    folder.write("d3/0.k", "stand-in for the catalogue's first file\n");
    add_to_read_path(folder.path().c_str());
    build_catalogue_page();

    std::vector<PageRow> rows = {
        {'L', "Knot catalogues (many stick)", 4, 275, 40, 10},
        {'L', "Decorative knots", 4, 204, 40, 10},
    };
    // The code holds both choices: hundreds for the catalogue (0 for d, 1 for c, 2 for either) and
    // the rest for the crossing number, where 2 means the range 3 to 8. So 105 is c5 and 202 is
    // "all".
    auto button = [](const char* text, int code, double x, double y) {
        return PageRow{.kind = 'B', .text = text, .x = x, .y = y, .w = 20.571, .h = 10,
                       .code = code, .button = catalogue_button};
    };
    rows.push_back(button("d3-d8", 2, 2, 192));
    rows.push_back(button("c3-c8", 102, 2, 180));
    rows.push_back(button("all", 202, 2, 168));
    static const char* const names[6][3] = {
        {"d3", "c3", "c3/d3"}, {"d4", "c4", "c4/d4"}, {"d5", "c5", "c5/d5"},
        {"d6", "c6", "c6/d6"}, {"d7", "c7", "c7/d7"}, {"d8", "c8", "c8/d8"},
    };
    // The columns are 22.571 apart, the button's width plus a gap of 2. Column 2, at x = 2, holds
    // the three range buttons, so number 3 starts at 24.571 and number 8 at 137.426.
    for (int i = 3; i <= 8; ++i) {
        double x = 2 + 22.571 * (i - 2);
        rows.push_back(button(names[i - 3][0], i, x, 192));
        rows.push_back(button(names[i - 3][1], 100 + i, x, 180));
        rows.push_back(button(names[i - 3][2], 200 + i, x, 168));
    }
    // The option boxes stand 40 apart from x = 4, which puts the last one at 124.
    const char* boxes[] = {" set ortho", " set cyl-rad", " untran", " fitto 16"};
    for (int k = 0; k < 4; ++k)
        rows.push_back({.kind = 'R', .text = boxes[k], .x = 4.0 + 40 * k, .y = 156, .w = 6.5,
                        .h = 6.5, .flags = 1});
    std::vector<PanelObject*> objects = page_objects(CAT);
    ASSERT_EQ(objects.size(), rows.size());
    // The four boxes are the last rows, so counting back from the end finds them. Their variables
    // are the page's own and are read back from the objects; each box must start ticked.
    for (size_t i = rows.size() - 4; i < rows.size(); ++i) {
        rows[i].bound = objects[i]->widget.radio->value;
        EXPECT_EQ(*objects[i]->widget.radio->value, 1) << rows[i].text;
    }
    expect_page(CAT, rows);

    // Every option on; the knot word picks a random crossing number.
    const std::vector<std::string> tidy = {"delete all", "ortho", "cyl=.4", "scale=.23", "untran"};
    // These two run after the knot is loaded, since they fit and centre what is there. The lines
    // in `tidy` come before it.
    const std::vector<std::string> fit = {"fitto 16", "centre mass"};
    struct Case {
        const char* button;
        double y;
        const char* knot;
    };
    // The numbers in brackets are the lowest and highest crossing number to pick from. A range
    // button gives 3/8, while a single one gives the same number twice, such as 5/5, which leaves
    // no choice.
    const Case cases[] = {
        {"d3-d8", 192, "knot cd \\ri[3/8] d"},
        {"c3-c8", 180, "knot cd \\ri[3/8] c"},
        {"d5", 192, "knot cd \\ri[5/5] d"},
        {"c7", 180, "knot cd \\ri[7/7] c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        std::string out = echoed_output([&] { activate_button(find_object(CAT, c.button, c.y)); });
        std::vector<std::string> lines = tidy;
        lines.push_back(c.knot);
        // Puts the closing lines after the knot, so expect_lines checks the full order: clearing
        // and settings, the knot, then the fit.
        lines.insert(lines.end(), fit.begin(), fit.end());
        expect_lines(out, lines);
    }
    // The mixed buttons take either catalogue, both in a few clicks.
    int seen_c = 0, seen_d = 0;
    // The catalogue is picked at random on each click, so one click proves little. With even odds,
    // forty clicks that all take the same one would come up about once in 5.5 x 10^11 runs.
    for (int click = 0; click < 40; ++click) {
        // 204 is the code of the "c4/d4" button; calling the action directly skips the search for
        // the object.
        std::string out = echoed_output([] { catalogue_button(204); });
        seen_c += out.find("knot cd \\ri[4/4] c\n") != std::string::npos;
        seen_d += out.find("knot cd \\ri[4/4] d\n") != std::string::npos;
    }
    // The two lines together must appear forty times, one for each click, so no click may go
    // without a knot.
    EXPECT_EQ(seen_c + seen_d, 40);
    EXPECT_GT(seen_c, 0);
    EXPECT_GT(seen_d, 0);

    // Options off: only the clearing and the knot.
    for (size_t i = rows.size() - 4; i < rows.size(); ++i)
        *objects[i]->widget.radio->value = 0;
    // 6 is the code of the "d6" button, so the d catalogue and the range 6/6 are expected.
    std::string out = echoed_output([] { catalogue_button(6); });
    // The clearing belongs to no option, so it must still come first with the four boxes off.
    EXPECT_EQ(out.rfind("delete all\n", 0), 0u) << out;
    // The texts are searched for anywhere in the output. " fitto 16" accounts for two of them, as
    // it also controls "centre mass".
    for (const char* absent : {"ortho\n", "cyl=.4\n", "untran\n", "fitto 16\n", "centre mass\n"})
        EXPECT_EQ(out.find(absent), std::string::npos) << absent;
    expect_lines(out, {"delete all", "knot cd \\ri[6/6] d"});
}

}  // namespace
