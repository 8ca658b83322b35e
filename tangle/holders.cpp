// Tangle holders: the table, frames, the cube and the mouse selection. The
// knot file's store keeps the bead numbers through bead edits and saves;
// this table adds the frames and masses and writes changes back to it.
#include "tangle/holders.h"

#include <GL/freeglut.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "knot/arena.h"
#include "knot/knot_file.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/strings.h"
#include "runtime/window_table.h"
#include "tangle/templates.h"
#include "ui/modes.h"
#include "ui/picking.h"
#include "render/view.h"

// Keeps groups of four open bead ends as numbered holders, each with a centre, a size and three
// axes worked out from its beads. Entries below nholders are live, and the slot just past them
// serves as scratch space for a candidate. Bead numbers and handedness are shared with the knot
// file's store: tholder_sync copies them in before the table is used, tholder_publish copies them
// out after a change. Frames and masses live here alone. Commands and mouse clicks end in the same
// functions, since a click is turned into a thold line and executed.
TangleHolder tangle_holders[MAX_TANGLE_HOLDERS];
int nholders = 0;
// Nonzero between tholder_select_start and tholder_select_exit; the exit refuses to run while it
// is 0.
unsigned char holder_selecting = 0;

// ---- keeping the table and the knot file's store in step ----

static TangleHolder new_holder(const int32_t bead[4], int mirrored)
{
    // The empty braces zero the frame and the valid mark, so tholder_check_all(0) later picks the
    // holder out as one whose frame is still to be made.
    TangleHolder h{};
    memcpy(h.bead, bead, sizeof h.bead);
    h.mirrored = mirrored;
    h.mass = 1.0;
    return h;
}

// Must follow any change of beads, handedness, order or count made in this table. Without it the
// next tholder_sync would copy the store's older values back over the change.
void tholder_publish()
{
    KeptHolder list[MAX_TANGLE_HOLDERS];
    for (int i = 0; i < nholders; ++i) {
        memcpy(list[i].bead, tangle_holders[i].bead, sizeof list[i].bead);
        list[i].mirrored = tangle_holders[i].mirrored;
    }
    set_kept_holders(list, nholders);
}

// Matches the two lists by position: entry i of the store updates entry i here, which keeps its
// frame, mass and valid mark. Entries beyond the old count start as new holders without a frame,
// and those beyond MAX_TANGLE_HOLDERS are ignored. No frame is recomputed, so a stored frame may
// lag behind its beads.
int tholder_sync()
{
    int n = kept_holder_count();
    if (n > MAX_TANGLE_HOLDERS)
        n = MAX_TANGLE_HOLDERS;
    const KeptHolder* kept = kept_holders();
    if (n < nholders)
        nholders = n;  // the link went, and its holders with it
    for (int i = 0; i < n; ++i) {
        if (i >= nholders)
            tangle_holders[i] = new_holder(kept[i].bead, kept[i].mirrored);
        memcpy(tangle_holders[i].bead, kept[i].bead, sizeof kept[i].bead);
        tangle_holders[i].mirrored = kept[i].mirrored;
    }
    nholders = n;
    return nholders;
}

static void clear_all_holders()
{
    nholders = 0;
    tholder_publish();
    params.dirty = 1;
}

void tangle_holders_clear()
{
    clear_all_holders();
}

// A holder that names a bead of one before it is dropped.
static int holder_sharing_bead(int index, int* bead)
{
    // The index may be the slot just past the count, which is how a candidate is tested before it
    // is admitted. A bead repeated inside one holder is not noticed here, because the holder is
    // never compared with itself; tholder_add checks that separately.
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < nholders; ++i)
            if (i != index)
                for (int other : tangle_holders[i].bead)
                    if (other == tangle_holders[index].bead[k]) {
                        *bead = other;
                        return i;
                    }
    return -1;
}

