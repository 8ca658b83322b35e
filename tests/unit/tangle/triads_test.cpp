// Base-pair triads: sequences over the link, frames carried along it, the
// TRIA and ATGC sections read into the tables and written back byte for
// byte, and the base instruction reader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "tests/support/test_commands.h"
#include "tests/unit/tangle/said.h"

#include "knot/arena.h"
#include "knot/knot_file.h"
#include "runtime/executor.h"
#include "runtime/parameters.h"
#include "tangle/triads.h"

namespace {

// Runs the triad code on small chains in the global arena, then looks at the tables it fills, the
// text it prints and the bytes it writes. The fixture resets that shared state before each test
// and clears the section hooks after it. chains() lays out the beads that the sequence and frame
// calls work on. saved() turns the arena into a knot file in memory and loaded() reads one back,
// so a test can change bytes in between and see how the reader takes them.
class TriadsTest : public testing::Test {
protected:
    void SetUp() override
    {
        start_command_lines();
        init_knot_arena();
        params.verbose = 0;
        params.svdate = 0;
        // A constant clock keeps anything taken from the time equal between two saves, which the
        // byte for byte comparison needs.
        knot_file_clock = [] { return (int64_t)1700000000; };
        nbeads = ncomps = 0;
        forget_kept_sections(nullptr);
        triads_take_sections();
        triads_fit_capacity();
        triads_load_begin();
    }
    void TearDown() override
    {
        // The hooks are global pointers; left set, they would go on handling sections in whatever
        // test runs next.
        triads_load_begin_hook = nullptr;
        handle_TRIA_section_hook = nullptr;
        handle_ATGC_section_hook = nullptr;
        write_TRIA_section_hook = nullptr;
        write_ATGC_section_hook = nullptr;
        forget_kept_sections(nullptr);
    }

    // Open chains along x of the given lengths, one row each, bent a little
    // so that no frame is degenerate.
    static void chains(std::initializer_list<int> lengths)
    {
        nbeads = ncomps = 0;
        int row = 0;
        for (int n : lengths) {
            // Beads are written past nbeads before append_component takes them in, and the next
            // row starts at the new nbeads. In chains({4, 3}) bead 5 is row 1, k = 1: (1, 5.1,
            // 0.2).
            for (int k = 0; k < n; ++k)
                beads[nbeads + k] = Vector{(double)k, 5.0 * row + 0.1 * k * k, 0.2 * k};
            append_component(n, 0);
            row++;
        }
        relink_components();
    }

    static std::string saved()
    {
        char* data = nullptr;
        size_t size = 0;
        FILE* out = open_memstream(&data, &size);
        EXPECT_EQ(write_knot_file(out, 0), 1);
        // open_memstream settles data and size at the flush or close, so the bytes are copied
        // after fclose; the buffer is malloc'd and is freed here.
        fclose(out);
        std::string bytes(data, size);
        free(data);
        return bytes;
    }

