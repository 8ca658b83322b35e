// Screen strings: the twenty slots, `nstring` and `string`, their drawing
// and the hit test of their boxes.
#include "render/screen_strings.h"

#include <GL/freeglut.h>

#include <climits>
#include <cstring>

#include "knot/arena.h"
#include "render/commands.h"
#include "render/display.h"
#include "render/display_extras.h"
#include "render/display_options.h"
#include "render/stereo.h"
#include "render/text_hooks.h"
#include "render/view.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/strings.h"
#include "runtime/window_table.h"

// Keeps numbered captions in one static table, draws them with OpenGL and runs the command of a
// boxed one when it is clicked. The two command wrappers hand their words to nstring_command and
// string_command, which fill a slot; draw_screen_strings then reads the slots of the group it is
// asked for. nstring turns window positions into camera-fixed points once, when the command runs,
// and keeps the box in pixels too, so that the mouse can be tested without projecting anything. A
// click is two calls of screen_string_click, joined by pressed_slot.
ScreenStrings screen_strings;

static int pressed_slot = -1;  // the boxed string a left click went down on

// The character set by `nstring blank` outlasts this reset; clear_screen_string_blank removes it.
// Forgetting the press keeps a later release from acting on a slot that was emptied or refilled in
// between.
void reset_screen_strings()
{
    for (ScreenString& s : screen_strings.slots) {
        s.text[0] = 0;
        s.command[0] = 0;
        s.shown = 0;
        s.box = 0;
    }
    screen_strings.any_box = 0;
    pressed_slot = -1;
}

void clear_screen_string_blank()
{
    screen_strings.blank = 0;
}

// ---- positions ----

static int saturated(long long v)
{
    // Clamps before the cast, so that a far-off position stops at the edge of int and does not
    // wrap round.
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : (int)v;
}

// With offset 400, "+15" gives 15, "-50" gives 400 - 50 = 350 and "m-20" gives 200 - 20 = 180.
// "cm" sets alignment 2 and has no number, so it gives 200.
int parse_screen_position(const char* word, int offset, int* alignment)
{
    long long base = 0, number = 0;
    int sign = 1, align = 1;
    bool middle = false;
    for (const char* p = word; *p; ++p) {
        char c = *p;
        if (c == '+') {
            sign = 1;
            if (!middle)
                base = 0;
        } else if (c == '-') {
            sign = -1;
            if (!middle)
                base = offset;
        } else if (c == 'm') {
            base = offset / 2;
            // Once the middle is chosen, a later sign sets only the direction of the number;
            // without the flag, the '-' of "m-20" would move the base to the far edge.
            middle = true;
            sign = 1;
        } else if (c == 'c')
            align = 2;
        else if (c == 'l')
            align = 1;
        else if (c == 'r')
            align = 3;
        else if (c == 'f')
            continue;
        else {
            // A digit starts the number, which ends the word; any other
            // character ends it with the number 0.
            for (; *p >= '0' && *p <= '9'; ++p)
                number = number < INT_MAX ? number * 10 + (*p - '0') : number;
            break;
        }
    }
    if (alignment)
        *alignment = align;
    // The digit loop takes no more digits once number reaches INT_MAX, so number stays below about
    // 2.2e10 and this sum cannot overflow a long long.
    return saturated(base + sign * number);
}

// ---- the commands ----

static bool valid_slot(int slot)
{
    if (slot >= 0 && slot < SCREEN_STRING_COUNT)
        return true;
    print_error("!Parameter out of bounds.");
    return false;
}

// The limit leaves out the terminator, so the strcpy calls after this check stay inside their
// arrays: 198 characters need 199 of 200 bytes, and 39 need all 40.
static bool fits(const char* text, size_t longest)
{
    if (strlen(text) <= longest)
        return true;
    print_error("!Text is too long.");
    return false;
}

static Vector overlay_point(int x, int y, double depth)
{
    Vector camera{0, 0, 0};
    // Without graphics the unprojection is skipped and the result is the origin.
    if (graphics_up())
        unproject_overlay_point(camera, Vector{(double)x, (double)y, depth});
    return camera;
}

