// The relaxation step and its movers: the one place that moves beads while
// the link relaxes.
#include "analysis/relax.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "analysis/clusters.h"
#include "analysis/forces.h"
#include "analysis/knot_changed.h"
#include "analysis/relax_drivers.h"
#include "analysis/rotors.h"
#include "knot/arena.h"
#include "knot/clearance.h"
#include "knot/subdivide.h"
#include "analysis/commands.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/strings.h"

// Builds one relaxation step out of interchangeable parts. The step refreshes the constants from
// params, sums the enabled force laws into accelerations, lets rotors, clusters and scenery act,
// then turns each acceleration into a displacement through move_bead. How that displacement
// reaches beads depends on collision_mode: taken as it is, or tested for clearance first. The
// order matters, since whatever adds to accelerations has to run after they are cleared and before
// the beads move. The commands below only change the shared state, which the next step picks up.
int force_type = 2;
int collision_mode = 4;
BeadMover move_bead = move_overdamped;
double spring_constant = 0.05;
double charge_constant = 1.5;
double time_step = 0.75;
double charge_exponent = 3;
int relaxing = 0;
// Cleared at the start of a full step, so it counts the refusals of one step: lost clearance and
// displacements that were not finite.
int refused_moves = 0;

// A null hook makes the step skip that part, so each call tests its pointer first. The hooks that
// return int are state queries and are read through on().
void (*relax_graph_hook)(int) = nullptr;
void (*fly_camera_step_hook)() = nullptr;
int (*flying_on_hook)() = nullptr;
void (*set_edit_mode_hook)(int) = nullptr;
void (*plugin_update_step_hook)() = nullptr;
int (*scenery_dynamics_on_hook)() = nullptr;
void (*scenery_dynamics_step_hook)() = nullptr;
int (*scenery_avoidance_on_hook)() = nullptr;
bool (*scenery_box_contains_hook)(const Vector&) = nullptr;
void (*centre_link_mass_hook)() = nullptr;
void (*make_view_current_hook)() = nullptr;
void (*display_scene_hook)() = nullptr;
void (*post_view_redisplay_hook)() = nullptr;
int (*openal_on_hook)() = nullptr;
void (*oal_update_hook)() = nullptr;
void (*exhibit_relax_step_hook)() = nullptr;
int (*proximity_map_open_hook)() = nullptr;
void (*compute_proximity_map_hook)() = nullptr;

static bool on(int (*state)())
{
    return state && state();
}

// Runs at the top of each step, so a changed parameter counts from the next step and a value
// written straight into these four is overwritten. With hooke 1, charge 15, tinc 15 and power 5
// they become 0.05, 1.5, 0.75 and (5 + 1) * 0.5 = 3.
void update_force_constants()
{
    spring_constant = params.hooke * 0.05;
    charge_constant = params.charge * 0.1;
    time_step = params.tinc * 0.05;
    charge_exponent = (params.power + 1) * 0.5;
}

// ---- movers ----

// A displacement longer than max-dr is cut to that length.
static void cut(Vector& d, double length)
{
    // The direction is kept: with max_dr 0.5 a displacement of length 2 is scaled by 0.25. As long
    // as max_dr is not negative, a zero length never reaches the division.
    if (length > params.max_dr)
        mult_vector(d, params.max_dr / length, d);
}

