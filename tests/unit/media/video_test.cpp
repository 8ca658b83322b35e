// The movie recorder's arithmetic: repeat counts from numbers and durations
// with their limits, and what ffmpeg is asked for by each compression
// (codec, tag, quantiser, frame sizes padded as the codec needs).
#include "media/video.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

TEST(Video, RepeatCountsFromNumbersAndDurations)
{
    // A duration is turned into frames at the current rate, so both globals must be set before the
    // table runs: at 10 frames a second "2.5s" gives 25.
    video_capturing = 1;
    video_fps = 10;
    // An empty word with count 0 means one frame. 100.8 s makes 1008 frames and passes while 100.9
    // s makes 1009 and is refused; 0.04 s is 0.4 of a frame and rounds to nothing, 0.05 s is 0.5
    // and rounds up to 1.
    struct Case {
        const char* word;
        int integer, count;
        bool accepted;
        int frames;
    } cases[] = {
        {"", 0, 0, true, 1},          {"7", 7, 1, true, 7},        {"2.5s", 2, 1, true, 25},
        {"100.8s", 100, 1, true, 1008}, {"100.9s", 100, 1, false, 0}, {"2000", 2000, 1, false, 0},
        {"0", 0, 1, false, 0},        {"0.04s", 0, 1, false, 0},   {"0.05s", 0, 1, true, 1},
        {"-3", -3, 1, false, 0},
    };
    for (const Case& c : cases) {
        int frames = -1;
        EXPECT_EQ(video_repeat_count(frames, c.word, c.integer, c.count), c.accepted) << c.word;
        if (c.accepted) {
            EXPECT_EQ(frames, c.frames) << c.word;
        }
    }
    video_capturing = 0;
    // With the recorder off the call refuses a count that is otherwise good and leaves the
    // caller's variable as it was.
    int frames = -1;
    EXPECT_FALSE(video_repeat_count(frames, "3", 3, 1));
    EXPECT_EQ(frames, -1);
}

// Looks for an option directly followed by its value. The bound k + 1 < size keeps an empty list
// or a trailing option from reading past the end.
bool has_pair(const std::vector<std::string>& a, const std::string& key, const std::string& value)
{
    for (size_t k = 0; k + 1 < a.size(); ++k)
        if (a[k] == key && a[k + 1] == value)
            return true;
    return false;
}

TEST(Video, EachCompressionAsksFfmpegForItsCodec)
{
    // msvideo1 sizes go up to multiples of 4 (827 x 821 to 828 x 824), mpeg4 sizes to even numbers
    // (828 x 822); raw video keeps odd sizes.
    struct Case {
        const char* name;
        int width, height;
        const char* codec;
        int frame_width, frame_height;
    } cases[] = {
        {"none", 827, 821, "rawvideo", 827, 821},
        {"msvc", 827, 821, "msvideo1", 828, 824},
        {"msvc", 400, 300, "msvideo1", 400, 300},
        {"divx", 827, 821, "mpeg4", 828, 822},
        {"xvid", 827, 821, "rawvideo", 827, 821},
    };
    for (const Case& c : cases) {
        VideoEncoding e = video_encoding(c.name, c.width, c.height, 12.5, 79, "out.avi.partial");
        EXPECT_TRUE(has_pair(e.arguments, "-c:v", c.codec)) << c.name;
        EXPECT_EQ(e.frame_width, c.frame_width) << c.name;
        EXPECT_EQ(e.frame_height, c.frame_height) << c.name;
        // Raw frames of the padded size come in on standard input; AVI goes out.
        std::string size = std::to_string(c.frame_width) + "x" + std::to_string(c.frame_height);
        EXPECT_TRUE(has_pair(e.arguments, "-s", size)) << c.name;
        EXPECT_TRUE(has_pair(e.arguments, "-r", "12.5")) << c.name;
        EXPECT_TRUE(has_pair(e.arguments, "-i", "-")) << c.name;
        EXPECT_TRUE(has_pair(e.arguments, "-f", "avi")) << c.name;
        EXPECT_EQ(e.arguments.back(), "out.avi.partial") << c.name;
    }
    VideoEncoding divx = video_encoding("divx", 100, 100, 10, 79, "d");
    EXPECT_TRUE(has_pair(divx.arguments, "-vtag", "DIVX"));
    // Higher quality means a smaller quantiser. A straight line from 31 at 0 to 2 at 100 passes
    // through 8.09 at 79 and 16.5 at 50.
    struct Quality {
        double quality;
        const char* q;
    } qualities[] = {{100, "2"}, {79, "8"}, {50, "16"}, {0, "31"}};
    for (const Quality& q : qualities)
        EXPECT_TRUE(has_pair(video_encoding("divx", 100, 100, 10, q.quality, "d").arguments,
                             "-q:v", q.q))
            << q.quality;
}

}  // namespace
