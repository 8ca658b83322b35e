// What the tangle tests read of a run: messages and complaints together.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "tests/support/output_capture.h"

// Complaints go to standard error, messages to standard output.
template <class F>
std::string said_by(F f)
{
    testing::internal::CaptureStderr();
    std::string out = printed_by(f);
    return out + testing::internal::GetCapturedStderr();
}

// A complaint as it is shown.
inline std::string shown(const std::string& error)
{
    return " *** " + error.substr(error[0] == '!' ? 1 : 0);
}
