// The knot fixtures of the source tree, for the analysis tests.
#pragma once
#include <string>

#include "knot/load_save.h"

inline std::string fixture_path(const char* name)
{
    std::string here = __FILE__;
    return here.substr(0, here.rfind("/unit/")) + "/fixtures/knots/" + name;
}

// Replaces the link by the fixture; false when it does not load.
inline bool load_fixture(const char* name)
{
    return load_link_quietly(fixture_path(name).c_str(), nullptr, 1) == 1;
}
