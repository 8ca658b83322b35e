/*
 * Answers a constructor request with a header line and one command that echoes the words after the
 * handshake, or with an error command and status 1 when the handshake is absent or wrong.
 */
#include "tools/zuza/zuza.h"

#include <cerrno>
#include <cstdlib>

#include "runtime/constructors.h"
#include "tangle/entangling.h"

std::string zuza_echo_line(const std::vector<std::string>& words)
{
    static const char more[] = " ...";
    std::string line = "echo zuza:";
    for (const std::string& word : words) {
        std::string next;
        if (constructor_word_travels(word.c_str()))
            append_quoted_word(next, word.c_str());
        else
            next = " ?";
        // Room for the closing mark is kept at each word, even the last, so that a line cut short
        // here still ends within the limit.
        if (line.size() + next.size() + sizeof more - 1 > (size_t)CONSTRUCTOR_LINE_LIMIT) {
            line += more;
            break;
        }
        line += next;
    }
    return line;
}

static bool is_handshake(const char* text)
{
    char* end = nullptr;
    // strtol reports overflow through errno and leaves it unchanged on success, so an old value
    // must be cleared first.
    errno = 0;
    long value = strtol(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && value == ZUZA_HANDSHAKE;
}

int zuza_main(int argc, char** argv, FILE* out)
{
    fprintf(out, "%% Quorvane\n");
    if (argc < 4 || !is_handshake(argv[3])) {
        fprintf(out, "%% no temp files\n");
        fprintf(out, "echo *** error: zuza: the request does not begin with its handshake\n");
        return 1;
    }
    std::vector<std::string> words(argv + 4, argv + argc);
    fprintf(out, "%s\n", zuza_echo_line(words).c_str());
    return 0;
}
