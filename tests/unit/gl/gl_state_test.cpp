// The GL state in the view window (Xvfb and Mesa): what init_gl_state
// leaves, what each switch and light command gives OpenGL, when they mark
// the view dirty, the materials' lists, the two-sided lighting preference
// and the outline pass.
#include "render/gl_state.h"

#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "render/display.h"
#include "render/materials.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "ui/windows.h"
#include "runtime/window_table.h"
#include "view_context.h"

namespace {

// This test has to run before those that reset the lights: it expects lights_reset_count at 1 and
// twosided_lighting as first read from the preferences, while later tests reset the lights again
// and change that setting.
TEST(GlStateAtStart, AsStartUpLeavesIt)
{
    REQUIRE_VIEW();
    make_view_window_current();
    expect_switches({
        {"blending", GL_BLEND, false},     {"depth test", GL_DEPTH_TEST, true},
        {"culling", GL_CULL_FACE, true},   {"normalising", GL_NORMALIZE, true},
        {"lighting", GL_LIGHTING, true},   {"light 0", GL_LIGHT0, true},
        {"light 1", GL_LIGHT1, false},     {"light 7", GL_LIGHT7, false},
    });
    EXPECT_EQ(gl_integer(GL_DRAW_BUFFER), GL_BACK);
    EXPECT_EQ(double_buffered, 1);
    EXPECT_EQ(clear_mask, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    EXPECT_EQ(blending_on, 0);
    EXPECT_EQ(light_count, gl_integer(GL_MAX_LIGHTS));
    EXPECT_EQ(lights_reset_count, 1);
    // read from the preferences folder at the first reset of the lights
    EXPECT_EQ(twosided_lighting, VIEW_HOME_TWOSIDED);
    EXPECT_EQ(gl_integer(GL_LIGHT_MODEL_TWO_SIDE), VIEW_HOME_TWOSIDED);
    EXPECT_EQ(display_function, display_scene);
}

// The rows form one session: a line runs in the state the rows above it left, so moving or
// deleting a row can change what later ones should expect. A refused word shows this, as zfunction
// x still finds GL_ALWAYS from the row before.
TEST(GlCommands, SwitchesReachOpenGl)
{
    REQUIRE_VIEW();
    struct Case {
        const char* line;
        GLenum query;
        int expected;
    };
    // Some lines stand twice because a row asks OpenGL one question; the repeat asks about another
    // part of the same state. After blendfunction off the factors are back at source alpha and one
    // minus source alpha, which is why sa msa then leaves blending at 0, while da mda is a new
    // pair and turns it on.
    const Case cases[] = {
        {"zfunction le", GL_DEPTH_FUNC, GL_LESS},
        {"zfunction leq", GL_DEPTH_FUNC, GL_LEQUAL},
        {"zfunction e", GL_DEPTH_FUNC, GL_EQUAL},
        {"zfunction g", GL_DEPTH_FUNC, GL_GREATER},
        {"zfunction n", GL_DEPTH_FUNC, GL_NOTEQUAL},
        {"zfunction ge", GL_DEPTH_FUNC, GL_GEQUAL},
        {"zfunction ne", GL_DEPTH_FUNC, GL_NEVER},
        {"zfunction a", GL_DEPTH_FUNC, GL_ALWAYS},
        {"zfunction x", GL_DEPTH_FUNC, GL_ALWAYS},  // refused
        {"zfunction", GL_DEPTH_FUNC, GL_LESS},
        {"zbuffer off", GL_DEPTH_TEST, 0},
        {"zbuffer on", GL_DEPTH_TEST, 1},
        {"backface off", GL_CULL_FACE, 0},
        {"gloption backface 1", GL_CULL_FACE, 1},
        {"gloption polygonmode l", GL_POLYGON_MODE, GL_LINE},
        {"gloption polygonmode p", GL_POLYGON_MODE, GL_POINT},
        {"gloption polygonmode x", GL_POLYGON_MODE, GL_POINT},
        {"gloption reset", GL_POLYGON_MODE, GL_FILL},
        {"gloption shademodel flat", GL_SHADE_MODEL, GL_FLAT},
        {"gloption shademodel bogus", GL_SHADE_MODEL, GL_FLAT},
        {"gloption shademodel", GL_SHADE_MODEL, GL_SMOOTH},
        {"gloption shademodel f", GL_SHADE_MODEL, GL_FLAT},
        {"gloption shademodel gouraud", GL_SHADE_MODEL, GL_SMOOTH},
        {"blendfunction one one", GL_BLEND, 1},
        {"blendfunction one one", GL_BLEND_SRC, GL_ONE},
        {"blendfunction off", GL_BLEND, 0},
        {"blendfunction off", GL_BLEND_SRC, GL_SRC_ALPHA},
        {"blendfunction off", GL_BLEND_DST, GL_ONE_MINUS_SRC_ALPHA},
        {"blendfunction sa msa", GL_BLEND, 0},  // already the pair in force
        {"blendfunction da mda", GL_BLEND_DST, GL_ONE_MINUS_DST_ALPHA},
        {"blendfunction da mda", GL_BLEND, 1},
        {"blendfunction msc one", GL_BLEND, 0},  // illegal: switched off
        {"blendfunction zero sa", GL_BLEND_SRC, GL_ZERO},
        {"blendfunction one zero", GL_BLEND_DST, GL_ZERO},
        {"blendfunction o", GL_BLEND, 0},
        {"alpha b 0.5", GL_BLEND, 1},
        {"alpha b 0.5", GL_BLEND_DST, GL_ONE_MINUS_SRC_ALPHA},
        {"blendfunction off", GL_BLEND, 0},
        {"alpha b 7", GL_BLEND, 1},  // on before the value is refused
        {"blendfunction off", GL_BLEND, 0},
        {"light model twosided", GL_LIGHT_MODEL_TWO_SIDE, 1},
        {"light model onesided", GL_LIGHT_MODEL_TWO_SIDE, 0},
        {"light model local", GL_LIGHT_MODEL_LOCAL_VIEWER, 1},
        {"light model infinite", GL_LIGHT_MODEL_LOCAL_VIEWER, 0},
        {"dbuffer", GL_DRAW_BUFFER, GL_BACK},
        {"sbuffer", GL_DRAW_BUFFER, GL_FRONT},
        {"dbuffer", GL_DRAW_BUFFER, GL_BACK},
    };
    for (const Case& c : cases) {
        execute_command_text(c.line);
        EXPECT_EQ(gl_integer(c.query), c.expected) << c.line;
    }
    EXPECT_EQ(flat_shading, 0);
}

TEST(GlCommands, DirtyOnlyWhenSomethingChanged)
{
    REQUIRE_VIEW();
    struct Case {
        const char* line;
        int dirty;
    };
    // Commands differ in what counts as a change. backface on stays quiet when culling is on, but
    // zbuffer on marks the view although the depth test is on already, and gloption polygonmode x
    // marks it although the unknown letter leaves the mode alone. alpha b 2 follows a row that has
    // switched blending on, so its refused value changes nothing.
    const Case cases[] = {
        {"blendfunction off", 0},  // off already
        {"blendfunction one one", 1},
        {"blendfunction one one", 0},
        {"blendfunction off", 1},
        {"blendfunction sa msa", 0},
        {"blendfunction one", 0},
        {"zfunction le", 1},
        {"zfunction x", 0},
        {"zbuffer on", 1},
        {"backface on", 0},
        {"gloption polygonmode x", 1},
        {"gloption bogus", 0},
        {"gloption shademodel", 1},
        {"matrgb bead 1 1 1", 1},
        {"alpha b 0.5", 1},
        {"alpha b 2", 0},
        {"blendfunction off", 1},
        {"light lmodel", 0},
        {"light define 0", 0},
        {"light ambient 0 0 0 1", 1},  // light 0 is on: given to OpenGL again
        {"light define 5", 0},
        {"light ambient 0 0 0 1", 0},  // light 5 is off
        {"light off", 0},              // already off
        {"light on", 1},
        {"light off", 1},
        {"light define 0", 0},
    };
    for (const Case& c : cases) {
        params.dirty = 0;
        execute_command_text(c.line);
        EXPECT_EQ(params.dirty, c.dirty) << c.line;
    }
    struct Shading {
        const char* word;
        int count;
        int dirty;
    };
    // Here the function is called without the command around it, and marks the view just when the
    // shading changes. A count of 0 means no word was given and falls back to smooth: that is a
    // change after flat, so it marks, and the smooth that follows finds it in force already.
    const Shading shadings[] = {
        {"flat", 1, 1}, {"flat", 1, 0}, {"bogus", 1, 0}, {"", 0, 1}, {"smooth", 1, 0},
    };
    for (const Shading& s : shadings) {
        params.dirty = 0;
        set_shade_model(s.word, s.count);
        EXPECT_EQ(params.dirty, s.dirty) << s.word;
    }
}

// light define picks the light that later lines without a number act on, so the rows on light 3
// build on its colour from the row above.
TEST(Lights, CommandsReachOpenGl)
{
    REQUIRE_VIEW();
    struct Case {
        const char* line;
        int light;
        float diffuse[4];  // in the table
        bool on;           // in the table and in OpenGL
    };
    // Brightening adds to red, green and blue, clamps them to 0 to 1 and leaves alpha alone: 0.5
    // on (0, 0, 1) gives (0.5, 0.5, 1), and -0.3 on (0.4, 0.2, 0) gives (0.1, 0, 0). unsat
    // replaces the three with their mean, (0.5 + 0.5 + 1) / 3 = 2/3. The final reset turns light 3
    // from its dim red back to white.
    const Case cases[] = {
        {"light define 3", 3, {1, 1, 1, 1}, false},
        {"light colour 0.1 0.2 0.3 0.4", 3, {0.1f, 0.2f, 0.3f, 0.4f}, false},
        {"light on", 3, {0.1f, 0.2f, 0.3f, 0.4f}, true},
        {"light hcolor 240 1 1", 3, {0, 0, 1, 1}, true},
        {"light brighten 0.5", 3, {0.5f, 0.5f, 1, 1}, true},
        {"light unsat", 3, {2.0f / 3, 2.0f / 3, 2.0f / 3, 1}, true},
        {"light brighten 5", 3, {1, 1, 1, 1}, true},
        {"light diffuse 0.4 0.2 0 1", 3, {0.4f, 0.2f, 0, 1}, true},
        {"light brighten -0.3", 3, {0.1f, 0, 0, 1}, true},
        {"light off 3", 3, {0.1f, 0, 0, 1}, false},
        {"light brighten 0.3", 3, {0.1f, 0, 0, 1}, false},  // only lights that are on
        {"light bind 0 3", 3, {0.1f, 0, 0, 1}, true},
        {"light unbind", 3, {0.1f, 0, 0, 1}, false},
        {"light on all", 7, {1, 1, 1, 1}, true},
        {"light off all", 0, {1, 1, 1, 1}, false},
        {"light reset", 0, {1, 1, 1, 1}, true},
        {"light reset", 3, {1, 1, 1, 1}, false},
    };
    for (const Case& c : cases) {
        execute_command_text(c.line);
        const Light* l = light_record(c.light);
        ASSERT_NE(l, nullptr) << c.line;
        // the hue mapping is not exact to the last float bit
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(l->diffuse[i], c.diffuse[i], 1e-5) << c.line << " channel " << i;
        EXPECT_EQ(l->on != 0, c.on) << c.line;
        EXPECT_EQ(glIsEnabled(GL_LIGHT0 + c.light) == GL_TRUE, c.on) << c.line;
        // OpenGL's copy is compared just for lights that are on. A colour set on a light that is
        // off, like the first one given to light 3, is checked in the table alone, and in OpenGL
        // once light on has run.
        if (c.on) {
            GLfloat given[4];
            glGetLightfv(GL_LIGHT0 + c.light, GL_DIFFUSE, given);
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(given[i], c.diffuse[i], 1e-5) << c.line << " in OpenGL";
        }
    }
    EXPECT_EQ(light_record(-1), nullptr);
    EXPECT_EQ(light_record(light_count), nullptr);
    execute_command_text("light define 0");
}

TEST(Materials, ListsSetWhatTheTableHolds)
{
    REQUIRE_VIEW();
    make_view_window_current();
    // A colour none of the cases uses: if it is still on the back faces after the list has run,
    // the list set the front alone.
    const GLfloat marker[4] = {0.25f, 0.75f, 0.5f, 1};
    struct Case {
        const char* line;  // run first, when given
        int material;
        GLfloat diffuse[4];
        bool both_faces;  // the list sets the back faces too
    };
    // matrgb bead leaves alpha at 1, and alpha changes the fourth value while the other three
    // stay. Hue 120 comes out as pure green. Materials changed by a command here are expected to
    // have lists for both faces, unlike 0 and 5, which no row changes.
    const Case cases[] = {
        {nullptr, 0, {0.2f, 0.5f, 1, 1}, false},
        {nullptr, 5, {0.3f, 0.1f, 0, 0.5f}, false},
        {nullptr, 10, {1, 0.5f, 0, 1}, true},  // built last, for both faces
        {"matrgb bead 0.2 0.4 0.6", 1, {0.2f, 0.4f, 0.6f, 1}, true},
        {"alpha bead 0.25", 1, {0.2f, 0.4f, 0.6f, 0.25f}, true},
        {"mathsv S 120", 11, {0, 1, 0, 1}, true},
        {"alpha bead 1", 1, {0.2f, 0.4f, 0.6f, 1}, true},
    };
    for (const Case& c : cases) {
        if (c.line)
            execute_command_text(c.line);
        // Put back in each round, because a list for both faces overwrites it.
        glMaterialfv(GL_BACK, GL_DIFFUSE, marker);
        use_material(c.material);
        GLfloat front[4], back[4];
        glGetMaterialfv(GL_FRONT, GL_DIFFUSE, front);
        glGetMaterialfv(GL_BACK, GL_DIFFUSE, back);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(front[i], c.diffuse[i], 1e-5) << c.material << " channel " << i;
            EXPECT_NEAR(back[i], c.both_faces ? c.diffuse[i] : marker[i], 1e-5)
                << c.material << " back, channel " << i;
        }
    }
    // An alpha line can switch blending on, as alpha b 0.5 does in the switches table, and the
    // outline test expects to find it off.
    execute_command_text("blendfunction off");
}

TEST(TwosidedLighting, PreferenceFollowsTheSetting)
{
    REQUIRE_VIEW();
    std::string path = view_home() + "/.Quorvane/" +
                       "MacOSX_OpenGL_Rendering_Problem_Twosided_Lighting_Workaround";
    EXPECT_EQ(twosided_preference_path(), path);
    struct Case {
        int on;
        const char* said;
        const char* kept;
    };
    // Both directions are taken, and after a call three places have to agree with the message: the
    // variable, OpenGL's light model and the file, which holds the number as text with a newline.
    const Case cases[] = {
        {0, "Twosided lighting disabled.\n", "0\n"},
        {1, "Twosided lighting enabled.\n", "1\n"},
        {0, "Twosided lighting disabled.\n", "0\n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        set_twosided_lighting(c.on);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.said);
        EXPECT_EQ(twosided_lighting, c.on);
        EXPECT_EQ(gl_integer(GL_LIGHT_MODEL_TWO_SIDE), c.on);
        EXPECT_EQ(file_text(path), c.kept);
    }
    // a later reset of the lights keeps the setting, without reading the file again
    set_twosided_lighting(1);
    FILE* file = fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    fputs("0\n", file);
    fclose(file);
    reset_lights();
    // With the file saying 0 and the variable 1, a reset that read the preference again would fail
    // both checks. The file still holds the 0 when the test ends, while the setting stays 1.
    EXPECT_EQ(twosided_lighting, 1);
    EXPECT_EQ(gl_integer(GL_LIGHT_MODEL_TWO_SIDE), 1);
}

TEST(OutlinePass, WidensTheKnotAndRestoresTheState)
{
    REQUIRE_VIEW();
    ASSERT_TRUE(load_view_square());
    struct Case {
        int silhouette;
    };
    // Off, on, off: the third frame shows that the outline leaves no trace, since its pixel count
    // must equal the first one's exactly.
    const Case cases[] = {{0}, {1}, {0}};
    std::vector<size_t> drawn;
    for (const Case& c : cases) {
        set_silhouette(c.silhouette);
        EXPECT_EQ(outline_on, c.silhouette);
        display_scene();
        size_t count = 0;
        for (const Rgb& p : frame_pixels())
            count += !(p == unpacked(params.background));
        drawn.push_back(count);
        // the pass leaves polygons filled, back faces culled, blending off
        GLint mode[2];
        // OpenGL returns the front and back modes together here, so the array needs room for two
        // values.
        glGetIntegerv(GL_POLYGON_MODE, mode);
        EXPECT_EQ(mode[0], GL_FILL);
        EXPECT_EQ(gl_integer(GL_CULL_FACE_MODE), GL_BACK);
        EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE);
        EXPECT_EQ(glIsEnabled(GL_LINE_SMOOTH), GL_FALSE);
    }
    EXPECT_GT(drawn[1], drawn[0]);
    EXPECT_EQ(drawn[2], drawn[0]);
}

}  // namespace
