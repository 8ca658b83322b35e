// Tracing the strands of a Celtic grid and copying them into the link.
#include "construct/celtic/celtic.h"

void celtic_new_path() {}
int celtic_start_path(int) { return 0; }
int celtic_path_step() { return 0; }
int celtic_diagram(int*, int*) { return 0; }
void celtic_assign_crossings() {}
int celtic_path_size(CelticPath*, void (*)(const Vector&)) { return 0; }
void celtic_copy_to_link(int) {}
void celtic_print_path(CelticPath*) {}
