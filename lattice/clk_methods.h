// The simulation method in force, the fugacity and the move probabilities.
#pragma once

struct LatticeKnot;

using BfacfStepRoutine = bool (*)(LatticeKnot* clk);

// Method numbers.
constexpr int METHOD_BFACF = 1, METHOD_BFACFQ = 2, METHOD_BFACFX = 4, METHOD_KJC = 8, METHOD_MOVE0 = 16,
              METHOD_PIVOT = 32;

extern int bfacf_method;                    // 1 until chosen
extern BfacfStepRoutine bfacf_step_routine;  // the method's step
extern double bfacf_z;                       // fugacity, 0.20815 at start
extern double bfacf_q;                       // BFACFq exponent, 2 at start
// The probabilities the sliders show and set_probs_from_z computes.
extern double bfacf_p_minus2, bfacf_p_zero, bfacf_p_plus2;
extern int bfacf_quiet;  // no probabilities message while set
// The command's run state, which the method report names.
extern int bfacf_running;
extern int bfacf_step_size;

// With recompute, the three probabilities from bfacf_z; then every component
// (all) or the one of that index gets them.
void set_probs_from_z(LatticeKnot* clk, bool recompute, bool all, int index);
// Installs the step of bfacf_method (BFACFq fills the current knot's table,
// BFACFx builds its bonds); with report, reports it.
void select_method(bool report);
void report_method();
