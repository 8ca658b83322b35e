// The tangle calculator: each character of a string is one operator on the
// tangle stack; closures install the result as the link.
#include "tangle/calculator.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/random.h"
#include "runtime/strings.h"
#include "runtime/window_table.h"
#include "tangle/commands.h"
#include "tangle/rational.h"
#include "tangle/tangles.h"

// Evaluates a string as one-character operators on a stack of unfinished tangles. tangle_calc_run
// resets the per-run flags and feeds characters to tangle_calc_apply, which refreshes the working
// parameters and passes the character to the number collector while a parenthesis is open, or else
// to apply_operator. Composite operators and fractions re-enter the same path through
// tangle_calc_run_quiet. Builders add beads to a tangle with four end beads, and closures join
// those ends and call install. The running count of installs tells the caller whether the link was
// replaced, and a closure still due at the end of the string is applied as `N'.
int tangle_sense = 1;
int tangle_padding = 0;
// While this is set, a run skips its implicit closure, so tangles stay open on the stack, and the
// operators post a redisplay.
int calc_display_active = 0;
// Set at the start of a run and cleared by the operators that close, install or place tangles, and
// by `,'. If it is still set at the end, the run applies `N'.
int implicit_closure_due = 0;
int (*tangle_template_holders_hook)(int letter) = nullptr;
void (*put_tangles_in_template_hook)(int letter) = nullptr;
void (*tangle_template_list_hook)() = nullptr;

// Working copies of the parameters, refreshed before every operator.
static double space = 0.6, zlow = -0.6, rise = 2.0, zhigh = 0.6;
// Extra offset subtracted by tangle_mirror_z. mirror() sets it and it keeps its value afterwards,
// so a direct call of tangle_mirror_z uses the target of the last mirror.
static double ztarget = 0;
// Set by the backquote. It stays set across operators until one that needs two or more tangles
// finds too few but at least one to copy.
static int duplicate_missing = 0;
static int installs = 0;  // installations since start-up

// What has been read since `('. number and sign describe the integer being read; at `/' their
// product moves to numerator and both start afresh for the denominator.
static struct {
    bool on;
    bool fraction;
    bool overflow;
    int number;
    int sign;
    int numerator;
} number_mode;

void tangle_calc_load_parameters()
{
    space = params.tgspace;
    zlow = params.tgzlow;
    rise = params.tg1offset;
    zhigh = params.tgzhigh;
}

// Installations go through here so that they are counted; tangle_calc_run compares the count
// before and after to get its return value.
static int install(int n)
{
    int done = tangle_install(n);
    installs += done;
    return done;
}

// ---- elementary tangles ----

// Links the strand from, a, b, to.
static void link_strand(TangleBead* from, TangleBead* a, TangleBead* b, TangleBead* to)
{
    tangle_link_beads(from, a);
    tangle_link_beads(a, b);
    tangle_link_beads(b, to);
}

// Lays out a square of side 3 * space with the ends at its corners and four inner beads at one and
// two thirds, so space 0.6 gives a side of 1.8. The kind decides which inner beads are joined.
// Returns null, with nothing pushed, when there is no room for the eight beads.
Tangle* tangle_make_basic(int kind)
{
    if (!tangle_room(8))
        return nullptr;
    double s = space;
    Tangle* t = tangle_push_new();
    t->end_nw = tangle_bead_at(t, 0, 3 * s, 0);
    t->end_ne = tangle_bead_at(t, 3 * s, 3 * s, 0);
    t->end_se = tangle_bead_at(t, 3 * s, 0, 0);
    t->end_sw = tangle_bead_at(t, 0, 0, 0);
    TangleBead* a = tangle_bead_at(t, s, 2 * s, 0);
    TangleBead* b = tangle_bead_at(t, 2 * s, 2 * s, 0);
    TangleBead* c = tangle_bead_at(t, 2 * s, s, 0);
    TangleBead* e = tangle_bead_at(t, s, s, 0);
    tangle_link_beads(t->end_nw, a);
    tangle_link_beads(t->end_ne, b);
    tangle_link_beads(t->end_se, c);
    tangle_link_beads(t->end_sw, e);
    switch (kind) {
    case 1:
        tangle_link_beads(c, a);
        tangle_link_beads(e, b);
        // The NW-SE strand drops to zlow while the SW-NE strand stays at 0, which makes the
        // crossing. tangle_twist_right lowers its falling strand too, so added twists have the
        // same handedness.
        c->position.z = a->position.z = zlow;
        c->lowered = a->lowered = 1;
        break;
    case 2:
        // Joins SE to NE and SW to NW, giving two upright arcs; the default case joins across
        // instead and gives two level ones.
        tangle_link_beads(c, b);
        tangle_link_beads(e, a);
        break;
    default:
        tangle_link_beads(a, b);
        tangle_link_beads(c, e);
        // Kind 3 is the level pair with its inner beads moved out to the height of the ends, so
        // both strands are straight.
        if (kind == 3) {
            a->position.y = b->position.y = 3 * s;
            c->position.y = e->position.y = 0;
        }
        break;
    }
    return t;
}

