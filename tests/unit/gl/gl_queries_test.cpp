// The GL reports, the colour write mask and the frame timer in the view
// window (Xvfb and Mesa), and `reset` with graphics: the GL state and the
// camera it restores, keepview, and a reset fired by a timed command.
#include "render/gl_queries.h"

#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "knot/arena.h"
#include "knot/view_matrix.h"
#include "tests/support/output_capture.h"
#include "render/display.h"
#include "render/view.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "runtime/reset.h"
#include "runtime/timed.h"
#include "runtime/util.h"
#include "runtime/window_table.h"
#include "view_context.h"

namespace {

// Serves window events and timers for the given time.
void pump_events(double seconds)
{
    // The deadline is fixed once, so slow handlers use up the time instead of extending it. A pass
    // that begins just before the deadline still runs to its end.
    double end = get_time() + seconds;
    while (get_time() < end) {
        // Handles whatever is pending and returns, unlike glutMainLoop. Timers fire only inside
        // this call, so the 5 ms sleep below sets how late one may be noticed.
        glutMainLoopEvent();
        usleep(5000);
    }
}

TEST(GlInfo, ReportsWhatTheContextHas)
{
    REQUIRE_VIEW();
    make_view_window_current();
    // The expected text is built from the strings of the very context the command reports on, so
    // the test holds under whatever driver runs it.
    std::string version = "OpenGL version: " + std::string((const char*)glGetString(GL_VERSION)) +
                          "\nVendor: " + (const char*)glGetString(GL_VENDOR) +
                          "\nRenderer: " + (const char*)glGetString(GL_RENDERER) + "\n";
    EXPECT_EQ(printed_by_line("GLinfo"), version);

    std::string extensions = printed_by_line("GLinfo e");
    // rfind from position 0 is a prefix test. It has to be an ASSERT: substr below throws when the
    // report is shorter than the version text.
    ASSERT_EQ(extensions.rfind(version, 0), 0u);
    EXPECT_EQ(extensions.substr(version.size()),
              "Extensions: " + std::string((const char*)glGetString(GL_EXTENSIONS)) + "\n");

    // snprintf stops at 399 characters, and a text cut there would no longer match the end of the
    // report. Allow for that when adding a line to the format.
    char buffers[400];
    snprintf(buffers, sizeof buffers,
             "draw buffer: %d %d %d %d (bits in red, green, blue, alpha channels)\n"
             "depth buffer: %d bits,  stencil buffer: %d bits\n"
             "accumulation buffer: %d %d %d %d (bits in red, green, blue, alpha channels)\n"
             "max texture size: %d,  max hardware lights: %d,  number aux buffers: %d\n"
             "use the command `GLinfo ext' to see supported extensions\n",
             gl_integer(GL_RED_BITS), gl_integer(GL_GREEN_BITS), gl_integer(GL_BLUE_BITS),
             gl_integer(GL_ALPHA_BITS), gl_integer(GL_DEPTH_BITS), gl_integer(GL_STENCIL_BITS),
             gl_integer(GL_ACCUM_RED_BITS), gl_integer(GL_ACCUM_GREEN_BITS),
             gl_integer(GL_ACCUM_BLUE_BITS), gl_integer(GL_ACCUM_ALPHA_BITS),
             gl_integer(GL_MAX_TEXTURE_SIZE), gl_integer(GL_MAX_LIGHTS),
             gl_integer(GL_AUX_BUFFERS));
    std::string figures = printed_by_line("GLinfo all");
    // Only the tail of the report is compared exactly. Without this check a shorter report would
    // wrap the unsigned subtraction in the next line.
    ASSERT_GT(figures.size(), strlen(buffers));
    EXPECT_EQ(figures.substr(figures.size() - strlen(buffers)), buffers);
    EXPECT_NE(figures.find("Point sizes from "), std::string::npos);
    EXPECT_NE(figures.find("Line widths from "), std::string::npos);

    // As start-up left it; the view has no accumulation buffer, and a stale
    // flag must not survive the report.
    EXPECT_EQ(accum_hardware_ok, 0);
    // Raised by hand so that the report has to work the flag out again: 8 green bits give 1, while
    // 7 or fewer give 0.
    accum_hardware_ok = 1;
    printed_by_line("GLinfo");
    EXPECT_EQ(accum_hardware_ok, gl_integer(GL_ACCUM_GREEN_BITS) > 7 ? 1 : 0);
}

// A view with an accumulation buffer of 16 bits a channel sets the flag
// that the accumulation command and `require accbuff` read.
TEST(GlInfo, AccumulationBufferOfMoreThan7GreenBitsSetsTheFlag)
{
    REQUIRE_VIEW();
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH | GLUT_ACCUM);
    // Asks whether the display can supply the mode just set, before a window is created with it.
    if (!glutGet(GLUT_DISPLAY_MODE_POSSIBLE))
        GTEST_SKIP() << "no accumulation buffer on this display";
    int accumulating = glutCreateWindow("accumulating view");
    int view = windows[VIEW_WINDOW].id;
    // The table entry is pointed at the second window, so that GLinfo and make_view_window_current
    // act on it as if it were the view. The flag is cleared next, so a 1 afterwards can only come
    // from the report.
    windows[VIEW_WINDOW].id = accumulating;
    accum_hardware_ok = 0;
    printed_by_line("GLinfo");
    make_view_window_current();
    // Must be read while the swapped entry is in force and its window current, since the answer
    // belongs to the current context.
    int green_bits = gl_integer(GL_ACCUM_GREEN_BITS);
    // The real view goes back into the table before the other window is destroyed, so the entry
    // does not name a dead window.
    windows[VIEW_WINDOW].id = view;
    glutDestroyWindow(accumulating);
    EXPECT_GT(green_bits, 7);
    EXPECT_EQ(accum_hardware_ok, 1);
}

