// Classic gradient noise over a permutation table of variable size, and the
// four-octave 3-D texture built from it.
#include "render/noise.h"

#include <cmath>
#include <cstdlib>

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include "runtime/messages.h"
#include "runtime/program.h"

// ---- the generator: an additive feedback generator of degree 31 ----

static constexpr int RANDOM_DEGREE = 31;
// Each new word is the sum of the words 3 and 31 steps back; this is the distance kept between the
// two table positions.
static constexpr int RANDOM_SEPARATION = 3;

// Fills the table with a multiplicative generator, then discards 310 results of the additive one
// to mix the words. Seed 0 becomes 1, since a zero word would make all the later ones zero. Seed 1
// continues with 16807.
void noise_random_seed(NoiseRandom& r, uint32_t seed)
{
    int32_t word = seed ? (int32_t)seed : 1;
    r.table[0] = word;
    for (int i = 1; i < RANDOM_DEGREE; ++i) {
        // 16807 * word mod (2^31 - 1), without overflow
        long hi = word / 127773, lo = word % 127773;
        word = (int32_t)(16807 * lo - 2836 * hi);
        if (word < 0)
            word += 2147483647;
        r.table[i] = word;
    }
    r.front = RANDOM_SEPARATION;
    r.rear = 0;
    for (int i = 0; i < 10 * RANDOM_DEGREE; ++i)
        noise_random_next(r);
}

int32_t noise_random_next(NoiseRandom& r)
{
    // Unsigned addition wraps, where signed overflow would be undefined. The shift drops the
    // lowest bit and leaves 0 to 2^31 - 1, so the remainders taken by the callers are not
    // negative.
    uint32_t value = (uint32_t)r.table[r.front] + (uint32_t)r.table[r.rear];
    r.table[r.front] = (int32_t)value;
    if (++r.front >= RANDOM_DEGREE)
        r.front = 0;
    if (++r.rear >= RANDOM_DEGREE)
        r.rear = 0;
    return (int32_t)(value >> 1);
}

// ---- the noise tables ----

static int table_size = NOISE_MAX_TABLE;  // B
static int table_mask = NOISE_MAX_TABLE - 1;
static bool needs_setup = true;
// Holds the table twice plus two entries, so a permutation value plus a lattice index, at most 2B
// - 2, needs no masking.
static int permutation[2 * NOISE_MAX_TABLE + 2];
static double gradients[2 * NOISE_MAX_TABLE + 2][3];

// Only marks the tables stale; noise3 rebuilds them on its next call. A refused value keeps the
// old size. The frequency is also the period after which the noise repeats.
void set_noise_frequency(int frequency)
{
    if (frequency < 2 || frequency > NOISE_MAX_TABLE || (frequency & (frequency - 1)))
        return;  // the mask below is a modulo only for powers of two
    table_size = frequency;
    table_mask = frequency - 1;
    needs_setup = true;
}

static double random_gradient_value(NoiseRandom& r)
{
    int b = table_size;
    // With b = 4 the remainder is 0 to 7, which maps to -1 up to 0.75 in steps of 0.25.
    return (double)(noise_random_next(r) % (b + b) - b) / b;
}

// The fixed seed gives the same tables for the same size on each run. Adding, dropping or moving a
// draw shifts the rest of the sequence and changes the noise.
void noise_init()
{
    NoiseRandom r;
    noise_random_seed(r, 30757);
    int b = table_size;
    for (int i = 0; i < b; ++i) {
        permutation[i] = i;
        // The one- and two-dimensional gradients are drawn and dropped, so
        // that the three-dimensional ones take their usual place in the sequence.
        for (int k = 0; k < 3; ++k)
            random_gradient_value(r);
        double* g = gradients[i];
        for (int k = 0; k < 3; ++k)
            g[k] = random_gradient_value(r);
        double length = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
        // Three zero draws have no length to divide by, so that gradient stays zero.
        if (length > 0)
            for (int k = 0; k < 3; ++k)
                g[k] /= length;
    }
    for (int i = b - 1; i > 0; --i) {
        int k = noise_random_next(r) % b;
        int kept = permutation[i];
        permutation[i] = permutation[k];
        permutation[k] = kept;
    }
    // The last two rounds read entries b and b + 1, which the first two rounds have written.
    for (int i = 0; i < b + 2; ++i) {
        permutation[b + i] = permutation[i];
        for (int k = 0; k < 3; ++k)
            gradients[b + i][k] = gradients[i][k];
    }
    needs_setup = false;
}

namespace {
struct LatticeCell {
    int low, high;      // the cell's two lattice indices
    double from_low;    // offset of the point from the lower corner
    double from_high;   // and from the upper one (negative)
};
}  // namespace

