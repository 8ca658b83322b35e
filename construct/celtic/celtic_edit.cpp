// Building and editing Celtic grids: borders, transforms, activity,
// random designs, clearing, mirroring.
#include "construct/celtic/celtic.h"

#include <cmath>
#include <iterator>
#include <numbers>

#include "runtime/random.h"
#include "runtime/strings.h"

// Facing entries may come from a file: the lookups stay in 0..3.
static void set_break(unsigned char (CelticCell::*breaks)[4], CelticCell* cell, int k, int value)
{
    // The mask also covers the caller's k, so 4 means edge 0.
    k &= 3;
    unsigned char flag = value != 0;
    (cell->*breaks)[k] = flag;
    // An edge's flag is held by both cells that share it and is written to both here, so that they
    // agree. In a generated grid, setting edge 0 of a cell also sets edge 2 of its neighbour. An
    // edge without a neighbour has just the one flag.
    if (CelticCell* n = cell->neighbours[k])
        (n->*breaks)[cell->facing[k] & 3] = flag;
}

void celtic_set_primary_break(CelticCell* cell, int k, int value)
{
    set_break(&CelticCell::primary_breaks, cell, k, value);
}

void celtic_set_secondary_break(CelticCell* cell, int k, int value)
{
    set_break(&CelticCell::secondary_breaks, cell, k, value);
}

void celtic_auto_retrace()
{
    // Edits that change activity or breaks end with this call, so with the setting off the traced
    // diagram stays as it was until one is asked for.
    if (celtic_auto_diagram)
        celtic_diagram(nullptr, nullptr);
}

// ---- transforms of every corner ----

template <class Change>
static void transform_corners(Change change)
{
    for (CelticCell* cell = celtic_cells; cell; cell = cell->next) {
        for (Vector& corner : cell->corners)
            change(corner);
        // Centre, midpoints, inner points, normal and pick tolerance all come from the corners, so
        // they must be recomputed after the fourth corner has moved, not in between.
        celtic_derive_points(cell);
    }
}

// A moved grid is no longer what its sizes would generate.
template <class Change>
static void transform_grid(Change change)
{
    transform_corners(change);
    // A grid record stores sizes and shape but no corners, so keeping the old code would lose the
    // move on saving; a mesh record stores each corner.
    celtic_grid_code = CELTIC_MESH_RECORD;
    celtic_redraw_view();
}

void celtic_rotate_grid(double degrees)
{
    // Positive degrees turn clockwise seen from +z: at 90 the point (1, 0) goes to (0, -1).
    double t = degrees * std::numbers::pi / 180, c = std::cos(t), s = std::sin(t);
    transform_grid([c, s](Vector& v) {
        // Both old values are kept because v.x is overwritten before v.y is computed from it.
        double x = v.x, y = v.y;
        v.x = x * c + y * s;
        v.y = y * c - x * s;
    });
}

void celtic_translate_grid(double dx, double dy)
{
    transform_grid([dx, dy](Vector& v) {
        v.x += dx;
        v.y += dy;
    });
}

void celtic_scale_grid(double sx, double sy, double sz)
{
    // One negative factor among sx and sy turns flat cells over, as celtic_mirror does.
    transform_grid([sx, sy, sz](Vector& v) {
        v.x *= sx;
        v.y *= sy;
        v.z *= sz;
    });
}

void celtic_sphere_project(double radius)
{
    transform_grid([radius](Vector& v) {
        // A corner at the origin has no direction to push it in and stays put. This does occur: a
        // 4 x 2 rectangular grid has a corner there.
        if (is_zero_vector(v))
            return;
        // Scaled to length 1, then to the radius: with radius 10, (3, 4, 0) becomes (6, 8, 0).
        normalize_vector(v, v);
        mult_vector(v, radius, v);
    });
}

// Corner order stays, so the cells turn over and their normals face -z.
void celtic_mirror(char axis)
{
    transform_grid([axis](Vector& v) {
        if (axis == 'x')
            v.x = -v.x;
        else if (axis == 'y')
            v.y = -v.y;
    });
    celtic_auto_retrace();
}

void celtic_dual()
{
    celtic_grid_code = CELTIC_MESH_RECORD;
}

// ---- activity and breaklines ----

void celtic_inside_outside(int inside, double rmin, double rmax, int value)
{
    for (CelticCell* cell = celtic_cells; cell; cell = cell->next) {
        // The distance is that of the cell's centre from the origin. Both limits count as outside:
        // with 2 and 6, a centre at 4 is inside and one at exactly 2 or 6 is outside. Cells that
        // do not match keep their activity.
        double r = length_vector(cell->centre);
        bool between = rmin < r && r < rmax;
        if (inside ? between : (r <= rmin || r >= rmax))
            cell->active = value != 0;
    }
    celtic_redraw_view();
    celtic_auto_retrace();
}