TEST(GlMatrix, PrintsTheMatricesInForce)
{
    REQUIRE_VIEW();
    // The identity comes first because rotations add up and an earlier test may have left one.
    printed_by_lines({"rotate identity", "rotate x 90"});
    make_view_window_current();
    GLdouble projection[16], modelview[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    // GL stores matrices by columns, so row r lies at r, r + 4, r + 8 and r + 12: row 1 is
    // elements 1, 5, 9 and 13. The blank before each line end and the empty line after each matrix
    // are part of the expected text.
    auto rows = [](const double* m) {
        std::string text;
        char line[120];
        for (int r = 0; r < 4; ++r) {
            snprintf(line, sizeof line, "%.4f %.4f %.4f %.4f \n", m[r], m[r + 4], m[r + 8],
                     m[r + 12]);
            text += line;
        }
        return text + "\n";
    };
    std::string expected = "Projection matrix:\n" + rows(projection) + "Viewing matrix:\n" +
                           rows(modelview) + "Rotation matrix:\n" + rows(view_matrix.m);
    EXPECT_EQ(printed_by_line("glmatrix"), expected);
    // about x by 90 degrees: the screen's y axis is the model's z
    EXPECT_NE(expected.find("Rotation matrix:\n1.0000 0.0000 0.0000 0.0000 \n"
                            "0.0000 0.0000 -1.0000 0.0000 \n"),
              std::string::npos)
        << expected;
}

// A black clear through a red-only mask over a white frame takes only the
// red away: the frame reads cyan.
TEST(ColourMask, OnlyTheWritableChannelsChange)
{
    REQUIRE_VIEW();
    make_view_window_current();
    // A scissor box left on would limit both clears to its rectangle and leave other pixels as
    // they were.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    printed_by_line("cmask 1 0 0");
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(mask[0], GL_TRUE);
    EXPECT_EQ(mask[1], GL_FALSE);
    EXPECT_EQ(mask[2], GL_FALSE);
    EXPECT_EQ(mask[3], GL_TRUE);  // three arguments: alpha stays writable
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    std::vector<Rgb> pixels = frame_pixels();
    ASSERT_FALSE(pixels.empty());
    size_t cyan = 0;
    for (const Rgb& p : pixels)
        cyan += p == Rgb{0, 255, 255};
    EXPECT_EQ(cyan, pixels.size()) << "first pixel " << pixels[0];

    struct Case {
        const char* line;
        bool red, green, blue, alpha;
    };
    // Two arguments leave blue and alpha off, whereas the three above left alpha on. The bare
    // command stays last because it opens all four channels again for the tests that follow.
    const Case cases[] = {
        {"cmask 0 1", false, true, false, false},  // missing ones off
        {"cmask 0 0 1 0", false, false, true, false},
        {"cmask", true, true, true, true},
    };
    for (const Case& c : cases) {
        printed_by_line(c.line);
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        EXPECT_EQ(mask[0] == GL_TRUE, c.red) << c.line;
        EXPECT_EQ(mask[1] == GL_TRUE, c.green) << c.line;
        EXPECT_EQ(mask[2] == GL_TRUE, c.blue) << c.line;
        EXPECT_EQ(mask[3] == GL_TRUE, c.alpha) << c.line;
    }
}

TEST(PauseSeconds, WaitsWithGraphics)
{
    REQUIRE_VIEW();
    double start = get_time();
    pause_seconds(0.2);
    double waited = get_time() - start;
    // The lower bound allows 1 ms of clock error; the upper one leaves 0.8 s for a busy machine.
    EXPECT_GE(waited, 0.199);
    EXPECT_LT(waited, 1.0);
}

int frames_drawn = 0;

// Takes the place of the display function, so that frames can be counted without drawing any.
void counting_display()
{
    ++frames_drawn;
}

TEST(Profile, DrawsTheFramesItReports)
{
    REQUIRE_VIEW();
    DisplayRoutine saved = display_function;
    display_function = counting_display;
    struct Case {
        const char* line;
        int frames;
        const char* report;  // the part after the elapsed time
    };
    // The count is 10 unless given, and d is enough for draw. Without draw the trials are still
    // timed and reported, but no frame is drawn. Zero trials must report 0 per trial, not the
    // result of 0 / 0.
    const Case cases[] = {
        {"profile draw", 10, " seconds for 10 trials: "},
        {"profile d 4", 4, " seconds for 4 trials: "},
        {"profile draw 0", 0, " seconds for 0 trials: 0 seconds per trial.\n"},
        {"profile other 3", 0, " seconds for 3 trials: "},
        {"profile", 0, " seconds for 10 trials: "},
    };
    for (const Case& c : cases) {
        frames_drawn = 0;
        std::string text = printed_by_line(c.line);
        EXPECT_EQ(frames_drawn, c.frames) << c.line;
        EXPECT_EQ(text.rfind("Time is ", 0), 0u) << text;
        EXPECT_NE(text.find(c.report), std::string::npos) << c.line << ": " << text;
    }
    // Put back before the real frames below, which would otherwise only raise the counter.
    display_function = saved;

    // Real frames: the elapsed time covers them.
    ASSERT_TRUE(load_view_square());
    std::string text = printed_by_line("profile draw 5");
    double elapsed = -1, per = -1;
    int n = 0;
    ASSERT_EQ(sscanf(text.c_str(), "Time is %lf seconds for %d trials: %lf", &elapsed, &n, &per), 3)
        << text;
    EXPECT_EQ(n, 5);
    EXPECT_GE(elapsed, 0);
    // Both figures are read back from rounded text, so they agree only nearly: for 0.05 s in all,
    // the time per trial must lie within 0.0000015 of 0.01.
    EXPECT_NEAR(per, elapsed / 5, 1e-6 + elapsed * 1e-5);
}

TEST(ResetWithGraphics, RestoresTheGlStateAndTheCamera)
{
    REQUIRE_VIEW();
    ASSERT_TRUE(load_view_square());
    startup_background = 0x203040;
    make_view_window_current();
    // A reference, so the width and height compared below are those in the table after the reset.
    const WindowRecord& view = windows[VIEW_WINDOW];
    // These settings go through commands; the ones below go straight to GL, so the program has no
    // record of them and the reset must set that state outright.
    printed_by_lines({"blendfunction one one", "zbuffer 0", "perspective 20 3 40",
                      "dfunc glowing 3", "rotate z 30", "lookat 1 1 9"});
    glDisable(GL_LIGHTING);
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_FOG);
    glEnable(GL_TEXTURE_2D);
    glViewport(0, 0, 10, 10);
    EXPECT_EQ(printed_by_line("reset"), "");
    make_view_window_current();
    expect_switches({
        {"blending", GL_BLEND, false},   {"depth test", GL_DEPTH_TEST, true},
        {"culling", GL_CULL_FACE, true}, {"lighting", GL_LIGHTING, true},
        {"scissor", GL_SCISSOR_TEST, false}, {"fog", GL_FOG, false},
        {"texturing", GL_TEXTURE_2D, false},
    });
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], view.width);
    EXPECT_EQ(viewport[3], view.height);
    EXPECT_EQ(display_function_mode, DISPLAY_NORMAL);
    EXPECT_EQ(display_function, display_scene);
    EXPECT_EQ(double_buffered, 1);
    EXPECT_EQ(params.v_dist, 8);
    // Elements 12 to 14 hold the translation, so an eye 8 up the z axis gives -8 in element 14.
    EXPECT_DOUBLE_EQ(look_at_matrix[14], -8);  // the default eye (0, 0, 8)
    EXPECT_DOUBLE_EQ(look_at_matrix[12], 0);
    // The turn of 30 degrees about z would have left 0.866 here and 0.5 in size in the next
    // element.
    EXPECT_DOUBLE_EQ(view_matrix[0], 1);  // the view rotation is the identity
    EXPECT_DOUBLE_EQ(view_matrix[1], 0);
    EXPECT_EQ(params.background, startup_background);
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    Rgb expected = unpacked(startup_background);
    // The clear colour comes back as floats from 0 to 1. Adding 0.5 rounds to the nearest level: a
    // channel of 48 may return as 47.99999, which the cast alone would cut to 47.
    EXPECT_EQ((Rgb{(int)(clear[0] * 255 + 0.5), (int)(clear[1] * 255 + 0.5),
                   (int)(clear[2] * 255 + 0.5)}),
              expected);
    EXPECT_EQ(ncomps, 1);  // the link stays
    EXPECT_EQ(params.nbeads, 4);
}

