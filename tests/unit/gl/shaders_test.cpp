// Shaders in the view window (Xvfb and Mesa), each against the same frame
// drawn without it: the Toon shader paints the tube in exactly the tones
// its uniforms give and `glsl off` brings the plain frame back bit for bit;
// a shader that does not compile or link prints its log and leaves that
// plain frame; every known shader's uniforms hold the values of its name
// and words; `glsl brcl` recolours the bricks; the Orb shader gives each bead its own
// orb colour; the noise texture is a 64^3 RGBA8 3-D texture, gone with the
// program; the animated offset bounces between its limits; `orbit update`
// puts the two beads on their circles.
#include "render/shaders.h"

#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "knot/arena.h"
#include "knot/drawing_styles.h"
#include "render/display.h"
#include "render/gl_state.h"
#include "render/orbs.h"
#include "render/view.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/window_table.h"
#include "tests/support/output_capture.h"
#include "tests/support/test_folder.h"
#include "view_context.h"

namespace {

// Compares channel by channel, so the tolerance is the largest difference allowed in any one of
// them, not a distance over all three.
bool near_colour(const Rgb& seen, const Rgb& wanted, int tolerance)
{
    return std::abs(seen.r - wanted.r) <= tolerance && std::abs(seen.g - wanted.g) <= tolerance &&
           std::abs(seen.b - wanted.b) <= tolerance;
}

class ShaderTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A skip here returns from SetUp and keeps the test body from running, so the tests
        // themselves need no check for a display.
        if (!start_view())
            GTEST_SKIP() << "no display for GL tests";
        // Static because the fixture is built anew for each test while the read path outlives it;
        // the folder is added once per process.
        static bool shaders_on_path = false;
        if (!shaders_on_path) {
            add_to_read_path(QV_BUILD_HOME "/basic");  // the shipped shader files
            shaders_on_path = true;
        }
        ASSERT_TRUE(load_view_square());
        params.cyl_rad = 0.25;
        run_quietly("glsl off");
    }
    void TearDown() override { run_quietly("glsl off"); }

    // The plain frame, and which of its pixels show the link.
    void draw_plain()
    {
        draw_view_frame();
        plain = frame_pixels();
        const Rgb background = plain[0];  // a corner, as this frame cleared it
        // Mask and count start afresh at each call, so they describe the latest plain frame only.
        // Frames of the same size share its pixel order, which lets the tests use one index for
        // the mask, the plain frame and a later frame.
        on_link.assign(plain.size(), false);
        link_pixels = 0;
        for (size_t i = 0; i < plain.size(); ++i)
            if (!(plain[i] == background)) {
                on_link[i] = true;
                ++link_pixels;
            }
        // Later thresholds are fractions of link_pixels, so a nearly empty frame would make them
        // meaningless.
        ASSERT_GT(link_pixels, 2000) << "the tube shows";
    }

    std::vector<Rgb> plain;
    std::vector<bool> on_link;
    long link_pixels = 0;
};

TEST_F(ShaderTest, ToonPaintsItsTonesAndOffRestoresThePlainFrame)
{
    // Has to come before the shader is loaded, since this frame is the reference for both the
    // background and the restored picture.
    draw_plain();
    run_quietly("glsl shader toon");
    ASSERT_NE(shader_program, 0u);
    draw_view_frame();
    std::vector<Rgb> toon = frame_pixels();
    write_picture("shader_toon.png");
    // DiffuseColor (0, 0.25, 1), PhongColor (0.75, 0.75, 1) where the tube
    // faces the eye, and 0.4 DiffuseColor towards its outline.
    const Rgb diffuse{0, 64, 255}, phong{191, 191, 255}, shadow{0, 26, 102};
    // The tones are the uniforms times 255, rounded: 0.25 gives 63.75, so 64; 0.75 gives 191.25,
    // so 191; the shadow's 0.4 * 0.25 gives 25.5, so 26, and its blue 0.4 * 255 = 102. The
    // tolerance of 1 below absorbs a rounding the other way.
    long diffuse_seen = 0, phong_seen = 0, shadow_seen = 0, other = 0, background_changed = 0;
    for (size_t i = 0; i < toon.size(); ++i) {
        if (!on_link[i]) {
            // Off the link the shader has nothing to paint, so these pixels are compared exactly,
            // without a tolerance.
            background_changed += !(toon[i] == plain[i]);
            continue;
        }
        if (near_colour(toon[i], diffuse, 1))
            ++diffuse_seen;
        else if (near_colour(toon[i], phong, 1))
            ++phong_seen;
        else if (near_colour(toon[i], shadow, 1))
            ++shadow_seen;
        else
            ++other;
    }
    EXPECT_GT(diffuse_seen, link_pixels / 3);
    EXPECT_GT(phong_seen, 50);
    EXPECT_GT(shadow_seen, 50);
    // Less than two percent may fall outside the tones: with 5000 link pixels, at most 99.
    EXPECT_LT(other, link_pixels / 50) << "pixels of the tube in none of the three tones";
    EXPECT_EQ(background_changed, 0);

    run_quietly("glsl off");
    EXPECT_EQ(shader_program, 0u);
    draw_view_frame();
    std::vector<Rgb> after = frame_pixels();
    long changed = 0;
    for (size_t i = 0; i < after.size(); ++i)
        changed += !(after[i] == plain[i]);
    EXPECT_EQ(changed, 0) << "glsl off draws the plain frame again";
}

