// The help window: help files read by `help` and by the control panel's help
// button, shown in a window of their own that sizes itself to the text,
// scrolls by dragging and closes by a drawn button.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The help file the script of the panel's help button picks for the page shown.
extern std::string help_file_name;
extern int whats_new_pending;  // F1 in the help window records that it was seen
extern int whats_new_number;
extern unsigned char help_handoff;  // special keys go on to special_key_handler
extern unsigned char help_window_open;
extern int help_window_id;  // 0 while there is none
extern double help_scroll;  // pixels the text is dragged up, never below 0
// The pointer is over the close button; the pointer nears the window's corner.
extern unsigned char help_close_hover;
extern unsigned char help_corner_warning;

// What the three- and four-word `help panel` forms ask of the control panel;
// while a hook is empty those forms say the panel is not in this build.
// get_panel_number_hook: 1 with the page number, or 0 after its complaint;
// a name of digits keeps the number the caller put in.
extern int (*get_panel_number_hook)(const char* name, int* number);
extern unsigned (*current_panel_hook)();     // 1 << page of the page shown
extern unsigned (*current_subpanel_hook)();  // 1 << subpanel of it

// help NAME | help panel FILE | help panel PANEL FILE | help panel PANEL SUB FILE
//      | help popup FILE [handoff] | help popup close
// words[0..3] are the argument words 1 to 4, ints[0..3] their numbers.
void cmd_help(const char* const words[4], const int32_t ints[4], int count);
// "help/NAME.txt" from the read path; not found: a notice with the name cut
// to 11 characters.
void show_command_help(const char* name);
// The control panel's help button: the script "cpanel_help.qvs" names the
// file of the page shown through `help panel`.
void show_panel_help();
// 1 when the file was opened (empty or not), 0 when not, the old text kept.
// Without graphics the text is loaded and no window opens.
int load_help_text(const char* path);
// Lines of the last file loaded, after the skip rules and the control-character cut.
int help_line_count();
const std::string& help_line(int index);

struct HelpWindowPlace {
    int width, height, x, y;
};
// Size and place of the window for count lines, the widest widest pixels wide.
HelpWindowPlace help_window_place(int count, int widest, int screen_width, int screen_height);
// Replaces any help window by one for count lines of at most widest pixels.
void open_help_window(int count, int widest);
void close_help_window();

// Where the window's parts lie, in window-centred pixels with y up.
struct HelpGeometry {
    int width, height;
    double label_x, label_y;  // "close window"
    double button_x0, button_y0, button_x1, button_y1;
    double text_x, first_baseline;
    double hidden_above;  // a baseline at or above this is scrolled away
    double more_limit;    // a baseline below this gives way to "More...."
};
HelpGeometry help_geometry(int width, int height);

// One row of text the display draws: a line of the file, or the two notes.
enum : int { HELP_ROW_MORE = -1, HELP_ROW_DRAG = -2 };
struct HelpTextRow {
    int line;  // index into the lines, or HELP_ROW_MORE, HELP_ROW_DRAG
    double baseline;
    bool operator==(const HelpTextRow&) const = default;
};
// The rows drawn for count lines scrolled by scroll, top to bottom.
std::vector<HelpTextRow> help_text_rows(const HelpGeometry& geometry, double scroll, int count);

// The window's callbacks; without graphics they keep their state and draw nothing.
void help_reshape(int width, int height);
void help_display();
void help_mouse(int button, int state, int x, int y);
void help_motion(int x, int y);
void help_passive_motion(int x, int y);
void help_special_key(int key, int x, int y);

// What `reset` clears.
void reset_help_window_flag();
