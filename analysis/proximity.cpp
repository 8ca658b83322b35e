// The proximity map's distances, its packed matrix, heat maps, cursor steps
// and files.
#include "analysis/proximity.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "knot/arena.h"
#include "knot/colour.h"
#include "knot/kernels.h"
#include "knot/vector.h"
#include "runtime/messages.h"
#include "runtime/paths.h"
#include "runtime/program.h"
#include "runtime/strings.h"
#include "runtime/util.h"

// One bit, not an index: the bit's position picks the name from map_mode_names.
int map_mode = MAP_EDGES;
const char map_mode_names[4][8] = {"edges", "beads", "lattice", "angle"};

// Upper triangle with the diagonal, packed by rows, so n beads take n(n+1)/2 values. matrix_beads
// is the n it was made for, and the two must change together.
double* distance_matrix = nullptr;
int matrix_beads = 0;
int map_bead_limit = 1500;
// The bead count for which "too many beads" was last reported, so that repeated redraws do not
// repeat the complaint; -1 for none.
int map_reported_count = -1;

double map_cldist = 20.0, map_hstart = 0, map_hrange = 258.0;
double map_band_centre = 8.0, map_band_width = 2.5, map_step_size = 0.2;
int map_steps = 9;
// This, heatmap_number and heatmap_bits describe one choice; select_heatmap sets all three
// together.
HeatColourFunction heat_colour = heat_hue;
int heatmap_number = 0;
int heatmap_bits = 1;
const HeatColourFunction heat_maps[HEATMAP_COUNT] = {heat_hue, heat_grey, heat_sinusoidal,
                                                    heat_steps, heat_band};

double map_scale = 1.0, map_angle = 0, map_xoff = 0, map_yoff = 0;
int map_on_top = 0;

unsigned char proximity_map_open = 0;
int map_window_id = 0;

unsigned char map_cursor_shown = 0;
int map_cursor_i = 0, map_cursor_j = 0;

void (*post_map_redisplay_hook)() = nullptr;

const char* map_mode_name()
{
    for (int bit = 0; bit < 4; ++bit)
        if (map_mode == 1 << bit)
            return map_mode_names[bit];
    return "";
}

// ---- distances ----

// Rings are absent in graph mode: an element is then its bead alone.
static int following(int i)
{
    return next_bead ? next_bead[i] : i;
}

static int preceding(int i)
{
    return prev_bead ? prev_bead[i] : i;
}

static Vector unit_tangent(int i)
{
    Vector t;
    sub_vector(t, beads[i], beads[preceding(i)]);
    double length = length_vector(t);
    // Beads that coincide, or a missing ring in graph mode, give the zero vector. The angle kind
    // then sees a cosine of 0 and yields the plain distance.
    if (length == 0)
        return Vector{0, 0, 0};
    return Vector{t.x / length, t.y / length, t.z / length};
}

double proximity_distance(int i, int j)
{
    switch (map_mode) {
    case MAP_EDGES: {
        // Filled by segment_distance but not needed here; only the distance is used.
        Vector e, f;
        return segment_distance(beads[i], beads[following(i)], beads[j], beads[following(j)], e,
                                f);
    }
    case MAP_BEADS:
        return distance_vector(beads[i], beads[j]);
    case MAP_LATTICE: {
        Vector d;
        // Counts steps along the lattice axes: a difference of (2, -1, 0) gives 3.
        sub_vector(d, beads[i], beads[j]);
        return std::abs(round_to_int(d.x)) + std::abs(round_to_int(d.y)) +
               std::abs(round_to_int(d.z));
    }
    case MAP_ANGLE: {
        double cosine = dot_vector(unit_tangent(i), unit_tangent(j));
        // Parallel and opposite tangents give 0, perpendicular ones the full distance between the
        // beads.
        return (1 - std::abs(cosine)) * distance_vector(beads[i], beads[j]);
    }
    default:
        return 0;
    }
}

double stored_distance(int i, int j)
{
    // Only pairs with i <= j are stored, and the distance is the same either way round.
    if (i > j)
        std::swap(i, j);
    return distance_matrix[packed_index(i, j, matrix_beads)];
}

// ---- the matrix ----

void hide_map_cursor()
{
    map_cursor_shown = 0;
    map_cursor_i = map_cursor_j = 0;
}

bool map_matrix_ready()
{
    return distance_matrix && matrix_beads == nbeads && nbeads > 3;
}

