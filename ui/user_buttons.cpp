// The `button` command: user buttons laid out in rows across a page, each
// running a command line when pressed.
#include "ui/user_buttons.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/strings.h"
#include "runtime/window_table.h"
#include "ui/commands.h"
#include "ui/panel_names.h"
#include "ui/panel_objects.h"
#include "ui/windows.h"

// Keeps a layout cursor and a linked list of live buttons, and drives both from one command. Short
// forms of the command adjust or save the cursor; the long form gathers its words into a request,
// turns that into a box, makes a panel object for it and files a node under a fresh id. The panel
// object carries just that id, so a press looks the node up again to find its command and flags.
// The cursor persists between commands, so where an automatic button lands depends on the buttons
// and settings before it.
constexpr double PAGE_WIDTH = 160.0;

namespace {
// Where the next automatic button goes, in panel units.
struct ButtonLayout {
    double x = 0, y = 0;
    // One saved position, not a stack: a second push overwrites the first.
    double saved_x = 0, saved_y = 0;
    double hspace = 5, vspace = 5;
    int columns = 4;  // `Nbuttons`
    double height = 10;
    char blank = '_';  // stands for a blank in a label
    int next_id = 0;
};
}  // namespace

static ButtonLayout layout;
static UserButton* first_button = nullptr;
static UserButton* last_button = nullptr;

// N columns have N + 1 gaps, counting both page edges. With the defaults, (160 - 5 * 5) / 4 =
// 33.75.
double user_button_column_width()
{
    return (PAGE_WIDTH - (layout.columns + 1) * layout.hspace) / layout.columns;
}

// ---- the list ----

void register_user_button(const char* command, int flags, int id, PanelObject* button)
{
    auto* node = static_cast<UserButton*>(calloc(1, sizeof(UserButton)));
    char* copy = strdup(command ? command : "");
    if (!node || !copy) {
        free(node);
        free(copy);
        print_error("!Can't allocate memory for user button.");
        return;
    }
    node->id = id;
    node->flags = (int16_t)flags;
    node->active = 1;
    node->command = copy;
    node->button = button;
    node->previous = last_button;
    if (last_button)
        last_button->next = node;
    else
        first_button = node;
    last_button = node;
    if (button)
        button->enabled = 1;
}

UserButton* find_user_button(int id)
{
    for (UserButton* b = first_button; b; b = b->next)
        if (b->id == id)
            return b;
    return nullptr;
}

static bool command_has_button(const char* command)
{
    for (UserButton* b = first_button; b; b = b->next)
        if (strcmp(b->command, command) == 0)
            return true;
    return false;
}

// A missing neighbour means the node is at an end, so the head or tail pointer is changed instead.
// The node and its command are freed; the panel object is not.
static void unlink_user_button(UserButton* b)
{
    (b->previous ? b->previous->next : first_button) = b->next;
    (b->next ? b->next->previous : last_button) = b->previous;
    free(b->command);
    free(b);
}

void user_button_pressed(int id)
{
    UserButton* b = find_user_button(id);
    if (!b)
        return;
    if (b->active) {
        std::string line = b->command;  // the executor cuts its line in place
        execute_command_line(line.data());
        print_message("%s", prompt_text ? prompt_text : "");
        if (params.Debug)
            fprintf(stderr, "Button #%d.\n", id);
        // The command may itself have removed this button, leaving b dangling, so the node is
        // looked up again before its flags are read.
        if (!(b = find_user_button(id)))
            return;
    }
    // A spent button stays in the list; later presses skip its command but still reach the removal
    // test below.
    if (b->flags & USER_BUTTON_ONCE)
        b->active = 0;
    if (b->flags & (USER_BUTTON_REMOVE_SHOW | USER_BUTTON_REMOVE)) {
        // When both removal flags are set, plain removal wins and the page is not selected again.
        bool show_again = !(b->flags & USER_BUTTON_REMOVE);
        PanelObject* button = b->button;
        // The page mask must be read before it is overwritten with the hidden one, and the object
        // pointer before the node is freed.
        uint32_t page = button ? button->panel_mask : 0;
        if (button)
            button->panel_mask = HIDDEN_PANEL_MASK;
        unlink_user_button(b);
        if (show_again && page)
            select_panel(page);
    }
}

// ---- adding ----

namespace {
// A negative x means automatic placement, with -2 forcing the left margin of a new row. A width of
// zero or less counts columns, and a height under 0.0001 means the layout's height.
struct ButtonRequest {
    std::string page;  // a name, or digits whose value page_value holds
    int page_value;
    std::string label;
    std::string command;
    double x, y, width, height;
    int flags;
    int subpanel;
};
}  // namespace

// Box of the next button, and the layout moved past it.
static PanelBox place_user_button(const ButtonRequest& r)
{
    double w = user_button_column_width();
    PanelBox box;
    if (r.width > 0) {
        box.width = r.width;
    } else {
        // A width of -2 spans two columns and the gap between them: 2 * 33.75 + 5 = 72.5 by
        // default. Zero gives one column.
        double k = std::max(-r.width, 1.0);  // columns spanned
        box.width = k * w + (k - 1) * layout.hspace;
    }
    box.height = r.height >= 0.0001 ? r.height : layout.height;
    double below = layout.y - layout.vspace - box.height;  // one row down
    double x = r.x == -2 ? layout.hspace : r.x;
    // An explicit x without a y starts one row down, not on the current row.
    if (x >= 0) {
        // The tolerance lets a row that exactly fills the page pass despite rounding: starting at
        // x = 5, the fourth default button gives 121.25 + 33.75 + 5 = 160. A fifth wraps.
        box.x = x;
        box.y = r.y >= 0 ? r.y : below;
    } else if (layout.x + box.width + layout.hspace <= PAGE_WIDTH + 0.0001) {
        box.x = layout.x;
        box.y = r.y >= 0 ? r.y : layout.y;
    } else {
        box.x = layout.hspace;
        box.y = below;
    }
    // Explicitly placed buttons move the cursor too, so automatic ones carry on beside them.
    layout.x = box.x + box.width + layout.hspace;
    layout.y = box.y;
    return box;
}

