// Command handlers of the user-interface folder; only the command table includes this.
#pragma once

// Declares the command handlers with one shared signature, so that a table can hold them as plain
// function pointers and call any of them alike. Each takes the split command line by reference and
// returns nothing. The forward declaration is enough for that, but a source file that reads the
// words needs the full type. A new handler must keep this same shape.
struct CommandWords;

void cmd_alert(CommandWords& w);
void cmd_cursor(CommandWords& w);
void cmd_moire(CommandWords& w);
void cmd_pixaspect(CommandWords& w);
void cmd_zoo(CommandWords& w);
void cmd_txt(CommandWords& w);
void cmd_bindkey(CommandWords& w);
void cmd_idlefunc(CommandWords& w);
void cmd_font(CommandWords& w);
void cmd_enable(CommandWords& w);
void cmd_disable(CommandWords& w);
void cmd_scissor(CommandWords& w);
void cmd_resize(CommandWords& w);
void cmd_wlayout(CommandWords& w);
void cmd_winfo(CommandWords& w);
void cmd_wintest(CommandWords& w);
void cmd_pop(CommandWords& w);
void cmd_push(CommandWords& w);
void cmd_vport(CommandWords& w);
void cmd_fullscreen(CommandWords& w);
void cmd_VXcom(CommandWords& w);
void cmd_VXmap(CommandWords& w);
void cmd_leap(CommandWords& w);
void cmd_abcd(CommandWords& w);
void set_selection(CommandWords& w);
void cmd_button(CommandWords& w);
void cmd_panel(CommandWords& w);
void cmd_ppp(CommandWords& w);
void cmd_sketch(CommandWords& w);
void cmd_exhibit(CommandWords& w);
void cmd_identify(CommandWords& w);
void cmd_Fun(CommandWords& w);
void cmd_help(CommandWords& w);
void cmd_edit(CommandWords& w);
void cmd_map(CommandWords& w);
