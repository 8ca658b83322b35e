// One tokenised command line: the record every command handler reads.
#pragma once
#include <cstdint>

constexpr int MAX_COMMAND_WORDS = 54;   // the command word and 53 arguments
constexpr int MAX_ARGUMENTS = MAX_COMMAND_WORDS - 1;
constexpr int COMMAND_WORD_SIZE = 260;
constexpr int MAX_WORD_LENGTH = 258;

// Kinds of an argument word; bits 0 and 1 together mean "a number".
enum : uint8_t {
    WORD_REAL = 1,
    WORD_INTEGER = 2,
    WORD_TEXT = 4,
    WORD_BAD_RANDOM = 128,
};

// words[0] is the command word; argument i (from 1) is words[i], and its
// number, real value and kind are ints[i-1], doubles[i-1] and kinds[i-1].
struct CommandWords {
    char words[MAX_COMMAND_WORDS][COMMAND_WORD_SIZE];
    int32_t ints[MAX_COMMAND_WORDS];
    int32_t count;                      // number of argument words
    double doubles[MAX_COMMAND_WORDS];
    uint8_t kinds[MAX_COMMAND_WORDS];
    int16_t offsets[MAX_COMMAND_WORDS];  // where word k starts in line
    const char* line;                   // the comment-free line tokenised
    const char* command;                // full table word the dispatcher matched
};

// The one instance. Every tokenisation overwrites it: a handler that runs
// further command lines (scripts, aliases, repeats, timed commands) must copy
// what it still needs before it does.
extern CommandWords command_words;
