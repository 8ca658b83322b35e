// A row of the command table: the shape the table's lookup hands out, which
// lower floors also read through their hooks (leaf header).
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
