// METAFONT knot characters. The finder keeps its records in work arrays of
// its own, so the relaxation's velocities survive a character.
#include "media/metafont.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "knot/arena.h"
#include "knot/kernels.h"
#include "knot/vector.h"
#include "media/commands.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"

// Turns the beads, seen along z, into one METAFONT character. cmd_mf picks the code and opens the
// font source, and mf_find_crossings does the rest: it tests pairs of edges, records crossings in
// bridges, adds midpoints between them, then writes point definitions followed by strand lines.
// The steps share bridges, with one record per bead, and mf_file, which has to be open before
// mf_point_block or mf_strand_line is called.
int mf_last_char = -1;
int mf_crossing_beads = 0;

namespace {

enum : unsigned char { MF_NONE = 0, MF_OVER = 1, MF_UNDER = 2, MF_MIDPOINT = 3 };
constexpr int MF_NO_PARTNER = -102;

// One per bead, describing the edge that leaves it. other is the start bead of the crossing edge
// and stays MF_NO_PARTNER for a midpoint; number is the crossing's place along the walk.
struct Bridge {
    int32_t other;
    int16_t number;
    unsigned char type;
};

}  // namespace

static std::vector<Bridge> bridges;
static FILE* mf_file = nullptr;

static Vector projected(int i)
{
    return {beads[i].x, beads[i].y, 0};
}

static bool marked(int i)
{
    return bridges[i].type != MF_NONE;
}

// The last bead of an open component starts no edge.
static bool starts_edge(int i)
{
    for (int c = 0; c < ncomps; ++c)
        if (i >= comps[c].first && i <= comps[c].last)
            return comps[c].closed || i != comps[c].last;
    return false;
}

// Compares heights where the two projected edges meet. If a-b rises from z 0 to 2 and is met
// halfway, z1 is 1; against c-d level at 3, a-b is under and c-d over. Equal heights count as over
// for a-b.
void mf_edge_crossing(int a, int b, int c, int d, int& type_ab, int& type_cd)
{
    type_ab = type_cd = MF_NONE;
    const Vector pa = projected(a), pb = projected(b), pc = projected(c), pd = projected(d);
    Vector e = pa, f = pc;
    if (segment_distance(pa, pb, pc, pd, e, f) > 0.001)
        return;
    double ab = distance_vector(pa, pb), cd = distance_vector(pc, pd);
    double s = ab > 0 ? distance_vector(pa, e) / ab : 0;
    double t = cd > 0 ? distance_vector(pc, f) / cd : 0;
    // Each edge owns its start bead, not its end: a crossing through a bead
    // is the crossing of the edge leaving it, and not a second one.
    if (s > 1 - 1e-6 || t > 1 - 1e-6)
        return;
    double z1 = beads[a].z + s * (beads[b].z - beads[a].z);
    double z2 = beads[c].z + t * (beads[d].z - beads[c].z);
    type_ab = z2 > z1 ? MF_UNDER : MF_OVER;
    type_cd = type_ab == MF_UNDER ? MF_OVER : MF_UNDER;
}

static void point_line(int i)
{
    const Vector& p = beads[i];
    fprintf(mf_file, "p%d = (%fw, %fh);\n", i, (p.x + 10) / 20, (p.y + 10) / 20);
}

// The neighbours are written too because the pen angle at i is taken from the chord between them,
// turned by 90 degrees to lie across the strand.
void mf_point_block(int i)
{
    point_line(i);
    point_line(prev_bead[i]);
    point_line(next_bead[i]);
    fprintf(mf_file, "theta%d := angle (p%d - p%d);\n", i, next_bead[i], prev_bead[i]);
    fprintf(mf_file, "qvpenpos%d (thin, thick, theta%d + 90);\n", i, i);
    fprintf(mf_file, "labels (%d, %dl, %dr);\n", i, i, i);
}

// The nearest strand midpoint from k along step (next_bead or prev_bead);
// k itself when its component has none.
static int nearest_midpoint(int k, const int* step)
{
    int b = step[k];
    for (int n = 0; n < nbeads && b != k; ++n, b = step[b])
        if (bridges[b].type == MF_MIDPOINT)
            return b;
    return k;
}

static void strand_ends(int k, int& b, int& c)
{
    b = nearest_midpoint(k, prev_bead);
    c = nearest_midpoint(k, next_bead);
}

