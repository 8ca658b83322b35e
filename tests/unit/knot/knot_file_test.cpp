// The knot file: byte-exact files in every location format and with each
// optional section, the writer's order, recognition of the header, the
// section loop on hand-made files (unknown, empty, truncated and malformed
// sections), COMM sections under secure mode, and the sections kept for
// other subsystems across a load and a save.
#include "knot/knot_file.h"

#include <gtest/gtest.h>

#include "tests/support/output_capture.h"

#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/test_links.h"

#include "knot/arena.h"
#include "knot/memory.h"
#include "lattice/walk_strings.h"
#include "render/draw.h"
#include "knot/view_matrix.h"
#include "runtime/aliases.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/strings.h"
#include "runtime/timed.h"
#include "analysis/knot_changed.h"

namespace {

// ---- byte tables ----

// Tokens separated by blanks: 'text' is its ASCII bytes, NN*K the byte NN
// K times, anything else pairs of hex digits.
std::string bytes_of(const std::string& table)
{
    // Tokens are taken one at a time and i is moved past each of them. Hex tokens are written in
    // the order they stand, so a number in a table appears with its highest byte first.
    std::string bytes;
    size_t i = 0;
    // Turns one hex digit into its value; setting bit 0x20 maps upper case to lower case, so F and
    // f both give 15.
    auto digit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    while (i < table.size()) {
        char c = table[i];
        if (c == ' ' || c == '\n') {
            ++i;
        } else if (c == '\'') {
            // Quoted text runs to the next quote and may contain blanks, as in 'Quorvane 1.0'.
            // There is no escape, so a text can't contain a quote itself.
            size_t end = table.find('\'', i + 1);
            bytes += table.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            size_t end = table.find_first_of(" \n", i);
            if (end == std::string::npos)
                end = table.size();
            std::string token = table.substr(i, end - i);
            size_t star = token.find('*');
            // The count after the star is decimal: 00*12 stands for twelve zero bytes, not
            // eighteen.
            if (star != std::string::npos) {
                char b = (char)(digit(token[0]) << 4 | digit(token[1]));
                bytes += std::string((size_t)std::stol(token.substr(star + 1)), b);
            } else {
                for (size_t k = 0; k + 1 < token.size(); k += 2)
                    bytes += (char)(digit(token[k]) << 4 | digit(token[k + 1]));
            }
            i = end;
        }
    }
    return bytes;
}

// Each copy is followed by a blank, so that the last token does not run into whatever is appended
// to the result.
std::string repeat(const std::string& text, int n)
{
    std::string out;
    for (int k = 0; k < n; ++k)
        out += text + " ";
    return out;
}

// Sixteen bytes: twelve of text, two blanks, a form feed and a newline. Tests that look at a fixed
// offset in a saved file count from this length.
const std::string header = "'Quorvane 1.0' 20 20 0c 0a ";
// What the writer puts after the last section. The reader stops at "endf", so hand-made files may
// leave out the four newlines.
const std::string ending = " 'endf' 0a0a0a0a";

// The temporary file is rewound so that reading starts at its first byte, and it disappears when
// the caller closes it.
FILE* file_of(const std::string& bytes)
{
    FILE* file = tmpfile();
    fwrite(bytes.data(), 1, bytes.size(), file);
    rewind(file);
    return file;
}

// The size is the current position, so this has to be called while the file still stands at the
// end of what was written. Reading back moves the position.
std::string contents(FILE* file)
{
    fflush(file);
    long size = ftell(file);
    rewind(file);
    std::string bytes((size_t)size, '\0');
    bytes.resize(fread(bytes.data(), 1, bytes.size(), file));
    return bytes;
}

// ---- links ----

struct Part {
    int closed;
    std::vector<Vector> points;
};
using Link = std::vector<Part>;

// Closed: (0,0,0) (125,0,0) (125,62.5,0) (0,62.5,-125); open: (-125,0,0)
// (-125,0,125). Every coordinate, scale and step of the formats is exact.
const Link general_link = {
    {1, {{0, 0, 0}, {125, 0, 0}, {125, 62.5, 0}, {0, 62.5, -125}}},
    {0, {{-125, 0, 0}, {-125, 0, 125}}},
};
// A closed unit square and an open unit step: every step a lattice step,
// the open component's closing step too.
const Link lattice_link = {
    {1, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
    {0, {{0, 0, 1}, {0, 0, 2}}},
};
// The smallest link that many tests share, together with the bytes it takes in format 0. The LOCF
// length of hex 24 is 36: three beads of three floats of four bytes.
const Link three_beads = {{0, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}}};
const std::string three_beads_bytes =
    "'comp' 'Attr' 00000000 'LOCF' 00000024 00000000 00000000 00000000 "
    "3f800000 00000000 00000000 40000000 00000000 00000000";

// Both counts are set to zero first, since components are added behind those already present. Only
// the link is replaced; names, clusters and kept sections stay as they were.
void make_link(const Link& link)
{
    ncomps = nbeads = 0;
    for (const Part& part : link)
        add_link_component(part.points, part.closed);
}

// Checks the global tables against a link without any tolerance. Components must lie one behind
// the other in the bead array, so each is expected to start at the running count b. The assertion
// on the number of components keeps the loop from indexing past the end of link, but it leaves
// only this function, and the calling test goes on.
void expect_link(const Link& link, const std::string& why)
{
    ASSERT_EQ(ncomps, (int)link.size()) << why;
    int b = 0;
    for (int c = 0; c < ncomps; ++c) {
        const Part& part = link[(size_t)c];
        EXPECT_EQ(comps[c].first, b) << why << " component " << c;
        EXPECT_EQ(comps[c].last, b + (int)part.points.size() - 1) << why << " component " << c;
        EXPECT_EQ(comps[c].closed, part.closed) << why << " component " << c;
        for (const Vector& p : part.points) {
            EXPECT_EQ(beads[b].x, p.x) << why << " bead " << b;
            EXPECT_EQ(beads[b].y, p.y) << why << " bead " << b;
            EXPECT_EQ(beads[b].z, p.z) << why << " bead " << b;
            ++b;
        }
    }
    EXPECT_EQ(nbeads, b) << why;
}

// Takes the place of the real clock so that files with a Date section can be compared byte for
// byte. The low 32 bits are 23456789 in hex, which is what the tables expect.
int64_t fixed_clock()
{
    return 0x123456789LL;  // beyond 32 bits: the Date keeps the low ones
}

// Filled by record_command and emptied by reset_state.
std::vector<std::string> commands_run;
// Stands in for the command interpreter when a test only wants to see which text reached it. The
// line is copied, so the record does not depend on the reader's buffer afterwards, and 1 is
// returned.
int record_command(char* line)
{
    commands_run.emplace_back(line);
    return 1;
}

// Reader and writer work on global state: the link, the parameters, the bead arena, the kept
// sections and a set of hooks. The fixture brings all of this to a known start before each test
// and undoes it afterwards. saved() runs the writer and loaded() runs the header check and the
// section loop, each on a temporary file with the output captured, and the tests compare bytes and
// messages.
class KnotFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        graphics_enabled = 0;
        exhibit_mode = 0;
        program_running = 1;
        secure_mode = 0;
        echo_commands = 0;
        record_file = echo_file = nullptr;
        // The defaults come before the arena is rebuilt, so that the arena is made under them and
        // not under parameters left by another test.
        set_parameter_defaults();
        release_knot_arena();
        // Whatever the arena prints while it is set up is swallowed here, so that it does not turn
        // up among the messages of a test.
        testing::internal::CaptureStdout();
        init_knot_arena();
        testing::internal::GetCapturedStdout();
        memory_clear();
        reset_state();
        // These tests hold the store's own keeping of CELT, as without the designer.
        saved_celt_reader = handle_CELT_record_hook;
        saved_celt_writer = write_CELT_section_hook;
        handle_CELT_record_hook = nullptr;
        write_CELT_section_hook = nullptr;
        // ... and of WORM, as without the worms.
        saved_worm_free = worm_free_all_hook;
        saved_worm_loaded = worms_loaded_hook;
        saved_worm_writer = write_WORM_section_hook;
        worm_free_all_hook = nullptr;
        worms_loaded_hook = nullptr;
        write_WORM_section_hook = nullptr;
        // And the store's keeping of TRIA and ATGC, as without the triads' owner.
        saved_triads_begin = triads_load_begin_hook;
        saved_tria_reader = handle_TRIA_section_hook;
        saved_atgc_reader = handle_ATGC_section_hook;
        saved_tria_writer = write_TRIA_section_hook;
        saved_atgc_writer = write_ATGC_section_hook;
        triads_load_begin_hook = nullptr;
        handle_TRIA_section_hook = handle_ATGC_section_hook = nullptr;
        write_TRIA_section_hook = write_ATGC_section_hook = nullptr;
    }

    void TearDown() override
    {
        // The hooks go back first, then the state and the arena are made new, so that tests of
        // other subsystems in the same program find their owners connected and no link left over.
        handle_CELT_record_hook = saved_celt_reader;
        write_CELT_section_hook = saved_celt_writer;
        worm_free_all_hook = saved_worm_free;
        worms_loaded_hook = saved_worm_loaded;
        write_WORM_section_hook = saved_worm_writer;
        triads_load_begin_hook = saved_triads_begin;
        handle_TRIA_section_hook = saved_tria_reader;
        handle_ATGC_section_hook = saved_atgc_reader;
        write_TRIA_section_hook = saved_tria_writer;
        write_ATGC_section_hook = saved_atgc_writer;
        reset_state();
        memory_clear();
        release_knot_arena();
        init_knot_arena();
        set_parameter_defaults();
    }

    // One variable for each hook that SetUp clears. A hook added there needs its variable here and
    // its line in TearDown, or it stays disconnected for the rest of the program.
    int (*saved_celt_reader)(FILE*) = nullptr;
    void (*saved_worm_free)() = nullptr;
    void (*saved_worm_loaded)() = nullptr;
    void (*saved_worm_writer)(FILE*) = nullptr;
    void (*saved_celt_writer)(FILE*) = nullptr;
    void (*saved_triads_begin)() = nullptr;
    int (*saved_tria_reader)(FILE*, int) = nullptr;
    int (*saved_atgc_reader)(FILE*, int) = nullptr;
    void (*saved_tria_writer)(FILE*, int) = nullptr;
    void (*saved_atgc_writer)(FILE*, int) = nullptr;

    // Empties what a load or a row of a table can leave behind. It is called between rows as well
    // as between tests. The parameters are not touched, so tests that change them in a row call
    // set_parameter_defaults too.
    static void reset_state()
    {
        ncomps = nbeads = 0;
        nclusters = 0;
        set_string(&link_name, nullptr);
        meta_delete(nullptr);
        delete_name_value(&alias_head, &alias_tail, nullptr);
        // A null tag drops the kept sections of all tags at once.
        forget_kept_sections(nullptr);
        rational_fraction = RationalFraction{};
        loaded_date = 0;
        loaded_iteration = 0;
        set_view_rotation_identity();
        knot_drawing_mode = 1;
        multi_valued_cylinders = 0;
        knot_file_clock = fixed_clock;
        // This puts the real interpreter back, so a test that wants record_command has to install
        // it after the last call of reset_state.
        knot_file_command_runner = execute_command_line;
        commands_run.clear();
    }

    // The file the writer makes of the link, and what it printed.
    static std::string saved(int format, std::string* printed = nullptr, int* result = nullptr)
    {
        // The file is written from an empty temporary file, read back before it is closed, and
        // returned as a string. The capture covers the writer alone, so printed holds its messages
        // and nothing else.
        FILE* file = tmpfile();
        forget_previous_complaint();
        testing::internal::CaptureStdout();
        int r = write_knot_file(file, format);
        std::string out = testing::internal::GetCapturedStdout();
        if (printed)
            *printed = out;
        // The result is handed out separately because a failing save also leaves bytes, and some
        // tests compare that unfinished file.
        if (result)
            *result = r;
        std::string bytes = contents(file);
        fclose(file);
        return bytes;
    }

    // What one load produced. result is the value of the section loop, or -1 when the bytes were
    // not recognised as a knot file and the loop was not run. out and err are the text on the two
    // streams, and extras is what the loop reports to its caller outside the global tables.
    struct Loaded {
        int result;
        std::string out, err;
        KnotFileExtras extras;
    };

    // Recognises the bytes as a knot file and runs the section loop.
    static Loaded loaded(const std::string& bytes)
    {
        Loaded l{};
        FILE* file = file_of(bytes);
        forget_previous_complaint();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // The header check leaves the file just behind the header, and the section loop starts
        // reading from there. The two have to run in this order on the same open file.
        KnotFileKind kind = recognise_knot_file(file, "test.qv");
        l.result = kind == KnotFileKind::knot_file ? read_knot_file_sections(file, &l.extras) : -1;
        // Both captures are ended before the function returns; one left open would make the next
        // CaptureStdout or CaptureStderr fail.
        l.err = testing::internal::GetCapturedStderr();
        l.out = testing::internal::GetCapturedStdout();
        fclose(file);
        return l;
    }
};