TEST_F(ShaderTest, AShaderThatFailsLeavesTheFixedFunctionFrame)
{
    // Shader files of our own in a folder on the read path: a fragment
    // shader with a syntax error, and a pair without a main to link.
    TestFolder folder;
    ASSERT_FALSE(folder.path().empty());
    // The subfolder must exist before the four files are written into it.
    ASSERT_EQ(mkdir(folder.path("shaders").c_str(), 0700), 0);
    const char* vertex = "#version 120\nvoid main() { gl_Position = ftransform(); }\n";
    // This vertex shader is valid, so the failure reported for the pair can only come from its
    // fragment shader.
    folder.write("shaders/Broken.vert", vertex);
    folder.write("shaders/Broken.frag",
                 "#version 120\nvoid main() { gl_FragColor = vec4(1.0) +; }\n");
    // A shader without main is legal to compile; the missing entry point shows only when the
    // program is linked, which is how this pair gets past the first kind of failure.
    folder.write("shaders/Unlinked.vert",
                 "#version 120\nvoid helper() { gl_Position = ftransform(); }\n");
    folder.write("shaders/Unlinked.frag",
                 "#version 120\nvoid main() { gl_FragColor = vec4(1.0); }\n");
    add_to_read_path(folder.path().c_str());

    draw_plain();
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {"glsl shader broken", " *** shader `Broken.frag' did not compile:\n"},
        {"glsl shader unlinked", " *** shader `Unlinked' did not link:\n"},
    };
    for (const Case& c : cases) {
        // With a working program in force beforehand, the zero program and the plain frame below
        // show that the failed load removed it, rather than that nothing had been loaded.
        run_quietly("glsl shader toon");  // replaced by the failed load
        std::string printed = printed_by_line(c.line);
        // rfind with position 0 can match only at the start, so this requires the message to be
        // the first thing printed.
        EXPECT_EQ(printed.rfind(c.message, 0), 0u) << printed;
        EXPECT_GT(printed.size(), strlen(c.message) + 5) << "the log follows: " << printed;
        EXPECT_EQ(shader_program, 0u) << c.line;
        draw_view_frame();
        std::vector<Rgb> after = frame_pixels();
        long changed = 0;
        for (size_t i = 0; i < after.size(); ++i)
            changed += !(after[i] == plain[i]);
        EXPECT_EQ(changed, 0) << c.line << ": the frame is drawn without a shader";
    }
}