// Entries of the store from holders_before on are taken as newly read, and those before it stay as
// they are in the table. Each new one is built in the scratch slot and counted only if it shares
// no bead with a holder already accepted, so of two that clash the earlier survives. Publishing at
// the end removes the dropped ones from the store too, and the last call makes the frames still
// wanting.
void tholder_after_load(int holders_before)
{
    if (holders_before > nholders)
        holders_before = nholders;
    int kept = kept_holder_count();
    const KeptHolder* read = kept_holders();
    nholders = holders_before;
    for (int i = holders_before; i < kept && nholders < MAX_TANGLE_HOLDERS; ++i) {
        tangle_holders[nholders] = new_holder(read[i].bead, read[i].mirrored);
        int bead;
        int other = holder_sharing_bead(nholders, &bead);
        if (other >= 0 && other < nholders) {
            print_error("!bead %d is already in tangle holder %d", bead, other);
            continue;
        }
        nholders++;
    }
    tholder_publish();
    params.dirty = 1;
    tholder_check_all(0);
}

// ---- frames ----

// The frame of the holder's beads as they stand; 0 when a bead is out of
// range (bad set to 1) or not an open end (bad set to 0).
static int compute_frame(TangleHolder& h, bool quiet, int* bad)
{
    // All four beads are checked before anything in h is written, so a failure leaves the caller's
    // frame as it was. A component of a single bead passes, its bead being both first and last.
    for (int k = 0; k < 4; ++k) {
        int b = h.bead[k];
        if (b < 0 || b >= nbeads) {
            if (!quiet)
                print_message("bad bead number (bead [%d] = %d)\n", k, b);
            *bad = 1;
            return 0;
        }
        int c = component_of_bead(b);
        if (c < 0 || comps[c].closed || (b != comps[c].first && b != comps[c].last)) {
            if (!quiet) {
                fflush(stdout);
                printf("comp = %d, first = %d, last = %d, thp->bead [%d] = %d\n", c,
                       c >= 0 ? comps[c].first : -1, c >= 0 ? comps[c].last : -1, k, b);
                fflush(stdout);
                print_error("!all beads must be at the end point of an open component");
            }
            *bad = 0;
            return 0;
        }
    }
    Vector centre{0, 0, 0};
    for (int b : h.bead)
        add_vector(centre, centre, beads[b]);
    mult_vector(centre, 0.25, centre);
    Vector u, v, w;
    sub_vector(u, beads[h.bead[0]], centre);
    sub_vector(v, beads[h.bead[1]], centre);
    // Only beads 0 and 1 set the size and the axes; beads 2 and 3 count through the centre alone.
    h.size = (length_vector(u) + length_vector(v)) / 2;
    normalize_vector(u, u);
    normalize_vector(v, v);
    if (h.mirrored)
        cross_vector(w, v, u);
    else
        cross_vector(w, u, v);
    normalize_vector(w, w);
    // The sum of the directions to beads 0 and 1 points midway between them, which puts bead 0 at
    // 45 degrees and bead 1 at 135 in the plane of u and v. With beads at (1,1), (-1,1), (-1,-1)
    // and (1,-1), v becomes +y, w is +z and u is +x. For a mirrored holder both products are taken
    // the other way round, so u and v come out the same and w is -z.
    add_vector(v, u, v);
    normalize_vector(v, v);
    if (h.mirrored)
        cross_vector(u, w, v);
    else
        cross_vector(u, v, w);
    h.centre = centre;
    h.u = u;
    h.v = v;
    h.w = w;
    return 1;
}

// The two failures differ in effect. A bead number out of range empties the whole table and the
// store, while a bead that is not an open end leaves both alone. A caller that goes on after a 0
// must therefore read nholders again.
int tholder_make_frame(TangleHolder* h)
{
    int bad = 0;
    if (!compute_frame(*h, false, &bad)) {
        if (bad)
            clear_all_holders();
        return 0;
    }
    h->valid = 1;
    params.dirty = 1;
    return 1;
}

// With flag 0 only holders that never had a frame get one; otherwise every frame is remade from
// the beads as they stand. It stops at the first failure and leaves the later holders untouched.
int tholder_check_all(int flag)
{
    tholder_sync();
    for (int i = 0; i < nholders; ++i)
        if ((flag || !tangle_holders[i].valid) && !tholder_make_frame(&tangle_holders[i]))
            return 0;
    return 1;
}

