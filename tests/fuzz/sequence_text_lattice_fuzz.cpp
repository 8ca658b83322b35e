// Fuzzes the text lattice reader of knot sequences knot after knot.
#include "tests/fuzz/sequence_fuzz.h"

SEQUENCE_FUZZER(SequenceKind::text_lattice)