TEST_F(ShaderTest, UniformsTakeTheValuesOfTheirShaderAndWords)
{
    // size tells how many entries of value are compared; the rest are zero filled and ignored.
    // Each row runs its whole command again, so a row without words checks the defaults even right
    // after a row that changed them.
    struct Case {
        const char* line;
        const char* uniform;
        int size;
        float value[3];
    } cases[] = {
        {"glsl shader gooch 2", "WarmColor", 3, {0.5f, 0.7f, 0.2f}},
        {"glsl shader gooch 2", "CoolColor", 3, {0, 0, 0.5f}},
        {"glsl shader gooch 7", "WarmColor", 3, {0.6f, 0.6f, 0}},  // out of range: pair 0
        {"glsl shader gooch", "CoolColor", 3, {0, 0, 0.6f}},
        {"glsl shader gooch 3", "WarmColor", 3, {1, 0, 0}},
        {"glsl shader gooch 1", "DiffuseCool", 1, {0.4f}},
        {"glsl shader orb", "OrbColour", 3, {1, 0.3f, 0}},
        {"glsl shader fire", "Color1", 3, {0.8f, 0.7f, 0}},
        {"glsl shader fire COL2 rgb:0/0/1", "Color2", 3, {0, 0, 1}},
        {"glsl shader fire", "NoiseScale", 1, {1.2f}},
        {"glsl shader inferno", "Scale", 1, {0.6f}},
        {"glsl shader inferno", "Extent", 1, {0.7f}},
        {"glsl shader inferno 0.5 0.8", "Scale", 1, {0.5f}},
        {"glsl shader inferno 0.5 0.8", "Extent", 1, {0.8f}},
        {"glsl shader inferno", "Offset", 3, {0, 0, 0}},
        {"glsl shader polkadot", "Spacing", 3, {0.6f, 0.6f, 0.5f}},
        {"glsl shader cloud1 skyc rgb:1/0/0", "SkyColor", 3, {1, 0, 0}},
        {"glsl shader cloud1", "CloudColor", 3, {0.8f, 0.8f, 0.8f}},
        {"glsl shader brick", "BrickSize", 2, {0.6f, 0.3f}},
        {"glsl shader wood1", "spread", 3, {0.15f, 0.075f, 0}},
        {"glsl shader wood2", "GrainScale", 1, {27}},
        {"glsl shader toon", "PhongColor", 3, {0.75f, 0.75f, 1}},
        {"glsl shader lattice", "Threshold", 2, {0.13f, 0.13f}},
    };
    for (const Case& c : cases) {
        run_quietly(c.line);
        ASSERT_NE(shader_program, 0u) << c.line;
        // The location is -1 for a name that is not an active uniform, and linkers may drop
        // uniforms the shader does not use, so the check below also catches a misspelt name.
        GLint at = glGetUniformLocation(shader_program, c.uniform);
        ASSERT_GE(at, 0) << c.line << ": " << c.uniform;
        // Room for a vec4, the widest vector. The query writes only as many components as the
        // uniform has, so one narrower than the table says leaves a -9 behind, which no row
        // expects.
        float seen[4] = {-9, -9, -9, -9};
        glGetUniformfv(shader_program, at, seen);
        for (int k = 0; k < c.size; ++k)
            EXPECT_FLOAT_EQ(seen[k], c.value[k]) << c.line << ": " << c.uniform << "[" << k << "]";
    }
    struct Sampler {
        const char* line;
        const char* uniform;
    } samplers[] = {{"glsl shader fire", "Noise"}, {"glsl shader inferno", "sampler3d"},
                    {"glsl shader eroded", "sampler3d"}, {"glsl shader cloud1", "Noise"},
                    {"glsl shader wood2", "Noise"}};
    for (const Sampler& c : samplers) {
        run_quietly(c.line);
        // Starts at -1 so that a query that writes nothing is not taken for texture unit 0.
        GLint unit = -1;
        glGetUniformiv(shader_program, glGetUniformLocation(shader_program, c.uniform), &unit);
        EXPECT_EQ(unit, 0) << c.line;
        EXPECT_NE(noise_texture, 0u) << c.line;
    }
    // A glUniform call whose type or size disagrees with the declaration raises
    // GL_INVALID_OPERATION, and an error stays recorded until glGetError reads it, so a single
    // check can cover the loads above.
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << "every uniform set with its own type";
    run_quietly("glsl shader gooch");
    EXPECT_EQ(outline_on, 1) << "Gooch draws the outline";
    run_quietly("glsl shader none");
    EXPECT_EQ(outline_on, 0);
    EXPECT_EQ(shader_program, 0u);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << "the old program detached and deleted";
    // TearDown runs nothing but `glsl off`, so the test puts this option back itself for those
    // that follow.
    run_quietly("gloption backface 1");  // the Lattice script turned it off
}