// Moves beads to fit the frames, the reverse of tholder_make_frame. It uses the stored centre and
// axes without recomputing them, so beads that have drifted return to a flat square around the
// last frame made. A size of 0 or less keeps each holder's own. With size 2, bead 0 goes to the
// centre plus about 1.41 u plus 1.41 v.
void tholder_embed(double size)
{
    if (tholder_sync() == 0)
        return;
    static const double angles[4] = {45, 135, 225, 315};
    for (int i = 0; i < nholders; ++i) {
        TangleHolder& h = tangle_holders[i];
        if (size > 0)
            h.size = size;
        for (int k = 0; k < 4; ++k) {
            int b = h.bead[k];
            if (b < 0 || b >= nbeads)
                continue;
            double t = angles[k] * M_PI / 180;
            Vector p, q;
            mult_vector(p, h.size * cos(t), h.u);
            mult_vector(q, h.size * sin(t), h.v);
            add_vector(p, p, q);
            add_vector(beads[b], h.centre, p);
        }
    }
    params.locdirty = 1;
    params.dirty = 1;
}

int tholder_of_bead(int n)
{
    tholder_sync();
    for (int i = 0; i < nholders; ++i)
        for (int b : tangle_holders[i].bead)
            if (b == n)
                return i;
    return -1;
}

// Returns 1 once the holder is counted and published, otherwise 0 after a message. The candidate
// is written past the count, so a refusal for repeated, shared or unsuitable beads needs no
// undoing.
int tholder_add(int a, int b, int c, int d, int mirrored)
{
    tholder_sync();
    if (nholders >= MAX_TANGLE_HOLDERS) {
        print_error("!too many (%d) tangle holders", nholders);
        return 0;
    }
    const int32_t list[4] = {a, b, c, d};
    TangleHolder& h = tangle_holders[nholders];
    h = new_holder(list, mirrored);
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            if (list[i] == list[j]) {
                print_error("!all four beads must be distinct");
                return 0;
            }
    int bead;
    int other = holder_sharing_bead(nholders, &bead);
    if (other >= 0 && other < nholders) {
        print_error("!bead %d is already in tangle holder %d", bead, other);
        return 0;
    }
    // The slot is remembered because tholder_make_frame can empty the table; the count may grow
    // only if it still stands where the candidate was placed.
    int slot = nholders;
    if (!tholder_make_frame(&tangle_holders[slot]) || nholders != slot)
        return 0;
    nholders++;
    tholder_publish();
    params.dirty = 1;
    return 1;
}

// ---- the cube ----

// (b0, b1, b2, b3) becomes (b1, b2, b3, b0), k times.
static void rotate_beads(TangleHolder& h, int k)
{
    for (; k > 0; --k) {
        int32_t first = h.bead[0];
        h.bead[0] = h.bead[1];
        h.bead[1] = h.bead[2];
        h.bead[2] = h.bead[3];
        h.bead[3] = first;
    }
}

