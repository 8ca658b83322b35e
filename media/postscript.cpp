// psout: the view as Encapsulated PostScript. Two passes over the view fill
// an array of fragments (quads, string pieces, marks) that is sorted by depth
// and written back to front.
#include "media/postscript.h"

#include "media/commands.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sys/mman.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "knot/arena.h"
#include "knot/bounds.h"
#include "knot/drawing_styles.h"
#include "knot/kernels.h"
#include "knot/listing.h"
#include "knot/vector.h"
#include "knot/view_matrix.h"
#include "media/ps_balls.h"
#include "media/ps_options.h"
#include "media/ps_scratch.h"
#include "media/ps_text.h"
#include "media/surface_writers.h"
#include "render/display.h"
#include "render/export_callbacks.h"
#include "render/display_extras.h"
#include "render/draw.h"
#include "render/surface.h"
#include "render/tube_styles.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/strings.h"
#include "runtime/util.h"

// Owned by allocate_ps_fragments and free_ps_fragments. While it is null, postscript_end_quad
// writes its quads as text to export_file instead, so the pointer also selects the output method.
PsFragment* ps_fragments = nullptr;
// The writing order once sorted; empty for the collection order.
static std::vector<uint32_t> fragment_order;
// The size of the array in slots. free_ps_fragments leaves it unchanged, so code that drops the
// array has to reset it separately.
int64_t ps_fragment_count = 0;
// The next slot to fill. postscript_end_quad goes on advancing it past the end of a full array,
// and that is how fragment_array_method notices an overflow.
int64_t ps_fragment_index = 0;
// 0 during the measuring pass, when quads and string pieces just widen the extent; 1 during the
// pass that stores or writes them.
int ps_collecting = 0;
// Counts the quads left after back-face removal. The total from the measuring pass gives the array
// its size, so both passes must drop the same quads.
int64_t ps_quads_seen = 0;
Vector ps_axis_x{1, 0, 0}, ps_axis_y{0, 1, 0}, ps_axis_z{0, 0, 1};
double ps_scale = 1;
double ps_centre_x = 0, ps_centre_y = 0;
double ps_page_x = 0, ps_page_y = 0;
// The limits start inverted, as an empty box, so that the first point measured replaces them.
double ps_xmin = 100000, ps_xmax = -100000, ps_ymin = 100000, ps_ymax = -100000;
double ps_llx = 0, ps_lly = 0, ps_urx = 0, ps_ury = 0;
double ps_stripe_angle = 0;
// 1 draws a string piece from four curve points, 2 from three. It also decides which beads give
// the piece its depth.
int ps_string_kind = 0;

static long long comparison_count = 0;

constexpr int PS_NAME_SIZE = COMMAND_WORD_SIZE + 270;

bool ps_string_mode(int mode)
{
    return mode >= 40 && mode <= 60;
}

// Modes not listed here leave ps_string_kind as it was.
void classify_psmode(int mode)
{
    if (mode == 40 || mode == 41 || mode == 44 || mode == 45)
        ps_string_kind = 1;
    else if (mode == 42 || mode == 43)
        ps_string_kind = 2;
}

// ---- page geometry ----

void reset_ps_extent()
{
    // With scale 1 and zero centre and page offsets, the page mapping changes nothing, so the
    // measuring pass gathers its extent in view units. Call this before that pass, not between the
    // passes.
    ps_xmin = 100000;
    ps_xmax = -100000;
    ps_ymin = 100000;
    ps_ymax = -100000;
    ps_scale = 1;
    ps_centre_x = ps_centre_y = 0;
    ps_page_x = ps_page_y = 0;
}

// Takes the view's x and y directions from view_matrix and derives z as their cross product, so
// the third axis is right-handed whatever the matrix holds for it. With single_precision the
// entries are first rounded to float.
void build_ps_axes(bool single_precision)
{
    const Matrix4& v = view_matrix;
    auto r = [single_precision](double x) { return single_precision ? (double)(float)x : x; };
    ps_axis_x = Vector{r(v[0]), r(v[4]), r(v[8])};
    ps_axis_y = Vector{r(v[1]), r(v[5]), r(v[9])};
    cross_vector(ps_axis_z, ps_axis_x, ps_axis_y);
    // Normalising takes out any scaling in the view matrix; depths and shades are dot products
    // with these axes and would otherwise grow with it.
    normalize_vector(ps_axis_x, ps_axis_x);
    normalize_vector(ps_axis_y, ps_axis_y);
    normalize_vector(ps_axis_z, ps_axis_z);
}

// The margin is the total added to each dimension: a margin of 10 moves each of the four sides out
// by 5.
void grow_ps_extent_margin(double margin)
{
    ps_xmin -= margin / 2;
    ps_xmax += margin / 2;
    ps_ymin -= margin / 2;
    ps_ymax += margin / 2;
}

// Returns 1 when a phantom extent has replaced the measured one, 0 when there is none, and a
// negative value on failure. In the last two cases the measured extent is untouched.
int apply_phantom_extent(bool capitalised)
{
    double e[4];
    int got = ps_phantom_extent(e);
    if (got <= 0)
        return got;
    ps_xmin = e[0];
    ps_ymin = e[1];
    ps_xmax = e[2];
    ps_ymax = e[3];
    print_message(capitalised ? "Using phantom knot with extent (%.3f, %.3f) to (%.3f, %.3f).\n"
                              : "using phantom knot with extent (%.3f, %.3f) to (%.3f, %.3f)\n",
                  e[0], e[1], e[2], e[3]);
    return 1;
}

