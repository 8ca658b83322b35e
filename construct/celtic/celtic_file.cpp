// The Celtic grid in the knot file's CELT section.
#include "construct/celtic/celtic.h"

void celtic_read_flags(CelticCell*, FILE*) {}
void celtic_write_flags(CelticCell*, FILE*) {}