// Replaces the knot by twelve open components of n beads joining six holders, one on each face of
// a cube. b is the distance of a face centre from the origin and c that of the four end beads from
// their face centre. count tells how many of the three were given; the rest default to 2, 2 and 1.
void tholder_cube(int count, int n, double b, double c)
{
    if (count < 1)
        n = 2;
    if (count < 2)
        b = 2;
    if (count < 3)
        c = 1;
    if (n < 2) {
        print_error("!number of beads per component must be at least 2");
        return;
    }
    // The product is formed in long long, so a huge n is refused here instead of overflowing
    // before the comparison.
    if (12LL * n > maxbeads) {
        print_error("!too many beads (%lld) per component", 12LL * n);
        return;
    }
    // Comes before the deletion, so that when the room cannot be had the present knot is still
    // there.
    if (!reserve_construction(12 * n, 12, 1))
        return;
    delete_all_components();
    for (int k = 0; k < 12; ++k) {
        for (int j = 0; j < n; ++j)
            beads[nbeads + j] = Vector{0, 0, 0};
        append_component(n, 0);
    }
    relink_components();
    // u and v as signed axes (1 x, 2 y, 3 z), then the four end components.
    static const int faces[6][6] = {
        {1, -3, -3, -12, 1, 2},  {3, 2, -5, -1, 4, 8},   {1, 2, -6, -2, 5, 9},
        {-3, 2, -7, 3, 6, -10},  {1, 3, 10, -9, -8, 11}, {1, -2, 7, -11, -4, 12},
    };
    auto axis = [](int a) {
        Vector v{0, 0, 0};
        double s = a < 0 ? -1 : 1;
        switch (a < 0 ? -a : a) {
        case 1: v.x = s; break;
        case 2: v.y = s; break;
        default: v.z = s; break;
        }
        return v;
    };
    // A positive number names the first bead of a component and a negative one its last. Component
    // 0 is written as 12, since 0 could carry no sign. With n = 2, -3 gives bead 7 and -12 gives
    // bead 1. Each of the twelve numbers occurs once with either sign in the table, so every end
    // is placed exactly once; an edit of the table must keep that.
    auto end_bead = [n](int k) {
        int comp = (k < 0 ? -k : k) % 12;
        return k > 0 ? comp * n : comp * n + n - 1;
    };
    nholders = 6;
    for (int i = 0; i < 6; ++i) {
        Vector u = axis(faces[i][0]), v = axis(faces[i][1]), w, centre;
        // The outward direction of the face is u x v. For the first row, x and -z give +y, so with
        // b = 2 and c = 1 the centre is (0,2,0) and the four beads land on (1,2,0), (0,2,-1),
        // (-1,2,0) and (0,2,1).
        cross_vector(w, u, v);
        mult_vector(centre, b, w);
        const int32_t list[4] = {end_bead(faces[i][2]), end_bead(faces[i][3]),
                                 end_bead(faces[i][4]), end_bead(faces[i][5])};
        tangle_holders[i] = new_holder(list, 0);
        Vector cu, cv;
        mult_vector(cu, c, u);
        mult_vector(cv, c, v);
        add_vector(beads[list[0]], centre, cu);
        add_vector(beads[list[1]], centre, cv);
        sub_vector(beads[list[2]], centre, cu);
        sub_vector(beads[list[3]], centre, cv);
    }
    // Changes which bead counts as bead 0, and with it the directions of u and v, so it has to
    // precede both publishing and the making of the frames.
    rotate_beads(tangle_holders[2], 1);
    rotate_beads(tangle_holders[5], 1);
    tholder_publish();
    for (int i = 0; i < nholders; ++i)
        if (!tholder_make_frame(&tangle_holders[i]))
            break;
    // The inner beads are spaced evenly on the straight line between the two ends, which must
    // already be in place. With n = 4 they sit at one third and two thirds; with n = 2 there are
    // none.
    if (n >= 3)
        for (int k = 0; k < 12; ++k) {
            const Component& comp = comps[k];
            for (int j = 1; j < n - 1; ++j)
                interpolate_vector(beads[comp.first + j], beads[comp.first],
                                   beads[comp.last], (double)j / (n - 1));
        }
    params.locdirty = 1;
    params.dirty = 1;
    knot_changed_hook();
}

// ---- current ----

void tholder_current()
{
    if (ncomps != 2) {
        print_error("must have two components");
        return;
    }
    for (int c = 0; c < 2; ++c)
        if (comps[c].closed) {
            print_error("component #%d must be open", c);
            return;
        }
    // These are differences of bead numbers, one less than the bead counts. Two components of 8
    // beads give d = e = 7 and the cuts 13, 9, 5 and 1. All four numbers are worked out before the
    // first cut, and they run from the highest down.
    int d = comps[0].last - comps[0].first;
    int e = comps[1].last - comps[1].first;
    char line[64];
    for (int cut : {d + e - 1, d + 2, d - 2, 1}) {
        snprintf(line, sizeof line, "cut %d", cut);
        execute_command_line(line);
    }
    // Component 4 goes before component 1, so that the removal of one does not renumber the other.
    // The holder's bead numbers are fixed and hold only for the knot that the cuts and deletions
    // leave.
    for (const char* text : {"delete 4", "delete 1", "tholder 1 4 7 2"}) {
        snprintf(line, sizeof line, "%s", text);
        execute_command_line(line);
    }
}

// ---- mouse selection (mode 12) ----

