// The material table: names by their first character, the initial records,
// the matrgb setter's counts, components and clamping, and the HSV setters.
#include "render/materials.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/output_capture.h"

#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"

namespace {

// A component such as 0.7 is rounded when stored as a float, by at most about 3e-8 below 1, so
// this margin hides the rounding but still shows a wrong digit in the tables.
constexpr double within = 1e-6;  // the records keep floats

struct Rgb {
    double r, g, b;
};

// Reads three consecutive floats, so the pointer must be to a whole colour. The checks are EXPECT,
// not ASSERT, so one wrong component does not hide the other two.
void expect_rgb(const float* got, Rgb want, const std::string& what)
{
    EXPECT_NEAR(got[0], want.r, within) << what;
    EXPECT_NEAR(got[1], want.g, within) << what;
    EXPECT_NEAR(got[2], want.b, within) << what;
}

class MaterialsTest : public testing::Test {
protected:
    void SetUp() override
    {
        graphics_enabled = 0;
        exhibit_mode = 0;
        set_parameter_defaults();
        // Set after the defaults, which would otherwise overwrite it. The tests compare printed
        // text exactly.
        params.verbose = 0;
    }
    void TearDown() override { set_parameter_defaults(); }
};

// Runs a command line, returning what it printed.
std::string run(const char* line)
{
    return printed_by_line(line);
}

// Case counts as well as the letter: "smoo" is 0 but "Spare" is 11, "cyl" is 7 but "Cluster" is 8,
// and 'b' is known while 'B' is not. Two letters, c and k, share record 7. An empty name or an
// unlisted first character gives -1.
TEST_F(MaterialsTest, NamesCountByTheirFirstCharacter)
{
    struct Case {
        const char* name;
        int number;
    };
    const Case cases[] = {
        {"smoothtubes", 0}, {"smoo", 0}, {"L", 0},     {"bead", 1},  {"arrow", 2},
        {"metal", 3},       {"h", 4},    {"4d", 5},    {"cyl", 7},   {"knot", 7},
        {"Cluster", 8},     {"R", 9},    {"Spare", 11}, {"x", -1},   {"B", -1},
        {"", -1},           {"1", -1},   {"dull", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(material_number(c.name), c.number) << c.name;
}

TEST_F(MaterialsTest, InitialRecords)
{
    struct Case {
        int number;
        Rgb specular, diffuse, ambient;
        double shininess;
        Rgb emission;
        double alpha;
    };
    const Case cases[] = {
        {3, {1, 1, 1}, {0.9, 0.7, 0.5}, {0.3, 0.1, 0}, 102.2, {0, 0, 0}, 1},
        {4, {1, 1, 1}, {0.9, 0, 0}, {0.3, 0.3, 0}, 30, {0.4, 0, 0}, 1},
        {5, {0, 0, 0}, {0.3, 0.1, 0}, {0.06, 0.04, 0}, 30, {0, 0, 0}, 0.5},
        {6, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 30, {0, 0, 0}, 1},
        {8, {0.5, 0.27, 0}, {0.5, 0.5, 0.5}, {0.3, 0.3, 0.3}, 20, {0.15, 0.08, 0}, 1},
        {9, {0.5, 0.5, 0.5}, {0.2, 0.5, 1}, {0, 0.2, 0.2}, 30, {0, 0, 0}, 1},
        {10, {1, 1, 1}, {1, 0.5, 0}, {0.2, 0.2, 0.2}, 20, {0, 0, 0}, 1},
        {11, {1, 1, 1}, {0.6, 1, 0.2}, {0.2, 0.2, 0.2}, 22, {0, 0, 0}, 1},
    };
    for (const Case& c : cases) {
        const Material& m = material_record(c.number);
        std::string n = "material " + std::to_string(c.number);
        expect_rgb(m.specular, c.specular, n + " specular");
        expect_rgb(m.diffuse, c.diffuse, n + " diffuse");
        expect_rgb(m.ambient, c.ambient, n + " ambient");
        expect_rgb(m.emission, c.emission, n + " emission");
        // Needs a wider margin than the colours: near 102.2 a float can be off by about 4e-6,
        // already more than the margin used for them.
        EXPECT_NEAR(m.shininess, c.shininess, 1e-4) << n;
        EXPECT_NEAR(m.alpha, c.alpha, within) << n;
    }
}

// Numbers left out count as 0 and each component is clamped to 0..1, so "-1 0.5 7" becomes 0, 0.5,
// 1. With no component letter the diffuse colour is set and the ambient becomes a fifth of it
// after clamping: 9 clamps to 1 and gives 0.2.
TEST_F(MaterialsTest, MatrgbSetsTheNamedComponent)
{
    struct Case {
        const char* line;
        int number;
        char component;  // the one to look at
        Rgb expected;
        Rgb ambient;     // checked when the ambient follows the diffuse
        bool follows;
    };
    const Case cases[] = {
        {"matrgb bead 0.2 0.4 0.6", 1, 'd', {0.2, 0.4, 0.6}, {0.04, 0.08, 0.12}, true},
        {"matrgb bead 2 0 0 s", 1, 's', {1, 0, 0}, {}, false},
        {"matrgb bead 0.5 0.6", 1, 'd', {0.5, 0.6, 0}, {0.1, 0.12, 0}, true},
        {"matrgb arrow 0.5", 2, 'd', {0.5, 0, 0}, {0.1, 0, 0}, true},
        {"matrgb h -1 0.5 7 e", 4, 'e', {0, 0.5, 1}, {}, false},
        {"matrgb metal 0.1 0.2 0.3 ambient", 3, 'a', {0.1, 0.2, 0.3}, {}, false},
        {"matrgb k 0.3 0.3 0.3 diffuse", 7, 'd', {0.3, 0.3, 0.3}, {}, false},
        {"matrgb Spare 9 -9 0.25", 11, 'd', {1, 0, 0.25}, {0.2, 0, 0.05}, true},
    };
    for (const Case& c : cases) {
        // Cleared for each line, so the 1 expected below can only come from the line just run.
        params.dirty = 0;
        EXPECT_EQ(run(c.line), "") << c.line;
        const Material& m = material_record(c.number);
        // Any letter other than s, e or a selects the diffuse colour, so a new component in the
        // table needs its own branch here.
        const float* part = c.component == 's'   ? m.specular
                            : c.component == 'e' ? m.emission
                            : c.component == 'a' ? m.ambient
                                                 : m.diffuse;
        expect_rgb(part, c.expected, c.line);
        if (c.follows)
            expect_rgb(m.ambient, c.ambient, std::string(c.line) + ": ambient");
        EXPECT_EQ(params.dirty, 1) << c.line;
    }
    // A component given explicitly leaves the ambient alone.
    run("matrgb C 0.1 0.1 0.1 a");
    // Had the ambient followed this diffuse it would now be 0.2, so the 0.1 set just before tells
    // the two cases apart.
    run("matrgb C 1 1 1 d");
    expect_rgb(material_record(8).ambient, {0.1, 0.1, 0.1}, "cluster ambient");
}

// The line with both an unknown material x and an unknown component Q is answered with the
// component's message, so the component is checked before the material.
TEST_F(MaterialsTest, MatrgbRefusals)
{
    struct Case {
        const char* line;
        const char* printed;
    };
    const Case cases[] = {
        {"matrgb", " *** Incorrect number of arguments.\n"},
        {"matrgb x 1 1 1", " *** Unknown material.\n"},
        {"matrgb bead", " *** Incorrect number of arguments.\n"},
        {"matrgb bead 1 1 1 q", "Unknown component: q.\n"},
        {"matrgb x 1 1 1 Q", "Unknown component: Q.\n"},
        {"matrgb bead 1 1 1 s extra", " *** Incorrect number of arguments.\n"},
    };
    // A copy, not a reference: a reference would follow any change to the record and the
    // comparison at the end would compare it with itself.
    Material before = material_record(1);
    for (const Case& c : cases) {
        params.dirty = 0;
        // A notice repeating the previous complaint is hidden: start afresh.
        print_error("!-");
        EXPECT_EQ(run(c.line), c.printed) << c.line;
        // A refused line must leave the flag as it was, unlike an accepted one, which sets it to
        // 1.
        EXPECT_EQ(params.dirty, 0) << c.line;
    }
    const Material& after = material_record(1);
    expect_rgb(after.diffuse, {before.diffuse[0], before.diffuse[1], before.diffuse[2]},
               "bead unchanged");
    expect_rgb(after.specular, {before.specular[0], before.specular[1], before.specular[2]},
               "bead unchanged");
}

TEST_F(MaterialsTest, HsvSettersGoThroughTheHueMapping)
{
    struct Case {
        int count;
        double h, s, v;
        Rgb diffuse;
    };
    const Case cases[] = {
        {2, 120, 0.1, 0.1, {0, 1, 0}},     // hue only
        {3, 240, 0.5, 0.1, {0.5, 0.5, 1}}, // value 1
        {4, 0, 1, 0.5, {0.5, 0, 0}},
        {5, 0, 0, 0.25, {0.25, 0.25, 0.25}},
    };
    for (const Case& c : cases) {
        // The count includes the name. With 2 only the hue is read and the 0.1s passed are ignored
        // in favour of 1 and 1; with 3 the saturation is read too, so 240 at 0.5 gives 0.5, 0.5,
        // 1; with 4 or 5 all three are used.
        set_material_hsv("knot", c.count, c.h, c.s, c.v);
        expect_rgb(material_record(7).diffuse, c.diffuse, "count " + std::to_string(c.count));
    }
    // Capturing starts before the resetting notice, which is why the expected text opens with that
    // notice's own line.
    testing::internal::CaptureStdout();
    print_error("!-");
    set_material_hsv("knot", 6, 0, 1, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              " *** -\n *** Incorrect number of arguments.\n");
    set_material_hsv_component("knot", 'e', 5, 0, 1, 1);
    expect_rgb(material_record(7).emission, {1, 0, 0}, "emission");
    // Value 0 is black whatever the hue, so the red emission does not stay in the record.
    set_material_hsv_component("knot", 'e', 5, 0, 0, 0);
}

}  // namespace
