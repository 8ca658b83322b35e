// The four-dimensional view's values, with their start values.
#include "construct/fourd/spin_values.h"

// The start values agree with each other: angles are zero in both units, and a band of 90 around
// latitude 0 hides nothing.
int rotation_planes[3][2] = {
    {AXIS_MASK_X, AXIS_MASK_W},
    {AXIS_MASK_Y, AXIS_MASK_Z},
    {AXIS_MASK_Z, AXIS_MASK_W},
};
double spin_angles[3] = {0, 0, 0};
double spin_angle_degrees[3] = {0, 0, 0};
int four_d_projection_mode[2] = {1, 1};
int four_d_flags = 1;

double spin_increments[3] = {0, 0, 0};
int spin_run = 0;
int spin_update = 2;
double spin_latitude_centre = 0;
double spin_latitude_range = 90;