static int open_component_count()
{
    int n = 0;
    for (int c = 0; c < ncomps; ++c)
        n += !comps[c].closed;
    return n;
}

static void run_script_line(const char* text)
{
    char line[COMMAND_WORD_SIZE];
    snprintf(line, sizeof line, "%s", text);
    execute_command_line(line);
}

static void print_prompt()
{
    print_message_text(prompt_text ? prompt_text : "");
}

void tholder_select_start()
{
    if (!graphics_up()) {
        print_error("!option only available in graphics mode");
        return;
    }
    // Two open components normally offer the four ends a holder needs. One of a single bead offers
    // just one end, in which case tholder_select_mouse may find fewer than four and ignore the
    // click.
    if (open_component_count() < 2) {
        print_error("!not enough open-ended components!");
        return;
    }
    holder_selecting = 1;
    run_script_line("<tholder-select.qvs");
    print_message_text("\n\n *** Create tangle holders by left clicking the mouse near the "
                       "locations where you want tangle holders.\n");
    print_message_text("     Exit by right clicking.\n\n");
    set_idle_function(MODE_TANGLE_HOLDER_SELECTION);
}

void tholder_select_exit()
{
    if (!holder_selecting) {
        print_error("!not selecting tangle holders");
        return;
    }
    holder_selecting = 0;
    run_script_line("<tholder-select-exit.qvs");
    set_idle_function(MODE_NORMAL);
    print_message_text("tangle holder selection ended\n");
    print_prompt();
}

static void run_echoed(const char* text)
{
    print_message("%s", text);
    run_script_line(text);
    print_message_text("\n");
    print_prompt();
    post_redisplay();
}

// Puts the four beads in counterclockwise order as seen in the window, starting from the direction
// to the right of their midpoint, and creates the holder through a thold command without a hand,
// hence not mirrored.
static void tholder_from_selection(const int bead[4], const Vector window[4])
{
    Vector mid{0, 0, 0};
    for (int k = 0; k < 4; ++k)
        add_vector(mid, mid, window[k]);
    mult_vector(mid, 0.25, mid);
    double angle[4];
    for (int k = 0; k < 4; ++k) {
        angle[k] = atan2(window[k].y - mid.y, window[k].x - mid.x);
        // Brings the angles into the range above 0 up to 2 pi; a bead exactly to the right gets 2
        // pi and so comes last.
        if (angle[k] <= 0)
            angle[k] += 2 * M_PI;
    }
    // By rank; equal angles share a rank and the bead before fills the gap.
    int order[4];
    for (int r = 0; r < 4; ++r) {
        order[r] = r > 0 ? order[r - 1] : bead[0];
        // A bead's rank is the number of smaller angles. Angles of 300, 60, 200 and 120 degrees
        // have ranks 3, 0, 2 and 1, so the second bead comes first and the first bead last. With
        // two equal angles one bead is named twice, and tholder_add then refuses the command
        // because its beads are not distinct.
        for (int k = 0; k < 4; ++k) {
            int below = 0;
            for (int j = 0; j < 4; ++j)
                below += angle[j] < angle[k];
            if (below == r)
                order[r] = bead[k];
        }
    }
    print_message("\n *** creating new tangle holder with beads %d %d %d %d\n", order[0],
                  order[1], order[2], order[3]);
    char text[80];
    snprintf(text, sizeof text, "thold %d %d %d %d", order[0], order[1], order[2], order[3]);
    run_echoed(text);
}

