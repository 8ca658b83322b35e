// Worms: the list, the distributions new segments are drawn from, embedding
// into the link, measuring a link's angles, the frames drawn, the `worm`
// command and the worms' knot-file sections.
#include "tangle/worms.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>

#include "construct/construction.h"
#include "knot/arena.h"
#include "knot/fields.h"
#include "knot/knot_file.h"
#include "render/display.h"
#include "render/display_extras.h"
#include "render/display_options.h"
#include "render/extras_draw.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/random.h"
#include "runtime/strings.h"
#include "runtime/util.h"
#include "runtime/window_table.h"
#include "tangle/commands.h"

// Keeps a list of worms, turns their segment lengths and angles into beads of the link, and
// measures a link back into worms. The command, the edit hooks and the knot-file sections fill or
// change segments; lay_out_worm multiplies the turns along a chain into frames, start points and
// the bead numbers that serve as segment IDs. Changed values reach the beads when worm_rebuild_all
// empties the link and embeds the list again. Angles are radians in the segments, but degrees in
// the distributions, the command and the GL calls.
WormDistribution worm_number_distribution{20, 0};
WormDistribution worm_edge_distribution{1, 0};
WormDistribution worm_theta_distribution{30, 0};
WormDistribution worm_phi_distribution{30, 0};
WormDistribution worm_tau_distribution{30, 0};

// Owning pointers keep each Worm at its address while the list grows, so a segment pointer stays
// good until its worm is removed.
static std::vector<std::unique_ptr<Worm>> worms;
// Set once worm_new has stored a worm and cleared with the list; worm_write_sections writes
// nothing while it is false.
static bool present = false;

static constexpr double DEGREE = M_PI / 180;

int worm_count()
{
    return (int)worms.size();
}

Worm* worm_at(int k)
{
    return k >= 0 && k < (int)worms.size() ? worms[(size_t)k].get() : nullptr;
}

bool worms_present()
{
    return present;
}

// Drops the list only: the beads already embedded stay in the link until something deletes them,
// while pointers to segments end here.
void worm_free_all()
{
    worms.clear();
    present = false;
}

static void redisplay_view()
{
    post_window_redisplay(VIEW_WINDOW);
}

// ---- making and embedding ----

Worm* worm_new(const Vector& origin, bool rebuild, int count)
{
    if (count <= 0) {
        double drawn = std::round(
            rand_normal(worm_number_distribution.mean, worm_number_distribution.sd));
        // The negated test sends NaN as well as draws below 1 to one segment, and the upper clamp
        // comes before the cast, so the conversion to int cannot overflow.
        count = !(drawn >= 1) ? 1 : drawn >= WORM_SEGMENT_MAX ? WORM_SEGMENT_MAX : (int)drawn;
    }
    // The chain of count + 1 beads has to fit what embedding may grow the
    // link to; the same bound keeps the segment store within reason.
    if ((long long)count + 1 >= 2LL * maxbeads) {
        print_error("!a worm of %d segments does not fit the bead capacity (%d)", count, maxbeads);
        return nullptr;
    }
    auto worm = std::unique_ptr<Worm>(new (std::nothrow) Worm{});
    if (!worm) {
        print_error("!can't get memory for a worm");
        return nullptr;
    }
    try {
        worm->segments.resize((size_t)count);
    } catch (const std::bad_alloc&) {
        print_error("!can't get memory for a worm of %d segments", count);
        return nullptr;
    }
    worm->origin = origin;
    for (WormSegment& s : worm->segments) {
        s.edge = rand_normal(worm_edge_distribution.mean, worm_edge_distribution.sd);
        s.theta = rand_normal(worm_theta_distribution.mean, worm_theta_distribution.sd) * DEGREE;
        s.phi = rand_normal(worm_phi_distribution.mean, worm_phi_distribution.sd) * DEGREE;
        s.tau = rand_normal(worm_tau_distribution.mean, worm_tau_distribution.sd) * DEGREE;
        s.bead = -1;  // until it is embedded
    }
    worms.push_back(std::move(worm));
    Worm* made = worms.back().get();
    // The worm has to be in the list by now, since the rebuild embeds what the list holds. Callers
    // that pass false still need the link's present beads or fill in the segments themselves.
    if (rebuild)
        worm_rebuild_all();
    present = true;
    return made;
}

