// Command handlers of the construct folder; only the command table includes this.
#pragma once

struct CommandWords;

void cmd_centre(CommandWords& w);
void cmd_reflect(CommandWords& w);
void cmd_about(CommandWords& w);
void cmd_align(CommandWords& w);
void cmd_braid(CommandWords& w);
void cmd_trform(CommandWords& w);
void cmd_nlorenz(CommandWords& w);
void cmd_spool(CommandWords& w);
