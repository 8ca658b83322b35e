// The program's one pseudo-random generator (Park and Miller's minimal standard).
#pragma once
#include <cstdint>


extern int32_t rand_state;  // 1 .. 2147483646

double rand_uniform();                 // strictly between 0 and 1
int32_t rand_next();
double rand_real(double a, double b);  // a + u (b - a)
int rand_integer(int a, int b);        // truncated toward zero: a .. b-1 for 0 <= a < b
// Uniform over low .. high inclusive (floor, so negative bounds are drawn
// too); equals rand_integer(low, high + 1) for non-negative ranges.
int rand_integer_inclusive(int low, int high);
double rand_gaussian();
double rand_normal(double mean, double deviation);
void set_rand_state(int32_t value);
void sRand(int n);
void set_sRand(int trace);
