// Which step runs, and with which probabilities.
#include "lattice/clk_methods.h"

#include "lattice/clk_lattice.h"
#include "lattice/clk_moves.h"
#include "lattice/clk_probabilities.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"

// Holds the globals of the simulation method in force and turns them into what a run uses.
// select_method looks bfacf_method up in one table and points bfacf_step_routine at that row's
// step, while set_probs_from_z derives three probabilities from bfacf_z and hands them to the
// components of a knot. Writing bfacf_method alone changes no step: select_method has to run
// afterwards. Likewise, assigning bfacf_z does not touch the components; set_probs_from_z passes
// it on.
constexpr double INITIAL_Z = 0.20815;
constexpr double initial_d = 1 + 3 * INITIAL_Z * INITIAL_Z;

int bfacf_method = METHOD_BFACF;
BfacfStepRoutine bfacf_step_routine = bfacf_step;
double bfacf_z = INITIAL_Z;
double bfacf_q = 2.0;
// With z = 0.20815, z squared is 0.0433 and initial_d 1.130, so p(-2) is 0.885, p(0) 0.462 and
// p(+2) 0.038. These formulas must stay equal to those in set_probs_from_z.
double bfacf_p_minus2 = 1 / initial_d;
double bfacf_p_zero = (1 + INITIAL_Z * INITIAL_Z) / (2 * initial_d);
double bfacf_p_plus2 = INITIAL_Z * INITIAL_Z / initial_d;
int bfacf_quiet = 0;
int bfacf_running = 0;
int bfacf_step_size = 1000;

void set_probs_from_z(LatticeKnot* clk, bool recompute, bool all, int index)
{
    if (recompute) {
        double z2 = bfacf_z * bfacf_z;
        double d = 1 + 3 * z2;
        bfacf_p_minus2 = 1 / d;
        bfacf_p_zero = (1 + z2) / (2 * d);
        bfacf_p_plus2 = z2 / d;
    }
    // A null knot ends the call after the globals are updated, so recompute works with nothing
    // loaded.
    if (!clk)
        return;
    const LatticeComponent* updated = nullptr;
    for (LatticeComponent* comp = clk->first; comp; comp = comp->next) {
        if (!all && comp->index != index)
            continue;
        comp->z = bfacf_z;
        set_move_probabilities(comp, bfacf_p_minus2, bfacf_p_zero, bfacf_p_plus2);
        updated = comp;
    }
    // An index that matches no component leaves updated null and prints nothing; with all, the
    // figures are those of the last component.
    if (updated && !bfacf_quiet)
        print_message("z = %f,  p(-2) = %.3f, p(0) = %.3f, p(+2) = %.3f\n", bfacf_z, updated->p_minus2,
                      updated->p_zero, updated->p_plus2);
}

namespace {
struct MethodRow {
    int number;
    const char* name;
    BfacfStepRoutine step;
};
}  // namespace

static constexpr MethodRow methods[] = {
    {METHOD_BFACF, "BFACF", bfacf_step},  {METHOD_BFACFQ, "BFACFq", bfacf_step_q},
    {METHOD_BFACFX, "BFACFx", bfacf_step_x}, {METHOD_KJC, "KJC", kjc_step},
    {METHOD_MOVE0, "move 0 only", move0_step}, {METHOD_PIVOT, "pivot", pivot_step},
};

static const MethodRow* method_row(int number)
{
    for (const MethodRow& row : methods)
        if (row.number == number)
            return &row;
    return nullptr;
}

void select_method(bool report)
{
    const MethodRow* row = method_row(bfacf_method);
    // An unknown number leaves the earlier step installed.
    if (!row)
        return;
    bfacf_step_routine = row->step;
    if (bfacf_method == METHOD_BFACFQ) {
        if (clkp)
            init_q_prob(clkp, Q_PROB_ROWS, params.verbose != 0, bfacf_z, bfacf_q);
        else
            print_error("!nothing loaded");
    } else if (bfacf_method == METHOD_BFACFX) {
        if (clkp)
            clk_build_bonds(clkp);
    } else if (bfacf_method == METHOD_PIVOT) {
        print_error("!pivot algorithm is not fully implemented in this version of Quorvane\n"
                    "     consider updating to a newer version when one becomes available");
    }
    if (report)
        report_method();
}

void report_method()
{
    const MethodRow* row = method_row(bfacf_method);
    if (!row)
        return;
    print_message("simulation method set to %s\n", row->name);
    if (bfacf_method == METHOD_BFACFX)
        print_error("!method is still buggy!");
    if (bfacf_running)
        print_message("\n%s running with step size %d\n", row->name, bfacf_step_size);
}
