// The drawing styles in force.
#include "knot/drawing_styles.h"

int knot_drawing_mode = 1;
int multi_valued_cylinders = 0;
