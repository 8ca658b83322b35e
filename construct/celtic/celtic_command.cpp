// The `celtic` command.
#include "construct/celtic/celtic.h"

#include "runtime/command_words.h"

void cmd_celtic(CommandWords&) {}
