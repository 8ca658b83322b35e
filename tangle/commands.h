// The command words of the tangle folder.
#pragma once

struct CommandWords;

void cmd_tangle(CommandWords& w);
void cmd_tholder(CommandWords& w);
void cmd_conway(CommandWords& w);
void cmd_tsolver(CommandWords& w);
void cmd_ZANGLE(CommandWords& w);
// ldna OPTION [VALUES] | ldna LIMIT | ldna try LIMIT
void cmd_ldna(CommandWords& w);
void cmd_worm(CommandWords& w);
void cmd_dna(CommandWords& w);
void cmd_entangling(CommandWords& w);