void compute_proximity_map()
{
    if (nbeads < 4)
        return;
    if (nbeads > map_bead_limit) {
        if (nbeads != map_reported_count) {
            map_reported_count = nbeads;
            print_error("!map: too many beads!");
            print_message("only allowing %d but you have %d, use `map nbeads NEWMAX' to increase "
                          "limit\n",
                          map_bead_limit, nbeads);
        }
        return;
    }
    // Called before the matrix is touched, and only once the bead count has passed both checks.
    if (post_map_redisplay_hook)
        post_map_redisplay_hook();
    int n = nbeads;
    // The memory is reused while the bead count stays the same. A new size also resets the cursor,
    // whose indices could lie outside the new matrix.
    if (n != matrix_beads || !distance_matrix) {
        std::free(distance_matrix);
        distance_matrix = static_cast<double*>(std::calloc((size_t)n * (n + 1) / 2, sizeof(double)));
        if (!distance_matrix) {
            // With the pointer null and the count 0, map_matrix_ready reports false and nothing
            // reads the matrix.
            matrix_beads = 0;
            print_error("!map: no memory for %d beads", n);
            return;
        }
        matrix_beads = n;
        hide_map_cursor();
    }
    // Single precision is what the picture and the files of the three
    // metric kinds show; the angle kind keeps its small values whole.
    bool single = map_mode != MAP_ANGLE;
    // Filled in sequence, row i from column i on. This order must agree with packed_index, through
    // which stored_distance reads.
    double* out = distance_matrix;
    for (int i = 0; i < n; ++i)
        for (int j = i; j < n; ++j) {
            double d = proximity_distance(i, j);
            *out++ = single ? (double)(float)d : d;
        }
}

void recompute_proximity_map_now()
{
    // Forgets the earlier complaint, so an explicit request reports too many beads again.
    map_reported_count = -1;
    compute_proximity_map();
}

int proximity_map_is_open()
{
    return proximity_map_open;
}

void proximity_map_recompute()
{
    if (graphics_enabled && proximity_map_open)
        compute_proximity_map();
}

void proximity_map_reset()
{
    hide_map_cursor();
}

// ---- heat maps ----

static double clamped_fraction(double d)
{
    // Without a positive cutoff every distance counts as farthest. Otherwise the fraction stops at
    // 1: with a cutoff of 20, a distance of 5 gives 0.25 and one of 30 gives 1.
    if (!(map_cldist > 0))
        return 1;
    return std::min(d / map_cldist, 1.0);
}

void heat_hue(double d, double rgb[3])
{
    double t = clamped_fraction(d);
    // Brightness falls as the hue moves on, so close pairs are bright and those at the cutoff or
    // beyond are black.
    hsv_to_rgb(t * map_hrange + map_hstart, 1, 1 - t, &rgb[0], &rgb[1], &rgb[2]);
}

void heat_grey(double d, double rgb[3])
{
    rgb[0] = rgb[1] = rgb[2] = 1 - clamped_fraction(d);
}

void heat_sinusoidal(double d, double rgb[3])
{
    double t = clamped_fraction(d);
    sinusoidal_hue_colour(t * map_hrange + map_hstart, 1, 1 - t, &rgb[0], &rgb[1], &rgb[2]);
}

void heat_steps(double d, double rgb[3])
{
    int steps = std::max(map_steps, 1);
    double q = map_step_size > 0 ? d / map_step_size : HUGE_VAL;
    // The test also comes before the conversion to int, which a huge q would overflow. With 9
    // steps of 0.2, a distance of 0.5 gives q = 2.5 and k = 2, so red 7/9 and blue 2/9; black
    // starts at 2.0.
    if (!(q < steps + 1.0)) {  // past the last step, or no step size
        rgb[0] = rgb[1] = rgb[2] = 0;
        return;
    }
    int k = (int)q;
    rgb[0] = (double)(steps - k) / steps;
    rgb[1] = 0;
    rgb[2] = (double)k / steps;
}

void heat_band(double d, double rgb[3])
{
    // Measures how far d lies from the band's centre, in band widths: with centre 8 and width 2.5,
    // a distance of 9 gives 0.4. With no width, only the exact centre is lit.
    double t = map_band_width > 0 ? std::min(std::abs(d - map_band_centre) / map_band_width, 1.0)
                                  : (d == map_band_centre ? 0.0 : 1.0);
    hsv_to_rgb(t * map_hrange + map_hstart, 1, 1 - t, &rgb[0], &rgb[1], &rgb[2]);
}

