// The interaction-mode switch over a table of mode records that each
// feature fills with its callbacks, and the idle command of the normal mode.
#include "ui/modes.h"

#include <GL/freeglut.h>
#include <cstdlib>
#include <cstring>
#include <string>

#include "knot/vector.h"
#include "render/display.h"
#include "render/trackball.h"
#include "render/view.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/strings.h"
#include "runtime/window_table.h"
#include "ui/commands.h"
#include "ui/keys.h"
#include "ui/windows.h"

// Keeps a table of mode records and switches the view window between them. A switch through
// set_idle_function runs the old mode's leave step, installs the display and reshape callbacks
// shared by all modes, lays the new record's slots over them and ends with its enter step. The
// struct named current mirrors what was last installed, and the flags below carry clean-up work
// from one switch to the next, so the order in which they are read, cleared and set matters. The
// idle command belongs to the normal mode, whose enter step decides whether run_idle_command is
// installed.
int interaction_mode = 0;
char* idle_command = nullptr;
char* idle_command_copy = nullptr;
unsigned char idle_redraw = 1;
unsigned char passive_motion_installed = 0;
unsigned char reshape_on_mode_change = 0;
unsigned char lookat_on_mode_change = 0;

static ViewCallbacks current;
static InteractionModeRecord records[MODE_RECORD_COUNT];

static void normal_mode_entered();

static InteractionModeRecord normal_mode_record()
{
    InteractionModeRecord record;
    record.slots = SLOT_MOUSE | SLOT_MOTION | SLOT_KEYBOARD | SLOT_KEYBOARD_UP | SLOT_SPECIAL;
    record.callbacks.mouse = trackmouse_mouse;
    record.callbacks.motion = trackmouse_motion;
    record.callbacks.keyboard = view_key_down;
    record.callbacks.keyboard_up = view_key_up;
    record.callbacks.special = special_key_handler;
    record.enter = normal_mode_entered;  // the idle callback depends on the idle command
    record.filled = true;
    return record;
}

// What the modes with views of their own leave behind them.
static unsigned table_cleanup(int mode)
{
    switch (mode) {
    case MODE_CELTIC_EDITOR:
    case MODE_TANGLE_SOLVER:
        return CLEANUP_PASSIVE_MOTION;
    case MODE_DISTANCE_GRAPH:
        return CLEANUP_LOOK_AT | CLEANUP_PASSIVE_MOTION | CLEANUP_RESHAPE | RESHAPE_AT_ONCE;
    default:
        return 0;
    }
}

void clear_mode_records()
{
    for (int mode = 0; mode < MODE_RECORD_COUNT; ++mode) {
        records[mode] = InteractionModeRecord{};
        records[mode].cleanup = table_cleanup(mode);
    }
    // normal_mode_record returns a record with no clean-up bits, so the table's bits are saved
    // across the assignment.
    unsigned cleanup = records[MODE_NORMAL].cleanup;
    records[MODE_NORMAL] = normal_mode_record();
    records[MODE_NORMAL].cleanup = cleanup;
}

static bool records_ready = false;

// Fills the table on first use, before an owner's record is stored or a mode is looked up. The
// flag keeps later calls from wiping the records that owners have set since.
static void ensure_records()
{
    if (!records_ready) {
        clear_mode_records();
        records_ready = true;
    }
}

bool set_mode_record(int mode, const InteractionModeRecord& record)
{
    ensure_records();
    if (mode < 0 || mode >= MODE_RECORD_COUNT)
        return false;
    unsigned cleanup = records[mode].cleanup;
    records[mode] = record;
    records[mode].cleanup = cleanup;
    records[mode].filled = true;
    return true;
}

const ViewCallbacks& view_callbacks()
{
    return current;
}

// ---- installing on the view window ----

static bool view_window_up()
{
    return graphics_up() && windows[VIEW_WINDOW].open;
}

static void install_idle(void (*idle)())
{
    // GLUT has one idle callback for the whole program, not one per window, so this does not test
    // for the view window as install does.
    current.idle = idle;
    set_idle_callback(idle);
}

// Keeps the callback and hands it to the view window through its GLUT setter.
template <typename Callback>
static void install(Callback& kept, Callback callback, void (*glut_setter)(Callback))
{
    // The mirror is updated even while the window is down. The GLUT setters act on the current
    // window, so callers must have made the view window current first.
    kept = callback;
    if (view_window_up())
        glut_setter(callback);
}

static void install_reshape(void (*reshape)(int, int))
{
    install(current.reshape, reshape, glutReshapeFunc);
}

static void install_passive_motion(void (*passive)(int, int))
{
    install(current.passive_motion, passive, glutPassiveMotionFunc);
}

// The record's slots in a fixed order: idle, display, reshape, mouse,
// motion, passive motion, keys, key release, special keys and their release.
static void install_slots(unsigned slots, const ViewCallbacks& c)
{
    if (slots & SLOT_IDLE)
        install_idle(c.idle);
    if (slots & SLOT_DISPLAY)
        install(current.display, c.display, glutDisplayFunc);
    if (slots & SLOT_RESHAPE)
        install_reshape(c.reshape);
    if (slots & SLOT_MOUSE)
        install(current.mouse, c.mouse, glutMouseFunc);
    if (slots & SLOT_MOTION)
        install(current.motion, c.motion, glutMotionFunc);
    if (slots & SLOT_PASSIVE_MOTION)
        install_passive_motion(c.passive_motion);
    if (slots & SLOT_KEYBOARD)
        install(current.keyboard, c.keyboard, glutKeyboardFunc);
    if (slots & SLOT_KEYBOARD_UP)
        install(current.keyboard_up, c.keyboard_up, glutKeyboardUpFunc);
    if (slots & SLOT_SPECIAL)
        install(current.special, c.special, glutSpecialFunc);
    if (slots & SLOT_SPECIAL_UP)
        install(current.special_up, c.special_up, glutSpecialUpFunc);
}

