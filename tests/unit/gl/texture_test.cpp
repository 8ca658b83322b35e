// The knot's texture in the view window (Xvfb and Mesa), against the same
// picture untextured: a one-colour PPM, PAM or PIX picture in replace mode
// gives the tube exactly its colour, the checkerboard alternates black and
// white along the tube, a grab of the view carries the view's colours, the
// checkerboard's squares, sizes, mipmaps and modes reach OpenGL, "off"
// gives the untextured picture back, and the alpha factor scales PAM
// pictures until the reset.
#include "render/texture.h"

#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "knot/arena.h"
#include "render/display.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "view_context.h"

namespace {

void run(const std::string& line)
{
    testing::internal::CaptureStdout();
    execute_command_text(line.c_str());
    testing::internal::GetCapturedStdout();
}

// The tests that follow see no texture and the plain drawing function.
struct Untextured {
    ~Untextured()
    {
        run("texture reset");
        run("draw normal");
    }
};

// The square in view with a tube thick enough to show the texture well.
bool load_textured_square()
{
    if (!load_view_square())
        return false;
    params.cyl_rad = 0.15;
    return true;
}

constexpr Rgb COLOUR{37, 201, 93};

// A 4 x 4 picture of one colour, as a raw PPM, an RGB_ALPHA PAM or a
// 24-bit PIX (a big-endian header, then one run of four pixels a row).
std::string write_uniform_picture(const char* name)
{
    std::string path = view_home() + "/" + name;
    bool pam = path.ends_with(".pam");
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return "";
    if (path.ends_with(".pix")) {
        const unsigned char header[10] = {0, 4, 0, 4, 0, 0, 0, 0, 0, 24};
        fwrite(header, 1, sizeof header, f);
        for (int row = 0; row < 4; ++row) {
            unsigned char run[4] = {4, (unsigned char)COLOUR.b, (unsigned char)COLOUR.g,
                                    (unsigned char)COLOUR.r};
            fwrite(run, 1, 4, f);
        }
        fclose(f);
        return path;
    }
    if (pam)
        fprintf(f, "P7\nWIDTH 4\nHEIGHT 4\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n");
    else
        fprintf(f, "P6\n4 4\n255\n");
    for (int i = 0; i < 16; ++i) {
        unsigned char px[4] = {(unsigned char)COLOUR.r, (unsigned char)COLOUR.g,
                               (unsigned char)COLOUR.b, 255};
        fwrite(px, 1, pam ? 4 : 3, f);
    }
    fclose(f);
    return path;
}

struct Picture {
    std::vector<Rgb> pixels;
    int width, height;
};

Picture drawn(const char* name = nullptr)
{
    display_scene();
    Picture p{frame_pixels(), glutGet(GLUT_WINDOW_WIDTH), 0};
    p.height = (int)(p.pixels.size() / p.width);
    if (name)
        write_pixels_picture(name, p.pixels, p.width, p.height);
    return p;
}

const Rgb BACKGROUND = unpacked(0x603010);

TEST(Texture, AOneColourPictureInReplaceModeIsTheTubesExactColour)
{
    REQUIRE_VIEW();
    struct Case {
        const char* file;  // written
        const char* name;  // given
        const char* mode;
    } cases[] = {{"green.ppm", "green.ppm", "normal"},
                 {"green.pam", "green.pam", "normal"},
                 {"green.pix", "green.pix", "normal"},
                 {"green.ppm", "green.ppm", "eye"},
                 {"green.ppm", "green", "normal"}};  // ".ppm" added
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.mode);
        ASSERT_TRUE(load_textured_square());
        Untextured after;
        run("draw texture");
        Picture without = drawn();
        ASSERT_FALSE(write_uniform_picture(c.file).empty());
        run("texture checker 16");  // what a failed read would leave
        run("texture appmode replace");
        run(std::string("texture ") + c.mode + " " + view_home() + "/" + c.name);
        run("texture on");
        Picture with = drawn("texture_uniform.png");
        ASSERT_EQ(with.pixels.size(), without.pixels.size());
        size_t tube = 0, wrong = 0, background_changed = 0;
        for (size_t i = 0; i < with.pixels.size(); ++i) {
            if (without.pixels[i] == BACKGROUND) {
                background_changed += !(with.pixels[i] == BACKGROUND);
                continue;
            }
            ++tube;
            wrong += !(with.pixels[i] == COLOUR);
        }
        EXPECT_GT(tube, 2000u);
        EXPECT_EQ(wrong, 0u) << "every tube pixel is the picture's colour";
        EXPECT_EQ(background_changed, 0u);
    }
}