// ---- writing ----

TEST_F(KnotFileTest, LocationFormatsAreWrittenByteForByte)
{
    // format is the number passed to the writer, and table is the file between the header and the
    // ending.
    struct Case {
        int format;
        const Link* link;
        std::string table;
    };
    // Worked numbers for the scaled formats: in LOCS a z of 0 lies 125 above the origin, and 125
    // divided by 2^-9 is 64000, hex fa00. In LOCC a y step of 62.5 divided by 0.5 is 125, hex 7d,
    // and -125 is hex 83. CUBE packs three bits per step from the lowest bit upwards, so the codes
    // 1 0 2 3 and four set fill bits make 81 f6.
    const Case cases[] = {
        {0, &general_link,
         "'comp' 'Attr' 00000001 'LOCF' 00000030 "
         "00000000 00000000 00000000  42fa0000 00000000 00000000 "
         "42fa0000 427a0000 00000000  00000000 427a0000 c2fa0000 "
         "'comp' 'Attr' 00000000 'LOCF' 00000018 "
         "c2fa0000 00000000 00000000  c2fa0000 00000000 42fa0000"},
        {14, &general_link,
         "'comp' 'Attr' 00000001 'LOCD' 00000060 "
         "0000000000000000 0000000000000000 0000000000000000 "
         "405f400000000000 0000000000000000 0000000000000000 "
         "405f400000000000 404f400000000000 0000000000000000 "
         "0000000000000000 404f400000000000 c05f400000000000 "
         "'comp' 'Attr' 00000000 'LOCD' 00000030 "
         "c05f400000000000 0000000000000000 0000000000000000 "
         "c05f400000000000 0000000000000000 405f400000000000"},
        // extents 125, 62.5, 125: scale 125/64000 = 2^-9, origin the minimum
        {1, &general_link,
         "'comp' 'Attr' 00000001 'LOCS' 00000028 3b000000 00000000 00000000 c2fa0000 "
         "0000 0000 fa00  fa00 0000 fa00  fa00 7d00 fa00  0000 7d00 0000 "
         "'comp' 'Attr' 00000000 'LOCS' 0000001c 3b000000 c2fa0000 00000000 00000000 "
         "0000 0000 0000  0000 0000 fa00"},
        // largest steps 125, 62.5, 125 (the closing edge counted): scales
        // 1, 0.5, 1; the open component has no x or y extent: scale 0
        {2, &general_link,
         "'comp' 'Attr' 00000001 'LOCC' 00000021 3f800000 3f000000 3f800000 "
         "00000000 00000000 00000000  7d 00 00  00 7d 00  83 00 83 "
         "'comp' 'Attr' 00000000 'LOCC' 0000001b 00000000 00000000 3f800000 "
         "c2fa0000 00000000 00000000  00 00 7d"},
        {4, &lattice_link,
         "'comp' 'Attr' 00000001 'LOCI' 00000030 "
         "00000000 00000000 00000000  00000001 00000000 00000000 "
         "00000001 00000001 00000000  00000000 00000001 00000000 "
         "'comp' 'Attr' 00000000 'LOCI' 00000018 "
         "00000000 00000000 00000001  00000000 00000000 00000002"},
        // E N W S: codes 1 0 2 3 in 12 bits, four fill bits; +z -z: codes
        // 4 5 in 6 bits, two fill bits
        {21, &lattice_link,
         "'comp' 'Attr' 00000001 'CUBE' 00000012 00000004 00000000 00000000 00000000 81 f6 "
         "'comp' 'Attr' 00000000 'CUBE' 00000011 00000002 00000000 00000000 00000001 ec"},
    };
    for (const Case& c : cases) {
        make_link(*c.link);
        std::string printed;
        int result = 0;
        std::string bytes = saved(c.format, &printed, &result);
        EXPECT_EQ(result, 1) << c.format;
        EXPECT_EQ(printed, "") << c.format;
        EXPECT_EQ(bytes, bytes_of(header + c.table + ending)) << "format " << c.format;
        // Saving must not disturb the link in memory. The LOCI row can hold to this because its
        // link already lies on lattice points with the first bead at the origin, so there is
        // nothing to translate.
        expect_link(*c.link, "the writer leaves the link");
    }
}

TEST_F(KnotFileTest, OptionalSectionsAreWrittenInPlace)
{
    // set changes the one thing the row is about, after the link has been made and all else is at
    // its defaults. The table is therefore the full list of sections that this single change
    // brings into the file.
    struct Case {
        const char* what;
        const Link* link;  // none: the empty link
        std::function<void()> set;
        std::string table;  // the whole file after the header, "endf" excluded
    };
    // IDEN holds the number of clusters and then a two-byte bead number and a one-byte id for each
    // bead whose id is not 0: 4 + 2 * 3 = 10 bytes for two such beads. FRAC changes to its long
    // form as soon as p or q goes beyond 32000 in size, although 16 bits would hold a little more.
    // The doubles of VIEW stand with their lowest byte first, unlike the other numbers in the
    // file.
    const Case cases[] = {
        {"nothing", nullptr, [] {}, ""},
        {"name", nullptr, [] { set_string(&link_name, "trefoil"); }, "'NAME' 00000007 'trefoil'"},
        {"empty name", nullptr, [] { set_string(&link_name, ""); }, ""},
        {"metadata", nullptr, [] { meta_set_text("Color", "red"); },
         "'META' 0000000c 00000005 'Colorred'"},
        {"clusters", &three_beads,
         [] {
             allocate_cluster_array();
             nclusters = 2;
             bead_clusters[1] = 1;
             bead_clusters[2] = 2;
         },
         "'IDEN' 0000000a 00000002 0001 01 0002 02 " + three_beads_bytes},
        {"clusters without ids", nullptr, [] { nclusters = 3; }, "'IDEN' 00000004 00000003"},
        {"view", nullptr,
         [] {
             params.str_vm = 1;
             view_matrix[12] = 2.5;
         },
         "'VIEW' 00000080 000000000000f03f 00*24  00*8 000000000000f03f 00*16 "
         "00*16 000000000000f03f 00*8  0000000000000440 00*16 000000000000f03f"},
        {"iteration", nullptr,
         [] {
             params.itsave = 1;
             params.iteration = 1234;
         },
         "'Iter' 000004d2"},
        {"date", nullptr, [] { params.svdate = 1; }, "'Date' 23456789"},
        {"short fraction", nullptr, [] { rational_fraction = {32000, -32000}; },
         "'FRAC' 00000004 7d00 8300"},
        {"long fraction", nullptr, [] { rational_fraction = {32001, -32000}; },
         "'FRAC' 00000008 00007d01 ffff8300"},
        {"long fraction by q", nullptr, [] { rational_fraction = {3, -32001}; },
         "'FRAC' 00000008 00000003 ffff82ff"},
        {"no fraction", nullptr, [] { rational_fraction = {5, 0}; }, ""},
        {"colours", &three_beads,
         [] {
             params.scmode = 4;
             comps[0].colour[0] = 1;
             comps[0].colour[1] = 0.5;
             comps[0].colour[2] = 0.25;
         },
         "'comp' 'Attr' 00000000 'COLR' 0000000c 3f800000 3f000000 3e800000 "
         "'LOCF' 00000024 00000000 00000000 00000000 "
         "3f800000 00000000 00000000 40000000 00000000 00000000"},
        {"colours by ccmode", &three_beads,
         [] {
             params.ccmode = 4;
             comps[0].colour[0] = comps[0].colour[1] = comps[0].colour[2] = 0;
         },
         "'comp' 'Attr' 00000000 'COLR' 0000000c 00000000 00000000 00000000 "
         "'LOCF' 00000024 00000000 00000000 00000000 "
         "3f800000 00000000 00000000 40000000 00000000 00000000"},
        {"radii", &three_beads,
         [] {
             multi_valued_cylinders = 1;
             comps[0].radius = 0.5;
         },
         "'comp' 'Attr' 00000000 'Mcyl' 3f000000 "
         "'LOCF' 00000024 00000000 00000000 00000000 "
         "3f800000 00000000 00000000 40000000 00000000 00000000"},
    };
    for (const Case& c : cases) {
        // Both resets are needed: the first clears the link, name, clusters and fraction, the
        // second the switches such as svdate and scmode that an earlier row has turned on.
        reset_state();
        set_parameter_defaults();
        if (c.link)
            make_link(*c.link);
        // Runs after make_link because several rows write into comps[0] or into the cluster ids of
        // the link's beads.
        c.set();
        std::string printed;
        EXPECT_EQ(saved(0, &printed), bytes_of(header + c.table + ending)) << c.what;
        EXPECT_EQ(printed, "") << c.what;
    }
}

