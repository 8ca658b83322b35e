// Constructor programs: outside programs found on the execute path that
// answer with command lines, run pass after pass.
#pragma once
#include <string>
#include <vector>

constexpr int CONSTRUCTOR_PASS_LIMIT = 1000;
constexpr int CONSTRUCTOR_LINE_LIMIT = 554;  // characters of one line it prints

// "QV-cons-NAME" as found on the execute path, "./" before a name found in
// the working folder; empty when it is not there.
std::string find_constructor(const char* name);
// Runs constructor NAME with its arguments, each passed on unchanged, and
// executes every line it prints as it arrives.
void run_constructor(const char* name, const std::vector<std::string>& arguments);
// Where constructor NAME is found, and the standard location when that differs.
void report_constructor_location(const char* name);
// True when the word reaches a constructor unchanged as one double-quoted
// word of a command line: not empty, no double quote, no backslash form, no
// redirection word, within the word length.
bool constructor_word_travels(const char* word);
// Appends a blank and the word in double quotes.
void append_quoted_word(std::string& line, const char* word);
// A base name for the exchanged files that every later run uses; their
// files are then kept. Never cleared.
void set_constructor_base_name(const char* base);
