// The knot memory: whole copies of the link kept under names, and the undo
// ring built on it.
#include "knot/memory.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "knot/arena.h"
#include "knot/commands.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/script_flow.h"
#include "runtime/strings.h"
#include "runtime/timed.h"

// Starts at 1 so that a stamped slot always ranks above the 0 that calloc leaves in a slot not yet
// stored to.
int memory_use_counter = 1;
// Ring position the next undo_save writes to, not the newest saved state, which lies one position
// behind it.
int undo_index = 0;
// Counts the undo states stored since the last memory_clear. It is not capped at the ring size, so
// undo_levels_back tests the requested depth against both.
int undo_levels = 0;
// Time source for slot ages and for the quick-repeat test in cmd_undo, held as a pointer so it can
// be replaced.
double (*memory_clock)() = get_time;

// Allocated by the first store, never freed: slots are emptied, not the table.
static KnotMemorySlot* knot_memory = nullptr;

// The last `undo` that went back, for the rule that a quick repeat goes one
// level further than the one before.
static bool undo_done = false;
static double last_undo_time = 0;
static int last_undo_depth = 0;

// The tests for "undo" and "history" are prefix tests, so "undo07" is internal and so is a user's
// "undoing"; "redo" must match whole. Internal slots are only hidden from the "?" list and still
// load by name.
static bool is_internal_name(const char* name)
{
    return strncmp(name, "undo", 4) == 0 || strcmp(name, "redo") == 0 || name[0] == '.' ||
           strncmp(name, "history", 7) == 0;
}

// Resetting the whole slot after the frees leaves null pointers, so emptying it again does no
// harm, and a null name is what makes slot_named and the listing pass over it.
static void empty_slot(KnotMemorySlot& slot)
{
    free(slot.name);
    free(slot.title);
    free(slot.positions);
    free(slot.masses);
    free(slot.components);
    slot = KnotMemorySlot{};
}

static KnotMemorySlot* slot_named(const char* name)
{
    if (!knot_memory)
        return nullptr;
    for (int i = 0; i < KNOT_MEMORY_SLOTS; ++i)
        if (knot_memory[i].name && strcmp(knot_memory[i].name, name) == 0)
            return &knot_memory[i];
    return nullptr;
}

// The result points into the table itself, so a later store, free or clear can change what it
// refers to.
const KnotMemorySlot* find_memory_slot(const char* name)
{
    return name ? slot_named(name) : nullptr;
}

// Never-used slots first, then the least recently stored or restored.
static KnotMemorySlot* least_recently_used_slot()
{
    KnotMemorySlot* best = &knot_memory[0];
    for (int i = 1; i < KNOT_MEMORY_SLOTS; ++i)
        if (knot_memory[i].use < best->use)
            best = &knot_memory[i];
    return best;
}

// The time serves the listing and its ages; the counter decides which slot is reused, so two
// stores in the same clock tick still have an order.
static void stamp_slot(KnotMemorySlot& slot)
{
    slot.time = memory_clock();
    slot.use = memory_use_counter++;
}

// Sizes the slot's arrays for the current link, reusing those that fit.
static bool size_slot_arrays(KnotMemorySlot& slot, bool with_masses)
{
    // The comparison is with the counts of the slot's previous content, so memory_save must not
    // write the new counts until this function has returned.
    if (slot.nbeads != nbeads || !slot.positions) {
        free(slot.positions);
        slot.positions = static_cast<Vector*>(malloc((size_t)nbeads * sizeof(Vector)));
    }
    if (slot.ncomps != ncomps || !slot.components) {
        free(slot.components);
        slot.components = ncomps > 0
                              ? static_cast<Component*>(malloc((size_t)ncomps * sizeof(Component)))
                              : nullptr;
    }
    // Masses of another length are dropped here, so the null test that follows allocates them
    // afresh at the right size.
    if (!with_masses || slot.nbeads != nbeads) {
        free(slot.masses);
        slot.masses = nullptr;
    }
    if (with_masses && !slot.masses)
        slot.masses = static_cast<double*>(malloc((size_t)nbeads * sizeof(double)));
    return slot.positions && (ncomps == 0 || slot.components) && (!with_masses || slot.masses);
}

