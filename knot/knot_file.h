// The sectioned binary knot file: recognising it, its section loop and its
// writer sequence. The load and save commands wrap these.
#pragma once
#include <cstdio>

enum class KnotFileKind {
    knot_file,      // the header was read; the file stands at the first section
    lattice_steps,  // a lattice step string; the file is rewound
    text,           // any other file, read as a text format; the file is rewound
    unreadable,     // too short for a header (the message has been printed)
};

// What a file brought besides its components, for the loader's follow-ups.
struct KnotFileExtras {
    bool has_fraction = false;
    int fraction_p = 0, fraction_q = 0;
    bool had_twists = false;
    bool had_holders = false;
};

KnotFileKind recognise_knot_file(FILE* file, const char* name);
// The section loop after the header: 1 when it reached "endf".
int read_knot_file_sections(FILE* file, KnotFileExtras* extras);
// The header, every section in the writer's order, and "endf"; 1 on success.
// The format picks the location section (0 LOCF, 1 LOCS, 2 LOCC, 4 LOCI,
// 14 LOCD, 21 CUBE).
int write_knot_file(FILE* file, int save_format);
