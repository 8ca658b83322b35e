// The random command: random knots, chains, braid words and tangles.
#include "construct/random_knots.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "construct/commands.h"
#include "construct/construction.h"
#include "knot/arena.h"
#include "knot/clearance.h"
#include "knot/colour.h"
#include "knot/drawing_styles.h"
#include "knot/memory.h"
#include "knot/subdivide.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/random.h"
#include "runtime/strings.h"

// Null until start-up sets it; random_tangle tests it before the call and builds nothing while it
// is null.
int (*tangle_calc_run_hook)(const char* expression, int flag) = nullptr;

// How often each kind has had its advice. They last for the whole run, so the advice stops after
// three notes per kind.
static int uniform_notes = 0, chain_notes = 0;

// The first three of each kind, drawn as smooth tubes, get a word of advice.
static void tubes_note(int& notes)
{
    // The count rises just when the note is printed, so knots made in another drawing mode or
    // without graphics don't use up the three.
    if (!(knot_drawing_mode & DRAW_SMOOTH_TUBES) || !graphics_up() || notes >= 3)
        return;
    notes++;
    print_message_text(
        "Note: You might want to click on `beads & cyls' on the Quorvane Main control panel.\n"
        "      These kinds of knots look funny in this mode.\n");
}

static void inappropriate_use()
{
    print_error("!inappropriate use of this function, enter the command `help random'");
}

// N beads (0 for `N-torus`) of one new component: room for them, the
// undo level and the emptied link; false after a complaint.
static bool begin_random_component(int& N)
{
    // N is a reference: the caller goes on with the number put in here, for its own loop and for
    // append_construction.
    if (N == 0)
        N = params.N_torus;
    // Tested after the replacement, so an N-torus of 2 or less is refused too.
    if (N <= 2) {
        print_error("!too few beads");
        return false;
    }
    // This has to succeed before a caller writes to beads[nbeads] and beyond, since it makes the
    // room there.
    return begin_construction(N, 1);
}

// ---- uniform knots ----

void random_uniform_knot(char letter, int N, const double low[3], const double high[3])
{
    if (!begin_random_component(N))
        return;
    if (params.verbose)
        print_message("uniform random knot with %d beads and coords: x in (%.2f, %.2f), y in "
                      "(%.2f, %.2f), z in (%.2f, %.2f)\n",
                      N, low[0], high[0], low[1], high[1], low[2], high[2]);
    // Centre and semi-axes of the box, used by the ellipsoid test. A side from -10 to 10 gives
    // centre 0 and semi-axis 10; fabs keeps the semi-axis positive when low is above high.
    double centre[3], axis[3];
    for (int k = 0; k < 3; ++k) {
        centre[k] = (low[k] + high[k]) / 2;
        axis[k] = fabs(high[k] - low[k]) / 2;
    }
    for (int i = 0; i < N; ++i) {
        double p[3];
        // Draws points in the box until one is accepted. A box takes the first; an ellipsoid with
        // three non-zero axes takes about 52 in 100 (pi / 6), which keeps the accepted points
        // uniform inside it.
        for (;;) {
            for (int k = 0; k < 3; ++k)
                p[k] = rand_real(low[k], high[k]);
            if (letter != 'e')
                break;
            // A zero semi-axis drops its term: the beads lie in the flat ellipse.
            double sum = 0;
            for (int k = 0; k < 3; ++k)
                if (axis[k] != 0) {
                    // With semi-axes of 10 about the origin, the point (6, 8, 1) gives 0.36 + 0.64
                    // + 0.01 = 1.01 and is drawn again; (6, 8, 0) gives 1 and is kept.
                    double d = (p[k] - centre[k]) / axis[k];
                    sum += d * d;
                }
            if (sum <= 1)
                break;
        }
        // Written past the counted beads: they belong to no component until append_construction
        // takes them in.
        beads[nbeads + i] = Vector{p[0], p[1], p[2]};
    }
    append_construction(N, 1);
    tubes_note(uniform_notes);
}

