// Aliases and metadata lists.
#include "runtime/aliases.h"

// No alias can be defined yet, so no command word names one.
bool alias_expand(CommandWords&)
{
    return false;
}