// Each edge between two active cells is decided from both sides; the later
// decision stands. The chosen kind excludes the other on that edge.
static void random_breaks(void (*chosen)(CelticCell*, int, int),
                          void (*other)(CelticCell*, int, int), double probability)
{
    for (CelticCell* cell = celtic_cells; cell; cell = cell->next) {
        if (!cell->active)
            continue;
        for (int k = 0; k < 4; ++k) {
            CelticCell* n = cell->neighbours[k];
            if (!n || !n->active)
                continue;
            // A success on either visit clears the other kind for good, even when the second visit
            // then drops the chosen break again.
            if (probability > rand_uniform()) {
                chosen(cell, k, 1);
                other(cell, k, 0);
            } else
                chosen(cell, k, 0);
        }
    }
}

// Keyword order picks abbreviations.
static constexpr const char* random_words[] = {"active", "secondary", "primary"};

void celtic_random(const char* word, double probability, int probability_given)
{
    // A word that matches nothing leaves k at 3, which no branch below takes, so the cells stay as
    // they are and only the redraw and retrace run.
    int k = 0, n = (int)std::size(random_words);
    while (k < n && !is_abbrev(word, random_words[k]))
        ++k;
    // Most cells should stay active but few edges be broken, hence 0.8 for activity and 0.2 for
    // either kind of break.
    if (!probability_given)
        probability = k == 0 ? 0.8 : 0.2;
    if (k == 0) {
        for (CelticCell* cell = celtic_cells; cell; cell = cell->next)
            cell->active = probability > rand_uniform();
    } else if (k == 1)
        random_breaks(celtic_set_secondary_break, celtic_set_primary_break, probability);
    else if (k == 2)
        random_breaks(celtic_set_primary_break, celtic_set_secondary_break, probability);
    celtic_redraw_view();
    celtic_auto_retrace();
}

// The bits combine with |. CLEAR_INACTIVE removes inactivity: it switches cells on.
enum : int { CLEAR_PRIMARY = 1, CLEAR_SECONDARY = 2, CLEAR_INACTIVE = 4 };

static void clear_cells(int bits)
{
    for (CelticCell* cell = celtic_cells; cell; cell = cell->next) {
        for (int k = 0; k < 4; ++k) {
            // Written straight into the cell, without the setters: the loop reaches every cell, so
            // both sides of each edge are cleared anyway.
            if (bits & CLEAR_PRIMARY)
                cell->primary_breaks[k] = 0;
            if (bits & CLEAR_SECONDARY)
                cell->secondary_breaks[k] = 0;
        }
        if (bits & CLEAR_INACTIVE)
            cell->active = 1;
    }
}

void celtic_clear_breaks(int bits)
{
    clear_cells(bits);
    celtic_redraw_view();
    celtic_auto_retrace();
}

// Keyword order picks abbreviations; the bits each word clears.
static constexpr struct {
    const char* word;
    int bits;
} clear_words[] = {
    {"all", CLEAR_PRIMARY | CLEAR_SECONDARY},
    {"secondary", CLEAR_SECONDARY},
    {"primary", CLEAR_PRIMARY},
    {"active", CLEAR_INACTIVE},
};

void celtic_clear(const char* word)
{
    // Stands when no word matches, and clears more than "all" does: "all" leaves inactive cells
    // inactive, while this also activates them.
    int bits = CLEAR_PRIMARY | CLEAR_SECONDARY | CLEAR_INACTIVE;
    for (const auto& c : clear_words)
        if (is_abbrev(word, c.word)) {
            bits = c.bits;
            break;
        }
    celtic_clear_breaks(bits);
}

void celtic_border(int columns, int rows, int width, double parameter)
{
    // On refusal the old grid is still in place and its activity must not be touched.
    if (!make_celtic_grid(columns, rows, CELTIC_RECT, parameter))
        return;
    for (CelticCell* cell = celtic_cells; cell; cell = cell->next) {
        // Cells are numbered row by row: with 12 columns, index 29 is row 2, column 5.
        int r = cell->index / columns, c = cell->index % columns;
        // Switches off the interior: 12 x 12 with width 2 loses rows and columns 2 to 9, 64 cells,
        // and keeps a ring of 80. A width of half the smaller side or more leaves every cell
        // active.
        if (width <= c && c < columns - width && width <= r && r < rows - width)
            cell->active = 0;
    }
    celtic_redraw_view();
}
