// Buttons that scripts add to the control-panel pages with `button`: each
// runs a command line when pressed.
#pragma once
#include <cstdint>

struct PanelObject;

// Flags of a user button (the `button` command's eighth word).
enum : int16_t {
    USER_BUTTON_ONCE = 1,          // runs its command on the first press only
    USER_BUTTON_LABEL = 4,         // a label: no button, no command
    USER_BUTTON_REMOVE_SHOW = 8,   // removed after its first press, its page shown again
    USER_BUTTON_UNIQUE = 16,       // not added when a button runs the same command already
    USER_BUTTON_REMOVE = 128,      // removed after its first press
};

struct UserButton {
    UserButton* next;
    UserButton* previous;
    int32_t id;
    int16_t flags;
    uint8_t active;     // cleared after the first press of a once-only button
    char* command;      // owned
    PanelObject* button;
};

// Appends a node for the panel button and enables the button.
void register_user_button(const char* command, int flags, int id, PanelObject* button);
// The callback of every user button: runs its command line, then applies
// its flags.
void user_button_pressed(int id);
// Null when no button of that id is in the list (never made, or removed).
UserButton* find_user_button(int id);
// Width of one of the `Nbuttons` columns across the page.
double user_button_column_width();
