// The knot history: a browser-like list of states of the link, walked by the
// panel's back and forward buttons and managed by the `history` command.
#include "knot/history.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "knot/arena.h"
#include "knot/commands.h"
#include "knot/memory.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/script_flow.h"
#include "runtime/strings.h"
#include "runtime/timed.h"

// Keeps a doubly linked list of entries and moves a current position along it. Recording cuts off
// everything newer than the current entry and appends there, as a browser does after going back.
// Retrieving runs an entry's command text or reloads its stored link, then puts back its view. The
// back and forward targets are held apart from the current entry, so whoever retrieves an entry
// sets them afterwards and reports them to the buttons hook. A flag raised during retrieval keeps
// replayed commands from recording new entries.
int history_enabled = 1;
int retrieving_history = 0;
int history_serial = 0;
double (*history_clock)() = get_time;

// Oldest, newest and current are all null when the list is empty and all set otherwise. The
// entries own their text and are freed through free_entry.
static HistoryEntry* oldest_entry = nullptr;
static HistoryEntry* newest_entry = nullptr;
static HistoryEntry* current_entry = nullptr;
static HistoryEntry* back_entry = nullptr;
static HistoryEntry* forward_entry = nullptr;

// These defaults do nothing, so the hooks can be called without a null test before the panel sets
// them.
static void no_panel_state(uint32_t* panel, uint32_t* subpanel)
{
    *panel = 0;
    *subpanel = 0;
}
static void no_panel_select(uint32_t, uint32_t) {}
static void no_buttons(int, int) {}
static void no_idle_function(int) {}

void (*history_panel_state_hook)(uint32_t* panel, uint32_t* subpanel) = no_panel_state;
void (*history_select_panel_hook)(uint32_t panel, uint32_t subpanel) = no_panel_select;
void (*history_buttons_hook)(int back_enabled, int forward_enabled) = no_buttons;
void (*history_idle_function_hook)(int mode) = no_idle_function;

const HistoryEntry* history_oldest()
{
    return oldest_entry;
}

const HistoryEntry* history_newest()
{
    return newest_entry;
}

const HistoryEntry* history_current()
{
    return current_entry;
}

const HistoryEntry* history_back_entry()
{
    return back_entry;
}

const HistoryEntry* history_forward_entry()
{
    return forward_entry;
}

// Serials are unique within the list: they only count up, and history_clear restarts them once the
// list is empty. Gaps occur where entries were dropped.
static HistoryEntry* entry_with_serial(int serial)
{
    for (HistoryEntry* e = oldest_entry; e; e = e->next)
        if (e->serial == serial)
            return e;
    return nullptr;
}

const HistoryEntry* history_entry_with_serial(int serial)
{
    return entry_with_serial(serial);
}

int history_entry_count()
{
    int n = 0;
    for (HistoryEntry* e = oldest_entry; e; e = e->next)
        ++n;
    return n;
}

// The buttons and the trace follow every move of the back and forward entries.
static void show_hops()
{
    history_buttons_hook(back_entry != nullptr, forward_entry != nullptr);
    if (params.Debug)
        print_message("back_hop: %d, forward_hop: %d\n", back_entry ? back_entry->serial : -1,
                      forward_entry ? forward_entry->serial : -1);
}

// A knot entry's copy of the link goes with it.
static void free_entry(HistoryEntry* e)
{
    // The text is the name of the stored copy, so the copy has to be released before the text is
    // freed.
    if (e->kind == HISTORY_KNOT && e->text)
        memory_free(e->text);
    free(e->text);
    free(e);
}

// Unlinks and frees every entry after `last` (all of them when it is none).
static void drop_entries_after(HistoryEntry* last)
{
    HistoryEntry* e = last ? last->next : oldest_entry;
    while (e) {
        HistoryEntry* next = e->next;
        // The hop targets are cleared here so that they do not point at freed entries.
        // current_entry is not looked after: callers either pass it as `last` or set it right
        // afterwards.
        if (e == back_entry)
            back_entry = nullptr;
        if (e == forward_entry)
            forward_entry = nullptr;
        free_entry(e);
        e = next;
    }
    if (last)
        last->next = nullptr;
    else
        oldest_entry = nullptr;
    newest_entry = last;
}

static void take_view(HistoryEntry* e)
{
    e->scale = params.scale;
    e->trx = params.trx;
    e->try_ = params.try_;
}

