// Turning one component about a coordinate axis, and the per-axis senses
// that decide which way a positive angle turns.
#pragma once

// Where the axis of a component turn passes through.
enum RotationCentre : int {
    ROTATE_ABOUT_ORIGIN = 0,
    ROTATE_ABOUT_FIRST_BEAD = 1,
    ROTATE_ABOUT_CENTROID = 2,
    ROTATE_ABOUT_BOX_MIDDLE = 3,
};

// Turns the component's beads and their velocities by the angle in degrees
// about the axis '0'/'x'/'X', '1'/'y'/'Y' or '2'/'z'/'Z' through the centre,
// after saving one undo level. 1 when turned; 0, nothing moved, for any
// other axis character or a component that does not exist.
int rotate_component(int component, char axis, int centre, double degrees);
// The same without the undo level, for constructions that turn the
// components they are building.
int turn_component(int component, char axis, int centre, double degrees);
// 'R' or 'L' for axis 0, 1 or 2.
char rotation_sense_letter(int axis);
// Every axis back to 'R', announced as `rotsense reset` announces it.
void reset_rotation_senses();
