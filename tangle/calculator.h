// The tangle calculator: a stack machine of one-character operators that
// builds tangles and closes them into the link.
#pragma once

struct Tangle;

extern int tangle_sense;    // 1 math, 2 biology (elementary tangles mirrored)
extern int tangle_padding;  // sums pad the shorter side
extern int calc_display_active;
extern int implicit_closure_due;

// Template letters: the holder count of the installed or loadable template
// of that letter, or -1 when there is none; the placing of the top tangles
// into it; the listing of the installed ones. Null until templates exist.
extern int (*tangle_template_holders_hook)(int letter);
extern void (*put_tangles_in_template_hook)(int letter);
extern void (*tangle_template_list_hook)();

// Runs a calculator string with the implicit numerator closure; 1 when the
// link was replaced. The flag is the construct code's and is not read.
int tangle_calc_run(const char* expression, int flag);
void tangle_calc_apply(int c);
// Applies every character with messages silenced; no implicit closure.
void tangle_calc_run_quiet(const char* expression);
void tangle_calc_load_parameters();
void tangle_make_integer(int n);
void tangle_make_fraction(int p, int q);
void tangle_make_random();
void tangle_make_elementary(int c, int kind);
Tangle* tangle_make_basic(int kind);
void tangle_twist_right(Tangle* t);
void tangle_twist_bottom(int c, Tangle* t);
void tangle_mirror_z(Tangle* t);
void tangle_reflect_diagonal(Tangle* t);
void tangle_add(Tangle* a, Tangle* b);
void tangle_close_numerator(Tangle* t);
void tangle_combine_stack();
void tangle_cube();
// The listing: top first, then the numbers of the top and bottom tangles
// (left out for an empty stack).
void tangle_stack_print();
