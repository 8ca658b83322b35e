// moire's script: what it writes sets again, when run as command lines, the
// very settings moire chose and printed; over many seeds and section scales.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "app/hooks.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "runtime/random.h"
#include "tests/support/output_capture.h"
#include "tests/support/test_commands.h"

namespace {

// Holds the values as printed, hence rounded. The test compares them with params loosely and keeps
// the full values separately for the strict comparison.
struct Chosen {
    int nseg, ncur, vcn;
    double vcA, twist, broff, scale, hstart, hincr, value, saturation;
};

// The three settings lines moire prints, read back.
bool read_settings(const std::string& out, Chosen& c)
{
    // The search starts at the script's last line, so text inside the script can't be taken for
    // the settings lines. If that line is missing, the inner find gives npos, the outer one finds
    // nothing from there, and the function returns false.
    size_t at = out.find("nseg = ", out.find("silent = f"));
    if (at == std::string::npos)
        return false;
    // All eleven conversions have to succeed; sscanf stops at the first mismatch and returns a
    // smaller count.
    return sscanf(out.c_str() + at,
                  "nseg = %d, ncur = %d, vcyl-n = %d, vcyl-A = %lf, twist = %lf, broff = %lf\n"
                  "scale = %lf, hstart = %lf, hincr = %lf, value = %lf, saturation = %lf",
                  &c.nseg, &c.ncur, &c.vcn, &c.vcA, &c.twist, &c.broff, &c.scale, &c.hstart,
                  &c.hincr, &c.value, &c.saturation) == 11;
}

// The script's lines, from its three blank lines to "silent = f".
std::vector<std::string> script_lines(const std::string& out)
{
    std::vector<std::string> lines;
    // The 10 is the length of "silent = f", so that line is kept as the last one. Call this only
    // after read_settings has succeeded, which proves that the marker is there.
    std::istringstream in(out.substr(0, out.find("silent = f") + 10));
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line.rfind("Quorvane>", 0) != 0)
            lines.push_back(line);
    return lines;
}

TEST(Moire, TheScriptSetsAgainWhatWasChosenAndPrinted)
{
    install_hooks();
    const double scales[] = {1, 0.5, 1.7};
    for (int seed = 1; seed <= 12; ++seed) {
        // The seed picks the scale: seed 1 takes 0.5, seed 2 takes 1.7 and seed 3 takes 1, so over
        // twelve seeds each scale is used four times.
        double x = scales[seed % 3];
        start_command_lines();
        params.verbose = 0;
        // A fixed state per seed makes a failing case repeatable.
        set_rand_state(seed * 7919);
        char line[64];
        snprintf(line, sizeof line, "moire 0 %g 1", x);
        std::string out = printed_by_line(line);
        Chosen c{};
        ASSERT_TRUE(read_settings(out, c)) << out;
        // Saved at full precision before anything else runs, because the second moire and the
        // script both overwrite params.
        const double twist = params.twist, broff = params.broff, vcA = params.vcA;
        const double hstart = params.hstart, hincr = params.hincr, value = params.value;
        EXPECT_EQ(params.nsegments, c.nseg);
        EXPECT_EQ(params.ncurve, c.ncur);
        EXPECT_EQ(params.vcn, c.vcn);
        EXPECT_GE(params.vcn, 6);
        EXPECT_LE(params.vcn, 15);
        EXPECT_NEAR(vcA, c.vcA, 5e-4);
        EXPECT_NEAR(twist, c.twist, 0.05);
        EXPECT_NEAR(broff, c.broff, 5e-4);
        const int background = params.background;
        EXPECT_EQ(background & 0xffffff, 0) << "black";
        EXPECT_DOUBLE_EQ(params.cyl_rad, 1.02);

        // Run again, from whatever another moire left behind.
        std::vector<std::string> lines = script_lines(out);
        ASSERT_EQ(lines.front(), "reset all");
        ASSERT_EQ(lines.back(), "silent = f");
        // Another moire disturbs the settings first; otherwise the script could pass by merely
        // leaving them alone.
        printed_by_line("moire 0 2.5 0");
        std::string again = printed_by_lines(lines);
        // Complaints are recognised by "!" or "***" in the output, so a script line that the
        // executor rejects fails here even if the settings happen to match.
        EXPECT_EQ(again.find('!'), std::string::npos) << again;
        EXPECT_EQ(again.find("***"), std::string::npos) << again;
        EXPECT_EQ(params.nsegments, c.nseg) << line;
        EXPECT_EQ(params.ncurve, c.ncur) << line;
        EXPECT_EQ(params.vcn, c.vcn);
        EXPECT_NEAR(params.vcA, vcA, 1e-6);
        EXPECT_NEAR(params.twist, twist, 1e-6);
        EXPECT_NEAR(params.broff, broff, 1e-6);
        EXPECT_NEAR(params.hstart, hstart, 1e-6);
        EXPECT_NEAR(params.hincr, hincr, 1e-6);
        EXPECT_NEAR(params.value, value, 1e-6);
        // Compared with the printed scale, as no full value was saved, hence the wider tolerance
        // than the 1e-6 above.
        EXPECT_NEAR(params.scale, c.scale, 5e-3);
        EXPECT_DOUBLE_EQ(params.cyl_rad, 1.02);
        EXPECT_EQ(params.background, background);
        EXPECT_EQ(params.Drawing, 1);
        EXPECT_EQ(params.silent, 0);
    }
}

}  // namespace