// A left click acts on release, so one click gives one action; an event of any other button ends
// the selection. The four open ends nearest the pointer decide what happens: all free makes a
// holder, all in one holder changes that holder, and any mixture is turned down.
void tholder_select_mouse(int button, int state, int x, int y)
{
    if (button != GLUT_LEFT_BUTTON) {
        tholder_select_exit();
        return;
    }
    if (state != GLUT_UP)
        return;
    PickView view;
    current_pick_view(view);
    // The mouse counts y from the top of the window and the projected beads count it from the
    // bottom.
    double wy = view.height - y;
    int best[4];
    double dist[4];
    Vector where[4];
    for (int k = 0; k < 4; ++k) {
        best[k] = -1;
        dist[k] = 1000000000;
    }
    int found = 0;
    for (int c = 0; c < ncomps; ++c) {
        if (comps[c].closed || comps[c].last < comps[c].first)
            continue;
        // A component of one bead is offered once, otherwise the same bead could fill two of the
        // four places.
        int ends = comps[c].last == comps[c].first ? 1 : 2;
        for (int e = 0; e < ends; ++e) {
            int b = e == 0 ? comps[c].first : comps[c].last;
            Vector window{0, 0, 0};
            project_to_window(window, beads[b]);
            double dx = window.x - x, dy = window.y - wy;
            double d = (double)(long long)(dx * dx + dy * dy + 0.5);
            // The four places are not sorted. Each end is compared with the farthest one held and
            // replaces it when it is as near or nearer, so after the loop the nearest four remain.
            // Empty places hold a distance of 1000000000 and are therefore filled first; found
            // counts those fillings alone, not later replacements.
            int worst = 0;
            for (int k = 3; k >= 1; --k)
                if (dist[k] > dist[worst])
                    worst = k;
            if (dist[worst] >= d) {
                if (best[worst] < 0)
                    found++;
                best[worst] = b;
                dist[worst] = d;
                where[worst] = window;
            }
        }
    }
    if (found < 4)
        return;
    int holder[4];
    for (int k = 0; k < 4; ++k)
        holder[k] = tholder_of_bead(best[k]);
    if (holder[0] < 0 && holder[1] < 0 && holder[2] < 0 && holder[3] < 0) {
        tholder_from_selection(best, where);
        return;
    }
    if (holder[0] >= 0 && holder[0] == holder[1] && holder[0] == holder[2] &&
        holder[0] == holder[3]) {
        // GLUT reports modifiers only while an input callback is running, so this has to stay
        // within the handling of the click. Other combinations, including no key at all, send nop,
        // which leaves the holder unchanged here. Shift on holder 2 sends "thold hand 2".
        int mods = glutGetModifiers() & (GLUT_ACTIVE_SHIFT | GLUT_ACTIVE_CTRL | GLUT_ACTIVE_ALT);
        char text[64];
        if (mods == GLUT_ACTIVE_SHIFT)
            snprintf(text, sizeof text, "thold hand %d", holder[0]);
        else if (mods == GLUT_ACTIVE_CTRL)
            snprintf(text, sizeof text, "thold shift %d 1", holder[0]);
        else if (mods == (GLUT_ACTIVE_SHIFT | GLUT_ACTIVE_CTRL))
            snprintf(text, sizeof text, "thold flip %d", holder[0]);
        else
            snprintf(text, sizeof text, "nop");
        run_echoed(text);
        return;
    }
    print_message_text("\nfour closest beads are in different tangle holders!\nignoring selection...\n");
}

// ---- drawing ----

int tangle_holder_count()
{
    return tholder_sync();
}

// Works on a copy, so drawing leaves the stored frame alone and tholder_embed can still return the
// beads to it. An index out of range yields a zero centre, size and axes.
void tangle_holder_frame(int k, Vector& centre, double& size, Vector axes[3])
{
    tholder_sync();
    if (k < 0 || k >= nholders) {
        centre = Vector{0, 0, 0};
        size = 0;
        axes[0] = axes[1] = axes[2] = Vector{0, 0, 0};
        return;
    }
    // The frame follows the beads as they move; the stored one when they can't give one.
    TangleHolder h = tangle_holders[k];
    int bad = 0;
    if (!compute_frame(h, true, &bad))
        h = tangle_holders[k];
    centre = h.centre;
    size = h.size;
    axes[0] = h.u;
    axes[1] = h.v;
    axes[2] = h.w;
}

// ---- the command ----

static bool check_index(int n)
{
    if (n < 0 || n >= nholders) {
        print_error("!no tangle holder with index of %d", n);
        return false;
    }
    return true;
}

// "!wrong number (%d) of arguments", with the full stop where the option has one.
static bool exact_count(const CommandWords& w, int count, bool stop)
{
    if (w.count == count)
        return true;
    print_error("!wrong number (%d) of arguments%s", w.count, stop ? "." : "");
    return false;
}

