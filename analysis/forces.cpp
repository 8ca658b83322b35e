// The force laws and the terms of the relaxation step.
#include "analysis/forces.h"

#include <algorithm>
#include <cmath>

#include "analysis/relax.h"
#include "knot/arena.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/random.h"

Vector* anchors = nullptr;
int anchor_capacity = 0;
int anchors_set = 0;
Vector gravity_direction{0, -1, 0};
Vector utility_sphere_centre{0, 0, 0};
double utility_sphere_radius = 6;

int push_active = 0;
int push_bead = -1;
Vector push_force{0, 0, 0};
bool (*screen_point_to_ray_hook)(int, int, Vector&, Vector&) = nullptr;

int grabbed_bead = -1;
int push_pull_active = 0;
double push_pull_sign = 1;
Vector grab_ray{0, 0, 0};
Vector grab_anchor_window{0, 0, 0};
void (*project_to_window_hook)(const Vector&, Vector&) = nullptr;

// ---- pairwise laws ----

// d (k |d|^2), nothing inside the dead zone.
static void spring_of(const Vector& d, double factor, Vector& out)
{
    double d2 = length_squared_vector(d);
    if (d2 < SPRING_DEAD_ZONE)
        out = Vector{0, 0, 0};
    else
        mult_vector(out, spring_constant * d2 * factor, d);
}

static double repulsion_factor(double d2)
{
    return charge_constant / std::pow(std::max(REPULSION_FLOOR, d2), charge_exponent);
}

void spring_force(int a, int b, Vector& out)
{
    Vector d;
    sub_vector(d, beads[b], beads[a]);
    spring_of(d, 1, out);
}

void rest_length_spring_force(int a, int b, Vector& out)
{
    Vector d;
    sub_vector(d, beads[b], beads[a]);
    double f = length_vector(d) - params.spring_length;
    double s = f < 0 ? -1 : 1;
    mult_vector(out, spring_constant * s * std::pow(std::fabs(f), params.amfpower - 1), d);
}

void electric_force(int a, int b, Vector& out)
{
    Vector d;
    sub_vector(d, beads[a], beads[b]);
    mult_vector(out, repulsion_factor(length_squared_vector(d)), d);
}

void electric_force_at_point(Vector& out, const Vector& point)
{
    out = Vector{0, 0, 0};
    for (int i = 0; i < nbeads; ++i) {
        Vector d, f;
        sub_vector(d, beads[i], point);
        mult_vector(f, repulsion_factor(length_squared_vector(d)), d);
        add_vector(out, out, f);
    }
}

double electric_potential(const Vector& p, const Vector& q)
{
    return charge_constant / std::sqrt(std::max(REPULSION_FLOOR, distance_squared_vector(p, q)));
}

static bool ring_neighbours(int i, int j)
{
    return i == next_bead[j] || i == prev_bead[j];
}

// The edges of component c run from its first bead to end_of_edges(c).
static int end_of_edges(const Component& k)
{
    return k.closed ? k.last : prev_bead[k.last];
}

// ---- terms ----

void mechanical_force()
{
    for (int c = 0; c < ncomps; ++c) {
        const Component& k = comps[c];
        if (k.last < k.first || (!k.closed && k.last == k.first))
            continue;
        for (int b = k.first, end = end_of_edges(k); b <= end; ++b) {
            int n = next_bead[b];
            Vector d, f;
            sub_vector(d, beads[n], beads[b]);
            spring_of(d, 1, f);
            add_vector(accelerations[b], accelerations[b], f);
            sub_vector(accelerations[n], accelerations[n], f);
        }
    }
}

static void repulsion_pairs(double limit2)
{
    for (int i = 0; i < nbeads; ++i)
        for (int j = i + 1; j < nbeads; ++j) {
            if (ring_neighbours(i, j))
                continue;
            Vector d;
            sub_vector(d, beads[i], beads[j]);
            double d2 = length_squared_vector(d);
            if (d2 > limit2)
                continue;
            Vector f;
            mult_vector(f, repulsion_factor(d2), d);
            add_vector(accelerations[i], accelerations[i], f);
            sub_vector(accelerations[j], accelerations[j], f);
        }
}

void electric_repulsion()
{
    repulsion_pairs(HUGE_VAL);
}

void short_range_repulsion()
{
    repulsion_pairs(params.aelmag * params.aelmag);
}

void anchor_force() {}
void rest_length_force() {}
void thermal_force() {}
void gravity_force() {}
void bend_force() {}
void end_force() {}
void tangent_force() {}
void segment_pair_term() {}
void drag_force() {}
void velocity_damping() {}
void apply_wall() {}

double segment_pair_force(const Vector&, const Vector&, const Vector&, const Vector&, Vector& out_c,
                          Vector& out_d, bool)
{
    out_c = out_d = Vector{0, 0, 0};
    return 0;
}

void init_anchors() {}
void anchor_all_beads() {}
void mouse_ray_force(int, int) {}
void reset_force_laws() {}
