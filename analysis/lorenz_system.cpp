// The Lorenz system's parameters and its Euler step.
#include "analysis/lorenz_system.h"

LorenzParameters lorenz_parameters = {10, 28, 2.666666666};

void lorenz_euler_step(Vector& s, double dt, const LorenzParameters& p)
{
    double x = s.x, y = s.y, z = s.z;
    s.x = x + dt * p.sigma * (y - x);
    s.y = y + dt * (x * (p.r - z) - y);
    s.z = z + dt * (x * y - p.b * z);
}
