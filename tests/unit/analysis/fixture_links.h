// The knot fixtures of the source tree, for the analysis tests.
#pragma once
#include <string>

#include "knot/load_save.h"

// From the source tree's absolute path: a compiler cache may make __FILE__
// relative to the build folder.
inline std::string fixture_path(const char* name)
{
    return std::string(QV_SOURCE_TREE) + "/tests/fixtures/knots/" + name;
}

// Replaces the link by the fixture; false when it does not load.
inline bool load_fixture(const char* name)
{
    return load_link_quietly(fixture_path(name).c_str(), nullptr, 1) == 1;
}
