// Pieces of Lorenz trajectories as components, and the search along the
// trajectory for a stretch that nearly closes.
#pragma once
#include "analysis/lorenz_system.h"

// Where the next orbit starts (`nlorenz initial` and the Lorenz page set it).
extern Vector lorenz_state;

// Writes n points of the trajectory from state, one every skip Euler steps
// of dt, each minus the offset in force, recording the states in the ring
// buffer when there is one; the state moves on. False when a coordinate
// stopped being finite: then state and buffer are as they were and out is
// not to be used.
bool lorenz_orbit(int n, int skip, Vector& state, const LorenzParameters& p, double dt,
                  Vector* out);
// Tries trials + 1 windows of n points one after the other along the
// trajectory; the first whose ends are nearer than tolerance replaces the
// link as one open component. A failed search leaves the link as it was.
void lorenz_search(int trials, int n, int skip, Vector& state, double tolerance,
                   const LorenzParameters& p, double dt);
