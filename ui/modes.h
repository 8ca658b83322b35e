// Interaction modes: the number of the view window's current use and the
// GLUT callbacks that go with it, switched in one place; the idle command
// of the normal mode.
#pragma once

struct CommandWords;

// Modes with a meaning of their own; any other number is stored and installs
// only the common part.
constexpr int MODE_NORMAL = 0;
constexpr int MODE_RELAXING = 1;
constexpr int MODE_SKETCH = 2;
constexpr int MODE_EDIT_PAGE = 3;
constexpr int MODE_TANGLE_CALCULATOR = 4;
constexpr int MODE_ZOO_LOADING = 8;
constexpr int MODE_SPIN_DISPLAY = 10;
constexpr int MODE_ZOO_PICKING = 11;
constexpr int MODE_TANGLE_HOLDER_SELECTION = 12;
constexpr int MODE_PACED_RELAXING = 13;
constexpr int MODE_CELTIC_EDITOR = 17;
constexpr int MODE_TANGLE_SOLVER = 18;
constexpr int MODE_DISTANCE_GRAPH = 20;
constexpr int MODE_RECORD_COUNT = 32;  // modes 0 .. 31 can have records

// The callbacks a mode sets: each bit says the slot is set (to the function,
// or removed when it is null); a slot without its bit keeps what it had.
enum ModeSlot : unsigned {
    SLOT_IDLE = 1u << 0,
    SLOT_DISPLAY = 1u << 1,
    SLOT_RESHAPE = 1u << 2,
    SLOT_MOUSE = 1u << 3,
    SLOT_MOTION = 1u << 4,
    SLOT_PASSIVE_MOTION = 1u << 5,
    SLOT_KEYBOARD = 1u << 6,
    SLOT_KEYBOARD_UP = 1u << 7,
    SLOT_SPECIAL = 1u << 8,
    SLOT_SPECIAL_UP = 1u << 9,
};

// What a mode leaves for the next switch to clean up.
enum ModeCleanup : unsigned {
    CLEANUP_PASSIVE_MOTION = 1u << 0,  // mode 0 removes the passive-motion callback
    CLEANUP_RESHAPE = 1u << 1,         // the next switch re-applies the view reshape
    CLEANUP_LOOK_AT = 1u << 2,         // the next switch restores the default look-at
    RESHAPE_AT_ONCE = 1u << 3,         // the mode's reshape runs once with (0, 0) on entry
};

struct ViewCallbacks {
    void (*idle)() = nullptr;
    void (*display)() = nullptr;
    void (*reshape)(int width, int height) = nullptr;
    void (*mouse)(int button, int state, int x, int y) = nullptr;
    void (*motion)(int x, int y) = nullptr;
    void (*passive_motion)(int x, int y) = nullptr;
    void (*keyboard)(unsigned char key, int x, int y) = nullptr;
    void (*keyboard_up)(unsigned char key, int x, int y) = nullptr;
    void (*special)(int key, int x, int y) = nullptr;
    void (*special_up)(int key, int x, int y) = nullptr;
};

// A mode as its owner fills it.
struct InteractionModeRecord {
    unsigned slots = 0;  // ModeSlot bits
    ViewCallbacks callbacks;
    void (*enter)() = nullptr;  // the mode's other steps, after its callbacks
    void (*leave)() = nullptr;  // when the view switches from this mode to another
    unsigned cleanup = 0;       // ModeCleanup bits; set by the table, not by owners
    bool filled = false;
};

extern int interaction_mode;
extern char* idle_command;
extern char* idle_command_copy;
extern unsigned char idle_redraw;
extern unsigned char passive_motion_installed;
extern unsigned char reshape_on_mode_change;
extern unsigned char lookat_on_mode_change;

// The owner of a mode fills its record once (start-up); the clean-up bits
// the table keeps for the mode stay. False for a number without a record.
bool set_mode_record(int mode, const InteractionModeRecord& record);
// Back to the start-up table: only the normal mode filled.
void clear_mode_records();
// The callbacks the view window has now, as the switches left them.
const ViewCallbacks& view_callbacks();

// Switches the view window to the mode.
void set_idle_function(int mode);
// Sets the slots' callbacks on the view window without leaving the mode
// (the selection tools); the next switch installs over them.
void install_view_callbacks(unsigned slots, const ViewCallbacks& callbacks);
// The idle callback of the normal mode: the idle command, then a redisplay
// when it changed the link or view and idle_redraw is on.
void run_idle_command();
// idlefunc [COMMAND | NULL | none | null | -noredraw]; with graphics only.
void set_idle_command(const char* word, int count);
// The idle command and its copy forgotten, as `reset` does.
void clear_idle_command();
