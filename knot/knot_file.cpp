// The sectioned binary knot file: the header, the section loop with its
// readers, the writer sequence with its writers, and the store that keeps
// the sections of subsystems not built yet.
#include "knot/knot_file.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <utility>
#include <vector>

#include "knot/arena.h"
#include "knot/drawing_styles.h"
#include "knot/fields.h"
#include "knot/view_matrix.h"
#include "runtime/aliases.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/strings.h"

// Moves the link between a binary stream of four-letter tagged sections and the global state:
// components, beads, clusters, view, name and metadata. read_knot_file_sections runs one reader
// per tag until endf; a reader returns 1 to go on or 0 to fail the load, which empties the link.
// The location readers append beads at nbeads to the component that the latest comp tag opened, so
// comp has to come first. Payloads with no subsystem hooked in are kept as raw bytes, and
// write_sections puts them back. The stream must already stand at the first tag, where
// recognise_knot_file leaves it.
static int64_t system_seconds()
{
    return (int64_t)time(nullptr);
}

// The value write_FRAC_section saves; q == 0 means there is no fraction and no section is written.
// handle_FRAC_section does not set it but reports what it read through the extras.
RationalFraction rational_fraction;
int32_t loaded_date = 0;
// Called by write_sections only when params.svdate is set. A replacement that returns a fixed
// value makes the Date section the same on every save.
int64_t (*knot_file_clock)() = system_seconds;
// Receives the text of a COMM section in a writable buffer on the reader's stack, so it must not
// keep the pointer after it returns. Its result is ignored.
int (*knot_file_command_runner)(char* line) = execute_command_line;
// Set by the Iter section only. The writer saves params.iteration, so a caller that wants the
// count to continue has to copy this value over.
int loaded_iteration = 0;

// Until start-up sets the lattice's own, a CUBE section fails the load or the save.
static int no_CUBE_reader(FILE*)
{
    print_error("!CUBE sections are not available in this build");
    // Nothing of the section has been consumed and its size is not known here, so the loop could
    // not find the next tag; 0 ends the load.
    return 0;
}

static int no_CUBE_writer(FILE*, int)
{
    print_error("!CUBE sections are not available in this build");
    // The 0 passes through write_location_section and ends write_sections, by which time the
    // header and the earlier sections are already in the file.
    return 0;
}

static void no_snap() {}

int (*handle_CUBE_section_hook)(FILE* file) = no_CUBE_reader;
int (*write_CUBE_section_hook)(FILE* file, int c) = no_CUBE_writer;
void (*snap_to_lattice_hook)() = no_snap;

static constexpr char header_text[] = "Quorvane 1.0";  // what the reader compares
// Twelve compared characters, two spaces, a form feed and a newline make the 16 bytes of
// HEADER_WRITTEN; the terminating NUL is not written. The reader looks for the form feed and then
// drops one byte, so both must stay at the end.
static constexpr char header_bytes[] = "Quorvane 1.0  \f\n";
static constexpr int HEADER_COMPARED = 12;
static constexpr int HEADER_WRITTEN = 16;

// Bounds on what a file may claim, checked before anything is allocated.
static constexpr long long UNKNOWN_SECTION_LIMIT = 1000000;
static constexpr long long NAME_LIMIT = 1000000;
// Enforced by read_kept_payload. It leaves room for the largest worm: 1000000 segments give a
// length of 16000004, plus 8 is 16000012, below 16777216. Raising WORM_SEGMENT_LIMIT may need this
// raised too.
static constexpr long long KEPT_PAYLOAD_LIMIT = 1 << 24;
// Also sizes the stack buffer in handle_COMM_section, which has one byte more for the terminator.
static constexpr int COMM_LIMIT = 180;
// Compared as unsigned, so a negative count turns into a huge one and is refused by the same test.
static constexpr uint32_t CLUSTER_COUNT_LIMIT = 1000000;
static constexpr int MAX_CLUSTER_ID = 127;  // a mark is one signed byte
static constexpr int IDEN_BEAD_LIMIT = 64000;  // bead numbers are 16-bit
static constexpr int VIEW_LENGTH = 128;
static constexpr long long WORM_SEGMENT_LIMIT = 1000000;
// Must stay at or below 65535, since each quantised coordinate is written as an unsigned 16-bit
// number.
static constexpr int LOCS_STEPS = 64000;
// Tied to the factor 0.008 in write_LOCC_section: 1 / 0.008 = 125, so the largest step of a
// component becomes 125. It must also stay within a signed byte, at most 127.
static constexpr int LOCC_STEPS = 125;
// Inside the signed 16-bit range, so a p or q that passes the test survives the short form with
// its sign.
static constexpr int FRAC_SHORT_LIMIT = 32000;

// The bead count before the load: tangle holders of a combining load name
// beads after it.
static int load_bead_offset = 0;

// ---- messages shared with the readers of other modules ----

int knot_file_short_read()
{
    // Returns 0 so that a reader can report and fail in one statement.
    print_error("!end of data before end of file");
    return 0;
}

int knot_file_bad_value(const char* what, const char* tag, long long value)
{
    print_error("!bad %s (%lld) in %s section", what, value, tag);
    return 0;
}

int knot_file_has_component(const char* tag)
{
    // Guards last_component, which would index comps at -1 if a section that sets a component's
    // fields came before the first comp tag.
    if (ncomps > 0)
        return 1;
    print_error("!%s section before any component", tag);
    return 0;
}

static bool is_upper(int c)
{
    return c >= 'A' && c <= 'Z';
}

// Reads length bytes into out, growing it only as the bytes arrive, so that
// a false length costs no more memory than the file holds.
static bool read_payload(FILE* file, long long length, std::vector<unsigned char>& out)
{
    constexpr long long chunk = 65536;
    out.clear();
    // A length of 100000 is read as 65536 and then 34464 bytes. A length of zero leaves out empty
    // and succeeds, and so would a negative one, so callers check the sign first.
    while ((long long)out.size() < length) {
        long long left = length - (long long)out.size();
        size_t want = (size_t)(left < chunk ? left : chunk);
        size_t at = out.size();
        out.resize(at + want);
        size_t got = fread(out.data() + at, 1, want, file);
        if (got < want) {
            // Cut back to the bytes that arrived, so out never ends in padding that was not in the
            // file.
            out.resize(at + got);
            return false;
        }
    }
    return true;
}

