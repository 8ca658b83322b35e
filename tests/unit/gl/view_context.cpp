// Start-up's graphics steps for the GL tests, with a home folder of their
// own whose preferences folder holds a two-sided lighting preference.
#include "view_context.h"

#include <GL/freeglut.h>
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "knot/arena.h"
#include "knot/load_save.h"
#include "render/display.h"
#include "render/draw.h"
#include "render/tubes.h"
#include "render/view.h"
#include "knot/view_matrix.h"
#include "media/image_writers.h"
#include "runtime/executor.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/preferences.h"
#include "runtime/program.h"
#include "ui/windows.h"
#include "runtime/window_table.h"
#include "tests/support/test_folder.h"

// Brings the program's graphics up once per process and gives the tests ways to draw a scene and
// look at the result. start_view makes a temporary home, loads the preferences from it, then opens
// the GLUT window and prepares GL; later calls return the first outcome. After that, tests set the
// view through global parameters, draw, and either read pixels back from GL, bottom row first, or
// have imgout write a file that is read in again, top row first.
static std::string home;

const std::string& view_home()
{
    return home;
}

static void remove_home()
{
    // With an error code remove_all reports failure instead of throwing; an exception leaving an
    // exit handler would terminate the process.
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
}

static void make_home()
{
    // mkdtemp writes the chosen name over the X's, so this must be a writable array. If it fails,
    // HOME and user_home stay as they were.
    char pattern[] = "/tmp/qv_view_XXXXXX";
    if (!mkdtemp(pattern))
        return;
    home = pattern;
    // Registered only once home is set, so the handler has a real path to remove, and it runs
    // before the string is destroyed.
    atexit(remove_home);
    std::string folder = home + "/.Quorvane";
    mkdir(folder.c_str(), 0700);
    std::string preference =
        folder + "/MacOSX_OpenGL_Rendering_Problem_Twosided_Lighting_Workaround";
    if (FILE* file = fopen(preference.c_str(), "w")) {
        fprintf(file, "%d\n", VIEW_HOME_TWOSIDED);
        fclose(file);
    }
    setenv("HOME", home.c_str(), 1);
    // Points into home's own buffer, so home must not change after this.
    user_home = home.c_str();
}

// Extra GLUT display mode bits. They are read on the first start_view call only, so a test must
// set them before it.
unsigned int view_display_mode_extra = 0;

// gtest allows one stdout capture at a time, so this must not be called while another is active.
void run_line_quietly(const char* line)
{
    testing::internal::CaptureStdout();
    execute_command_text(line);
    testing::internal::GetCapturedStdout();
}

bool start_view()
{
    static bool tried = false, ready = false;
    if (tried)
        return ready;
    // Set before anything can fail, so a failed start is not tried again.
    tried = true;
    // GLUT ends the process when it cannot open a display, so a missing one is caught here and
    // reported as false.
    const char* display = getenv("DISPLAY");
    if (!display || !*display)
        return false;
    set_parameter_defaults();
    params.verbose = 0;
    program_running = 1;
    // Must come before load_preferences, which is to find the temporary home and not the user's.
    make_home();
    load_preferences();  // the preferences folder is known before the lights first reset
    init_knot_arena();
    init_window_table();
    set_max_nseg(40);
    reset_arrow_parameters();
    set_nonprop_factors(1, 1, 1);
    // The init state is zero until GLUT is initialised, and initialising it twice is an error.
    if (!glutGet(GLUT_INIT_STATE)) {
        static char name[] = "unit_gl";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        start_glut(&argc, argv);
    }
    // The mode applies to windows created later, so it is settled before the view window opens.
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH | view_display_mode_extra);
    if (view_display_mode_extra && !glutGet(GLUT_DISPLAY_MODE_POSSIBLE))
        glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);  // the test skips
    open_view_window();
    // Closing a main window ends the program with status 0; GLUT closes it
    // at exit, which would hide a failed test's status.
    if (windows[VIEW_WINDOW].open) {
        glutSetWindow(windows[VIEW_WINDOW].id);
        glutCloseFunc(nullptr);
    }
    init_gl_state();
    // Twenty rounds of 10 ms give the window system at least 0.2 s. glutMainLoopEvent handles what
    // is pending and returns.
    for (int i = 0; i < 20; ++i) {  // let GLUT map the window and reshape it
        glutMainLoopEvent();
        usleep(10000);
    }
    ready = graphics_up() && windows[VIEW_WINDOW].open;
    return ready;
}

