// Linking numbers and writhe of the current projection: the `lnknumber' and
// `writhe' commands over the signs of the crossing list.
#include "analysis/linking.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "analysis/crossings.h"
#include "analysis/recording.h"
#include "knot/arena.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/paths.h"
#include "runtime/strings.h"

// Computes linking numbers and writhe from the signed crossings of the current projection. Both
// commands go through cmd_lnknumber, which either takes the writhe alone or allocates link_matrix,
// has the crossing list built, and reports one pair or the whole table. The matrix and the
// overlapping_only flag are shared with the list builder, so they are set before the build and
// cleared on the way out.
int last_unsigned_lk = 0;
int last_writhe = 0;
// 1 selects the new method, which raises overlapping_only for the build and leaves the writhe
// unreported; 0 is the old one.
int lk_method = 0;

// lnknumber method [new | old]
static void linking_method(const char* word, int count)
{
    if (count == 2) {
        if (is_abbrev(word, "new"))
            lk_method = 1;
        else if (is_abbrev(word, "old"))
            lk_method = 0;
        else {
            print_error("!unknown option, choose one of: new   old\n");
            return;
        }
    }
    print_message("using %s method to compute linking number\n", lk_method ? "new" : "old");
}

static void report_writhe(int print_writhe)
{
    if (print_writhe)
        print_message("writhe is %d\n", crossing_writhe);
    if (data_file_open)
        record_int_value('w', crossing_writhe);
}

static int writhe_of_projection(int print_writhe)
{
    // Lowered just for this check, so that open components are accepted for the writhe, and raised
    // again before either return.
    require_closed = 0;
    bool fit = check_link_for_crossings();
    require_closed = 1;
    if (!fit)
        return 0;
    build_crossing_list();
    // Only the total is needed, and it is read after the list has gone.
    free_crossing_list();
    report_writhe(print_writhe);
    last_writhe = crossing_writhe;
    return crossing_writhe;
}

// The table of linking numbers, its file and totals; false after an odd sum
// between two components (a degenerate projection).
static bool linking_table(FILE* file)
{
    const int n = ncomps;
    // Two closed curves cross an even number of times in projection, so signs of 1 and -1 add up
    // to an even number. The whole upper half is tested first, so a bad projection prints no
    // partial table.
    for (int r = 0; r < n; ++r)
        for (int c = r + 1; c < n; ++c)
            if (link_matrix[r * n + c] % 2 != 0) {
                print_error("!bad data in xing info");
                return false;
            }
    // Larger tables are kept off the screen; the file and the totals are still produced.
    if (n <= 20) {
        print_message("     ");
        for (int c = 0; c < n; ++c)
            print_message("%5d", c);
        print_message("\n");
    }
    int total = 0, unsigned_total = 0;
    for (int r = 0; r < n; ++r) {
        if (n <= 20) {
            print_message("%4d:", r);
            for (int k = 0; k < r; ++k)
                print_message("     ");
        }
        for (int c = r; c < n; ++c) {
            // Each link of two components shows up as twice its value: two crossings of sign +1
            // sum to 2 and give 1. The diagonal holds a component's crossings with itself and is
            // shown unhalved, outside the file and the totals.
            int value = c == r ? link_matrix[r * n + c] : link_matrix[r * n + c] / 2;
            if (n <= 20)
                print_message("%5d", value);
            if (c == r)
                continue;
            if (file)
                fprintf(file, "%d ", value);
            total += value;
            // Values 1 and -1 total 0 signed but 2 unsigned.
            unsigned_total += std::abs(value);
        }
        if (n <= 20)
            print_message("\n");
        if (file)
            fputc('\n', file);
    }
    print_message("total linking numbers are %d (signed) and %d (unsigned)\n", total,
                  unsigned_total);
    last_unsigned_lk = unsigned_total;
    if (data_file_open) {
        record_int_value('L', total);
        record_int_value('U', unsigned_total);
        // The matrix is passed on as summed, with its off-diagonal entries not halved.
        record_linking_matrix('F', link_matrix, n);
    }
    return true;
}

int cmd_lnknumber(int print_writhe, int writhe_mode, int i, int j, const char* word1,
                  const char* word2, int count)
{
    if (writhe_mode)
        return writhe_of_projection(print_writhe);
    if (count >= 1 && is_abbrev(word1, "method")) {
        linking_method(word2, count);
        return 0;
    }
    FILE* file = nullptr;
    if (count == 1 && !open_in_path(word1, "w", &file))
        return 0;
    // Once the file may be open, each return goes through here, so that the matrix, the flag and
    // the file are released together.
    auto finish = [&](int result) {
        std::free(link_matrix);
        link_matrix = nullptr;
        overlapping_only = 0;
        if (file)
            close_file(file);
        return result;
    };
    if (!check_link_for_crossings())
        return finish(0);
    // Zeroed and in place before the build, which adds the signs to it.
    link_matrix = static_cast<int*>(std::calloc((size_t)ncomps * ncomps, sizeof(int)));
    if (!link_matrix) {
        print_error("!Can't get memory!  This is bad!");
        return finish(0);
    }
    // Results are read from the upper half, so the pair is ordered first: components 2 and 0 use
    // row 0, column 2.
    int lo = std::min(i, j), hi = std::max(i, j);
    if (count >= 1 && (lo < 0 || hi >= ncomps)) {
        print_error("!no component with that number (%d)", lo < 0 ? lo : hi);
        return finish(0);
    }
    crossing_writhe = 0;
    bool new_method = lk_method == 1;
    overlapping_only = new_method;
    build_crossing_list();
    free_crossing_list();
    if (count == 2)
        print_message("linking number of #%d with #%d is %d\n", lo, hi,
                      link_matrix[lo * ncomps + hi] / 2);
    else if (!linking_table(file))
        return finish(0);
    if (!new_method)
        report_writhe(print_writhe);
    return finish(crossing_writhe);
}

// lnknumber [FILE | I J | method [new | old]]
void cmd_lnknumber(CommandWords& w)
{
    cmd_lnknumber(1, 0, w.count >= 1 ? w.ints[0] : 0, w.count >= 2 ? w.ints[1] : 0, w.words[1],
                  w.words[2], w.count);
}

// writhe
void cmd_writhe(CommandWords&)
{
    // The null words are fine because writhe mode returns before they are read.
    cmd_lnknumber(1, 1, 0, 0, nullptr, nullptr, 0);
}