bool select_heatmap(int number)
{
    // A number out of range changes nothing.
    if (number < 0 || number >= HEATMAP_COUNT)
        return false;
    heat_colour = heat_maps[number];
    heatmap_number = number;
    heatmap_bits = 1 << number;
    return true;
}

// ---- the cursor ----

static int wrap(int k, int n)
{
    // The % of a negative number is not positive in C++, hence the second step: for n = 5, -1
    // gives -1, then 4.
    return ((k % n) + n) % n;
}

void map_step_cursor(bool up)
{
    if (!map_matrix_ready())
        return;
    int n = matrix_beads;
    int best_i = map_cursor_i, best_j = map_cursor_j;
    double best = 0;
    bool first = true;
    // The cursor's own cell is among the nine, so it stays on a strict minimum or maximum. Among
    // equal cells the first one visited wins. Indices wrap round at the edges of the map.
    for (int di = -1; di <= 1; ++di)
        for (int dj = -1; dj <= 1; ++dj) {
            int i = wrap(map_cursor_i + di, n), j = wrap(map_cursor_j + dj, n);
            double d = stored_distance(i, j);
            if (first || (up ? d > best : d < best)) {
                best = d;
                best_i = i;
                best_j = j;
                first = false;
            }
        }
    map_cursor_i = best_i;
    map_cursor_j = best_j;
}

// ---- files ----

// The matrix for the current link, computed first when it was made for
// another bead count; false after "nothing to output".
static bool matrix_for_output()
{
    // Only a change in the bead count triggers this. The writers take from the matrix just its
    // size and compute each distance afresh from the beads.
    if (!map_matrix_ready() && nbeads > 3)
        compute_proximity_map();
    if (map_matrix_ready())
        return true;
    print_error("!nothing to output!");
    return false;
}

// The file of a map output for the current link, or none (said why, or
// quietly when it cannot be opened: the path search says so itself).
static FILE* open_map_file(const char* name, int count, const char* suffix, char* path,
                           size_t size)
{
    if (!matrix_for_output())
        return nullptr;
    // The name defaults to "proxmap". The caller's buffer ends up with the suffixed name, which
    // its closing message prints.
    std::snprintf(path, size, "%s", count < 1 || !name || !*name ? "proxmap" : name);
    add_suffix(suffix, path, size);
    FILE* file = nullptr;
    return open_in_path(path, "wb", &file) ? file : nullptr;
}

static unsigned char channel_byte(double c)
{
    // Rounded and then held to 0..255, so a colour slightly outside 0..1 cannot wrap round in the
    // byte.
    return (unsigned char)std::clamp(round_to_int(255 * c), 0, 255);
}

void write_map_image(const char* name, int count)
{
    char path[1024];
    FILE* file = open_map_file(name, count, ".ppm", path, sizeof path);
    if (!file)
        return;
    int n = matrix_beads;
    std::fprintf(file, "P6\n%d %d\n255\n", n, n);
    unsigned char* row = static_cast<unsigned char*>(std::malloc((size_t)n * 3));
    // The image format stores the top row first, so the last bead's row is written first and bead
    // 0 ends up at the bottom left.
    for (int r = n - 1; row && r >= 0; --r) {
        for (int c = 0; c < n; ++c) {
            double rgb[3];
            heat_colour(proximity_distance(r, c), rgb);
            for (int k = 0; k < 3; ++k)
                row[3 * c + k] = channel_byte(rgb[k]);
        }
        std::fwrite(row, 3, (size_t)n, file);
    }
    std::free(row);
    close_file(file);
    print_message("Proximity map image of size %d by %d written to file `%s'\n", n, n, path);
}

void write_map_csv(const char* name, int count)
{
    char path[1024];
    FILE* file = open_map_file(name, count, ".csv", path, sizeof path);
    if (!file)
        return;
    // Prints the first word of the message that is completed after the file is closed, which is
    // why that text starts with a space.
    switch (map_mode) {
    case MAP_LATTICE: print_message("lattice"); break;
    case MAP_BEADS: print_message("bead"); break;
    case MAP_EDGES: print_message("edge"); break;
    }
    int n = matrix_beads;
    for (int i = 0; i < n; ++i) {
        // Writes the full square, both halves of the symmetric map, with a comma before each value
        // but the first in a row.
        for (int j = 0; j < n; ++j)
            std::fprintf(file, j ? ", %f" : "%f", proximity_distance(i, j));
        std::fputc('\n', file);
    }
    close_file(file);
    print_message(" proximity map written to file `%s'\n", path);
}
