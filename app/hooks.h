// The hooks through which the lower floors call up: start-up sets them all
// before anything runs, and so does every program that links the library
// without start-up (the tests, benchmarks and fuzzers).
#pragma once

void install_hooks();
