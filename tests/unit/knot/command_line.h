// Command lines for handler tests, read as the tokeniser reads them.
#pragma once
#include <string>

struct CommandWords;

// The record of one command line: the arguments split at blanks, each word
// read by the language's own word reader, w.command the given word. The one
// record is overwritten by the next call.
CommandWords& tokenised(const char* command, const std::string& arguments);
