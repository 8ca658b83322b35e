// Continued fractions of rational tangles, their calculator strings, the
// crossing number of two-bridge links, and the fraction files and tables.
#include "tangle/rational.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"

// Turns fractions p/q into continued-fraction terms, calculator strings and crossing counts, and
// reads fraction data from files. FractionExpand supplies the terms that rational_to_tcalc_string
// writes out, while Nxings runs its own Euclid loop and needs no term array. The binary lists live
// in static storage, and a read marks one filled only once the requested pairs are in. The Conway
// tables must be created before they are loaded, and loaded before they are searched;
// conway_table_index picks which of the two both steps use.
int FractionExpand(int alpha, int beta, int* terms)
{
    // The most negative int has no positive counterpart, so std::abs and the sign flips below
    // would overflow on it.
    if (alpha == INT_MIN || beta == INT_MIN) {
        print_error("!fraction %d/%d out of range", alpha, beta);
        return 0;
    }
    if (alpha < 0 && beta < 0) {
        alpha = -alpha;
        beta = -beta;
    }
    // Both-negative input was made positive above, so this holds only when the signs differ.
    // Euclid then runs on absolute values and the sign goes onto each term at the end.
    bool negate = (alpha < 0) != (beta < 0);
    int a = std::abs(alpha), b = std::abs(beta);
    int n = 0;
    if (a == 0) {
        terms[n++] = 0;
    } else if (b == 0) {
        terms[n++] = 1;
    } else {
        // Euclid's quotients; a remainder after the 19th leaves no room to split.
        for (;;) {
            // Stopping at 19 terms keeps one slot spare: an even count is then at most 18, and the
            // split below can still add its term.
            if (n == FRACTION_TERMS - 1) {
                print_message("error\n");
                return 0;
            }
            terms[n++] = a / b;
            int r = a % b;
            if (r == 0)
                break;
            a = b;
            b = r;
        }
        // Makes the count odd without changing the value, since t equals (t - 1) + 1/1. For 7/3
        // the quotients are 2, 3, which become 2, 2, 1. After the first step each divisor is
        // smaller than its dividend and the last one divides it exactly, so the last quotient is
        // at least 2 and t - 1 stays positive.
        if (n % 2 == 0) {
            int t = terms[n - 1];
            if (t < 2) {
                print_error("FractionExpand (): mistake (alpha = %d, beta = %d)\n", std::abs(alpha),
                            std::abs(beta));
                return 0;
            }
            terms[n - 1] = t - 1;
            terms[n++] = 1;
        }
    }
    if (negate)
        for (int k = 0; k < n; ++k)
            terms[k] = -terms[k];
    return n;
}

// Writes the terms last to first, with '*' after each one except the first written: 7/3 has terms
// 2, 2, 1 and gives "12*2*". The pair 0/0 is refused, and any other p over 0 gives "i".
char* rational_to_tcalc_string(int p, int q)
{
    if (p == 0 && q == 0) {
        print_error("!rational_to_tcalc_string () called with arguments (0,0)");
        return nullptr;
    }
    std::string text;
    if (q == 0) {
        text = "i";
    } else {
        int terms[FRACTION_TERMS];
        int n = FractionExpand(p, q, terms);
        if (n == 0) {
            print_error("!rational_to_tcalc_string (): bad value for length");
            return nullptr;
        }
        int negative = 0;
        for (int k = 0; k < n; ++k)
            negative += terms[k] < 0;
        // Nonzero terms share one sign, so a negative fraction is written with positive terms and
        // a closing 'z': -7/3 gives "12*2*z". Only a leading term can be 0, as in -1/2 with 0, -1,
        // -1, so the negatives still outnumber it.
        bool flip = negative > n - negative;
        for (int k = n - 1; k >= 0; --k) {
            int t = flip ? -terms[k] : terms[k];
            char term[16];
            // Single digits stand bare; a larger term needs parentheses so that its digits are not
            // read as separate terms.
            if (t >= 0 && t <= 9)
                snprintf(term, sizeof term, "%d", t);
            else
                snprintf(term, sizeof term, "(%d)", t);
            text += term;
            if (k != n - 1)
                text += '*';
        }
        if (flip)
            text += 'z';
    }
    char* result = new char[text.size() + 1];
    memcpy(result, text.c_str(), text.size() + 1);
    return result;
}