// Along the middle of one side of the square, as the viewer sees it.
std::vector<Rgb> along_side(const Picture& p, double across)
{
    std::vector<Rgb> seen;
    for (int i = 1; i < 100; ++i) {
        int x = 0, y = 0;
        model_window_point(0.1 + 0.8 * i / 100.0, across, 0.15, &x, &y);
        if (x >= 0 && y >= 0 && x < p.width && y < p.height)
            seen.push_back(p.pixels[(size_t)y * p.width + x]);
    }
    return seen;
}

TEST(Texture, TheCheckerboardAlternatesAlongTheTube)
{
    REQUIRE_VIEW();
    ASSERT_TRUE(load_textured_square());
    Untextured after;
    run("draw texture");
    // 2 x 2 squares a copy, one copy around, 8 along each side of 4
    run("texture checker 16");
    run("texture appmode replace");
    run("texture mode normal");
    run("texture repeat 1 32");
    EXPECT_EQ(comps[0].u_repeat, 1);
    EXPECT_EQ(comps[0].v_repeat, 32);
    run("texture on");
    Picture p = drawn("texture_checker.png");
    const Rgb white{255, 255, 255}, black{0, 0, 0};
    // Some line along the tube lies inside one column of squares.
    int best = 0;
    for (double across : {-0.1, -0.05, 0.0, 0.05, 0.1}) {
        std::vector<Rgb> seen = along_side(p, across);
        int changes = 0, last = -1, whites = 0, blacks = 0;
        for (const Rgb& c : seen) {
            int kind = c == white ? 1 : c == black ? 0 : -1;
            whites += kind == 1;
            blacks += kind == 0;
            if (kind >= 0 && last >= 0 && kind != last)
                ++changes;
            if (kind >= 0)
                last = kind;
        }
        if (whites > 20 && blacks > 20)
            best = std::max(best, changes);
    }
    // 16 squares along 0.8 of a side: 15 changes, a few lost between samples
    EXPECT_GE(best, 10) << "black and white squares follow each other along the tube";
}

TEST(Texture, AGrabOfTheViewCarriesItsColours)
{
    REQUIRE_VIEW();
    ASSERT_TRUE(load_textured_square());
    Untextured after;
    run("draw texture");
    Picture without = drawn();
    run("texture view");
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_GT(width, 0);
    run("texture appmode replace");
    run("texture mode normal");
    run("texture on");
    Picture with = drawn("texture_view.png");
    // Most of the grabbed picture is background, so most of the tube is too.
    size_t tube = 0, background = 0;
    for (size_t i = 0; i < with.pixels.size(); ++i)
        if (!(without.pixels[i] == BACKGROUND)) {
            ++tube;
            background += with.pixels[i] == BACKGROUND;
        }
    EXPECT_GT(background, tube / 2) << "the tube shows the view's background colour";
}

