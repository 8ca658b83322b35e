// Aliases and metadata lists.
#pragma once

struct CommandWords;

// True when the command word named an alias, whose body has then been run.
bool alias_expand(CommandWords& w);