// Every optional section at once, the kept ones read from a file in another
// order: the writer puts them in its own.
TEST_F(KnotFileTest, WriterOrder)
{
    // The kept sections have lengths that fit the three beads of the link: three triads of 24
    // bytes make hex 48, and the sequence has three letters. With other lengths the writer would
    // leave them out, and the order could not be seen.
    const std::string dnal = "'DNAL' 0000006c 00000002 " + repeat("3f800000", 26);
    const std::string worm = "'WORM' 00000014 00000000 3f800000 40000000 40400000 "
                             "3f800000 3f000000 3e800000 00000000";
    const std::string tria = "'TRIA' 00000048 " +
                             repeat("3f800000 00000000 00000000 00000000 3f800000 00000000", 3);
    const std::string atgc = "'ATGC' 00000003 'ATG'";
    const std::string celt = "'CELT' 00000012 'grid' 00000002 00000003 00 01 10 ff 00 00";
    const std::string thol = "'THOL' 00000020 00000001 00000002 00000003 00000004 "
                             "fffffffb fffffffa fffffff9 fffffff8";
    // THOL comes first here and DNAL last, the reverse of what the writer does. A writer that
    // merely repeated the order of reading would fail the comparison below.
    Loaded l = loaded(bytes_of(header + thol + " " + three_beads_bytes + " " + tria + " " +
                               atgc + " " + celt + " " + worm + " " + dnal + " 'endf'"));
    ASSERT_EQ(l.result, 1) << l.out;

    // The remaining sections come from memory and not from the file, so they are set after the
    // load.
    set_string(&link_name, "trefoil");
    meta_set_text("Color", "red");
    allocate_cluster_array();
    nclusters = 2;
    bead_clusters[1] = 1;
    bead_clusters[2] = 2;
    params.str_vm = 1;
    params.itsave = 1;
    params.iteration = 1234;
    params.svdate = 1;
    rational_fraction = {3, 5};
    params.scmode = 4;
    comps[0].colour[0] = 1;
    comps[0].colour[1] = 0.5;
    comps[0].colour[2] = 0.25;

    // Name and metadata first, then the looping state, clusters, view, iteration, date, fraction
    // and worms, then the component with its colour ahead of its locations, and the triads,
    // sequence, Celtic section and holders at the end.
    const std::string expected =
        header + "'NAME' 00000007 'trefoil' 'META' 0000000c 00000005 'Colorred' " + dnal +
        " 'IDEN' 0000000a 00000002 0001 01 0002 02 "
        "'VIEW' 00000080 000000000000f03f 00*24  00*8 000000000000f03f 00*16 "
        "00*16 000000000000f03f 00*8  00*24 000000000000f03f "
        "'Iter' 000004d2 'Date' 23456789 'FRAC' 00000004 0003 0005 " +
        worm +
        " 'comp' 'Attr' 00000000 'COLR' 0000000c 3f800000 3f000000 3e800000 "
        "'LOCF' 00000024 00000000 00000000 00000000 "
        "3f800000 00000000 00000000 40000000 00000000 00000000 " +
        tria + " " + atgc + " " + celt + " " + thol + ending;
    EXPECT_EQ(saved(0), bytes_of(expected));
}

TEST_F(KnotFileTest, CubeRefusesStepsOffTheLattice)
{
    // The first step of this link is 125 along x, so the refusal comes before any step code has
    // been stored.
    make_link(general_link);
    testing::internal::CaptureStderr();
    std::string printed;
    // Starts at 1 so that the 0 expected below has to come from the writer.
    int result = 1;
    std::string bytes = saved(21, &printed, &result);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 0);
    // (125, 0, 0): 2^(126 mod 32) | 2^3 | 2^5
    EXPECT_EQ(err, "bad increment (1073741864) (125 0 0)\n");
    EXPECT_EQ(printed, " *** bad increment seen!  this file format is for cubic lattice knots only\n");
    // the file stops inside the first section
    EXPECT_EQ(bytes, bytes_of(header + "'comp' 'Attr' 00000001 'CUBE' 00000012 00000004 "
                                       "00000000 00000000 00000000"));
}

TEST_F(KnotFileTest, CubeWritesTheClosingStepOfAnyComponent)
{
    // result is the value expected of the writer. When it is 0, table is only the beginning of the
    // section, and the file must end there.
    struct Case {
        const char* what;
        Link link;
        int result;
        std::string table;  // the CUBE section, or the start of it
        const char* err;
    };
    // The eight codes are 0 0 1 1 3 3 2 2. Packed from the lowest bit upwards they fill 24 bits as
    // 40 b2 49, and with the count and the start point the length is 4 + 12 + 3 = 19. The second
    // row fails although both of its own steps are lattice steps: the step from the last bead to
    // the first is coded for open components too.
    const Case cases[] = {
        // n = 8: three bytes and no fill bits; N N E E S S W W
        {"eight codes", {{1, {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {1, 2, 0}, {2, 2, 0}, {2, 1, 0},
                                {2, 0, 0}, {1, 0, 0}}}},
         1, "'CUBE' 00000013 00000008 00000000 00000000 00000000 40 b2 49", ""},
        // the closing step (-2, 0, 0): 2^(-1 mod 32) | 2^3 | 2^5, as an int
        {"open chain that does not close", {{0, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}}}, 0,
         "'CUBE' 00000012 00000003 00000000 00000000 00000000",
         "bad increment (-2147483608) (-2 0 0)\n"},
        // the start point is rounded, halves away from zero
        {"rounded start", {{0, {{-0.5, 1.5, 2.4}, {-0.5, 1.5, 3.4}}}}, 1,
         "'CUBE' 00000011 00000002 ffffffff 00000002 00000002 ec", ""},
    };
    for (const Case& c : cases) {
        make_link(c.link);
        testing::internal::CaptureStderr();
        int result = 0;
        std::string bytes = saved(21, nullptr, &result);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err) << c.what;
        EXPECT_EQ(result, c.result) << c.what;
        // The closed flag is put in as the last hex digit of the Attr value.
        std::string expected = header + "'comp' 'Attr' 0000000" +
                               std::to_string(c.link[0].closed) + " " + c.table;
        // A refused save stops inside the section, so the ending is expected only after success.
        if (c.result)
            expected += ending;
        EXPECT_EQ(bytes, bytes_of(expected)) << c.what;
    }
}

TEST_F(KnotFileTest, LociSnapsTheLinkAndReportsMovedBeads)
{
    // The first bead lies 0.25 off the lattice in x, so the whole link is moved by -0.25 and its
    // beads come to (0,0,0), (1,0.5,0) and (3,0,0.004). Rounding for the file then moves the
    // second by 0.5, which is reported, and the third by 0.004, which is not counted as
    // significant.
    make_link({{0, {{0.25, 0, 0}, {1.25, 0.5, 0}}}, {0, {{3.25, 0, 0.004}}}});
    std::string printed;
    std::string bytes = saved(4, &printed);
    // bead 0 moves to (0,0,0); (1, 0.5, 0) rounds to (1, 1, 0), half away
    EXPECT_EQ(bytes, bytes_of(header +
                              "'comp' 'Attr' 00000000 'LOCI' 00000018 "
                              "00000000 00000000 00000000  00000001 00000001 00000000 "
                              "'comp' 'Attr' 00000000 'LOCI' 0000000c "
                              "00000003 00000000 00000000" +
                              ending));
    EXPECT_EQ(printed, "translated by (-0.250000, 0.000000, 0.000000) to cubic lattice\n"
                       " *** some vertices (1) had locations moved significantly\n");
    // The translation stays in memory after the save, while the rounding is applied only to what
    // is written.
    expect_link({{0, {{0, 0, 0}, {1, 0.5, 0}}}, {0, {{3, 0, 0.004}}}}, "snapped, not rounded");
}

TEST_F(KnotFileTest, LocsWritesZeroOffsetsForAComponentWithoutExtent)
{
    // Two beads at one place have no extent in any direction, so the scale is 0 and must not be
    // divided by. The length is 16 for scale and origin plus 2 * 6 for the offsets.
    make_link({{1, {{3, 3, 3}, {3, 3, 3}}}});
    EXPECT_EQ(saved(1), bytes_of(header +
                                 "'comp' 'Attr' 00000001 'LOCS' 0000001c 00000000 "
                                 "40400000 40400000 40400000 0000 0000 0000 0000 0000 0000" +
                                 ending));
}

