// Fuzzes the lattice coordinate reader, then moves what it accepted: every
// knot it builds must be sound, and stay sound under BFACF and KJC steps.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "lattice/clk_checks.h"
#include "lattice/clk_lattice.h"
#include "lattice/clk_methods.h"
#include "lattice/clk_moves.h"
#include "lattice/clk_sites.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

// Vertices marked and pool slots in order; rings closed unless open.
void check_sound(const LatticeKnot* clk)
{
    // Runs over the whole pool, past the edges in use as well, so a swap that forgets to update
    // locpool shows even in a spare slot.
    for (int slot = 0; slot < clk->poolsize; ++slot)
        if (clk->pool[slot]->locpool != slot)
            abort();
    if (clk->nfrozen < 0 || clk->nfrozen > clk->nedges || clk->nedges > clk->poolsize)
        abort();
    if (clk_count_sites_with(clk, 1) != (long long)lattice_count_occupied(clk))
        abort();
    for (const LatticeComponent* comp = clk->first; comp; comp = comp->next) {
        const LatticeEdge* e = comp->first;
        // Counts nedges steps instead of waiting to meet first again, so a badly linked ring
        // cannot keep the loop running.
        for (int k = 0; k < comp->nedges; ++k, e = e->next) {
            if (e->locpool >= clk->nedges || e->component != comp || e->next->prev != e)
                abort();
            // An edge starting at (3,4,5) with increment (1,0,0) needs its successor to start at
            // (4,4,5).
            IntVector end;
            add_int_vector(end, e->start, e->increment);
            // An open chain is still linked in a circle, so its last edge passes the prev test
            // above, but its end need not meet the first edge's start.
            bool closing = (comp->flags & LATTICE_OPEN_CHAIN) && e == comp->last;
            if (!closing && !equal_int_vector(end, e->next->start))
                abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    set_lattice_size(24, 24, 24);
    bfacf_quiet = 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* file = open_fuzz_input(data, size);
    if (!file)
        return 0;
    FILE* saved_stderr = stderr;
    stderr = fopen("/dev/null", "w");
    // The parity of the input's size sets the reader's flag, so no byte of the file is spent on
    // it.
    LatticeKnot* clk = clk_read_coordinates(file, size % 2 == 0, 400);
    fclose(stderr);
    stderr = saved_stderr;
    fclose(file);
    if (!clk)
        return 0;
    check_sound(clk);
    set_probs_from_z(clk, true, true, -1);
    for (int a = 0; a < 2000; ++a)
        bfacf_step(clk);
    // Checked between the two kinds of step, so that an abort tells which kind broke the knot.
    check_sound(clk);
    for (int a = 0; a < 500; ++a)
        kjc_step(clk);
    check_sound(clk);
    // Many inputs run in one process, so a knot kept here would add up.
    clk_free_knot(clk);
    return 0;
}
