// The scenery's display scale.
#include "render/scenery_scale.h"

double scenery_display_scale = 1;