static bool finite(const Vector& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Set by a mover whose displacement was not finite: the bead stays where it
// is and the move counts as refused.
static bool move_not_finite = false;

static void finish_move(int bead, Vector& d, Vector& out)
{
    // This test has to precede the cut. A NaN length compares false there and would pass uncut,
    // and an infinite one would turn into NaN when scaled.
    if (!finite(d)) {
        out = beads[bead];
        move_not_finite = true;
        return;
    }
    cut(d, length_vector(d));
    add_vector(out, beads[bead], d);
}

// The displacement follows the present force alone; velocities are neither read nor changed, so a
// bead stops as soon as its force vanishes.
void move_overdamped(int bead, Vector& out)
{
    Vector d;
    mult_vector(d, time_step, accelerations[bead]);
    finish_move(bead, d, out);
}

// The mass multiplies the displacement: at time_step 0.75 and acceleration 0.1, a mass of 2 gives
// 0.15 instead of 0.075.
void move_overdamped_mass(int bead, Vector& out)
{
    Vector d;
    mult_vector(d, time_step * bead_masses[bead], accelerations[bead]);
    finish_move(bead, d, out);
}

static void move_with_velocity(int bead, double factor, Vector& out)
{
    Vector& v = velocities[bead];
    Vector dv;
    mult_vector(dv, factor, accelerations[bead]);
    add_vector(v, v, dv);
    if (!finite(v)) {
        // Its displacement would not be finite either: refused, and the
        // bead starts again from rest.
        v = Vector{0, 0, 0};
        out = beads[bead];
        move_not_finite = true;
        return;
    }
    Vector d;
    mult_vector(d, time_step, v);
    finish_move(bead, d, out);
}

void move_inertial(int bead, Vector& out)
{
    move_with_velocity(bead, time_step, out);
}

void move_inertial_mass(int bead, Vector& out)
{
    move_with_velocity(bead, time_step * bead_masses[bead], out);
}

void move_z_only(int bead, Vector& out)
{
    Vector d;
    mult_vector(d, time_step, accelerations[bead]);
    if (!finite(d)) {
        out = beads[bead];
        move_not_finite = true;
        return;
    }
    // The cut uses the full length, before x and y are dropped, so sideways force shortens the z
    // move. With max_dr 1, (3, 0, 4) is cut to (0.6, 0, 0.8) and the bead moves 0.8.
    cut(d, length_vector(d));
    d.x = d.y = 0;
    add_vector(out, beads[bead], d);
}

// ---- the step ----

static void choose_mover()
{
    // Runs once per step, after the forces are summed and before the beads move. A force_type
    // without a case keeps the mover that was already set.
    switch (force_type) {
    case 1:
        if (params.velforce)
            velocity_damping();
        move_bead = masses_on ? move_inertial_mass : move_inertial;
        break;
    case 2: move_bead = masses_on ? move_overdamped_mass : move_overdamped; break;
    case 64: move_bead = move_z_only; break;
    default: break;
    }
}

// Runs the mover; false, counted as refused, when its move was not finite.
static bool finite_move(int bead, Vector& p)
{
    // Movers return nothing, so this file-wide flag carries their verdict and must be cleared
    // before each call.
    move_not_finite = false;
    move_bead(bead, p);
    if (!move_not_finite)
        return true;
    ++refused_moves;
    return false;
}

// The new position is taken only when the edges to the given neighbours keep
// their clearance; a refused move is counted and the bead stays.
static void try_move(int bead, int c, int n1, int n2)
{
    Vector p;
    if (!finite_move(bead, p))
        return;
    // A negative n2 means the bead has a single edge, so the first test decides alone.
    bool ok = move_keeps_clearance(p, bead, n1, c) && (n2 < 0 || move_keeps_clearance(p, bead, n2, c));
    if (ok) {
        // The grid is told after the new position is stored; a refused bead leaves both untouched.
        beads[bead] = p;
        clearance_grid_moved(bead);
    } else {
        ++refused_moves;
    }
}

static void move_beads_with_clearance()
{
    clearance_grid_begin();
    walk_beads_in_clearance_order([](int b, int c, int n1, int n2) {
        if (n1 >= 0) {
            try_move(b, c, n1, n2);
            return true;
        }
        // A bead alone has no edge and moves untested.
        Vector p;
        if (finite_move(b, p)) {
            beads[b] = p;
            clearance_grid_moved(b);
        }
        return true;
    });
    clearance_grid_end();
}

static void move_beads()
{
    // In mode 1 a mover reads just the bead's own data, so the order of the loop does not matter.
    // Modes 2 and 4 share one path here, and any other value moves nothing.
    switch (collision_mode) {
    case 1:
        for (int b = 0; b < nbeads; ++b) {
            Vector p;
            if (finite_move(b, p))
                beads[b] = p;
        }
        break;
    case 2:
    case 4: move_beads_with_clearance(); break;
    default: break;
    }
}

bool relax_redraw_due()
{
    // A dstep of 0 or less redraws after every step and also keeps the modulo from dividing by
    // zero. With dstep 10, iterations 0, 10 and 20 are drawn.
    return params.dstep <= 0 || params.iteration % params.dstep == 0;
}

static void redraw_after_step()
{
    if (!graphics_enabled || !graphics_up())
        return;
    if (make_view_current_hook)
        make_view_current_hook();
    if (!relax_redraw_due())
        return;
    if (params.fredisplay) {
        if (display_scene_hook)
            display_scene_hook();
    } else if (post_view_redisplay_hook) {
        post_view_redisplay_hook();
    }
    // Sound follows every redrawn step.
    if (on(openal_on_hook) && oal_update_hook)
        oal_update_hook();
}

void sum_bead_forces()
{
    // The laws start from zero each step, and their order is independent of the switches. The
    // constants are not refreshed here, so a caller outside the step has to run
    // update_force_constants first if params changed.
    for (int b = 0; b < nbeads; ++b)
        accelerations[b] = Vector{0, 0, 0};
    if (params.anchor)
        anchor_force();
    if (params.mechforce)
        mechanical_force();
    if (params.amechforce)
        rest_length_force();
    if (params.thermalforce)
        thermal_force();
    if (params.elecforce)
        electric_repulsion();
    if (params.aelecforce)
        short_range_repulsion();
    if (params.gravity)
        gravity_force();
    if (params.bendforce)
        bend_force();
    // Called every step: it watches extforce itself, to notice each switch.
    if (plugin_update_step_hook)
        plugin_update_step_hook();
    if (params.endforce)
        end_force();
    if (params.tanforce)
        tangent_force();
    if (params.symmforce)
        segment_pair_term();
}

void relaxation_step()
{
    if (!relaxing || !program_running)
        return;
    update_force_constants();
    // In this mode the graph hook replaces the whole step: no bead forces are summed and the
    // iteration count stands still.
    if (params.HVA) {
        if (relax_graph_hook)
            relax_graph_hook(1);
        return;
    }
    if (on(flying_on_hook) && fly_camera_step_hook)
        fly_camera_step_hook();

    refused_moves = 0;
    params.locdirty = 1;
    params.dirty = 1;
    sum_bead_forces();

    // Has to follow sum_bead_forces, because a pulling rotor adds to accelerations and the
    // clearing would wipe that out.
    if (rotors_active)
        rotors_step();
    if (nclusters > 0 && bead_clusters)
        for (int b = 0; b < nbeads; ++b) {
            // Positive beads go to the cluster code, negative ones move here without a clearance
            // test, and zero ones wait for move_beads.
            if (bead_clusters[b] > 0) {
                cluster_bead_step(b);
            } else if (bead_clusters[b] < 0) {
                Vector p;
                if (finite_move(b, p))
                    beads[b] = p;
                // Cleared so that move_beads does not apply the same force a second time.
                accelerations[b] = Vector{0, 0, 0};
            }
        }

    if (params.drag)
        drag_force();
    else if (set_edit_mode_hook)
        set_edit_mode_hook(0);

    if (on(scenery_dynamics_on_hook) && scenery_dynamics_step_hook)
        scenery_dynamics_step_hook();

    choose_mover();
    move_beads();

    if (params.wall)
        apply_wall();
    // Only the velocity is turned round; the position stays. Overdamped movers do not read
    // velocities, so this shows with the inertial ones.
    if (on(scenery_avoidance_on_hook) && scenery_box_contains_hook)
        for (int b = 0; b < nbeads; ++b)
            if (scenery_box_contains_hook(beads[b]))
                negate_self_vector(velocities[b]);
    // The first test also guards the modulo. The count is not yet advanced, so a step at iteration
    // 0 splits too.
    if (params.stusplit > 0 && params.iteration % params.stusplit == 0)
        split_stuck_edges();
    if (params.fixcofm && centre_link_mass_hook)
        centre_link_mass_hook();

    redraw_after_step();

    // Advanced after the redraw, so the tests on iteration within one step see the same number.
    // With ittarget 100, the step that starts at 99 still runs in full and then clears relaxing.
    ++params.iteration;
    ++steps_since_change;
    if (params.iteration >= params.ittarget)
        relaxing = 0;
    if (exhibit_mode && exhibit_relax_step_hook)
        exhibit_relax_step_hook();
    if (on(proximity_map_open_hook) && compute_proximity_map_hook)
        compute_proximity_map_hook();
}

// ---- commands and resets ----

void zero_velocities_and_forces()
{
    for (int b = 0; b < nbeads; ++b) {
        velocities[b] = Vector{0, 0, 0};
        accelerations[b] = Vector{0, 0, 0};
    }
}

// zero
void cmd_zero(CommandWords&)
{
    zero_velocities_and_forces();
}

// force [N]
void cmd_force(CommandWords& w)
{
    // Any number is accepted; it takes effect when the next step chooses its mover.
    if (w.count > 0)
        force_type = w.ints[0];
    if (params.verbose)
        print_message("Force type is %d.\n", force_type);
}

static void set_collision_mode(const char* word)
{
    if (is_abbrev(word, "allow"))
        collision_mode = 1;
    else if (is_abbrev(word, "none"))
        collision_mode = 2;
    else if (is_abbrev(word, "fast"))
        collision_mode = 4;
    else
        print_error("!Unknown collision constraint.");
}

// collision [allow | none | fast]
void cmd_collision(CommandWords& w)
{
    if (w.count > 0) {
        set_collision_mode(w.words[1]);
    } else {
        print_message("\nCollision constraint modes:  a(llow)\n");
        print_message("                             n(one)\n");
        print_message("                             f(ast)\n");
    }
    if (params.verbose) {
        const char* what = collision_mode == 4   ? "fast no collisions."
                           : collision_mode == 2 ? "no collisions."
                           : collision_mode == 1 ? "allow collisions."
                                                 : "unknown.";
        print_message("Collision constraint set to: %s\n", what);
    }
}

// Gives the address of the array pointer, so that a swap can exchange whole arrays without copying
// beads.
static Vector** bead_array(char letter)
{
    switch (letter) {
    case 'l': return &beads;
    case 'a': return &accelerations;
    case 's': return &scratch_beads;
    case 'v': return &velocities;
    default: return nullptr;
    }
}

// bswap A B
void cmd_bswap(CommandWords& w)
{
    char a = w.words[1][0], b = w.words[2][0];
    // Sorting the letters lets each pair be listed once: `v l` becomes lv. Equal letters match no
    // pair and are rejected.
    if (a > b)
        std::swap(a, b);
    static const char* const pairs[] = {"al", "as", "av", "ls", "lv", "sv"};
    bool known = false;
    for (const char* p : pairs)
        known = known || (p[0] == a && p[1] == b);
    if (!known || w.count < 2) {
        print_error("!Unknown or bad arguments.");
        return;
    }
    std::swap(*bead_array(a), *bead_array(b));
    params.dirty = 1;
    if (a == 'l' || b == 'l')
        params.locdirty = 1;
}

void reset_forces()
{
    int verbose = params.verbose;
    // Held at 0 while the helpers run, so that those which heed it stay quiet, and restored at the
    // end.
    params.verbose = 0;
    std::fill(selfavoid_flags, selfavoid_flags + SELFAVOID_FLAGS, 1);
    params.power = 5;
    params.charge = 15;
    params.tinc = 15;
    params.hooke = 1;
    force_type = 2;
    set_collision_mode("f");
    move_bead = move_overdamped;
    relax_bead_limit = 3000;
    reset_force_laws();
    params.verbose = verbose;
}
