// Vectors, frames, matrices and planes.
#include "knot/vector.h"
