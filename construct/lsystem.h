// The L-system the lsys constructor expands into a knot (the program keeps,
// lists and writes the rules, never expands them), and the lattice walk
// files handed to the same constructor.
#pragma once

// Draws lattice walks with cylinders; set by start-up (nothing until then).
extern void (*lattice_cylinders_hook)();

// Lists the L-system on the console, or writes it to path (".qvs" added)
// as a script of `lsys' commands or as the constructor's rules file.
void lsys_write(const char* path, bool to_file, bool as_commands);
// 1 when the axiom or a rule holds '%', '&' or a backslash, or the rules
// would make a command line of over 500 characters.
int lsys_check_length();
// True when the text holds '%', '&' or a backslash.
bool lsys_bad_characters(const char* text);
// True when the next run sends the rules through the rules file: twopass
// is on, lsys_check_length holds, or a word could not travel quoted on the
// constructor's command line.
bool lsys_needs_two_pass();
// Forgets the axiom and every rule; delta 60 and alpha 90.
void lsys_reset();
