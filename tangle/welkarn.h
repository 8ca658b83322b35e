// The rational-tangle solver: the `tsolver` vocabulary its scripts use, the
// solve request sent to the solver constructor, browsing its solutions and
// the four-view display of interaction mode 18.
#pragma once
#include <string>

#include "knot/vector.h"

struct CommandWords;
struct PanelObject;
struct InteractionModeRecord;

extern int welkarn_variant;  // 1 Welkarn-X, 2 Welkarn-R
extern int welkarn_A, welkarn_B, welkarn_Z, welkarn_V;
extern int welkarn_f1, welkarn_g1, welkarn_f2, welkarn_g2;
extern int welkarn_valid;
extern int welkarn_solve_flag;
extern int welkarn_zero_option;
extern int welkarn_filter_duplicates;
extern int welkarn_filter_f2g2;
extern int welkarn_set_bead_masses;

extern int solution_count;
extern int free_parameter_count;
extern char free_parameter_letters[2];
extern int solution_index;
extern int welkarn_u1, welkarn_u2;

// The eight solution buttons, made by the Welkarn pages: the R page's up,
// down and the incr/decr pairs of the two free parameters, then the X
// page's up and down. Unset ones are skipped.
constexpr int WELKARN_SOLUTION_BUTTONS = 8;
extern PanelObject* welkarn_solution_buttons[WELKARN_SOLUTION_BUTTONS];

// The Welkarn-Dyna page's "auto set" box and radius slider, read by "get".
extern int welkarn_dyna_auto_set;
extern double welkarn_dyna_radius;

// The zoo mode of the Welkarn zoo: 1 cat, 2 rat.
extern int welkarn_zoo_mode;

// The handshake value that guards the solver's command line.
constexpr unsigned WELKARN_HANDSHAKE = 0x5157b17eu;

// Builds the Welkarn pages when the program has them; null until then.
extern void (*welkarn_pages_hook)();

struct SolverCorner {
    const char* memory_name;
    Vector centre;
    double radius;
};
enum { CORNER_UL, CORNER_UR, CORNER_LL, CORNER_LR, CORNER_COUNT };
extern SolverCorner solver_corners[CORNER_COUNT];
extern double solver_display_scale;

// The name when the read path finds it, else its path in the resource
// folder when there, else the name.
std::string resource_file(const char* name);
// Runs once: Welkarn-init.qvs, the Conway tables, the fraction lists, the memo.
void welkarn_setup();

void cmd_tsolver(CommandWords& w);
void cmd_ZANGLE(CommandWords& w);
void welkarn_solve();
void welkarn_check_fractions();
void welkarn_step_solution(int code);
void set_solution_buttons();
void tsolver_get(const char* corner);
void tsolver_option(const char* const* words, int count);
void disable_solution_buttons();

// Mode 18.
void tsolver_display();
void tsolver_mouse(int button, int state, int x, int y);
void tsolver_motion(int x, int y);
void tsolver_passive_motion(int x, int y);
InteractionModeRecord tsolver_mode_record();
