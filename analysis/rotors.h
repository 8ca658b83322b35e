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
    int attach_kind;    // 0 none, 1 bead, 2 first bead, 3 last bead, 4 component
    int attach_index;
    int attached_bead;  // the bead last acted on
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

extern Rotor* rotor_list;
extern Rotor* rotor_list_tail;
extern unsigned char rotors_active;
extern double rotor_guide_size;

void rotors_step();
void rotors_reset();
void rotor_update_position(Rotor& r);
