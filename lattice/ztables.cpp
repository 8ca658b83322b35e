// The built-in z table by knot type and length, its lookup, and the
// screened-Coulomb energy the moves' energy test uses.
#include "lattice/ztables.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lattice/clk_lattice.h"

// Finds the z of a knot type at a given length, and computes the screened-Coulomb energy of
// lattice polygons. A lookup turns the length into a row and the name into a column of z_table, so
// both lists must keep the table's order. The energies are sums of coulomb_pair_term with ring
// neighbours left out; coulomb_site_energy leaves that choice to its caller. The three parameters
// are globals read at each term, so sums from before and after a change to them cannot be
// compared.
const int z_table_lengths[Z_TABLE_LENGTHS] = {56,  60,  65,  70,  75,  80,  85,  90,  95,  100, 105,
                                              110, 115, 120, 124, 125, 130, 135, 140, 145, 150, 155,
                                              160, 165, 170, 175, 180, 185, 190, 195, 200, 300};

// clang-format off
const char* const z_table_types[Z_TABLE_TYPES] = {
    "0_1", "3_1", "4_1", "5_1", "5_2", "6_1", "6_2", "6_3",
    "7_1", "7_2", "7_3", "7_4", "7_5", "7_6", "7_7",
    "8_1", "8_2", "8_3", "8_4", "8_5", "8_6", "8_7", "8_8", "8_9", "8_10", "8_11",
    "8_12", "8_13", "8_14", "8_15", "8_16", "8_17", "8_18", "8_19", "8_20", "8_21",
    "9_1", "9_2", "9_3", "9_4", "9_5", "9_6", "9_7", "9_8", "9_9", "9_10",
    "9_11", "9_12", "9_13", "9_14", "9_15", "9_16", "9_17", "9_18", "9_19", "9_20",
    "9_21", "9_22", "9_23", "9_24", "9_25", "9_26", "9_27", "9_28", "9_29", "9_30",
    "9_31", "9_32", "9_33", "9_34", "9_35", "9_36", "9_37", "9_38", "9_39", "9_40",
    "9_41", "9_42", "9_43", "9_44", "9_45", "9_46", "9_47", "9_48", "9_49",
    "6c_1", "6c_2", "7c_1", "8c_1", "8c_2", "8c_3", "8c_4", "8c_5",
};
// clang-format on

// The z at which plain BFACF's mean length equals the row's length, made by
// tools/ztable around thirteen reference entries it keeps as they are.
// 108.0: not known.
#include "lattice/ztables.inc"

static int length_row(int length)
{
    // Only exact lengths match, with no interpolation: 124 has its own row, 62 gives -1.
    for (int i = 0; i < Z_TABLE_LENGTHS; ++i)
        if (z_table_lengths[i] == length)
            return i;
    return -1;
}

static int type_column(const char* name)
{
    size_t n = strlen(name);
    if (n >= 6)
        return -1;
    char base[8];
    memcpy(base, name, n + 1);
    // One trailing s is dropped, so "3_1s" finds the column of "3_1". The length test above leaves
    // at most five characters and the terminator, which fit in base.
    if (n > 0 && base[n - 1] == 's')
        base[n - 1] = '\0';
    for (int t = 0; t < Z_TABLE_TYPES; ++t)
        if (strcmp(base, z_table_types[t]) == 0)  // exact: type names are case-sensitive
            return t;
    return -1;
}

bool z_value_lookup(int length, const char* name, double* z)
{
    int column = type_column(name);
    int row = length_row(length);
    if (column < 0 || row < 0)
        return false;
    double v = z_table[row][column];
    if (v > 1)
        return false;
    *z = v;
    return true;
}

char* z_lengths_for_knot(const char* name)
{
    std::string text;
    double z = 0;
    for (int length : z_table_lengths)
        if (z_value_lookup(length, name, &z))
            text += std::to_string(length) + " ";
    // The text is copied because the string dies on return; strdup memory is released with free,
    // not delete.
    return strdup(text.c_str());
}

// ---- screened Coulomb ----

double coulomb_A = 0.01, coulomb_kappa = 0.32, coulomb_nu = -0.26;

void set_coulomb_A(double value)
{
    coulomb_A = value;
}

void set_coulomb_kappa(double value)
{
    coulomb_kappa = value;
}

void set_coulomb_nu(double value)
{
    coulomb_nu = value;
}

void coulomb_parameters_text(char* buffer, size_t size)
{
    snprintf(buffer, size, "A = %f, kappa = %f, nu = %f", coulomb_A, coulomb_kappa, coulomb_nu);
}

