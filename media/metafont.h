// METAFONT knot characters: the crossings of the link's xy projection, the
// strands between them, and one character appended to a METAFONT source
// that the base resource "mf/qvknot.mf" draws.
#pragma once

// The code of the last character written; -1 before the first.
extern int mf_last_char;

// code and kind1 are the first word's integer and tokeniser kind; count is
// the number of words.
void cmd_mf(int code, const char* word1, int kind1, const char* word2, const char* word3,
            int count);
// Finds the crossings and writes the points and strand lines; 0 after an
// error of the finder. The count of crossing beads found (twice the
// crossings) is left in mf_crossing_beads.
int mf_find_crossings();
extern int mf_crossing_beads;
// Types for the edges a-b and c-d: 0 none, 1 over, 2 under.
void mf_edge_crossing(int a, int b, int c, int d, int& type_ab, int& type_cd);
void mf_point_block(int i);
void mf_strand_line(int erase, int k);
