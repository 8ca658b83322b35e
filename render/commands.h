// Command handlers of the render folder; only the command table includes this.
#pragma once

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
