// Command handlers of the knot folder; only the command table includes this.
#pragma once

struct CommandWords;

void cmd_allocate(CommandWords& w);
void cmd_cmode(CommandWords& w);
void cmd_undo(CommandWords& w);