static void add_user_button(ButtonRequest& r)
{
    // Tested before placement, so a skipped duplicate leaves no gap in the row. Commands must
    // match exactly; labels and pages are not compared.
    if ((r.flags & USER_BUTTON_UNIQUE) && command_has_button(r.command.c_str())) {
        if (params.Debug)
            fprintf(stderr, "Ignoring this button addition.\n");
        return;
    }
    PanelBox box = place_user_button(r);
    int page;
    if (!panel_number_from_word(r.page.c_str(), r.page_value, &page))
        return;
    // The subpanel becomes one bit of a 32-bit mask, so a larger shift would be undefined.
    if (r.subpanel < 0 || r.subpanel > 31) {
        print_error("!Bad value for parameter.");
        return;
    }
    uint32_t mask = 1u << page;
    auto submask = (int32_t)(1u << r.subpanel);
    // Labels are single words: the blank character stands for a blank.
    std::replace(r.label.begin(), r.label.end(), layout.blank, ' ');
    // A label takes up space in the layout but gets no id or list node, as it has nothing to run.
    if (r.flags & USER_BUTTON_LABEL) {
        make_subpanel_label(r.label.c_str(), mask, submask, box.x, box.y, box.width, box.height);
    } else {
        PackedColour colour = panel_colours.button;
        int id = layout.next_id;
        PanelObject* o = make_subpanel_button(nullptr, user_button_pressed, id, r.label.c_str(),
                                              r.label.c_str(), colour, box.x, box.y, box.width,
                                              box.height, colour, mask, submask);
        if (!o)
            return;
        // The id advances after the object exists, so a failed creation does not use one up.
        ++layout.next_id;
        register_user_button(r.command.c_str(), r.flags, id, o);
    }
    if (mask == current_panel) {
        select_panel(mask);
        draw_control_panel_now();
        make_view_window_current();
    }
}

// ---- the command ----

static void set_layout_value(int keyword, const CommandWords& w)
{
    switch (keyword) {
    case 0: layout.vspace = w.doubles[1]; break;
    case 1: layout.hspace = w.doubles[1]; break;
    case 2:
        // Columns divide the page's width.
        if (w.ints[1] < 1) {
            print_error("!Bad value for parameter.");
            return;
        }
        layout.columns = w.ints[1];
        break;
    case 3: {
        int p = w.ints[1];
        // Columns count from 0: pos 2 gives 3 * 5 + 2 * 33.75 = 82.5 by default. The row is
        // unchanged, and later changes to hspace or Nbuttons do not move this x.
        layout.x = (p + 1) * layout.hspace + p * user_button_column_width();
        break;
    }
    case 4: layout.height = w.doubles[1]; break;
    case 5: layout.blank = w.words[2][0]; break;
    }
}

// button push | pop
// button vspace | hspace | Nbuttons | pos | height | blank VALUE
// button PANEL LABEL COMMAND X Y WIDTH HEIGHT FLAGS SUBPANEL
void cmd_button(CommandWords& w)
{
    if (w.count >= 2 && strncmp(w.words[2], "BFACF ", 6) == 0) {  // exact: that label only
        fprintf(stderr, " *** Ignoring button with label `%s'\n", w.words[2]);
        return;
    }
    if (w.count <= 1) {
        if (w.count == 1 && is_abbrev(w.words[1], "push")) {
            layout.saved_x = layout.x;
            layout.saved_y = layout.y;
        } else if (w.count == 1 && is_abbrev(w.words[1], "pop")) {
            layout.x = layout.saved_x;
            layout.y = layout.saved_y;
        } else {
            print_error("!error!  Error!  ERROR!");
        }
        return;
    }
    // Two words are always a setting, so adding a button takes at least a page, a label and a
    // command.
    if (w.count == 2) {
        // Order picks abbreviations.
        static constexpr const char* keywords[] = {"vspace", "hspace", "Nbuttons",
                                                   "pos",    "height", "blank"};
        // The first match wins, so an abbreviation that fits both hspace and height sets hspace.
        for (int k = 0; k < (int)std::size(keywords); ++k)
            if (is_abbrev(w.words[1], keywords[k])) {
                set_layout_value(k, w);
                return;
            }
        print_error("!error!  Error!  ERROR!");
        return;
    }
    // Words left out: placed automatically, one column wide, on subpanel 0.
    auto number = [&w](int word, double missing) {
        return word <= w.count ? w.doubles[word - 1] : missing;
    };
    ButtonRequest r;
    r.page = w.words[1];
    r.page_value = w.ints[0];
    r.label = w.words[2];
    r.command = w.words[3];
    r.x = number(4, -1);
    r.y = number(5, -1);
    r.width = number(6, 0);
    r.height = number(7, 0);
    r.flags = 8 <= w.count ? w.ints[7] : 0;
    r.subpanel = 9 <= w.count ? w.ints[8] : 0;
    add_user_button(r);  // on copies: page callbacks may run lines that overwrite w
}
