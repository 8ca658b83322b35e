// The knot fixtures of the source tree, for the analysis tests.
#pragma once
#include <string>

#include "knot/load_save.h"

inline std::string fixture_path(const char* name)
{
    // Not __FILE__: a compiler cache may make it relative to the build.
    return std::string(QV_SOURCE_TREE) + "/tests/fixtures/knots/" + name;
}

// Replaces the link by the fixture; false when it does not load.
inline bool load_fixture(const char* name)
{
    return load_link_quietly(fixture_path(name).c_str(), nullptr, 1) == 1;
}
