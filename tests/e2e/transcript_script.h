// Directives of a transcript script, and the path words they may use.
// Header-only, so the runner and its unit test need nothing of the program.
// The syntax is described at the top of run_transcript.cpp.
#pragma once

#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// Turns the "% word:" lines of a script into a TranscriptScript, and translates between "$" words
// and the real paths of a run. parse_transcript_script resets its result and goes through the text
// line by line: read_transcript_directive recognises a line, split_transcript_words breaks up the
// text of directives that take words, and the first failure ends the parse with a numbered
// message. The parser stores names and values unexpanded, so a caller applies
// expand_transcript_words itself. hide_transcript_paths works in the other direction on printed
// text, with the same TranscriptPlaces.
struct TranscriptEnv {
    std::string name;
    std::string value;
    bool unset = false;
};

struct TranscriptFixture {
    std::string name;   // inside the fixtures folder
    std::string as;     // place in the run; empty: the last component of name
};

// Each "%| " line adds its text and a "\n", so a body is either empty or ends with a newline.
struct TranscriptFile {
    std::string name;   // place in the run
    std::string body;
};

struct TranscriptScript {
    // These defaults hold only without "% args:". The split clears the vector first, so an empty
    // "% args:" means no arguments at all.
    std::vector<std::string> args{"-nographics", "-stdin"};
    int status = 0;                 // compared modulo 256
    // Settings and removals share one list, so a later line for the same name comes after the
    // earlier one.
    std::vector<TranscriptEnv> env; // applied in script order
    std::vector<TranscriptFixture> fixtures;
    std::vector<TranscriptFile> files;
    std::string stdin_file;         // relative to the script's folder; empty: the script
    bool stdin_none = false;        // "% stdin: none": empty input
};

inline bool transcript_blank(char c)
{
    return c == ' ' || c == '\t';
}

