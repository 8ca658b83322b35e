// Button presses and motions sent to the current GLUT window as X events,
// each one waited for until GLUT has handed it to the window's callback,
// which counts it.
#pragma once

class SentPointer {
public:
    // On the current GLUT window; the counters are what the window's mouse
    // and motion callbacks increase. False when Xlib is not reachable.
    bool attach(const int* mouse_events, const int* motion_events);
    // X button 1 is the left, 2 the middle and 3 the right button.
    void button(int number, bool down, int x, int y, unsigned state);
    void motion(int x, int y, unsigned state);
    // Press, one motion, release, with the modifiers held throughout.
    void drag(int number, unsigned modifiers, int x0, int y0, int x1, int y1);

private:
    void deliver(void* event, long mask, const int* counter);
    const int* mouse_events_ = nullptr;
    const int* motion_events_ = nullptr;
    void* display_ = nullptr;
    unsigned long window_ = 0;
};