TEST(Texture, SizesAndModesReachOpenGL)
{
    REQUIRE_VIEW();
    ASSERT_TRUE(load_textured_square());
    Untextured after;
    while (glGetError() != GL_NO_ERROR) {  // what came before is not ours
    }
    struct Size {
        const char* line;
        int width, height;
    } sizes[] = {{"texture checker", 128, 128},
                 {"texture checker 64", 64, 64},
                 {"texture checker 16 8", 16, 8}};
    for (const Size& s : sizes) {
        run(s.line);
        GLint width = 0, height = 0, min_filter = 0, wrap = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min_filter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
        EXPECT_EQ(width, s.width) << s.line;
        EXPECT_EQ(height, s.height) << s.line;
        EXPECT_EQ(min_filter, GL_LINEAR_MIPMAP_LINEAR) << s.line;
        EXPECT_EQ(wrap, GL_CLAMP) << s.line << ": environment mode keeps the clamp";
        // Every level down to one texel.
        GLint smallest_width = 0, smallest_height = 0;
        int levels = 0;
        for (int size = std::max(s.width, s.height); size > 1; size /= 2)
            ++levels;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, levels, GL_TEXTURE_WIDTH, &smallest_width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, levels, GL_TEXTURE_HEIGHT, &smallest_height);
        EXPECT_EQ(smallest_width, 1) << s.line;
        EXPECT_EQ(smallest_height, 1) << s.line;
    }
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    struct Mode {
        const char* line;
        GLint env, generation;  // 0: no generation
        GLint wrap;
    } modes[] = {
        {"texture appmode d", GL_DECAL, GL_SPHERE_MAP, GL_CLAMP},
        {"texture appmode b", GL_BLEND, GL_SPHERE_MAP, GL_CLAMP},
        {"texture mode o", GL_BLEND, GL_OBJECT_LINEAR, GL_CLAMP},
        {"texture mode ey", GL_BLEND, GL_EYE_LINEAR, GL_REPEAT},
        {"texture mode n", GL_BLEND, 0, GL_REPEAT},
        {"texture appmode r", GL_REPLACE, 0, GL_REPEAT},
        {"texture appmode nothing", GL_REPLACE, 0, GL_REPEAT},
        {"texture mode nothing", GL_REPLACE, 0, GL_REPEAT},
        {"texture e nosuch", GL_REPLACE, GL_SPHERE_MAP, GL_REPEAT},
        {"texture reset", GL_MODULATE, GL_SPHERE_MAP, GL_REPEAT},
    };
    for (const Mode& m : modes) {
        run(m.line);
        GLint env = 0, generation = 0, wrap = 0;
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
        glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &generation);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap);
        EXPECT_EQ(env, m.env) << m.line;
        EXPECT_EQ((bool)glIsEnabled(GL_TEXTURE_GEN_S), m.generation != 0) << m.line;
        EXPECT_EQ((bool)glIsEnabled(GL_TEXTURE_GEN_T), m.generation != 0) << m.line;
        if (m.generation) {
            EXPECT_EQ(generation, m.generation) << m.line;
        }
        EXPECT_EQ(wrap, m.wrap) << m.line;
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << m.line;
    }
}

TEST(Texture, OffGivesTheUntexturedPictureBack)
{
    REQUIRE_VIEW();
    ASSERT_TRUE(load_textured_square());
    Untextured after;
    run("draw texture");
    Picture without = drawn();
    run("texture checker 16");
    run("texture on");
    Picture with = drawn();
    EXPECT_NE(with.pixels, without.pixels);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "texturing ends with the knot";
    run("texture off");
    EXPECT_EQ(drawn().pixels, without.pixels);
    run("texture on");
    EXPECT_TRUE(knot_texturing());
    run("reset");
    EXPECT_FALSE(knot_texturing()) << "reset turns texturing off";
}

// Level 0 of the bound texture as RGBA bytes.
std::vector<unsigned char> bound_texels(int width, int height)
{
    std::vector<unsigned char> rgba((size_t)width * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

TEST(Texture, TheCheckerboardHasSquaresOfEightPixels)
{
    REQUIRE_VIEW();
    ASSERT_TRUE(load_textured_square());
    Untextured after;
    run("texture checker 32 16");
    std::vector<unsigned char> texels = bound_texels(32, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            const unsigned char* t = &texels[4 * (x + 32 * (size_t)y)];
            int expected = (x / 8 + y / 8) % 2 ? 255 : 0;
            ASSERT_EQ(t[0], expected) << x << ", " << y;
            ASSERT_EQ(t[1], expected) << x << ", " << y;
            ASSERT_EQ(t[2], expected) << x << ", " << y;
            ASSERT_EQ(t[3], 255) << x << ", " << y;
        }
}

// The alpha of the first texel of the knot's texture.
int first_alpha()
{
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    if (width < 1 || height < 1)
        return -1;
    return bound_texels(width, height)[3];
}

TEST(Texture, TheAlphaFactorScalesPamPicturesUntilTheReset)
{
    REQUIRE_VIEW();
    ASSERT_TRUE(load_textured_square());
    Untextured after;
    std::string path = write_uniform_picture("green.pam");
    ASSERT_FALSE(path.empty());
    struct Case {
        const char* before;
        int alpha;
    } cases[] = {{"texture alpha 0.5", 128}, {"texture alpha 2", 255}, {"texture alpha 0", 0},
                 {"texture alpha 0.25; reset", 255}};
    for (const Case& c : cases) {
        run(c.before);
        run("texture " + path);
        EXPECT_EQ(first_alpha(), c.alpha) << c.before;
    }
}

}  // namespace
