// Vectors, frames, matrices and planes.
#pragma once

struct Vector {
    double x, y, z;
};