int memory_save(const char* name)
{
    if (nbeads <= 0)
        return 0;
    if (!name || !*name) {
        print_error("!Bad file name.");
        return 0;
    }
    if (!knot_memory) {
        knot_memory = static_cast<KnotMemorySlot*>(calloc(KNOT_MEMORY_SLOTS, sizeof(KnotMemorySlot)));
        if (!knot_memory) {
            print_error("!Can't get memory to store the link.");
            return 0;
        }
    }
    KnotMemorySlot* slot = slot_named(name);
    if (!slot)
        slot = least_recently_used_slot();

    bool with_masses = masses_on && bead_masses;
    if (!size_slot_arrays(*slot, with_masses)) {
        // Some arrays may already be freed or resized while the counts are still the old ones, so
        // the slot is given up whole; an earlier copy under this name is lost with it.
        empty_slot(*slot);
        print_error("!Can't get memory to store the link.");
        return 0;
    }
    set_string(&slot->name, name);  // copies before it frees: name may be the slot's own
    set_string(&slot->title, link_name);
    stamp_slot(*slot);
    slot->nbeads = nbeads;
    slot->ncomps = ncomps;
    slot->hincr = params.hincr;
    // Reads the slot's own copy, because the argument may have pointed at the text that set_string
    // has just replaced.
    slot->internal = is_internal_name(slot->name);
    memcpy(slot->positions, beads, (size_t)nbeads * sizeof(Vector));
    if (ncomps > 0)
        memcpy(slot->components, comps, (size_t)ncomps * sizeof(Component));
    if (with_masses)
        memcpy(slot->masses, bead_masses, (size_t)nbeads * sizeof(double));
    return 1;
}

// A nominal figure from the two counts, leaving out masses, name and title: 100 beads in 2
// components give 192 + 2400 = 2592.
static long long slot_size(const KnotMemorySlot& slot)
{
    return 96LL * slot.ncomps + 24LL * slot.nbeads;
}

// "?" lists the slots users named, "*" all of them with their sizes.
static void list_memory_slots(bool all)
{
    std::vector<const KnotMemorySlot*> listed;
    for (int i = 0; i < KNOT_MEMORY_SLOTS; ++i)
        if (knot_memory[i].name && (all || !knot_memory[i].internal))
            listed.push_back(&knot_memory[i]);
    // Oldest first; equal times fall back to the use counter.
    std::stable_sort(listed.begin(), listed.end(),
                     [](const KnotMemorySlot* a, const KnotMemorySlot* b) {
                         return a->time != b->time ? a->time < b->time : a->use < b->use;
                     });
    double now = memory_clock();
    long long total = 0;
    for (const KnotMemorySlot* slot : listed) {
        char age[64], counts[160];
        duration_text(age, sizeof age, now - slot->time);
        if (all)
            snprintf(counts, sizeof counts, ", nbeads = %d, ncomps = %d, size = %lld, age = %s.\n",
                     slot->nbeads, slot->ncomps, slot_size(*slot), age);
        else
            snprintf(counts, sizeof counts, ", nbeads = %d, ncomps = %d, age = %s.\n",
                     slot->nbeads, slot->ncomps, age);
        std::string line = slot->name;
        if (slot->title && *slot->title) {
            line += ", (";
            line += slot->title;
            line += ")";
        }
        line += counts;
        print_message_text(line.c_str());
        total += slot_size(*slot);
    }
    char size[64];
    format_memory_size(size, sizeof size, total);
    int n = (int)listed.size();
    print_message("%s used for %d knot%s\n", size, n, n == 1 ? "" : "s");
}

// Reports only a real change, so repeated loads of the same kind stay silent.
static void set_bead_masses_switch(int on)
{
    if (masses_on == on)
        return;
    masses_on = on;
    print_message("Bead masses %s", on ? "enabled.\n" : "disabled.\n");
}

// Mode 0 replaces the link and mode 1 appends to it. All checks come before the first change to
// the link, so a refused load leaves it as it was.
int memory_load(const char* name, int mode)
{
    // The one-shot quiet switch covers this lookup only.
    bool complain = complain_on_failure;
    // Restored ahead of every return, so a call that fails early cannot silence a later one.
    complain_on_failure = 1;

    if (!name || !*name) {
        print_error("!Bad file name.");
        return 0;
    }
    if (!knot_memory) {
        print_error("!Nothing saved.");
        return 0;
    }
    // These words are taken before the name lookup, yet after the table test, so even a listing
    // reports nothing saved until a first store.
    if (strcmp(name, "?") == 0 || strcmp(name, "*") == 0) {
        list_memory_slots(name[0] == '*');
        return 1;
    }
    if (strcmp(name, "~") == 0) {
        memory_clear();
        return 1;
    }
    KnotMemorySlot* slot = slot_named(name);
    if (!slot) {
        if (complain)
            print_error("!File `%s' not found.", name);
        return 0;
    }
    if (mode != 0 && mode != 1) {
        print_error("!Option not supported.");
        return 0;
    }
    // Offsets at which the slot's content lands: zero when replacing, the current counts when
    // appending.
    int base_beads = mode == 1 ? nbeads : 0;
    int base_comps = mode == 1 ? ncomps : 0;
    // Replacing checks too: the slot may come from a larger arena.
    if ((long long)maxbeads < (long long)slot->nbeads + base_beads) {
        print_error("!Too many beads.");
        return 0;
    }
    if ((long long)maxcomps < (long long)slot->ncomps + base_comps) {
        print_error("!Too many components.");
        return 0;
    }

    nbeads = base_beads;
    ncomps = base_comps;
    stamp_slot(*slot);
    set_string(&link_name, slot->title);
    memcpy(beads + nbeads, slot->positions, (size_t)slot->nbeads * sizeof(Vector));
    for (int c = 0; c < slot->ncomps; ++c) {
        Component& k = comps[ncomps + c];
        k = slot->components[c];
        // Stored bead indices count from the slot's own first bead. Appended to a link of 50
        // beads, a component spanning 0 to 29 becomes 50 to 79.
        k.first += base_beads;
        k.last += base_beads;
    }
    nbeads += slot->nbeads;
    ncomps += slot->ncomps;
    relink_components();
    if (slot->masses) {
        memcpy(bead_masses + base_beads, slot->masses, (size_t)slot->nbeads * sizeof(double));
        set_bead_masses_switch(1);
    } else
        set_bead_masses_switch(0);
    params.locdirty = 1;
    params.dirty = 1;
    return 1;
}

