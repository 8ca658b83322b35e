// Equivalence classes of lattice conformations: the canonical NEWS string of
// a closed walk under the cube's symmetries, starting vertex and direction
// of travel, and the numbered classes kept in ".news" files.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

// Replaces s by the least string over all 24 rotations of the cube (48 with
// the mirror images when achiral), every starting letter and both
// directions; letters other than D, E, N, S, U and W are dropped first.
// False, with s only filtered, when the rotations did not come back to the
// start (after a message).
bool news_canonical_form(std::string& s, bool achiral);
// The same in a terminated buffer (the result is never longer).
bool news_canonical_form_buffer(char* buffer, size_t size, int achiral);

struct EquivalenceClass {
    int number = 0;
    int length = 0;  // of every member, set by the first
    std::vector<std::string> members;  // in insertion order
};

// Settings of the expansion.
extern int eqclass_same_limit;    // known samples in a row that end it
extern int eqclass_bfacf_steps;   // moves between samples
extern bool eqclass_achiral;

// The program-wide list, classes numbered in list order.
void eqclass_free_all();
int eqclass_class_count();
// Null outside 0 .. count - 1. Pointers stay valid until the next free.
EquivalenceClass* eqclass_class(int index);
EquivalenceClass* eqclass_append_class(int number);

// False after "!bad knot length of %d seen" when text's length differs
// from the members'.
bool eqclass_add_member(EquivalenceClass& c, const std::string& text);
bool eqclass_has_member(const EquivalenceClass& c, const std::string& text);
// One member per line, the text before the first blank; stops at a refused
// line (false). Prints the class's size either way.
bool eqclass_read_file(EquivalenceClass& c, FILE* file);
// The canonical string of the engine's knot; false after a message when
// there is none (nothing loaded, or a knot of several components).
bool eqclass_engine_string(std::string& s);
// True when a class was created for the engine's knot.
bool eqclass_locate(bool create);
void eqclass_expand(EquivalenceClass* c);
void eqclass_load(const char* directory);
void eqclass_save(const char* directory);
void eqclass_list(bool with_members);
