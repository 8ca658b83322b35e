// Note names: letters, accidentals, octaves and the refused spellings.
#include "runtime/midi.h"

#include <gtest/gtest.h>

namespace {

TEST(NoteNumber, LettersAccidentalsAndOctaves)
{
    // The expected numbers follow 12 * (octave + 1) plus the letter's step, with one added for a
    // sharp or taken off for a flat. Without an octave, 4 is used. So "db5" is 72 + 2 - 1 = 73 and
    // "a9" is 120 + 9 = 129. An unknown middle character changes nothing: "cx4" is 60.
    struct Case {
        const char* name;
        int note;  // -1: refused
    } cases[] = {
        {"c4", 60},  {"c", 60},    {"C4", 60},  {"a4", 69},  {"a", 69},   {"A", 69},
        {"b", 71},   {"d", 62},    {"e", 64},   {"f", 65},   {"g", 67},   {"G", 67},
        {"c#5", 73}, {"C#5", 73},  {"db5", 73}, {"bb4", 70}, {"Bb", 70},  {"f#", 66},
        {"c0", 12},  {"a9", 129},  {"g1", 31},  {"a#3", 58}, {"e5", 76},  {"cx4", 60},
        // The last character is the octave: "c10" is read as octave 0.
        {"c10", 12},
        {"e#4", -1}, {"E#", -1},   {"b#", -1},  {"B#3", -1}, {"cb", -1},  {"Cb5", -1},
        {"fb", -1},  {"Fb2", -1},  {"h", -1},   {"H4", -1},  {"x", -1},   {"", -1},
        {"#c", -1},  {"-5", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(note_number(c.name), c.note) << c.name;
}

TEST(NoteNumber, FlatAndSharpNeighboursMeet)
{
    const char* pairs[][2] = {{"c#4", "db4"}, {"d#4", "eb4"}, {"f#4", "gb4"},
                              {"g#4", "ab4"}, {"a#4", "bb4"}};
    for (auto& pair : pairs)
        EXPECT_EQ(note_number(pair[0]), note_number(pair[1])) << pair[0];
}

TEST(PlayNote, WithoutASynthesizerNothingIsRefused)
{
    // The rest holds only while music is off, so the test stops here otherwise.
    ASSERT_FALSE(music_is_on());
    testing::internal::CaptureStdout();
    // note_number refuses "e#4", yet with music off play_note still returns 1 and prints no
    // complaint.
    EXPECT_EQ(play_note("e#4", 0, 4, 0, 1), 1);
    midi_note_on(60, 100);
    play_success_note();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