// Adds one crossing to the right of the tangle by swapping the right-hand strands: the old NE end
// runs down to the new SE and the old SE up to the new NE. The y values are absolute, 0 to 3 *
// space, so it fits tangles fresh from tangle_make_basic. It adds six beads without asking for
// room, which the caller must do first.
void tangle_twist_right(Tangle* t)
{
    double s = space;
    double x = std::fmax(t->end_ne->position.x, t->end_se->position.x);
    TangleBead* p = tangle_bead_at(t, x + s, 2 * s, zlow);
    TangleBead* q = tangle_bead_at(t, x + 2 * s, s, zlow);
    TangleBead* se = tangle_bead_at(t, x + 3 * s, 0, 0);
    TangleBead* r = tangle_bead_at(t, x + s, s, 0);
    TangleBead* u = tangle_bead_at(t, x + 2 * s, 2 * s, 0);
    TangleBead* ne = tangle_bead_at(t, x + 3 * s, 3 * s, 0);
    p->lowered = q->lowered = 1;
    link_strand(t->end_ne, p, q, se);
    link_strand(t->end_se, r, u, ne);
    t->end_ne = ne;
    t->end_se = se;
}

// Maps z to zlow - z - ztarget. With target zlow this is plain negation, so -0.6 becomes 0.6 and 0
// stays. With target 0 and zlow -0.6 the two levels change places: 0 becomes -0.6 and -0.6 becomes
// 0.
void tangle_mirror_z(Tangle* t)
{
    for (TangleBead* b = t->head; b; b = b->next)
        b->position.z = zlow - b->position.z - ztarget;
}

static void mirror(Tangle* t, double target)
{
    ztarget = target;
    tangle_mirror_z(t);
}

void tangle_make_elementary(int c, int kind)
{
    // One crossing comes with the basic tangle, so a digit needs one twist less than its value:
    // `5' gives 4 twists and asks for 8 + 24 = 32 beads. The room is asked for in one go, before
    // anything is pushed, so a refusal leaves no half-built tangle.
    int twists = kind == 1 && c >= '1' && c <= '9' ? c - '1' : 0;
    if (!tangle_room(8 + 6LL * twists))
        return;
    Tangle* t = tangle_make_basic(kind);
    for (int k = 0; k < twists; ++k)
        tangle_twist_right(t);
    if (tangle_sense == 2)
        mirror(t, zlow);
}

// Builds n crossings in a row, the sign choosing their handedness. A refusal for lack of room
// leaves the stack as it was.
void tangle_make_integer(int n)
{
    if (n == 0) {
        tangle_make_elementary('0', 0);
        return;
    }
    // Widened before taking the absolute value, since -INT_MIN does not fit an int and the bead
    // count can exceed one as well.
    long long size = std::llabs((long long)n);
    if (!tangle_room(8 + 6 * (size - 1)))
        return;
    Tangle* t = tangle_make_basic(1);
    for (long long k = 1; k < size; ++k)
        tangle_twist_right(t);
    // A negative number and the biology sense each ask for a mirror, and two mirrors cancel, so
    // the tangle is turned over when exactly one of them holds.
    if ((n < 0) != (tangle_sense == 2))
        mirror(t, zlow);
}

