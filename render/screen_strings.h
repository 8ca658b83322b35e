// Screen strings: twenty numbered one-line captions, placed by window
// position (`nstring`) or at a point (`string`), optionally boxed as
// clickable areas that carry a command word.
#pragma once
#include "knot/vector.h"

constexpr int SCREEN_STRING_COUNT = 20;
constexpr int SCREEN_STRING_TEXT_SIZE = 200;
constexpr int SCREEN_STRING_TEXT_LONGEST = 198;
constexpr int SCREEN_STRING_COMMAND_SIZE = 40;  // command words of at most 39
// The special bit that shows them.
constexpr int SPECIAL_VWTS = 0x2000000;

struct ScreenString {
    char text[SCREEN_STRING_TEXT_SIZE];
    char command[SCREEN_STRING_COMMAND_SIZE];
    Vector position;  // camera-fixed (nstring) or in the scene (string)
    int group;        // 0 drawn in the scene, 1 over the picture
    int font;
    int shown;
    int box;
    int box_colour;         // 1, 2, 0 or 3 pick the box's colour; others keep the text's
    Vector box_corners[4];  // camera-fixed
    int box_pixels[4][2];   // window x, y counted from the bottom
};

struct ScreenStrings {
    ScreenString slots[SCREEN_STRING_COUNT];
    int any_box;
    char blank;  // stands for a space in nstring's texts; 0 for none
};
extern ScreenStrings screen_strings;

void reset_screen_strings();
void clear_screen_string_blank();

// `nstring` and `string`: the argument words (words[0] is word 1) and the
// count of words after the command word.
void nstring_command(const char* const* words, const int* ints, int count);
void string_command(const char* const* words, const double* doubles, const int* ints, int count);

void draw_screen_strings(int group);
// The boxed slot whose pixel box strictly holds the GLUT window point
// (y from the top); the highest such slot; -1 for none.
int find_screen_string_at(int x, int y);
// A position word: "+" from 0, "-" from offset, "m" from offset / 2, then
// a decimal number (saturating); alignment 1 left, 2 centre, 3 right.
int parse_screen_position(const char* word, int offset, int* alignment);
// A test overlay: a frame 10 pixels inside the view's edges with coloured
// corners, and the beads projected to the window as a white loop.
void draw_window_frame_test();

// A left click over a shown boxed string with a command, while the strings
// are shown, runs that command on release over the same string; true when
// the click was the string's.
bool screen_string_click(int button, int state, int x, int y);