TEST(ResetWithGraphics, AfterKeepviewTheViewportAndCameraStay)
{
    REQUIRE_VIEW();
    make_view_window_current();
    EXPECT_EQ(printed_by_line("reset keepview"),
              "not allowing change of view parameters in reset\n");
    EXPECT_EQ(keep_view, 1);
    printed_by_lines({"lookat 2 0 9"});
    // Copied before the reset, to compare all 16 elements with afterwards.
    Matrix4 kept_look_at = look_at_matrix;
    // Set directly in GL, so a reset that touched the viewport would replace this size with its
    // own.
    glViewport(0, 0, 20, 30);
    printed_by_line("reset");
    make_view_window_current();
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 20);
    EXPECT_EQ(viewport[3], 30);
    for (int i = 0; i < 16; ++i)
        EXPECT_DOUBLE_EQ(look_at_matrix[i], kept_look_at[i]) << i;
    // everything else is reset still
    EXPECT_EQ(glIsEnabled(GL_LIGHTING), GL_TRUE);
}

// A reset fired by a timed command spares the commands of priority 100 and
// more; its cancellation report reaches only the record file.
TEST(ResetWithGraphics, FromATimedCommandCancelsOnlyBelow100)
{
    REQUIRE_VIEW();
    // mkdtemp writes the final name over the six X's, so this must be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/qv_reset_XXXXXX";
    ASSERT_TRUE(mkdtemp(folder));
    // The record file lands in the working folder, hence the move to a temporary one. The old
    // folder is restored before the temporary one is removed.
    std::string here = std::filesystem::current_path();
    ASSERT_EQ(chdir(folder), 0);
    params.verbose = 1;
    testing::internal::CaptureStdout();
    // Priorities 99 and 100 sit on either side of the limit. All four echoes are due at 0.4 s and
    // the reset at 0.05 s, so they are still waiting when it runs; pumping for 0.8 s covers both
    // times.
    execute_command_text("tfunc 0.4 \"echo low fired\" 50");
    execute_command_text("tfunc 0.4 \"echo edge fired\" 99");
    execute_command_text("tfunc 0.4 \"echo high fired\" 100");
    execute_command_text("tfunc 0.4 \"echo higher fired\" 150");
    execute_command_text("tfunc 0.05 \"record rep reset\" 200");
    pump_events(0.8);
    // Ends the capture before the first check, so that failure messages reach the real output.
    std::string printed = testing::internal::GetCapturedStdout();
    std::string report = file_text(std::string(folder) + "/rep.txt");
    ASSERT_EQ(chdir(here.c_str()), 0);
    std::filesystem::remove_all(folder);

    EXPECT_EQ(printed.find("low fired"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("edge fired"), std::string::npos) << printed;
    EXPECT_NE(printed.find("high fired"), std::string::npos) << printed;
    EXPECT_NE(printed.find("higher fired"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("cancelled"), std::string::npos) << printed;
    // The two are the echoes of priority 50 and 99.
    EXPECT_NE(report.find("2 timer events with priority less than 100 cancelled\n"),
              std::string::npos)
        << report;
}

}  // namespace