void tangle_make_random()
{
    switch (rand_integer(0, 4)) {
    case 0:
        tangle_make_elementary('0', 0);
        break;
    case 1:
        tangle_make_elementary('i', 2);
        break;
    case 2:
        tangle_make_elementary('1', 1);
        break;
    // The remaining values give the opposite crossing. In the biology sense tangle_make_elementary
    // has already negated z, and the second negation restores it, so this case still differs from
    // the one above.
    default:
        tangle_make_elementary('1', 1);
        if (tangle_stack_top)
            mirror(tangle_stack_top, zlow);
        break;
    }
}

// ---- one-tangle operations ----

static void rotate_quarter(Tangle* t)
{
    // (x, y) becomes (-y, x), a quarter turn anticlockwise; heights are kept.
    for (TangleBead* b = t->head; b; b = b->next)
        b->position = Vector{-b->position.y, b->position.x, b->position.z};
    // What was the NE corner is now at NW, and so on round. NW is saved first because the next
    // assignment overwrites it.
    TangleBead* nw = t->end_nw;
    t->end_nw = t->end_ne;
    t->end_ne = t->end_se;
    t->end_se = t->end_sw;
    t->end_sw = nw;
    t->bbox_valid = 0;
}

// Reflects within the plane and leaves z alone, then swaps the end pointers so that their names
// match the new positions. Without the swap, later sums would join the wrong corners.
static void reflect(Tangle* t, bool left_right)
{
    for (TangleBead* b = t->head; b; b = b->next) {
        if (left_right)
            b->position.x = -b->position.x;
        else
            b->position.y = -b->position.y;
    }
    if (left_right) {
        std::swap(t->end_nw, t->end_ne);
        std::swap(t->end_se, t->end_sw);
    } else {
        std::swap(t->end_ne, t->end_se);
        std::swap(t->end_nw, t->end_sw);
    }
    t->bbox_valid = 0;
}

// Reflects in the falling diagonal: NW and SE keep their roles while NE and SW change places. The
// two right-hand ends are then carried out to a common x, one space beyond the highest, each at
// its own height. This adds two beads, for which callers ask room beforehand.
void tangle_reflect_diagonal(Tangle* t)
{
    for (TangleBead* b = t->head; b; b = b->next)
        b->position = Vector{-b->position.y, -b->position.x, b->position.z};
    Vector low, high;
    tangle_centre(low, high, t);
    std::swap(t->end_ne, t->end_sw);
    TangleBead* ne = tangle_bead_at(t, high.x + space, t->end_ne->position.y, 0);
    TangleBead* se = tangle_bead_at(t, high.x + space, t->end_se->position.y, 0);
    tangle_link_beads(t->end_ne, ne);
    tangle_link_beads(t->end_se, se);
    t->end_ne = ne;
    t->end_se = se;
    t->bbox_valid = 0;
}

// Adds a crossing below the tangle, the vertical counterpart of tangle_twist_right. `+' sends the
// strand from the old SW end underneath; any other character sends the one from the old SE. The
// six beads must have been allowed for by the caller.
void tangle_twist_bottom(int c, Tangle* t)
{
    double s = space;
    const Vector& se = t->end_se->position;
    const Vector& sw = t->end_sw->position;
    double m = std::fmin(se.y, sw.y);
    // A third of the way from SW to SE, so the crossing sits in the middle. With space 0.6 and
    // ends at x 0 and 1.8, w is about 0.6, the crossing spans 0.6 to 1.2 and the new ends return
    // to about 0 and 1.8.
    double w = 0.333 * se.x + 0.667 * sw.x;
    TangleBead* p1 = tangle_bead_at(t, w, m - s, 0);
    TangleBead* p2 = tangle_bead_at(t, w + s, m - s, 0);
    TangleBead* p3 = tangle_bead_at(t, w, m - 2 * s, 0);
    TangleBead* p4 = tangle_bead_at(t, w + s, m - 2 * s, 0);
    TangleBead* new_sw = tangle_bead_at(t, w - s, m - 3 * s, 0);
    TangleBead* new_se = tangle_bead_at(t, w + 2 * s, m - 3 * s, 0);
    TangleBead* under[2] = {c == '+' ? p1 : p2, c == '+' ? p4 : p3};
    for (TangleBead* b : under) {
        b->position.z = zlow;
        b->lowered = 1;
    }
    link_strand(t->end_sw, p1, p4, new_se);
    link_strand(t->end_se, p2, p3, new_sw);
    t->end_sw = new_sw;
    t->end_se = new_se;
    t->bbox_valid = 0;
}

