// The tests, benchmarks and fuzzers run without start-up: the hooks it
// sets are set before their main runs.
#include "app/hooks.h"

static const bool hooks_installed = (install_hooks(), true);