    static int loaded(const std::string& bytes, std::string* said = nullptr)
    {
        // The old link is dropped first, so the beads found afterwards come from the bytes. The
        // result is 1 when the bytes are recognised as a knot file and their sections are read
        // too.
        nbeads = ncomps = 0;
        int result = 0;
        std::string out = said_by([&] {
            FILE* in = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
            KnotFileExtras extras;
            result = recognise_knot_file(in, "test") == KnotFileKind::knot_file &&
                     read_knot_file_sections(in, &extras);
            fclose(in);
        });
        if (said)
            *said = out;
        return result;
    }
};

TEST_F(TriadsTest, WordsRunOnAcrossComponents)
{
    // Seven beads in two components: ATG repeated is ATGATGA, cut after four letters into ATGA and
    // TGA. The word does not start again at the second component.
    chains({4, 3});
    const struct Case {
        const char* word;
        const char* first;
        const char* second;
    } cases[] = {{"ATG", "ATGA", "TGA"}, {"tgca", "TGCA", "TGC"}, {"C", "CCCC", "CCC"},
                 {"aTgCa", "ATGC", "AAT"}};
    for (const Case& c : cases) {
        std::string out = said_by([&] { EXPECT_EQ(dna_set_sequence(false, c.word), 1); });
        EXPECT_EQ(out, std::string("#0: ") + c.first + "\n#1: " + c.second + "\n") << c.word;
        EXPECT_EQ(*component_sequence(0), c.first);
        EXPECT_EQ(*component_sequence(1), c.second);
        for (int b = 0; b < 7; ++b) {
            char letter = b < 4 ? c.first[b] : c.second[b - 4];
            // A base is its letter's place in "ATGC": A 0, T 1, G 2, C 3. Lower case words give
            // the same numbers.
            EXPECT_EQ(triad_record(b)->base, (int)(strchr("ATGC", letter) - "ATGC")) << b;
        }
        EXPECT_EQ(triads_in_use(), 7);
        EXPECT_EQ(sequences_in_use(), 2);
    }
    for (const char* bad : {"AXG", "U", "AT G"}) {
        std::string out = said_by([&] { EXPECT_EQ(dna_set_sequence(false, bad), 0); });
        EXPECT_NE(out.find("bad letter"), std::string::npos) << bad;
        // ATGC is what the last accepted word, aTgCa, left on component 0.
        EXPECT_EQ(*component_sequence(0), "ATGC") << "refused words change nothing";
    }
}

TEST_F(TriadsTest, TransportedFramesAreOrthonormalAndFollowTheChain)
{
    // The component of one bead has no edge to take a direction from, yet it must get a full frame
    // like the others.
    chains({6, 1, 3});
    for (double angle : {0.0, 30.0, -90.0}) {
        dna_transport_frames(angle);
        ASSERT_EQ(triads_in_use(), 10);
        for (int b = 0; b < 10; ++b) {
            const Triad& t = triad_record(b)->frame;
            EXPECT_TRUE(is_orthonormal_triad_vector(t.u, t.v, t.w)) << b << " at " << angle;
            Vector c;
            // Three orthonormal vectors may also form a mirrored frame; u x v must point along w,
            // which gives 1 here and not -1.
            cross_vector(c, t.u, t.v);
            EXPECT_NEAR(dot_vector(c, t.w), 1.0, 1e-9) << "right-handed";
        }
        // w points along the chain at the first bead of a component
        Vector d;
        sub_vector(d, beads[1], beads[0]);
        normalize_vector(d, d);
        EXPECT_NEAR(dot_vector(d, triad_record(0)->frame.w), 1.0, 1e-9);
    }
    // on a straight chain twisting turns each frame one step more about w
    // than the untwisted one
    nbeads = ncomps = 0;
    for (int k = 0; k < 5; ++k)
        beads[k] = Vector{0, 0, (double)k};
    append_component(5, 0);
    relink_components();
    dna_transport_frames(0);
    // Copied, not referenced: the next transport writes over the same record.
    Triad plain = triad_record(3)->frame;
    dna_transport_frames(10);
    Triad twisted = triad_record(3)->frame;
    EXPECT_NEAR(dot_vector(plain.w, twisted.w), 1.0, 1e-9);
    // Both u vectors are perpendicular to the same w, so their angle is the whole twist: three
    // steps of 10 degrees at bead 3. The clamp keeps a product rounded just past 1 from making
    // acos return NaN.
    EXPECT_NEAR(std::acos(std::clamp(dot_vector(plain.u, twisted.u), -1.0, 1.0)) * 180 / M_PI,
                30.0, 1e-6);
}

TEST_F(TriadsTest, SectionsRoundTripByteForByte)
{
    chains({5, 4});
    dna_transport_frames(25);
    said_by([] { dna_set_sequence(false, "GATTACA"); });
    std::string first = saved();
    ASSERT_NE(first.find("TRIA"), std::string::npos);
    ASSERT_NE(first.find("ATGC"), std::string::npos);
    // 24 bytes per bead
    size_t at = first.find("TRIA");
    // The length follows the four letters of the tag, high byte first: 0x78 is 120, five beads of
    // 24 bytes. The explicit 4 is needed because the bytes begin with zeros.
    EXPECT_EQ(std::string(first, at + 4, 4), std::string("\0\0\0\x78", 4));
    ASSERT_EQ(loaded(first), 1);
    EXPECT_EQ(triads_in_use(), 9);
    EXPECT_EQ(sequences_in_use(), 2);
    EXPECT_EQ(kept_section_count("TRIA"), 0) << "the tables hold them, not the store";
    EXPECT_EQ(saved(), first);
    // loading again gives the same again
    ASSERT_EQ(loaded(first), 1);
    EXPECT_EQ(saved(), first);
}

TEST_F(TriadsTest, ReadSequencesSetTheBases)
{
    chains({4, 3});
    said_by([] { dna_set_sequence(false, "A"); });
    std::string bytes = saved();
    // the letters of the file, replaced in place
    size_t first = bytes.find("ATGC");
    ASSERT_NE(first, std::string::npos);
    bytes.replace(first + 8, 4, "CGTA");
    // Starts past the first section: 4 bytes of tag, 4 of length and 4 letters.
    size_t second = bytes.find("ATGC", first + 12);
    ASSERT_NE(second, std::string::npos);
    bytes.replace(second + 8, 3, "tGx");
    ASSERT_EQ(loaded(bytes), 1);
    // CGTA gives 3, 2, 1, 0 and tG gives 1, 2. Bead 6, whose letter x is no base, is left out.
    const int expected[] = {3, 2, 1, 0, 1, 2};
    for (int b = 0; b < 6; ++b)
        EXPECT_EQ(triad_record(b)->base, expected[b]) << b;
    // A sequence from a file keeps its case and its unknown letter, unlike a typed word, which is
    // put in capitals or refused.
    EXPECT_EQ(*component_sequence(1), "tGx");
}

TEST_F(TriadsTest, FramesReadAreMadeOrthonormal)
{
    chains({2});
    dna_world_frames(false, 0, 0, 0);
    std::string bytes = saved();
    size_t at = bytes.find("TRIA");
    ASSERT_NE(at, std::string::npos);
    // bead 0: u = (2, 0, 0), v = (1, 1, 0)
    const char odd[] = "\x40\0\0\0\0\0\0\0\0\0\0\0\x3f\x80\0\0\x3f\x80\0\0\0\0\0\0";
    // Replaces the frame of bead 0 and leaves that of bead 1. The explicit 24 carries the zero
    // bytes over and drops the literal's terminator.
    bytes.replace(at + 8, 24, std::string(odd, 24));
    ASSERT_EQ(loaded(bytes), 1);
    EXPECT_EQ(triads_in_use(), 2) << "a section of 48 bytes adds two triads";
    // u is scaled to (1, 0, 0), v loses its part along u and becomes (0, 1, 0), and w is their
    // product (0, 0, 1).
    const Triad& t = triad_record(0)->frame;
    EXPECT_NEAR(t.u.x, 1, 1e-12);
    EXPECT_NEAR(t.v.y, 1, 1e-12);
    EXPECT_NEAR(t.v.x, 0, 1e-12);
    EXPECT_NEAR(t.w.z, 1, 1e-12);
}

TEST_F(TriadsTest, TooManyTriadsOrSequencesFailTheLoad)
{
    chains({3});
    dna_world_frames(false, 0, 0, 0);
    std::string bytes = saved();
    size_t at = bytes.find("TRIA");
    // a length of maxbeads triads
    int32_t length = 24 * maxbeads;
    const char big[] = {(char)(length >> 24), (char)(length >> 16), (char)(length >> 8),
                        (char)length};
    // Just the length changes; the section's body is still that of three beads.
    bytes.replace(at + 4, 4, std::string(big, 4));
    std::string out;
    EXPECT_EQ(loaded(bytes, &out), 0);
    EXPECT_NE(out.find("too many triads (" + std::to_string(maxbeads) + ")"), std::string::npos)
        << out;
}

TEST_F(TriadsTest, BaseInstructionsAreReadLineByLine)
{
    const char text[] =
        "% comment\n"
        "P\n"
        "a 2 1 0.5 -3\n"
        "r 90 0 0 1\n"
        "s 0.25\n"
        "t 1 2 3\n"
        "p\n"
        "\n"
        " blank first\n"
        "x what\n"
        "a 1 2\n";
    FILE* in = fmemopen(const_cast<char*>(text), sizeof text - 1, "r");
    std::vector<BaseInstruction> steps;
    std::string out = said_by([&] { steps = read_base_instructions(in); });
    fclose(in);
    // A bad line is reported and reading goes on. The comment, the empty line and the line
    // starting with a blank are passed over without a word.
    EXPECT_EQ(out, " *** unrecognized command `x'\n *** incomplete instruction `a'\n");
    ASSERT_EQ(steps.size(), 6u);
    const char ops[] = "Parstp";
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(steps[(size_t)k].op, ops[k]);
    EXPECT_EQ(steps[1].atom, 2);
    EXPECT_EQ(steps[1].a[2], -3);
    EXPECT_EQ(steps[2].a[0], 90);
    EXPECT_EQ(steps[3].a[0], 0.25);
    EXPECT_EQ(steps[4].a[1], 2);
    // a line longer than the limit is read as pieces, each an instruction
    std::string longer = "t 1 2 3" + std::string(BASE_LINE_LIMIT, ' ') + "\n";
    in = fmemopen(longer.data(), longer.size(), "r");
    // The first piece holds the whole t instruction; what is left starts with a blank, so it adds
    // neither a step nor a complaint.
    out = said_by([&] { steps = read_base_instructions(in); });
    fclose(in);
    EXPECT_EQ(steps.size(), 1u);
    EXPECT_EQ(out, "");
}

TEST_F(TriadsTest, VoiceNamesMapToSpeechVoices)
{
    EXPECT_STREQ(triads_speech_voice("Pipe Organ"), "en+m7");
    EXPECT_STREQ(triads_speech_voice("bad news"), "en+croak");
    EXPECT_STREQ(triads_speech_voice("Bells"), "en+f5");
    // A name that is already a speech voice comes back as it is.
    EXPECT_STREQ(triads_speech_voice("en-us"), "en-us");
}

}  // namespace