// Every refusal comes before the first write to the slot, so a failed command leaves the caption
// it names as it was. The slot is the fourth argument, 0 when omitted; a fifth makes the string
// boxed.
void nstring_command(const char* const* words, const int* ints, int count)
{
    if (split_stereo_on)
        return;
    if (count == 0) {
        reset_screen_strings();
        return;
    }
    if (count == 1 && is_abbrev(words[0], "repos"))
        return;
    if (count == 2 && strcmp(words[0], "blank") == 0) {  // exact: as the word is given
        screen_strings.blank = words[1][0];
        return;
    }
    if (count < 3)
        return;
    int slot = count > 3 ? ints[3] : 0;
    if (!valid_slot(slot))
        return;
    bool boxed = count > 4;
    if (boxed && secure_mode) {
        print_error("!not allowed when running securely: %s", "nstring with a command");
        return;
    }
    if (!fits(words[2], SCREEN_STRING_TEXT_LONGEST) ||
        (boxed && !fits(words[4], SCREEN_STRING_COMMAND_SIZE - 1)))
        return;
    ScreenString& s = screen_strings.slots[slot];
    strcpy(s.text, words[2]);
    // Done before the width is taken, so that alignment and box fit the text as it will be drawn.
    if (screen_strings.blank)
        for (char* p = s.text; *p; ++p)
            if (*p == screen_strings.blank)
                *p = ' ';
    int d = hooked_text_width(s.text);
    make_view_window_current();
    int width = windows[VIEW_WINDOW].width, height = windows[VIEW_WINDOW].height;
    int align;
    // In a view 400 wide, "cm" puts x at 200; a text 60 pixels wide then starts at 200 - 30 = 170,
    // and its box runs from 160 to 240.
    long long x = parse_screen_position(words[0], width, &align);
    if (align == 2)
        x -= d / 2;
    else if (align == 3)
        x -= d;
    int y = parse_screen_position(words[1], height, nullptr);
    // x itself stays a long long, because the corners below add the width and the margin to it
    // before they are clamped.
    int xi = saturated(x);
    s.position = overlay_point(xi, y, 0.5);
    if (boxed) {
        strcpy(s.command, words[4]);
        // Lower left, lower right, upper right, upper left: the polygon is drawn in this order,
        // and find_screen_string_at reads its limits from corners 0, 1 and 2.
        const long long corners[4][2] = {{x - 10, y - 10LL},
                                         {x + d + 10, y - 10LL},
                                         {x + d + 10, y + 20LL},
                                         {x - 10, y + 20LL}};
        for (int k = 0; k < 4; ++k) {
            s.box_pixels[k][0] = saturated(corners[k][0]);
            s.box_pixels[k][1] = saturated(corners[k][1]);
            s.box_corners[k] = overlay_point(s.box_pixels[k][0], s.box_pixels[k][1], 0.6);
        }
        s.box = 1;
        // Stays set until reset_screen_strings, even when the last box is replaced by a plain
        // text, so it only tells that a search may find something.
        screen_strings.any_box = 1;
    } else {
        s.box = 0;
        s.command[0] = 0;
    }
    // Group 1 is also a condition for being clickable; string_command moves the slot to group 0
    // when it gives it a new point.
    s.group = 1;
    s.font = 0;
    s.shown = 1;
    params.dirty = 1;
}

// The argument count picks the action: none resets all slots, one toggles visibility, two replace
// just the text, three empty it, and four or more place the string in the scene.
void string_command(const char* const* words, const double* doubles, const int* ints, int count)
{
    params.dirty = 1;
    if (split_stereo_on)
        return;
    if (count == 0) {
        reset_screen_strings();
        return;
    }
    int slot = ints[0];
    if (!valid_slot(slot))
        return;
    ScreenString& s = screen_strings.slots[slot];
    if (count == 1)
        s.shown = !s.shown;
    else if (count == 2) {
        if (fits(words[1], SCREEN_STRING_TEXT_LONGEST))
            strcpy(s.text, words[1]);
    } else if (count == 3)
        s.text[0] = 0;
    else {
        const char* text = count > 5 ? words[5] : "";
        // Tested before any field changes, so a text that is too long leaves position, font and
        // group alone.
        if (!fits(text, SCREEN_STRING_TEXT_LONGEST))
            return;
        s.position = Vector{doubles[1], doubles[2], doubles[3]};
        s.shown = 1;
        s.group = 0;
        if (count > 4)
            s.font = ints[4];
        strcpy(s.text, text);
    }
}

// nstring [X Y TEXT [SLOT [CMD]] | blank C | repos]
void cmd_nstring(CommandWords& w)
{
    // The command word is dropped here, so that words[k] and ints[k] describe the same argument.
    const char* words[5] = {w.words[1], w.words[2], w.words[3], w.words[4], w.words[5]};
    nstring_command(words, w.ints, w.count);
}

// string [N [TEXT | X Y Z [FONT [TEXT]]]]
void cmd_string(CommandWords& w)
{
    const char* words[6] = {w.words[1], w.words[2], w.words[3],
                            w.words[4], w.words[5], w.words[6]};
    string_command(words, w.doubles, w.ints, w.count);
}

