// Command handlers of the app folder; only the command table includes this.
#pragma once

struct CommandWords;

void cmd_cheapo(CommandWords& w);
void cmd_exit(CommandWords& w);  // exit, quit, stop
void cmd_gflush(CommandWords& w);
void cmd_ignored(CommandWords& w);
void cmd_luxo(CommandWords& w);
void cmd_QVpid(CommandWords& w);
void cmd_rmsdistance(CommandWords& w);
void cmd_screensize(CommandWords& w);
void cmd_version(CommandWords& w);