TEST_F(ShaderTest, BrickColourFollowsBrcl)
{
    // Only the link mask and its size are used from this frame; the bricks are not compared with
    // the plain colours.
    draw_plain();
    // Lighting scales a pure blue to (0, 0, b), so red and green must be exactly zero, while the
    // bound of 40 leaves out pixels too dark to tell from black.
    auto blue_only = [&](const std::vector<Rgb>& frame) {
        long n = 0;
        for (size_t i = 0; i < frame.size(); ++i)
            n += on_link[i] && frame[i].r == 0 && frame[i].g == 0 && frame[i].b > 40;
        return n;
    };
    run_quietly("glsl shader brick");
    draw_view_frame();
    std::vector<Rgb> red_bricks = frame_pixels();
    // Red must exceed twice each other channel by more than 20. A fully lit brick is about (255,
    // 77, 77), and 255 > 2 * 77 + 20 = 174; at half light, (128, 38, 38) still passes with 128 >
    // 96. A grey pixel cannot pass.
    long reddish = 0;
    for (size_t i = 0; i < red_bricks.size(); ++i)
        reddish += on_link[i] && red_bricks[i].r > 2 * red_bricks[i].g + 20 &&
                   red_bricks[i].r > 2 * red_bricks[i].b + 20;
    EXPECT_GT(reddish, link_pixels / 3) << "bricks of (1, 0.3, 0.3)";
    EXPECT_EQ(blue_only(red_bricks), 0);

    // No shader is loaded again here: the colour has to reach the program already in use by the
    // next frame.
    run_quietly("glsl brcl 0 0 1");
    draw_view_frame();
    std::vector<Rgb> blue_bricks = frame_pixels();
    write_picture("shader_blue_bricks.png");
    EXPECT_GT(blue_only(blue_bricks), link_pixels / 3) << "bricks of (0, 0, 1)";
}

TEST_F(ShaderTest, OrbBeadsTakeTheirOwnColours)
{
    // The drawing mode is global and the fixture does not restore it, so the last line of this
    // test returns to smooth tubes.
    knot_drawing_mode = DRAW_BEADS;
    params.bead_radius = 0.2;
    run_quietly("orb init");
    // Both colours of an orb get the same value, so the expected pixel does not depend on which of
    // the two applies there.
    run_quietly("orb 0 hcolour rgb:1/0/0");
    run_quietly("orb 0 lcolour rgb:1/0/0");
    run_quietly("orb 1 3 hcolour rgb:0/1/0");
    run_quietly("orb 1 3 lcolour rgb:0/1/0");
    run_quietly("orb 2 hcolour rgb:0/0/1");
    run_quietly("orb 2 lcolour rgb:0/0/1");
    run_quietly("glsl shader orb");
    ASSERT_EQ(bead_uniform_mode, BEAD_UNIFORM_ORB_COLOUR);
    draw_view_frame();
    write_picture("shader_orbs.png");
    // The points are the square's corners in bead order, so the second and the fourth, beads 1 and
    // 3, share the green set for them in one command.
    struct Case {
        double x, y;
        Rgb colour;
    } cases[] = {
        {0, 0, {255, 0, 0}},
        {1, 0, {0, 255, 0}},
        {1, 1, {0, 0, 255}},
        {0, 1, {0, 255, 0}},
    };
    for (const Case& c : cases) {
        Rgb seen = model_pixel(c.x, c.y, 0);
        // Lit from the eye: the full colour facing it, plus a little white.
        for (int k = 0; k < 3; ++k) {
            // s is the seen and w the wanted value of channel k. The wanted values are only 0 or
            // 255, so w merely chooses between a bright and a dark bound; the dark one, 90, leaves
            // room for the white highlight.
            int s = k == 0 ? seen.r : k == 1 ? seen.g : seen.b;
            int w = k == 0 ? c.colour.r : k == 1 ? c.colour.g : c.colour.b;
            if (w)
                EXPECT_GT(s, 200) << "bead at " << c.x << " " << c.y << ": " << seen;
            else
                EXPECT_LT(s, 90) << "bead at " << c.x << " " << c.y << ": " << seen;
        }
    }
    // The table follows the arena when it grows.
    int before = maxbeads;
    ASSERT_EQ(allocate_beads(2 * maxbeads, 1), 1);
    // No orb command runs between the growth and the check, so the table has to follow by itself,
    // at the latest while this frame is drawn.
    draw_view_frame();
    EXPECT_GE(orb_count(), maxbeads);
    EXPECT_GT(maxbeads, before);
    knot_drawing_mode = DRAW_SMOOTH_TUBES;
}

