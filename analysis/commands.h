// Command handlers of the analysis folder; only the command table includes this.
#pragma once

struct CommandWords;

void cmd_new(CommandWords& w);
void cmd_xing(CommandWords& w);
