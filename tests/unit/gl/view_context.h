// The view window as start-up leaves it, for the GL tests of the display and
// its state: GLUT, the view window and init_gl_state, once per process; and
// what those tests read back from the frames.
#pragma once
#include <ostream>
#include <string>
#include <vector>

// GLUT display-mode bits the view asks for besides RGBA, double buffering
// and depth (GLUT_ACCUM, say); read once, by the first start_view.
extern unsigned int view_display_mode_extra;
// False when there is no display to open the window on.
bool start_view();
// Runs a command line, its standard output dropped.
void run_line_quietly(const char* line);
// The temporary home folder the view was started with, and the two-sided
// lighting preference start-up found in its preferences folder.
const std::string& view_home();
constexpr int VIEW_HOME_TWOSIDED = 1;

// Skips the test when no view could be opened.
#define REQUIRE_VIEW()                                     \
    do {                                                   \
        if (!start_view())                                 \
            GTEST_SKIP() << "no display for GL tests";     \
    } while (0)

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Rgb& c);
Rgb unpacked(int packed);
// A component's colour as 0..255 channels.
Rgb component_colour(int c);
// Each channel the colour has lit to at least 70% of it.
bool lit_like(const Rgb& seen, const Rgb& colour);
int brightness(const Rgb& c);

// The loaded link straight ahead (no translation) at this scale, tubes of
// this radius drawn smooth by the normal display function into the back
// buffer, on the background 0x603010.
void show_in_view(double scale, double radius);
// The square of tests/fixtures/knots/square.txt loaded, fully in view
// (scale 3) with a thin tube (cyl-rad 0.1), smooth tubes, the normal display
// function, double buffering, colour and depth cleared, background 0x603010.
// False when the fixture did not load as one component of four beads.
bool load_view_square();
// Runs a command line, its output dropped.
void run_quietly(const char* line);
// One frame of the view window's display function, as a redisplay draws it.
void draw_view_frame();
// The last frame's colour where a model point shows, under the frame's view
// transform; read from the buffer the frame went to.
Rgb model_pixel(double x, double y, double z);
// Where a model point shows in the window, under the frame's view transform.
void model_window_point(double x, double y, double z, int* wx, int* wy);
// Every pixel of the last frame, row by row from the bottom.
std::vector<Rgb> frame_pixels();
// The last frame's pixels (rows from the bottom) with the viewport's size.
struct ViewFrame {
    std::vector<Rgb> pixels;
    int width = 0, height = 0;
    const Rgb& at(int x, int y) const { return pixels[(size_t)y * width + x]; }
};
ViewFrame grab_view_frame();
// Multiplies the current matrix by the frame's view transform.
void multiply_view_transform();
// Whether frame pixels (rows from the bottom) hold one that matches within
// two pixels of where the model point shows.
template <class Match>
bool pixel_near_model_point(const std::vector<Rgb>& pixels, int width, int height, double x,
                            double y, double z, Match matches)
{
    int wx = 0, wy = 0;
    model_window_point(x, y, z, &wx, &wy);
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            int px = wx + dx, py = wy + dy;
            if (px >= 0 && py >= 0 && px < width && py < height &&
                matches(pixels[(size_t)py * width + px]))
                return true;
        }
    return false;
}
// The same for exactly this colour.
bool colour_near_model_point(const std::vector<Rgb>& pixels, int width, int height, double x,
                             double y, double z, const Rgb& colour);
int colour_count(const std::vector<Rgb>& pixels, const Rgb& colour);

// A GL capability by name and whether it is to be on.
struct GlSwitch {
    const char* name;
    unsigned int capability;
    bool on;
};
// Expects each capability on or off as listed.
void expect_switches(const std::vector<GlSwitch>& switches);
// The first value OpenGL gives for this name.
int gl_integer(unsigned int name);
// The whole text of a file; empty when it does not open.
std::string file_text(const std::string& path);
// Where a test writes a picture: in QV_PICTURE_FOLDER, else the working folder.
std::string picture_path(const char* name);
// Writes pixels (rows from the bottom) as a PNG picture where picture_path
// puts it, and says where.
void write_pixels_picture(const char* name, const std::vector<Rgb>& pixels, int width, int height);
// Writes the view as a picture with imgout, in QV_PICTURE_FOLDER (else the
// working folder, build/tests under ctest), for a person to look at.
void write_picture(const char* name);
// A picture read back from a binary PPM.
struct Picture {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;  // top row first
    const Rgb& at(int x, int y) const { return pixels[(size_t)y * width + x]; }
};
// A binary PPM as imgout writes it.
bool read_ppm(const std::string& path, Picture& picture);
// The view written by `imgout` under this name in the picture folder
// ($QV_PICTURE_FOLDER, else the working folder) and read back.
bool imgout_picture(const char* name, Picture& picture);