TEST_F(ShaderTest, NoiseTextureIsA64CubeOfRgba8GoneWithTheProgram)
{
    run_quietly("glsl shader eroded");
    ASSERT_NE(shader_program, 0u);
    // The name is copied because noise_texture is expected to be zero once the program goes, and
    // the old texture must still be asked about then.
    GLuint texture = noise_texture;
    ASSERT_NE(texture, 0u);
    // The level and wrap queries answer for the texture bound to this target, so it is bound for
    // them and unbound before the next frame is drawn.
    glBindTexture(GL_TEXTURE_3D, texture);
    GLint width = 0, height = 0, depth = 0, format = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_DEPTH, &depth);
    glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 64);
    EXPECT_EQ(depth, 64);
    EXPECT_EQ(format, GL_RGBA8);
    GLint wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, &wrap);
    EXPECT_EQ(wrap, GL_REPEAT);
    glBindTexture(GL_TEXTURE_3D, 0);
    // Called with the shader still on, so the frame it stores is the eroded one; what counts here
    // is its own check that more than 2000 pixels differ from the background.
    draw_plain();  // the eroded tube still shows
    write_picture("shader_eroded.png");
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);

    run_quietly("glsl shader toon");  // a program without noise replaces it
    EXPECT_EQ(noise_texture, 0u);
    // A zero in noise_texture alone would not show that the storage was released; glIsTexture is
    // false for a deleted name.
    EXPECT_FALSE(glIsTexture(texture));
    run_quietly("glsl off");
    EXPECT_EQ(shader_program, 0u);
}

TEST_F(ShaderTest, AnimatedOffsetBouncesBetweenItsLimits)
{
    run_quietly("glsl shader eroded");
    ASSERT_TRUE(offset_animated);
    // glUniform calls act on the program in use, so it is made current for the length of the loop.
    glUseProgram(shader_program);
    float highest = 0, lowest = 0;
    bool turned_down = false;
    // Rising from 0 to 0.25 and falling to -0.45 takes about 250 + 700 = 950 steps of 0.001, so
    // 1200 frames reach both limits.
    for (int frame = 0; frame < 1200; ++frame) {
        float before = shader_offsets.offsets[1];
        glsl_animate_offset();
        float y = shader_offsets.offsets[1];
        // The step has the same size in either direction, so the turn may neither jump back to a
        // limit nor pause on it. 1e-6 allows for float rounding.
        ASSERT_NEAR(std::fabs(y - before), 0.001, 1e-6) << "frame " << frame;
        highest = std::max(highest, y);
        lowest = std::min(lowest, y);
        turned_down |= y < before;
        EXPECT_EQ(shader_offsets.offsets[0], 0);
    }
    glUseProgram(0);
    EXPECT_TRUE(turned_down);
    // The offset passes a limit before it turns, by no more than about one step: the peak must lie
    // above 0.25 but below 0.2515, and the lowest point likewise just beyond -0.45.
    EXPECT_GT(highest, 0.25f);
    EXPECT_LT(highest, 0.2515f);
    EXPECT_LT(lowest, -0.45f);
    EXPECT_GT(lowest, -0.4515f);
}

TEST_F(ShaderTest, OrbitPutsTheTwoBeadsOnTheirCircles)
{
    run_quietly("orbit set 0.5 1 1 1");
    // The orbit replaces the fixture's square by its own two beads, so the indices below are 0 and
    // 1 only.
    ASSERT_EQ(nbeads, 2);
    run_quietly("orbit scale 2 10");
    run_quietly("orbit update");
    // TE = TV: both at the same angle, at radii SR RV = 1 and SR RE = 2.
    EXPECT_NEAR(length_vector(beads[0]), 1, 1e-9);
    // The scale of 2 doubles the radii 0.5 and 1 given to `orbit set`, which makes 1 and 2.
    EXPECT_NEAR(length_vector(beads[1]), 2, 1e-9);
    // The lengths alone would allow any angle between the beads; equal signs and a factor of 2 in
    // both x and y put them on the same ray from the centre.
    EXPECT_NEAR(beads[1].x, 2 * beads[0].x, 1e-9);
    EXPECT_NEAR(beads[1].y, 2 * beads[0].y, 1e-9);
    EXPECT_EQ(beads[0].z, 0);
    EXPECT_EQ(beads[1].z, 0);
    // Moving the beads must also raise this flag, not just change their coordinates.
    EXPECT_EQ(params.locdirty, 1);
}

}  // namespace
