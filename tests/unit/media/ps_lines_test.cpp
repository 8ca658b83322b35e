// Data lines made by several threads: the file and the progress shown are
// those of the line-by-line writer, byte for byte, in every surface psmode.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/support/output_capture.h"
#include "tests/support/test_drawing.h"
#include "tests/support/test_folder.h"

#include "media/postscript.h"
#include "media/ps_options.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"

namespace {

// The text with the export's own name in place of `name` and without the
// creation date, which may tick between two exports.
std::string comparable(std::string text, const std::string& name)
{
    for (size_t at; (at = text.find(name)) != std::string::npos;)
        text.replace(at, name.size(), "NAME");
    size_t date = text.find("%%CreationDate:");
    if (date != std::string::npos)
        text.erase(date, text.find('\n', date) - date);
    return text;
}

class PsLines : public testing::Test {
protected:
    void SetUp() override
    {
        // 1500 beads: some 27,000 quads, a few chunks of lines
        start_batch_export_tube(1500);
        set_page_size(612, 792);
        snprintf(ps_extension, sizeof ps_extension, "%s", ".eps");
        ps_fancy.draw = FANCY_KNOT;
    }
    void TearDown() override
    {
        ps_parallel_lines_from = saved_from;
        set_parameter_defaults();
        snprintf(ps_coord_format, sizeof ps_coord_format, "%s", "%.2f %.2f ");
    }
    // The file and what psout printed, written from `from` fragments on side by side.
    std::pair<std::string, std::string> export_from(int64_t from, const std::string& name)
    {
        ps_parallel_lines_from = from;
        std::string path = folder.path(name);
        std::string printed = printed_by([&] { psout(path.c_str(), "", "", 1); });
        return {comparable(read_file(path + ".eps"), name), comparable(printed, name)};
    }
    TestFolder folder;
    int64_t saved_from = ps_parallel_lines_from;
};

TEST_F(PsLines, SideBySideLinesMatchTheLineByLineWriter)
{
    struct Case {
        int psmode;
        int pszinfo;
        const char* format;
    } cases[] = {
        {1, 0, "%.2f %.2f "}, {2, 1, "%.2f %.2f "}, {3, 0, "%.3f %.3f "}, {4, 0, "%.2f %.2f "},
        {0, 0, "%.2f %.2f "}, {10, 0, "%.1f %.1f "}, {11, 1, "%.2f %.2f "},
        {100, 0, "%.2f %.2f "}, {1, 0, "%g %g "},
    };
    params.silent = 0;  // the progress lines are compared too
    for (const Case& c : cases) {
        params.psmode = c.psmode;
        params.pszinfo = c.pszinfo;
        params.psM = params.psN = 2;
        snprintf(ps_coord_format, sizeof ps_coord_format, "%s", c.format);
        auto [serial, serial_printed] = export_from(INT64_MAX, "serial");
        auto [parallel, parallel_printed] = export_from(0, "parallel");
        ASSERT_GT(ps_quads_seen, 20000) << "enough quads for several chunks";
        EXPECT_GT(serial.size(), 100000u) << "psmode " << c.psmode;
        EXPECT_TRUE(serial == parallel) << "psmode " << c.psmode << " format " << c.format;
        EXPECT_EQ(parallel_printed, serial_printed) << "psmode " << c.psmode;
    }
}

}  // namespace
