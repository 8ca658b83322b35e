// What command lines print, for unit tests that run them.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/executor.h"
#include "runtime/messages.h"

// Standard output of the lines, run one after the other.
inline std::string printed_by_lines(const std::vector<std::string>& lines)
{
    testing::internal::CaptureStdout();
    for (const std::string& line : lines)
        execute_command_text(line.c_str());
    return testing::internal::GetCapturedStdout();
}

// Standard output of whatever f does.
template <class F>
std::string printed_by(F f)
{
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

// Standard output of one line.
inline std::string printed_by_line(const std::string& line)
{
    return printed_by_lines({line});
}

// A complaint of other text, so that the next notice is not taken for a
// repeat of the last one.
inline void forget_previous_complaint()
{
    testing::internal::CaptureStdout();
    print_error_text("!separator");
    testing::internal::GetCapturedStdout();
}

// Complaints print as " *** text"; expectations write them as the
// program's "!text".
inline std::string as_written(const std::string& printed)
{
    std::string out;
    size_t start = 0;
    while (start < printed.size()) {
        size_t end = printed.find('\n', start);
        end = end == std::string::npos ? printed.size() : end + 1;
        std::string line = printed.substr(start, end - start);
        if (line.rfind(" *** ", 0) == 0)
            line = "!" + line.substr(5);
        out += line;
        start = end;
    }
    return out;
}