// Argument k is words[k] but ints[k - 1], because words also holds the command itself at index 0.
// A missing argument reads as 0, which is a valid holder index, so options that need the number
// check the count first.
static int word_int(const CommandWords& w, int k)
{
    return w.count >= k ? w.ints[k - 1] : 0;
}

static void list_holders()
{
    print_message("number of tangle holders is %d\n", nholders);
    for (int i = 0; i < nholders; ++i) {
        const TangleHolder& h = tangle_holders[i];
        print_message("%2d: %d %d %d %d, ", i, h.bead[0], h.bead[1], h.bead[2], h.bead[3]);
        print_message("radius: %.3f, ", h.size);
        print_message("centre: %.2f %.2f %.2f, ", h.centre.x, h.centre.y, h.centre.z);
        print_message_text(h.mirrored ? "LHS: " : "RHS: ");
        print_message("u: %.2f %.2f %.2f, ", h.u.x, h.u.y, h.u.z);
        print_message("v: %.2f %.2f %.2f, ", h.v.x, h.v.y, h.v.z);
        print_message("w: %.2f %.2f %.2f\n", h.w.x, h.w.y, h.w.z);
    }
}

// The holder changed its beads: the store and the frame follow.
static void holder_changed(int n)
{
    // Publishing comes first because tholder_make_frame may empty the table; done afterwards, it
    // would only store the empty list.
    tholder_publish();
    tholder_make_frame(&tangle_holders[n]);
    params.dirty = 1;
}

static void swap_holders(int a, int b)
{
    print_message("swapping %d and %d\n", a, b);
    // The whole record moves, so frame, mass and valid mark stay with their beads and no frame has
    // to be remade. The caller publishes the new order.
    TangleHolder t = tangle_holders[a];
    tangle_holders[a] = tangle_holders[b];
    tangle_holders[b] = t;
}

// Order matters: abbreviations pick the first option that matches.
static const char* const options[] = {
    "init", "install", "info", "delete", "shift", "rotate", "select", "exit", "flip", "hand",
    "cycle", "normalize", "embed", "cube", "mass", "swap", "reverse", "current",
};

