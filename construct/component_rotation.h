// Turning one component about a coordinate axis: the rigid motion every
// rotation of the link goes through.
#pragma once

// Turns component c about the x, y or z axis ('0'/'X'/'x', '1'/'Y'/'y',
// '2'/'Z'/'z') through the origin (centre kind 0), its first bead (1), its
// centroid (2) or the middle of its bounding box (3); positions and
// velocities turn together. 0 for any other axis character, nothing moved.
int rotate_component(int c, char axis, int centre_kind, double degrees);
