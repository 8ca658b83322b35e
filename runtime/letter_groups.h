// Tables searched by first character: each character's names form one run of
// rows, found through an index by that character.
#pragma once
#include <cstddef>

// Turns a table grouped by first character into a direct lookup, where a character's rows run from
// begin up to but not including end, and equal values mean it has none.
struct LetterGroups {
    short begin[128];
    short end[128];
};

template <typename Row, size_t N, typename Name>
constexpr bool groups_are_contiguous(const Row (&rows)[N], Name name)
{
    // At each change of first character the old one must not turn up again: a, b, a fails at row
    // 1.
    for (size_t r = 1; r < N; ++r)
        if (name(rows[r])[0] != name(rows[r - 1])[0])
            for (size_t later = r + 1; later < N; ++later)
                if (name(rows[later])[0] == name(rows[r - 1])[0])
                    return false;
    return true;
}

template <typename Row, size_t N, typename Name>
constexpr int group_count(const Row (&rows)[N], Name name)
{
    int groups = N > 0;
    for (size_t r = 1; r < N; ++r)
        groups += name(rows[r])[0] != name(rows[r - 1])[0];
    return groups;
}

template <typename Row, size_t N, typename Name>
constexpr LetterGroups index_letter_groups(const Row (&rows)[N], Name name)
{
    LetterGroups g{};
    for (int r = (int)N - 1; r >= 0; --r) {
        unsigned char c = (unsigned char)name(rows[r])[0];
        if (c >= 128)
            continue;
        // Rows are walked backwards, so end is set once, at the last row, while begin falls to the
        // first: a, a, b gives a 0 to 2.
        if (g.end[c] == 0)
            g.end[c] = (short)(r + 1);
        g.begin[c] = (short)r;
    }
    return g;
}
