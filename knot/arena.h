// The link's bead and component arena.
#pragma once

extern int nbeads;  // beads in use
extern int ncomps;  // components in use
