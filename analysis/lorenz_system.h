// The Lorenz system: its parameters, shared by the orbits the constructor
// lays and the field lines drawn through it, and its Euler step.
#pragma once
#include "knot/vector.h"

struct LorenzParameters {
    double sigma, r, b;
};

// The one set in force (10, 28, 2.666666666 at start); `nlorenz par' sets it.
extern LorenzParameters lorenz_parameters;

// One explicit Euler step of length dt, every new coordinate from the old
// (x, y, z) at once.
void lorenz_euler_step(Vector& state, double dt, const LorenzParameters& p = lorenz_parameters);