inline std::string_view trim_transcript_blanks(std::string_view s)
{
    // "\r" is dropped too, so directives in a script with CRLF line ends give the same values.
    while (!s.empty() && (transcript_blank(s.front()) || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (transcript_blank(s.back()) || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Words split at blanks; a double-quoted run, blanks included, is part of a
// word and loses its quotes ("" alone is an empty word). No escapes.
inline bool split_transcript_words(std::string_view text, std::vector<std::string>& words,
                                   std::string& error)
{
    words.clear();
    std::size_t i = 0;
    while (true) {
        while (i < text.size() && transcript_blank(text[i]))
            ++i;
        if (i >= text.size())
            return true;
        // A word begins at any non-blank, quotes included, which is how "" alone still gets pushed
        // as an empty word. The text a"b c"d gives the single word ab cd.
        std::string word;
        while (i < text.size() && !transcript_blank(text[i])) {
            if (text[i] == '"') {
                std::size_t close = text.find('"', i + 1);
                if (close == std::string_view::npos) {
                    error = "unterminated double quote";
                    // words keeps what was completed before the bad quote; callers must go by the
                    // return value.
                    return false;
                }
                word.append(text.substr(i + 1, close - i - 1));
                i = close + 1;
            } else {
                word.push_back(text[i++]);
            }
        }
        words.push_back(std::move(word));
    }
}

// A place in the run: relative, without "..", optionally under "$HOME/".
// "." and "$HOME" name the working folder and HOME themselves.
inline bool transcript_place_is_safe(std::string_view name)
{
    if (name == "$HOME" || name == ".")
        return true;
    // The remainder obeys the same rules as a plain name: "$HOME/" leaves an empty name and
    // "$HOME//x" one starting with "/", and both are refused.
    if (name.substr(0, 6) == "$HOME/")
        name.remove_prefix(6);
    if (name.empty() || name.front() == '/')
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t slash = name.find('/', start);
        std::string_view part = name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // Whole components are compared, so "a/../b" is refused while "a..b" passes.
        if (part == "..")
            return false;
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    return true;
}

// One pass into a new string: linear even when a long output is full of hits.
inline void replace_all_in(std::string& text, std::string_view from, std::string_view to)
{
    // An empty from would be found at every position without moving on, and the loop below would
    // never end.
    if (from.empty() || text.find(from) == std::string::npos)
        return;
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0, hit;
    while ((hit = text.find(from, at)) != std::string::npos) {
        out.append(text, at, hit - at);
        out.append(to);
        // The search goes on in the original text behind the hit, so inserted text is never
        // searched again, even when to contains from.
        at = hit + from.size();
    }
    out.append(text, at, std::string::npos);
    text.swap(out);
}

struct TranscriptPlaces {
    std::string tmp;      // T
    std::string source;   // source tree root; empty when unknown
    std::string qvhome;   // the program's home folder; empty when unknown
    std::string home() const { return tmp + "/home"; }
    std::string cwd() const { return tmp + "/work"; }
};

// "$HOME", "$CWD", "$TMP", "$SOURCE" and "$QVHOME" in a directive's text
// become paths.
inline std::string expand_transcript_words(std::string_view text, const TranscriptPlaces& places)
{
    // With tmp "/t", "$HOME/a" becomes "/t/home/a" and "$CWD/b" becomes "/t/work/b".
    std::string out(text);
    replace_all_in(out, "$HOME", places.home());
    replace_all_in(out, "$CWD", places.cwd());
    replace_all_in(out, "$TMP", places.tmp);
    // An unknown root leaves its word standing; replacing it with nothing would turn "$SOURCE/x"
    // into "/x".
    if (!places.source.empty())
        replace_all_in(out, "$SOURCE", places.source);
    if (!places.qvhome.empty())
        replace_all_in(out, "$QVHOME", places.qvhome);
    return out;
}

// Tells whether a path goes on into a longer name. "/" is not among these characters, so a root is
// still found in front of its own subfolders.
inline bool transcript_name_char(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.'
           || c == '_' || c == '-';
}

// Like replace_all_in, but only where from is a whole path: not preceded by
// a name character or "/", not followed by a name character. So a root
// "/a/b" leaves "/a/bc" and "/x/a/b" alone.
inline void replace_path_in(std::string& text, std::string_view from, std::string_view to)
{
    // The empty case also covers an unknown root, which is why hide_transcript_paths can call this
    // without a test. "/" is left alone because every absolute path begins with it.
    if (from.empty() || from == "/" || text.find(from) == std::string::npos)
        return;
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0, hit = 0;
    // hit is where the search goes on, at is where text not yet copied begins. For "/a/b" in
    // "/a/bc /a/b/d", the hit at 0 is followed by "c" and skipped; the one at 6 is followed by "/"
    // and replaced, and the text from 0 to 5 is copied in front of it.
    while ((hit = text.find(from, hit)) != std::string::npos) {
        std::size_t end = hit + from.size();
        bool inside = (hit > 0 && (transcript_name_char(text[hit - 1]) || text[hit - 1] == '/'))
                      || (end < text.size() && transcript_name_char(text[end]));
        if (inside) {
            ++hit;
            continue;
        }
        out.append(text, at, hit - at);
        out.append(to);
        at = hit = end;
    }
    out.append(text, at, std::string::npos);
    text.swap(out);
}

// The reverse, on what the program printed: paths become the words again.
inline void hide_transcript_paths(std::string& text, const TranscriptPlaces& places)
{
    // home and cwd lie under tmp, so they must go first; otherwise "/t/home" would become
    // "$TMP/home" and never "$HOME".
    replace_all_in(text, places.home(), "$HOME");
    replace_all_in(text, places.cwd(), "$CWD");
    replace_all_in(text, places.tmp, "$TMP");
    // The home may lie inside the source tree (build/quorvane-home): first.
    replace_path_in(text, places.qvhome, "$QVHOME");
    replace_path_in(text, places.source, "$SOURCE");
}

// Recognises "%", blanks, a lowercase word, blanks, ":" and gives word and
// the text after ":". "% end" has no ":" and gives word "end", rest empty.
inline bool read_transcript_directive(std::string_view line, std::string_view& word,
                                      std::string_view& rest)
{
    // A word not listed here makes the line ordinary text, which the parser skips outside a file
    // block. A new directive needs an entry here and a branch in parse_transcript_script.
    static constexpr std::string_view known[] = {"args", "status", "env", "unset",
                                                 "fixture", "file", "stdin", "case"};
    if (line.empty() || line[0] != '%')
        return false;
    std::size_t i = 1;
    while (i < line.size() && transcript_blank(line[i]))
        ++i;
    std::size_t start = i;
    while (i < line.size() && line[i] >= 'a' && line[i] <= 'z')
        ++i;
    std::string_view w = line.substr(start, i - start);
    if (w.empty())
        return false;
    // Must come before the test for ":", which "% end" lacks. "% end: x" falls through and is no
    // directive, as "end" is not in the list.
    if (w == "end" && trim_transcript_blanks(line.substr(i)).empty()) {
        word = w;
        rest = {};
        return true;
    }
    while (i < line.size() && transcript_blank(line[i]))
        ++i;
    if (i >= line.size() || line[i] != ':')
        return false;
    for (std::string_view k : known)
        if (w == k) {
            // Both results are views into line and are set only on success.
            word = w;
            rest = trim_transcript_blanks(line.substr(i + 1));
            return true;
        }
    return false;
}

// On failure error reads "line N: reason", and script holds whatever was read up to that line.
inline bool parse_transcript_script(std::string_view text, TranscriptScript& script,
                                    std::string& error)
{
    script = TranscriptScript{};
    bool seen_args = false, seen_status = false, seen_stdin = false;
    // Not null while inside a "% file:" block.
    TranscriptFile* open_file = nullptr;
    // Kept so that a missing "% end" is reported at the line that opened the block, not at the end
    // of the text.
    std::size_t open_line = 0;
    std::size_t number = 0;
    std::size_t start = 0;
    auto fail = [&](std::size_t n, const std::string& why) {
        // why may be error itself; the whole message is built before it is assigned.
        error = "line " + std::to_string(n) + ": " + why;
        return false;
    };
    while (start < text.size()) {
        std::size_t nl = text.find('\n', start);
        std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        start = nl == std::string_view::npos ? text.size() : nl + 1;
        ++number;

        std::string_view word, rest;
        bool directive = read_transcript_directive(line, word, rest);
        // Handled before the other directives, so inside a block only "% end" has an effect. A
        // body line that looks like a directive is written "%| % args: x".
        if (open_file) {
            if (directive && word == "end") {
                open_file = nullptr;
                continue;
            }
            if (line == "%|" || line == "%|\r") {
                open_file->body += "\n";
                continue;
            }
            if (line.substr(0, 3) == "%| ") {
                // Only one blank after "%|" belongs to the syntax; further ones are indentation of
                // the body.
                open_file->body.append(line.substr(3));
                open_file->body += "\n";
                continue;
            }
            return fail(number, "inside \"% file:\" every line is \"%| text\" up to \"% end\"");
        }
        if (!directive)
            continue;

        std::vector<std::string> words;
        // Accepted, but its text is not stored.
        if (word == "case") {
            continue;
        } else if (word == "end") {
            return fail(number, "\"% end\" without \"% file:\"");
        } else if (word == "args") {
            if (seen_args)
                return fail(number, "second \"% args:\"");
            seen_args = true;
            if (!split_transcript_words(rest, script.args, error))
                return fail(number, error);
        } else if (word == "status") {
            if (seen_status)
                return fail(number, "second \"% status:\"");
            seen_status = true;
            int n = 0;
            auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
            // The number must fill the whole text: "3x" stops early, "+3" does not parse, "-1"
            // parses but is below 0, and a value too large for int sets ec.
            if (rest.empty() || ec != std::errc() || end != rest.data() + rest.size() || n < 0)
                return fail(number, "\"% status:\" needs a number from 0 up");
            script.status = n;
        } else if (word == "env") {
            // The first "=" divides: "A=b=c" gives name "A" and value "b=c". The value is not
            // split into words, so inner blanks and quotes stay, and "A=" sets an empty value,
            // unlike "% unset:".
            std::size_t eq = rest.find('=');
            std::string_view name = rest.substr(0, eq);
            if (eq == std::string_view::npos || name.empty())
                return fail(number, "\"% env:\" needs NAME=VALUE");
            for (std::size_t k = 0; k < name.size(); ++k) {
                char c = name[k];
                bool ok = c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')
                          || (k > 0 && c >= '0' && c <= '9');
                if (!ok)
                    return fail(number, "bad variable name in \"% env:\"");
            }
            script.env.push_back({std::string(name), std::string(rest.substr(eq + 1)), false});
        } else if (word == "unset") {
            if (rest.empty() || rest.find_first_of(" \t=") != std::string_view::npos)
                return fail(number, "\"% unset:\" needs one variable name");
            script.env.push_back({std::string(rest), std::string(), true});
        } else if (word == "fixture") {
            if (!split_transcript_words(rest, words, error))
                return fail(number, error);
            if (words.empty() || words.size() > 2)
                return fail(number, "\"% fixture:\" needs NAME and optionally AS");
            std::string_view name = words[0];
            // Stricter than a place in the run: a name inside the fixtures folder may not begin
            // with "$", so "$HOME/x" is refused here but allowed as the second word.
            if (name.empty() || name.front() == '/' || name.substr(0, 1) == "$" || !transcript_place_is_safe(name))
                return fail(number, "fixture name must be relative, without \"..\"");
            std::string as = words.size() == 2 ? words[1] : std::string();
            if (!as.empty() && !transcript_place_is_safe(as))
                return fail(number, "fixture place must be relative (or under $HOME/), without \"..\"");
            script.fixtures.push_back({words[0], as});
        } else if (word == "file") {
            if (!split_transcript_words(rest, words, error))
                return fail(number, error);
            // "." and "$HOME" pass as places but name folders, so they can't be files to write.
            if (words.size() != 1 || words[0] == "." || words[0] == "$HOME" || !transcript_place_is_safe(words[0]))
                return fail(number, "\"% file:\" needs one relative NAME (or $HOME/NAME), without \"..\"");
            script.files.push_back({words[0], std::string()});
            // The pointer stays valid because nothing is added to files until "% end" clears it;
            // any other directive inside the block fails.
            open_file = &script.files.back();
            open_line = number;
        } else if (word == "stdin") {
            if (seen_stdin)
                return fail(number, "second \"% stdin:\"");
            seen_stdin = true;
            if (!split_transcript_words(rest, words, error))
                return fail(number, error);
            if (words.size() != 1 || words[0].empty())
                return fail(number, "\"% stdin:\" needs one FILE or \"none\"");
            // "none" is reserved and never taken as a file name.
            if (words[0] == "none")
                script.stdin_none = true;
            else
                script.stdin_file = words[0];
        }
    }
    if (open_file)
        return fail(open_line, "\"% file:\" without \"% end\"");
    return true;
}
