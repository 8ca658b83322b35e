// How an expected transcript line matches an actual one, and the line-by-line
// comparison of a whole stream. Header-only, so the runner and its unit test
// need nothing of the program.
//
// A line is compared exactly unless it begins with "~ "; the rest of it is
// then a pattern for the whole actual line:
//   *      any run of characters, also empty
//   ?      exactly one character
//   #      a signed decimal integer: an optional "+" or "-", one or more digits
//   [...]  one character of the class; [^...] one not in it; "a-z" is a
//          range; a "]" right after "[" or "[^" is a member, so are "-" first
//          or last. An unclosed "[" matches nothing.
// A literal "*", "?", "#" or "[" is written as a class: "[*]", "[?]", "[#]",
// "[[]". Blanks are ordinary characters.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

// Whether the class starting at pattern[at] == '[' holds c; next is set just
// past its "]". False, with closed false, when the class has no "]".
inline bool transcript_class_holds(std::string_view pattern, std::size_t at, unsigned char c,
                                   std::size_t& next, bool& closed)
{
    std::size_t j = at + 1;
    bool negated = false;
    if (j < pattern.size() && pattern[j] == '^') {
        negated = true;
        ++j;
    }
    bool held = false;
    bool first = true;
    closed = false;
    while (j < pattern.size()) {
        unsigned char m = static_cast<unsigned char>(pattern[j]);
        if (m == ']' && !first) {
            closed = true;
            next = j + 1;
            return held != negated;
        }
        first = false;
        if (j + 2 < pattern.size() && pattern[j + 1] == '-' && pattern[j + 2] != ']') {
            unsigned char hi = static_cast<unsigned char>(pattern[j + 2]);
            if (m <= c && c <= hi)
                held = true;
            j += 3;
        } else {
            if (m == c)
                held = true;
            ++j;
        }
    }
    return false;
}

inline bool transcript_glob_from(std::string_view p, std::size_t pi, std::string_view t, std::size_t ti)
{
    while (pi < p.size()) {
        char c = p[pi];
        if (c == '*') {
            while (pi < p.size() && p[pi] == '*')
                ++pi;
            if (pi == p.size())
                return true;
            for (std::size_t k = ti; k <= t.size(); ++k)
                if (transcript_glob_from(p, pi, t, k))
                    return true;
            return false;
        }
        if (c == '#') {
            std::size_t k = ti;
            if (k < t.size() && (t[k] == '+' || t[k] == '-'))
                ++k;
            std::size_t digits = k;
            while (k < t.size() && t[k] >= '0' && t[k] <= '9')
                ++k;
            if (k == digits)
                return false;
            // Longest run first; a shorter one lets a digit after "#" match.
            for (std::size_t end = k; end > digits; --end)
                if (transcript_glob_from(p, pi + 1, t, end))
                    return true;
            return false;
        }
        if (ti == t.size())
            return false;
        if (c == '[') {
            std::size_t next = 0;
            bool closed = false;
            if (!transcript_class_holds(p, pi, static_cast<unsigned char>(t[ti]), next, closed))
                return false;
            pi = next;
            ++ti;
            continue;
        }
        if (c != '?' && c != t[ti])
            return false;
        ++pi;
        ++ti;
    }
    return ti == t.size();
}

inline bool transcript_glob(std::string_view pattern, std::string_view text)
{
    return transcript_glob_from(pattern, 0, text, 0);
}

inline bool transcript_line_matches(std::string_view expected, std::string_view actual)
{
    if (expected.size() >= 2 && expected[0] == '~' && expected[1] == ' ')
        return transcript_glob(expected.substr(2), actual);
    return expected == actual;
}

struct TranscriptLines {
    std::vector<std::string_view> lines;   // without their "\n"
    bool ends_with_newline = true;         // false: the last line has no "\n"
};

// The views point into text, which must outlive the result.
inline TranscriptLines split_transcript_lines(std::string_view text)
{
    TranscriptLines out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t nl = text.find('\n', start);
        if (nl == std::string_view::npos) {
            out.lines.push_back(text.substr(start));
            out.ends_with_newline = false;
            break;
        }
        out.lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return out;
}

struct TranscriptDifference {
    std::size_t line = 0;           // 1-based; 0 when the texts match
    bool expected_present = false;  // false: the expected text has ended before this line
    bool actual_present = false;
    std::string_view expected_line;
    std::string_view actual_line;
    bool newline_only = false;      // lines match; only the last line's "\n" differs
};

inline TranscriptDifference compare_transcript(std::string_view expected, std::string_view actual)
{
    TranscriptLines e = split_transcript_lines(expected);
    TranscriptLines a = split_transcript_lines(actual);
    TranscriptDifference d;
    std::size_t n = e.lines.size() > a.lines.size() ? e.lines.size() : a.lines.size();
    for (std::size_t i = 0; i < n; ++i) {
        bool has_e = i < e.lines.size();
        bool has_a = i < a.lines.size();
        if (has_e && has_a && transcript_line_matches(e.lines[i], a.lines[i]))
            continue;
        d.line = i + 1;
        d.expected_present = has_e;
        d.actual_present = has_a;
        if (has_e)
            d.expected_line = e.lines[i];
        if (has_a)
            d.actual_line = a.lines[i];
        return d;
    }
    if (e.ends_with_newline != a.ends_with_newline) {
        d.line = n;
        d.expected_present = d.actual_present = true;
        d.expected_line = e.lines[n - 1];
        d.actual_line = a.lines[n - 1];
        d.newline_only = true;
    }
    return d;
}
