// Opening the panel window for the tests that press it with X events.
#include "panel_pointer.h"

#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <X11/X.h>
#include <cmath>
#include <cstring>
#include <unistd.h>

#include "runtime/window_table.h"
#include "sent_pointer.h"
#include "ui/panel_objects.h"
#include "ui/panel_window.h"
#include "ui/windows.h"
#include "view_context.h"

// Raised only by the callbacks set in open_counted_panel; attach_panel_pointer hands out their
// addresses, so they must last as long as the program.
static int mouse_events = 0, motion_events = 0;

// Serves pending window events for about 0.1 s (20 rounds of 5 ms), the pauses leaving the X
// server time to answer.
static void settle()
{
    for (int i = 0; i < 20; ++i) {
        glutMainLoopEvent();
        usleep(5000);
    }
}

bool open_counted_panel()
{
    if (!start_view())
        return false;
    // Later calls find the window open and skip all this, so the callbacks are set and the
    // start-up wait is paid just once.
    if (!windows[PANEL_WINDOW].open) {
        create_control_panel("", "", 0, panel_window_x);
        if (!windows[PANEL_WINDOW].open)
            return false;
        // GLUT sets callbacks on the current window, so the panel has to be current until all
        // three are in place.
        glutSetWindow(windows[PANEL_WINDOW].id);
        glutCloseFunc(nullptr);  // GLUT closes it at exit; that is no request to end
        // GLUT keeps one mouse callback per window, so this one must pass the event on or the
        // panel would no longer react.
        glutMouseFunc([](int button, int state, int x, int y) {
            ++mouse_events;
            control_panel_mouse(button, state, x, y);
        });
        glutMotionFunc([](int x, int y) {
            ++motion_events;
            control_panel_motion(x, y);
        });
        make_view_window_current();
        // The panel's start-up script is timed to run 0.2 s after the
        // opening; it runs here, not in the middle of a click.
        testing::internal::CaptureStdout();
        // Five rounds of about 0.2 s give roughly 1 s, well past the script's delay.
        for (int i = 0; i < 5; ++i) {
            settle();
            usleep(100000);
        }
        settle();
        // Ends the capture and drops the text; gtest allows only one stdout capture at a time.
        testing::internal::GetCapturedStdout();
    }
    return true;
}

bool attach_panel_pointer(SentPointer& pointer)
{
    // attach is given no window, so the panel is made current around it; the view is current again
    // whether or not it succeeds.
    glutSetWindow(windows[PANEL_WINDOW].id);
    bool ok = pointer.attach(&mouse_events, &motion_events);
    make_view_window_current();
    return ok;
}

// The scales are panel units per pixel, and panel y grows upwards. In a window 428 wide with
// x_scale 160/428, x 80 gives pixel 214.
void panel_pixel_of(double x, double y, int* px, int* py)
{
    const WindowRecord& r = windows[PANEL_WINDOW];
    *px = (int)std::lround(x / r.x_scale);
    *py = (int)std::lround(r.height - y / r.y_scale);
}

PanelObject* page_button(uint32_t panel_mask, const char* label)
{
    // The kind is tested before widget.button is read, as other kinds carry another widget. One
    // shared mask bit is enough, and only the on label is compared.
    for (PanelObject* o = panel_objects.head; o; o = o->next)
        if (o->kind == PANEL_BUTTON && (o->panel_mask & panel_mask) &&
            std::strcmp(o->widget.button->on_label, label) == 0)
            return o;
    return nullptr;
}

void click_panel_object(SentPointer& pointer, const PanelObject* o)
{
    int px, py;
    panel_pixel_of((o->x0 + o->x1) / 2, (o->y0 + o->y1) / 2, &px, &py);
    pointer.button(1, true, px, py, 0);
    // X reports the button state from just before an event: nothing held at the press, button 1
    // held at the release.
    pointer.button(1, false, px, py, Button1Mask);
}

std::vector<unsigned char> panel_frame_rgba(int* width, int* height)
{
    draw_control_panel();
    glutSetWindow(windows[PANEL_WINDOW].id);
    *width = glutGet(GLUT_WINDOW_WIDTH);
    *height = glutGet(GLUT_WINDOW_HEIGHT);
    std::vector<unsigned char> rgba((size_t)*width * *height * 4);
    glFinish();
    // Reads the buffer the panel was drawn into, after glFinish has completed the drawing.
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, *width, *height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    make_view_window_current();
    return rgba;
}

std::vector<Rgb> panel_frame_pixels(int* width, int* height)
{
    std::vector<unsigned char> rgba = panel_frame_rgba(width, height);
    std::vector<Rgb> pixels;
    // Steps over four bytes a pixel and leaves out the fourth, alpha; row order stays bottom
    // first.
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        pixels.push_back({rgba[i], rgba[i + 1], rgba[i + 2]});
    return pixels;
}
