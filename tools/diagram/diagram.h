// QV-cons-diagram: redraws a knot from its Dowker-Thistlethwaite code, or a
// knot or link from its planar diagram code, as a straight-line planar
// diagram lifted over and under at its crossings.
// Every exit is a returned status, so tests and fuzzers call it in-process.
#pragma once
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "construct/diagram_handshake.h"
#include "knot/vector.h"

inline constexpr int diagram_fatal_status = 102;
// Codes longer than this are refused: the embedding search tries every
// choice of turn at the crossings.
inline constexpr int diagram_max_crossings = 22;
// Planar diagram codes need no search; this bounds the drawing's work.
inline constexpr int diagram_max_pd_crossings = 200;
inline constexpr int diagram_max_refine = 1000;
// Bead count from which the answer asks the program for room first.
inline constexpr int diagram_bead_room = 5000;
// Bytes of a code file that are read.
inline constexpr int diagram_file_limit = 65536;


// Program entry: argv[1] base name, argv[2] pass, argv[3] handshake,
// argv[4] flags, argv[5] refine, then "." or the DT code's words or "pd"
// and the planar diagram code's crossings. Writes
// protocol lines to the output; 0 or diagram_fatal_status.
int diagram_main(int argc, char** argv);
// Where the protocol lines go; null puts them back on standard output.
void set_diagram_output(FILE* out);

// The code from words (signed even integers); an empty text when it is
// sound, else the reason.
std::string diagram_parse_code(const std::vector<std::string>& words, std::vector<int>& code);
// A file the program's `dowker FILE' or `dowker -info FILE' writes: the
// bead and component counts, the "found ..." line, then the entries (the
// listing also gives first_sign, the first crossing's sign; else 0). An
// empty text or the reason.
std::string diagram_read_code_file(const char* text, size_t size, std::vector<int>& code,
                                   int& first_sign);
// Turn choice per crossing (true: the even strand comes in second, turning
// counter-clockwise) giving n + 2 faces; false when there is none.
bool diagram_find_embedding(const std::vector<int>& code, std::vector<bool>& turns);
// The closed curve: for each of the 2n arcs 5 refine + 1 points, one piece
// across the crossing and the rest shared out by length over the arc's
// straight segments, z = 1 over and -1 under at the crossings.
std::vector<Vector> diagram_curve(const std::vector<int>& code, const std::vector<bool>& turns,
                                  int refine);
// The sign of the curve's first crossing as the program's crossing list
// gives it, 0 without crossings.
int diagram_first_sign(const std::vector<int>& code, const std::vector<Vector>& curve);

// A planar diagram crossing: its four edges counter-clockwise from the
// incoming under-edge.
using PdCrossing = std::array<int, 4>;
// The crossings from words "Xa,b,c,d"; an empty text when every edge 1 to
// 2n is named twice, else the reason.
std::string diagram_parse_pd(const std::vector<std::string>& words, std::vector<PdCrossing>& pd);
// The drawing of a parsed code: one closed curve per component, the
// components in the order of their lowest edges, each starting at the
// crossing its lowest edge leaves; beads per passage as diagram_curve's.
// An empty text or why the code has no such drawing.
std::string diagram_pd_curves(const std::vector<PdCrossing>& pd, int refine,
                              std::vector<std::vector<Vector>>& curves);