// Adds up Euclid's quotients of |p|/|q|, ignoring the signs. For 7/3 that is 2 + 3 = 5; 3/7 merely
// starts with a quotient of 0 and also gives 5.
int Nxings(int p, int q)
{
    // Widening before taking the absolute value keeps the most negative int in range.
    long long a = std::llabs((long long)p), b = std::llabs((long long)q);
    if (a == 0 && b == 0) {
        print_error("!Nxings (0, 0) called");
        return 0;
    }
    if (a == 0 || b == 0)
        return 0;
    // An integer counts its own size, except 1/1, which counts 0 where the plain sum would give 1.
    if (b == 1)
        return a == 1 ? 0 : (int)a;
    long long sum = 0;
    // Two division steps a pass; 32-bit values end long before the guard.
    for (int pass = 0; pass < 512; ++pass) {
        sum += a / b;
        long long r = a % b;
        if (r == 0)
            return (int)sum;
        sum += b / r;
        long long s = b % r;
        if (s == 0)
            return (int)sum;
        a = r;
        b = s;
    }
    print_error("!something is wrong in Nxings()");
    return 0;
}

// ---- binary fraction lists ----

static FractionList lists[3];
FractionList* dozo_target = nullptr;

// An index outside 0 to 2 gives null, which tsolver_read_fractions reports. The result points into
// static storage, so callers clear it and must not delete it.
FractionList* fraction_list(int which)
{
    return which >= 0 && which < 3 ? &lists[which] : nullptr;
}

// Resets the window fields as well as the arrays; the reader below touches only the count and the
// arrays.
void fraction_list_clear(FractionList* list)
{
    delete[] list->numerators;
    delete[] list->denominators;
    *list = FractionList{};
}

void tsolver_read_fractions(const char* name, int n, FractionList* list)
{
    if (!list) {
        print_error("!tsolver_read_fractions(): null pointer");
        return;
    }
    // Zeroed before anything can fail, so a failed read leaves a list that counts as empty.
    list->count = 0;
    FILE* file = nullptr;
    if (!open_in_path(name, "rb", &file) || !file) {
        print_error("!Can't open file.");
        return;
    }
    delete[] list->numerators;
    delete[] list->denominators;
    list->numerators = list->denominators = nullptr;
    // Room only for the pairs the file can hold: a short file fails anyway.
    struct stat st;
    // A pair takes 8 bytes. If fstat fails, no pairs are taken to fit.
    long long fit = fstat(fileno(file), &st) == 0 ? st.st_size / 8 : 0;
    int room = n <= 0 ? 0 : (int)(n < fit ? n : fit);
    // At least one element is allocated, so the size is valid even when there is no pair to hold.
    list->numerators = new int[room > 0 ? room : 1]();
    list->denominators = new int[room > 0 ? room : 1]();
    for (int k = 0; k < n; ++k) {
        int32_t pair[2] = {0, 0};
        // The second number is read only if the first arrived, so the message can tell which half
        // was missing.
        int got_p = fread(&pair[0], 4, 1, file) == 1;
        int got_q = got_p && fread(&pair[1], 4, 1, file) == 1;
        if (!got_p || !got_q || k >= room) {
            print_error("!End of file reached before end of data (got %d pairs, expecting %d), %d %d",
                        k, n, got_p, got_q);
            delete[] list->numerators;
            delete[] list->denominators;
            list->numerators = list->denominators = nullptr;
            fclose(file);
            return;
        }
        list->numerators[k] = pair[0];
        list->denominators[k] = pair[1];
    }
    fclose(file);
    list->count = n;
    print_message("%d fractions read\n", n);
}

// ---- Conway fraction tables ----

ConwayTable* conway_tables = nullptr;
// Used unchecked as an index into conway_tables, so it has to stay 0 or 1.
int conway_table_index = 0;

// Allocates one character more than the text and its terminator need; conway_table_load uses it to
// append '*' to a label.
static char* copy_text(const char* s)
{
    size_t n = strlen(s);
    char* t = new char[n + 2];
    memcpy(t, s, n + 1);
    return t;
}

