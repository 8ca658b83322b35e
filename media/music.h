// The `play` command: single notes, the demonstration, a knot's code as a
// melody and the direction of travel along the knot as notes.
#pragma once

struct Vector;

extern double note_duration;    // seconds per note of the code melody
extern int play_code_method;    // 2: "+" and "-" raise and lower the velocity
extern int bead_follow;         // the bead `play bead' steps from
extern double bead_follow_pause;
extern int last_direction_class;

// 0 to 5 for +x, +y, +z, -x, -y, -z: the largest dot product, a later axis
// only when strictly larger.
int direction_class(const Vector& v);
// The note of a class: A4, B4, C4, D4, E4, F4.
int direction_class_note(int direction);

// count is the command's argument count, as `play code LIMIT' gives it.
void play_code(int count, double limit);
void play_along(int count, double pause);
// count 1 or more sets the bead followed (2 or more also the pause); count 0
// steps once along the knot.
void play_bead_note(int bead, int count, double pause);
