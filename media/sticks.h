// The link as rigid pieces: the animation stick file of `anout` and the bead
// and stick instance files of `bssdl`.
#pragma once
#include <cstdio>

// The stick file being written by `anout`, none outside it.
extern FILE* stick_file;
// Writes the stick of the edge from bead j of component i and makes the
// stick's frame the parent of the next one.
void write_stick(int j, int i);
// Writes NAME.anim; false when the file could not be opened.
bool write_stick_file(const char* name);
