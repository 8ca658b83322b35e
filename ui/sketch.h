// Sketch mode: drawing a knot diagram with the mouse on two levels, with
// crossings lifted over or pushed under the strands they cross, and the
// operations of the Sketch page on the drawing.
#pragma once

struct Vector;
struct InteractionModeRecord;

extern int sketching;          // sketch mode is on
extern int sketch_count;       // beads of the component being drawn; 0 starts a new one
extern int backdrop_button;    // the page's backdrop button follows the backdrop
extern int sketch_auto_split;  // the page's " enable auto splitting" box; off at start
extern int sketch_options;     // bead-placement option bits
// Step factor of the control panel's scale buttons and of scaling to the
// sketch size.
extern double sketch_scale_factor;

// Starts sketch mode (the `sketch` command and entering the Sketch page).
void start_sketch();
// reset_sketch_parameters: the scale factor 0.5 and the option bits 1.
void reset_sketch_parameters();
// The reset step's sketch flag: the option bits back to 1.
void reset_sketch_flag();

// The page's buttons. Each one shows the not-sketching alert while sketch
// mode is off.
void complete_sketch_component(int closed);  // "as open" 0, "as closed" 1
void finish_sketch();                        // "Finish", and leaving the page
void delete_all_sketch();
void delete_last_sketch_bead();
void toggle_backdrop();
// "Not sketching, press `Draw' to sketch.", then the Main page.
void not_sketching_alert();

// The arena's ring links and component ranges hold together; checked and
// reported only with Debug (true otherwise). Failures print the dump.
bool sketch_check(const char* label);
// The same check without printing: true when the arena is consistent.
bool sketch_arena_consistent();

// Mode 2's view callbacks.
void sketch_mouse(int button, int state, int x, int y);
void sketch_motion(int x, int y);
void sketch_key_up(unsigned char key, int x, int y);
void sketch_arrow_key(int key, int x, int y);
// The record of mode 2, given to set_mode_record at start-up.
InteractionModeRecord sketch_mode_record();

// Adds a bead for the window point (y from the top), on level over (non-zero
// over, 0 under); returns the level of the next bead.
int new_sketch_bead(int over, int x, int y);
// Places the newest bead on the viewing ray through the window point.
int place_bead(int over, int x, int y);
// The same, for a given ray (origin, unit direction): the placement
// itself, which needs no window.
int place_bead_on_ray(int over, const Vector& origin, const Vector& direction);

