// The word of optional display extras drawn around the link.
#include "render/specials.h"

uint32_t special_mode = 0;
