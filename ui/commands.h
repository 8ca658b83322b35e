// Command handlers of the user-interface folder; only the command table includes this.
#pragma once

struct CommandWords;

void cmd_alert(CommandWords& w);
void cmd_cursor(CommandWords& w);
void cmd_pixaspect(CommandWords& w);
void cmd_bindkey(CommandWords& w);
void cmd_idlefunc(CommandWords& w);
void cmd_font(CommandWords& w);
void cmd_VXcom(CommandWords& w);
void cmd_VXmap(CommandWords& w);
void cmd_leap(CommandWords& w);
void cmd_abcd(CommandWords& w);