// random uniform|euniform [N [S | A B | X0 X1 Y0 Y1 Z0 Z1]] | ... X0 X1 Y0 Y1 Z0 Z1
static void uniform_form(const CommandWords& w, char letter)
{
    // The number of words after the form's name; it alone decides how the numbers are read.
    const int k = w.count - 1;
    double low[3] = {-10, -10, -10}, high[3] = {10, 10, 10};
    int N = params.N_torus;
    const double* r = w.doubles + 1;  // the reals of words 2 on
    switch (k) {
    case 0: break;
    case 1: N = w.ints[1]; break;
    // `uniform 50 4` has r[1] = 4: each coordinate runs from -4 to 4.
    case 2:
        N = w.ints[1];
        for (int a = 0; a < 3; ++a)
            low[a] = -r[1], high[a] = r[1];
        break;
    // `uniform 50 2 5` runs each coordinate from 2 to 5.
    case 3:
        N = w.ints[1];
        for (int a = 0; a < 3; ++a)
            low[a] = r[1], high[a] = r[2];
        break;
    case 6:
    case 7: {
        // Six numbers are the box alone and N stays the N-torus value; with seven, N comes first
        // and the box starts one place later. Bounds come in pairs, low then high, for x, y and z.
        const double* box = k == 6 ? r : r + 1;
        if (k == 7)
            N = w.ints[1];
        for (int a = 0; a < 3; ++a)
            low[a] = box[2 * a], high[a] = box[2 * a + 1];
        break;
    }
    // Four, five or more than seven numbers fit no form; the return comes before the link is
    // touched.
    default: inappropriate_use(); return;
    }
    random_uniform_knot(letter, N, low, high);
}

// ---- freely jointed chains ----

void random_chain(int N, double L)
{
    if (!begin_random_component(N))
        return;
    if (params.verbose)
        print_message("freely jointed chain with %d beads and segment length %.2f\n", N, L);
    Vector* b = beads + nbeads;
    b[0] = Vector{0, 0, 0};
    // N beads have N - 1 edges. Each direction is drawn without regard to the earlier ones and no
    // clearance is tested, so the chain may pass close to itself. With L = 1 and 50 beads the root
    // mean square distance between the ends is 7, the square root of 49.
    for (int i = 0; i + 1 < N; ++i) {
        Vector u;
        random_unit_vector(u);
        b[i + 1] = Vector{b[i].x + L * u.x, b[i].y + L * u.y, b[i].z + L * u.z};
    }
    // The 0 leaves the component open, where random_uniform_knot passes 1 to close it.
    append_construction(N, 0);
    tubes_note(chain_notes);
}

// ---- Gaussian self-avoiding chains ----

// Appends one bead to component 0 at a normal distance in a random
// direction from the last, kept clear of the rest; false, the bead taken
// away again, when no try of attempts + 1 keeps clear.
static bool place_random_bead(int attempts, double mean, double sigma)
{
    // The new bead takes index nbeads, which is the one after comps[0].last only while component 0
    // is the whole link. The caller must have reserved the room. The bead is counted and linked
    // first, then given a position.
    const int a = nbeads, previous = comps[0].last;
    comps[0].last++;
    nbeads++;
    relink_components();
    velocities[a] = accelerations[a] = Vector{0, 0, 0};
    for (int tries = 0; tries <= attempts; ++tries) {
        Vector d;
        random_unit_vector(d);
        // With mean 3 and sigma 1, a normal draw of 0.5 gives an edge of 3.5. A draw below -3
        // makes the length negative, which steps the opposite way along d.
        double length = rand_gaussian() * sigma + mean;
        Vector p{beads[previous].x + length * d.x, beads[previous].y + length * d.y,
                 beads[previous].z + length * d.z};
        // Above 1, animal shows each try, so beads[a] may hold a position that is then rejected;
        // the accepted one is written again below. At 1 just the accepted bead is drawn.
        if (params.animal > 1) {
            beads[a] = p;
            params.dirty = 1;
            redraw_construction();
        }
        if (move_keeps_clearance(p, a, previous, 0)) {
            beads[a] = p;
            params.dirty = 1;
            if (params.animal)
                redraw_construction();
            return true;
        }
    }
    print_error("!can't place bead after %d attempts", attempts);
    // Takes back the counts and links made at the top, so the chain ends at its previous bead
    // again and remains a valid, shorter link.
    comps[0].last--;
    nbeads--;
    relink_components();
    return false;
}

