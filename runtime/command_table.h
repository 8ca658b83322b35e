// The command words of the whole program, in their comparison order.
#pragma once

struct CommandWords;

using CommandHandler = void (*)(CommandWords& w);
// A row without a handler answers that its word is not available in this build.
inline constexpr CommandHandler not_built = nullptr;

enum class WordKind : unsigned char {
    plain,
    deprecated,      // a notice (with `verbose`), then the handler
    obsolete,        // only a notice naming the replacement
    needs_graphics,  // accepted and ignored without graphics
    ends_input,      // exit, quit, stop: the caller stops reading commands
};

struct CommandRow {
    const char* word;
    CommandHandler handler;
    WordKind kind;
    const char* replacement;  // of deprecated and obsolete words
    bool secure_ok;           // allowed while running securely
};

// The first row of the typed word's first character that it abbreviates.
const CommandRow* find_command(const char* typed);
int command_row_count();
const CommandRow& command_row(int index);