static LatticeCell lattice_cell(double c)
{
    double t = c + 4096;  // keeps the truncation a floor for points above -4096
    LatticeCell cell;
    // For c = -0.25 and a table of 4, t is 4095.75: low is 4095 & 3 = 3, high wraps to 0, and the
    // offsets are 0.75 and -0.25.
    cell.low = ((int)t) & table_mask;
    cell.high = (cell.low + 1) & table_mask;
    cell.from_low = t - (int)t;
    cell.from_high = cell.from_low - 1;
    return cell;
}

// Rises from 0 to 1 with zero slope at both ends, so neighbouring cells join without a crease.
static double s_curve(double t)
{
    return t * t * (3 - 2 * t);
}

static double lerp(double t, double a, double b)
{
    return a + t * (b - a);
}

static double corner(int index, double rx, double ry, double rz)
{
    const double* q = gradients[index];
    return rx * q[0] + ry * q[1] + rz * q[2];
}

// Hashes the cell's eight corners through the permutation, takes the dot product of each corner's
// gradient with the offset from it, and blends along x, then y, then z. On a lattice point the
// result is 0.
double noise3(const Vector& point)
{
    if (needs_setup)
        noise_init();
    LatticeCell x = lattice_cell(point.x), y = lattice_cell(point.y), z = lattice_cell(point.z);
    int i = permutation[x.low], j = permutation[x.high];
    int b00 = permutation[i + y.low], b10 = permutation[j + y.low];
    int b01 = permutation[i + y.high], b11 = permutation[j + y.high];
    double sx = s_curve(x.from_low), sy = s_curve(y.from_low), sz = s_curve(z.from_low);

    double a = lerp(sx, corner(b00 + z.low, x.from_low, y.from_low, z.from_low),
                    corner(b10 + z.low, x.from_high, y.from_low, z.from_low));
    double b = lerp(sx, corner(b01 + z.low, x.from_low, y.from_high, z.from_low),
                    corner(b11 + z.low, x.from_high, y.from_high, z.from_low));
    double near = lerp(sy, a, b);
    a = lerp(sx, corner(b00 + z.high, x.from_low, y.from_low, z.from_high),
             corner(b10 + z.high, x.from_high, y.from_low, z.from_high));
    b = lerp(sx, corner(b01 + z.high, x.from_low, y.from_high, z.from_high),
             corner(b11 + z.high, x.from_high, y.from_high, z.from_high));
    double far = lerp(sy, a, b);
    return lerp(sz, near, far);
}

// ---- the texture ----

unsigned char* make_3d_noise_texture()
{
    constexpr int n = NOISE_TEXTURE_SIZE;
    auto* pixels = (unsigned char*)malloc((size_t)n * n * n * 4);
    if (!pixels)
        return nullptr;
    int frequency = 4;
    double amplitude = 0.5;
    for (int octave = 0; octave < 4; ++octave, frequency *= 2, amplitude *= 0.5) {
        // The table size equals the number of lattice cells across the texture, so each octave
        // meets itself at the edges and tiles under GL_REPEAT.
        set_noise_frequency(frequency);
        // Steps of F/64 are exact binary fractions: the sums land on the lattice.
        double step = (double)frequency / n;
        // Each octave fills one byte of the four-byte texels, starting at its own number.
        unsigned char* texel = pixels + octave;
        Vector at{0, 0, 0};
        for (int i = 0; i < n; ++i, at.x += step) {
            at.y = 0;
            for (int j = 0; j < n; ++j, at.y += step) {
                at.z = 0;
                // A noise of 0 is stored as 64, 32, 16 and 8 in the four octaves. Gradients no
                // longer than 1 keep noise3 within -1 to 1, so the byte cannot overflow.
                for (int k = 0; k < n; ++k, at.z += step, texel += 4)
                    *texel = (unsigned char)(int)((noise3(at) + 1) * amplitude * 128);
            }
        }
    }
    return pixels;
}

// Makes the pixels the bound 3-D texture's image and frees them.
static void upload_noise_texture(unsigned char* pixels)
{
    constexpr int n = NOISE_TEXTURE_SIZE;
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The default filter here needs mipmaps, and only level 0 is loaded, so without this line the
    // texture would be incomplete.
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA8, n, n, n, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // glTexImage3D has copied the pixels by now.
    free(pixels);
}

// Returns 0 without graphics or memory. Otherwise the texture is left bound, and deleting the name
// is up to the caller.
unsigned int make_noise_texture()
{
    if (!graphics_up())
        return 0;
    unsigned char* pixels = make_3d_noise_texture();
    if (!pixels) {
        print_error("!cannot allocate the noise texture");
        return 0;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_3D, name);
    upload_noise_texture(pixels);
    return name;
}
