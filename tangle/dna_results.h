// What the DNA looping model makes of a found pair: the pre- and
// post-recombination knots, the Holliday junction figure, remade loops,
// cone and fan figures, end-bead masses, result files and the record table.
#pragma once

struct CommandWords;

// Join types of the pre/post knots.
constexpr int DNA_JOIN_BEZIER = 1;
constexpr int DNA_JOIN_LINE = 2;

// ---- services (plain arguments; panels and the search call these) ----

// request is "pre" or "post".
void dna_make_pre_post(const char* request);
void dna_make_holliday_junction();
// True while the junction's tube radii and colours are in force.
bool dna_holliday_junction_shown();
// Takes the junction's decoration off again (radius, "mcyl off", "colour off").
// The panel action calls it for codes above 100 while the junction is shown.
void dna_undo_holliday_junction();
void dna_remake_loops();
void dna_figure(int nc, int nf, double ch, double fh);
// values[0] is the mass of the end beads (0), values[k] that of the k-th bead
// inward; count values are used.
void dna_set_masses(const double* values, int count);
void dna_write_solution(const char* name);
void dna_read_solution(const char* name);
// Sets the join type from word ("bezier" 1, "line" 2, exact); word may be
// null for no word. Always reports the type.
void dna_set_join_type(const char* word);
void dna_record_open(const char* name, int first, int count);
void dna_record_close();
bool dna_record_is_open();
// One row of the open table; the search calls it after each success.
void dna_record_row();
// Clears the junction flag (reset).
void dna_results_reset();

// ---- ldna options: each reads the words of the whole ldna line ----
// (w.words[1] is the option word, w.count the number of argument words)
void ldna_write(const CommandWords& w);
void ldna_mass(const CommandWords& w);
void ldna_pre(const CommandWords& w);
void ldna_post(const CommandWords& w);
void ldna_read(const CommandWords& w);  // also "load"
void ldna_remake(const CommandWords& w);
void ldna_join(const CommandWords& w);
void ldna_figure(const CommandWords& w);
void ldna_fopen(const CommandWords& w);
void ldna_fclose(const CommandWords& w);