double coulomb_pair_term(int d)
{
    // d must not be 0, as it divides; the callers here skip coinciding vertices. With the default
    // parameters d = 1 gives 0.0073 - 0.26 = -0.2527 and d = 2 gives 0.0026.
    double term = coulomb_A * std::exp(-coulomb_kappa * d) / d;
    return d == 1 ? term + coulomb_nu : term;
}

static int taxicab(const IntVector& a, const IntVector& b)
{
    return std::abs(a.x - b.x) + std::abs(a.y - b.y) + std::abs(a.z - b.z);
}

double screened_coulomb_energy(const IntVector* points, int count)
{
    if (count < 2)
        return 0;
    double energy = 0;
    // Starting at i + 2 skips the next vertex, and the test inside skips the closing pair of first
    // and last. A unit square is left with its two diagonals, each at distance 2.
    for (int i = 0; i < count; ++i)
        for (int k = i + 2; k < count; ++k) {
            if (i == 0 && k == count - 1)
                continue;
            int d = taxicab(points[i], points[k]);
            if (d > 0)
                energy += coulomb_pair_term(d);
        }
    return energy;
}

double clk_coulomb_energy(const LatticeKnot* clk)
{
    if (!clk)
        return 0;
    double energy = 0;
    for (const LatticeComponent* c1 = clk->first; c1; c1 = c1->next) {
        const LatticeEdge* e1 = c1->first;
        for (int i = 0; i < c1->nedges; ++i, e1 = e1->next)
            for (const LatticeComponent* c2 = c1; c2; c2 = c2->next) {
                // Within its own component e1 meets only the edges after it, and other components
                // are taken from c1 onward, so each pair counts once. In a ring of 5 with i = 1, 5
                // - 1 - 1 = 3 edges remain.
                const LatticeEdge* e2 = c2 == c1 ? e1->next : c2->first;
                int count = c2 == c1 ? c1->nedges - i - 1 : c2->nedges;
                for (int k = 0; k < count; ++k, e2 = e2->next) {
                    // The links show neighbours even across the ring's seam, where the last edge
                    // meets the first.
                    if (e2 == e1->next || e2->next == e1)
                        continue;  // ring neighbours
                    int d = taxicab(e1->start, e2->start);
                    if (d > 0)
                        energy += coulomb_pair_term(d);
                }
            }
    }
    return energy;
}

void coulomb_energy_report(const LatticeKnot* clk, char* buffer, size_t size)
{
    if (size > 0)
        buffer[0] = '\0';
    if (!clk || !clk->first)
        return;
    const LatticeComponent* comp = clk->first;
    // Room for at least one point is requested, since malloc of 0 bytes may return null and would
    // look like a failure.
    IntVector* points = (IntVector*)malloc(sizeof(IntVector) * (comp->nedges > 0 ? comp->nedges : 1));
    if (!points)
        return;
    const LatticeEdge* e = comp->first;
    for (int k = 0; k < comp->nedges; ++k, e = e->next)
        points[k] = e->start;
    double energy = screened_coulomb_energy(points, comp->nedges);
    free(points);
    snprintf(buffer, size, "A = %f, kappa = %f, nu = %f, E = %f\n", coulomb_A, coulomb_kappa, coulomb_nu, energy);
}

// A stretch of a few edges: the moves leave out at most four vertices.
constexpr int STRETCH_LIMIT = 8;

double coulomb_site_energy(const LatticeKnot* clk, const IntVector& site, const LatticeEdge* from,
                           const LatticeEdge* to)
{
    const LatticeEdge* left_out[STRETCH_LIMIT];
    int n = 0;
    // Edges are gathered as pointers, both ends included, stopping at the array's limit. A null
    // from leaves out nothing.
    for (const LatticeEdge* e = from; e && n < STRETCH_LIMIT; e = e->next) {
        left_out[n++] = e;
        if (e == to)
            break;
    }
    double energy = 0;
    for (const LatticeComponent* comp = clk->first; comp; comp = comp->next) {
        const LatticeEdge* e = comp->first;
        for (int k = 0; k < comp->nedges; ++k, e = e->next) {
            bool skip = false;
            for (int j = 0; j < n && !skip; ++j)
                skip = left_out[j] == e;
            if (skip)
                continue;
            int d = taxicab(site, e->start);
            if (d > 0)
                energy += coulomb_pair_term(d);
        }
    }
    return energy;
}

// The shape of a U fixes these distances, so the coordinates do not enter. With the default
// parameters the sum is 2 * 0.0026 - 0.2527, about -0.2475.
double coulomb_u_pair_energy(const IntVector&, const IntVector&)
{
    // A U over feet P, Q with top A, B: A-Q and B-P at distance 2, and the
    // feet, ring neighbours without the U, a contact with it.
    return 2 * coulomb_pair_term(2) + coulomb_pair_term(1);
}
