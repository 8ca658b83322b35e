// Command handlers of the user-interface folder; only the command table includes this.
#pragma once

struct CommandWords;

void cmd_alert(CommandWords& w);
void cmd_cursor(CommandWords& w);
void cmd_pixaspect(CommandWords& w);
void cmd_bindkey(CommandWords& w);
void cmd_idlefunc(CommandWords& w);
void cmd_enable(CommandWords& w);
void cmd_disable(CommandWords& w);
void cmd_scissor(CommandWords& w);