// tholder [OPTION ...] | tholder A B C D [L]
void cmd_tholder(CommandWords& w)
{
    // Brings in bead numbers changed by edits since the last use, so that the index checks and
    // listings below see the present holders.
    tholder_sync();
    if (w.count == 0) {
        list_holders();
        return;
    }
    if (w.kinds[0] & (WORD_REAL | WORD_INTEGER)) {
        if (nholders >= MAX_TANGLE_HOLDERS) {
            print_error("!too many (%d) tangle holders", nholders);
            return;
        }
        if (w.count < 4) {
            print_error("!wrong number of arguments (only %d given, need at least 4)\n", w.count);
            return;
        }
        // The optional fifth argument is judged by its first character: 1, L or l makes the holder
        // mirrored, and anything else, or nothing, leaves it right-handed.
        char hand = w.count >= 5 ? w.words[5][0] : 0;
        tholder_add(w.ints[0], w.ints[1], w.ints[2], w.ints[3],
                    hand == '1' || hand == 'L' || hand == 'l');
        return;
    }
    // The option's position in the list is its case number below, so a name inserted there shifts
    // the cases after it. No match leaves -1 and reaches the default.
    int option = -1;
    for (int i = 0; i < (int)(sizeof options / sizeof options[0]); ++i)
        if (is_abbrev(w.words[1], options[i])) {
            option = i;
            break;
        }
    int n = word_int(w, 2);
    switch (option) {
    case 0:  // init
        nholders = 0;
        for (TangleHolder& h : tangle_holders)
            h.mirrored = 0;
        tholder_publish();
        params.dirty = 1;
        print_message_text("tangle holders initialized (cleared)\n");
        return;
    case 1:  // install
        if (w.count < 3)
            tangle_template_install(w.count >= 2 ? w.words[2] : "");
        else
            print_error("!wrong number of arguments (%d)", w.count);
        return;
    case 2:  // info
        print_message_text("thold init\n");
        for (int i = 0; i < nholders; ++i) {
            const TangleHolder& h = tangle_holders[i];
            print_message("thold %d %d %d %d ", h.bead[0], h.bead[1], h.bead[2], h.bead[3]);
            print_message_text(h.mirrored ? "L" : "R");
            print_message(" %f\n", h.mass);
        }
        return;
    case 3:  // delete
        if (!exact_count(w, 2, true) || !check_index(n))
            return;
        // Closes the gap, so holders above n move down by one: after deleting 1, the former 2
        // answers to 1.
        for (int i = n; i + 1 < nholders; ++i)
            tangle_holders[i] = tangle_holders[i + 1];
        nholders--;
        tholder_publish();
        params.dirty = 1;
        print_message("tangle holder #%d deleted.\n", n);
        return;
    case 4:  // shift
    case 5: {  // rotate
        if (!exact_count(w, 3, false) || !check_index(n))
            return;
        int k = w.ints[2];
        // The remainder of a negative number is not positive in C++, so 4 is added: -1 becomes 3,
        // and -4 becomes 4, which the next line turns into 0. A whole turn then returns without
        // touching the holder.
        if (k < 0)
            k = k % 4 + 4;
        k %= 4;
        if (k == 0)
            return;
        rotate_beads(tangle_holders[n], k);
        holder_changed(n);
        return;
    }
    case 6:
        tholder_select_start();
        return;
    case 7:
        tholder_select_exit();
        return;
    case 8:  // flip
    case 9: {  // hand
        if (!exact_count(w, 2, true) || !check_index(n))
            return;
        TangleHolder& h = tangle_holders[n];
        // For beads on a square, flip turns (a, b, c, d) into (b, a, d, c), reversing u and w
        // while v and the handedness stay. Hand makes it (d, c, b, a) and toggles mirrored, so
        // only v reverses and the frame changes its handedness.
        if (option == 8) {
            std::swap(h.bead[0], h.bead[1]);
            std::swap(h.bead[2], h.bead[3]);
        } else {
            h.mirrored = !h.mirrored;
            std::swap(h.bead[0], h.bead[3]);
            std::swap(h.bead[1], h.bead[2]);
        }
        holder_changed(n);
        return;
    }
    case 10: {  // cycle
        if (nholders < 2)
            return;
        int k = w.count >= 2 ? n : 1;
        while (k < 0)
            k += nholders;
        print_message("cycle by %d.\n", k % nholders);
        return;
    }
    // Remakes every frame from its beads and moves no bead; embed is the option that moves them.
    case 11:  // normalize
        tholder_check_all(1);
        return;
    case 12:  // embed
        // Without a size the -1 tells tholder_embed to keep the size of each holder.
        tholder_embed(w.count >= 2 ? w.doubles[1] : -1.0);
        return;
    case 13: {  // cube
        // The option word itself is not counted, and arguments past the third are ignored. "thold
        // cube 5 3" gives a count of 2, hence n = 5, b = 3 and c = 1.
        int count = w.count - 1 > 3 ? 3 : w.count - 1;
        tholder_cube(count, count >= 1 ? w.ints[1] : 2, count >= 2 ? w.doubles[2] : 2,
                     count >= 3 ? w.doubles[3] : 1);
        return;
    }
    case 14:  // mass
        if (!check_index(n))
            return;
        // Without a value the mass becomes 0, not the 1 a new holder starts with. The store holds
        // no masses, so nothing is published.
        tangle_holders[n].mass = w.count >= 3 ? w.doubles[2] : 0;
        return;
    case 15: {  // swap
        if (nholders < 2)
            return;
        int b = word_int(w, 3);
        if (!check_index(n) || !check_index(b) || n == b)
            return;
        params.dirty = 1;
        swap_holders(n, b);
        tholder_publish();
        return;
    }
    case 16:  // reverse
        if (nholders < 2)
            return;
        // Swaps pairs from the outside in; with five holders 0 and 4 change places, then 1 and 3,
        // and 2 stays. One publish after the loop is enough, since nothing inside it syncs.
        for (int i = 0; i < nholders / 2; ++i)
            swap_holders(i, nholders - 1 - i);
        tholder_publish();
        params.dirty = 1;
        return;
    case 17:
        tholder_current();
        return;
    default:
        print_error("!invalid option `%s'", w.words[1]);
        return;
    }
}
