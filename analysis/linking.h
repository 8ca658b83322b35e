// Linking numbers and writhe of the current projection.
#pragma once

// Unsigned total of the last linking-number table; writhe of the last
// `writhe' command. The text objects show them.
extern int last_unsigned_lk;
extern int last_writhe;
// 0 every edge pair; 1 only pairs of components whose boxes overlap.
extern int lk_method;

// lnknumber: print_writhe 1, writhe_mode 0; writhe: 1, 1; a silent writhe
// for other tools: 0, 1 and nothing else. i and j are the integers of the
// argument words 1 and 2, count the number of argument words. Returns the
// writhe of the run, 0 when it stopped early.
int cmd_lnknumber(int print_writhe, int writhe_mode, int i, int j, const char* word1,
                  const char* word2, int count);
