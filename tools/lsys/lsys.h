// QV-cons-lsys: expands a Lindenmayer system and walks its word with a
// turtle, or reads a lattice step line, and has the program load the beads
// as a text knot file. Every exit is a returned status, so tests, the
// benchmark and the fuzzer call it in-process.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "construct/lsystem_guard.h"
#include "knot/vector.h"

inline constexpr int lsys_fatal_status = 1;
// The longest word a generation may reach.
inline constexpr long long lsys_symbol_limit = 10000000;
// Symbols written over all generations; past it a system that grows too
// slowly (or not at all) to reach the limit is stopped.
inline constexpr long long lsys_work_limit = 1000000000;
// A component whose last bead is this close to its first is closed.
inline constexpr double lsys_closing_distance = 1e-6;
// The program holds this many beads and components without an `allocate`.
inline constexpr long long lsys_bead_room = 5000;
inline constexpr long long lsys_component_room = 1000;

// The form words after the base name and the pass.
enum LsysForm {
    lsys_form_lattice = lsystem_form_lattice,
    lsys_form_unsupported = lsystem_form_anewsud,
};
// Bits of the flag word of the L-system form.
inline constexpr int lsys_flag_two_pass = lsystem_flag_two_pass;
inline constexpr int lsys_flag_debug = lsystem_flag_debug;

struct LsysRules {
    std::string axiom;
    std::string rule[256];
    bool has_rule[256] = {};
};

struct LsysComponent {
    long long first;  // index into LsysLink::beads
    long long count;
    bool closed;
};

struct LsysLink {
    std::vector<Vector> beads;
    std::vector<LsysComponent> components;
};

// Program entry: argv[1] base name, argv[2] pass, then the form words.
// Writes protocol lines to the output; 0 or lsys_fatal_status.
int lsys_main(int argc, char** argv);
// Where the protocol lines go; null puts them back on standard output.
void set_lsys_output(FILE* out);

// The two lines that end a failed run; gives lsys_fatal_status.
int lsys_fatal(const char* text);

// Adds the production LHS -> rule; false for a left-hand side that is not
// one printable character from '!' to '~'.
bool lsys_add_rule(LsysRules& rules, std::string_view lhs, std::string_view rule);
// The rules file the program writes: the axiom line, then one "C RULE" line
// per production. False with the reason in error.
bool lsys_read_rules(FILE* file, LsysRules& rules, std::string& error);

// Rewrites the axiom `generations` times into word; lengths (when given)
// receives the length of every generation made, the axiom's first. False
// with the reason in error when a word would pass lsys_symbol_limit.
bool lsys_expand(const LsysRules& rules, long long generations, std::string& word,
                 std::string& error, std::vector<long long>* lengths = nullptr);

// The turtle's walk along word, angles in degrees, into link (emptied first).
void lsys_walk(std::string_view word, double delta, double alpha, LsysLink& link);

// A lattice step line: lower-case letters jump between components' first
// beads, upper-case letters are unit steps. False with the reason in error.
bool lsys_read_lattice_steps(std::string_view line, LsysLink& link, std::string& error);
bool lsys_read_lattice_file(FILE* file, LsysLink& link, std::string& error);

// Beads since the last component's end become a component: closed when the
// last returns to the first (that bead dropped), dropped under 2 beads.
void lsys_end_component(LsysLink& link, long long first);

// The text knot file: "% open" or "% closed" before each component's
// coordinate lines. False when it cannot be written.
bool lsys_write_link(const char* name, const LsysLink& link);