std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// Red is the low byte: 0x603010 gives (16, 48, 96).
Rgb unpacked(int packed)
{
    return {packed & 0xff, (packed >> 8) & 0xff, (packed >> 16) & 0xff};
}

Rgb component_colour(int c)
{
    return {(int)std::lround(255 * comps[c].colour[0]), (int)std::lround(255 * comps[c].colour[1]),
            (int)std::lround(255 * comps[c].colour[2])};
}

// Sets only a lower bound of 70 percent per channel: 200 needs at least 140. Brighter pixels pass
// too, so white is like any colour.
bool lit_like(const Rgb& seen, const Rgb& colour)
{
    return seen.r >= 0.7 * colour.r && seen.g >= 0.7 * colour.g && seen.b >= 0.7 * colour.b;
}

int brightness(const Rgb& c)
{
    return c.r + c.g + c.b;
}

// Leaves the rotation alone, so callers set that themselves. The settings are global and last into
// later tests.
void show_in_view(double scale, double radius)
{
    params.trx = params.try_ = params.trz = 0;
    params.scale = scale;
    params.cyl_rad = radius;
    params.Drawing = 1;
    params.background = 0x603010;
    knot_drawing_mode = DRAW_SMOOTH_TUBES;
    display_function_mode = DISPLAY_NORMAL;
    install_display_function();
    set_double_buffering(1);
}

bool load_view_square()
{
    if (load_link(fixture_knot_path("square.txt").c_str(), nullptr, 1) != 1 || ncomps != 1 ||
        nbeads != 4)
        return false;
    set_view_rotation_identity();
    show_in_view(3, 0.1);
    cmd_clrfun("zf", 0, 1);
    make_view_window_current();
    return true;
}

// GL applies the last factor first: a model point is scaled, then turned, then moved. The product
// goes onto the current matrix.
void multiply_view_transform()
{
    glTranslated(params.trx, params.try_, params.trz);
    glMultMatrixd(view_matrix.m);
    glScaled(params.scale * nonprop_factors[0], params.scale * nonprop_factors[1],
             params.scale * nonprop_factors[2]);
}

bool colour_near_model_point(const std::vector<Rgb>& pixels, int width, int height, double x,
                             double y, double z, const Rgb& colour)
{
    return pixel_near_model_point(pixels, width, height, x, y, z,
                                  [&](const Rgb& c) { return c == colour; });
}

int colour_count(const std::vector<Rgb>& pixels, const Rgb& colour)
{
    int n = 0;
    for (const Rgb& c : pixels)
        n += c == colour;
    return n;
}

// Gives window coordinates with the origin at the bottom left, as glReadPixels takes them, cut to
// whole pixels: 120.9 becomes 120. The matrix stack is restored, but the matrix mode stays
// GL_MODELVIEW.
void model_window_point(double x, double y, double z, int* wx, int* wy)
{
    GLdouble modelview[16], projection[16], wz = 0, px = 0, py = 0;
    GLint viewport[4];
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    multiply_view_transform();
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glPopMatrix();
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    gluProject(x, y, z, modelview, projection, viewport, &px, &py, &wz);
    *wx = (int)px;
    *wy = (int)py;
}

// Where the last frame went: a swap leaves Mesa's back buffer as it was
// drawn (its front buffer does not read back after a swap).
static GLenum drawn_buffer()
{
    return double_buffered ? GL_BACK : GL_FRONT;
}

