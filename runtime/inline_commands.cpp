// Small commands the dispatcher handles itself.
#include <unistd.h>

#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"

// QVpid
void cmd_QVpid(CommandWords&)
{
    print_message("%d\n", (int)getpid());
}

// luxo: fine tubes
void cmd_luxo(CommandWords&)
{
    params.nsegments = params.lxnseg;
    params.ncurve = params.lxncurve;
}

// cheapo: coarse tubes
void cmd_cheapo(CommandWords&)
{
    params.nsegments = params.chnseg;
    params.ncurve = params.chncur;
}

// joy, qq, wand, ttt, pzoo, jorv: accepted and ignored
void cmd_ignored(CommandWords&)
{
}
