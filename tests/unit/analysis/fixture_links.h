// The knot fixtures of the source tree, for the analysis tests.
#pragma once
#include <string>

#include "knot/load_save.h"
#include "tests/support/test_folder.h"

// Replaces the link by the fixture; false when it does not load.
inline bool load_fixture(const char* name)
{
    return load_link_quietly(fixture_knot_path(name).c_str(), nullptr, 1) == 1;
}