// The turn from the frame before: the transpose of the rotations about x by
// theta, about y by phi and about z by tau, applied in that order.
static Matrix3 turn_matrix(double theta, double phi, double tau)
{
    double ct = cos(theta), st = sin(theta), cp = cos(phi), sp = sin(phi), cu = cos(tau),
           su = sin(tau);
    // Row-major; the rows are the new axes written in the frame before, the last one being the
    // segment's direction. With theta = 90 degrees and the others 0 the last row is (0, -1, 0), so
    // the segment points along minus the previous v.
    return Matrix3{{cp * cu, ct * su + st * sp * cu, st * su - ct * sp * cu,  //
                    -cp * su, ct * cu - st * sp * su, st * cu + ct * sp * su,  //
                    sp, -st * cp, ct * cp}};
}

static Triad rows_of(const Matrix3& F)
{
    return Triad{{F[0], F[1], F[2]}, {F[3], F[4], F[5]}, {F[6], F[7], F[8]}};
}

// The frames, starts and bead numbers of the worm's chain from bead first
// on; its points go to out when given. False, after printing the triad,
// at a frame that is no longer orthonormal.
static bool lay_out_worm(Worm& worm, int first, Vector* out)
{
    // The position and the frame both accumulate, so a change to one segment moves everything
    // after it in the worm. The given out needs room for one point more than there are segments.
    Vector at = worm.origin;
    if (out)
        out[0] = at;
    Matrix3 F{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    for (size_t k = 0; k < worm.segments.size(); ++k) {
        WormSegment& s = worm.segments[k];
        Matrix3 G = turn_matrix(s.theta, s.phi, s.tau);
        // Multiplying on the left applies the turn in the axes of the frame before, which makes
        // the rows of F the segment's axes in link coordinates.
        mult_matrix3(F, G, F);
        Triad t = rows_of(F);
        if (!is_orthonormal_triad_vector(t.u, t.v, t.w)) {
            print_triad_vector(t);
            return false;
        }
        s.frame = t;
        s.start = at;
        // A chain of n segments takes n + 1 beads, so its last bead is no segment's ID: three
        // segments from bead 10 get 10, 11 and 12, and bead 13 only ends the chain.
        s.bead = first + (int)k;
        Vector step;
        mult_vector(step, s.edge, t.w);
        add_vector(at, at, step);
        if (out)
            out[k + 1] = at;
    }
    return true;
}

void worm_embed(Worm& worm)
{
    const int n = (int)worm.segments.size() + 1;
    // Room comes first, because the layout writes straight into the bead array past nbeads, and
    // the array's address is read only after the reservation.
    if (!reserve_construction(n, 1, 0)) {
        print_error("!Failed to embed worm #%d", worm.number);
        return;
    }
    // The points are appended only after the whole chain was laid out; a bad frame part way leaves
    // them unclaimed past nbeads.
    if (lay_out_worm(worm, nbeads, beads + nbeads))
        append_construction(n, 0);
}

// Deletes every component, including any that did not come from a worm, and numbers the segments
// afresh as the worms are embedded one after another.
void worm_rebuild_all()
{
    delete_all_components();
    for (const std::unique_ptr<Worm>& worm : worms)
        worm_embed(*worm);
    redisplay_view();
}

// Null for a bead that starts no segment, such as the last bead of a worm's chain.
WormSegment* worm_find_segment(int bead)
{
    for (const std::unique_ptr<Worm>& worm : worms)
        for (WormSegment& s : worm->segments)
            if (s.bead == bead)
                return &s;
    return nullptr;
}

// Finds the owner by address range, which works because a worm's segment vector is not resized
// after worm_new.
static Worm* worm_of_segment(const WormSegment* segment)
{
    for (const std::unique_ptr<Worm>& worm : worms)
        if (!worm->segments.empty() && segment >= worm->segments.data() &&
            segment < worm->segments.data() + worm->segments.size())
            return worm.get();
    return nullptr;
}

// ---- measuring a link ----

// Signed angles of the turn G = F_k F_(k-1)^T. phi is taken from the whole
// last row and tau from what is left once theta and phi are undone, so that
// a turn near phi = ±90 degrees still embeds back onto its frame.
static void angles_of_turn(const Matrix3& G, double& theta, double& phi, double& tau)
{
    // This is |cos phi|, so phi comes back within -90..90 degrees. A turn of 120 about y alone is
    // therefore measured as phi = 60 with theta and tau both a half turn, which is the same
    // rotation.
    double across = std::hypot(G[7], G[8]);
    phi = atan2(G[6], across);
    // Near phi = ±90 theta and tau turn about the same line and cannot be told apart; theta is set
    // to 0 and tau takes the whole turn.
    theta = across > 1e-12 ? atan2(-G[7], G[8]) : 0;
    Matrix3 undo = turn_matrix(theta, phi, 0);  // G = Rz^T (Rx Ry)^T, so G (Rx Ry) = Rz^T
    Matrix3 A;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            A[3 * r + c] = undo[3 * c + r];
    Matrix3 left;
    mult_matrix3(left, G, A);
    // What is left is the turn about z alone, whose first row is (cos tau, sin tau, 0).
    tau = atan2(left[1], left[0]);
}

void worm_angles_from_frames(Worm& worm)
{
    // The chain starts from the identity, as in lay_out_worm; the two have to agree for embedding
    // to give the frames back.
    Matrix3 before{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    for (WormSegment& s : worm.segments) {
        const Triad& t = s.frame;
        Matrix3 F{{t.u.x, t.u.y, t.u.z, t.v.x, t.v.y, t.v.z, t.w.x, t.w.y, t.w.z}};
        Matrix3 back;  // the transpose of the frame before
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                back[3 * r + c] = before[3 * c + r];
        Matrix3 G;
        mult_matrix3(G, F, back);
        angles_of_turn(G, s.theta, s.phi, s.tau);
        before = F;
    }
}

void worm_from_knot()
{
    if (ncomps <= 0) {
        print_error("!No current knot or link.");
        return;
    }
    worm_free_all();
    for (int c = 0; c < ncomps; ++c) {
        const Component& k = comps[c];
        // A closed component has one edge more, from its last bead to its first: beads 0 to 5 give
        // 6 edges closed and 5 open. Its worm is still an open chain, whose last point falls back
        // on the first.
        int edges = k.last - k.first + (k.closed ? 1 : 0);
        if (edges <= 0) {
            print_error("!Inappropriate number of edges in component.");
            continue;
        }
        // No rebuild here, since that would delete the beads this loop is still reading. The
        // values drawn by worm_new are all overwritten below.
        Worm* worm = worm_new(beads[k.first], false, edges);
        if (!worm) {
            print_error("!Something bad happened!");
            continue;
        }
        Triad frame{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (int e = 0; e < edges; ++e) {
            int b = k.first + e;
            int next = b == k.last ? k.first : b + 1;
            WormSegment& s = worm->segments[(size_t)e];
            Vector d;
            sub_vector(d, beads[next], beads[b]);
            s.edge = length_vector(d);
            // A bead doubled keeps the frame before: no turn, no length.
            if (s.edge > 0) {
                mult_vector(frame.w, 1 / s.edge, d);
                perpendicular_pair_vector(frame.u, frame.v, frame.w);
            }
            s.frame = frame;
        }
        worm_angles_from_frames(*worm);
    }
    worm_rebuild_all();
}

// ---- the "set" form ----

static void print_segment(const WormSegment& s)
{
    print_message("worm segment #%d: theta = %f, phi = %f, tau = %f\n", s.bead, s.theta / DEGREE,
                  s.phi / DEGREE, s.tau / DEGREE);
}

static void set_segment(WormSegment& s, double theta, double phi, double tau)
{
    s.theta = theta * DEGREE;
    s.phi = phi * DEGREE;
    s.tau = tau * DEGREE;
}

static void inappropriate()
{
    print_error("!Inappropriate use of `worm' command!");
}

void worm_set_angles(const char* word2, int id, int id2, int count, bool numbers, double d2,
                     double d3, double d4, double d5)
{
    // Tested before the ID forms, as "all" is not a number. Here count includes the word "set", so
    // 2 means no angles were given and the values are printed.
    if (word2 && is_abbrev(word2, "all")) {
        if (count == 2) {
            for (const std::unique_ptr<Worm>& worm : worms)
                for (const WormSegment& s : worm->segments)
                    print_segment(s);
            return;
        }
        if (count != 5 || !numbers) {
            inappropriate();
            return;
        }
        if (worms.empty()) {
            print_error("!There are no worms.");  // and the link stays
            return;
        }
        for (const std::unique_ptr<Worm>& worm : worms)
            for (WormSegment& s : worm->segments)
                set_segment(s, d2, d3, d4);
        worm_rebuild_all();
        return;
    }
    if ((count != 2 && count != 5 && count != 6) || !numbers) {
        inappropriate();
        return;
    }
    WormSegment* s = worm_find_segment(id);
    if (!s) {
        print_error("!No worm segment with ID `%d'.", id);
        return;
    }
    if (count == 2) {
        print_segment(*s);
        return;
    }
    if (count == 5)
        set_segment(*s, d2, d3, d4);
    else {
        // With TO given the angles sit one word later, hence d3 to d5. The segment FROM is set
        // whatever TO is, and the range stops at the end of its worm: in a worm with IDs 0 to 19,
        // "set 5 40" changes 5 to 19 and leaves the next worm alone.
        Worm* worm = worm_of_segment(s);
        WormSegment* end = worm->segments.data() + worm->segments.size();
        set_segment(*s, d3, d4, d5);
        for (WormSegment* t = s + 1; t < end && t->bead <= id2; ++t)
            set_segment(*t, d3, d4, d5);
    }
    worm_rebuild_all();
}

// ---- drawing ----

void worm_draw_all()
{
    const PackedColour colours[3] = {special_options.colx, special_options.coly,
                                     special_options.colz};
    for (const std::unique_ptr<Worm>& worm : worms) {
        glPushMatrix();
        glTranslated(worm->origin.x, worm->origin.y, worm->origin.z);
        for (const WormSegment& s : worm->segments) {
            // GL applies each call in the axes reached so far, so theta, phi and tau build up here
            // as they do in lay_out_worm. The stored frames are not used, and edited angles show
            // before any rebuild.
            glRotated(s.theta / DEGREE, 1, 0, 0);
            glRotated(s.phi / DEGREE, 0, 1, 0);
            glRotated(s.tau / DEGREE, 0, 0, 1);
            for (int k = 0; k < 3; ++k) {
                set_gl_colour_packed(colours[k]);
                glBegin(GL_LINES);
                glVertex3d(0, 0, 0);
                glVertex3d(k == 0, k == 1, k == 2);
                glEnd();
            }
            // Moves along the new z axis to the next segment's start; the matrix is kept, so the
            // next turn begins from this frame.
            glTranslated(0, 0, s.edge);
        }
        glPopMatrix();
    }
}

// ---- what edit mode lends ----

int worm_display_on()
{
    return (special_mode & SPECIAL_WORMS) != 0;
}

// Index 1 is phi and 2 is tau; any other value gives theta.
static double& angle_of(WormSegment& s, int index)
{
    return index == 1 ? s.phi : index == 2 ? s.tau : s.theta;
}

double worm_segment_angle(void* segment, int index)
{
    return angle_of(*static_cast<WormSegment*>(segment), index);
}

// Takes radians and leaves the beads as they are until a rebuild. With following set, later
// segments of the same worm get the same value, not the same change.
void worm_set_segment_angle(void* segment, int index, double value, int following)
{
    auto* s = static_cast<WormSegment*>(segment);
    angle_of(*s, index) = value;
    if (!following)
        return;
    if (Worm* worm = worm_of_segment(s))
        for (WormSegment* t = s + 1; t < worm->segments.data() + worm->segments.size(); ++t)
            angle_of(*t, index) = value;
}

// ---- knot files ----

// The store keeps each section as version, start point and segments.
static bool worm_from_payload(const KeptSection& section)
{
    // The version and start point take 16 bytes and each segment four floats, another 16: a length
    // of 48 holds 2 segments.
    int count = (section.length - 16) / 16;
    FILE* file = fmemopen(const_cast<unsigned char*>(section.payload), (size_t)section.length,
                          "rb");
    if (!file)
        return false;
    Worm* worm = worm_new(Vector{0, 0, 0}, false, count);
    bool ok = worm != nullptr;
    int32_t version = 0;
    ok = ok && read_be32(&version, file) && read_be_vector(&worm->origin, file);
    for (int k = 0; ok && k < count; ++k) {
        WormSegment& s = worm->segments[(size_t)k];
        ok = read_be_float_to_double(&s.edge, file) && read_be_float_to_double(&s.theta, file) &&
             read_be_float_to_double(&s.phi, file) && read_be_float_to_double(&s.tau, file);
    }
    fclose(file);
    if (worm && !ok) {
        // worm_new put the worm last in the list, so this removes just the half-read one; present
        // is worked out again because worm_new had set it.
        worms.pop_back();
        present = !worms.empty();
    }
    return ok;
}

// The file brings the worms' beads: the segments are numbered as their
// embedding would, counting the worms' beads back from the link's last, so
// that "set" and the edit tool find them before anything is rebuilt.
void worm_take_kept_sections()
{
    KeptSection section;
    for (int k = 0; kept_section("WORM", k, &section); ++k)
        if (!worm_from_payload(section))
            print_error("!worm #%d of the file could not be kept", k);
    forget_kept_sections("WORM");
    long long total = 0;
    for (const std::unique_ptr<Worm>& worm : worms)
        total += (long long)worm->segments.size() + 1;
    // With 50 beads in the link and worms of 20 and 9 segments, total is 21 + 10 = 31 and first is
    // 19: the IDs run 19 to 38 and 40 to 48. A link with fewer beads than total is numbered from
    // 0.
    long long first = nbeads >= total ? nbeads - total : 0;
    for (const std::unique_ptr<Worm>& worm : worms) {
        lay_out_worm(*worm, (int)first, nullptr);
        first += (long long)worm->segments.size() + 1;
    }
}

void worm_write_sections(FILE* file)
{
    if (!present)
        return;
    for (const std::unique_ptr<Worm>& worm : worms) {
        fwrite("WORM", 1, 4, file);
        write_be32((int32_t)(4 + 16 * worm->segments.size()), file);
        write_be32(0, file);
        write_be_vector(worm->origin, file);
        // The order has to match the reads in worm_from_payload. Frames, starts and bead numbers
        // are not written; loading derives them from these values.
        for (const WormSegment& s : worm->segments) {
            write_be_float_from_double(s.edge, file);
            write_be_float_from_double(s.theta, file);
            write_be_float_from_double(s.phi, file);
            write_be_float_from_double(s.tau, file);
        }
    }
}

// ---- the command ----

// Keyword order picks abbreviations: "worm t" is theta, "worm s" squish.
static constexpr const char* worm_options[] = {"edge",   "length", "number", "theta",
                                               "phi",    "tau",    "squish", "delete",
                                               "set",    "current"};

static void print_distributions()
{
    print_message("number: (%.1f, %.1f), edge: (%.3f, %.3f),\n", worm_number_distribution.mean,
                  worm_number_distribution.sd, worm_edge_distribution.mean,
                  worm_edge_distribution.sd);
    print_message("theta: (%.1f, %.1f), phi (%.1f, %.1f), tau (%.1f, %.1f)\n",
                  worm_theta_distribution.mean, worm_theta_distribution.sd,
                  worm_phi_distribution.mean, worm_phi_distribution.sd,
                  worm_tau_distribution.mean, worm_tau_distribution.sd);
}

// Word numbers i count from 1, as in words, while kinds, ints and doubles count from 0: in "worm
// set 12" the ID is words[2] but ints[1].
static bool is_number_word(const CommandWords& w, int i)
{
    return i <= w.count && (w.kinds[i - 1] & (WORD_REAL | WORD_INTEGER));
}

// worm [X Y Z] | worm edge|length|number|theta|phi|tau MEAN SD | worm squish|delete
// | worm set ID [θ φ τ] | worm set FROM TO θ φ τ | worm set all [θ φ τ] | worm current
void cmd_worm(CommandWords& w)
{
    if (w.count == 0) {
        worm_new(Vector{0, 0, 0}, true, 0);
        return;
    }
    int option = -1;
    for (int i = 0; i < (int)std::size(worm_options); ++i)
        if (is_abbrev(w.words[1], worm_options[i])) {
            option = i;
            break;
        }
    WormDistribution* distributions[] = {&worm_edge_distribution,  &worm_edge_distribution,
                                         &worm_number_distribution, &worm_theta_distribution,
                                         &worm_phi_distribution,    &worm_tau_distribution};
    // The options' places in worm_options index this table and the switch below, so a keyword
    // added or moved there shifts both. A missing MEAN or SD is stored as 0, and existing worms
    // are not changed.
    if (option >= 0 && option <= 5) {
        distributions[option]->mean = w.count >= 2 ? w.doubles[1] : 0;
        distributions[option]->sd = w.count >= 3 ? w.doubles[2] : 0;
        print_distributions();
        return;
    }
    switch (option) {
    case 6:
    case 7:
        worm_free_all();
        execute_command_text("delete all");
        return;
    case 8: {
        bool id_given = is_number_word(w, 2);
        bool from_to = w.count == 6;
        // Word 2 may be an ID or "all", and each word after it has to be a number; the six-word
        // form also checks TO.
        bool numbers = (id_given || (w.count >= 2 && is_abbrev(w.words[2], "all"))) &&
                       (!from_to || is_number_word(w, 3));
        for (int i = from_to ? 4 : 3; i <= w.count; ++i)
            numbers = numbers && is_number_word(w, i);
        worm_set_angles(w.count >= 2 ? w.words[2] : nullptr, w.ints[1], w.ints[2], w.count,
                        numbers, w.doubles[2], w.doubles[3], w.doubles[4], w.doubles[5]);
        return;
    }
    case 9:
        worm_from_knot();
        return;
    }
    // Reached when the first word matched no option, which leaves the X Y Z form.
    if (w.count == 3 && is_number_word(w, 1) && is_number_word(w, 2) && is_number_word(w, 3)) {
        worm_new(Vector{w.doubles[0], w.doubles[1], w.doubles[2]}, true, 0);
        return;
    }
    inappropriate();
}
