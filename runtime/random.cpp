// Park and Miller's minimal standard generator, stepped with Schrage's
// method so that no product leaves 32-bit signed arithmetic.
#include "runtime/random.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

#include "runtime/command_words.h"
#include "runtime/messages.h"

int32_t rand_state = 1;

static constexpr int32_t schrage_a = 16807;
static constexpr int32_t schrage_m = 2147483647;
static constexpr int32_t schrage_q = schrage_m / schrage_a;  // 127773
static constexpr int32_t schrage_r = schrage_m % schrage_a;  // 2836

static bool gaussian_cached = false;
static double gaussian_cache = 0.0;
static int rand_trace = 0;

static int32_t rand_step()
{
    int32_t hi = rand_state / schrage_q;
    int32_t lo = rand_state % schrage_q;
    int32_t t = schrage_a * lo - schrage_r * hi;
    rand_state = t > 0 ? t : t + schrage_m;
    return rand_state;
}

double rand_uniform()
{
    return (double)rand_step() / (double)schrage_m;
}

int32_t rand_next()
{
    return rand_step();
}

double rand_real(double a, double b)
{
    return a + rand_uniform() * (b - a);
}

int rand_integer(int a, int b)
{
    return (int)(a + rand_uniform() * ((double)b - (double)a));
}

int rand_integer_inclusive(int low, int high)
{
    // The offset is floored on its own and added in 64 bits: adding a large
    // bound first could round a draw just below high + 1 up to it.
    int64_t span = (int64_t)high + 1 - low;
    int64_t offset = (int64_t)std::floor(rand_uniform() * (double)span);
    return (int)(low + offset);
}

double rand_gaussian()
{
    if (gaussian_cached) {
        gaussian_cached = false;
        return gaussian_cache;
    }
    double x, y, s;
    do {
        x = 2.0 * rand_uniform() - 1.0;
        y = 2.0 * rand_uniform() - 1.0;
        s = x * x + y * y;
    } while (s >= 1.0 || s == 0.0);  // 0 cannot occur with m odd; log stays finite
    double f = std::sqrt(-2.0 * std::log(s) / s);
    gaussian_cache = x * f;
    gaussian_cached = true;
    return y * f;
}

double rand_normal(double mean, double deviation)
{
    return mean + deviation * rand_gaussian();
}

void set_rand_state(int32_t value)
{
    rand_state = value;
    gaussian_cached = false;
}

void sRand(int n)
{
    // s = |n| + 2 is kept when it is a sound state (1 .. m-1); otherwise it
    // becomes 1 + (s - 1) mod (m - 1), so |n| of 2147483645 or more (INT_MIN
    // too) lands on states 1 to 4 instead of the fixed point m.
    int64_t s = std::llabs((long long)n) + 2;
    rand_state = (int32_t)(1 + (s - 1) % (schrage_m - 1));
    gaussian_cached = false;
    for (int i = 0; i < 51; i++)
        rand_step();
    if (rand_trace) {
        int32_t shown[6];
        for (int32_t& v : shown)
            v = rand_step();
        print_message("sRand: %d %d %d %d %d %d\n", shown[0], shown[1], shown[2], shown[3],
                      shown[4], shown[5]);
    }
}

void set_sRand(int trace)
{
    rand_trace = trace;
    uint32_t now = (uint32_t)(uint64_t)time(nullptr);
    int32_t pid = (int32_t)getpid();
    int32_t shifted = (int32_t)((uint32_t)pid << 16);
    int32_t seed = (int32_t)(now ^ (uint32_t)shifted);
    if (rand_trace) {
        print_message("set_sRand: time = 0x%x, pid = 0x%x (%d) --> 0x%x (%d), ", now,
                      (unsigned)pid, pid, (unsigned)shifted, shifted);
        print_message("seed = 0x%x (%d)\n", (unsigned)seed, seed);
    }
    sRand(seed);
}

void cmd_seed(CommandWords& w)
{
    sRand(w.ints[0]);
}