TEST_F(KnotFileTest, UnknownSaveFormatWritesNoLocations)
{
    make_link(lattice_link);
    std::string printed;
    int result = 0;
    // A format the writer does not know costs only the locations: the complaint is made once for
    // each of the two components, the component and its Attr are still written, and the save
    // counts as successful.
    std::string bytes = saved(7, &printed, &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(bytes, bytes_of(header + "'comp' 'Attr' 00000001 'comp' 'Attr' 00000000" + ending));
    EXPECT_EQ(printed, " *** bad value (7) for save format\n *** bad value (7) for save format\n");
}

TEST_F(KnotFileTest, RoundTripsKeepTheirFormatsPrecision)
{
    // 64 units wide: a 0.001-unit grid
    Link wide = {{1, {{0, 0, 0}, {64, 0.0004, 0}, {12.3456, 7.891, -3.21}, {1.0004, 63.9996, 5}}}};
    // many small uneven steps: LOCC drifts by its rounding
    Link wavy = {{0, {}}};
    // Coordinates that grow at uneven rates make the step differ from bead to bead, so the
    // rounding errors of the one-byte steps do not cancel in a regular pattern.
    for (int i = 0; i < 40; ++i)
        wavy[0].points.push_back(Vector{i * 0.1, std::sin(i * 0.7), 0.01 * i * i});
    struct Case {
        const char* what;
        int format;
        const Link* link;
        double tolerance;
    };
    // In LOCS the grid is the largest extent over 64000, here 64/64000 = 0.001, and rounding to it
    // is off by at most half of that. LOCD has to give back the same doubles, hence the tolerance
    // 0.
    const Case cases[] = {
        {"LOCS", 1, &wide, 0.0005 + 1e-5},
        {"LOCF", 0, &wide, 1e-5},
        {"LOCD", 14, &wide, 0},
        // 39 steps, each off by at most half a step unit of the largest
        // scale (0.008 of the largest step, below 0.8)
        {"LOCC", 2, &wavy, 39 * 0.5 * 0.008 * 0.8 + 1e-3},
        {"LOCI", 4, &wide, 0.5},
    };
    for (const Case& c : cases) {
        make_link(*c.link);
        std::string bytes = saved(c.format);
        // Taken after the save and not before it, because saving as LOCI may translate the link in
        // memory, and what is read back has to match the link as it stood when it was written.
        Link before;
        for (int k = 0; k < ncomps; ++k) {
            Part p{comps[k].closed, {}};
            for (int b = comps[k].first; b <= comps[k].last; ++b)
                p.points.push_back(beads[b]);
            before.push_back(p);
        }
        // With beads still present the load would be a combining one and would add to them.
        ncomps = nbeads = 0;
        Loaded l = loaded(bytes);
        ASSERT_EQ(l.result, 1) << c.what << l.out;
        ASSERT_EQ(nbeads, (int)before[0].points.size()) << c.what;
        for (int b = 0; b < nbeads; ++b) {
            const Vector& p = before[0].points[(size_t)b];
            EXPECT_NEAR(beads[b].x, p.x, c.tolerance) << c.what << " bead " << b;
            EXPECT_NEAR(beads[b].y, p.y, c.tolerance) << c.what << " bead " << b;
            EXPECT_NEAR(beads[b].z, p.z, c.tolerance) << c.what << " bead " << b;
            // Within half a unit is not enough for this format: the values must be whole numbers
            // after the load as well.
            if (c.format == 4) {
                EXPECT_EQ(beads[b].x, std::round(beads[b].x)) << "LOCI keeps integers";
                EXPECT_EQ(beads[b].y, std::round(beads[b].y)) << "LOCI keeps integers";
            }
        }
    }
}

TEST_F(KnotFileTest, FractionsReadBackInEitherForm)
{
    struct Case {
        RationalFraction f;
        int length;
    };
    // The pairs lie on both sides of the limit of 32000, and the extremes of int32_t show that the
    // long form loses neither the sign nor the highest bits.
    const Case cases[] = {
        {{32000, -32000}, 4}, {{32001, -32000}, 8}, {{-32000, 1}, 4}, {{INT32_MIN, INT32_MAX}, 8},
    };
    for (const Case& c : cases) {
        rational_fraction = c.f;
        std::string bytes = saved(0);
        // With an empty link FRAC is the first section, so its length field follows the 16 bytes
        // of header and 4 of tag. Its lowest byte is the fourth one, at offset 7 of the section.
        EXPECT_EQ((int)bytes[16 + 7], c.length) << c.f.p;
        // Cleared so that the old value can't be mistaken for one that was read. The reader hands
        // p and q back in the extras.
        rational_fraction = {};
        Loaded l = loaded(bytes);
        ASSERT_EQ(l.result, 1);
        EXPECT_TRUE(l.extras.has_fraction);
        EXPECT_EQ(l.extras.fraction_p, c.f.p);
        EXPECT_EQ(l.extras.fraction_q, c.f.q);
    }
}

// ---- recognising ----

TEST_F(KnotFileTest, RecognisingTheHeader)
{
    struct Case {
        std::string bytes;
        KnotFileKind kind;
        const char* printed;
        // A position of -1 means that it is not checked, as for files that could not be read.
        long position;  // where the file stands afterwards
    };
    // Eleven bytes of the header are too few and twelve are enough, yet a shorter file passes if
    // it begins like lattice steps, as NEWSUD does. For the other kinds the file is put back to
    // its start. After a form feed exactly one more byte is skipped, whatever it is: 12 + 14 + 1 +
    // 1 = 28 for the header with the comment. That literal is split in two because the c of comp
    // would otherwise be read as part of the hex escape.
    const Case cases[] = {
        {"", KnotFileKind::unreadable, " *** error reading file header from `x.k'\n", -1},
        {"Quorvane 1.", KnotFileKind::unreadable, " *** error reading file header from `x.k'\n", -1},
        {"NEW", KnotFileKind::unreadable, " *** error reading file header from `x.k'\n", -1},
        {"NEWSUD\n", KnotFileKind::lattice_steps, "", 0},
        {"DENSity of sorts", KnotFileKind::lattice_steps, "", 0},
        {"NEWs and more text", KnotFileKind::text, "", 0},
        {"1 2 3\n4 5 6\n", KnotFileKind::text, "", 0},
        {"Quorvane 2.0  \f\n", KnotFileKind::text, "", 0},
        {"Quorvane 1.0  \f\ncomp", KnotFileKind::knot_file, "", 16},
        {"Quorvane 1.0 and a comment\f\x01" "comp", KnotFileKind::knot_file, "", 28},
        // no form feed: the file is left at its end
        {"Quorvane 1.0 and nothing else", KnotFileKind::knot_file, "", 29},
        {"Quorvane 1.0", KnotFileKind::knot_file, "", 12},
    };
    for (const Case& c : cases) {
        FILE* file = file_of(c.bytes);
        forget_previous_complaint();
        testing::internal::CaptureStdout();
        KnotFileKind kind = recognise_knot_file(file, "x.k");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.bytes;
        EXPECT_EQ(kind, c.kind) << c.bytes;
        if (c.position >= 0) {
            EXPECT_EQ(ftell(file), c.position) << c.bytes;
        }
        fclose(file);
    }
}

TEST_F(KnotFileTest, AHeaderWithoutFormFeedFailsTheLoad)
{
    // Everything up to a form feed belongs to the header line, so "comp" and "endf" are swallowed
    // with it and the section loop meets the end of the file at once.
    Loaded l = loaded("Quorvane 1.0 comp endf");
    EXPECT_EQ(l.result, 0);
    EXPECT_EQ(l.out, " *** end of data before end of file\n *** aborting load\n");
}

// ---- reading hand-made files ----

TEST_F(KnotFileTest, ReadingHandMadeFiles)
{
    // A DNAL section reaches the looping model, which reports what it read.
    std::string zero_looping_report;
    // With a payload of zeros each of the four points and directions is reported as a zero vector,
    // so the expected text can be put together from one repeated piece.
    const char* zero = "(0.000000, 0.000000, 0.000000), len = 0.000000";
    for (const char* point : {"t", "u", "v", "w"})
        zero_looping_report += std::string("\n") + point + "0: " + zero + ", dir_" + point +
                               ": " + zero;
    zero_looping_report +=
        "\nLength of arcs is 0.000000 and 0.000000 (target lengths), loop type is unknown.\n";

    // The last message of each failing load. What stands before it in a row tells which check
    // stopped the reading.
    const char* aborting = " *** aborting load\n";
    // The four neighbours of one mesh cell, each with twelve bytes and then a cell number, where
    // ffffffff stands for no neighbour. In a mesh of one cell only number 0 exists, so the 1 in
    // cell points outside, while lone_cell has no neighbours at all.
    const std::string cell = "00*12 00000001 00*12 ffffffff 00*12 ffffffff 00*12 ffffffff ";
    const std::string lone_cell = "00*12 ffffffff 00*12 ffffffff 00*12 ffffffff 00*12 ffffffff ";
    // The members comps and beads are the sizes of the link after the load. Failing rows expect 0
    // for both, even when components had been read before the failure, because the loop empties
    // the link.
    struct Case {
        const char* what;
        std::string table;  // after the header
        int result;
        std::string printed;
        int comps, beads;
        const char* err = "";
    };
    // Many rows with a bad length end right after it. The length must be refused before the
    // payload is read, or the message would be the one for the end of data. The limits are checked
    // from both sides: hex 11940 is 72000 bytes, or 6000 beads, and is too much, while hex 11934
    // is 5999 beads, passes the check and then runs out of data. For LOCC, hex 4665 is 24 + 5999 *
    // 3, again 6000 beads.
    const Case cases[] = {
        {"only the end", "'endf'", 1, "", 0, 0},
        {"bytes after the end", "'endf' 'more data'", 1, "", 0, 0},
        {"components without beads", "'comp' 'comp' 'endf'", 1, "", 2, 0},
        {"one bead", "'comp' 'LOCF' 0000000c 3f800000 40000000 40400000 'endf'", 1, "", 1, 1},
        // unknown tags by their class
        {"upper then lower: one value", "'Abcd' 00000005 'endf'", 1, "", 0, 0},
        {"upper then digit: one value", "'A1BC' 00000007 'endf'", 1, "", 0, 0},
        {"two upper: a payload", "'ABCD' 00000003 616263 'endf'", 1, "", 0, 0},
        {"two upper, then others", "'AB1c' 00000002 6162 'endf'", 1, "", 0, 0},
        {"empty payload", "'ABCD' 00000000 'endf'", 1, "", 0, 0},
        {"lower first: nothing", "'abcd' 'endf'", 1, "", 0, 0},
        {"digit first: nothing", "'1ABC' 'endf'", 1, "", 0, 0},
        // bytes that are no tag of any class end the reading
        {"NUL bytes as a tag", "'comp' 00000000 00000000 'endf'", 0,
         std::string(" *** unreadable section tag in knot file\n") + aborting, 0, 0},
        {"a control byte in a tag", "'AB' 0a 'D' 00000000 'endf'", 0,
         std::string(" *** unreadable section tag in knot file\n") + aborting, 0, 0},
        {"a byte above ASCII in a tag", "'ab' ff 'd' 'endf'", 0,
         std::string(" *** unreadable section tag in knot file\n") + aborting, 0, 0},
        {"anomalous length", "'ABCD' 000f4241", 0,
         std::string(" *** Unknown section has anomolous length of 1000001 bytes.\n") + aborting,
         0, 0},
        {"negative length", "'ABCD' ffffffff", 0,
         std::string(" *** Unknown section has anomolous length of -1 bytes.\n") + aborting, 0,
         0},
        {"payload past the end", "'ABCD' 00000010 6162", 0,
         std::string(" *** end of data before end of file\n") + aborting, 0, 0},
        // truncated files
        {"no sections", "", 0, std::string(" *** end of data before end of file\n") + aborting, 0,
         0},
        {"cut inside a tag", "'comp' 'co'", 0,
         std::string(" *** end of data before end of file\n") + aborting, 0, 0},
        {"cut inside a payload",
         "'comp' 'LOCF' 0000000c 3f800000 40000000 40400000 'comp' 'LOCF' 00000018 3f800000", 0,
         std::string(" *** end of data before end of file\n") + aborting, 0, 0},
        {"cut inside a length", "'comp' 'LOCF' 0000", 0,
         std::string(" *** end of data before end of file\n") + aborting, 0, 0},
        // per-component sections before any component
        {"LOCF first", "'LOCF' 00000000 'endf'", 0,
         std::string(" *** LOCF section before any component\n") + aborting, 0, 0},
        {"Attr first", "'Attr' 00000001 'endf'", 0,
         std::string(" *** Attr section before any component\n") + aborting, 0, 0},
        {"Mcyl first", "'Mcyl' 3f800000 'endf'", 0,
         std::string(" *** Mcyl section before any component\n") + aborting, 0, 0},
        {"COLR first", "'COLR' 0000000c", 0,
         std::string(" *** COLR section before any component\n") + aborting, 0, 0},
        {"CUBE first", "'CUBE' 00000011", 0,
         std::string(" *** CUBE section before any component\n") + aborting, 0, 0},
        {"Twst first", "'Twst' 3f800000", 0,
         std::string(" *** Bad value for number of components in  handle_Twst_section ().\n\n") +
             aborting,
         0, 0},
        // location lengths
        {"LOCF length off the layout", "'comp' 'LOCF' 0000000d", 0,
         std::string(" *** bad length (13) in LOCF section\n") + aborting, 0, 0},
        {"LOCF negative length", "'comp' 'LOCF' fffffff4", 0,
         std::string(" *** bad length (-12) in LOCF section\n") + aborting, 0, 0},
        {"LOCF filling the arena", "'comp' 'LOCF' 00011940", 0,
         std::string(" *** too many beads (6000)\n") + aborting, 0, 0},
        {"LOCF one short of the arena", "'comp' 'LOCF' 00011934", 0,
         std::string(" *** end of data before end of file\n") + aborting, 0, 0},
        {"LOCF empty", "'comp' 'LOCF' 00000000 'endf'", 1, "", 1, 0},
        {"LOCD length off the layout", "'comp' 'LOCD' 00000010", 0,
         std::string(" *** bad length (16) in LOCD section\n") + aborting, 0, 0},
        {"LOCI integers", "'comp' 'LOCI' 0000000c 00000001 ffffffff 00000002 'endf'", 1, "", 1,
         1},
        {"LOCS below its fixed part", "'comp' 'LOCS' 0000000f", 0,
         std::string(" *** bad length (15) in LOCS section\n") + aborting, 0, 0},
        {"LOCS off the layout", "'comp' 'LOCS' 00000011", 0,
         std::string(" *** bad length (17) in LOCS section\n") + aborting, 0, 0},
        {"LOCS without beads", "'comp' 'LOCS' 00000010 3f800000 00000000 00000000 00000000 'endf'",
         1, "", 1, 0},
        {"LOCC without a bead", "'comp' 'LOCC' 00000015", 0,
         std::string(" *** bad length (21) in LOCC section\n") + aborting, 0, 0},
        {"LOCC off the layout", "'comp' 'LOCC' 00000019", 0,
         std::string(" *** bad length (25) in LOCC section\n") + aborting, 0, 0},
        {"LOCC of one bead",
         "'comp' 'LOCC' 00000018 3f800000 3f800000 3f800000 40000000 00000000 00000000 'endf'", 1,
         "", 1, 1},
        {"LOCC filling the arena", "'comp' 'LOCC' 00004665", 0,
         std::string(" *** too many beads (6000)\n") + aborting, 0, 0},
        // CUBE
        {"CUBE square",
         "'comp' 'CUBE' 00000012 00000004 00000000 00000000 00000000 81 f6 'endf'", 1, "", 1, 4},
        {"CUBE fill bit 0", "'comp' 'CUBE' 00000012 00000004 00000000 00000000 00000000 81 76",
         0, aborting, 0, 0, "bad bit seen!"},
        {"CUBE invalid code", "'comp' 'CUBE' 00000012 00000004 00000000 00000000 00000000 06 f0",
         0, aborting, 0, 0},
        {"CUBE invalid closing code",
         "'comp' 'CUBE' 00000011 00000002 00000000 00000000 00000000 fc", 0, aborting, 0, 0},
        {"CUBE length off the layout", "'comp' 'CUBE' 00000013 00000004", 0,
         std::string(" *** bad length (19) in CUBE section\n") + aborting, 0, 0},
        {"CUBE without steps", "'comp' 'CUBE' 00000010 00000000", 0,
         std::string(" *** bad count (0) in CUBE section\n") + aborting, 0, 0},
        {"CUBE filling the arena", "'comp' 'CUBE' 000008da 00001770", 0,
         std::string(" *** Too many beads.\n") + aborting, 0, 0},
        {"CUBE cut short", "'comp' 'CUBE' 00000012 00000004 00000000 00000000 00000000 81", 0,
         std::string(" *** end of data before end of file\n") + aborting, 0, 0},
        // the component sections
        {"COLR wrong size", "'comp' 'COLR' 0000000b", 0,
         std::string(" *** COLR section wrong size\n") + aborting, 0, 0},
        {"FRAC of another size", "'FRAC' 00000006 000000000000 'endf'", 1,
         " *** Unknown size of 6 for FRAC chunk.\n", 0, 0},
        {"FRAC negative length", "'FRAC' ffffffff", 0,
         std::string(" *** bad length (-1) in FRAC section\n") + aborting, 0, 0},
        // IDEN
        {"IDEN absurd count", "'IDEN' 00000004 000f4241", 0,
         std::string(" *** Absurd value of 1000001 found for number of clusters.\n") + aborting, 0,
         0},
        {"IDEN negative count", "'IDEN' 00000004 ffffffff", 0,
         std::string(" *** Absurd value of -1 found for number of clusters.\n") + aborting, 0, 0},
        {"IDEN last bead", "'IDEN' 00000007 00000001 176f 01 'endf'", 1, "", 0, 0},
        {"IDEN beyond the arena", "'IDEN' 00000007 00000001 1770 01", 0,
         std::string(" *** Offset (6000) greater than maximum allowed (5999).\n\n") + aborting, 0,
         0},
        {"IDEN off the layout", "'IDEN' 00000005", 0,
         std::string(" *** bad length (5) in IDEN section\n") + aborting, 0, 0},
        {"IDEN too short", "'IDEN' 00000003", 0,
         std::string(" *** bad length (3) in IDEN section\n") + aborting, 0, 0},
        // THOL
        {"THOL below one holder", "'THOL' 00000008", 0,
         std::string(" *** Non-positive number of tangle holders.\n") + aborting, 0, 0},
        {"THOL negative length", "'THOL' ffffffff", 0,
         std::string(" *** Non-positive number of tangle holders.\n") + aborting, 0, 0},
        {"THOL off the layout", "'THOL' 00000014", 0,
         std::string(" *** bad length (20) in THOL section\n") + aborting, 0, 0},
        {"THOL of 31 holders", "'THOL' 000001f0 00*496 'endf'", 1,
         "\n *** too many (31) tangle holders\n\n", 0, 0},
        {"THOL of 30 holders", "'THOL' 000001e0 00*480 'endf'", 1, "", 0, 0},
        {"THOL bead number without a sign", "'THOL' 00000010 80000000 00*12", 0,
         std::string(" *** bad bead number (-2147483648) in THOL section\n") + aborting, 0, 0},
        // WORM
        {"WORM version 1", "'WORM' 00000014 00000001", 0,
         std::string(" *** Illegal version code found.\n") + aborting, 0, 0},
        {"WORM without segments", "'WORM' 00000004 00000000", 0,
         std::string(" *** bad length (4) in WORM section\n") + aborting, 0, 0},
        {"WORM off the layout", "'WORM' 00000015", 0,
         std::string(" *** bad length (21) in WORM section\n") + aborting, 0, 0},
        {"WORM cut short", "'WORM' 00000014 00000000 3f800000", 0, aborting, 0, 0},
        {"WORM of one segment", "'WORM' 00000014 00000000 00*28 'endf'", 1, "", 0, 0},
        // TRIA and ATGC
        {"TRIA filling the arena", "'TRIA' 00023280", 0,
         std::string(" *** too many triads (6000)\n") + aborting, 0, 0},
        {"TRIA off the layout", "'TRIA' 00000019", 0,
         std::string(" *** bad length (25) in TRIA section\n") + aborting, 0, 0},
        {"TRIA cut short", "'TRIA' 00000018 00*12", 0,
         std::string(" *** end of data before end of file\n") + aborting, 0, 0},
        {"ATGC cut short", "'ATGC' 00000004 'AT'", 0,
         std::string(" *** read failed\n") + aborting, 0, 0},
        {"ATGC longer than the arena", "'ATGC' 00001771", 0,
         std::string(" *** bad length (6001) in ATGC section\n") + aborting, 0, 0},
        {"ATGC empty", "'ATGC' 00000000 'endf'", 1, "", 0, 0},
        // DNAL
        {"DNAL of another length", "'DNAL' 00000064 00*100 'endf'", 1,
         " *** Don't know how to handle DNAL section of length 100.\n\n", 0, 0},
        {"DNAL of 104", "'DNAL' 00000068 00*104 'endf'", 1, zero_looping_report, 0, 0},
        {"DNAL cut short", "'DNAL' 00000068 00*20", 0,
         std::string(" *** end of data before end of file\n") + aborting, 0, 0},
        {"DNAL negative length", "'DNAL' fffffff0", 0,
         std::string(" *** bad length (-16) in DNAL section\n") + aborting, 0, 0},
        // CELT
        {"CELT of an unknown record", "'CELT' 00000006 'Xyzw' 0000 'endf'", 1,
         " *** Unknown file format in CELT section, skipping 2 bytes.\n\n", 0, 0},
        {"CELT without a record code", "'CELT' 00000003", 0,
         std::string(" *** bad length (3) in CELT section\n") + aborting, 0, 0},
        {"CELT grid", "'CELT' 00000012 'grid' 00000002 00000003 00*6 'endf'", 1, "", 0, 0},
        {"CELT grid by the number 1", "'CELT' 00000012 00000001 00000002 00000003 00*6 'endf'", 1,
         "", 0, 0},
        {"CELT grid off its size", "'CELT' 00000013 'grid' 00000002 00000003 00*7", 0,
         std::string(" *** bad length (19) in CELT section\n") + aborting, 0, 0},
        {"CELT grid without rows", "'CELT' 0000000c 'grid' 00000000 00000003", 0,
         std::string(" *** bad count (0) in CELT section\n") + aborting, 0, 0},
        {"CELT Grid", "'CELT' 00000018 'Grid' 00000001 00000004 'CIRC' 3f800000 00*4 'endf'", 1,
         "", 0, 0},
        {"CELT AGrd", "'CELT' 0000002d 'AGrd' 00000001 00000001 00*24 'RECT' 00000000 00 'endf'",
         1, "", 0, 0},
        {"CELT Mesh", "'CELT' 0000004d 'Mesh' 00000001 " + lone_cell + "02 03 00 01 00 'endf'",
         1, "", 0, 0},
        {"CELT Mesh neighbour outside", "'CELT' 0000004d 'Mesh' 00000001 " + cell + "02 03 00 01 00",
         0, std::string(" *** bad cell 0 in CELT section\n") + aborting, 0, 0},
        {"CELT Mesh facing outside", "'CELT' 0000004d 'Mesh' 00000001 " + lone_cell + "02 04 00 01 00",
         0, std::string(" *** bad cell 0 in CELT section\n") + aborting, 0, 0},
        {"CELT Mesh off its size", "'CELT' 0000004c 'Mesh' 00000001 " + lone_cell + "02 03 00 01",
         0, std::string(" *** bad length (76) in CELT section\n") + aborting, 0, 0},
        {"CELT Mesh without cells", "'CELT' 00000008 'Mesh' 00000000", 0,
         std::string(" *** bad count (0) in CELT section\n") + aborting, 0, 0},
        // VIEW, COMM, NAME, META
        {"VIEW of another length", "'VIEW' 0000007f", 0,
         std::string(" *** bad length (127) in VIEW section\n") + aborting, 0, 0},
        {"VIEW cut short", "'VIEW' 00000080 00*64", 0, std::string(" *** Read error.\n") + aborting,
         0, 0},
        {"COMM too long", "'COMM' 000000b5", 0,
         std::string(" *** Command line too long in COMM section.\n") + aborting, 0, 0},
        {"COMM cut short", "'COMM' 0000000a 'nop'", 0,
         std::string(" *** Read error.\n") + aborting, 0, 0},
        {"COMM negative length", "'COMM' ffffffff", 0,
         std::string(" *** bad length (-1) in COMM section\n") + aborting, 0, 0},
        {"COMM empty", "'COMM' 00000000 'endf'", 1, "", 0, 0},
        {"NAME negative length", "'NAME' ffffffff", 0,
         std::string(" *** bad length (-1) in NAME section\n") + aborting, 0, 0},
        {"NAME beyond its bound", "'NAME' 000f4241", 0,
         std::string(" *** bad length (1000001) in NAME section\n") + aborting, 0, 0},
        {"NAME cut short", "'NAME' 00000005 'abc'", 0,
         std::string(" *** end of data before end of file\n") + aborting, 0, 0},
        {"META with a NUL", "'META' 0000000c 00000005 'Co' 00 'lo' 'red'", 0,
         std::string(" *** META section: NUL byte in name or value\n") + aborting, 0, 0},
        {"META refused", "'META' 00000005 00000005 'Color'", 0,
         std::string(" *** META section: hideous values for sizeName (5) or sizeValue (-4)\n") +
             aborting,
         0, 0},
    };
    for (const Case& c : cases) {
        // Each row needs an empty link, or its load would be combined with the components left by
        // the row before.
        reset_state();
        Loaded l = loaded(bytes_of(header + c.table));
        EXPECT_EQ(l.result, c.result) << c.what;
        EXPECT_EQ(l.out, c.printed) << c.what;
        EXPECT_EQ(l.err, c.err) << c.what;
        EXPECT_EQ(ncomps, c.comps) << c.what;
        EXPECT_EQ(nbeads, c.beads) << c.what;
        // Sections that were read before the failure must not be left in the store. The counts
        // can't be negative, so a sum of 0 means that each of them is 0.
        if (!c.result) {
            EXPECT_EQ(kept_section_count("CELT") + kept_section_count("WORM") +
                          kept_holder_count(),
                      0)
                << c.what << ": a failed load keeps nothing";
        }
    }
}

TEST_F(KnotFileTest, UnknownSectionsAtTheLengthLimitAreSkipped)
{
    // Hex f4240 is 1000000, the largest length that is accepted; the table of hand-made files
    // refuses 1000001. The component that follows is found only if exactly that many bytes have
    // been skipped.
    std::string bytes = bytes_of(header + "'ABCD' 000f4240") + std::string(1000000, 'x') +
                        bytes_of("'comp' 'endf'");
    Loaded l = loaded(bytes);
    EXPECT_EQ(l.result, 1);
    EXPECT_EQ(l.out, "");
    EXPECT_EQ(ncomps, 1);
}

TEST_F(KnotFileTest, DebugTracesUnknownSections)
{
    params.Debug = 1;
    // One tag of each class: the first is followed by a single value, the second by a length and a
    // payload, and the third by nothing. A wrong guess at any of them would put the reader out of
    // step before "endf".
    Loaded l = loaded(bytes_of(header + "'Abcd' 00000005 'ABCD' 00000002 6162 'abcd' 'endf'"));
    // Switched off before the checks, so that a failing expectation does not leave tracing on.
    params.Debug = 0;
    EXPECT_EQ(l.result, 1);
    EXPECT_EQ(l.out,
              "Found `Abcd' section, skipping.\nReading data (int) 5\n"
              "Found `ABCD' section, skipping.\nSkipping 2 bytes.\n"
              "Found `abcd' section, skipping.\n");
    EXPECT_EQ(l.err,
              "\nunknown Section -->Abcd<--\n\nunknown Section -->ABCD<--\n"
              "\nunknown Section -->abcd<--\n");
}

TEST_F(KnotFileTest, TheComponentTableHasItsLimit)
{
    // maxcomps - 1 components may exist; the next "comp" is refused
    std::string table = header;
    // The sections are bare "comp" tags without beads, so the component table fills up long before
    // the bead arena could.
    for (int c = 0; c < maxcomps - 1; ++c)
        table += "'comp' ";
    Loaded full = loaded(bytes_of(table + "'endf'"));
    EXPECT_EQ(full.result, 1);
    EXPECT_EQ(ncomps, maxcomps - 1);
    // Without this the second file would be added to a link that is already full.
    reset_state();
    Loaded over = loaded(bytes_of(table + "'comp' 'endf'"));
    EXPECT_EQ(over.result, 0);
    EXPECT_EQ(over.out, " *** Too many components.\n *** aborting load\n");
    EXPECT_EQ(ncomps, 0);
}

TEST_F(KnotFileTest, TheSequenceTableHasItsLimit)
{
    // sequences fill the table of maxcomps entries but its last
    std::string table = header + repeat("'ATGC' 00000000", maxcomps - 1);
    Loaded full = loaded(bytes_of(table + "'endf'"));
    EXPECT_EQ(full.result, 1);
    EXPECT_EQ(kept_section_count("ATGC"), maxcomps - 1);
    // No reset is needed in between: neither file has components, and the sequences kept
    // afterwards come only from the file being loaded.
    Loaded over = loaded(bytes_of(table + "'ATGC' 00000000 'endf'"));
    EXPECT_EQ(over.result, 0);
    EXPECT_EQ(over.out, " *** too many ATGC sections (" + std::to_string(maxcomps) +
                            ")\n *** aborting load\n");
}

TEST_F(KnotFileTest, ReadersSetWhatTheirSectionsCarry)
{
    // before prepares the state that the section must change or respect, and holds looks at the
    // tables and the extras after a successful load.
    struct Case {
        const char* what;
        std::function<void()> before;
        std::string table;
        std::function<bool(const KnotFileExtras&)> holds;
    };
    // One component with one bead at the origin, for the sections that need a component before
    // them.
    const std::string comp = "'comp' 'LOCF' 0000000c 00000000 00000000 00000000 ";
    // In the LOCS row the scale is 0.5 and the origin (1,2,-3), so offsets 2, 4 and 6 give
    // (2,4,0). The LOCC steps are signed bytes: ff, 02 and 83 are -1, 2 and -125, and with scales
    // 1, 0.5 and 2 they become -1, 1 and -250. In the combining row two clusters and ten beads are
    // present, so id 3 on bead 0 becomes 5 on bead 10, and -3 becomes -5: the size is shifted and
    // the sign kept. An id of 126 + 2 no longer fits a signed byte and leaves the bead without a
    // cluster.
    const Case cases[] = {
        {"open", [] {}, comp + "'Attr' 00000000", [](auto&) { return comps[0].closed == 0; }},
        {"closed by bit 0", [] {}, comp + "'Attr' 00000003",
         [](auto&) { return comps[0].closed == 1; }},
        {"a new component is closed", [] {}, comp, [](auto&) { return comps[0].closed == 1; }},
        {"radius", [] {}, comp + "'Mcyl' 3f000000", [](auto&) { return comps[0].radius == 0.5; }},
        {"twist", [] {}, comp + "'Twst' 3e800000",
         [](auto& e) { return comps[0].twist == 0.25 && e.had_twists; }},
        {"no twist", [] {}, comp, [](auto& e) { return !e.had_twists; }},
        {"colour with tubes", [] { knot_drawing_mode = DRAW_SMOOTH_TUBES; },
         comp + "'COLR' 0000000c 3f800000 3f000000 3e800000",
         [](auto&) {
             return comps[0].colour[0] == 1 && comps[0].colour[1] == 0.5 &&
                    comps[0].colour[2] == 0.25 && params.scmode == 4 && params.ccmode == 1;
         }},
        {"colour with cylinders", [] { knot_drawing_mode = DRAW_CYLINDERS; },
         comp + "'COLR' 0000000c 3f800000 3f000000 3e800000",
         [](auto&) { return params.scmode == 2 && params.ccmode == 4; }},
        {"colour with neither", [] { knot_drawing_mode = DRAW_LINES; },
         comp + "'COLR' 0000000c 3f800000 3f000000 3e800000",
         [](auto&) { return params.scmode == 2 && params.ccmode == 1; }},
        {"LOCS scale and origin", [] {},
         "'comp' 'LOCS' 00000016 3f000000 3f800000 40000000 c0400000 0002 0004 0006",
         [](auto&) { return beads[0].x == 2 && beads[0].y == 4 && beads[0].z == 0; }},
        {"LOCC signed steps", [] {},
         "'comp' 'LOCC' 0000001b 3f800000 3f000000 40000000 00000000 00000000 00000000 ff 02 83",
         [](auto&) { return beads[1].x == -1 && beads[1].y == 1 && beads[1].z == -250; }},
        {"iteration", [] {}, "'Iter' 000004d2", [](auto&) { return loaded_iteration == 1234; }},
        {"date", [] {}, "'Date' 87654321",
         [](auto&) { return loaded_date == (int32_t)0x87654321u; }},
        {"name", [] { set_string(&link_name, "old"); }, "'NAME' 00000007 'trefoil'",
         [](auto&) { return link_name && strcmp(link_name, "trefoil") == 0; }},
        {"empty name", [] { set_string(&link_name, "old"); }, "'NAME' 00000000",
         [](auto&) { return link_name && link_name[0] == '\0'; }},
        {"view", [] {},
         "'VIEW' 00000080 0000000000000040 00*112 000000000000f0bf",
         [](auto&) {
             return view_matrix[0] == 2 && view_matrix[5] == 0 &&
                    view_matrix[15] == -1;
         }},
        {"clusters", [] {}, "'IDEN' 0000000a 00000007 0000 03 0004 07",
         [](auto&) {
             return nclusters == 7 && bead_clusters[0] == 3 && bead_clusters[4] == 7 &&
                    bead_clusters[1] == 0;
         }},
        // A later glue makes cluster nclusters + 1, which must not be an id read.
        {"cluster count below the largest id", [] {}, "'IDEN' 0000000a 00000005 0000 03 0004 07",
         [](auto&) { return nclusters == 7 && bead_clusters[4] == 7; }},
        {"cluster count beyond a byte", [] {}, "'IDEN' 00000007 000000c8 0002 fe",
         [](auto&) { return nclusters == 127 && bead_clusters[2] == -2; }},
        // A combining load (ten beads present) numbers after the present link.
        {"combined clusters after the present ones",
         [] {
             allocate_cluster_array();
             nbeads = 10;
             nclusters = 2;
             bead_clusters[1] = 2;
         },
         "'IDEN' 0000000a 00000003 0000 03 0001 fd",
         [](auto&) {
             return nclusters == 5 && bead_clusters[1] == 2 && bead_clusters[10] == 5 &&
                    bead_clusters[11] == -5;
         }},
        {"combined ids past a byte are dropped",
         [] {
             allocate_cluster_array();
             nbeads = 10;
             nclusters = 126;
         },
         "'IDEN' 0000000a 00000002 0000 01 0001 02",
         [](auto&) { return nclusters == 127 && bead_clusters[10] == 127 && bead_clusters[11] == 0; }},
        {"short fraction sign-extended", [] {}, "'FRAC' 00000004 7d00 8300",
         [](auto& e) { return e.has_fraction && e.fraction_p == 32000 && e.fraction_q == -32000; }},
        {"long fraction", [] {}, "'FRAC' 00000008 00007d01 ffff8300",
         [](auto& e) { return e.has_fraction && e.fraction_p == 32001 && e.fraction_q == -32000; }},
        {"holders", [] {}, "'THOL' 00000010 00000001 00000002 00000003 00000004",
         [](auto& e) { return e.had_holders && kept_holder_count() == 1; }},
        {"metadata", [] {}, "'META' 0000000c 00000005 'Colorred'",
         [](auto&) { return metadata_head && strcmp(metadata_head->value, "red") == 0; }},
    };
    for (const Case& c : cases) {
        reset_state();
        set_parameter_defaults();
        // Runs after both resets, which would undo the old name, the drawing mode or the clusters
        // that a row sets up.
        c.before();
        Loaded l = loaded(bytes_of(header + c.table + " 'endf'"));
        EXPECT_EQ(l.result, 1) << c.what << l.out;
        EXPECT_TRUE(c.holds(l.extras)) << c.what;
    }
}

// ---- COMM ----

TEST_F(KnotFileTest, CommTextsOfUpTo180BytesAreRun)
{
    // Installed after SetUp, whose reset_state has just put the real interpreter in place.
    knot_file_command_runner = record_command;
    // 180 is hex b4, the longest text accepted. The table of hand-made files has a COMM of hex b5
    // that is refused.
    const std::string text(180, 'x');
    std::string table = header + "'COMM' 000000b4 '" + text + "' 'endf'";
    Loaded l = loaded(bytes_of(table));
    EXPECT_EQ(l.result, 1);
    // An assertion, because the next line would index an empty vector if no command had arrived.
    ASSERT_EQ(commands_run.size(), 1u);
    EXPECT_EQ(commands_run[0], text);
}

TEST_F(KnotFileTest, CommSectionsRunAtOnceThroughTheInterpreter)
{
    // The command is run by the real interpreter while the file is still being read, so its output
    // is there when the load returns. The component after it shows that the reader goes on at the
    // right byte.
    Loaded l = loaded(bytes_of(header + "'COMM' 00000007 'echo hi' 'comp' 'endf'"));
    EXPECT_EQ(l.result, 1);
    EXPECT_EQ(l.out, "hi\n");
    EXPECT_EQ(secure_mode, 0) << "restored afterwards";
}

TEST_F(KnotFileTest, CommSectionsRunSecurely)
{
    // mkdtemp writes the chosen name over the six X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char folder[] = "/tmp/knot_file_test_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    // Relative names in the commands below now refer to the new folder. If a line did run, its
    // file would turn up there, where it can be looked for, and not among the sources. The old
    // folder is kept in here for the way back.
    ASSERT_EQ(chdir(folder), 0);
    // Compared with the count after the loads, so the test does not depend on whether something
    // was already scheduled.
    int pending = pending_tfuncs;

    struct Case {
        const char* line;
        const char* printed;
    };
    // One line for each way out of the program that a command has: a shell line, an alias, a timed
    // function, output to a file and a script. The messages for all but the shell line name what
    // was refused.
    const Case cases[] = {
        {".touch shell-ran", " *** ALERT: Calls to system () are not allowed when running securely.\n"},
        {"alias zz echo hi", " *** not allowed when running securely: alias\n"},
        {"tfunction 0.1 echo hi", " *** not allowed when running securely: tfunction\n"},
        {"echo hi > written.txt", " *** not allowed when running securely: echo hi > written.txt\n"},
        {"<script.qvs", " *** not allowed when running securely: <script.qvs\n"},
    };
    for (const Case& c : cases) {
        reset_state();
        char length[32];
        // Gives the length as the eight hex digits that bytes_of turns into four bytes; "alias zz
        // echo hi" has 16 characters and becomes 00000010.
        snprintf(length, sizeof length, "%08zx", strlen(c.line));
        Loaded l = loaded(bytes_of(header + "'COMM' " + length + " '" + c.line + "' 'endf'"));
        // A refused command is reported, but the load as a whole still succeeds.
        EXPECT_EQ(l.result, 1) << c.line;
        EXPECT_EQ(l.out, c.printed) << c.line;
        EXPECT_EQ(secure_mode, 0) << c.line;
    }
    // The messages alone would not show that nothing happened, so the effects are looked for too:
    // the files, the alias list and the number of scheduled functions.
    EXPECT_NE(access("shell-ran", F_OK), 0) << "the shell line did not run";
    EXPECT_NE(access("written.txt", F_OK), 0) << "nothing was written";
    EXPECT_EQ(alias_head, nullptr) << "no alias was defined";
    EXPECT_EQ(pending_tfuncs, pending) << "nothing was scheduled";

    // a file run with -securely stays secure
    secure_mode = 1;
    Loaded l = loaded(bytes_of(header + "'COMM' 00000003 'nop' 'endf'"));
    EXPECT_EQ(l.result, 1);
    EXPECT_EQ(secure_mode, 1);
    secure_mode = 0;

    // Leave the folder before removing it. rmdir removes only an empty folder, so a file written
    // by a command would keep it in place.
    ASSERT_EQ(chdir(here), 0);
    rmdir(folder);
}

TEST_F(KnotFileTest, CommSectionsChangeOnlyTheViewAndTheDrawing)
{
    struct Case {
        const char* line;
        const char* printed;
    };
    // The check is made command by command: in "echo a;#2 echo b" the first part runs and prints
    // before the second is refused. The commands exit, quit and stop end only the section, so what
    // follows them on the line is not run, but the program and the load continue. An unknown name
    // gets the ordinary message for unknown parameters.
    const Case cases[] = {
        {"#2000000000 #2000000000 nop",
         " *** not allowed when running securely: #2000000000 #2000000000 nop\n"},
        {"echo a;#2 echo b", "a\n *** not allowed when running securely: #2 echo b\n"},
        {"duc = 1", " *** not allowed when running securely: duc\n"},
        {"savhigh = 0", " *** not allowed when running securely: savhigh\n"},
        {"savlow+=3", " *** not allowed when running securely: savlow\n"},
        {"verbose = 0", " *** not allowed when running securely: verbose\n"},
        {"si = 1", " *** not allowed when running securely: si\n"},
        {"PanicAllow = 1", " *** not allowed when running securely: PanicAllow\n"},
        {"initialize", " *** not allowed when running securely: initialize\n"},
        {"exit force", ""},
        {"quit force;echo never", ""},
        {"echo a;stop;echo never", "a\n"},
        {"nosuch = 1", " *** Unknown parameter: nosuch\n"},
    };
    for (const Case& c : cases) {
        reset_state();
        set_parameter_defaults();
        params.verbose = 0;
        char length[32];
        snprintf(length, sizeof length, "%08zx", strlen(c.line));
        // The component stands behind the COMM section, so its single bead is read only if the
        // load went on after the command.
        Loaded l = loaded(bytes_of(header + "'COMM' " + length + " '" + c.line +
                                   "' 'comp' 'LOCF' 0000000c 3f800000 40000000 40400000 'endf'"));
        EXPECT_EQ(l.result, 1) << c.line;
        EXPECT_EQ(l.out, c.printed) << c.line;
        EXPECT_EQ(ncomps, 1) << c.line << ": the load goes on";
        // These parameters must have their starting values after each row, whichever line was run.
        // They are checked in all rows, so a refused command that changes one of its neighbours is
        // found as well.
        EXPECT_EQ(params.duc, 0) << c.line;
        EXPECT_EQ(params.savhigh, 1000000000) << c.line;
        EXPECT_EQ(params.savlow, 0) << c.line;
        EXPECT_EQ(params.verbose, 0) << c.line;
        EXPECT_EQ(params.silent, 0) << c.line;
        EXPECT_EQ(params.PanicAllow, 0) << c.line;
        EXPECT_EQ(program_running, 1) << c.line;
        // The two flags describe the section being run and the wish to end it early. One left set
        // would affect the commands of the next section or of the user.
        EXPECT_EQ(comm_section, 0) << c.line << ": restored afterwards";
        EXPECT_EQ(comm_section_ended, 0) << c.line;
        EXPECT_EQ(secure_mode, 0) << c.line;
    }
    // The view and the drawing may change.
    reset_state();
    set_parameter_defaults();
    // The text has 28 characters, hex 1c. Two assignments separated by a semicolon are both
    // carried out, and the name cyl-rad in a command sets params.cyl_rad.
    Loaded l = loaded(bytes_of(header + "'COMM' 0000001c 'nsegments = 9;cyl-rad = 0.25' 'endf'"));
    EXPECT_EQ(l.result, 1);
    EXPECT_EQ(l.out, "");
    EXPECT_EQ(params.nsegments, 9);
    EXPECT_DOUBLE_EQ(params.cyl_rad, 0.25);
}

// ---- kept sections ----

TEST_F(KnotFileTest, KeptSectionsSurviveALoadAndASave)
{
    // The length of a WORM section counts the version and the segments of 16 bytes, but not the 12
    // bytes of the start point: one segment gives 4 + 16 = 20, hex 14, though 32 bytes follow. Two
    // segments give hex 24.
    const std::string worm1 = "'WORM' 00000014 00000000 3f800000 40000000 40400000 "
                              "3f800000 3f000000 3e800000 00000000 ";
    const std::string worm2 = "'WORM' 00000024 00000000 00000000 00000000 00000000 " +
                              repeat("3f800000 3f800000 3f800000 3f800000", 2);
    const std::string tria = "'TRIA' 00000048 " + repeat("3f800000 00*12 3f800000 00*4", 3);
    // The tables must stand in the writer's order and with locations as LOCF, since the saved file
    // is compared with the very bytes that were loaded. The lengths of triads and sequence match
    // the three beads, or they would not be written.
    const struct Case {
        const char* what;
        std::string table;  // after the header, in the writer's order
    } cases[] = {
        {"worms", worm1 + worm2 + three_beads_bytes},
        {"triads and a sequence", three_beads_bytes + " " + tria + " 'ATGC' 00000003 'ATG'"},
        {"looping state of 128", "'DNAL' 00000080 " + repeat("40000000", 5) + "00000002 " +
                                     repeat("3f800000", 26) + three_beads_bytes},
        {"looping state of 104", "'DNAL' 00000068 " + repeat("3f800000", 26) + three_beads_bytes},
        {"a Celtic grid alone", "'CELT' 00000012 'grid' 00000002 00000003 00 01 10 ff 00 00"},
        {"a Celtic mesh",
         three_beads_bytes + " 'CELT' 0000004d 'Mesh' 00000001 " +
             repeat("3f800000 3f800000 3f800000 ffffffff", 4) + "02 03 00 01 ff"},
        {"holders", three_beads_bytes + " 'THOL' 00000020 00000000 00000001 00000002 00000003 "
                                        "fffffffb fffffffa fffffff9 fffffff8"},
    };
    for (const Case& c : cases) {
        // Also drops the sections kept from the row before, which the writer would otherwise put
        // into this row's file.
        reset_state();
        std::string bytes = bytes_of(header + c.table + ending);
        Loaded l = loaded(bytes);
        ASSERT_EQ(l.result, 1) << c.what << l.out;
        EXPECT_EQ(saved(0), bytes) << c.what;
    }
}

TEST_F(KnotFileTest, KeptSectionsAreHandedToTheirOwners)
{
    // Two components, each with a sequence, but triads only in the first, so that the number of a
    // section among those of its tag can be told from the number of its component.
    Loaded l = loaded(bytes_of(
        header + "'comp' 'LOCF' 0000000c 00*12 'ATGC' 00000001 'A' 'TRIA' 00000018 00*24 "
                 "'comp' 'LOCF' 0000000c 00*12 'ATGC' 00000001 'C' "
                 "'CELT' 00000012 00000001 00000002 00000003 00*6 "
                 "'WORM' 00000014 00000000 00*28 'endf'"));
    ASSERT_EQ(l.result, 1) << l.out;
    KeptSection s;
    // The second argument counts the sections of this tag from 0, so 1 is the sequence of the
    // second component. Asking for one past the last returns false, as checked below with 2.
    ASSERT_TRUE(kept_section("ATGC", 1, &s));
    EXPECT_STREQ(s.tag, "ATGC");
    EXPECT_EQ(s.component, 1);
    EXPECT_EQ(s.order, 1);
    ASSERT_EQ(s.length, 1);
    EXPECT_EQ(s.payload[0], 'C');
    EXPECT_FALSE(kept_section("ATGC", 2, &s));
    ASSERT_TRUE(kept_section("TRIA", 0, &s));
    EXPECT_EQ(s.component, 0);
    EXPECT_EQ(s.length, 24);
    ASSERT_TRUE(kept_section("CELT", 0, &s));
    // Sections that belong to the file as a whole have no component and carry -1, even though this
    // one was read after two components.
    EXPECT_EQ(s.component, -1);
    ASSERT_EQ(s.length, 18);
    EXPECT_EQ(std::string((const char*)s.payload, 4), "grid") << "the code 1 is kept as grid";
    ASSERT_TRUE(kept_section("WORM", 0, &s));
    EXPECT_EQ(s.length, 32) << "version, start point and one segment";

    // With a tag only that tag's sections are dropped; the Celtic one must still be there until
    // everything is forgotten.
    forget_kept_sections("ATGC");
    EXPECT_EQ(kept_section_count("ATGC"), 0);
    EXPECT_EQ(kept_section_count("CELT"), 1);
    forget_kept_sections(nullptr);
    EXPECT_EQ(kept_section_count("CELT") + kept_section_count("TRIA"), 0);
}

TEST_F(KnotFileTest, LoadsReplaceOrExtendTheKeptSections)
{
    // The holder's numbers are 0, 1, -1 and 0. One negative number is enough to make the holder
    // mirrored, and the store keeps the bead numbers without their sign.
    const std::string first =
        header + "'DNAL' 00000068 00*104 'WORM' 00000014 00000000 00*28 "
                 "'comp' 'LOCF' 00000018 00*24 'ATGC' 00000002 'AT' "
                 "'THOL' 00000010 00000000 00000001 ffffffff 00000000 'endf'";
    Loaded a = loaded(bytes_of(first));
    ASSERT_EQ(a.result, 1) << a.out;

    // combining: the old link's holders stay, the new ones are shifted past
    // its 2 beads; worms and sequences come only from the new file
    Loaded b = loaded(bytes_of(header + "'comp' 'LOCF' 0000000c 00*12 "
                                        "'THOL' 00000010 00000000 00000000 00000000 fffffffd "
                                        "'endf'"));
    ASSERT_EQ(b.result, 1) << b.out;
    ASSERT_EQ(kept_holder_count(), 2);
    // The holders stand in the order of loading, the old one first.
    const KeptHolder* h = kept_holders();
    EXPECT_EQ(h[0].mirrored, 1);
    EXPECT_EQ(h[0].bead[2], 1);
    EXPECT_EQ(h[1].mirrored, 1);
    EXPECT_EQ(h[1].bead[0], 2);
    EXPECT_EQ(h[1].bead[3], 5);
    EXPECT_EQ(kept_section_count("WORM"), 0);
    EXPECT_EQ(kept_section_count("ATGC"), 0);
    EXPECT_EQ(kept_section_count("DNAL"), 1) << "the looping state stays";
    // a mirrored holder writes every number negated
    std::string bytes = saved(0);
    // The search is for the holder section alone, as the file also contains the link and the
    // looping state. The first holder, read as 0, 1, -1, 0, is written as 0, -1, -1, 0: zero has
    // no negative, and the sign of the others marks the holder as mirrored.
    EXPECT_NE(bytes.find(bytes_of("'THOL' 00000020 00000000 ffffffff ffffffff 00000000 "
                                  "fffffffe fffffffe fffffffe fffffffb")),
              std::string::npos);

    // a failed combining load leaves what was kept (its caller gives the
    // link back)
    Loaded failed = loaded(bytes_of(header + "'THOL' 00000010 00*16 'comp' 'LOCF' 0000000c"));
    ASSERT_EQ(failed.result, 0);
    EXPECT_EQ(kept_holder_count(), 2);
    EXPECT_EQ(kept_section_count("DNAL"), 1);
    EXPECT_EQ(nbeads, 0) << "the loop empties the link";

    // a load into an empty link starts afresh
    ncomps = nbeads = 0;
    Loaded c = loaded(bytes_of(header + "'endf'"));
    ASSERT_EQ(c.result, 1);
    EXPECT_EQ(kept_holder_count(), 0);
    EXPECT_EQ(kept_section_count("DNAL"), 0);
}

TEST_F(KnotFileTest, TooManyHoldersInAllAreSkipped)
{
    // Twenty holders of four numbers are 320 bytes, hex 140.
    const std::string twenty = "'THOL' 00000140 " + repeat("00000001", 80);
    Loaded a = loaded(bytes_of(header + "'comp' 'LOCF' 0000000c 00*12 " + twenty + "'endf'"));
    ASSERT_EQ(a.result, 1);
    // Eleven more, hex b0 bytes, are within the limit of 30 by themselves but make 31 with those
    // already kept. The section is skipped as a whole and not filled up to 30, and the load still
    // succeeds.
    Loaded b = loaded(bytes_of(header + "'comp' 'LOCF' 0000000c 00*12 'THOL' 000000b0 " +
                               repeat("00000001", 44) + "'endf'"));
    EXPECT_EQ(b.result, 1);
    EXPECT_EQ(b.out, "\n *** too many (31) tangle holders\n\n");
    EXPECT_EQ(kept_holder_count(), 20);
}

TEST_F(KnotFileTest, SequencesOfAnotherLengthAreNotSaved)
{
    // Reading accepts these lengths, since the sections are only compared with the number of beads
    // when the link is saved.
    Loaded l = loaded(bytes_of(header + three_beads_bytes + " 'ATGC' 00000002 'AT' " +
                               "'TRIA' 00000018 00*24 'endf'"));
    ASSERT_EQ(l.result, 1);
    std::string printed;
    // one triad for three beads: not enough to save; two letters for three
    // beads: refused
    EXPECT_EQ(saved(0, &printed), bytes_of(header + three_beads_bytes + ending));
    EXPECT_EQ(printed, " *** length mismatch (2 != 3) for component #0\n");
}

}  // namespace
