// The knot memory: whole copies of the link kept under names, and the undo
// ring built on it.
#pragma once

struct Component;
struct Vector;

constexpr int KNOT_MEMORY_SLOTS = 108;
constexpr int UNDO_LEVELS = 21;

// One stored link. A slot without a name is free.
struct KnotMemorySlot {
    int nbeads;
    int ncomps;
    double time;  // seconds on memory_clock when last stored or restored
    int use;      // memory_use_counter then; 0: never used
    int internal;  // undo levels, "redo", history states and "." names: hidden by "?"
    double hincr;  // kept, not restored
    char* name;
    char* title;  // the link's name
    Vector* positions;
    double* masses;  // none unless bead masses were on
    Component* components;
};

extern int memory_use_counter;
extern int undo_index;   // the next of the undo names "undo00" .. "undo20"
extern int undo_levels;  // undo levels stored since the memory was last emptied

// The clock of slot times and of the repeated `undo`; tests replace it.
extern double (*memory_clock)();

// 1 when stored; an empty link is not stored (0, silently).
int memory_save(const char* name);
// mode 0 replaces the link, 1 appends to it; "?" and "*" list the slots and
// "~" empties the memory. 1 on success, 0 after an error.
int memory_load(const char* name, int mode);
int memory_load_replace(const char* name);
void memory_clear();
// Empties the slot of that exact name, when there is one.
void memory_free(const char* name);
// The slot of that exact name, or none.
const KnotMemorySlot* find_memory_slot(const char* name);

// Stores the next undo level when the user acted since the last one.
void undo_save();
// Restores the link of depth levels back (1: the most recent level).
int undo_levels_back(int depth);

// The file-name forms of `load` and `save`: "|NAME" or "\NAME" is the slot NAME.
bool is_memory_name(const char* file_name);
int memory_load_from_name(const char* file_name, int append);
int memory_save_to_name(const char* file_name);