void random_gaussian_chain(int N, int attempts, double mean, double sigma)
{
    // Unlike the other makers, this one doesn't replace N = 0 by the N-torus value here;
    // cmd_random puts that in when N is not typed.
    if (N <= 2) {
        print_error("!too few beads");
        return;
    }
    // Room for all N beads comes before the old link is deleted: a refusal leaves that link as it
    // was, and place_random_bead can add beads without asking again.
    if (!reserve_construction(N, 1, 1))
        return;
    undo_save();
    delete_all_components();
    beads[0] = Vector{0, 0, 0};
    // The first edge is not random: it lies along x with exactly the mean length. Component 0 is
    // then set up by hand as these two beads, because place_random_bead needs a last bead to step
    // from.
    beads[1] = Vector{mean, 0, 0};
    velocities[0] = velocities[1] = accelerations[0] = accelerations[1] = Vector{0, 0, 0};
    comps[0].first = 0;
    comps[0].last = 1;
    comps[0].closed = 0;
    nbeads = 2;
    ncomps = 1;
    relink_components();
    // The first bead that can't be placed ends the chain; those already placed stay as the result.
    for (int i = 2; i < N; ++i)
        if (!place_random_bead(attempts, mean, sigma))
            break;
    if (params.auto_colour)
        set_hue_increment();
    knot_changed_hook();
}

// ---- random braid words ----

void random_braid(int S, int G, int k)
{
    // k is how many of S and G were typed. With none, S is 2 to 14 and G is 5 to 20; with one, S
    // is kept and only G is drawn.
    if (k == 0)
        S = rand_integer(2, 15);
    if (k <= 1)
        G = rand_integer(5, 21);
    // One string has no neighbour to cross, so the draw of a letter below needs S of at least 2.
    if (G < 1 || S < 2)
        return;
    if (G > 260) {
        print_error("!too many generators (%d)", G);
        return;
    }
    if (S > 26) {
        print_error("!too many strings (%d)", S);
        return;
    }
    std::string text = "braid -str " + std::to_string(S) + " ";
    char previous = ' ';
    for (int g = 1; g <= G; ++g) {
        char letter;
        do {
            // S strings have S - 1 generators: S = 4 draws from a, b and c. The upper-case letter
            // is the inverse.
            letter = (char)('a' + rand_integer(0, S - 1));
            if (rand_uniform() < 0.5)
                letter = (char)toupper(letter);
        } while (islower(previous) ? letter == toupper(previous)
                                   : isupper(previous) && letter == tolower(previous));
        text += letter;
        previous = letter;
        // Spaces break up a long word; previous is left alone, so the no-cancelling rule also
        // holds across the gap.
        if (g % 50 == 0)
            text += ' ';
    }
    print_message("%s\n", text.c_str());
    execute_command_line_stub(text.c_str());
}

// ---- random tangles ----

void random_tangle_expression(char* text, int size)
{
    std::string e;
    for (int pass = 0; pass < 6; ++pass) {
        // One draw settles the whole pass: below 0.1 it writes two operands and then their
        // operator, as in `21*`, otherwise a single operand.
        double u = rand_uniform();
        for (int operand = 0; operand < (u < 0.1 ? 2 : 1); ++operand) {
            // Of the eight equal chances, `1` has three, `2` has two, and `0`, `i` and `3` have
            // one each.
            int b = rand_integer(0, 8);
            e += b == 0 ? '0' : b == 1 ? 'i' : b == 2 ? '3' : b <= 4 ? '2' : '1';
        }
        if (u < 0.1)
            e += rand_uniform() < 0.75 ? '*' : '#';
        if (rand_uniform() < 0.1)
            e += 'r';
        if (rand_uniform() < 0.4)
            e += 'Z';
    }
    e += 'c';
    // A pass adds at most five characters, so the longest expression is 6 * 5 + 1 = 31; a smaller
    // buffer gets it cut short but still terminated.
    snprintf(text, size, "%s", e.c_str());
}

