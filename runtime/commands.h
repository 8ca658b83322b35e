// Command handlers of the runtime folder; only the command table includes this.
#pragma once

// Declares command handlers that share one signature, so a table can hold them as plain function
// pointers. The handlers take the tokenised line by reference and return nothing, so a failed
// command does not show in a return value. The forward declaration is enough for a reference; a
// handler's own source needs the full record to read its words.
struct CommandWords;

void cmd_alias(CommandWords& w);
void cmd_cd(CommandWords& w);
void cmd_construct(CommandWords& w);
void cmd_cwd(CommandWords& w);
void cmd_demo(CommandWords& w);
void cmd_do_while(CommandWords& w);  // do, while
void cmd_echo(CommandWords& w);
void cmd_function(CommandWords& w);
void cmd_if(CommandWords& w);
void cmd_guipref(CommandWords& w);
void cmd_initialize(CommandWords& w);
void cmd_macro(CommandWords& w);
void cmd_meta(CommandWords& w);
void cmd_minterrupt(CommandWords& w);
void cmd_nap(CommandWords& w);  // nap, pause
void cmd_nop(CommandWords& w);
void cmd_parameters(CommandWords& w);
void cmd_path(CommandWords& w);
void cmd_prompt(CommandWords& w);
void cmd_read(CommandWords& w);
void cmd_record(CommandWords& w);
void cmd_reset(CommandWords& w);
void cmd_require(CommandWords& w);
void cmd_say(CommandWords& w);
void cmd_seed(CommandWords& w);
void cmd_shm(CommandWords& w);  // shm, osc
void cmd_tfunction(CommandWords& w);
void cmd_timer(CommandWords& w);
void cmd_tmax(CommandWords& w);
void cmd_until(CommandWords& w);
void cmd_whereis(CommandWords& w);
void cmd_www(CommandWords& w);
