// Command handlers of the knot folder; only the command table includes this.
#pragma once

// Gives the command handlers one shared signature, so that a single table can hold them as one
// type of function pointer. A handler gets its parsed words by reference and returns nothing, so a
// failure has to be reported inside it, as component_edit.cpp does through print_error. Only
// references to CommandWords appear, so the forward declaration is enough.
struct CommandWords;

void cmd_allocate(CommandWords& w);
void cmd_cmode(CommandWords& w);
void cmd_close(CommandWords& w);  // also open
void cmd_colour(CommandWords& w);
void cmd_coords(CommandWords& w);
void cmd_cut(CommandWords& w);
void cmd_deform(CommandWords& w);
void cmd_delete(CommandWords& w);
void cmd_duplicate(CommandWords& w);
void cmd_history(CommandWords& w);
void cmd_information(CommandWords& w);
void cmd_join(CommandWords& w);
void cmd_keep(CommandWords& w);
void cmd_knot(CommandWords& w);
void cmd_laod(CommandWords& w);
void cmd_load(CommandWords& w);
void cmd_name(CommandWords& w);
void cmd_nbeads(CommandWords& w);
void cmd_nload(CommandWords& w);
void cmd_oload(CommandWords& w);
void cmd_osave(CommandWords& w);
void cmd_parsave(CommandWords& w);
void cmd_reap(CommandWords& w);
void cmd_refine(CommandWords& w);
void cmd_revbeads(CommandWords& w);
void cmd_save(CommandWords& w);
void cmd_sequence(CommandWords& w);
void cmd_shift(CommandWords& w);
void cmd_swap(CommandWords& w);
void split_edges(CommandWords& w);
void cmd_undo(CommandWords& w);
