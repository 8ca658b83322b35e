// Fuzzes the short path reader of knot sequences knot after knot.
#include "tests/fuzz/sequence_fuzz.h"

SEQUENCE_FUZZER(SequenceKind::short_path)
