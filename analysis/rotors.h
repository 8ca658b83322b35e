// Rotors: guide points that travel along a path while the link relaxes and
// drag a bead or a component with them.
#pragma once
#include "knot/vector.h"

struct Rotor {
    Rotor* next;
    Rotor* prev;
    double phase;       // 0 <= phase < 1 along the path
    double phase_step;  // per relaxation step
    double period;      // steps per circuit when made (listed only)
    int npoints;
    int attach_kind;    // ROTOR_ATTACH_ kinds
    int attach_index;
    int attached_bead;  // the bead last acted on; -1 before the first
    double colour[3];
    unsigned flags;     // ROTOR_ bits
    Vector position;    // the guide point at the current phase
    char* name;
    int group;
    Vector* points;
};

enum : unsigned {
    ROTOR_CLOSED = 1,
    ROTOR_ENABLED = 2,
    ROTOR_ON = 4,
    ROTOR_SHOWN = 8,
    ROTOR_MOVE = 0x10,
    ROTOR_PULL = 0x20,
    ROTOR_REVERSE = 0x40,
};

enum : int {
    ROTOR_ATTACH_NONE = 0,
    ROTOR_ATTACH_BEAD = 1,
    ROTOR_ATTACH_FIRST_BEAD = 2,
    ROTOR_ATTACH_LAST_BEAD = 3,
    ROTOR_ATTACH_COMPONENT = 4,
};

// Heap nodes in creation order, head and tail.
extern Rotor* rotor_list;
extern Rotor* rotor_list_tail;
extern unsigned char rotors_active;  // set by an add, cleared by init and reset
extern double rotor_guide_size;      // scale of every drawn guide marker

// One step of every rotor in list order (the relaxation step calls it).
void rotors_step();
// Acts on what the rotor drags, then advances its phase; false when the
// rotor was in a state it cannot be in and the program was reset (the list
// is gone then).
bool rotor_step(Rotor& r);
// Every rotor deleted, rotors_active cleared, the defaults restored.
void rotors_reset();
// The guide point at the rotor's phase along its path.
void rotor_update_position(Rotor& r);
// The first rotor of exactly that name; null when there is none.
Rotor* find_rotor(const char* name);
// One rotor per component of the link (NAME, or NAME and the component
// number when there are several), made with the defaults; false with no
// components.
bool add_rotors(const char* name);
void delete_rotor(Rotor* r);
// method "pull" or "move", kind "bead", "fbead", "lbead", "comp" or "open"
// (abbreviations allowed); complaints for anything else.
void set_rotor_attachment(Rotor& r, const char* method, const char* kind, int index);
// Every shown rotor: its path, the line to its bead and its guide marker.
void rotors_draw();