// Sets the scale and centre that map view coordinates to the page. It must run after the extent is
// final and before the storing pass, whose page coordinates depend on it. On false the old
// geometry stays.
bool set_ps_page_geometry(bool letter_page)
{
    const double dx = ps_xmax - ps_xmin, dy = ps_ymax - ps_ymin;
    // A flat extent would make the scale divisions below divide by zero.
    if (dx == 0 || dy == 0) {
        print_error("!x or y range is zero.");
        return false;
    }
    ps_centre_x = (ps_xmin + ps_xmax) / 2;
    ps_centre_y = (ps_ymin + ps_ymax) / 2;
    const int* box = ps_square_bbox;
    // A positive psscale overrides fitting. Otherwise the smaller of the two ratios is used, so
    // the picture fits both ways undistorted: on the letter page, dx 20 and dy 10 give min(27, 54)
    // = 27.
    if (params.psscale > 0)
        ps_scale = params.psscale;
    else if (letter_page)
        ps_scale = std::min(540 / dx, 540 / dy);
    else
        ps_scale = std::min((box[2] - box[0]) / dx, (box[3] - box[1]) / dy);
    // 306, 396 is the middle of a 612 by 792 point page; otherwise the picture is centred in
    // ps_square_bbox.
    ps_page_x = letter_page ? 306 : (box[0] + box[2]) / 2.0;
    ps_page_y = letter_page ? 396 : (box[1] + box[3]) / 2.0;
    return true;
}

// Derives the box from the extent and page geometry, so both must be set first. With scale 2, dx
// 100, dy 60 and page centre (300, 400), the square box is (200, 300) to (400, 500) and the
// smallest is (200, 340) to (400, 460).
void update_bounding_box()
{
    const double dx = ps_xmax - ps_xmin, dy = ps_ymax - ps_ymin;
    switch (ps_bbox_mode) {
    case PS_BBOX_SQUARE: {
        double half = ps_scale * std::max(dx, dy) / 2;
        ps_llx = ps_page_x - half;
        ps_lly = ps_page_y - half;
        ps_urx = ps_page_x + half;
        ps_ury = ps_page_y + half;
        break;
    }
    case PS_BBOX_FULLPAGE:
        ps_llx = ps_lly = 0;
        ps_urx = ps_page_width;
        ps_ury = ps_page_height;
        break;
    case PS_BBOX_SMALLEST:
        ps_llx = ps_page_x - ps_scale * dx / 2;
        ps_urx = ps_page_x + ps_scale * dx / 2;
        ps_lly = ps_page_y - ps_scale * dy / 2;
        ps_ury = ps_page_y + ps_scale * dy / 2;
        break;
    default:
        break;
    }
}

// ---- the fragment array ----

