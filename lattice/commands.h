// Command handlers of the lattice engine.
#pragma once

struct CommandWords;

void cmd_bfacf(CommandWords& w);
void cmd_eqclass(CommandWords& w);
void cmd_plot(CommandWords& w);  // the strip chart
