/*
 * Turns button and motion requests into synthetic X events for one window and waits until GLUT has
 * dispatched them. attach has to succeed first: it resolves the two Xlib functions and stores the
 * window and counters used by the later sends. button and motion each fill an event and pass it to
 * deliver, which runs the GLUT loop by hand until the matching counter moves; drag chains the two.
 */
#include "sent_pointer.h"

#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <dlfcn.h>
#include <unistd.h>

namespace {
// Xlib is loaded with GLUT; its functions are looked up rather than linked.
using SendEventFunction = Status (*)(Display*, Window, Bool, long, XEvent*);
using SyncFunction = int (*)(Display*, Bool);
SendEventFunction send_event = nullptr;
SyncFunction sync_display = nullptr;
}  // namespace

bool SentPointer::attach(const int* mouse_events, const int* motion_events)
{
    send_event = reinterpret_cast<SendEventFunction>(dlsym(RTLD_DEFAULT, "XSendEvent"));
    sync_display = reinterpret_cast<SyncFunction>(dlsym(RTLD_DEFAULT, "XSync"));
    if (!send_event || !sync_display)
        return false;
    mouse_events_ = mouse_events;
    motion_events_ = motion_events;
    display_ = glXGetCurrentDisplay();
    window_ = glXGetCurrentDrawable();
    return display_ != nullptr;
}

void SentPointer::button(int number, bool down, int x, int y, unsigned state)
{
    XEvent event{};
    event.xbutton.type = down ? ButtonPress : ButtonRelease;
    event.xbutton.display = static_cast<Display*>(display_);
    event.xbutton.window = window_;
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.state = state;
    event.xbutton.button = number;
    event.xbutton.same_screen = True;
    deliver(&event, down ? ButtonPressMask : ButtonReleaseMask, mouse_events_);
}

void SentPointer::motion(int x, int y, unsigned state)
{
    XEvent event{};
    event.xmotion.type = MotionNotify;
    event.xmotion.display = static_cast<Display*>(display_);
    event.xmotion.window = window_;
    event.xmotion.x = x;
    event.xmotion.y = y;
    event.xmotion.state = state;
    event.xmotion.same_screen = True;
    deliver(&event, ButtonMotionMask | PointerMotionMask, motion_events_);
}

void SentPointer::drag(int number, unsigned modifiers, int x0, int y0, int x1, int y1)
{
    // X reports the state as it was just before an event, so the button's own mask belongs in the
    // motion and the release but not in the press. A number other than 1 or 2 gets the mask of
    // button 3.
    unsigned held = number == 1 ? Button1Mask : number == 2 ? Button2Mask : Button3Mask;
    button(number, true, x0, y0, modifiers);
    motion(x1, y1, modifiers | held);
    button(number, false, x1, y1, modifiers | held);
}

void SentPointer::deliver(void* event, long mask, const int* counter)
{
    // Read before sending, so that a callback run by the first loop pass already counts.
    int before = *counter;
    auto* display = static_cast<Display*>(display_);
    send_event(display, window_, False, mask, static_cast<XEvent*>(event));
    // XSync waits until the server has processed the send; False keeps the events already queued.
    sync_display(display, False);
    for (int i = 0; i < 200 && *counter == before; ++i) {
        glutMainLoopEvent();
        usleep(1000);
    }
    // Exactly one callback is allowed. A failure returns only from deliver, so a drag still sends
    // its remaining events.
    ASSERT_EQ(*counter, before + 1) << "GLUT did not deliver the event";
}
