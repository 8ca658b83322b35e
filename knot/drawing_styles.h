// The drawing styles in force: state of the drawing that the knot file keeps
// and reads, so it sits below both (leaf header).
#pragma once

// The styles of knot_drawing_mode, one bit per `mode` letter.
enum DrawStyleBit : int {
    DRAW_SMOOTH_TUBES = 0x1,           // s
    DRAW_CYLINDERS = 0x2,              // c
    DRAW_MITRED_CYLINDERS = 0x4,       // V
    DRAW_LINES = 0x8,                  // l
    DRAW_BEADS = 0x10,                 // b
    DRAW_LARGE_BEADS = 0x20,           // B, drawn as b
    DRAW_POINTS = 0x40,                // p
    DRAW_FORCE_ARROWS = 0x80,          // f
    DRAW_BEAD_CHAIN = 0x100,           // t
    DRAW_STRIP_TUBES = 0x200,          // no letter
    DRAW_FOUR_D = 0x800,               // h
    DRAW_CLUSTERS = 0x2000,            // C
    DRAW_ANCHORS = 0x4000,             // a
    DRAW_EMPTY_STYLE = 0x8000,         // L
    DRAW_SLAB_PREVIEW = 0x10000,       // q
    DRAW_FACES = 0x20000,              // E
    DRAW_DIRECTION_ARROWS = 0x40000,   // A
    DRAW_FIELD_LINES = 0x80000,        // F
    DRAW_WAVE_FRONTS = 0x100000,       // w
    DRAW_END_SPHERES = 0x200000,       // k
    DRAW_TRIADS = 0x400000,            // T
    DRAW_BEAD_SPHERES = 0x800000,      // O
    DRAW_VELOCITIES = 0x1000000,       // either of these two bits
    DRAW_VELOCITIES_2 = 0x2000000,
    DRAW_EDGE_ANGLES = 0x4000000,      // u
};

// The drawing styles, one bit per `mode` letter: 0x1 smooth tubes, 0x2
// cylinders, 0x4 mitred cylinders, 0x8 lines, ... Initially 1.
extern int knot_drawing_mode;

// Set by `mcyl` and `cyl-rad`: each tube and cylinder takes its component's
// radius. Stays set until `reset` clears it.
extern int multi_valued_cylinders;