// Joins NW to NE by an arc above and SW to SE by one below, leading out by rise in y at height
// zhigh. With rise 2 an upper end at y 1.8 gets its arc at 3.8.
void tangle_close_numerator(Tangle* t)
{
    if (!t) {
        print_error("No tangles on tangle stack.\n");
        return;
    }
    if (t->free_ends != 4) {
        print_error("!Tangle has %d free ends, expecting 4.", t->free_ends);
        return;
    }
    if (!tangle_room(4))
        return;
    // Marks the tangle as closed, so a second closure stops at the check above instead of linking
    // the same ends again.
    t->free_ends = 0;
    const Vector nw = t->end_nw->position, ne = t->end_ne->position;
    const Vector se = t->end_se->position, sw = t->end_sw->position;
    TangleBead* a_nw = tangle_bead_at(t, nw.x, nw.y + rise, zhigh);
    TangleBead* a_ne = tangle_bead_at(t, ne.x, ne.y + rise, zhigh);
    TangleBead* b_se = tangle_bead_at(t, se.x, se.y - rise, zhigh);
    TangleBead* b_sw = tangle_bead_at(t, sw.x, sw.y - rise, zhigh);
    link_strand(t->end_nw, a_nw, a_ne, t->end_ne);
    link_strand(t->end_sw, b_sw, b_se, t->end_se);
}

// ---- two-tangle operations ----

static double height(const Vector& low, const Vector& high)
{
    return high.y - low.y;
}

// Sums the top tangle a and the one below it, b, with a placed on the right. The result lives in
// b's record, so pointers to b stay good while a is deleted here and must not be used afterwards.
// The caller guarantees that a is the stack top and b follows it.
void tangle_add(Tangle* a, Tangle* b)
{
    Vector b_low, b_high, a_low, a_high;
    tangle_centre(b_low, b_high, b);
    tangle_centre(a_low, a_high, a);
    double a_height = height(a_low, a_high), b_height = height(b_low, b_high);
    // Shifts a so that its left edge lies one space beyond b's right edge: with b reaching to 0.9,
    // a starting at -0.9 and space 0.6, the shift is 2.4.
    double dx = b_high.x + space - a_low.x;
    for (TangleBead* p = a->head; p; p = p->next)
        p->position.x += dx;
    tangle_link_beads(a->end_nw, b->end_ne);
    tangle_link_beads(a->end_sw, b->end_se);
    b->end_ne = a->end_ne;
    b->end_se = a->end_se;
    // a's beads are appended to b's list in one splice. An empty b takes a's head as its own, and
    // an empty a leaves b's list untouched.
    if (a->head) {
        if (b->tail)
            b->tail->next = a->head;
        else
            b->head = a->head;
        b->tail = a->tail;
    }
    b->bbox_valid = 0;
    // a is the top tangle: its record leaves the stack, its beads are b's.
    tangle_stack_top = a->next;
    if (tangle_stack_bottom == a)
        tangle_stack_bottom = b;
    ntangles--;
    delete a;
    if (!tangle_padding || !tangle_room(4))
        return;
    Vector low, high;
    tangle_centre(low, high, b);
    double h = height(low, high);
    // A side is short when the sum is taller than that summand by more than a tenth of space, 0.06
    // for space 0.6. The tolerance ignores rounding. The shorter side has its two ends led out to
    // the corners of the whole sum.
    bool right = h - a_height > 0.1 * space, left = h - b_height > 0.1 * space;
    if (right) {
        TangleBead* ne = tangle_bead_at(b, high.x + space, high.y, 0);
        TangleBead* se = tangle_bead_at(b, high.x + space, low.y, 0);
        tangle_link_beads(b->end_ne, ne);
        tangle_link_beads(b->end_se, se);
        b->end_ne = ne;
        b->end_se = se;
    }
    if (left) {
        TangleBead* nw = tangle_bead_at(b, low.x - space, high.y, 0);
        TangleBead* sw = tangle_bead_at(b, low.x - space, low.y, 0);
        tangle_link_beads(b->end_nw, nw);
        tangle_link_beads(b->end_sw, sw);
        b->end_nw = nw;
        b->end_sw = sw;
    }
    if (left && right)
        print_message("padded left and right\n");
}