// Large arrays go on huge pages where the system allows them: an export of a
// big tube otherwise spends much of its time faulting in fresh pages.
static PsFragment* fragment_memory(size_t n, bool zeroed)
{
    const size_t bytes = n * sizeof(PsFragment);
    constexpr size_t HUGE_PAGE = size_t(2) << 20;
    // Below 8 MB the ordinary allocator serves. Memory from either branch can be released with
    // free, so free_ps_fragments need not know which was used.
    if (bytes < 4 * HUGE_PAGE)
        return static_cast<PsFragment*>(zeroed ? calloc(n, sizeof(PsFragment)) : malloc(bytes));
    // Rounded up to whole 2 MB pages, so 9 MB becomes 10 MB and the advice covers full pages.
    const size_t rounded = (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
    void* p = nullptr;
    if (posix_memalign(&p, HUGE_PAGE, rounded) != 0)
        return nullptr;
    // The advice has to come before the memset, because the first write to a page is what brings
    // it in. Its result is ignored: without huge pages the memory works just the same.
    madvise(p, rounded, MADV_HUGEPAGE);
    if (zeroed)
        memset(p, 0, bytes);
    return static_cast<PsFragment*>(p);
}

// Drops the previous array and its order first, so a failure leaves no array at all. A negative n,
// or one whose byte size would overflow, is reported as -1.
bool allocate_ps_fragments(int64_t n)
{
    free_ps_fragments();
    if (n < 0 || (uint64_t)n > SIZE_MAX / sizeof(PsFragment))
        n = -1;
    else
        ps_fragments = fragment_memory(n ? (size_t)n : 1, true);
    if (!ps_fragments) {
        print_error("!can't get memory for %lld PostScript fragments", (long long)n);
        return false;
    }
    ps_fragment_count = n;
    return true;
}

void free_ps_fragments()
{
    // Swapping with an empty vector gives back its memory, which clear() would keep. The order
    // must go along with the array, because its indices would mean nothing for the next one.
    std::vector<uint32_t>().swap(fragment_order);
    free(ps_fragments);
    ps_fragments = nullptr;
}

// Lower keys come first and are painted first. Comparing rather than subtracting keeps differences
// smaller than 1 from being truncated to "equal".
int compare_fragments(const void* a, const void* b)
{
    ++comparison_count;
    double ka = static_cast<const PsFragment*>(a)->sort_key;
    double kb = static_cast<const PsFragment*>(b)->sort_key;
    return ka < kb ? -1 : ka > kb ? 1 : 0;
}

// The key's bits as an unsigned number in the key's own order (-0 as +0).
static inline uint64_t key_order_bits(double key)
{
    // -0 and +0 compare equal but differ in their sign bit; giving both the same bits keeps them a
    // tie.
    if (key == 0)
        key = 0;
    uint64_t u;
    memcpy(&u, &key, sizeof u);
    // Flipping a negative number's bits reverses its order, since larger magnitudes must sort
    // lower; setting the top bit puts positives above the negatives. So -2, -1 and 1 start with
    // hex 3FFF, 400F and BFF0.
    return (u >> 63) ? ~u : u | (1ull << 63);
}

// Collection indices in key order, ties in collection order: a stable radix
// sort on 11-bit digits, low digit first. Every digit's counts come from one
// reading, and a digit all keys share costs no pass.
static void radix_order(std::vector<uint32_t>& order, std::vector<uint64_t>& bits)
{
    // Six digits of 11 bits span 66 bits, enough for the 64 of a key.
    constexpr int width = 11, digits = (64 + width - 1) / width;
    constexpr uint64_t mask = (1u << width) - 1;
    const size_t n = bits.size();
    std::vector<uint64_t> bits2(n);
    std::vector<uint32_t> order2(n);
    // One table of 2048 counters per digit. 32-bit counters suffice because sort_fragments sends
    // larger arrays elsewhere.
    std::vector<uint32_t> count((size_t)digits << width, 0u);
    // The counts stay valid through the later passes, because reordering the keys doesn't change
    // how often a digit value occurs.
    for (size_t i = 0; i < n; ++i) {
        const uint64_t b = bits[i];
        for (int d = 0; d < digits; ++d)
            ++count[((size_t)d << width) + ((b >> (width * d)) & mask)];
    }
    for (int d = 0; d < digits; ++d) {
        uint32_t* c = &count[(size_t)d << width];
        const int shift = width * d;
        // If the first key's bucket holds all n keys, this digit can't change the order. Reading
        // bits[0] requires at least one key; the caller passes two or more.
        if (c[(bits[0] >> shift) & mask] == n)
            continue;
        // Turns counts into starting positions: 2, 0, 3 become 0, 2, 2. Placing keys in reading
        // order from there keeps equal digits in their earlier order, which the following passes
        // rely on.
        uint32_t sum = 0;
        for (size_t k = 0; k <= mask; ++k) {
            const uint32_t here = c[k];
            c[k] = sum;
            sum += here;
        }
        for (size_t i = 0; i < n; ++i) {
            const uint32_t at = c[(bits[i] >> shift) & mask]++;
            bits2[at] = bits[i];
            order2[at] = order[i];
        }
        // Swapping after each pass leaves the result in the caller's vectors however many passes
        // were skipped.
        bits.swap(bits2);
        order.swap(order2);
    }
}

// k must lie in 0 to ps_fragment_count - 1. The reference points into ps_fragments and dies with
// it.
const PsFragment& ps_fragment_in_order(int64_t k)
{
    // The order is empty when sorting was off, when there was at most one fragment, or when the
    // array itself was rearranged; in each case slot k is the right one.
    if (fragment_order.empty())
        return ps_fragments[k];
    // the writers take a few hundred cycles a fragment: enough to hide the
    // fetch of every line of one a few places ahead
    constexpr size_t ahead = 12;
    if ((size_t)k + ahead < fragment_order.size()) {
        const char* next = (const char*)&ps_fragments[fragment_order[(size_t)k + ahead]];
        __builtin_prefetch(next);
        __builtin_prefetch(next + 64);
        __builtin_prefetch(next + sizeof(PsFragment) - 1);
    }
    return ps_fragments[fragment_order[(size_t)k]];
}

// Indices are ordered, not whole fragments, and the writers read through
// them; ties keep the collection order, so one view always gives one file.
// Under Debug a comparison sort runs so that its count can be shown.
void sort_fragments()
{
    comparison_count = 0;
    fragment_order.clear();
    const int64_t n = ps_fragment_count;
    if (n > 1 && (params.Debug || (uint64_t)n > UINT32_MAX)) {
        struct Entry {
            double key;
            int64_t index;
        };
        std::vector<Entry> entries((size_t)n);
        for (int64_t i = 0; i < n; ++i)
            entries[(size_t)i] = Entry{ps_fragments[i].sort_key, i};
        long long count = 0;
        // Breaking ties by index makes std::sort, which isn't stable, give the same order as the
        // radix sort.
        std::sort(entries.begin(), entries.end(), [&count](const Entry& a, const Entry& b) {
            ++count;
            return a.key < b.key || (a.key == b.key && a.index < b.index);
        });
        comparison_count = count;
        if ((uint64_t)n <= UINT32_MAX) {
            fragment_order.resize((size_t)n);
            for (int64_t i = 0; i < n; ++i)
                fragment_order[(size_t)i] = (uint32_t)entries[(size_t)i].index;
        } else {
            // too many for 32-bit indices: the permutation in place, cycle by cycle
            for (int64_t i = 0; i < n; ++i) {
                if (entries[(size_t)i].index == i)
                    continue;
                // With wanted indices 2, 0, 1: fragment 0 is held, slot 0 takes fragment 2, slot 2
                // takes fragment 1, and slot 1 takes the held one. Setting an entry's index to its
                // own position marks it done, so the outer loop skips it later.
                PsFragment held = ps_fragments[i];
                int64_t j = i;
                for (;;) {
                    const int64_t k = entries[(size_t)j].index;
                    entries[(size_t)j].index = j;
                    if (k == i) {
                        ps_fragments[j] = held;
                        break;
                    }
                    ps_fragments[j] = ps_fragments[k];
                    j = k;
                }
            }
        }
    } else if (n > 1) {
        std::vector<uint32_t> order((size_t)n);
        std::vector<uint64_t> bits((size_t)n);
        for (int64_t i = 0; i < n; ++i) {
            order[(size_t)i] = (uint32_t)i;
            bits[(size_t)i] = key_order_bits(ps_fragments[i].sort_key);
        }
        radix_order(order, bits);
        fragment_order.swap(order);
    }
    if (params.Debug)
        printf("number of qsort comparisons is %lld.\n", comparison_count);
}

// ---- collection ----

static inline double dot(const Vector& a, const Vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Brightness from how squarely the normal faces the viewer, scaled by params.value and raised to
// psshade when that is positive. With value 1, a dot product of 0.5 and psshade 2, the shade is
// 0.25.
static double corner_shade(const Vector& n)
{
    double s = params.value * dot(n, ps_axis_z);
    if (s > 0.99999)
        s = 0.99999;
    // Written as a negated test so that NaN also ends up at the lower limit. The limit keeps the
    // base of pow positive, as a fractional power of a negative number is NaN.
    if (!(s >= 0.000001))
        s = 0.000001;
    if (params.psshade > 0)
        s = pow(s, params.psshade);
    return s;
}

// One text line per quad: key, four page corners, four shades, component. Mode 30 appends the quad
// number and mode 11 the stripe angle.
static void write_scratch_quad(const double key, const double xy[8], const double s[4])
{
    FILE* f = export_file;
    if (!f)
        return;
    fprintf(f, "%f %f %f %f %f %f %f %f %f %f %f %f %f %d", key, xy[0], xy[1], xy[2], xy[3], xy[4],
            xy[5], xy[6], xy[7], s[0], s[1], s[2], s[3], current_component);
    if (params.psmode == 30)
        fprintf(f, " %d\n", params.par_Npoly);
    else if (params.psmode == 11)
        fprintf(f, "  %f\n", ps_stripe_angle);
    else
        fputc('\n', f);
}

// Called once a quad's corners and normals are in surface_quad. Depending on the pass it widens
// the extent, stores a fragment or writes a scratch line.
void postscript_end_quad()
{
    const SurfaceQuad& q = surface_quad;
    Vector n{q.nm0.x + q.nm1.x + q.nm2.x + q.nm3.x, q.nm0.y + q.nm1.y + q.nm2.y + q.nm3.y,
             q.nm0.z + q.nm1.z + q.nm2.z + q.nm3.z};
    // The sum of the corner normals stands for the whole quad, so one seen edge-on is kept or
    // dropped as a unit. The test comes before the counting so that dropped quads take no slot.
    if (params.psbackface && dot(n, ps_axis_z) < 0)
        return;
    const Vector* c[4] = {&q.c0, &q.c1, &q.c2, &q.c3};
    const Vector* nm[4] = {&q.nm0, &q.nm1, &q.nm2, &q.nm3};
    double xy[8], s[4];
    for (int k = 0; k < 4; ++k)
        ps_page_xy(*c[k], xy[2 * k], xy[2 * k + 1]);
    ++ps_quads_seen;
    if (!ps_collecting) {
        for (int k = 0; k < 4; ++k)
            grow_ps_extent(xy[2 * k], xy[2 * k + 1]);
        return;
    }
    for (int k = 0; k < 4; ++k)
        s[k] = corner_shade(*nm[k]);
    // This is 400 times the mean corner depth plus 400, the scale that string pieces, depth
    // markers and crossing marks use too, so they sort against each other. Depths of 1, 1, 2 and 2
    // give 1000.
    const double key =
        100 * (ps_depth(*c[0]) + ps_depth(*c[1]) + ps_depth(*c[2]) + ps_depth(*c[3])) + 400;
    if (!ps_fragments) {
        write_scratch_quad(key, xy, s);
        return;
    }
    if (ps_fragment_index < ps_fragment_count) {
        PsFragment& f = ps_fragments[ps_fragment_index];
        f.sort_key = key;
        memcpy(f.values, xy, sizeof xy);
        memcpy(f.shades, s, sizeof s);
        f.stripe_angle = (float)ps_stripe_angle;
        f.quad_number = params.par_Npoly;
        f.frag_kind = current_component;
    } else {
        printf("%lld %lld\n", (long long)ps_fragment_index, (long long)ps_fragment_count);
    }
    // Advances even when nothing was stored, so that the final index shows how many slots were
    // needed.
    ++ps_fragment_index;
}

// The stripe hue of psmode 11 at the start of each ring.
static void stripe_begin_quad()
{
    // The angle is computed at the first quad of a ring and then kept in ps_stripe_angle, from
    // which the ring's other quads take it.
    if (params.psmode != 11 || params.nsegments <= 0)
        return;
    const int q = params.par_Npoly;
    if (q % params.nsegments != 0)
        return;
    int beads_in = 1;
    if (current_component >= 0 && current_component < ncomps)
        beads_in = comps[current_component].last - comps[current_component].first + 1;
    // ncurve rings per bead share out 360 degrees. With 10 beads, ncurve 4 and nsegments 8 there
    // are 40 rings, and quad 80 starts ring 10 at 90 degrees.
    const double rings = (double)beads_in * params.ncurve;
    ps_stripe_angle = rings != 0 ? (q / params.nsegments) * 360.0 / rings : 0;
}

void postscript_begin_quad()
{
    stripe_begin_quad();
}

void broken_postscript_begin_quad()
{
    if (broken_offset_function)
        broken_offset_function();
    stripe_begin_quad();
}

void postscript_persp_begin_quad()
{
    postscript_begin_quad();
}

void broken_postscript_persp_begin_quad()
{
    broken_postscript_begin_quad();
}

// Projects the beads onto the view plane and tests pairs of edges, so the time grows with the
// square of the bead count. Needs the bead links; without them, or in graph mode, nothing is
// visited.
void for_each_crossing(void (*visit)(const PsCrossing& c, void* data), void* data)
{
    if (!next_bead || !prev_bead || graph_mode)
        return;
    const Vector &X = ps_axis_x, &Y = ps_axis_y, &Z = ps_axis_z;
    std::vector<Vector> view((size_t)nbeads);
    for (int b = 0; b < nbeads; ++b)
        to_basis_vector(view[(size_t)b], beads[b], X, Y, Z);
    int number = 0;
    // One edge b -> next_bead[b] flattened onto the view plane, with the
    // depths of its ends; false when the bead has no successor.
    auto edge = [&view](int b, Vector& s, Vector& e, double& zs, double& ze) {
        const int n = next_bead[b];
        if (n < 0 || n >= nbeads)
            return false;
        s = view[(size_t)b];
        e = view[(size_t)n];
        zs = s.z;
        ze = e.z;
        s.z = e.z = 0;
        return true;
    };
    for (int c = 0; c < nbeads; ++c) {
        Vector a1, a2;
        double z1s, z1e;
        if (!edge(c, a1, a2, z1s, z1e))
            continue;
        const int cn = next_bead[c];
        const double len1 = hypot(a2.x - a1.x, a2.y - a1.y);
        // Starting at c + 1 tests a pair of edges once. Neighbouring edges are skipped because
        // they share a bead and would meet there without crossing.
        for (int i = c + 1; i < nbeads; ++i) {
            if (i == cn || i == prev_bead[c])
                continue;
            Vector b1, b2;
            double z2s, z2e;
            if (!edge(i, b1, b2, z2s, z2e))
                continue;
            Vector point;
            double d1 = 0, d2 = 0;
            if (!segments_cross_2d(a1, a2, b1, b2, &point, &d1, &d2))
                continue;
            const double len2 = hypot(b2.x - b1.x, b2.y - b1.y);
            // Turns the distance along each edge into a fraction, 0 for an edge of no length on
            // the plane, then interpolates the depth there. An edge of length 4 with depths 0 to
            // 2, met at distance 1, has depth 0.5.
            const double t1 = len1 > 0 ? d1 / len1 : 0, t2 = len2 > 0 ? d2 / len2 : 0;
            const double z1 = z1s + t1 * (z1e - z1s), z2 = z2s + t2 * (z2e - z2s);
            const double ang1 = atan2(a2.y - a1.y, a2.x - a1.x) * 57.29577951308232;
            const double ang2 = atan2(b2.y - b1.y, b2.x - b1.x) * 57.29577951308232;
            PsCrossing x;
            x.x = point.x;
            x.y = point.y;
            // The edge with the larger depth value passes over. At equal depths the second edge
            // counts as over and the first as under, so the two angles still come from different
            // edges.
            x.over = z2 < z1 ? ang1 : ang2;
            x.under = z1 > z2 ? ang2 : ang1;
            // The sign is that of the turn from the over strand to the under strand: over at 0 and
            // under at 90 degrees gives +1, under at -90 gives -1.
            x.sign = sin((x.under - x.over) * 0.017453292519943295) > 0 ? 1 : -1;
            x.number = number++;
            visit(x, data);
        }
    }
}

// Carries the state through the untyped data pointer of for_each_crossing. With a null array
// crossings are just counted, and index isn't touched.
struct CrossingStore {
    PsFragment* array;
    int64_t* index;
    int64_t count;
};

static void store_crossing(const PsCrossing& c, void* data)
{
    CrossingStore& s = *static_cast<CrossingStore*>(data);
    ++s.count;
    if (!s.array)
        return;
    PsFragment& f = s.array[(*s.index)++];
    f = PsFragment{};
    // All marks share this key, so a sort keeps them in numbering order, and psxpos moves them as
    // a group in front of or behind parts of the knot.
    f.sort_key = 400 * params.psxpos + 400;
    // The position is in view coordinates, unlike the page coordinates stored for quads, so a
    // reader has to apply the page scale and offset itself, as header_box does.
    f.values[0] = c.x;
    f.values[1] = c.y;
    f.values[2] = c.over;
    f.values[3] = c.under;
    f.values[4] = c.sign;
    f.values[5] = c.number;
    f.frag_kind = FRAG_CROSSING;
}

// Called with a null array first to learn how many slots to reserve, then again to fill them; both
// calls return the same count for an unchanged view.
int64_t collect_crossing_marks(PsFragment* array, int64_t* index)
{
    CrossingStore s{array, index, 0};
    for_each_crossing(store_crossing, &s);
    return s.count;
}

// The curve runs from the midpoint of p-q to that of q-r, its inner points pulled towards q by
// bezcpp. The ends are pushed outwards by psfudge so that neighbouring pieces overlap. On one
// axis, p 0, q 2, r 4 with bezcpp 0.5 and psfudge 0.1 give 0.95, 1.5, 2.5, 3.05.
void string_piece_points(const double p[2], const double q[2], const double r[2], double out[8])
{
    const double b = params.bezcpp, f = params.psfudge;
    for (int k = 0; k < 2; ++k) {
        double m1 = (p[k] + q[k]) / 2, m2 = (q[k] + r[k]) / 2;
        double c1 = (1 - b) * m1 + b * q[k], c2 = (1 - b) * m2 + b * q[k];
        out[k] = m1 + f * (m1 - c1);
        out[2 + k] = c1;
        out[4 + k] = c2;
        out[6 + k] = m2 + f * (m2 - c2);
    }
}

// Makes one piece per bead that has both neighbours and returns how many, the same in both passes,
// so the measuring call supplies the array size. With neither array nor scratch, the storing pass
// just counts.
int64_t collect_string_pieces(PsFragment* array, int64_t* index, FILE* scratch)
{
    if (ps_string_kind != 1 && ps_string_kind != 2)
        return 0;
    if (!next_bead || !prev_bead || graph_mode)
        return 0;
    int64_t visited = 0;
    for (int c = 0; c < ncomps; ++c) {
        const Component& k = comps[c];
        int from = k.first, to = k.last;
        // The end beads of an open component lack a neighbour on one side and can't be the middle
        // of a piece; a component of two beads yields none.
        if (!k.closed) {
            ++from;
            --to;
        }
        for (int b = from; b <= to; ++b) {
            ++visited;
            double P[2], Q[2], R[2], zP, zQ, zR;
            ps_page_point(beads[prev_bead[b]], P[0], P[1], zP);
            ps_page_point(beads[b], Q[0], Q[1], zQ);
            ps_page_point(beads[next_bead[b]], R[0], R[1], zR);
            if (!ps_collecting) {
                grow_ps_extent(Q[0], Q[1]);
                continue;
            }
            // Kind 1 sorts by the mean depth of this bead and the next, kind 2 by this bead's
            // depth alone. Beads at depths 1 and 2 give 1000 and 800.
            const double key = ps_string_kind == 1 ? 200 * (zQ + zR) + 400 : 400 * zQ + 400;
            if (array) {
                PsFragment& f = array[(*index)++];
                f = PsFragment{};
                f.sort_key = key;
                // The three bead positions are stored, not the finished curve; a reader runs
                // string_piece_points on them, as header_box does.
                f.values[0] = P[0];
                f.values[1] = P[1];
                f.values[2] = Q[0];
                f.values[3] = Q[1];
                f.values[4] = R[0];
                f.values[5] = R[1];
                f.frag_kind = c;
            } else if (scratch) {
                // Scratch lines carry the finished piece, so both methods draw alike.
                double pts[8];
                string_piece_points(P, Q, R, pts);
                if (ps_string_kind == 1)
                    fprintf(scratch, "%f %f %f %f %f %f %f %f %f %d\n", key, pts[0], pts[1], pts[2],
                            pts[3], pts[4], pts[5], pts[6], pts[7], c);
                else
                    fprintf(scratch, "%f %f %f %f %f %f %f 0 0 %d\n", key, pts[0], pts[1], pts[2],
                            pts[3], pts[4], pts[5], c);
            }
        }
    }
    return visited;
}

// ---- the header's box: every mark the file paints ----

struct PaintBox {
    // Starts inverted so that the first add sets all four sides. If nothing is added it stays
    // inverted, which header_box recognises and ignores.
    double llx = 1e300, lly = 1e300, urx = -1e300, ury = -1e300;
    void add(double x, double y, double pad)
    {
        llx = std::min(llx, x - pad);
        lly = std::min(lly, y - pad);
        urx = std::max(urx, x + pad);
        ury = std::max(ury, y + pad);
    }
};

// Half the widest stroke a fragment's outline or string border paints.
static double stroke_pad(int mode)
{
    if (ps_string_mode(mode)) {
        // With scale 10, cyl_rad 2 and pserase 1.5 the widest stroke is 15 and the pad 8,
        // including half a point to spare.
        double thin = ps_scale * params.cyl_rad / 2;
        double widest = thin * std::max(1.0, params.pserase);
        // When components have their own radii, the thickest one decides, and psterase can widen
        // it further.
        if (multi_valued_cylinders)
            for (int c = 0; c < ncomps; ++c)
                widest = std::max(widest, ps_scale * comps[c].radius / 2 *
                                              std::max({1.0, params.pserase, params.psterase}));
        return widest / 2 + 0.5;
    }
    // A mitred corner can reach ten times half the line width from its point: a width of 0.5 gives
    // a pad of 3.
    if ((mode >= 1 && mode <= 4) || mode == 13 || mode >= 100)  // mitred outlines: limit 10
        return 10 * std::max(0.0, params.pslinewidth) / 2 + 0.5;
    return 0.5;
}

// Joins the nominal box with the marks actually stored. It needs update_bounding_box to have run
// and the fragments still in memory; their order doesn't matter.
static void header_box(int box[4], int mode, bool knot_drawn)
{
    PaintBox p;
    if (knot_drawn) {
        const double pad = stroke_pad(mode);
        for (int64_t i = 0; i < ps_fragment_count; ++i) {
            const PsFragment& f = ps_fragments[i];
            if (f.frag_kind == FRAG_CROSSING) {
                double x = ps_page_x + (f.values[0] - ps_centre_x) * ps_scale;
                double y = ps_page_y + (f.values[1] - ps_centre_y) * ps_scale;
                p.add(x, y, 12);  // the mark prologue's bar and foot
                continue;
            }
            if (f.frag_kind < 0)
                continue;
            const double* v = f.values;
            if (ps_string_mode(mode)) {
                double pts[8];
                string_piece_points(v, v + 2, v + 4, pts);
                int n = ps_string_kind == 2 ? 3 : 4;
                for (int k = 0; k < n; ++k)
                    p.add(pts[2 * k], pts[2 * k + 1], pad);
                // A piece of kind 2 has no stored end point, so it is rebuilt here. With bezcpp
                // 2/3 and no psfudge it falls on the second midpoint: points 1.5, 2.5, 3.5 give
                // 1.5 + 3 * 1 = 4.5.
                if (ps_string_kind == 2)  // the end the three-point prologue reconstructs
                    p.add(pts[0] + 3 * (pts[4] - pts[2]), pts[1] + 3 * (pts[5] - pts[3]), pad);
            } else {
                for (int k = 0; k < 4; ++k)
                    p.add(v[2 * k], v[2 * k + 1], pad);
                // The corner opposite C0, as C1 + C3 - C0: (0, 0), (10, 0) and (0, 8) give (10,
                // 8), which may lie outside the quad itself.
                if (mode == 30)  // the texture's parallelogram at C0
                    p.add(v[2] + v[6] - v[0], v[3] + v[7] - v[1], pad);
            }
        }
    }
    if (ps_title_flag && link_name && link_name[0]) {
        // The real width is known only to the PostScript interpreter, so a full font size per
        // character is allowed: ten characters at size 12 reach 60 points either side of the
        // centre.
        const double size = params.psfscale;
        const double half_width = 0.5 * size * (double)strlen(link_name);
        const double cx = (ps_llx + ps_urx) / 2;
        // write_title puts the baseline one font size below the box; the extra 0.3 leaves room for
        // descenders.
        p.add(cx - half_width, ps_lly - 1.3 * size, 0);
        p.add(cx + half_width, ps_lly, 0);
    }
    double deco[4] = {p.llx, p.lly, p.urx, p.ury};
    PsPageMap map{};
    // The same mapping the fragments use, rewritten as page = scale * view + offset.
    map.scale = ps_scale;
    map.xoff = ps_page_x - ps_centre_x * ps_scale;
    map.yoff = ps_page_y - ps_centre_y * ps_scale;
    Vector high, low, centre;
    knot_bounds_and_centre(high, low, centre, &map.linkrad);
    map.cofm_x = centre.x;
    map.cofm_y = centre.y;
    map.hires[0] = ps_llx;
    map.hires[1] = ps_lly;
    map.hires[2] = ps_urx;
    map.hires[3] = ps_ury;
    ps_decorations_extent(deco, map);
    box[0] = round_to_int(ps_llx);
    box[1] = round_to_int(ps_lly);
    box[2] = round_to_int(ps_urx);
    box[3] = round_to_int(ps_ury);
    // The box can only grow from the nominal one, and rounding goes outwards so that no fraction
    // of a mark is cut: 99.2 on the left becomes 99, 300.1 on the right 301.
    if (deco[0] <= deco[2] && deco[1] <= deco[3]) {
        box[0] = std::min(box[0], (int)floor(deco[0]));
        box[1] = std::min(box[1], (int)floor(deco[1]));
        box[2] = std::max(box[2], (int)ceil(deco[2]));
        box[3] = std::max(box[3], (int)ceil(deco[3]));
    }
}

// ---- the fragment-array method ----

static void write_title(FILE* f)
{
    if (!ps_title_flag || !link_name || !link_name[0])
        return;
    fprintf(f, "\ngsave 0 setgray\n%s findfont %f scalefont setfont\n", ps_font, params.psfscale);
    fprintf(f, "%f %f moveto (", (ps_llx + ps_urx) / 2, ps_lly);
    write_ps_string(f, link_name);
    // The interpreter measures the string itself: half its width to the left and one font size
    // down, then the copy left by dup is shown.
    fprintf(f, ") dup\nstringwidth pop -2 div %f -1 mul rmoveto show\n", params.psfscale);
    fprintf(f, "grestore\n\n");
}

void knot_name_messages()
{
    // The label belonged to a removed option: its numbers are shown, nothing is written.
    if (!knot_name_label)
        return;
    print_message("\n");
    if (params.nmsp)
        print_message("                %d\n", params.nmsp);
    print_message("Writing knot %3d\n", params.nmnum);
    print_message("                %d\n\n", params.nmsb);
    print_error("!option has been removed");
}

// Writes the whole page in painting order, later marks covering earlier ones. The box is computed
// first because the header written by write_ps_definitions contains it.
static void write_array_file(FILE* f, const char* file, const char* word2, const char* text,
                             bool surface)
{
    const int mode = params.psmode;
    const bool knot_drawn = (ps_fancy.draw & FANCY_KNOT) != 0;
    int box[4];
    header_box(box, mode, knot_drawn);
    write_ps_definitions(file, word2, text, f, box[0], box[1], box[2], box[3]);
    write_ps_bbox_block(f);
    write_ps_conversion_block(f);
    fprintf(f, "%% new method\n");
    if (params.psxing == 2)
        copy_file_to_stream(folders[RESOURCE_FOLDER], "ps/mark-conway-L.pro", f);
    else if (params.psxing == 1)
        fprintf(f, "%% Change the following definition if you want to draw the crossings.\n\n"
                   "/crossing {pop pop pop pop pop} def\n\n");
    knot_name_messages();
    fprintf(f, "%% End definitions\n\n");
    if (params.pszinfo)
        fprintf(f, "\n%% End mergeinclude\n\n");
    fprintf(f, "\n\ngsave\n\n");
    fprintf(f, "%% Begin data\n\n");
    // Clipping in PostScript affects just what is painted afterwards, so these lists precede the
    // background and the knot.
    write_clip_list(f, PS_CLIP);
    write_clip_list(f, PS_EOCLIP);
    if (ps_fancy.draw != FANCY_KNOT)
        write_background(f);
    if (ps_tholders.output)
        write_tholder_fills(f);
    if (knot_drawn) {
        if (surface)
            write_quad_data(f);
        else
            write_string_data(f, &ps_fragment_count);
    }
    // Written after the knot so that fragments can't paint over the title.
    write_title(f);
    if (ps_tholders.output)
        write_tholder_outlines(f);
    write_clip_list(f, PS_FRAME);
    fprintf(f, "%% End data\n");
    // badEPSF leaves showpage in the file as a comment, so the page isn't emitted.
    fprintf(f, params.badEPSF ? "\n%% showpage\n\n" : "\nshowpage\n\n");
    fprintf(f, "\ngrestore\n\n");
}

// Static because the stream uses it until it is closed, long after setvbuf returns. It serves one
// open output at a time.
static char ps_output_buffer[1 << 20];

// Draws the view twice: once to measure and count, once to store fragments in page coordinates,
// which are then sorted and written. The view and the options must stay the same between the
// passes.
static void fragment_array_method(const char* file, const char* word2, const char* text)
{
    comparison_count = 0;
    ps_fragment_index = ps_fragment_count = 0;
    FILE* f = nullptr;
    if (!open_in_path(file, "w", &f))
        return;
    // setvbuf has to come before the first write to the stream.
    setvbuf(f, ps_output_buffer, _IOFBF, sizeof ps_output_buffer);
    ps_quads_seen = 0;
    const int mode = params.psmode;
    const bool surface = !ps_string_mode(mode);
    classify_psmode(mode);
    reset_ps_extent();
    build_ps_axes(true);

    ExportWriterScope writer(nullptr);
    ps_collecting = 0;
    print_message("finding scale factors -- ");
    int64_t pieces;
    if (surface) {
        fix_twist_for_export(0);
        writer.select("postscript");
        display_scene();
        pieces = ps_quads_seen;
    } else {
        pieces = collect_string_pieces(nullptr, nullptr);
    }
    print_message("done  ");

    // Common exit for failures after the file is open: it releases the array, resets the counters
    // and closes the stream.
    auto abandon = [&]() {
        ps_collecting = 0;
        free_ps_fragments();
        ps_fragment_count = ps_fragment_index = 0;
        close_file(f);
    };
    int phantom = apply_phantom_extent(false);
    if (phantom < 0)
        return abandon();
    // A phantom extent is used exactly as given, without a margin, so that pictures made with the
    // same one share their scale.
    if (phantom == 0)
        grow_ps_extent_margin(mode >= 40 && mode <= 49 ? params.cyl_rad : params.psmargin);
    // Must fall between the passes: it needs the measured extent, and the storing pass needs its
    // scale.
    if (!set_ps_page_geometry(false))
        return abandon();

    // The 21 extra slots are for the depth markers from -10 to 10 stored below.
    int64_t total = pieces + 21;
    if (params.psxing)
        total += collect_crossing_marks(nullptr, nullptr);
    if (!allocate_ps_fragments(total))
        return abandon();
    print_message("writing raw data -- ");
    ps_collecting = 1;
    for (int d = -10; d <= 10; ++d) {
        PsFragment& m = ps_fragments[ps_fragment_index++];
        // The key of a fragment at mean depth d, so after sorting a marker sits between what lies
        // behind and in front of that depth: -10 gives -3600 and 10 gives 4400.
        m.sort_key = 400.0 * d + 400;
        m.values[0] = d;
        m.frag_kind = FRAG_DEPTH_MARKER;
    }
    if (params.psxing)
        collect_crossing_marks(ps_fragments, &ps_fragment_index);
    if (surface) {
        ps_quads_seen = 0;
        display_scene();
    } else {
        collect_string_pieces(ps_fragments, &ps_fragment_index);
    }
    // A slot left empty or a fragment too many means the passes disagreed; the array would then be
    // incomplete, so nothing of it is written.
    if (ps_fragment_index != ps_fragment_count) {
        fprintf(stderr, "\n *** number of fragments different from maximum index: %lld %lld %lld\n\n",
                (long long)ps_fragment_index, (long long)ps_fragment_count,
                (long long)(ps_fragment_index - ps_fragment_count));
        return abandon();
    }
    ps_collecting = 0;
    print_message("done  ");
    if (params.pssort) {
        print_message("sorting -- ");
        sort_fragments();
    } else {
        print_message("\n*** NOT sorting *** -- ");
    }
    print_message("done.\nwriting PostScript ");
    // header_box and write_title read the box set here, so this precedes the writing.
    update_bounding_box();
    write_array_file(f, file, word2, text, surface);
    print_message("Done.\n");
    close_file(f);
    free_ps_fragments();
    print_message("PostScript written to file `%s'.\n", file);
}

// The empty word is ruled out first, so that leaving out WORD2 doesn't select broken drawing.
static bool names_broken(const char* word2)
{
    return word2 && word2[0] && is_abbrev(word2, "broken");
}

// Chooses among three writers: balls and sticks when cylinders or beads are drawn, the
// scratch-file method for cases listed below, and the fragment array for the rest. With argc of 2
// or more, word2 must not be null.
void psout(const char* file, const char* word2, const char* text, int argc)
{
    char name[PS_NAME_SIZE];
    snprintf(name, sizeof name, "%s", argc >= 1 && file && file[0] ? file : "psout");
    if (knot_drawing_mode & (DRAW_CYLINDERS | DRAW_BEADS)) {
        // Here the second word is read as a number; text that isn't one counts as 0.
        write_balls_and_sticks(name, argc, argc >= 2 ? atof(word2) : 0.0);
        return;
    }
    const int mode = params.psmode;
    const bool images = mode == 0 || mode == 5 || mode == 10 || mode == 11 || mode == 30;
    if (images && (params.psM < 1 || params.psN < 1)) {
        print_error("!psM and psN must be at least 1");
        return;
    }
    if (names_broken(word2) || broken_drawing || knot_drawing_mode == DRAW_FOUR_D ||
        (special_mode & 0x20000) || params.psclusters || params.psold) {
        print_message("reverting to old method for PostScript output\n");
        psout_scratch_method(name, word2, text, argc);
        return;
    }
    // The suffix is added after the other two writers have branched off, so they receive the name
    // as typed.
    add_suffix(ps_extension, name, sizeof name);
    fragment_array_method(name, word2 ? word2 : "", text ? text : "");
}

// psout [FILE [WORD2 [TEXT]]]
void cmd_psout(CommandWords& w)
{
    // Missing words become empty strings; the count is passed along so that psout can tell how
    // many were given.
    std::string file = w.count >= 1 ? w.words[1] : "";
    std::string word2 = w.count >= 2 ? w.words[2] : "";
    std::string text = w.count >= 3 ? w.words[3] : "";
    psout(file.c_str(), word2.c_str(), text.c_str(), w.count);
}
