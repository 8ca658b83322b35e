// The display extras' switches and the backdrop's scale.
#include "render/display_extras.h"

int special_mode = 0;
double backdrop_scale = 1.0;