static uint32_t be32_at(const unsigned char* p)
{
    // Each byte is widened before it is shifted; a first byte of 0x80 or more shifted by 24 as an
    // int would run into the sign bit.
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

static void put_be32(unsigned char* p, uint32_t v)
{
    p[0] = (unsigned char)(v >> 24);
    p[1] = (unsigned char)(v >> 16);
    p[2] = (unsigned char)(v >> 8);
    p[3] = (unsigned char)v;
}

static uint32_t code_of(const char* four)
{
    // Gives a four-letter code the value read_be32 yields for the same bytes in a file: "grid" is
    // 0x67726964. The argument needs four readable characters.
    return be32_at(reinterpret_cast<const unsigned char*>(four));
}

// ---- the kept sections ----

namespace {

// One section held as bytes. The payload leaves out the tag and the length field but keeps all
// that follows, such as a worm's version or a Celtic code, so it can be written back unchanged.
// component is -1 for sections that belong to the whole link.
struct KeptRecord {
    char tag[5];
    int component;
    // Position among the records with the same tag, from 0. It stays right because
    // forget_kept_sections removes all records of a tag together, never one from the middle.
    int order;
    std::vector<unsigned char> payload;
};

}  // namespace

static std::vector<KeptRecord> kept;
// Held apart from the raw records because holders name beads, and those numbers have to follow
// deletions and renumbering.
static std::vector<KeptHolder> holders;

static bool same_tag(const char* a, const char* b)
{
    // Compares exactly four bytes, so neither side needs a terminator but both need four readable
    // bytes.
    return memcmp(a, b, 4) == 0;
}

int kept_section_count(const char* tag)
{
    int n = 0;
    for (const KeptRecord& r : kept)
        n += same_tag(r.tag, tag);
    return n;
}

bool kept_section(const char* tag, int index, KeptSection* out)
{
    // index is counted down only on records whose tag matches, since && skips the decrement for
    // the others; index 2 therefore finds the third match. A negative index finds nothing.
    for (const KeptRecord& r : kept)
        if (same_tag(r.tag, tag) && index-- == 0) {
            memcpy(out->tag, r.tag, sizeof out->tag);
            out->component = r.component;
            out->order = r.order;
            out->length = (int)r.payload.size();
            // Borrowed from the record: the pointer is good only while that record stays in the
            // store, and a load or forget_kept_sections can remove it.
            out->payload = r.payload.data();
            return true;
        }
    return false;
}

int kept_holder_count()
{
    return (int)holders.size();
}

const KeptHolder* kept_holders()
{
    // To be used with kept_holder_count; with no holders the pointer must not be dereferenced.
    return holders.data();
}

void kept_holders_bead_deleted(int b)
{
    // Beads after b move down one place. With b = 5, a holder at 7 goes to 6, while one at 5 keeps
    // its number and so names the bead that followed the deleted one.
    for (KeptHolder& h : holders)
        for (int32_t& bead : h.bead)
            if (bead > b)
                bead--;
}

void kept_holders_renumber(const int* new_numbers, int count)
{
    // new_numbers is indexed by the old bead number. Each number is looked up once, so a swap such
    // as 3 to 8 and 8 to 3 comes out right; numbers outside 0..count - 1 stay as they are.
    for (KeptHolder& h : holders)
        for (int32_t& bead : h.bead)
            if (bead >= 0 && bead < count)
                bead = new_numbers[bead];
}

void set_kept_holders(const KeptHolder* list, int count)
{
    // list must not point into the store's own array, as kept_holders returns it, because assign
    // may not read from the vector it is replacing. A count of 0 clears the holders.
    holders.assign(list, list + count);
}

// Taken after begin_kept_load, so it is 0 for a load into an empty link. In a combining load,
// holders from this index on came from the file.
static int holders_before_load = 0;
void (*kept_holders_loaded_hook)(int holders_before) = nullptr;

int kept_holders_before_load()
{
    return holders_before_load;
}

void forget_kept_sections(const char* tag)
{
    // THOL data lives in holders and not among the records, so it needs its own branch; a null tag
    // clears both stores.
    if (!tag || same_tag(tag, "THOL"))
        holders.clear();
    std::erase_if(kept, [tag](const KeptRecord& r) { return !tag || same_tag(r.tag, tag); });
}

// Appends a record of tag; one_only replaces any earlier one (the state a
// section sets rather than adds to).
static void keep_section(const char* tag, int component, std::vector<unsigned char>&& payload,
                         bool one_only)
{
    // The old records must go before the order is counted below, so that the replacement gets
    // order 0.
    if (one_only)
        forget_kept_sections(tag);
    KeptRecord r;
    memcpy(r.tag, tag, 4);
    r.tag[4] = '\0';
    r.component = component;
    r.order = kept_section_count(tag);
    r.payload = std::move(payload);
    kept.push_back(std::move(r));
}

void (*triads_load_begin_hook)() = nullptr;
int (*handle_TRIA_section_hook)(FILE* file, int length) = nullptr;
int (*handle_ATGC_section_hook)(FILE* file, int length) = nullptr;
void (*write_TRIA_section_hook)(FILE* file, int c) = nullptr;
void (*write_ATGC_section_hook)(FILE* file, int c) = nullptr;

// Every load brings its own worms, triads and sequences; a load into an
// empty link starts without the old link's holders, looping state and grid.
static void begin_kept_load(bool into_empty_link)
{
    forget_kept_sections("WORM");
    if (worm_free_all_hook)
        worm_free_all_hook();
    forget_kept_sections("TRIA");
    forget_kept_sections("ATGC");
    if (triads_load_begin_hook)
        triads_load_begin_hook();
    // A combining load keeps these. The present beads keep their numbers and the file's beads come
    // after them, so the old holders still name the right beads.
    if (into_empty_link) {
        forget_kept_sections("THOL");
        forget_kept_sections("DNAL");
        forget_kept_sections("CELT");
    }
}

// The payload that follows a length field already read and checked.
static int read_kept_payload(FILE* file, long long length, std::vector<unsigned char>& payload)
{
    // Returns 0 both for a refused length and for a short read and prints nothing; any message is
    // left to the caller.
    if (length < 0 || length > KEPT_PAYLOAD_LIMIT)
        return 0;
    return read_payload(file, length, payload) ? 1 : 0;
}

// ---- recognising ----

KnotFileKind recognise_knot_file(FILE* file, const char* name)
{
    char start[HEADER_COMPARED];
    if (fread(start, 1, 4, file) == 4) {
        bool steps = true;
        // All four bytes must be step letters, as in "NNEU". The test against NUL is needed
        // because strchr also finds the terminator of its string, so a zero byte would count as a
        // letter.
        for (int k = 0; k < 4; ++k)
            steps = steps && strchr("DENSUW", start[k]) && start[k] != '\0';
        if (steps) {
            rewind(file);
            return KnotFileKind::lattice_steps;
        }
    }
    // The steps test consumed up to four bytes, so the header is read from the start again. The
    // stream must be seekable. A file shorter than 12 bytes ends as unreadable, even if it holds
    // text.
    rewind(file);
    if (fread(start, 1, HEADER_COMPARED, file) != HEADER_COMPARED) {
        print_error("!error reading file header from `%s'", name);
        return KnotFileKind::unreadable;
    }
    if (memcmp(start, header_text, HEADER_COMPARED) != 0) {
        // The text reader gets the file from its first byte, including what was compared here.
        rewind(file);
        return KnotFileKind::text;
    }
    // Up to the form feed and one byte more; a file without one is left at
    // its end, where the first tag read fails the load.
    int c;
    while ((c = fgetc(file)) != EOF && c != '\f')
        ;
    if (c == '\f')
        fgetc(file);
    return KnotFileKind::knot_file;
}

// ---- component sections ----

int start_component_section(FILE*)
{
    // Stops one short of the array: with maxcomps at 10, at most 9 components are opened.
    if (ncomps >= maxcomps - 1) {
        print_error("!Too many components.");
        return 0;
    }
    Component& c = comps[ncomps];
    c.first = nbeads;
    // Marks the component empty until a location section closes. bead_count then finds last -
    // first + 1 at or below 0 and answers 0, whatever first is.
    c.last = -1;
    // Closed unless an Attr section says otherwise.
    c.closed = 1;
    c.flags = 0;
    ncomps += 1;
    params.locdirty = 1;
    return 1;
}

static Component& last_component()
{
    return comps[ncomps - 1];
}

int handle_Attr_section(FILE* file)
{
    if (!knot_file_has_component("Attr"))
        return 0;
    int32_t value;
    if (!read_be32(&value, file))
        return knot_file_short_read();
    // Only the lowest bit is used; the other 31 are ignored and not kept for the next save.
    last_component().closed = value & 1;
    return 1;
}

int handle_Mcyl_section(FILE* file)
{
    if (!knot_file_has_component("Mcyl"))
        return 0;
    double radius;
    if (!read_be_float_to_double(&radius, file))
        return knot_file_short_read();
    last_component().radius = radius;
    return 1;
}

int handle_Twst_section(FILE* file, KnotFileExtras* extras)
{
    if (ncomps < 1) {
        print_error("!Bad value for number of components in  handle_Twst_section ().\n");
        return 0;
    }
    double twist;
    if (!read_be_float_to_double(&twist, file))
        return knot_file_short_read();
    last_component().twist = twist;
    extras->had_twists = true;
    return 1;
}

int handle_COLR_section(FILE* file)
{
    if (!knot_file_has_component("COLR"))
        return 0;
    int32_t length;
    if (!read_be32(&length, file))
        return knot_file_short_read();
    if (length != 12) {
        print_error("!COLR section wrong size");
        return 0;
    }
    // Read into a local array first, so a short read leaves the component's colour as it was.
    double rgb[3];
    for (double& v : rgb)
        if (!read_be_float_to_double(&v, file))
            return knot_file_short_read();
    memcpy(last_component().colour, rgb, sizeof rgb);
    // Mode 4 makes the loaded colours take effect for the current drawing style. It is also what
    // write_sections tests before saving COLR sections.
    if (knot_drawing_mode & DRAW_SMOOTH_TUBES)
        params.scmode = 4;
    if (knot_drawing_mode & DRAW_CYLINDERS)
        params.ccmode = 4;
    return 1;
}

// ---- location sections ----

// The bead count of a location section from its length: the payload is
// fixed bytes plus per_bead bytes a bead, less a bead's share when the
// first bead is held in the fixed part. -1 after the message when the
// length fits no count or the beads do not fit the arena.
static long long location_bead_count(const char* tag, int32_t length, int fixed, int per_bead,
                                     int min_beads)
{
    // Done in 64 bits so that a negative length cannot wrap. Worked cases: LOCS with length 28 has
    // (28 - 16) / 6 = 2 beads; LOCC with length 30 has (30 - 21) / 3 = 3.
    long long rest = (long long)length - fixed;
    if (rest < (long long)min_beads * per_bead || rest % per_bead != 0) {
        knot_file_bad_value("length", tag, length);
        return -1;
    }
    long long n = rest / per_bead;
    // The comparison with >= keeps one slot of the arena beyond the last bead free. It must pass
    // before the readers store at beads[nbeads + i], as they do no check of their own.
    if (nbeads + n >= maxbeads) {
        print_error("!too many beads (%lld)", nbeads + n);
        return -1;
    }
    return n;
}

// Opens a location section: the component check, its length and the
// count; -1 when the section fails.
static long long open_location_section(FILE* file, const char* tag, int fixed, int per_bead,
                                       int min_beads)
{
    if (!knot_file_has_component(tag))
        return -1;
    int32_t length;
    if (!read_be32(&length, file)) {
        knot_file_short_read();
        return -1;
    }
    return location_bead_count(tag, length, fixed, per_bead, min_beads);
}

// The n beads written from nbeads on join the current component.
static int close_location_section(long long n)
{
    // The count moves only after the whole section has been read, so a short read leaves its
    // partial beads outside the link. first is untouched: a second location section in the same
    // component extends it.
    nbeads += (int)n;
    last_component().last = nbeads - 1;
    relink_component(ncomps - 1);
    return 1;
}

int handle_LOCF_section(FILE* file)
{
    long long n = open_location_section(file, "LOCF", 0, 12, 0);
    if (n < 0)
        return 0;
    for (long long i = 0; i < n; ++i)
        if (!read_be_vector(&beads[nbeads + i], file))
            return knot_file_short_read();
    return close_location_section(n);
}

int handle_LOCD_section(FILE* file)
{
    long long n = open_location_section(file, "LOCD", 0, 24, 0);
    if (n < 0)
        return 0;
    for (long long i = 0; i < n; ++i)
        if (!read_be_double3(&beads[nbeads + i], file))
            return knot_file_short_read();
    return close_location_section(n);
}

int handle_LOCI_section(FILE* file)
{
    long long n = open_location_section(file, "LOCI", 0, 12, 0);
    if (n < 0)
        return 0;
    for (long long i = 0; i < n; ++i) {
        int32_t x, y, z;
        if (!read_be32(&x, file) || !read_be32(&y, file) || !read_be32(&z, file))
            return knot_file_short_read();
        // A 32-bit integer fits a double exactly, so integer coordinates load without rounding.
        beads[nbeads + i] = Vector{(double)x, (double)y, (double)z};
    }
    return close_location_section(n);
}

int handle_LOCS_section(FILE* file)
{
    long long n = open_location_section(file, "LOCS", 16, 6, 0);
    if (n < 0)
        return 0;
    double s;
    Vector o;
    if (!read_be_float_to_double(&s, file) || !read_be_vector(&o, file))
        return knot_file_short_read();
    for (long long i = 0; i < n; ++i) {
        uint16_t uvw[3];
        if (!read_be16_triple(uvw, file))
            return knot_file_short_read();
        // With s = 0.5 and o.x = -3, a stored 10 becomes 10 * 0.5 - 3 = 2. One scale serves all
        // three axes.
        beads[nbeads + i] = Vector{uvw[0] * s + o.x, uvw[1] * s + o.y, uvw[2] * s + o.z};
    }
    return close_location_section(n);
}

// Length 3n + 21: 24 bytes of scale and first bead, 3 for each later bead.
int handle_LOCC_section(FILE* file)
{
    long long n = open_location_section(file, "LOCC", 21, 3, 1);
    if (n < 0)
        return 0;
    Vector scale, p;
    if (!read_be_vector(&scale, file) || !read_be_vector(&p, file))
        return knot_file_short_read();
    beads[nbeads] = p;
    for (long long i = 1; i < n; ++i) {
        int step[3];
        for (int& d : step) {
            int c = fgetc(file);
            if (c == EOF)
                return knot_file_short_read();
            // The byte is reinterpreted as signed: 255 becomes -1 and 131 becomes -125.
            d = (int8_t)(uint8_t)c;
        }
        // Each step adds to the position rebuilt so far, not to the first bead, so bytes must be
        // applied in file order and the rounding of earlier steps carries into later beads.
        p.x += step[0] * scale.x;
        p.y += step[1] * scale.y;
        p.z += step[2] * scale.z;
        beads[nbeads + i] = p;
    }
    return close_location_section(n);
}

// ---- whole-link sections ----

int handle_COMM_section(FILE* file)
{
    int32_t length;
    if (!read_be32(&length, file))
        return knot_file_short_read();
    // Both length tests come before the read, because text holds only COMM_LIMIT characters and a
    // terminator. A length of 0 is accepted and runs an empty command.
    if (length > COMM_LIMIT) {
        print_error("!Command line too long in COMM section.");
        return 0;
    }
    if (length < 0)
        return knot_file_bad_value("length", "COMM", length);
    char text[COMM_LIMIT + 1];
    if (fread(text, 1, (size_t)length, file) != (size_t)length) {
        print_error("!Read error.");
        return 0;
    }
    text[length] = '\0';
    // Saved rather than reset to 0 afterwards, so that a command which itself loads a knot file
    // leaves the outer section's flags in place.
    int saved_secure = secure_mode, saved_section = comm_section;
    int saved_ended = comm_section_ended;
    secure_mode = 1;
    comm_section = 1;
    comm_section_ended = 0;
    knot_file_command_runner(text);
    secure_mode = saved_secure;
    comm_section = saved_section;
    comm_section_ended = saved_ended;
    // The section succeeds whatever the command did; only an unreadable section fails the load.
    return 1;
}

int handle_NAME_section(FILE* file)
{
    int32_t length;
    if (!read_be32(&length, file))
        return knot_file_short_read();
    if (length < 0 || length > NAME_LIMIT)
        return knot_file_bad_value("length", "NAME", length);
    std::vector<unsigned char> text;
    if (!read_payload(file, length, text))
        return knot_file_short_read();
    // The file stores the name without a terminator, and set_string is given a C string.
    text.push_back('\0');
    set_string(&link_name, reinterpret_cast<const char*>(text.data()));
    return 1;
}

int handle_VIEW_section(FILE* file)
{
    int32_t length;
    if (!read_be32(&length, file))
        return knot_file_short_read();
    if (length != VIEW_LENGTH)
        return knot_file_bad_value("length", "VIEW", length);
    // These are 16 little-endian doubles, unlike the big-endian numbers elsewhere in the file.
    // They go through a local array so that a short read does not leave view_matrix half replaced.
    double m[16];
    for (double& v : m)
        if (!read_le_double(&v, file)) {
            print_error("!Read error.");
            return 0;
        }
    memcpy(view_matrix.m, m, sizeof m);
    return 1;
}

int handle_Iter_section(FILE* file)
{
    int32_t value;
    if (!read_be32(&value, file))
        return knot_file_short_read();
    loaded_iteration = value;
    return 1;
}

int handle_Date_section(FILE* file)
{
    int32_t value;
    if (!read_be32(&value, file))
        return knot_file_short_read();
    loaded_date = value;
    return 1;
}

int handle_FRAC_section(FILE* file, KnotFileExtras* extras)
{
    int32_t length, p, q;
    if (!read_be32(&length, file))
        return knot_file_short_read();
    // The length selects the width of the pair: 4 bytes are two signed 16-bit numbers, 8 bytes two
    // 32-bit ones. Another plausible length is skipped and the load goes on without a fraction.
    if (length == 4) {
        uint16_t a, b;
        if (!read_be16(&a, file) || !read_be16(&b, file))
            return knot_file_short_read();
        // Passing through int16_t restores the sign: 0xFFFD becomes -3, where a direct widening
        // would give 65533.
        p = (int16_t)a;
        q = (int16_t)b;
    } else if (length == 8) {
        if (!read_be32(&p, file) || !read_be32(&q, file))
            return knot_file_short_read();
    } else {
        if (length < 0 || length > UNKNOWN_SECTION_LIMIT)
            return knot_file_bad_value("length", "FRAC", length);
        print_error("Unknown size of %d for FRAC chunk.", length);
        skip_file_bytes(length, file);
        return 1;
    }
    extras->has_fraction = true;
    extras->fraction_p = p;
    extras->fraction_q = q;
    return 1;
}

// Length 3m + 4: the cluster count, then m entries of a 16-bit bead number
// and a one-byte cluster id. A combining load adds its beads' marks to the
// present link's: bead numbers after its beads, ids after its clusters.
int handle_IDEN_section(FILE* file)
{
    int32_t length, count;
    if (!read_be32(&length, file))
        return knot_file_short_read();
    if (length < 4 || (length - 4) % 3 != 0 || length > UNKNOWN_SECTION_LIMIT)
        return knot_file_bad_value("length", "IDEN", length);
    if (!read_be32(&count, file))
        return knot_file_short_read();
    if ((uint32_t)count > CLUSTER_COUNT_LIMIT) {
        print_error("!Absurd value of %d found for number of clusters.", count);
        return 0;
    }
    // Nonzero only when beads were present before the load and they carry clusters. With 50 beads
    // and 3 clusters present, an entry for bead 4 with id 2 marks bead 54 with id 5, and id -2
    // gives -5.
    int base = load_bead_offset > 0 && bead_clusters && nclusters > 0 ? nclusters : 0;
    // With base 0 the array is set up here; with a nonzero base it is left alone, because it holds
    // the marks of the beads already present.
    if (base == 0 && !allocate_cluster_array()) {
        print_error("!Skipping IDEN section.");
        skip_file_bytes(length - 4, file);
        return 1;
    }
    // Ids are signed bytes: the count can be no more than the largest id,
    // and no less, or a later glue would reuse an id already read.
    int largest = 0;
    bool dropped = false;
    // The entries follow from the length, not from the cluster count: length 10 means (10 - 4) / 3
    // = 2 entries.
    for (int32_t m = (length - 4) / 3; m > 0; --m) {
        uint16_t number;
        int id;
        if (!read_be16(&number, file) || (id = fgetc(file)) == EOF)
            return knot_file_short_read();
        int bead = number + load_bead_offset;
        // Tested against the capacity and not nbeads, because the writer puts IDEN before the
        // components, so the beads named here are usually not read yet.
        if (bead >= maxbeads) {
            print_error("Offset (%d) greater than maximum allowed (%d).\n", bead, maxbeads - 1);
            return 0;
        }
        int mark = (signed char)id;
        mark += mark > 0 ? base : mark < 0 ? -base : 0;
        // Tested after the shift and before the narrowing below, which would otherwise wrap. An id
        // of -128 is dropped as well, as its magnitude is 128. A dropped mark costs one message at
        // the end and not the load.
        if (std::abs(mark) > MAX_CLUSTER_ID) {
            dropped = true;
            continue;
        }
        bead_clusters[bead] = (signed char)mark;
        largest = std::max(largest, std::abs(mark));
    }
    if (dropped)
        print_error("!too many clusters");
    // With base 3, a count of 2 and largest 5 the result is 5. With base 3 and a count of 200 it
    // is held at 127, the highest id a mark can carry.
    nclusters = std::max(largest, std::min(base + count, MAX_CLUSTER_ID));
    return 1;
}

// ---- sections kept for other subsystems ----

int handle_THOL_section(FILE* file, KnotFileExtras* extras)
{
    int32_t length;
    if (!read_be32(&length, file))
        return knot_file_short_read();
    if (length < 16) {
        print_error("!Non-positive number of tangle holders.");
        return 0;
    }
    if (length % 16 != 0 || length > UNKNOWN_SECTION_LIMIT)
        return knot_file_bad_value("length", "THOL", length);
    // Sixteen bytes make one holder: four 32-bit bead numbers.
    int h = length / 16;
    int total = kept_holder_count() + h;
    // Too many holders are not fatal: none of this section's holders are taken, and its bytes are
    // skipped so that the loop finds the next tag.
    if (total > KEPT_HOLDER_LIMIT) {
        print_message("\n *** too many (%d) tangle holders\n\n", total);
        skip_file_bytes(length, file);
        return 1;
    }
    // Filled completely before it joins holders, so a short read or a bad number adds no partial
    // section.
    std::vector<KeptHolder> read(h);
    for (KeptHolder& holder : read) {
        holder.mirrored = 0;
        for (int32_t& bead : holder.bead) {
            int32_t number;
            if (!read_be32(&number, file))
                return knot_file_short_read();
            // The magnitude is taken in 64 bits because that of INT32_MIN does not fit in 32; the
            // test below then refuses it. With an offset of 100, a stored -7 becomes bead 107 of a
            // mirrored holder.
            long long shifted = std::llabs((long long)number) + load_bead_offset;
            if (shifted > INT32_MAX)
                return knot_file_bad_value("bead number", "THOL", number);
            // One negative number mirrors the whole holder. Bead 0 cannot show a sign, so the mark
            // rests on the other numbers.
            if (number < 0)
                holder.mirrored = 1;
            bead = (int32_t)shifted;
        }
    }
    holders.insert(holders.end(), read.begin(), read.end());
    extras->had_holders = true;
    return 1;
}

void (*worm_free_all_hook)() = nullptr;
void (*worms_loaded_hook)() = nullptr;
void (*write_WORM_section_hook)(FILE* file) = nullptr;

// Length 16k + 4 counts the version and k segments, not the 12 bytes of the
// start point between them. A worm's k + 1 beads must fit the bead capacity.
int handle_WORM_section(FILE* file)
{
    int32_t length, version;
    if (!read_be32(&length, file))
        return knot_file_short_read();
    // A length of 36 gives (36 - 4) / 16 = 2 segments and so 3 beads. Needing k below maxbeads is
    // the same as needing k + 1 beads to fit.
    if (length < 20 || (length - 4) % 16 != 0 || (length - 4) / 16 > WORM_SEGMENT_LIMIT ||
        (length - 4) / 16 >= maxbeads)
        return knot_file_bad_value("length", "WORM", length);
    if (!read_be32(&version, file))
        return 0;
    if (version != 0) {
        print_error("!Illegal version code found.");
        return 0;
    }
    std::vector<unsigned char> rest;
    if (!read_kept_payload(file, (long long)length + 8, rest))
        return 0;
    // The version has been consumed, so its four zero bytes are put back in front. For length 36
    // the payload is 4 + 44 = 48 bytes, from which write_WORM_section regains 36 by taking off 12.
    std::vector<unsigned char> payload(4, 0);
    payload.insert(payload.end(), rest.begin(), rest.end());
    keep_section("WORM", -1, std::move(payload), false);
    return 1;
}

static long long kept_triad_count()
{
    // A triad is 24 bytes. Earlier loads do not count, since begin_kept_load dropped their TRIA
    // records.
    long long n = 0;
    for (const KeptRecord& r : kept)
        if (same_tag(r.tag, "TRIA"))
            n += (long long)r.payload.size() / 24;
    return n;
}

int handle_TRIA_section(FILE* file)
{
    int32_t length;
    if (!read_be32(&length, file))
        return knot_file_short_read();
    if (length < 0 || length % 24 != 0)
        return knot_file_bad_value("length", "TRIA", length);
    // The hook takes over with the stream just after the length field and has to consume exactly
    // that many bytes, or the loop will read its next tag from the wrong place.
    if (handle_TRIA_section_hook)
        return handle_TRIA_section_hook(file, length);
    long long count = kept_triad_count() + length / 24;
    if (count >= maxbeads) {
        print_error("!too many triads (%lld)", count);
        return 0;
    }
    std::vector<unsigned char> payload;
    if (!read_kept_payload(file, length, payload))
        return knot_file_short_read();
    keep_section("TRIA", ncomps - 1, std::move(payload), false);
    return 1;
}

int handle_ATGC_section(FILE* file)
{
    // The hook is handed the length already read and checked, with the stream at the first byte of
    // the sequence.
    if (handle_ATGC_section_hook) {
        int32_t length;
        if (!read_be32(&length, file))
            return knot_file_short_read();
        if (length < 0 || length > maxbeads)
            return knot_file_bad_value("length", "ATGC", length);
        return handle_ATGC_section_hook(file, length);
    }
    int next = kept_section_count("ATGC") + 1;
    if (next >= maxcomps) {
        print_error("!too many ATGC sections (%d)", next);
        return 0;
    }
    int32_t length;
    if (!read_be32(&length, file))
        return knot_file_short_read();
    // One byte per bead, so a sequence can be no longer than the bead capacity. Whether it matches
    // its component is checked only on saving.
    if (length < 0 || length > maxbeads)
        return knot_file_bad_value("length", "ATGC", length);
    std::vector<unsigned char> payload;
    if (!read_kept_payload(file, length, payload)) {
        print_error("!read failed");
        return 0;
    }
    keep_section("ATGC", ncomps - 1, std::move(payload), false);
    return 1;
}

void (*DNAL_section_read_hook)(const unsigned char* payload, int length) = nullptr;
void (*write_DNAL_section_hook)(FILE* file) = nullptr;

int handle_DNAL_section(FILE* file)
{
    int32_t length;
    if (!read_be32(&length, file))
        return knot_file_short_read();
    if (length != 104 && length != 108 && length != 128) {
        if (length < 0 || length > UNKNOWN_SECTION_LIMIT)
            return knot_file_bad_value("length", "DNAL", length);
        print_error("Don't know how to handle DNAL section of length %d.\n", length);
        skip_file_bytes(length, file);
        // A null payload tells the subsystem that a section was present but not understood; the
        // bytes are already skipped, and any record kept earlier stays.
        if (DNAL_section_read_hook)
            DNAL_section_read_hook(nullptr, length);
        return 1;
    }
    std::vector<unsigned char> payload;
    if (!read_kept_payload(file, length, payload))
        return knot_file_short_read();
    // Must come before keep_section, which moves the payload away and leaves this vector without
    // its bytes.
    if (DNAL_section_read_hook)
        DNAL_section_read_hook(payload.data(), length);
    keep_section("DNAL", -1, std::move(payload), true);
    return 1;
}

// The checks a Celtic "Mesh" record needs before its cells can be used:
// neighbour indices inside the mesh, facing edges 0..3.
static int check_celtic_mesh(const std::vector<unsigned char>& p, uint32_t count)
{
    // Layout as used here: four groups of 16 bytes with the neighbour index in the last four of
    // each, then four facing bytes from offset 64, then one byte more.
    constexpr int cell_bytes = 69;
    for (uint32_t i = 0; i < count; ++i) {
        const unsigned char* cell = p.data() + 8 + (size_t)i * cell_bytes;
        for (int k = 0; k < 4; ++k) {
            int32_t neighbour = (int32_t)be32_at(cell + 16 * k + 12);
            int8_t facing = (int8_t)cell[64 + k];
            // A negative neighbour passes; only an index at or past the count is refused. The
            // count is widened to a signed type so that a negative index is not compared as a huge
            // unsigned one.
            if (neighbour >= (int64_t)count || facing < 0 || facing > 3) {
                print_error("!bad cell %u in CELT section", i);
                return 0;
            }
        }
    }
    return 1;
}

// The fixed fields of a Celtic record before its cells or flag bytes: the
// code and then rows and columns ("grid", "Grid", "AGrd") or the count ("Mesh").
static int celtic_fixed_bytes(uint32_t code)
{
    return code == code_of("grid")   ? 12
           : code == code_of("Grid") ? 20
           : code == code_of("AGrd") ? 44
                                     : 8;
}

static int celtic_head_bytes(uint32_t code)
{
    return code == code_of("Mesh") ? 4 : 8;
}

// The cell count and then the length are checked from the head alone, so a
// record too large for the designer is refused for its count before its
// bytes are read.
static int check_celtic_head(uint32_t code, const unsigned char* head, int32_t length)
{
    long long count;
    if (code == code_of("Mesh")) {
        count = (int32_t)be32_at(head);
        if (count < 1 || count > CELT_CELL_LIMIT)
            return knot_file_bad_value("count", "CELT", count);
        // Each cell takes 69 bytes and the code and count take 8, so a mesh of 2 cells must have
        // length 146.
        if ((long long)length != 69 * count + 8)
            return knot_file_bad_value("length", "CELT", length);
        return 1;
    }
    int32_t rows = (int32_t)be32_at(head), columns = (int32_t)be32_at(head + 4);
    if (rows < 1 || columns < 1)
        return knot_file_bad_value("count", "CELT", rows < 1 ? rows : columns);
    // Multiplied in 64 bits, since two large 32-bit factors could wrap to a small product and
    // pass. A "grid" of 3 by 5 has count 15 and must have length 15 + 12 = 27.
    count = (long long)rows * columns;
    if (count > CELT_CELL_LIMIT)
        return knot_file_bad_value("count", "CELT", count);
    if ((long long)length != count + celtic_fixed_bytes(code))
        return knot_file_bad_value("length", "CELT", length);
    return 1;
}

int (*handle_CELT_record_hook)(FILE* record) = nullptr;
void (*write_CELT_section_hook)(FILE* file) = nullptr;

// Hands the checked record (code and body) to the designer as a file of its own.
static int hand_CELT_record(std::vector<unsigned char>& payload)
{
    // The stream reads straight from payload, which must stay alive and unresized until fclose. It
    // starts at the code, with no tag or length field in front.
    FILE* record = fmemopen(payload.data(), payload.size(), "rb");
    if (!record) {
        print_error("!can't get memory to read the file");
        return 0;
    }
    int result = handle_CELT_record_hook(record);
    fclose(record);
    return result;
}

int handle_CELT_section(FILE* file)
{
    int32_t length, code;
    if (!read_be32(&length, file))
        return knot_file_short_read();
    if (length < 4)
        return knot_file_bad_value("length", "CELT", length);
    if (!read_be32(&code, file))
        return knot_file_short_read();
    // Code 1 is handled as "grid" from here on, and the payload is built with that code, so a
    // later save writes "grid".
    if (code == 1)
        code = (int32_t)code_of("grid");
    uint32_t u = (uint32_t)code;
    if (u != code_of("grid") && u != code_of("Grid") && u != code_of("AGrd") &&
        u != code_of("Mesh")) {
        if (length > KEPT_PAYLOAD_LIMIT)
            return knot_file_bad_value("length", "CELT", length);
        print_error("!Unknown file format in CELT section, skipping %d bytes.\n", length - 4);
        skip_file_bytes(length - 4, file);
        return 1;
    }
    int head = celtic_head_bytes(u);
    if (length < 4 + head)
        return knot_file_bad_value("length", "CELT", length);
    // Built in three parts, code, head and the rest, which together are exactly length bytes;
    // write_CELT_section relies on this when it uses the payload size as the length.
    std::vector<unsigned char> payload(4);
    put_be32(payload.data(), u);
    std::vector<unsigned char> body;
    if (!read_payload(file, head, body))
        return knot_file_short_read();
    if (!check_celtic_head(u, body.data(), length))
        return 0;
    payload.insert(payload.end(), body.begin(), body.end());
    // read_payload clears body first, so the head is not appended twice. For a 3 by 5 "grid" of
    // length 27 this reads 27 - 4 - 8 = 15 bytes.
    if (!read_payload(file, length - 4 - head, body))
        return knot_file_short_read();
    payload.insert(payload.end(), body.begin(), body.end());
    if (u == code_of("Mesh") && !check_celtic_mesh(payload, be32_at(payload.data() + 4)))
        return 0;
    // With a designer hooked in, nothing is kept here, and the hook's result decides whether the
    // load goes on.
    if (handle_CELT_record_hook)
        return hand_CELT_record(payload);
    keep_section("CELT", -1, std::move(payload), true);
    return 1;
}

// ---- unknown sections ----

int skip_unknown_section(FILE* file, const char* tag)
{
    if (params.Debug)
        print_message("Found `%s' section, skipping.\n", tag);
    // Letter case tells how much follows an unknown tag. A first character that is not a capital
    // means no data, a capital followed by anything else means one 32-bit value, and two capitals
    // mean a length and that many bytes. A new tag has to follow this or older readers lose their
    // place.
    if (!is_upper((unsigned char)tag[0]))
        return 1;
    int32_t value;
    if (!read_be32(&value, file))
        return knot_file_short_read();
    if (!is_upper((unsigned char)tag[1])) {
        if (params.Debug)
            print_message("Reading data (int) %d\n", value);
        return 1;
    }
    if (params.Debug)
        print_message("Skipping %d bytes.\n", value);
    // The unsigned comparison also refuses negative lengths, which would move the stream backwards
    // or not at all.
    if ((uint32_t)value > UNKNOWN_SECTION_LIMIT) {
        print_error("Unknown section has anomolous length of %d bytes.", value);
        return 0;
    }
    skip_file_bytes(value, file);
    return 1;
}

// ---- the section loop ----

namespace {

// Gives the readers one signature. The lambdas drop the extras for those that do not need them;
// the CUBE entry reads its hook at call time, so a hook installed later still takes effect.
struct SectionReader {
    const char* tag;
    int (*read)(FILE* file, KnotFileExtras* extras);
};

// In the order the loop compares them.
constexpr SectionReader section_readers[] = {
    {"comp", [](FILE* f, KnotFileExtras*) { return start_component_section(f); }},
    {"LOCF", [](FILE* f, KnotFileExtras*) { return handle_LOCF_section(f); }},
    {"LOCS", [](FILE* f, KnotFileExtras*) { return handle_LOCS_section(f); }},
    {"Attr", [](FILE* f, KnotFileExtras*) { return handle_Attr_section(f); }},
    {"COMM", [](FILE* f, KnotFileExtras*) { return handle_COMM_section(f); }},
    {"LOCD", [](FILE* f, KnotFileExtras*) { return handle_LOCD_section(f); }},
    {"LOCC", [](FILE* f, KnotFileExtras*) { return handle_LOCC_section(f); }},
    {"LOCI", [](FILE* f, KnotFileExtras*) { return handle_LOCI_section(f); }},
    {"IDEN", [](FILE* f, KnotFileExtras*) { return handle_IDEN_section(f); }},
    {"VIEW", [](FILE* f, KnotFileExtras*) { return handle_VIEW_section(f); }},
    {"COLR", [](FILE* f, KnotFileExtras*) { return handle_COLR_section(f); }},
    {"Iter", [](FILE* f, KnotFileExtras*) { return handle_Iter_section(f); }},
    {"Date", [](FILE* f, KnotFileExtras*) { return handle_Date_section(f); }},
    {"CUBE", [](FILE* f, KnotFileExtras*) { return handle_CUBE_section_hook(f); }},
    {"WORM", [](FILE* f, KnotFileExtras*) { return handle_WORM_section(f); }},
    {"TRIA", [](FILE* f, KnotFileExtras*) { return handle_TRIA_section(f); }},
    {"ATGC", [](FILE* f, KnotFileExtras*) { return handle_ATGC_section(f); }},
    {"Twst", handle_Twst_section},
    {"Mcyl", [](FILE* f, KnotFileExtras*) { return handle_Mcyl_section(f); }},
    {"THOL", handle_THOL_section},
    {"NAME", [](FILE* f, KnotFileExtras*) { return handle_NAME_section(f); }},
    {"META", [](FILE* f, KnotFileExtras*) { return handle_META_section(f); }},
    {"DNAL", [](FILE* f, KnotFileExtras*) { return handle_DNAL_section(f); }},
    {"CELT", [](FILE* f, KnotFileExtras*) { return handle_CELT_section(f); }},
    {"FRAC", handle_FRAC_section},
};

}  // namespace

static int run_section(FILE* file, const char* tag, KnotFileExtras* extras)
{
    for (const SectionReader& reader : section_readers)
        if (same_tag(tag, reader.tag))
            return reader.read(file, extras);
    if (params.Debug)
        fprintf(stderr, "\nunknown Section -->%s<--\n", tag);
    return skip_unknown_section(file, tag);
}

// Tags are letters; a control or non-ASCII byte (a run of NUL bytes, say)
// is no section of any class, and nothing after it can be trusted.
static bool is_printable_tag(const char* tag)
{
    for (int k = 0; k < 4; ++k)
        if ((unsigned char)tag[k] < 0x20 || (unsigned char)tag[k] > 0x7e)
            return false;
    return true;
}

// Tag by tag up to "endf": 1, or 0 after the failing reader's message.
static int run_sections(FILE* file, KnotFileExtras* extras)
{
    for (;;) {
        // The fifth byte stays zero, so the tag can be printed as a string.
        char tag[5] = {};
        // A file that simply stops fails here, even if its last section was complete: endf is
        // required.
        if (fread(tag, 1, 4, file) != 4)
            return knot_file_short_read();
        // Tested before the table, and nothing after it is read, so the newlines the writer adds
        // are ignored.
        if (same_tag(tag, "endf"))
            return 1;
        if (!is_printable_tag(tag)) {
            print_error("!unreadable section tag in knot file");
            return 0;
        }
        if (!run_section(file, tag, extras))
            return 0;
    }
}

int read_knot_file_sections(FILE* file, KnotFileExtras* extras)
{
    // Must be taken before any section runs, because nbeads grows during the load. IDEN and THOL
    // add this offset to the bead numbers in the file.
    load_bead_offset = nbeads;
    begin_kept_load(nbeads == 0 && ncomps == 0);
    holders_before_load = kept_holder_count();
    // A failed combining load gives the link back: what it kept comes back too.
    std::vector<KeptRecord> kept_before;
    std::vector<KeptHolder> holders_before;
    bool restorable = false;
    int result;
    try {
        kept_before = kept;
        holders_before = holders;
        // Set only once both copies exist. If copying runs out of memory the live lists are still
        // whole, and moving the unfinished copies over them would lose data.
        restorable = true;
        result = run_sections(file, extras);
    } catch (const std::bad_alloc&) {
        print_error("!can't get memory to read the file");
        result = 0;
    }
    if (!result) {
        // This empties the link completely, including beads that were there before a combining
        // load, so the caller must restore those itself.
        ncomps = 0;
        nbeads = 0;
        if (restorable) {
            kept = std::move(kept_before);
            holders = std::move(holders_before);
        }
        print_error("!aborting load");
    }
    // Runs only after success, when all beads and worm records are in place.
    if (result && worms_loaded_hook)
        worms_loaded_hook();
    // Done on success and on failure alike, so params agrees with the emptied link too.
    params.nbeads = nbeads;
    params.ncomps = ncomps;
    return result;
}

// ---- writers ----

static void write_tag(const char* tag, FILE* file)
{
    fwrite(tag, 1, 4, file);
}

static int bead_count(int c)
{
    // An empty component can have last far below first, so the negative result is turned into 0
    // before it is used in a section length.
    int n = comps[c].last - comps[c].first + 1;
    return n > 0 ? n : 0;
}

void write_NAME_section(FILE* file)
{
    if (!link_name || !link_name[0])
        return;
    size_t length = strlen(link_name);
    write_tag("NAME", file);
    write_be32((int32_t)length, file);
    fwrite(link_name, 1, length, file);
}

void write_IDEN_section(FILE* file)
{
    // The save continues without clusters; only this section is left out.
    if (nbeads > IDEN_BEAD_LIMIT) {
        print_error("!too many beads (%d) to save clusters", nbeads);
        return;
    }
    // The length comes before the entries, so the marks are counted in a first pass that must use
    // the same test as the writing loop. Two marked beads give length 10. A null bead_clusters
    // yields no entries.
    int entries = 0;
    for (int b = 0; bead_clusters && b < nbeads; ++b)
        entries += bead_clusters[b] != 0;
    write_tag("IDEN", file);
    write_be32(3 * entries + 4, file);
    write_be32(nclusters, file);
    for (int b = 0; bead_clusters && b < nbeads; ++b)
        if (bead_clusters[b]) {
            write_be16((uint16_t)b, file);
            fputc((unsigned char)bead_clusters[b], file);
        }
}

void write_FRAC_section(FILE* file)
{
    const RationalFraction& f = rational_fraction;
    if (f.q == 0)
        return;
    write_tag("FRAC", file);
    // Both numbers must fit for the 4-byte form; if one is 32001, both are written in 32 bits.
    auto fits = [](int32_t v) { return v >= -FRAC_SHORT_LIMIT && v <= FRAC_SHORT_LIMIT; };
    if (fits(f.p) && fits(f.q)) {
        write_be32(4, file);
        write_be16((uint16_t)(int16_t)f.p, file);
        write_be16((uint16_t)(int16_t)f.q, file);
    } else {
        write_be32(8, file);
        write_be32(f.p, file);
        write_be32(f.q, file);
    }
}

void write_Attr_section(FILE* file, int c)
{
    // These follow comp and carry no length field, only a single four-byte value each.
    write_tag("Attr", file);
    write_be32(comps[c].closed ? 1 : 0, file);
    if (multi_valued_cylinders) {
        write_tag("Mcyl", file);
        write_be_float_from_double(comps[c].radius, file);
    }
}

void write_COLR_section(FILE* file, int c)
{
    write_tag("COLR", file);
    write_be32(12, file);
    for (double v : comps[c].colour)
        write_be_float_from_double(v, file);
}

void write_LOCF_section(FILE* file, int c)
{
    int n = bead_count(c);
    write_tag("LOCF", file);
    write_be32(12 * n, file);
    for (int i = 0; i < n; ++i)
        write_be_vector(beads[comps[c].first + i], file);
}

void write_LOCD_section(FILE* file, int c)
{
    int n = bead_count(c);
    write_tag("LOCD", file);
    write_be32(24 * n, file);
    for (int i = 0; i < n; ++i)
        write_be_double3(beads[comps[c].first + i], file);
}

// The integer part of x + 0.5, kept within 0..limit (NaN gives 0).
static int quantise(double x, int limit)
{
    double r = std::floor(x + 0.5);
    // Written as a negated comparison so that NaN takes this branch too and is never converted to
    // int.
    if (!(r >= 0))
        return 0;
    return r > limit ? limit : (int)r;
}

void write_LOCS_section(FILE* file, int c)
{
    int n = bead_count(c);
    const Vector* b = beads + comps[c].first;
    Vector lo{0, 0, 0}, hi{0, 0, 0};
    // An empty component leaves both corners at zero, so the section still has a defined origin.
    if (n > 0)
        lo = hi = b[0];
    for (int i = 1; i < n; ++i) {
        min_vector(lo, lo, b[i]);
        max_vector(hi, hi, b[i]);
    }
    // The widest axis sets a single step for all three, so its far end lands on 64000. An extent
    // of 128 gives s = 0.002, and a bead 1 unit from the low corner is stored as 500.
    double extent = std::fmax(hi.x - lo.x, std::fmax(hi.y - lo.y, hi.z - lo.z));
    double s = extent / LOCS_STEPS;
    // A component of no extent keeps every bead at the origin, offset 0.
    bool flat = !(s > 0) || !std::isfinite(s);
    write_tag("LOCS", file);
    write_be32(6 * n + 16, file);
    write_be_float_from_double(flat ? 0.0 : s, file);
    write_be_vector(lo, file);
    for (int i = 0; i < n; ++i) {
        uint16_t uvw[3] = {0, 0, 0};
        if (!flat) {
            uvw[0] = (uint16_t)quantise((b[i].x - lo.x) / s, LOCS_STEPS);
            uvw[1] = (uint16_t)quantise((b[i].y - lo.y) / s, LOCS_STEPS);
            uvw[2] = (uint16_t)quantise((b[i].z - lo.z) / s, LOCS_STEPS);
        }
        write_be16_triple(uvw, file);
    }
}

// Halves away from zero, kept within -limit..limit (NaN gives 0).
static int round_within(double x, int limit)
{
    if (std::isnan(x))
        return 0;
    // -2.5 becomes 3 in magnitude and then -3. The clamp is applied before the conversion to int,
    // so a huge or infinite ratio cannot overflow it.
    double r = std::trunc(std::fabs(x) + 0.5);
    if (r > limit)
        r = limit;
    return x < 0 ? -(int)r : (int)r;
}

void write_LOCC_section(FILE* file, int c)
{
    int n = bead_count(c);
    if (n < 1)
        return;  // the section holds a first bead
    const Component& k = comps[c];
    Vector largest{0, 0, 0};
    // Finds the longest step on each axis. A closed component includes the step from its last bead
    // back to the first, though that step is not stored, so it can make the scale coarser.
    for (int i = k.first; i <= k.last; ++i) {
        if (i == k.last && !k.closed)
            break;
        Vector d;
        sub_vector(d, beads[i == k.last ? k.first : i + 1], beads[i]);
        abs_vector(d, d);
        max_vector(largest, largest, d);
    }
    Vector scale;
    // A largest step of 2.5 gives a scale of 0.02, and 2.5 / 0.02 = 125 fills the allowed range.
    mult_vector(scale, 0.008, largest);
    // On an axis where nothing moves the scale is 0; using 1 avoids the division, and the steps
    // there come out as 0 anyway.
    double inverse[3] = {scale.x != 0 ? 1 / scale.x : 1, scale.y != 0 ? 1 / scale.y : 1,
                         scale.z != 0 ? 1 / scale.z : 1};
    write_tag("LOCC", file);
    // Four beads give 33 bytes: 12 for the scale, 12 for the first bead and 3 for each of the
    // other three.
    write_be32(3 * n + 21, file);
    write_be_vector(scale, file);
    write_be_vector(beads[k.first], file);
    for (int i = k.first; i < k.last; ++i) {
        Vector d;
        sub_vector(d, beads[i + 1], beads[i]);
        fputc((uint8_t)(int8_t)round_within(d.x * inverse[0], LOCC_STEPS), file);
        fputc((uint8_t)(int8_t)round_within(d.y * inverse[1], LOCC_STEPS), file);
        fputc((uint8_t)(int8_t)round_within(d.z * inverse[2], LOCC_STEPS), file);
    }
}

void write_LOCI_section(FILE* file, int c)
{
    int n = bead_count(c);
    int moved = 0;
    write_tag("LOCI", file);
    write_be32(12 * n, file);
    for (int i = 0; i < n; ++i) {
        const Vector& b = beads[comps[c].first + i];
        IntVector r;
        round_to_int_vector(r, b);
        Vector rounded;
        int_to_vector(rounded, r);
        // Negated so that a NaN distance counts as moved. The rounded numbers are written in any
        // case; the count only feeds the message at the end.
        if (!(distance_vector(rounded, b) <= 0.01))
            ++moved;
        write_be32(r.x, file);
        write_be32(r.y, file);
        write_be32(r.z, file);
    }
    if (moved)
        print_error("!some vertices (%d) had locations moved significantly", moved);
}

void write_THOL_section(FILE* file)
{
    if (holders.empty())
        return;
    write_tag("THOL", file);
    write_be32((int32_t)(16 * holders.size()), file);
    // All numbers of a mirrored holder are negated, though the reader needs only one. Bead 0 is
    // unchanged by this.
    for (const KeptHolder& h : holders)
        for (int32_t bead : h.bead)
            write_be32(h.mirrored ? -bead : bead, file);
}

// The length is passed separately because a WORM length field is 12 less than the payload it
// precedes.
static void write_kept(FILE* file, const KeptRecord& r, int32_t length)
{
    write_tag(r.tag, file);
    write_be32(length, file);
    fwrite(r.payload.data(), 1, r.payload.size(), file);
}

void write_WORM_section(FILE* file)
{
    if (write_WORM_section_hook) {
        write_WORM_section_hook(file);
        return;
    }
    for (const KeptRecord& r : kept)
        if (same_tag(r.tag, "WORM"))
            write_kept(file, r, (int32_t)r.payload.size() - 12);
}

// Triads belong to beads in reading order, whatever component their section
// followed: bead b has triad b.
void write_TRIA_section(FILE* file, int c)
{
    if (write_TRIA_section_hook) {
        write_TRIA_section_hook(file, c);
        return;
    }
    // Flattens the kept records into one pointer per triad, so that index b is bead b even when
    // several sections were read. The pointers are borrowed from the records, which do not change
    // during the save.
    std::vector<const unsigned char*> triads;
    for (const KeptRecord& r : kept)
        if (same_tag(r.tag, "TRIA"))
            for (size_t at = 0; at + 24 <= r.payload.size(); at += 24)
                triads.push_back(r.payload.data() + at);
    int n = bead_count(c);
    // Nothing is written unless the triads reach the component's last bead, so the indexing below
    // stays within the list.
    if (triads.empty() || comps[c].first + n > (int)triads.size())
        return;
    write_tag("TRIA", file);
    write_be32(24 * n, file);
    for (int i = 0; i < n; ++i)
        fwrite(triads[comps[c].first + i], 1, 24, file);
}

// Sequences belong to components in reading order: the k-th is component k's.
void write_ATGC_section(FILE* file, int c)
{
    if (write_ATGC_section_hook) {
        write_ATGC_section_hook(file, c);
        return;
    }
    KeptSection s;
    if (!kept_section("ATGC", c, &s))
        return;
    int n = bead_count(c);
    // The beads may have been edited since the load; a sequence that no longer fits is reported
    // and left out, and the save goes on.
    if (s.length != n) {
        print_error("!length mismatch (%d != %d) for component #%d", s.length, n, c);
        return;
    }
    write_tag("ATGC", file);
    write_be32(s.length, file);
    fwrite(s.payload, 1, (size_t)s.length, file);
}

void write_DNAL_section(FILE* file)
{
    if (write_DNAL_section_hook) {
        write_DNAL_section_hook(file);
        return;
    }
    // At most one record matches, since handle_DNAL_section keeps its payload with one_only set.
    for (const KeptRecord& r : kept)
        if (same_tag(r.tag, "DNAL"))
            write_kept(file, r, (int32_t)r.payload.size());
}

void write_CELT_section(FILE* file)
{
    if (write_CELT_section_hook) {
        write_CELT_section_hook(file);
        return;
    }
    for (const KeptRecord& r : kept)
        if (same_tag(r.tag, "CELT"))
            write_kept(file, r, (int32_t)r.payload.size());
}

static void write_VIEW_section(FILE* file)
{
    write_tag("VIEW", file);
    write_be32(VIEW_LENGTH, file);
    // Little-endian, to match handle_VIEW_section.
    for (double v : view_matrix.m)
        write_le_double(v, file);
}

static void write_int_section(const char* tag, int32_t value, FILE* file)
{
    // No length field is written. This suits tags like "Iter" and "Date", whose lower-case second
    // letter tells a reader that does not know them to expect one value.
    write_tag(tag, file);
    write_be32(value, file);
}

// The location section of the save format; false when a CUBE section met a
// step that is no unit lattice step.
static bool write_location_section(FILE* file, int c, int save_format)
{
    switch (save_format) {
    case 0:
        write_LOCF_section(file, c);
        return true;
    case 1:
        write_LOCS_section(file, c);
        return true;
    case 2:
        write_LOCC_section(file, c);
        return true;
    case 4:
        write_LOCI_section(file, c);
        return true;
    case 14:
        write_LOCD_section(file, c);
        return true;
    case 21:
        return write_CUBE_section_hook(file, c) != 0;
    default:
        print_error("!bad value (%d) for save format", save_format);
        return true;
    }
}

static int write_sections(FILE* file, int save_format)
{
    fwrite(header_bytes, 1, HEADER_WRITTEN, file);
    write_NAME_section(file);
    write_META_section(file);
    write_DNAL_section(file);
    if (nclusters > 0)
        write_IDEN_section(file);
    if (params.str_vm)
        write_VIEW_section(file);
    if (params.itsave)
        write_int_section("Iter", params.iteration, file);
    if (params.svdate)
        write_int_section("Date", (int32_t)(uint32_t)(knot_file_clock() & 0xffffffff), file);
    write_FRAC_section(file);
    write_WORM_section(file);
    // Has to run before the first component is written, as the location sections take their
    // coordinates from the beads as they then stand.
    if (save_format == 4)
        snap_to_lattice_hook();
    for (int c = 0; c < ncomps; ++c) {
        write_tag("comp", file);
        write_Attr_section(file, c);
        // If either mode is 4, each component gets its colour, so reloading does not mix saved and
        // unset colours.
        if (params.scmode == 4 || params.ccmode == 4)
            write_COLR_section(file, c);
        if (!write_location_section(file, c, save_format)) {
            fflush(file);
            print_error("!bad increment seen!  this file format is for cubic lattice knots only");
            return 0;
        }
        write_TRIA_section(file, c);
        write_ATGC_section(file, c);
    }
    write_CELT_section(file);
    write_THOL_section(file);
    // The reader stops at endf; the four newlines only follow it.
    fwrite("endf\n\n\n\n", 1, 8, file);
    fflush(file);
    // The section writers do not check their own output. The stream's error flag stays set after a
    // failed write, so one test here covers them all, and the flush comes first so that buffered
    // failures show.
    return ferror(file) ? 0 : 1;
}

int write_knot_file(FILE* file, int save_format)
{
    try {
        return write_sections(file, save_format);
    } catch (const std::bad_alloc&) {
        print_error("!can't get memory to write the file");
        return 0;
    }
}

// ---- the metadata list ----

// Missing bytes make the field 0, which the caller's checks refuse.
static int32_t read_field(FILE* file)
{
    int32_t value;
    // A missing name length becomes 0 and falls under the minimum of 1 in handle_META_section.
    return read_be32(&value, file) ? value : 0;
}

void write_META_section(FILE* file)
{
    // One section per entry, in list order; the reader appends at the tail, which keeps that
    // order.
    for (const NameValueNode* node = metadata_head; node; node = node->next) {
        size_t name_length = strlen(node->name), value_length = strlen(node->value);
        fwrite("META", 1, 4, file);
        // Counts the name length field and both texts: name "abc" with value "hello" gives 4 + 3 +
        // 5 = 12, from which the reader gets 12 - 3 - 4 = 5 for the value.
        write_be32((int32_t)(4 + name_length + value_length), file);
        write_be32((int32_t)name_length, file);
        fwrite(node->name, 1, name_length, file);
        fwrite(node->value, 1, value_length, file);
    }
}

int handle_META_section(FILE* file)
{
    int32_t length = read_field(file);
    int32_t name_length = read_field(file);
    // Computed in 64 bits because a large length minus a negative name length would overflow 32.
    int64_t value_length = (int64_t)length - name_length - 4;
    if (name_length < 1 || name_length > META_NAME_MAX || value_length < 0 ||
        value_length > META_VALUE_MAX) {
        // Clamped only for the message, which prints ints; the checks above used the full value.
        int shown = value_length < INT32_MIN   ? INT32_MIN
                    : value_length > INT32_MAX ? INT32_MAX
                                               : (int)value_length;
        print_error("!META section: hideous values for sizeName (%d) or sizeValue (%d)",
                    name_length, shown);
        return 0;
    }
    // Sized by the same maxima that were just checked, with one byte more for the terminator, so
    // the checks must stay ahead of the reads.
    char name[META_NAME_MAX + 1], value[META_VALUE_MAX + 1];
    int got = (int)fread(name, 1, (size_t)name_length, file);
    if (got != name_length) {
        print_error("!Only read %d characters for META name, expecting %d", got, name_length);
        return 0;
    }
    name[name_length] = '\0';
    got = (int)fread(value, 1, (size_t)value_length, file);
    if (got != (int)value_length) {
        print_error("!Only read %d characters for META value, expecting %d", got,
                    (int)value_length);
        return 0;
    }
    value[value_length] = '\0';
    // A NUL would cut the texts short, and the entry would save differently.
    if (memchr(name, '\0', (size_t)name_length) || memchr(value, '\0', (size_t)value_length)) {
        print_error("!META section: NUL byte in name or value");
        return 0;
    }
    append_name_value(&metadata_head, &metadata_tail, name, value);
    return 1;
}