// Reduces the whole stack to one tangle: the middle step makes one sum and the last loop n - 2
// more, n - 1 in total. The parity test keeps the number of `*' steps, and with it of reflections,
// even: both n = 3 and n = 4 use two. Needs n of at least 2.
void tangle_combine_stack()
{
    // Taken once, because ntangles falls as the sums are made.
    int n = ntangles;
    for (int k = 0; k < n - 2; ++k)
        tangle_calc_apply('>');
    if (n % 2)
        tangle_calc_apply('*');
    else
        tangle_calc_run_quiet("#");
    for (int k = 0; k < n - 2; ++k)
        tangle_calc_run_quiet("<*");
}

// Places the top six tangles on the faces of a cube and links their 24 ends along its twelve
// edges. The tangles stay separate records on the stack; the caller installs them together.
void tangle_cube()
{
    Tangle* t[6];
    Tangle* walk = tangle_stack_top;
    for (int k = 0; k < 6; ++k, walk = walk->next) {
        if (!walk) {
            print_error("This can't happen!!");
            return;
        }
        t[k] = walk;
    }
    print_message("Centering tangles ... ");
    for (Tangle* tangle : t) {
        Vector low, high;
        tangle_centre(low, high, tangle);
    }
    print_message("Done.\n");
    print_message("Rotating beads ... ");
    // Cosine and sine of 45 degrees. The turn makes the corners point left, up, right and down,
    // towards the four neighbouring faces, instead of at the cube's corners.
    const double c = 0.7071067811865475;
    double radius = 0;
    for (Tangle* tangle : t)
        for (TangleBead* b = tangle->head; b; b = b->next) {
            Vector& p = b->position;
            p = Vector{c * (p.x - p.y), c * (p.x + p.y), p.z};
            radius = std::fmax(radius, std::hypot(p.x, p.y));
        }
    // No bead lies further than the old radius from its face's centre, so faces set 1.2 times as
    // far out do not reach the edges and leave a gap for the links.
    radius *= 1.2;
    print_message("Done.\n");
    print_message("Placing beads ... ");
    static const Vector normals[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                      {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
    for (int i = 0; i < 6; ++i)
        for (TangleBead* b = t[i]->head; b; b = b->next) {
            // The face is pushed out along its own z and then expressed in axes picked by index.
            // For i = 2 the normals 2, 4, 0 give (p.y, p.z, p.x), so the face looks along +y.
            // Tangles 0 and 1 end up opposite each other, as do 2 and 3, and 4 and 5.
            Vector p = {b->position.x, b->position.y, b->position.z + radius};
            b->position = Vector{dot_vector(p, normals[i]), dot_vector(p, normals[(i + 2) % 6]),
                                 dot_vector(p, normals[(i + 4) % 6])};
            t[i]->bbox_valid = 0;
        }
    print_message("Done.\n");
    // The twelve cube edges: tangle and corner at each end (corners NW, NE,
    // SE, SW as 0..3).
    static const int edges[12][4] = {{0, 0, 5, 3}, {0, 1, 2, 2}, {0, 2, 4, 1}, {0, 3, 3, 0},
                                     {1, 0, 4, 3}, {1, 1, 3, 2}, {1, 2, 5, 1}, {1, 3, 2, 0},
                                     {2, 1, 4, 2}, {2, 3, 5, 0}, {3, 1, 5, 2}, {3, 3, 4, 0}};
    auto corner = [&](int i, int k) {
        TangleBead* ends[4] = {t[i]->end_nw, t[i]->end_ne, t[i]->end_se, t[i]->end_sw};
        return ends[k];
    };
    for (const auto& e : edges)
        tangle_link_beads(corner(e[0], e[1]), corner(e[2], e[3]));
}

// ---- the listing ----

void tangle_stack_print()
{
    for (Tangle* t = tangle_stack_top; t; t = t->next)
        print_message("%d (%d beads) --> ", t->number, tangle_bead_count(t));
    print_message("NULL\n");
    if (tangle_stack_top)
        print_message("first_tangle = %d, last_tangle = %d\n", tangle_stack_top->number,
                      tangle_stack_bottom->number);
}

// ---- the evaluator ----

// Beads the tangle p/q takes: its terms' integer tangles and two more per
// product.
static long long fraction_beads(int p, int q)
{
    int terms[FRACTION_TERMS];
    int n = q == 0 ? 0 : FractionExpand(p, q, terms);
    if (n == 0)
        return 8;
    // For terms 2 and 3 this is 2 for the one product, plus 14, plus 20: 36 beads.
    long long beads = 2LL * (n - 1);
    for (int k = 0; k < n; ++k)
        beads += terms[k] == 0 ? 8 : 8 + 6 * (std::llabs((long long)terms[k]) - 1);
    return beads;
}

// The fraction's string is run silenced, so it is measured before it runs:
// a term refused half-way would leave a wrong tangle without a word.
static void apply_fraction(int p, int q)
{
    char* text = rational_to_tcalc_string(p, q);
    if (!text)
        return;
    if (tangle_room(fraction_beads(p, q))) {
        tangle_calc_run_quiet(text);
        if (params.verbose >= 2)
            print_message("(%d/%d) --> %s\n", p, q, text);
    }
    delete[] text;
}

// Makes the denominator non-negative by moving its sign to the numerator, 3/-2 becoming -3/2.
// INT_MIN is refused because it cannot be negated.
void tangle_make_fraction(int p, int q)
{
    if (p == INT_MIN || q == INT_MIN) {
        print_error("!fraction %d/%d out of range", p, q);
        return;
    }
    if (q < 0) {
        p = -p;
        q = -q;
    }
    apply_fraction(p, q);
}

// Collects characters until `)', when the tangle is made. An overflow is remembered and reported
// once at the closing parenthesis, with no tangle made. Empty parentheses give the integer 0.
static void number_mode_character(int c)
{
    auto& m = number_mode;
    if (c == ')') {
        m.on = false;
        if (m.overflow) {
            print_error("!number too large in tangle string");
            return;
        }
        int d = m.sign * m.number;
        if (!m.fraction) {
            tangle_make_integer(d);
            return;
        }
        int q = std::abs(d);
        // The denominator's sign goes to the numerator: `(3/-2)' arrives with numerator 3 and d =
        // -2 and is applied as -3/2.
        int p = d < 0 ? -m.numerator : m.numerator;
        apply_fraction(p, q);
    } else if (c == '-') {
        // Sets the sign and does not toggle it, so repeated minus signs still give one negative
        // number.
        m.sign = -1;
    } else if (c == '/') {
        m.numerator = m.sign * m.number;
        m.number = 0;
        m.sign = 1;
        m.fraction = true;
    } else if (c >= '0' && c <= '9') {
        // Tests before multiplying, so the int never overflows. After 214748364 the digit 7
        // passes, giving INT_MAX, while for 8 the limit is 214748363 and the number is refused.
        if (m.number > (INT_MAX - (c - '0')) / 10)
            m.overflow = true;
        else
            m.number = 10 * m.number + (c - '0');
    } else {
        print_error_d("!ignoring `%c' whilst inside parentheses.", c);
    }
}

static void wrong_count(int c, int k, bool exact)
{
    print_error(exact ? "!Wrong number of tangles (%d) for `%c' command (expecting %d)."
                      : "!Wrong number of tangles (%d) for `%c' command (expecting at least %d).",
                ntangles, c, k);
}

// True when k tangles are there; otherwise reports, or duplicates the top
// tangle as the backquote asked and applies c again.
static bool enough_tangles(int c, int k, bool exact)
{
    if (ntangles >= k)
        return true;
    if (k >= 2 && ntangles >= 1 && duplicate_missing) {
        // Cleared before the copies are made, so one backquote serves one operator.
        duplicate_missing = 0;
        if (params.verbose)
            print_message("Duplicating missing tangles.\n");
        while (ntangles < k) {
            int before = ntangles;
            tangle_calc_apply('!');
            // A duplicate that was refused leaves the count unchanged; without this test the loop
            // would never end.
            if (ntangles == before)
                return false;
        }
        // The operator is carried out in full by this nested call, so the false below keeps the
        // caller from applying it a second time.
        tangle_calc_apply(c);
        return false;
    }
    wrong_count(c, k, exact);
    return false;
}

// How many tangles must be there before apply_operator enters its switch. Zero also covers
// operators that check for themselves: `N' reports an empty stack in tangle_close_numerator, and
// template letters count their holders.
static int needed(int c)
{
    switch (c) {
    case '!': case '~': case '@': case 'x': case 'y': case 'r':
    case '+': case '-': case 'Z': case 'z': case 'D':
        return 1;
    case '#': case '*': case '&': case 'e': case '<': case '>': case 'o':
        return 2;
    case 'c':
        return 6;
    default:
        return 0;
    }
}

// Templates are asked first, so a template registered for a digit takes precedence over the
// integer tangle. Without a hook the count is -1, the same as no template.
static void template_letter(int c)
{
    int holders = tangle_template_holders_hook ? tangle_template_holders_hook(c) : -1;
    if (holders < 0) {
        if (c >= '1' && c <= '9')
            tangle_make_elementary(c, 1);
        else
            print_error_d("unknown tangle operator `%c'\n", c);
        return;
    }
    // The last argument only selects the wording of the message; a stack with more tangles than
    // holders is accepted.
    if (!enough_tangles(c, holders, true))
        return;
    if (put_tangles_in_template_hook)
        put_tangles_in_template_hook(c);
    implicit_closure_due = 0;
    // The flag is up just for the installation, and has to be lowered again so that later closures
    // are not taken for template placements.
    placing_template = 1;
    install(holders);
    placing_template = 0;
}

// Carries out one operator. The count check comes first, so cases listed in needed() can use top,
// and top->next where two are required, without testing for null.
static void apply_operator(int c)
{
    int k = needed(c);
    if (k && !enough_tangles(c, k, c == 'c'))
        return;
    Tangle* top = tangle_stack_top;
    switch (c) {
    case '(':
        number_mode = {true, false, false, 0, 1, 0};
        break;
    case '0':
        tangle_make_elementary(c, 0);
        break;
    case 'i':
        tangle_make_elementary(c, 2);
        break;
    case '_':
        tangle_make_elementary(c, 3);
        break;
    case '?':
        tangle_make_random();
        break;
    case '!':
        tangle_duplicate();
        break;
    case '~':
        tangle_pop();
        break;
    case '@':
        rotate_quarter(top);
        break;
    case 'x':
        reflect(top, true);
        break;
    case 'y':
        reflect(top, false);
        break;
    case 'r':
        if (tangle_room(2))
            tangle_reflect_diagonal(top);
        break;
    case '+':
    case '-':
        if (tangle_room(6))
            tangle_twist_bottom(c, top);
        break;
    case 'Z':
        mirror(top, zlow);
        break;
    case 'z':
        mirror(top, 0);
        break;
    case '#':
        tangle_add(top, top->next);
        break;
    case '*':
        // The reflection adds two beads, so their room is secured before the lower tangle is
        // changed at all.
        if (tangle_room(2)) {
            tangle_reflect_diagonal(top->next);
            tangle_add(top, top->next);
        }
        break;
    case '&':
        // Sums vertically: both tangles take a quarter turn, are added side by side, and three
        // more quarter turns complete the full circle. The exchanges come in a pair, so the order
        // is kept.
        tangle_calc_run_quiet("@e@e#@@@");
        break;
    case 'e':
        tangle_stack_exchange();
        break;
    case '<':
    case '>':
        tangle_stack_rotate(c);
        break;
    case 'o':
        if (tangle_room(2LL * ntangles))
            tangle_combine_stack();
        break;
    case '`':
        duplicate_missing = 1;
        break;
    // Composite operators run silenced: their room is measured first.
    case '$':
        // The string makes a 3, which is 8 + 12 = 20 beads, and its duplicate doubles that to 40.
        // For `|' a 2 takes 14 beads, hence 28.
        if (tangle_room(40))
            tangle_calc_run_quiet("3@!z#@");
        break;
    case '|':
        if (tangle_room(28))
            tangle_calc_run_quiet("2@!z#@");
        break;
    case 'N':
        tangle_close_numerator(top);
        if (tangle_stack_top)
            install(1);
        implicit_closure_due = 0;
        break;
    case 'D':
        // Turning first makes the numerator closure join the other pairs of ends. Once the link is
        // installed, the command turns it by -90 degrees, undoing the quarter turn.
        rotate_quarter(top);
        tangle_close_numerator(top);
        if (install(1)) {
            char line[] = "about z -90";
            execute_command_line(line);
        }
        implicit_closure_due = 0;
        break;
    case '.':
        // Installs the top tangle as it stands, with no closing arcs added.
        install(1);
        implicit_closure_due = 0;
        break;
    case ',':
        // Leaves the tangles on the stack for a later string by cancelling the implicit closure.
        implicit_closure_due = 0;
        break;
    case 'c':
        tangle_cube();
        implicit_closure_due = 0;
        placing_template = 0;
        install(6);
        break;
    default:
        template_letter(c);
        break;
    }
}

// Single entry for one character. Parameters are reloaded each time, so changed settings take
// effect at the next operator. While a parenthesis is open even operator letters go to the number
// collector.
void tangle_calc_apply(int c)
{
    tangle_calc_load_parameters();
    if (number_mode.on) {
        number_mode_character(c);
        return;
    }
    apply_operator(c);
    if (params.verbose >= 4) {
        if (calc_display_active)
            print_message("number of tangles = %d\n", ntangles);
        tangle_stack_print();
    }
    if (calc_display_active)
        post_window_redisplay(0);
}

void tangle_calc_run_quiet(const char* expression)
{
    // The previous value is put back, not 0, so a nested quiet run does not end the silence of the
    // one around it.
    int silent = params.silent;
    params.silent = 1;
    std::string copy = expression;
    for (char c : copy)
        tangle_calc_apply((unsigned char)c);
    params.silent = silent;
}

// Starts with fresh flags but keeps the stack, so tangles left by an earlier string can be used by
// this one.
int tangle_calc_run(const char* expression, int)
{
    std::string copy = expression ? expression : "";
    int before = installs;
    implicit_closure_due = 1;
    placing_template = 0;
    tangle_link_error = 0;
    number_mode.on = false;
    for (char c : copy)
        tangle_calc_apply((unsigned char)c);
    if (number_mode.on) {
        // Must be off before the implicit closure, or the `N' would be swallowed as a character
        // inside the parenthesis. The unfinished number is dropped.
        number_mode.on = false;
        print_error("!missing `)' in tangle string `%s'", copy.c_str());
    }
    if (!calc_display_active && implicit_closure_due)
        tangle_calc_apply('N');
    if (tangle_link_error)
        print_error("!some beads of the tangles could not be linked");
    return installs > before;
}

// tangle STRING | template | sense math|biology | clear | padding [on|off]
void cmd_tangle(CommandWords& w)
{
    if (w.count < 1) {
        usage_error("tangle");
        return;
    }
    const char* word = w.words[1];
    // Words of up to three characters go straight to the calculator, so short operator strings
    // cannot be mistaken for abbreviated options.
    if (strlen(word) > 3) {
        if (is_abbrev(word, "template")) {
            if (tangle_template_list_hook)
                tangle_template_list_hook();
            else
                print_message("number of installed tangle templates is %d\n", 0);
            return;
        }
        if (is_abbrev(word, "sense")) {
            const char* sense = w.count >= 2 ? w.words[2] : "";
            if (strcmp(sense, "math") == 0)
                tangle_sense = 1;
            else if (strcmp(sense, "biology") == 0)
                tangle_sense = 2;
            else
                print_error("!Unrecognized option, should be one of: math   biology");
            return;
        }
        if (is_abbrev(word, "clear")) {
            while (tangle_pop())
                ;
            return;
        }
        if (is_abbrev(word, "padding")) {
            if (w.count == 2)
                tangle_padding = w.ints[1];
            print_message("tangle padding %s", tangle_padding ? "on\n" : "off\n");
            return;
        }
    }
    tangle_calc_run(word, 1);
}