// Being switched off refuses silently, while recording during a retrieval is reported. Without
// that second refusal, a replayed command that saves itself would drop the entries newer than the
// current one.
static bool may_record()
{
    if (!history_enabled)
        return false;
    if (retrieving_history) {
        print_error("!\n");
        print_error("!Attempt to save to history whilst retrieving history!\n");
        return false;
    }
    return true;
}

// Records without the checks of may_record.
static void append_entry(int kind, const char* text)
{
    // Repeating the newest command refreshes its time and adds nothing; its serial, view and panel
    // page stay as they were. Knot entries skip this test, since each has its own copy of the
    // link.
    if (kind == HISTORY_COMMAND && newest_entry && newest_entry->kind == HISTORY_COMMAND &&
        strcmp(newest_entry->text, text ? text : "") == 0) {
        newest_entry->time = history_clock();
        return;
    }
    // With entries 0 to 3 and 1 current, entries 2 and 3 are freed and the new one follows 1 with
    // serial 4. Afterwards newest_entry equals current_entry, which the linking below relies on.
    drop_entries_after(current_entry);
    auto* e = static_cast<HistoryEntry*>(calloc(1, sizeof(HistoryEntry)));
    if (!e) {
        print_error("!Can't get memory for a history entry.");
        return;
    }
    set_string(&e->text, text ? text : "");
    e->time = history_clock();
    e->kind = kind;
    e->serial = history_serial++;
    history_panel_state_hook(&e->panel, &e->subpanel);
    take_view(e);
    e->prev = newest_entry;
    if (newest_entry)
        newest_entry->next = e;
    else
        oldest_entry = e;
    newest_entry = e;
    current_entry = e;
    back_entry = e->prev;
    forward_entry = nullptr;
    show_hops();
}

void add_history_entry(int kind, const char* text)
{
    if (may_record())
        append_entry(kind, text);
}

void history_save_command(const char* text)
{
    add_history_entry(HISTORY_COMMAND, text);
}

int history_save_knot()
{
    if (!may_record())
        return 0;
    // The full serial: a name reused after a number of entries would point
    // an older entry at a newer copy.
    char name[32];
    snprintf(name, sizeof name, "history%d", history_serial);
    if (!memory_save(name))
        return 0;
    // append_entry returns nothing, but it advances the serial only when it creates an entry. An
    // unchanged serial therefore means the copy just stored has no owner and must be released.
    int serial = history_serial;
    append_entry(HISTORY_KNOT, name);
    if (history_serial == serial) {  // not recorded
        memory_free(name);
        return 0;
    }
    return 1;
}

static bool in_list(const HistoryEntry* entry)
{
    // Only addresses are compared, so the candidate itself is not read before it is found in the
    // list.
    for (HistoryEntry* e = oldest_entry; e; e = e->next)
        if (e == entry)
            return true;
    return false;
}

void retrieve_history(const HistoryEntry* entry)
{
    if (retrieving_history) {
        print_error("!\n");
        print_error("!Attempt to retrieve history whilst already retrieving history!\n");
        return;
    }
    if (!entry || !in_list(entry)) {
        print_error("!NULL pointer found in retrieve_history()!!");
        return;
    }
    HistoryEntry* e = const_cast<HistoryEntry*>(entry);
    // While this is set, may_record, history_update_view, history_delete_last and a nested
    // retrieve_history all refuse to act.
    retrieving_history = 1;
    history_select_panel_hook(e->panel, e->subpanel);
    // An entry of another kind, such as HISTORY_ZOO, restores just its panel page and view.
    if (e->kind == HISTORY_COMMAND) {
        execute_command_text(e->text);
    } else if (e->kind == HISTORY_KNOT) {
        memory_load_replace(e->text);
        history_idle_function_hook(0);
    }
    current_entry = e;
    // The view is restored last, so that it overrides whatever scale or offset the command or the
    // loaded link has set.
    params.scale = e->scale;
    params.trx = e->trx;
    params.try_ = e->try_;
    retrieving_history = 0;
}

void history_back()
{
    if (!back_entry) {
        print_error("!NULL pointer found in history_back()!!");
        return;
    }
    HistoryEntry* e = back_entry;
    retrieve_history(e);
    if (current_entry != e)  // refused
        return;
    // With entries 0, 1, 2 and 2 current, going back to 1 makes 2 the forward target and 0 the
    // back target.
    forward_entry = e->next;
    back_entry = e->prev;
    show_hops();
}