static void random_tangle()
{
    char expression[64];
    random_tangle_expression(expression, sizeof expression);
    print_message("Constructing `tangle %s'.\n", expression);
    // A calculator that is absent or reports failure ends the command here, before any edge is
    // marked or split.
    if (!tangle_calc_run_hook || !tangle_calc_run_hook(expression, 1))
        return;
    mark_edges_by_length(2.0);
    split_marked_edges();
}

// ---- the direction test ----

// The vertices of a regular dodecahedron; vertex 19 - i is minus vertex i.
static const Vector dodecahedron[20] = {
    {-0.785028, -0.563652, -0.256960}, {-0.835106, -0.351989, 0.422731},
    {-0.744815, 0.019048, -0.667000},  {-0.175455, -0.927422, -0.330310},
    {-0.825843, 0.361525, 0.432763},   {-0.770040, 0.590838, -0.240728},
    {-0.256483, -0.584945, 0.769452},  {0.151203, -0.940582, 0.304047},
    {-0.110389, 0.015405, -0.993769},  {0.241495, -0.569545, -0.785684},
    {-0.241495, 0.569545, 0.785683},   {0.110389, -0.015405, 0.993769},
    {-0.151203, 0.940582, -0.304047},  {0.256484, 0.584945, -0.769452},
    {0.770040, -0.590838, 0.240728},   {0.825843, -0.361525, -0.432762},
    {0.175455, 0.927422, 0.330310},    {0.744815, -0.019048, 0.667000},
    {0.835107, 0.351989, -0.422731},   {0.785029, 0.563652, 0.256959},
};

void random_direction_histogram(int N)
{
    // The twenty vertices share the sphere equally, so a uniform generator gives each about N /
    // 20: for N = 1000 about 50, give or take 7.
    int counts[20] = {0};
    for (int n = 0; n < N; ++n) {
        Vector v;
        random_unit_vector(v);  // the generator under test
        int nearest = 0;
        // All the vertices have length 1, so the largest dot product belongs to the smallest
        // angle. A tie stays with the lower index.
        double best = dot_vector(v, dodecahedron[0]);
        for (int i = 1; i < 20; ++i) {
            double d = dot_vector(v, dodecahedron[i]);
            if (d > best) {
                best = d;
                nearest = i;
            }
        }
        counts[nearest]++;
    }
    int sum = 0;
    for (int i = 0; i < 20; ++i) {
        print_message("%2d: %d\n", i, counts[i]);
        sum += counts[i];
    }
    print_message("   ----------\n   %d\n", sum);
}

// random tangle | braid [S [G]] | gaussian [N [MEAN [SIGMA [TRIES]]]] | test [N]
//        | uniform|euniform ... | chain [N [L]]
void cmd_random(CommandWords& w)
{
    undo_save();
    const char* word = w.words[1];
    // ints[i] and doubles[i] hold the value of words[i + 1]: in `random gaussian 80 3`, N is
    // ints[1] and the mean is doubles[2].
    const int k = w.count - 1;
    // The first match wins, so the order settles short forms: `t` means tangle, not test.
    if (is_abbrev(word, "tangle")) {
        random_tangle();
    } else if (is_abbrev(word, "braid")) {
        random_braid(w.ints[1], w.ints[2], k);
    } else if (is_abbrev(word, "gaussian")) {
        random_gaussian_chain(k >= 1 ? w.ints[1] : params.N_torus, k >= 4 ? w.ints[4] : 2000,
                              k >= 2 ? w.doubles[2] : 3, k >= 3 ? w.doubles[3] : 1);
    } else if (is_abbrev(word, "test")) {
        random_direction_histogram(w.count >= 2 ? w.ints[1] : 1000);
    } else if (is_abbrev(word, "uniform") || is_abbrev(word, "euniform")) {
        // The first letter, `u` or `e`, is what tells random_uniform_knot box from ellipsoid.
        uniform_form(w, word[0]);
    } else if (is_abbrev(word, "chain")) {
        if (k > 2) {
            inappropriate_use();
            return;
        }
        random_chain(k >= 1 ? w.ints[1] : params.N_torus, k >= 2 ? w.doubles[2] : 1);
    } else {
        print_error("!unknown option `%s', choose from: tangle  braid  gaussian  uniform  chain",
                    word);
    }
}
