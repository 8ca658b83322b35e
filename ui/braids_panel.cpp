// The braids section of the control panel: generator buttons that type a
// braid word, sliders for its steps and strands, and the closing, quality
// and delete buttons; the braid is laid again after every change.
#include "ui/braids_panel.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "construct/braids.h"
#include "construct/placing.h"
#include "knot/colour.h"
#include "knot/drawing_styles.h"
#include "render/component_colours.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/window_table.h"
#include "ui/panel_objects.h"

int ngens = 10;
int nstrings = 3;

// The first `length` characters are the letters typed, then '0' pads up to ngens, then comes the
// terminator, for which the array has one extra place.
static char word[BRAID_PANEL_LETTERS + 1];
static int length = 0;
static bool initialised = false;
static int quality_presses = 0;  // the hint on cheapo and luxo shows for the first few

constexpr int GENERATORS = 11;  // a to k
constexpr int HINT_PRESSES = 4;
constexpr int CLEARED_LETTERS = 16;
constexpr double BUTTON_WIDTH = 23.56;
constexpr double BUTTON_HEIGHT = 6.494975372680712;
constexpr double LETTER_STEP = 14.209090909090907;
constexpr double LETTER_WIDTH = 10.509090909090908;

const char* braid_panel_word()
{
    return word;
}

int braid_panel_length()
{
    return length;
}

// Strands a letter crosses into: index + 2 for a generator, 1 for '0'.
static int strands_of(char c)
{
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 2;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 2;
    return 1;
}

// The first press of any button lays the braid "a" quietly, so that the
// braid options exist, and starts an empty word.
static void braid_panel_init()
{
    // Every callback calls this first; the flag makes the later calls do nothing.
    if (initialised)
        return;
    execute_command_line_quietly("braid a");
    std::fill(word, word + CLEARED_LETTERS, '\0');
    initialised = true;
    print_message("\nBraiding initialized.\n\n");
}

void braid_panel_rebuild()
{
    // Here the word wins over the sliders: 5 letters with ngens 3 raise ngens to 5, and a 'c',
    // which needs 4 strands, raises nstrings from 3 to 4. Neither value is lowered to fit the
    // word, and an empty word needs 0 strands.
    ngens = std::clamp(ngens, 1, BRAID_PANEL_LETTERS);  // a typed value may lie outside the range
    bool moved = false;
    if (length > ngens) {
        ngens = length;
        moved = true;
    }
    int needed = 0;
    for (int k = 0; k < length; ++k)
        needed = std::max(needed, strands_of(word[k]));
    if (needed > nstrings) {
        nstrings = needed;
        moved = true;
    }
    if (moved) {
        refresh_sliders();
        post_window_redisplay(PANEL_WINDOW);
    }
    // Deleted letters and older, longer words may still lie beyond `length`, so the padding is
    // written afresh. This relies on length <= ngens, which the steps above have ensured.
    std::fill(word + length, word + ngens, '0');
    word[ngens] = '\0';
    braid_to_knot(nstrings, ngens, std::string(word, ngens));
    if (params.auto_colour)
        set_hue_increment();
    else
        colour_components(0);
    centre_link("");
    post_window_redisplay(VIEW_WINDOW);
}

// Deleting from an empty word, or typing into a full one, returns before the rebuild and leaves
// the braid as it lies.
void braid_panel_letter(int code)
{
    braid_panel_init();
    if (code < 0) {
        if (length == 0)
            return;
        word[--length] = '0';
    } else {
        if (length >= BRAID_PANEL_LETTERS)
            return;
        word[length++] = (char)code;
    }
    braid_panel_rebuild();
}

// Here the sliders win over the word: it is cut to ngens letters, and a letter that needs more
// strands than nstrings becomes an empty step, so that the others keep their places. With nstrings
// at 2, "cab" becomes "0a0". This has to come before the rebuild, which would otherwise raise the
// sliders again to suit the old word.
void braid_panel_sliders()
{
    braid_panel_init();
    length = std::max(0, std::min(length, ngens));
    for (int k = 0; k < length; ++k)
        if (strands_of(word[k]) > nstrings)
            word[k] = '0';
    braid_panel_rebuild();
}

void braid_panel_quality(int code)
{
    braid_panel_init();
    // The option is given along with a braid of its own, "a", so the panel's word has to be laid
    // again straight after it.
    execute_command_line_quietly(code == 0 ? "braid -cheapo a" : "braid -luxo a");
    braid_panel_rebuild();
    if (quality_presses < HINT_PRESSES) {
        ++quality_presses;
        if (knot_drawing_mode & 1)
            print_message("\n\n\n **** Difference between `cheapo' and `luxo' easier to see in "
                          "`Beads & Sticks' mode.\n\n");
    }
}

// Works on the strands as they lie and leaves the word alone; the next letter or slider change
// lays the braid from the word again.
void braid_panel_close(int)
{
    braid_panel_init();
    execute_command_text("warp rec 1");
    execute_command_text("join all");
}

// The button stays disabled; pressed, it would lay luxo pieces, open.
void braid_panel_reset(int)
{
    braid_panel_init();
    reset_braid_options();
}

static PanelObject* push_button(ButtonCallback f, int code, const char* text, double x, double y,
                                double width, uint32_t panel_mask)
{
    return make_button(nullptr, f, code, text, nullptr, panel_colours.button, x, y, width,
                       BUTTON_HEIGHT, panel_colours.button, panel_mask);
}

void braids_panel(uint32_t panel_mask, double y)
{
    make_label("Braids", panel_mask, 4, y, 60, 10);
    PanelObject* reset = push_button(braid_panel_reset, 0, "reset", 23.7, y, BUTTON_WIDTH,
                                     panel_mask);
    if (reset)
        reset->enabled = 0;
    push_button(braid_panel_quality, 0, "cheapo", 50.96, y, BUTTON_WIDTH, panel_mask);
    push_button(braid_panel_quality, 1, "luxo", 78.22, y, BUTTON_WIDTH, panel_mask);
    push_button(braid_panel_close, 0, "close", 105.48, y, BUTTON_WIDTH, panel_mask);
    push_button(braid_panel_letter, -1, "delete", 132.74, y, BUTTON_WIDTH, panel_mask);

    double row = y - 9.793970447216854;
    // Lower-case letters on the first row, capitals 9.49 below it; each button passes its own
    // letter as the code, which is what the word stores.
    for (char first : {'a', 'A'}) {
        for (int j = 0; j < GENERATORS; ++j) {
            char text[2] = {(char)(first + j), '\0'};
            push_button(braid_panel_letter, text[0], text, 3.7 + LETTER_STEP * j, row,
                        LETTER_WIDTH, panel_mask);
        }
        row -= 3 + BUTTON_HEIGHT;
    }

    // Measured from y and not from `row`, which the loop has left one row too low: 22.99 below the
    // capitals, or about y - 42.28.
    double slider_y = y - 9.793970447216854 - (3 + BUTTON_HEIGHT) - 22.989950745361426;
    const int flags = SLIDER_LINEAR | SLIDER_HORIZONTAL;
    make_slider(flags, nullptr, &ngens, " ngens", braid_panel_sliders, panel_mask, 5, slider_y, 10,
                150, 1, BRAID_PANEL_LETTERS);
    make_slider(flags, nullptr, &nstrings, " nstrings", braid_panel_sliders, panel_mask, 5,
                slider_y - 12, 10, 150, 2, 12);
}