// ---- drawing ----

static void set_box_colour(int colour)
{
    switch (colour) {
    case 1: glColor3d(0.7, 0.1, 0.3); break;
    case 2: glColor3d(0.1, 0.3, 0.7); break;
    case 0:
    case 3: glColor3d(0.1, 0.7, 0.3); break;
    default: break;
    }
}

void draw_screen_strings(int group)
{
    if (!graphics_up())
        return;
    set_gl_colour_packed(special_options.colt);
    for (const ScreenString& s : screen_strings.slots) {
        if (!s.shown || s.group != group)
            continue;
        hooked_text_at(1, s.text, s.position.x, s.position.y, s.position.z);
        if (s.box) {
            set_box_colour(s.box_colour);
            glBegin(GL_POLYGON);
            for (const Vector& c : s.box_corners)
                glVertex3d(c.x, c.y, c.z);
            glEnd();
            // The box may have changed the current colour, and the next caption in the loop needs
            // the text's again.
            set_gl_colour_packed(special_options.colt);
        }
    }
}

// ---- the boxes under the pointer ----

int find_screen_string_at(int x, int y)
{
    if (!screen_strings.any_box)
        return -1;
    // GLUT counts y from the top, the boxes from the bottom: in a view 300 high, y = 40 becomes
    // 260.
    int wy = windows[VIEW_WINDOW].height - y;
    // Slots are drawn in rising order, so searching downwards finds the box drawn last where
    // several overlap.
    for (int k = SCREEN_STRING_COUNT - 1; k >= 0; --k) {
        const ScreenString& s = screen_strings.slots[k];
        if (!s.box)
            continue;
        const int(*p)[2] = s.box_pixels;
        if (x > p[0][0] && x < p[1][0] && wy > p[0][1] && wy < p[2][1])
            return k;
    }
    return -1;
}

static int clickable_at(int x, int y)
{
    if (!(special_mode & SPECIAL_VWTS))
        return -1;
    int k = find_screen_string_at(x, y);
    if (k < 0)
        return -1;
    // The box search looks at neither visibility, group nor command, so they are tested here on
    // the slot it found.
    const ScreenString& s = screen_strings.slots[k];
    return s.shown && s.group == 1 && s.command[0] ? k : -1;
}

// A press is claimed only on a clickable string. Its release is then claimed wherever it happens,
// even when moving off the string has cancelled the command.
bool screen_string_click(int button, int state, int x, int y)
{
    if (button != GLUT_LEFT_BUTTON)
        return false;
    if (state == GLUT_DOWN) {
        pressed_slot = clickable_at(x, y);
        return pressed_slot >= 0;
    }
    int pressed = pressed_slot;
    // Cleared before the command runs, so that a release uses up its press whatever happens next.
    pressed_slot = -1;
    if (pressed < 0)
        return false;
    if (clickable_at(x, y) == pressed) {
        char line[SCREEN_STRING_COMMAND_SIZE];
        // The command may rewrite or empty this very slot, for instance through nstring, so it
        // runs from a copy.
        strcpy(line, screen_strings.slots[pressed].command);
        execute_command_line(line);
        post_window_redisplay(VIEW_WINDOW);
    }
    return true;
}

// ---- a test overlay ----

void draw_window_frame_test()
{
    if (!graphics_up())
        return;
    int w = windows[VIEW_WINDOW].width, h = windows[VIEW_WINDOW].height;
    // Saves the lighting switch and the current colour, both of which change below.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit is one pixel from here on, with y upwards, so window coordinates can be used as
    // vertices. In a 400 by 300 view the frame runs from (10, 10) to (390, 290).
    glOrtho(0, w, 0, h, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glBegin(GL_LINE_STRIP);
    glColor3d(1, 0, 0);
    glVertex2d(10, 10);
    glColor3d(0, 1, 0);
    glVertex2d(w - 10, 10);
    glColor3d(0, 0, 1);
    glVertex2d(w - 10, h - 10);
    glColor3d(1, 0, 1);
    glVertex2d(10, h - 10);
    glColor3d(1, 0, 0);
    glVertex2d(10, 10);
    glEnd();
    // Projected with the scene's matrices, cached before these were pushed.
    glColor3d(1, 1, 1);
    glBegin(GL_LINE_LOOP);
    for (int b = 0; b < nbeads; ++b) {
        Vector window{0, 0, 0};
        project_to_window(window, beads[b]);
        glVertex2d(window.x, window.y);
    }
    glEnd();
    // The modelview stack is still selected, so it is popped first; the matrix mode ends at
    // GL_MODELVIEW.
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}
