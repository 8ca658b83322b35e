// Two forms of `load` that build a link rather than read one: the direct
// (connected) sum of two components, and a walk made from a nucleotide file.
#pragma once
#include <cstdio>

struct Vector;

// Centring on the centre of mass, which the placing floor owns; start-up
// sets it, nothing until then.
extern void (*summand_centring_hook)();

// The smallest protrusion seen while looking for an edge to cut.
extern double minmaxh;
// Step lengths of a, c, g and t.
extern double chromosome_weights[4];

// sum FILE [C [A]]: the words after "sum" with their integers; count is the
// number of words from "sum" on.
void load_direct_sum(const char* file_name, const int* numbers, int count);
// Cuts component c open at an outward edge and turns the link so that the
// cut faces +x (left) or -x (right, right_side 1) at the origin. 1 when done;
// 0 after restoring ".L".
int prepare_summand(int c, int right_side);
// The protrusion beyond the edge (a, b) seen along u, and the edge's ends
// shifted out past it. Always 1.
int summand_clearance(const Vector& u, const Vector& a, const Vector& b, Vector& a_out,
                      Vector& b_out, double* protrusion);

// What `load chrom` was given after the file name.
struct ChromosomeRequest {
    int given;         // words after the file name: 0 .. 6
    int step;          // sampling step N
    int maximum;       // M; 0: no maximum
    int counts[4];     // expected counts of a, c, g, t
};
// chrom FILE [N [M [A C G T]]]: count is the number of words from "chrom" on.
void load_chromosome(const char* file_name, const int* numbers, int count);
// The walk of the open file; a sampling step below 1 is refused.
void read_chromosome(FILE* file, const ChromosomeRequest& request);
// weight_k = total / count_k, printed; a count of 0 leaves its weight.
void set_chromosome_weights(double total, const int counts[4]);
