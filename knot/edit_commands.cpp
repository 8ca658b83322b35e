// The link editing commands of beads and components: close, open, delete
// and keep.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "knot/arena.h"
#include "knot/beads.h"
#include "knot/commands.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/random.h"
#include "runtime/strings.h"

// close | open [all | info | N | N M | N to M]
void cmd_close(CommandWords& w)
{
    // The matched table word, not the typed abbreviation, says which.
    const char* word = w.command ? w.command : w.words[0];
    int closed = strcmp(word, "open") == 0 ? 0 : 1;
    open_close_components(closed, w.words[1], w.words[2], w.ints[0], w.ints[1], w.ints[2],
                          w.count);
}

// A component number, "last" or "all"; a word that is none of them names
// nothing, rather than component 0.
static bool names_a_component(const CommandWords& w)
{
    return (w.kinds[0] & (WORD_REAL | WORD_INTEGER)) || is_abbrev(w.words[1], "all") ||
           is_abbrev(w.words[1], "last");
}

static void delete_down_to(int target)
{
    if (target < 0)
        target = std::max(nbeads + target, 5);
    int refusals = 0;
    while (nbeads > target && refusals < params.dbfail)
        if (!delete_bead(rand_integer(0, nbeads)))
            refusals++;
}

static void delete_round_robin()
{
    if (nbeads <= 0)
        return;
    int start = rand_integer(0, nbeads);
    for (int i = 0; i < nbeads; ++i)
        delete_bead((start + i) % nbeads);
}

// delete bead N | minaccel | downto N | rrobin | open | random | collapse [ANGLE]
//        | N | last | all
void cmd_delete(CommandWords& w)
{
    const char* word1 = w.words[1];
    if (params.Debug)
        fprintf(stderr, "which = %d, which2 = %d, what = %s\n", w.ints[0], w.ints[1], word1);
    // Order picks the abbreviations: "d" is downto, "r" rrobin.
    static constexpr const char* keywords[] = {"bead",   "minaccel", "downto",  "rrobin",
                                               "open",   "random",   "collapse"};
    int keyword = -1;
    for (int k = 0; k < (int)std::size(keywords) && keyword < 0; ++k)
        if (is_abbrev(word1, keywords[k]))
            keyword = k;
    switch (keyword) {
    case 0:
        if (w.count != 2)
            print_error("!Missing parameter.");
        else
            delete_bead(w.ints[1]);
        break;
    case 1:
        delete_bead(min_acceleration_bead());
        break;
    case 2:
        delete_down_to(w.ints[1]);
        break;
    case 3:
        delete_round_robin();
        break;
    case 4:
        delete_open_components();
        break;
    case 5:
        if (ncomps > 0)
            delete_component(rand_integer(0, ncomps), "", 1);
        break;
    case 6:
        collapse_edges(w.count, w.doubles[1]);
        break;
    default:
        if (w.count >= 1 && !names_a_component(w))
            print_error("!Unknown option.");
        else
            delete_component(w.ints[0], word1, w.count);
    }
    params.nbeads = nbeads;
    params.ncomps = ncomps;
}

// keep largest | N
void cmd_keep(CommandWords& w)
{
    int c = w.ints[0];
    if (w.count >= 1 && is_abbrev(w.words[1], "largest")) {
        int most = -1;
        for (int k = 0; k < ncomps; ++k) {
            int n = comps[k].last - comps[k].first + 1;
            if (n > most) {
                most = n;
                c = k;
            }
        }
    }
    keep_component(c, w.count);
}