void install_view_callbacks(unsigned slots, const ViewCallbacks& callbacks)
{
    make_view_window_current();
    install_slots(slots, callbacks);
}

static void normal_mode_entered()
{
    // Set on every entry, null included, so that an idle callback left by another mode stops when
    // there is no idle command.
    install_idle(idle_command ? run_idle_command : nullptr);
    // This is the one place that takes the flagged passive-motion callback away. Going from mode
    // 17 to mode 1 and then to 0 keeps it through mode 1, unless that mode's record sets the slot
    // itself.
    if (passive_motion_installed) {
        install_passive_motion(nullptr);
        passive_motion_installed = 0;
    }
    bind_trackmouse_targets(&params.scale, &params.trx, &params.try_);
    if (params.Debug) {
        if (idle_command)
            print_message("Setting idle function to \"%s\".\n", idle_command);
        else
            print_message_text("Setting idle function to NULL.\n");
    }
}

// The display callback of the display-function mode, read back from the
// display module after it installed it.
static void install_common_part()
{
    // The shared display and reshape go in first, so that a mode with its own SLOT_DISPLAY or
    // SLOT_RESHAPE replaces them afterwards.
    install_display_function();
    current.display = display_function;
    install_reshape(view_window_reshape);
    if (reshape_on_mode_change && view_window_up())
        view_window_reshape(0, 0);
    if (lookat_on_mode_change) {
        Vector zero{0, 0, 0};
        set_look_at(0, zero, zero);
    }
    // Cleared before the new record's clean-up bits are read. Entering mode 20 therefore sets both
    // flags after this point, and the switch that follows uses them once.
    reshape_on_mode_change = 0;
    lookat_on_mode_change = 0;
}

void set_idle_function(int mode)
{
    ensure_records();
    make_view_window_current();
    int previous = interaction_mode;
    // The leave step runs while interaction_mode still holds the old number. Switching to the mode
    // already in force skips it, but the installs and the enter step below run again.
    if (previous != mode && previous >= 0 && previous < MODE_RECORD_COUNT &&
        records[previous].filled && records[previous].leave)
        records[previous].leave();
    interaction_mode = mode;
    install_common_part();
    // A number without a filled record stops here with only the common part installed; the idle,
    // mouse and key callbacks of the previous mode stay in place.
    if (mode < 0 || mode >= MODE_RECORD_COUNT || !records[mode].filled)
        return;
    const InteractionModeRecord& record = records[mode];
    install_slots(record.slots, record.callbacks);
    if (record.cleanup & CLEANUP_PASSIVE_MOTION)
        passive_motion_installed = 1;
    if (record.cleanup & CLEANUP_LOOK_AT)
        lookat_on_mode_change = 1;
    if (record.cleanup & CLEANUP_RESHAPE)
        reshape_on_mode_change = 1;
    if ((record.cleanup & RESHAPE_AT_ONCE) && (record.slots & SLOT_RESHAPE) && record.callbacks.reshape)
        record.callbacks.reshape(0, 0);
    if (record.enter)
        record.enter();
}

// ---- the idle command ----

void run_idle_command()
{
    if (!idle_command)
        return;
    set_string(&idle_command_copy, idle_command);
    // The command may replace or clear the idle command while it runs.
    std::string line = idle_command_copy;
    // The executor gets a writable local buffer, which outlives any change the command makes to
    // the idle strings. A false result ends the program.
    if (!execute_command_line(line.data()))
        exit_program();
    // Either flag is enough to ask for a redisplay. With idle_redraw off the command still runs,
    // and only this request is skipped.
    if ((params.dirty || params.locdirty) && idle_redraw)
        post_window_redisplay(VIEW_WINDOW);
}

// The null pointers make a second call harmless. The idle callback itself is not removed here:
// run_idle_command returns at once until a mode switch replaces it.
void clear_idle_command()
{
    free(idle_command);
    free(idle_command_copy);
    idle_command = idle_command_copy = nullptr;
}

void set_idle_command(const char* word, int count)
{
    if (!graphics_up())
        return;
    if (count == 0 || !word || is_abbrev(word, "NULL") || is_abbrev(word, "none") ||
        is_abbrev(word, "null")) {
        clear_idle_command();
        idle_redraw = 1;
    } else if (count == 1 && is_abbrev(word, "-noredraw")) {
        // The stored command is kept. Redisplay stays off even when another command is set later,
        // until one of the clearing forms turns it on again.
        idle_redraw = 0;
    } else {
        set_string(&idle_command, word);
        set_string(&idle_command_copy, word);
    }
    // Entering the normal mode again, even from itself, is what installs or removes the idle
    // callback to match the string just changed.
    set_idle_function(MODE_NORMAL);
}

// idlefunc [COMMAND | NULL | none | null | -noredraw]
void cmd_idlefunc(CommandWords& w)
{
    set_idle_command(w.words[1], w.count);
}
