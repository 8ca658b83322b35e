// Small commands the dispatcher handles itself.
#include <cmath>
#include <unistd.h>

#include "app/commands.h"
#include "knot/arena.h"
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

// rmsdistance: compares the two components of a two-component link bead by bead
void cmd_rmsdistance(CommandWords&)
{
    if (ncomps != 2) {
        print_error("!must have exactly 2 components");
        return;
    }
    if (comps[0].last - comps[0].first != comps[1].last - comps[1].first) {
        print_error("!components must be same size");
        return;
    }
    int half = nbeads / 2;
    double sum = 0;
    for (int i = 0; i < half; ++i) {
        double dx = beads[i].x - beads[i + half].x;
        double dy = beads[i].y - beads[i + half].y;
        double dz = beads[i].z - beads[i + half].z;
        sum += dx * dx + dy * dy + dz * dz;
    }
    print_message("%f\n", std::sqrt(sum));
}
