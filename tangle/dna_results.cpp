// Results of the DNA looping model: recombination knots, figures, files.
#include "tangle/dna_results.h"

#include "runtime/command_words.h"
#include "runtime/messages.h"

static void not_yet(const char* what)
{
    print_error("!ldna option `%s' is not available in this build", what);
}

void dna_make_pre_post(const char* request) { not_yet(request); }
void dna_make_holliday_junction() { not_yet("HJ"); }
bool dna_holliday_junction_shown() { return false; }
void dna_undo_holliday_junction() {}
void dna_remake_loops() { not_yet("remake"); }
void dna_figure(int, int, double, double) { not_yet("figure"); }
void dna_set_masses(const double*, int) { not_yet("mass"); }
void dna_write_solution(const char*) { not_yet("write"); }
void dna_read_solution(const char*) { not_yet("read"); }
void dna_set_join_type(const char*) { not_yet("join"); }
void dna_record_open(const char*, int, int) { not_yet("fopen"); }
void dna_record_close() { not_yet("fclose"); }
bool dna_record_is_open() { return false; }
void dna_record_row() {}
void dna_results_reset() {}

void ldna_write(const CommandWords& w) { not_yet(w.words[1]); }
void ldna_mass(const CommandWords& w) { not_yet(w.words[1]); }
void ldna_pre(const CommandWords& w) { not_yet(w.words[1]); }
void ldna_post(const CommandWords& w) { not_yet(w.words[1]); }
void ldna_read(const CommandWords& w) { not_yet(w.words[1]); }
void ldna_remake(const CommandWords& w) { not_yet(w.words[1]); }
void ldna_join(const CommandWords& w) { not_yet(w.words[1]); }
void ldna_figure(const CommandWords& w) { not_yet(w.words[1]); }
void ldna_fopen(const CommandWords& w) { not_yet(w.words[1]); }
void ldna_fclose(const CommandWords& w) { not_yet(w.words[1]); }