static std::vector<unsigned char> read_rgba(int x, int y, int width, int height)
{
    std::vector<unsigned char> rgba((size_t)width * height * 4);
    // Waits until all drawing is done before the pixels are read.
    glFinish();
    glReadBuffer(drawn_buffer());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

void run_quietly(const char* line)
{
    testing::internal::CaptureStdout();
    execute_command_text(line);
    testing::internal::GetCapturedStdout();
}

void draw_view_frame()
{
    make_view_window_current();
    view_matrices_state = 1;
    display_scene();
}

// Returns what is visible at the point's pixel, which may be something nearer the viewer. The
// point must project into the window, as pixels outside it are undefined.
Rgb model_pixel(double x, double y, double z)
{
    int wx = 0, wy = 0;
    model_window_point(x, y, z, &wx, &wy);
    std::vector<unsigned char> rgba = read_rgba(wx, wy, 1, 1);
    return {rgba[0], rgba[1], rgba[2]};
}

// Covers the whole viewport from the bottom row up, so pixel (x, y) is at y * width + x. Alpha is
// dropped.
std::vector<Rgb> frame_pixels()
{
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    std::vector<unsigned char> rgba = read_rgba(viewport[0], viewport[1], viewport[2], viewport[3]);
    std::vector<Rgb> pixels;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        pixels.push_back({rgba[i], rgba[i + 1], rgba[i + 2]});
    return pixels;
}

ViewFrame grab_view_frame()
{
    ViewFrame f;
    f.pixels = frame_pixels();
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    f.width = viewport[2];
    f.height = viewport[3];
    return f;
}

void expect_switches(const std::vector<GlSwitch>& switches)
{
    for (const GlSwitch& s : switches)
        EXPECT_EQ(glIsEnabled(s.capability) == GL_TRUE, s.on) << s.name;
}

int gl_integer(unsigned int name)
{
    // Room for names with up to four values, such as GL_VIEWPORT; a matrix would not fit.
    GLint values[4] = {0, 0, 0, 0};
    glGetIntegerv(name, values);
    return values[0];
}

// A file that cannot be opened gives an empty string.
std::string file_text(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string picture_path(const char* name)
{
    const char* folder = getenv("QV_PICTURE_FOLDER");
    char here[4096] = ".";
    if (!folder || !*folder)
        folder = getcwd(here, sizeof here) ? here : ".";
    return std::string(folder) + "/" + name;
}

void write_picture(const char* name)
{
    std::string path = picture_path(name);
    // Removes an earlier run's picture, which would otherwise pass the check below.
    remove(path.c_str());
    std::string line = "imgout " + path;
    testing::internal::CaptureStdout();
    execute_command_text(line.c_str());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(access(path.c_str(), R_OK), 0) << "no picture written to " << path;
    std::cout << "picture: " << path << "\n";
}

void write_pixels_picture(const char* name, const std::vector<Rgb>& pixels, int width, int height)
{
    std::string path = picture_path(name);
    std::vector<unsigned char> rgb;
    // The pixels start at the bottom row and the file at the top, so a height of 3 is written as
    // rows 2, 1, 0.
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) {
            const Rgb& c = pixels[(size_t)y * width + x];
            rgb.insert(rgb.end(), {(unsigned char)c.r, (unsigned char)c.g, (unsigned char)c.b});
        }
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::string reason;
    EXPECT_TRUE(write_png_picture(file, {rgb.data(), width, height}, reason)) << reason;
    fclose(file);
    printf("picture: %s\n", path.c_str());
}

// A binary PPM as imgout writes it.
bool read_ppm(const std::string& path, Picture& picture)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (!file)
        return false;
    char magic[3] = {0};
    int maxval = 0;
    bool ok = fscanf(file, "%2s", magic) == 1 && std::string(magic) == "P6";
    // Skip the comment line imgout writes after the magic number.
    int c = fgetc(file);
    // Stops at the first character that does not start a comment line. It is the width's first
    // digit, so it is put back for fscanf.
    while (ok && (c = fgetc(file)) == '#')
        while ((c = fgetc(file)) != '\n' && c != EOF) {
        }
    if (ok)
        ungetc(c, file);
    ok = ok && fscanf(file, "%d %d %d", &picture.width, &picture.height, &maxval) == 3 &&
         maxval == 255;
    // One whitespace character ends the header; the pixel bytes start right after it.
    fgetc(file);
    std::vector<unsigned char> bytes((size_t)picture.width * picture.height * 3);
    ok = ok && fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    fclose(file);
    // Appends, so the picture should come in without pixels.
    for (size_t i = 0; ok && i < bytes.size(); i += 3)
        picture.pixels.push_back({bytes[i], bytes[i + 1], bytes[i + 2]});
    return ok;
}

bool imgout_picture(const char* name, Picture& picture)
{
    // An absolute name: imgout looks a relative one up along its paths.
    const char* folder = getenv("QV_PICTURE_FOLDER");
    char here[4096] = ".";
    if (!folder || !*folder)
        folder = getcwd(here, sizeof here) ? here : ".";
    std::string path = std::string(folder) + "/" + name;
    // Without this a failed imgout could leave an old file to be read as the new picture.
    remove(path.c_str());
    testing::internal::CaptureStdout();
    execute_command_text(("imgout " + path).c_str());
    testing::internal::GetCapturedStdout();
    return read_ppm(path, picture);
}