// Safe to repeat, as existing tables are kept. The file names are heap copies because
// conway_tables_free deletes them.
void conway_tables_create()
{
    if (conway_tables)
        return;
    conway_tables = new ConwayTable[2]{};
    conway_tables[0].file_name = copy_text("ConwayFractions.txt");
    conway_tables[1].file_name = copy_text("ConwayFractionsLinks.txt");
}

// Keeps the file name and sets the count to 0, which conway_table_load takes as not yet loaded.
static void free_entries(ConwayTable& t)
{
    for (int k = 0; k < t.count; ++k) {
        delete[] t.entries[k].file_name;
        delete[] t.entries[k].label;
    }
    delete[] t.entries;
    t.entries = nullptr;
    t.count = 0;
}

// Pointers obtained from conway_table_find dangle after this call.
void conway_tables_free()
{
    if (!conway_tables)
        return;
    for (int k = 0; k < 2; ++k) {
        free_entries(conway_tables[k]);
        delete[] conway_tables[k].file_name;
    }
    delete[] conway_tables;
    conway_tables = nullptr;
}

// Reads one line of at most 100 characters; the rest of a longer line is
// read as the next line, as a fixed buffer would.
static bool read_table_line(FILE* file, char* line, int size)
{
    return fgets(line, size, file) != nullptr;
}

// Loads all rows or none. Gives 1 if the table was already loaded, the row count after a fresh
// load, and 0 on failure, so a caller should test only for nonzero.
int conway_table_load()
{
    if (!conway_tables)
        return 0;
    ConwayTable& t = conway_tables[conway_table_index];
    if (t.count > 0)
        return 1;
    FILE* file = nullptr;
    if (!open_in_path(t.file_name, "r", &file) || !file)
        return 0;
    char line[102];
    int n = 0;
    if (!read_table_line(file, line, sizeof line) || sscanf(line, "%d", &n) != 1 || n < 1 ||
        n > 10220) {
        print_error("!Strange value of `%d' found for number of fractions.", n);
        fclose(file);
        return 0;
    }
    ConwayEntry* entries = new ConwayEntry[n]{};
    int read = 0;
    for (; read < n; ++read) {
        // As large as the line buffer, so the longest name the scan can take from a line fits.
        char name[102];
        int p, q;
        if (!read_table_line(file, line, sizeof line) || sscanf(line, "%101s%d%d", name, &p, &q) != 3) {
            print_error("!line #%d contains anomolous information of a disturbing sort!", read + 2);
            break;
        }
        // The names are loaded as catalogue files: plain characters only.
        if (strspn(name, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_.^*+-") !=
            strlen(name)) {
            print_error("!line #%d contains anomolous information of a disturbing sort!", read + 2);
            break;
        }
        ConwayEntry& e = entries[read];
        char* plain = copy_text(name);
        int j = 0;
        // Drops '^' and '*' wherever they stand and records them as the mirror flag: "3_1^" gives
        // file name "3_1" and label "3_1*".
        for (const char* s = name; *s; ++s) {
            if (*s == '^' || *s == '*')
                e.mirrored = 1;
            else
                plain[j++] = *s;
        }
        plain[j] = 0;
        e.file_name = plain;
        e.label = copy_text(plain);
        if (e.mirrored)
            strcat(e.label, "*");
        e.p = p;
        e.q = q;
    }
    fclose(file);
    // Even a partial table is attached first, because free_entries needs both the array and the
    // number of filled rows to release it.
    t.entries = entries;
    t.count = read;
    if (read < n) {
        free_entries(t);
        return 0;
    }
    if (params.Debug || params.verbose >= 3)
        print_message("%d fractions read from file `%s'.\n", n, t.file_name);
    return n;
}

// Matches p and q exactly, signs included and without reducing them; the first matching row wins.
// An unloaded table has count 0 and gives null, as nothing is loaded here.
const ConwayEntry* conway_table_find(int p, int q)
{
    if (!conway_tables)
        return nullptr;
    const ConwayTable& t = conway_tables[conway_table_index];
    for (int k = 0; k < t.count; ++k)
        if (t.entries[k].p == p && t.entries[k].q == q)
            return &t.entries[k];
    return nullptr;
}
