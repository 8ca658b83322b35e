// Command handlers of the construct folder; only the command table includes this.
#pragma once

struct CommandWords;

void cmd_centre(CommandWords& w);
void cmd_reflect(CommandWords& w);
void cmd_fitto(CommandWords& w);
void cmd_translate(CommandWords& w);
