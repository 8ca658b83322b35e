// Command lines for handler tests, read as the tokeniser reads them.
#include "command_line.h"

#include <cstdio>
#include <cstring>

#include "runtime/command_words.h"
#include "runtime/executor.h"

// Builds one static record in which argument k sits in words[k] but its kind and numbers sit at k
// - 1, because words[0] holds the command.
CommandWords& tokenised(const char* command, const std::string& arguments)
{
    static CommandWords w;
    memset(&w, 0, sizeof w);
    snprintf(w.words[0], sizeof w.words[0], "%s", command);
    w.command = command;
    size_t pos = 0;
    while (pos < arguments.size()) {
        size_t end = arguments.find(' ', pos);
        if (end == std::string::npos)
            end = arguments.size();
        // Two blanks in a row give end == pos, so no empty word is counted.
        if (end > pos) {
            int k = ++w.count;
            snprintf(w.words[k], sizeof w.words[k], "%s", arguments.substr(pos, end - pos).c_str());
            w.kinds[k - 1] =
                (uint8_t)parse_command_word(w.words[k], &w.ints[k - 1], &w.doubles[k - 1]);
        }
        pos = end + 1;
    }
    return w;
}
