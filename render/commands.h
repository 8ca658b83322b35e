// Command handlers of the render folder; only the command table includes this.
#pragma once

// Handlers that carry out the render commands, each given the words of its command line. The
// forward declaration is enough because the words are passed by reference; code that reads their
// fields needs the full type from runtime/command_words.h. The reference is not const, so a
// handler may change the words, and the void result means that a caller learns nothing of success
// or failure from the return value.
struct CommandWords;

void cmd_breakup(CommandWords& w);
void cmd_draw(CommandWords& w);
void cmd_matrgb(CommandWords& w);
void cmd_surface(CommandWords& w);
void cmd_twfix(CommandWords& w);
void cmd_mode(CommandWords& w);
void cmd_mcyl(CommandWords& w);
void cmd_cyl_rad(CommandWords& w);
void cmd_ncur(CommandWords& w);
void cmd_nseg(CommandWords& w);
void cmd_twist(CommandWords& w);
void cmd_arrows(CommandWords& w);
void cmd_head(CommandWords& w);
void cmd_nonprop(CommandWords& w);
void cmd_untran(CommandWords& w);
void cmd_rotate(CommandWords& w);
void cmd_viewmatrix(CommandWords& w);
void cmd_triptych(CommandWords& w);
void cmd_trackmouse(CommandWords& w);
void cmd_lookat(CommandWords& w);
void cmd_ortho(CommandWords& w);
void cmd_perspective(CommandWords& w);
void cmd_project(CommandWords& w);
void cmd_fly(CommandWords& w);
void cmd_dfunc(CommandWords& w);
void cmd_clrfun(CommandWords& w);
void cmd_dbuffer(CommandWords& w);
void cmd_sbuffer(CommandWords& w);
void cmd_display(CommandWords& w);
void cmd_frame(CommandWords& w);
void cmd_light(CommandWords& w);
void cmd_gloption(CommandWords& w);
void cmd_zfunction(CommandWords& w);
void cmd_blendfunction(CommandWords& w);
void cmd_backface(CommandWords& w);
void cmd_zbuffer(CommandWords& w);
void cmd_smat(CommandWords& w);
void cmd_lmcolour(CommandWords& w);
void cmd_alpha(CommandWords& w);
void cmd_mathsv(CommandWords& w);
