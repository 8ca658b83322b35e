// The Computations and Export pages: every object against the pages'
// tables, the projection radio's choices and messages, what each Export
// button runs (as "-echo" shows it) and the STL bounds box.
#include "render/tubes.h"
#include "ui/panel_main_page.h"
#include "ui/panel_pages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "analysis/crossings.h"
#include "media/image_out.h"
#include "media/stl_obj_jvx.h"
#include "render/display.h"
#include "render/display_extras.h"
#include "runtime/parameters.h"
#include "tests/support/test_commands.h"
#include "tests/support/test_folder.h"
#include "tests/unit/ui/panel_page_rows.h"
#include "ui/panel_names.h"

namespace {

// page_objects takes a mask with one bit per page, so each constant picks out a single page's
// objects.
constexpr uint32_t COMP = 1u << CP_COMP;
constexpr uint32_t EXPORT = 1u << CP_EXPORT;
// Sliders that answer to the mouse wheel add WHEEL to these in their own rows, while " margin" and
// " scale" go without it.
constexpr int LIN = SLIDER_LINEAR | SLIDER_HORIZONTAL;
constexpr int LOG = SLIDER_LOG | SLIDER_HORIZONTAL;
constexpr int WHEEL = SLIDER_WHEEL;

// The six values fill the row in order as kind, text, x, y, width and height. Labels carry no
// code, bound variable or callback, so those fields keep their defaults.
PageRow label(const char* text, double x, double y)
{
    return {'L', text, x, y, 60, 15};
}

// The code is the number the button hands to info_button_action, so a wrong code means a button
// that runs another computation. The default width of 22 suits the short names, and the wider
// buttons pass 48.
PageRow info(const char* text, int code, double x, double y, double w = 22)
{
    return {.kind = 'B', .text = text, .x = x, .y = y, .w = w, .h = 10, .code = code,
            .button = info_button_action};
}

// Same shape as info(), but the code goes to export_button_action. The codes do not follow the
// order on the page: imgout is 2, povout is 5 and jvxout is 6.
PageRow exporter(const char* text, int code, double x, double y, double w = 22)
{
    return {.kind = 'B', .text = text, .x = x, .y = y, .w = w, .h = 10, .code = code,
            .button = export_button_action};
}

// Returns the first button, slider or radio in page order whose text matches exactly, leading
// blank included, so " margin" is found and "margin" is not. Labels are passed over. The result is
// null when nothing matches, and most callers dereference it at once, so a renamed object stops
// the test there.
PanelObject* find_on_page(uint32_t mask, const char* text)
{
    for (PanelObject* o : page_objects(mask)) {
        if (o->kind == PANEL_BUTTON && std::string(o->widget.button->on_label) == text)
            return o;
        if (o->kind == PANEL_SLIDER && std::string(o->widget.slider->label) == text)
            return o;
        // A radio has no single label, so its items' texts joined by bars stand for it, as in " x|
        // y| z| view". A lone tick box such as "Show StL" is a radio with one item.
        if (o->kind == PANEL_RADIO && radio_text(*o->widget.radio) == text)
            return o;
    }
    return nullptr;
}

class CompExportPages : public testing::Test {
protected:
    // Runs before each test, although the pages outlive a test: building them again adds nothing,
    // as BuiltOnce checks. Values a test leaves in radios, sliders or globals are therefore still
    // there for the next test in the same process.
    void SetUp() override
    {
        start_command_lines();
        set_standard_panel_bounds();
        build_computations_page();
        build_export_page();
    }
};

// Compares the whole page with the table, so a new, moved or reordered object on the page needs
// the same change here.
TEST_F(CompExportPages, ComputationsObjects)
{
    // The projection radio is bound to a variable of the page itself, so its address is read back
    // from the built object. The other fields of that row are fixed numbers.
    std::vector<PageRow> rows = {
        label("Computations", 4, 275),
        label("Physical properties", 4, 263),
        info("length", 4, 4, 253),
        info("angle", 5, 30, 253),
        info("thickness", 6, 56, 253),
        info("energy", 7, 82, 253),
        label("Topological invariants", 4, 239),
        info("alexander poly", 2, 4, 229, 48),
        info("determinant", 12, 4, 217, 48),
        info("HOMFLY poly", 1, 56, 229, 48),
        info("linking number", 3, 108, 229, 48),
        label("Other", 4, 203),
        info("writhe", 0, 4, 193),
        info("dowker", 8, 30, 193),
        info("acn", 10, 56, 193),
        info("abn", 11, 82, 193),
        label("Projection", 134, 217),
        {.kind = 'R', .text = " x| y| z| view", .x = 134, .y = 189.572, .w = 6.857, .h = 27.428,
         .bound = find_on_page(COMP, " x| y| z| view")->widget.radio->value,
         .radio = crossing_projection_changed, .flags = 0},
    };
    expect_page(COMP, rows);
}

// The rows tie each control to the setting it changes. The tube sliders share tube_counts_changed,
// and the two STL sliders share stl_bounds_changed, so a swapped callback or variable shows up
// here.
TEST_F(CompExportPages, ExportObjects)
{
    std::vector<PageRow> rows = {
        label("Export", 4, 275),
        label("Encapsulated PostScript", 4, 263),
        exporter("psout", 0, 4, 251),
        exporter("EPS examples web site", 11, 30, 251, 77),
        label("Bitmap image", 4, 227),
        exporter("imgout", 2, 4, 215),
        {.kind = 'S', .text = " squish", .x = 82, .y = 215, .w = 74, .h = 10, .bound = &image_squish,
         .flags = LIN | WHEEL, .min = 1, .max = 12},
        label("image squishing factor", 94, 203),
        label("Surface model", 4, 191),
        exporter("objout", 4, 4, 179),
        label("OBJ polygonal mesh", 30, 176),
        exporter("jvxout", 6, 82, 179),
        label("JavaView JVX", 108, 176),
        exporter("povout", 5, 4, 164),
        label("POV-Ray Bezier patch", 30, 161),
        exporter("pfdxf", 8, 4, 149),
        label("polygonal face DXF", 30, 146),
        exporter("dxf", 7, 82, 149),
        label("b-spline patch DXF", 108, 146),
        exporter("stlout", 10, 4, 134),
        label("StL", 30, 131),
        {.kind = 'R', .text = "CW|CCW", .x = 41, .y = 131, .w = 5, .h = 15,
         .bound = &stl_settings.ordering},
        label("vertex", 61, 134),
        label("order", 61, 128),
        {.kind = 'R', .text = "ASCII|binary|colour", .x = 78, .y = 128, .w = 5, .h = 18,
         .bound = &stl_settings.flavour},
        label("StL", 100, 134),
        label("flavour", 100, 128),
        {.kind = 'R', .text = "Show StL", .x = 117, .y = 134, .w = 7, .h = 7,
         .bound = find_on_page(EXPORT, "Show StL")->widget.radio->value,
         .radio = show_stl_bounds_changed, .flags = 1},
        label("space bounds", 124, 126),
        {.kind = 'S', .text = " margin", .x = 4, .y = 116, .w = 74, .h = 10,
         .bound = &stl_settings.margin, .slider = stl_bounds_changed, .flags = LIN, .min = 0,
         .max = 2},
        {.kind = 'S', .text = " scale", .x = 82, .y = 116, .w = 74, .h = 10,
         .bound = &stl_settings.scale, .slider = stl_bounds_changed, .flags = LOG, .min = 0.1,
         .max = 10},
        {.kind = 'S', .text = " ncur", .x = 4, .y = 104, .w = 74, .h = 10, .bound = &params.ncurve,
         .slider = tube_counts_changed, .flags = LIN | WHEEL, .min = 1, .max = 10},
        {.kind = 'S', .text = " nseg", .x = 82, .y = 104, .w = 74, .h = 10,
         .bound = &params.nsegments, .slider = tube_counts_changed, .flags = LIN | WHEEL, .min = 3,
         .max = 12},
        {.kind = 'S', .text = " cyl-rad", .x = 4, .y = 92, .w = 74, .h = 10, .bound = &params.cyl_rad,
         .slider = post_redisplay_if_dirty, .flags = LOG | WHEEL, .min = 0.02, .max = 2},
        exporter("draw flat", 9, 4, 80, 48),
        label("<-- click here to see polygons", 56, 77),
    };
    expect_page(EXPORT, rows);
}

// SetUp has already built both pages, so these calls are repeats. The counts must stay as they
// were, or every object would appear twice.
TEST_F(CompExportPages, BuiltOnce)
{
    size_t comp = page_objects(COMP).size(), exp = page_objects(EXPORT).size();
    build_computations_page();
    build_export_page();
    EXPECT_EQ(page_objects(COMP).size(), comp);
    EXPECT_EQ(page_objects(EXPORT).size(), exp);
}

// A choice of the radio as its hit sets it: the value, then the callback.
std::string choose(RadioButton& radio, int value)
{
    // The callback takes the old value and a pointer to the new one, so the old value has to be
    // saved before the radio is overwritten.
    int old = *radio.value;
    *radio.value = value;
    // Capture starts after the value is set and ends right after the callback, so the returned
    // text is what the callback printed and nothing else.
    testing::internal::CaptureStdout();
    radio.callback(old, radio.value);
    return testing::internal::GetCapturedStdout();
}

// Checks the printed message and both ways of reading the choice back. The view item comes second,
// so the radio passes from orthogonal to perspective and back again.
TEST_F(CompExportPages, ProjectionRadio)
{
    RadioButton& radio = *find_on_page(COMP, " x| y| z| view")->widget.radio;
    struct Case {
        int item;
        int index;
        const char* kind;
        const char* direction;
    };
    const Case cases[] = {
        {0, PROJECTION_X, "an orthogonal", "x direction (to the yz plane)"},
        {3, PROJECTION_VIEW, "a perspective", "view direction (to the camera view plane)"},
        {1, PROJECTION_Y, "an orthogonal", "y direction (to the zx plane)"},
        {2, PROJECTION_Z, "an orthogonal", "z direction (to the xy plane)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        // The radio holds a bit and not an item number: item 3, the view, is stored as 1 << 3 = 8.
        std::string printed = choose(radio, 1 << c.item);
        EXPECT_EQ(printed, std::string("\n\n *** crossing (xing) projection set to ") + c.kind +
                               " projection in the " + c.direction +
                               ".\n     This is used for dowker, writhe, lnknum, and all "
                               "polynomial calculations.\n");
        // The same choice is read in two forms, as the PROJECTION_ index and as the radio's bit.
        // Both must follow the radio.
        EXPECT_EQ(crossing_projection_index(), c.index);
        EXPECT_EQ(crossing_projection_bit(), 1 << c.item);
    }
}

// Clicks each exporter and checks the two ends of the output: the echoed command line first, and
// the hint about the command line last. What the exporter prints in between is left open.
TEST_F(CompExportPages, ExportButtonsRunTheirLines)
{
    TestFolder folder;
    ASSERT_FALSE(folder.path().empty());
    std::filesystem::path before = std::filesystem::current_path();
    // The working directory belongs to the whole process, so the old one is kept in `before` and
    // put back at the end of the test.
    std::filesystem::current_path(folder.path());  // the exporters' files land here
    struct Case {
        const char* button;
        const char* line;
    };
    // The button's text and the line it runs are listed apart because they can differ: povout runs
    // "povray".
    const Case cases[] = {
        {"psout", "psout"},   {"imgout", "imgout"}, {"objout", "objout"}, {"jvxout", "jvxout"},
        {"povout", "povray"}, {"pfdxf", "pfdxf"},   {"dxf", "dxf"},       {"stlout", "stlout"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        PanelObject* button = find_on_page(EXPORT, c.button);
        ASSERT_NE(button, nullptr);
        std::string out = echoed_output([&] { activate_button(button); });
        // rfind with position 0 can match at the very start only, so this asks whether the output
        // begins with the line. An exporter's line has a newline before it.
        EXPECT_EQ(out.rfind(std::string("\n") + c.line + "\n", 0), 0u) << out;
        std::string tail = std::string("*** Executed command `") + c.line +
                           "'. Use this command on the command line for more options (see "
                           "manual).\n";
        // Without this check a short output would make the unsigned difference below wrap round,
        // and substr would throw instead of giving a plain failure.
        ASSERT_GE(out.size(), tail.size());
        EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    }
    // The one code without a button.
    std::string out = echoed_output([] { export_button_action(1); });
    EXPECT_EQ(out.rfind("\nplpsout\n", 0), 0u) << out;
    // Later tests in the same process would otherwise run inside the test folder.
    std::filesystem::current_path(before);
}

// These two buttons go through export_button_action as well, but their echoed lines start without
// the leading newline that the exporters print.
TEST_F(CompExportPages, DrawFlatAndTheWebSite)
{
    std::string out = echoed_output([] { activate_button(find_on_page(EXPORT, "draw flat")); });
    EXPECT_EQ(out.rfind("draw flat\n", 0), 0u) << out;
    const std::string explained =
        "\n\nUse the `ncur' and `nseg' sliders to set the surface refinement.\n"
        "Polygons shown are exported as the polygonal mesh for the objout, jvxout, stlout, and "
        "pfdxf commands,\n"
        "and the polygon vertices are used as the spline mesh control points for the povout and "
        "dxf commands.\n";
    // Guards the subtraction in the next check, as in the test of the exporters.
    ASSERT_GE(out.size(), explained.size());
    EXPECT_EQ(out.substr(out.size() - explained.size()), explained);

    out = echoed_output([] { activate_button(find_on_page(EXPORT, "EPS examples web site")); });
    EXPECT_EQ(out.rfind("www https://quorvane.org/postscript\n", 0), 0u) << out;
    // The command prints the address it would open, so the test can check it from the text.
    EXPECT_NE(out.find("would open `https://quorvane.org/postscript'"), std::string::npos) << out;

    // The codes in use run from 0 to 11 with 3 left out. These four are the gap, one step beyond
    // each end and one far off; they must run nothing and print nothing.
    for (int code : {-1, 3, 12, 99})
        EXPECT_EQ(echoed_output([&] { export_button_action(code); }), "") << code;
}

// The box and the SPECIAL_STL_BOUNDS bit of special_mode are two separate states. The test follows
// them when the box is clicked, when a slider moves, and when the bit is changed without the box.
TEST_F(CompExportPages, StlBoundsBoxAndSliders)
{
    RadioButton& box = *find_on_page(EXPORT, "Show StL")->widget.radio;
    Slider& margin = *find_on_page(EXPORT, " margin")->widget.slider;
    special_mode = 0x1;  // another extra stays as it is
    choose(box, 1);
    // Just the bounds bit is added; the 0x1 set beforehand must survive here and in each later
    // step.
    EXPECT_EQ(special_mode, 0x1 | SPECIAL_STL_BOUNDS);
    // The callback also marks the picture as out of date, so that the bounds get drawn.
    EXPECT_EQ(params.dirty, 1);
    choose(box, 0);  // a second click hides them again
    EXPECT_EQ(special_mode, 0x1);

    // The callback is run directly with the margin unchanged, so it is the call that ticks the box
    // and not a new value.
    margin.callback();  // moving the margin ticks the box and shows them
    EXPECT_EQ(*box.value, 1);
    EXPECT_EQ(special_mode, 0x1 | SPECIAL_STL_BOUNDS);
    // The box still says 1 here while the bit is off. Unticking it must leave the bit off; a
    // callback that flipped the bit would turn the bounds on instead.
    special_mode &= ~SPECIAL_STL_BOUNDS;  // turned off elsewhere meanwhile
    choose(box, 0);
    EXPECT_EQ(special_mode, 0x1);
    choose(box, 1);
    EXPECT_EQ(special_mode, 0x1 | SPECIAL_STL_BOUNDS);  // the bounds follow the box
    // special_mode is a global, so it is cleared for the tests that follow.
    special_mode = 0;
}

// Sets both counts straight in params, past the sliders' own ranges, and lets the callback bring
// them back within limits.
TEST_F(CompExportPages, TubeCountsStayInTheirLimits)
{
    struct Case {
        int ncur, nseg;
        int want_ncur, want_nseg;
    };
    // nseg goes up to the ring arrays' capacity.
    set_max_nseg(20);
    // ncur is raised to at least 1, and nseg is held between 2 and the 20 set above: 0, 1 becomes
    // 1, 2 and 4, 40 becomes 4, 20. These limits are wider than the nseg slider's range of 3 to
    // 12.
    const Case cases[] = {{0, 1, 1, 2}, {-3, 12, 1, 12}, {4, 8, 4, 8}, {4, 40, 4, 20}};
    for (const Case& c : cases) {
        params.ncurve = c.ncur;
        params.nsegments = c.nseg;
        // One slider's callback corrects both counts, since " ncur" and " nseg" share
        // tube_counts_changed.
        find_on_page(EXPORT, " nseg")->widget.slider->callback();
        EXPECT_EQ(params.ncurve, c.want_ncur);
        EXPECT_EQ(params.nsegments, c.want_nseg);
    }
}

}  // namespace