// The arguments are the three points and then the next and previous bead of each. On beads
// numbered in sequence, midpoints 4 and 14 around crossing 9 give stringdraw (4, 9, 14, 5, 3, 10,
// 8, 15, 13).
void mf_strand_line(int erase, int k)
{
    int b, c;
    strand_ends(k, b, c);
    fprintf(mf_file, "%sstringdraw (%d, %d, %d, %d, %d, %d, %d, %d, %d);\n", erase ? "erase" : "",
            b, k, c, next_bead[b], prev_bead[b], next_bead[k], prev_bead[k], next_bead[c],
            prev_bead[c]);
}

static void report_strand(int k)
{
    int b, c;
    strand_ends(k, b, c);
    print_message("from %d via %d to %d.\n", b, k, c);
}

// Stores type on bead i with partner j; false on a conflicting record.
static bool store_bridge(int i, int j, int type)
{
    Bridge& r = bridges[i];
    // find_bridges meets each pair twice, so an identical record is accepted. A different partner
    // or type means that an edge has more than one crossing, or that equal heights made each edge
    // over in turn, and one record cannot hold that.
    if (r.type != MF_NONE && (r.type != type || r.other != j))
        return false;
    r.type = (unsigned char)type;
    r.other = j;
    return true;
}

static void report_conflict(int which, int i, int j, int itype, int jtype)
{
    print_error("!Catastrophic failure of mechanism.");
    print_message("Error #%d: i = %d, j = %d\n", which, i, j);
    print_message("bridge [%d].type = %d, bridge [%d].type = %d,   itype = %d, jtype = %d.\n", i,
                  bridges[i].type, j, bridges[j].type, itype, jtype);
    print_message("bridge [%d].other = %d, bridge [%d].other = %d.\n", i, bridges[i].other, j,
                  bridges[j].other);
}

// Every pair of edges that share no bead, both ways round.
static bool find_bridges()
{
    for (int i = 0; i < nbeads; ++i) {
        if (!starts_edge(i))
            continue;
        int ni = next_bead[i];
        for (int j = 0; j < nbeads; ++j) {
            int nj = next_bead[j];
            if (j == i || j == ni || nj == i || !starts_edge(j))
                continue;
            int itype, jtype;
            mf_edge_crossing(i, ni, j, nj, itype, jtype);
            if (itype && !store_bridge(i, j, itype)) {
                report_conflict(1, i, j, itype, jtype);
                return false;
            }
            if (jtype && !store_bridge(j, i, jtype)) {
                report_conflict(2, i, j, itype, jtype);
                return false;
            }
        }
    }
    return true;
}

static int start_bead()
{
    int c = 0;
    do {
        // Looks for a clear stretch so that the walk in number_crossings does not begin beside a
        // crossing; its stop bead, the one before c, is then known to be unmarked and can be left
        // out.
        if (!marked(c) && !marked(prev_bead[c]) && !marked(next_bead[c]) &&
            !marked(next_bead[next_bead[c]]))
            return c;
        c = next_bead[c];
    } while (c != 0);
    print_error("!Hideous data.  Total failure of computation.");
    return 0;
}

static void number_crossings(int c)
{
    int number = 0, count = 0;
    int stop = prev_bead[c];
    for (int i = c, n = 0; i != stop && n < nbeads; i = next_bead[i], ++n) {
        if (!marked(i))
            continue;
        Bridge& r = bridges[i];
        r.number = (int16_t)++number;
        print_message(" %d:%d:%d:", r.number, i, r.other);
        print_message("%s", r.type == MF_UNDER ? "under " : r.type == MF_OVER ? "over " : "***?*** ");
    }
    for (int i = 0; i < nbeads; ++i)
        count += marked(i);
    mf_crossing_beads = count;
    print_message(" done.\nFound %d crossings.\n", count);
}

// Halfway to the next marked bead along the knot: the slow marker moves on
// every second step of the fast one.
static void mark_midpoints()
{
    for (int i = 0; i < nbeads; ++i) {
        if (bridges[i].type != MF_OVER && bridges[i].type != MF_UNDER)
            continue;
        int fast = i, slow = i;
        for (int step = 1; step <= nbeads; ++step) {
            fast = next_bead[fast];
            if (step % 2 == 0)
                slow = next_bead[slow];
            if (marked(fast))
                break;
        }
        // Crossings at beads 10 and 20 give a midpoint at 15. With crossings at 10 and 11 the slow
        // marker has not left 10, which is marked and must keep its record.
        if (!marked(slow))
            bridges[slow].type = MF_MIDPOINT;
    }
}

