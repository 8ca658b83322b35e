// The knot history: states of the link the user steps back and forward
// through, each a command line that recreates it or a copy of the link in
// the knot memory, with the panel page and the view placement of its moment.
#pragma once
#include <cstdint>

enum : int {
    HISTORY_COMMAND = 0,
    HISTORY_KNOT = 1,
    HISTORY_ZOO = 2,
};

// One entry of the list from the oldest (prev ends) to the newest.
struct HistoryEntry {
    double time;  // get_time when created or refreshed
    char* text;   // a command line, or the knot memory name "history<serial>"
    int kind;
    int serial;
    uint32_t panel, subpanel;
    double scale, trx, try_;
    HistoryEntry* next;  // newer
    HistoryEntry* prev;  // older
};

extern int history_enabled;
extern int retrieving_history;
extern int history_serial;

// The clock of entry times; tests replace it.
extern double (*history_clock)();

const HistoryEntry* history_oldest();
const HistoryEntry* history_newest();
const HistoryEntry* history_current();
const HistoryEntry* history_back_entry();     // where the back button leads
const HistoryEntry* history_forward_entry();  // where the forward button leads
const HistoryEntry* history_entry_with_serial(int serial);
int history_entry_count();

void add_history_entry(int kind, const char* text);
void history_save_command(const char* text);
// Stores the link as "history<serial>" and records it; 0 when there is no
// link to store or nothing could be recorded.
int history_save_knot();
void retrieve_history(const HistoryEntry* entry);
void history_back();
void history_forward();
// Copies the view placement into the current entry (after the mouse moved it).
void history_update_view();
// Drops the newest entry; the one before it becomes current.
void history_delete_last();
// Drops every entry and starts the serials again.
void history_clear();

// The panel's side, filled by its owner: the page shown now, showing a page,
// the back and forward buttons' enabled flags, and the view window's
// interaction mode. Until then they do nothing (page 0, sub-page 0).
extern void (*history_panel_state_hook)(uint32_t* panel, uint32_t* subpanel);
extern void (*history_select_panel_hook)(uint32_t panel, uint32_t subpanel);
extern void (*history_buttons_hook)(int back_enabled, int forward_enabled);
extern void (*history_idle_function_hook)(int mode);