int memory_load_replace(const char* name)
{
    return memory_load(name, 0);
}

// The undo states live in the same table, so the ring counters must restart with it, or undo would
// look for slots that are gone.
void memory_clear()
{
    if (knot_memory)
        for (int i = 0; i < KNOT_MEMORY_SLOTS; ++i)
            empty_slot(knot_memory[i]);
    undo_index = 0;
    undo_levels = 0;
}

void memory_free(const char* name)
{
    if (KnotMemorySlot* slot = name ? slot_named(name) : nullptr)
        empty_slot(*slot);
}

// Saves at most once per arming: the flag is cleared here, and further calls do nothing until it
// is set again elsewhere.
void undo_save()
{
    if (!undo_armed || nbeads <= 0)
        return;
    undo_levels++;
    undo_armed = 0;
    char name[16];
    snprintf(name, sizeof name, "undo%02d", undo_index);
    memory_save(name);
    // Wraps to 0 after the last position, so a full ring overwrites its oldest state.
    undo_index = (undo_index + 1) % UNDO_LEVELS;
}

// Depth 1 is the newest saved state. Neither the ring position nor the level count moves, so going
// further back takes a larger depth, not a second call with the same one.
int undo_levels_back(int depth)
{
    if (depth < 1)
        depth = 1;
    if (undo_levels <= 0) {
        print_error("!Nothing in history to undo to.");
        return 0;
    }
    if (undo_levels < depth) {
        print_error("!Nothing more in history to undo to.");
        return 0;
    }
    if (depth > UNDO_LEVELS) {
        print_error("!Not that many levels of undo.");
        return 0;
    }
    undo_done = true;
    last_undo_depth = depth;
    last_undo_time = memory_clock();
    // Must precede the load, which replaces the current link. The name is fixed, so redo returns
    // only to the link as it was before the latest undo.
    memory_save("redo");
    char name[16];
    // Adding the ring size keeps the remainder from going negative: with undo_index 3, depth 1
    // gives "undo02"; with undo_index 0 it gives the last position.
    snprintf(name, sizeof name, "undo%02d", (undo_index - depth + UNDO_LEVELS) % UNDO_LEVELS);
    return memory_load(name, 0);
}

// undo [save | redo | N]
void cmd_undo(CommandWords& w)
{
    init_knot_arena();
    // The first argument is words[1], but its kind and integer value sit at index 0.
    if (w.count >= 1 && (w.kinds[0] & 3) == 0) {
        if (is_abbrev(w.words[1], "save")) {
            undo_save();
            return;
        }
        if (is_abbrev(w.words[1], "redo")) {
            memory_load("redo", 0);
            return;
        }
    }
    // A bare undo within a second of the previous one goes a level deeper, so three in quick
    // succession use depths 1, 2 and 3. After a longer pause it starts again at the newest saved
    // state.
    int depth = 1;
    if (w.count >= 1)
        depth = w.ints[0] < 1 ? 1 : w.ints[0];
    else if (undo_done && memory_clock() - last_undo_time < 1.0)
        depth = last_undo_depth + 1;
    undo_levels_back(depth);
}

bool is_memory_name(const char* file_name)
{
    return file_name && (file_name[0] == '|' || file_name[0] == '\\');
}

// Skips the marker character without testing it, so callers check is_memory_name first. "|abc"
// loads "abc", and a lone "|" becomes an empty name, which memory_load refuses.
int memory_load_from_name(const char* file_name, int append)
{
    return memory_load(file_name + 1, append ? 1 : 0);
}

int memory_save_to_name(const char* file_name)
{
    return memory_save(file_name + 1);
}
