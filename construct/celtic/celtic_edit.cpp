// Building and editing Celtic grids: borders, transforms, activity,
// random designs, clearing, mirroring.
#include "construct/celtic/celtic.h"

void celtic_set_primary_break(CelticCell*, int, int) {}
void celtic_set_secondary_break(CelticCell*, int, int) {}
void celtic_rotate_grid(double) {}
void celtic_translate_grid(double, double) {}
void celtic_scale_grid(double, double, double) {}
void celtic_sphere_project(double) {}
void celtic_inside_outside(int, double, double, int) {}
void celtic_random(const char*, double, int) {}
void celtic_clear(const char*) {}
void celtic_clear_breaks(int) {}
void celtic_mirror(char) {}
void celtic_dual() {}
void celtic_border(int, int, int, double) {}
void celtic_auto_retrace() {}
