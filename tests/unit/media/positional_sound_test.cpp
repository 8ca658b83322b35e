// Positional sound without a device: the fade rule as a table, and the WAV
// reader on files made byte by byte (the accepted layout, a truncated data
// chunk cut to what is there, and each refusal).
#include "media/positional_sound.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/output_capture.h"

namespace {

TEST(PositionalSound, TheFadeRule)
{
    struct Case {
        double now, start, end;
        float target, gain;
    } cases[] = {
        {0.0, 1.0, 3.0, 1.0f, 0.0f},      // before the start: silent
        {1.0, 1.0, 3.0, 1.0f, 0.0f},      // at the start
        {2.0, 1.0, 3.0, 1.0f, 0.5f},      // rising
        {2.5, 1.0, 3.0, 0.8f, 0.6f},      // rising to a lower target
        {3.0, 1.0, 3.0, 1.0f, 1.0f},      // at the end
        {9.0, 1.0, 3.0, 0.3f, 0.3f},      // after the end: the target
        {5.0, 5.0, 5.0 - 108, 1.0f, 1.0f}, // the start-up fade-in is full at once
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(oal_faded_gain(c.now, c.start, c.end, c.target), c.gain) << c.now;
}

void put16(std::string& s, unsigned v)
{
    s += (char)(v & 0xff);
    s += (char)(v >> 8 & 0xff);
}

void put32(std::string& s, unsigned v)
{
    put16(s, v & 0xffff);
    put16(s, v >> 16);
}

// A WAV file: its fmt chunk of the given length, channels and bits, then
// (unless other_chunk) "data" declaring data_size bytes of which present follow.
std::string wav_bytes(unsigned fmt_length, unsigned channels, unsigned bits, unsigned data_size,
                      unsigned present, bool other_chunk = false)
{
    std::string s = "RIFF";
    put32(s, 36 + present);
    s += "WAVEfmt ";
    put32(s, fmt_length);
    put16(s, 1);
    put16(s, channels);
    put32(s, 22050);
    put32(s, 22050 * channels * bits / 8);
    put16(s, channels * bits / 8);
    put16(s, bits);
    for (unsigned k = 16; k < fmt_length; ++k)
        s += '\0';
    if (other_chunk) {
        s += "LIST";
        put32(s, 0);
    }
    s += "data";
    put32(s, data_size);
    for (unsigned k = 0; k < present; ++k)
        s += (char)(k * 7);
    return s;
}

std::string write_temp(const std::string& bytes)
{
    char name[] = "/tmp/qv_wav_XXXXXX";
    int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), (ssize_t)bytes.size());
    close(fd);
    return name;
}

TEST(PositionalSound, TheWavReaderTakesMono16BitAndCutsShortData)
{
    struct Case {
        std::string bytes;
        bool read;
        int size;
    } cases[] = {
        {wav_bytes(16, 1, 16, 400, 400), true, 400},
        {wav_bytes(16, 1, 16, 100000, 300), true, 300},  // cut to what the file holds
        {wav_bytes(16, 1, 16, 100000, 301), true, 300},  // whole samples only
    };
    for (const Case& c : cases) {
        std::string path = write_temp(c.bytes);
        int format = 0, size = -1, rate = 0;
        std::vector<unsigned char> samples;
        EXPECT_EQ(read_wav_file(path.c_str(), format, samples, size, rate), c.read);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ((int)samples.size(), c.size);
        EXPECT_EQ(rate, 22050);
        unlink(path.c_str());
    }
}

TEST(PositionalSound, TheWavReaderRefusals)
{
    std::string riff = wav_bytes(16, 1, 16, 4, 4);
    std::string not_riff = riff;
    not_riff[0] = 'X';
    std::string not_wave = riff;
    not_wave[8] = 'X';
    std::string no_fmt = riff;
    no_fmt[12] = 'X';
    std::string short_chunk = riff;
    short_chunk[16] = 8;
    struct Case {
        std::string bytes;
        const char* message;
    } cases[] = {
        {not_riff, "is not a RIFF file"},
        {not_wave, "is not a WAVE file"},
        {no_fmt, "is missing fmt tag"},
        {short_chunk, "absurd value of `8' for chunk length"},
        {wav_bytes(18, 1, 16, 4, 4), "is missing data tag"},
        {wav_bytes(16, 1, 16, 4, 4, true), "is missing data tag"},
        {wav_bytes(16, 2, 16, 4, 4), "is format 1, 2-channel 16-bit"},
        {wav_bytes(16, 1, 8, 4, 4), "is format 1, 1-channel 8-bit"},
        {"RIFF", "is not a WAVE file"},
    };
    for (const Case& c : cases) {
        std::string path = write_temp(c.bytes);
        int format = 0, size = -1, rate = 0;
        std::vector<unsigned char> samples;
        bool read = true;
        std::string out = printed_by([&] { read = read_wav_file(path.c_str(), format, samples, size, rate); });
        EXPECT_FALSE(read) << c.message;
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_TRUE(samples.empty());
        unlink(path.c_str());
    }
    int format = 0, size = -1, rate = 0;
    std::vector<unsigned char> samples;
    bool read = true;
    std::string out = printed_by([&] { read = read_wav_file("/nonexistent/none.wav", format, samples, size, rate); });
    EXPECT_FALSE(read);
    EXPECT_NE(out.find("impossible situation #7237645"), std::string::npos) << out;
}

}  // namespace