void history_forward()
{
    if (!forward_entry) {
        print_error("!NULL pointer found in history_forward()!!");
        return;
    }
    HistoryEntry* e = forward_entry;
    retrieve_history(e);
    if (current_entry != e)
        return;
    forward_entry = e->next;
    back_entry = e->prev;
    show_hops();
}

void history_update_view()
{
    // During a retrieval the view parameters may not yet belong to the current entry, so they are
    // not copied.
    if (retrieving_history || !history_enabled || !current_entry)
        return;
    take_view(current_entry);
}

void history_delete_last()
{
    if (!history_enabled || !newest_entry)
        return;
    if (retrieving_history) {
        // The entry being retrieved may be the newest.
        print_error("!\n");
        print_error("!Attempt to delete history whilst retrieving history!\n");
        return;
    }
    // The newest entry goes even when the user has stepped further back. With entries 0, 1, 2 and
    // 0 current, 2 is dropped, 1 becomes current and 0 is the back target.
    HistoryEntry* before = newest_entry->prev;
    drop_entries_after(before);
    current_entry = before;
    back_entry = before ? before->prev : nullptr;
    forward_entry = nullptr;
    show_hops();
}

void history_clear()
{
    drop_entries_after(nullptr);
    current_entry = back_entry = forward_entry = nullptr;
    history_serial = 0;
    history_buttons_hook(0, 0);
}

static const char* kind_name(int kind)
{
    switch (kind) {
    case HISTORY_COMMAND:
        return "command";
    case HISTORY_KNOT:
        return "knot";
    case HISTORY_ZOO:
        return "zoo";
    }
    return "unknown";
}

static void list_history()
{
    double now = history_clock();
    int n = 0;
    for (HistoryEntry* e = oldest_entry; e; e = e->next, ++n) {
        char age[64];
        duration_text(age, sizeof age, now - e->time);
        print_message("%d: age %s, %s, %s\n", e->serial, age, kind_name(e->kind), e->text);
    }
    print_message("Number of history objects is %d\n", n);
}

// history [save [COMMAND] | delete last | get N | update | on | off]
void cmd_history(CommandWords& w)
{
    const char* word = w.count >= 1 ? w.words[1] : "";
    if (is_abbrev(word, "save")) {
        if (!history_enabled) {
            print_message("History not enabled.\n");
            return;
        }
        if (w.count < 2) {
            // A refusal during retrieval has already been reported by may_record, so the message
            // about a missing link is held back in that case.
            if (history_save_knot())
                print_message("Current knot saved to history\n");
            else if (!retrieving_history && nbeads <= 0)
                print_error("!No link to save to history.");
            return;
        }
        char text[COMMAND_WORD_SIZE];
        snprintf(text, sizeof text, "%s", w.words[2]);
        // The check is made here rather than through add_history_entry, so that a refusal is not
        // followed by the confirmation.
        if (!may_record())
            return;
        append_entry(HISTORY_COMMAND, text);
        print_message("Command `%s' saved to history\n", text);
        return;
    }
    if (is_abbrev(word, "delete") && w.count >= 2 && is_abbrev(w.words[2], "last")) {
        history_delete_last();
        return;
    }
    if (is_abbrev(word, "get")) {
        // kinds and ints start at the word after the command, so index 1 describes words[2]. A
        // word that is no number, or a serial not in the list, is passed over without a message.
        if (w.count >= 2 && (w.kinds[1] & (WORD_REAL | WORD_INTEGER)))
            if (HistoryEntry* e = entry_with_serial(w.ints[1])) {
                retrieve_history(e);
                // The buttons lead on from where the user went.
                if (current_entry == e) {
                    back_entry = e->prev;
                    forward_entry = e->next;
                    show_hops();
                }
            }
        return;
    }
    if (is_abbrev(word, "update")) {
        history_update_view();
        return;
    }
    if (is_abbrev(word, "on")) {
        history_enabled = 1;
        return;
    }
    if (is_abbrev(word, "off")) {
        // Existing entries stay, and the back and forward moves go on working, since they do not
        // test this flag.
        history_enabled = 0;
        return;
    }
    list_history();
}