int mf_find_crossings()
{
    mf_crossing_beads = 0;
    bridges.assign(nbeads, Bridge{MF_NO_PARTNER, 0, MF_NONE});
    print_message("Finding crossings ... ");
    // No points or strands have been written yet, so after a conflict the character holds no
    // drawing.
    if (!find_bridges())
        return 0;
    print_message("done.\nFinding bridges ");
    int c = start_bead();
    if (params.Debug) {
        print_message("\n");
        for (int n = -6; n < 6; ++n) {
            int b = ((n % nbeads) + nbeads) % nbeads;
            print_message("%4d:  %d\n", b, bridges[b].type);
        }
    }
    // Numbering comes before the midpoints, which marked() would otherwise count as crossings.
    number_crossings(c);
    mark_midpoints();
    for (int i = 0; i < nbeads; ++i) {
        if (!marked(i))
            continue;
        static const char* const tags[] = {"******", "o", "u", "m"};
        print_message("%d:%s ", i, tags[bridges[i].type]);
        mf_point_block(i);
    }
    print_message("\n");
    // Starting from over beads handles each crossing once. The under strand is drawn first, then
    // the over strand's path is erased and drawn, which leaves the gap that shows which one passes
    // below.
    for (int i = 0; i < nbeads; ++i) {
        if (bridges[i].type != MF_OVER)
            continue;
        print_message("DRAW:  ");
        report_strand(bridges[i].other);
        mf_strand_line(0, bridges[i].other);
        print_message("ERASE: ");
        report_strand(i);
        mf_strand_line(1, i);
        mf_strand_line(0, i);
    }
    return 1;
}

// A character code that METAFONT cannot read between double quotes.
static bool written_by_code(int code)
{
    return code < 32 || code == 34 || code > 126;
}

void cmd_mf(int code, const char* word1, int kind1, const char* word2, const char* word3,
            int count)
{
    if (nbeads < 7)
        return;
    // A graph's beads have no rings to follow.
    if (graph_mode || !next_bead || !prev_bead) {
        print_error("!Not available in graph mode.");
        return;
    }
    // `mf A` and `mf 65` both give code 65, but the first is written in quotes and the second as a
    // number. Without a word the code follows the last one, starting at 0.
    if (count >= 1)
        code = (kind1 & (WORD_REAL | WORD_INTEGER)) ? code : (unsigned char)word1[0];
    else
        code = mf_last_char + 1;
    bool by_code = count >= 1 ? (kind1 & (WORD_REAL | WORD_INTEGER)) || written_by_code(code)
                              : written_by_code(code);
    const char* mode = count >= 3 ? word3 : "a";
    if (strcmp(mode, "w") != 0 && strcmp(mode, "a") != 0) {
        print_error("!file mode must be w or a");
        return;
    }
    char name[COMMAND_WORD_SIZE + 4];
    snprintf(name, sizeof name, "%s.mf", count >= 2 ? word2 : "knotchar");
    FILE* file = nullptr;
    if (!open_in_path(name, mode, &file))
        return;
    mf_file = file;
    if (by_code)
        fprintf(mf_file, "\nbeginknotchar (%d);  ", code);
    else
        fprintf(mf_file, "\nbeginknotchar (\"%c\");  ", code);
    // The range test comes first because the ctype functions are undefined for values outside
    // unsigned char, and a typed code can be any integer. A double quote is left out as it would
    // end the METAFONT string.
    if (code >= 0 && code < 128 && isalpha(code))
        fprintf(mf_file, "\"The letter %c\";\n", code);
    else if (code >= 0 && code < 128 && isdigit(code))
        fprintf(mf_file, "\"The numeral %c\";\n", code);
    else if (code >= 0 && code < 128 && ispunct(code) && code != '"')
        fprintf(mf_file, "\"The punctuation %c\";\n", code);
    else
        fputs("\n", mf_file);
    mf_find_crossings();
    fputs("endchar;\n\n", mf_file);
    close_file(mf_file);
    mf_file = nullptr;
    print_message("Data written to file `%s' as character [%d].\n", name, code);
    // Set only after writing, so a command that fails to open its file does not use up a code.
    mf_last_char = code;
}

// mf [CHAR [FONT [MODE]]]
void cmd_mf(CommandWords& w)
{
    cmd_mf(w.ints[0], w.words[1], w.kinds[0], w.words[2], w.words[3], w.count);
}
