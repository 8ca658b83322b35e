// The scratch-file way of writing psout: one text line per fragment, sorted outside.
#pragma once
#include <cstdio>

// One export; count is the number of psout arguments.
void psout_scratch_method(const char* file, const char* word2, const char* text, int count);
