// Loading and saving the link: the file-name forms every caller shares, the
// save formats, and the steps before and after a file is read or written.
#include "knot/load_save.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "knot/arena.h"
#include "knot/colour.h"
#include "knot/commands.h"
#include "knot/direct_sum.h"
#include "knot/drawing_styles.h"
#include "knot/knot_file.h"
#include "knot/listing.h"
#include "knot/memory.h"
#include "knot/text_formats.h"
#include "knot/view_matrix.h"
#include "runtime/aliases.h"
#include "runtime/command_row.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/midi.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/preferences.h"
#include "runtime/strings.h"
#include "runtime/timed.h"
#include "runtime/util.h"

// Loads files, memory slots and a temporary buffer into the shared link, and saves the link back
// to them. A load resolves the name, takes an undo copy, empties the link or notes its state for
// combining, reads by the kind of file recognised, then settles colours, twist and masses before
// announcing the change. A save resolves the name and format, applies the bead and energy limits,
// and writes through a temporary file renamed over the target. Both sides share the remembered
// names behind "*", "*l" and "*s", and a one-time append request.
char* last_loaded_file = strdup("/dev/null");
char* last_saved_file = nullptr;
char* last_file_name = nullptr;
void (*record_string_hook)(char letter, const char* text) = nullptr;
double (*knot_energy_hook)() = nullptr;
int (*celtic_grid_to_save_hook)() = nullptr;
CoordinateBuffer temporary_coordinates = {nullptr, 0, 0};

// These stand in for hooks that are called without a null test, so those pointers must not be set
// to null. The hooks that start as null are tested before each call.
static void no_placing() {}
static void no_fitting(int, double) {}
static void no_twist_fix(int, double) {}
static const CommandRow* no_command(const char*)
{
    return nullptr;
}

void (*centre_link_default_hook)() = no_placing;
int (*write_graph_hook)(FILE* file, const char* name, int format) = nullptr;
int (*read_graph_hook)(const char* name) = nullptr;
int (*read_height_grid_hook)(const char* name) = nullptr;
void (*fit_link_to_size_hook)(int flag, double size) = no_fitting;
void (*twfix_hook)(int given, double base) = no_twist_fix;
const CommandRow* (*find_command_hook)(const char* typed) = no_command;

// The automatic save name: "*f" saves to the pattern filled with the index.
static std::string automatic_name_pattern = "%d.k";
// Moved by "*++", "*--" and "*f++", and set by "*i". With the starting pattern, index 0 gives the
// name "0.k".
static int automatic_name_index = 0;

// Holds for one call of save_link_options, which clears it on entry.
static bool append_requested = false;

void request_append_to_next_save()
{
    append_requested = true;
}

// Compares the whole string, so "*" does not match "*f" or a name that merely ends in a star.
static bool is_name(const std::string& name, const char* text)
{
    return name == text;
}

// "&NAME": NAME inside the preferences folder.
static bool preferences_name(std::string* name)
{
    // A lone "&" has no name after it. With a folder "prefs", "&trefoil.k" becomes
    // "prefs/trefoil.k".
    if (name->size() < 2) {
        print_error("!no file name given");
        return false;
    }
    const char* folder = preferences_folder();
    if (!folder) {
        print_error("!prefences folder not set");
        return false;
    }
    *name = std::string(folder) + "/" + name->substr(1);
    return true;
}

// ---- loading ----

static void forget_last_loaded_file()
{
    // Done only while names are being remembered. A later "load *" then reports that there is no
    // last file instead of retrying the one that failed.
    if (params.memolast)
        set_string(&last_loaded_file, nullptr);
}

// Returns 0 so that a caller can return its result directly.
static int refuse_load()
{
    forget_last_loaded_file();
    return 0;
}

namespace {

// The link as a combining load found it, put back when the load fails.
struct LinkBefore {
    int beads = 0;
    int components = 0;
    int clusters = 0;
    std::vector<Component> records;
    std::string name;
    bool named = false;

    // Bead positions are not copied: a combining load appends beyond the present beads, so the old
    // counts and records are enough to drop what was added.
    void keep()
    {
        beads = nbeads;
        components = ncomps;
        clusters = nclusters;
        records.assign(comps, comps + ncomps);
        // Kept apart from the text so that a link without a name gets a null name back, not an
        // empty one.
        named = link_name != nullptr;
        if (named)
            name = link_name;
    }

    void restore() const
    {
        nbeads = beads;
        ncomps = components;
        nclusters = clusters;
        std::copy(records.begin(), records.end(), comps);
        set_link_name(named ? name.c_str() : nullptr);
        // Neighbour links depend on the component records, so this follows once records and counts
        // are back.
        relink_components();
    }
};

}  // namespace

// Masses, velocities and cluster marks belong to the knot that had the
// beads. The marks past the link go before a load, which may bring its own;
// after it, the beads from first on lose the velocities and, unless the
// load brought them, the masses left there.
static void forget_marks_past_link()
{
    // Beads below nbeads keep their marks. The array may not be allocated.
    if (bead_clusters)
        std::fill(bead_clusters + nbeads, bead_clusters + maxbeads, 0);
}

static void clear_loaded_bead_state(int first, bool keep_masses)
{
    // A combining load passes the old bead count as first, so the beads already there keep their
    // velocities and masses.
    for (int b = first; b < nbeads; ++b) {
        velocities[b] = Vector{0, 0, 0};
        if (!keep_masses)
            bead_masses[b] = 0;
    }
}

// A link that replaces the present one brings no masses of its own, so the
// switch goes off as it does for a stored link kept without them.
static void masses_off_for_new_link()
{
    if (!masses_on)
        return;
    masses_on = 0;
    print_message("Bead masses disabled.\n");
}

// Replaces positions only; components, bead count and neighbour links stay, which is why a link
// must already be present.
static int load_from_temporary_buffer()
{
    if (temporary_coordinates.count <= 0) {
        print_error("!nothing in temporary buffer");
        return 0;
    }
    if (ncomps <= 0) {
        print_error("!need something loaded (can only update locations)");
        return 0;
    }
    undo_save();
    // The shorter of the two decides: 50 stored positions against 80 beads move the first 50 and
    // leave the other 30 where they are.
    int n = temporary_coordinates.count < nbeads ? temporary_coordinates.count : nbeads;
    memcpy(beads, temporary_coordinates.positions, (size_t)n * sizeof(Vector));
    if (params.verbose)
        print_message_text("link loaded from temporary buffer\n");
    knot_changed_hook();
    return 1;
}

static int load_from_memory_slot(const char* name, bool combining)
{
    // "|?", "|*" and "|~" list or empty the memory: no link arrives.
    if (!find_memory_slot(name + 1)) {
        // No undo copy is taken on this path, since the link is not replaced.
        int result = memory_load_from_name(name, combining);
        if (!result)
            forget_last_loaded_file();
        return result;
    }
    undo_save();
    meta_delete(nullptr);
    // The first bead the slot will bring: the old bead count when combining, otherwise 0.
    int first = combining ? nbeads : 0;
    int clusters = nclusters;
    if (combining)
        forget_marks_past_link();
    else
        nclusters = 0;  // the memory keeps no cluster marks
    // The slot was found at the top, so the pointer can be followed. The answer decides whether
    // the beads brought keep their masses.
    bool with_masses = find_memory_slot(name + 1)->masses != nullptr;
    int result = memory_load_from_name(name, combining);
    if (result)
        clear_loaded_bead_state(first, with_masses);
    else {
        // The count was zeroed above for a plain load, so a failure puts it back.
        nclusters = clusters;
        forget_last_loaded_file();
    }
    knot_changed_hook();
    return result;
}

// Hands a lattice step file to the lattice-walk command as its one word.
static void hand_to_lattice_walk(const char* name)
{
    std::string line = std::string("news ") + name;
    print_message("using `%s'\n", line.c_str());
    const CommandRow* row = find_command_hook("news");
    if (!row || !row->handler) {
        print_error("!command `%s' is not available in this build", "news");
        return;
    }
    // Checked before the copy, because snprintf would cut a longer name short and the command
    // would get a different file name.
    if (strlen(name) >= COMMAND_WORD_SIZE) {
        print_error("!file name too long: %s", name);
        return;
    }
    // Its own words: the handler may run lines that overwrite the shared ones.
    static CommandWords words;
    // The static object still holds the words of the previous call.
    memset(&words, 0, sizeof words);
    snprintf(words.words[0], sizeof words.words[0], "%s", "news");
    snprintf(words.words[1], sizeof words.words[1], "%s", name);
    // The count excludes the command word, and kinds is indexed one below words: kinds[0]
    // describes words[1].
    words.count = 1;
    words.kinds[0] = WORD_TEXT;
    // Points into the local string, so the handler must not keep it after it returns.
    words.line = line.c_str();
    words.command = row->word;
    row->handler(words);
}

static void mirror_in_z(int from_bead)
{
    for (int b = from_bead; b < nbeads; ++b)
        beads[b].z = -beads[b].z;
}

// ---- the side-by-side sum ----

// The bead of largest (or smallest) x; among equal ones the first bead when
// it is one of them, else the highest-numbered.
static int extreme_x_bead(int c, bool largest)
{
    const Component& k = comps[c];
    int best = k.first;
    // The comparison includes equality, so a later bead replaces an equal earlier one.
    for (int b = k.first; b <= k.last; ++b) {
        double x = beads[b].x, y = beads[best].x;
        if (largest ? x >= y : x <= y)
            best = b;
    }
    // With x values 5, 1, 5 the loop ends at offset 2, and this takes it back to offset 0. A first
    // bead that is already extreme then needs no rotation.
    if (beads[k.first].x == beads[best].x)
        best = k.first;
    return best;
}

// The bead at offset i of a closed component moves to offset (i + d) mod n.
static void rotate_component(int c, int d)
{
    const Component& k = comps[c];
    int n = k.last - k.first + 1;
    // An open component has fixed ends, so shifting its beads round would break the chain. It
    // stays as it is even if its extreme bead is not the first.
    if (!k.closed || n < 2)
        return;
    // C++ keeps the sign in %, so n is added before the second %: d = -3 with n = 10 becomes 7,
    // and offset 3 then lands on (3 + 7) % 10 = 0.
    d = ((d % n) + n) % n;
    if (d == 0)
        return;
    // Positions are read from a copy, since writing in place would overwrite beads not yet moved.
    std::vector<Vector> ring(beads + k.first, beads + k.last + 1);
    for (int i = 0; i < n; ++i)
        beads[k.first + (i + d) % n] = ring[i];
}

static void move_component_first_to(int c, const Vector& target)
{
    const Component& k = comps[c];
    Vector shift;
    // Worked out before the loop, which moves the first bead along with the rest.
    sub_vector(shift, target, beads[k.first]);
    for (int b = k.first; b <= k.last; ++b)
        add_vector(beads[b], beads[b], shift);
}

static void reverse_component(int c)
{
    // Only positions are swapped, so the bead that was first ends up last in the component's
    // range.
    const Component& k = comps[c];
    for (int a = k.first, b = k.last; a < b; ++a, --b)
        std::swap(beads[a], beads[b]);
}

// Uses next_bead, so the neighbour links must be current when it is called.
static double first_edge_dy(int c)
{
    int b = comps[c].first;
    return beads[next_bead[b]].y - beads[b].y;
}

// Two components, placed side by side and joined into one.
static void join_side_by_side()
{
    // Component 0 is turned so that its bead of largest x comes first, component 1 so that its
    // bead of smallest x does. These are the sides that will face each other.
    for (int c = 0; c < 2; ++c) {
        int b = extreme_x_bead(c, c == 0);
        rotate_component(c, -(b - comps[c].first));
    }
    // The facing beads end up 2 apart along x, at y = z = 0.
    move_component_first_to(0, Vector{-1, 0, 0});
    move_component_first_to(1, Vector{1, 0, 0});
    relink_components();
    // Taken after relinking, because first_edge_dy follows next_bead.
    double dy0 = first_edge_dy(0), dy1 = first_edge_dy(1);
    // When both first edges run the same way in y, component 0 is reversed. Its facing bead is
    // then last in its range, directly before the facing bead of component 1, so the two become
    // neighbours once the ranges merge. A product of zero leaves the order alone.
    if (dy0 * dy1 > 0)
        reverse_component(0);
    // Works because component 1's beads directly follow component 0's. The rest of the merged
    // record, its closed flag included, is that of component 0.
    comps[0].last = comps[1].last;
    ncomps = 1;
    relink_components();
    centre_link_default_hook();
}

// ---- the load ----

static int finish_failed_load(const LinkBefore& before, bool combining, bool report)
{
    // A plain load has already given up the old link, so its failure leaves an empty one. A
    // combining load gets the old link back.
    if (combining)
        before.restore();
    else
        nbeads = ncomps = 0;
    // The knot file reader prints this message itself, so its failures arrive with report false.
    if (report)
        print_error("!aborting load");
    forget_last_loaded_file();
    knot_changed_hook();
    return 0;
}

// With a count of 1 the option is the file name; with 2 it is "combine" or "osum" and the name
// follows. Returns 1 on success and 0 after a failure. The early refusals happen before the undo
// copy and leave the link alone; later ones go through refuse or finish_failed_load.
int load_link(const char* option, const char* name_given, int count)
{
    init_knot_arena();
    // The per-load counts of base-pair triads and base sequences are the
    // knot file's business until the DNA models exist.
    if (params.sformat == 11)
        return load_from_temporary_buffer();

    // "osum" sets both: the file is appended as in a combining load, and the two components are
    // joined afterwards.
    bool combining = false, side_by_side = false;
    std::string name;
    if (count == 1)
        name = option ? option : "";
    else if (count == 2) {
        if (is_abbrev(option, "combine"))
            combining = true;
        else if (is_abbrev(option, "osum"))
            combining = side_by_side = true;
        else {
            print_error("!unknown option `%s'", option);
            return refuse_load();
        }
        name = name_given ? name_given : "";
    } else {
        print_error("!bad number (%d) of arguments", count);
        return refuse_load();
    }

    if (!name.empty() && name[0] == '&' && !preferences_name(&name))
        return refuse_load();
    // Must come before the undo copy and the clearing of the name below, since the memory path
    // takes its own undo copy and may only list slots.
    if (is_memory_name(name.c_str()))
        return load_from_memory_slot(name.c_str(), combining);

    // Kept before the link's name is cleared, so that the name can be restored too.
    LinkBefore before;
    if (combining)
        before.keep();
    undo_save();
    set_link_name(nullptr);
    loaded_iteration = 0;
    // A combining load that reads nothing leaves the link as it was, name too.
    auto refuse = [&] {
        if (combining)
            before.restore();
        return refuse_load();
    };

    // These are whole names and are replaced before the trailing star is looked at, where a star
    // means mirroring.
    if (is_name(name, "*") || is_name(name, "*l")) {
        if (!last_loaded_file || !*last_loaded_file) {
            print_error("!no last file loaded");
            return refuse();
        }
        name = last_loaded_file;
    } else if (is_name(name, "*s")) {
        if (!last_saved_file || !*last_saved_file) {
            print_error("!no last file saved");
            return refuse();
        }
        name = last_saved_file;
    }
    // Stored with any trailing star still on it, so "load *" repeats a mirrored load as mirrored.
    if (params.memolast)
        set_string(&last_loaded_file, name.c_str());
    if (graph_mode) {
        // A graph has no components to combine or sum; the file is a graph file.
        if (combining) {
            // Puts back the name cleared above.
            before.restore();
            print_error("!a graph cannot be combined with another");
            return refuse_load();
        }
        if (!read_graph_hook) {
            print_error("!graph files are not available in this build");
            return refuse_load();
        }
        if (!read_graph_hook(name.c_str()))
            return refuse_load();
        set_string(&last_file_name, name.c_str());
        load_time = get_time();
        return 1;
    }
    // Keeps the star for messages and the remembered name, while the name without it is used to
    // open the file.
    std::string shown_name = name;
    // "trefoil.k*" opens "trefoil.k" and reflects it later. A single "*" does not count as a
    // mirrored name.
    bool mirrored = name.size() > 1 && name.back() == '*';
    if (mirrored)
        name.pop_back();

    // A file that cannot be opened is refused here, before the present beads and components are
    // given up.
    FILE* file = nullptr;
    if (!open_regular_in_path(name.c_str(), "rb", &file))
        return refuse();
    if (knot_drawing_mode == 0x800) {
        knot_drawing_mode = 18;
        params.cyl_rad = params.cthin;
    }
    meta_delete(nullptr);
    if (worm_free_all_hook)
        worm_free_all_hook();  // the worms described the link this load replaces

    // What belongs to the link read, not to the one it replaces.
    vect_colours_read = false;
    // Number of the first bead this load brings. Loading into 100 beads gives 100; a plain load
    // gives 0. Mirroring and the clearing of velocities and masses start there.
    int load_bead_offset = 0;
    if (combining) {
        load_bead_offset = nbeads;
        forget_marks_past_link();
    } else {
        rational_fraction = RationalFraction{};
        nclusters = 0;
        // Zero counts empty the link; the arrays stay in place and are filled again from the
        // start.
        nbeads = ncomps = 0;
        forget_kept_sections("THOL");  // a text file brings none, and the old beads are gone
    }

    KnotFileKind kind = recognise_knot_file(file, name.c_str());
    // The lattice command does the rest, so the colour, twist and mass steps below do not run for
    // such a file.
    if (kind == KnotFileKind::lattice_steps) {
        fclose(file);
        hand_to_lattice_walk(name.c_str());
        knot_changed_hook();
        return 1;
    }
    if (kind == KnotFileKind::unreadable) {
        fclose(file);
        // After a plain load there is nothing to restore, and the link stays empty.
        if (combining)
            before.restore();
        knot_changed_hook();
        return 0;
    }
    // Recognition rewinds a text file and leaves a knot file at its sections.
    KnotFileExtras extras;
    // Set when the reader prints its own abort message, so that it does not appear twice.
    bool reported = false;
    int ok;
    if (kind == KnotFileKind::knot_file) {
        reported = true;
        ok = read_knot_file_sections(file, &extras);
    } else {
        if (params.verbose)
            print_message_text("Loading ascii coord data.\n");
        // Height grids are chosen by suffix and read by name through their hook, not from the file
        // opened here.
        if (has_suffix(".afm", name.c_str())) {
            if (!read_height_grid_hook) {
                print_error("!height grids are not available in this build: %s", name.c_str());
                ok = 0;
            } else {
                // Only a positive answer from the hook counts as success.
                ok = read_height_grid_hook(name.c_str()) > 0;
                if (ok)
                    execute_command_text("mode p");
            }
        } else
            ok = read_text_coordinates(file);
    }
    // The readers leave the file open on failure as well, so it is closed before the result is
    // looked at.
    fclose(file);
    if (!ok)
        return finish_failed_load(before, combining, !reported);

    // Later steps take it that each component has at least one bead. A range whose last bead lies
    // below its first is empty and fails the load.
    for (int c = 0; c < ncomps; ++c)
        if (comps[c].last < comps[c].first) {
            print_error("!null component found (no beads)");
            return finish_failed_load(before, combining, true);
        }
    // Counts all components, old and new: a knot added to a knot makes 2 and is joined. With more,
    // the message is printed and the load goes on with the components side by side in the link,
    // not joined.
    if (side_by_side) {
        if (ncomps == 2)
            join_side_by_side();
        else if (ncomps > 2)
            print_error("!direct sum not implemented for links yet!");
    }
    load_time = get_time();
    if (params.verbose && params.memolast) {
        print_message("link loaded from `%s'", shown_name.c_str());
        if (mirrored)
            print_message(" (actually, `%s' reflected in z-direction)", name.c_str());
        print_message_text("\n");
    }
    // A count of 0 turns the picture label off, since its numbers described the previous knot.
    set_knot_name_numbers(0, 0, 0, 0);
    if (mirrored)
        mirror_in_z(load_bead_offset);  // a combining load mirrors only what it brought
    set_string(&last_file_name, shown_name.c_str());
    if (record_string_hook)
        record_string_hook('f', shown_name.c_str());
    if (params.afflag)
        fit_link_to_size_hook(1, params.afsize);
    if (params.afcentre)
        centre_link_default_hook();
    // The flag is cleared before reading, so when set it says that this file brought colours of
    // its own, which are then kept.
    if (!vect_colours_read) {
        if (params.auto_colour)
            set_hue_increment();
        else
            colour_components_hook(0);
    }
    // The automatic twist setting outranks what the file says. Without it, twists read from the
    // file switch itw on, and a file that has none resets twist and itw to 0.
    if (params.aftwist)
        twfix_hook(1, params.twdefault);
    else {
        if (extras.had_twists)
            params.itw = 1;
        else {
            params.twist = 0;
            params.itw = 0;
        }
    }
    // Applies to text and knot files alike: the beads brought start with zero mass, so masses left
    // in the arrays by earlier beads cannot show up on them.
    clear_loaded_bead_state(load_bead_offset, false);
    if (!combining)
        masses_off_for_new_link();
    // Called once positions, colours, twist and masses are all settled.
    knot_changed_hook();
    // The hook is told how many holders date from before the load. A text file brings none, so all
    // those kept count as earlier ones; after a plain text load that is 0.
    if (kept_holders_loaded_hook)
        kept_holders_loaded_hook(kind == KnotFileKind::knot_file ? kept_holders_before_load()
                                                                 : kept_holder_count());
    if (params.verbose && link_name)
        print_message("%s\n", link_name);
    // A fraction with q = 0 means none. A combining load whose file has no fraction keeps the one
    // already set.
    if (extras.has_fraction && extras.fraction_q != 0) {
        rational_fraction = RationalFraction{extras.fraction_p, extras.fraction_q};
        print_message("Rational knot with fraction %d/%d.\n", rational_fraction.p,
                      rational_fraction.q);
    }
    return 1;
}

int load_link_quietly(const char* option, const char* name, int count)
{
    // The earlier setting is restored, not simply 0, so a caller that was already silent stays
    // silent.
    int silent = params.silent;
    params.silent = 1;
    int result = load_link(option, name, count);
    params.silent = silent;
    return result;
}

// ---- writing files safely ----

namespace {

// A file written beside its target and renamed over it once complete, so
// that a failed save leaves the old file. Devices, pipes and links are
// written in place.
class SafeFile {
public:
    // The open stream that callers write to; null before open succeeds and after commit or
    // discard.
    FILE* file = nullptr;

    // On success the caller writes to file and then calls commit, or discard to give up. On
    // failure a message has been printed and there is nothing to clean up.
    bool open(const std::string& name, bool append)
    {
        name_ = name;
        struct stat st;
        // lstat does not follow links, so a symbolic link counts as not regular here. Renaming
        // over it would replace the link itself instead of the file it points to.
        if (!name.empty() && name[0] == '/' && lstat(name.c_str(), &st) == 0 &&
            !S_ISREG(st.st_mode))
            return open_in_place(append);
        // Lying beside the target keeps the rename within one directory, and the process id keeps
        // two running programs from sharing a temporary file.
        std::string temporary = name + ".qvsave" + std::to_string((long)getpid()) + "~";
        // Asks for the path actually opened, which is then picked up from message_buffer. A failed
        // open resets the request here.
        copy_found_path = 1;
        if (!open_in_path_quietly(temporary.c_str(), "wb", &file)) {
            copy_found_path = 0;
            print_error("!Can't open file `%s'", name.c_str());
            return false;
        }
        temporary_path_ = message_buffer;
        // Cuts off what was added to the name. For "a.k" and process 42 the tail ".qvsave42~" is
        // 10 characters, so "knots/a.k.qvsave42~" gives "knots/a.k".
        target_path_ = temporary_path_.substr(0, temporary_path_.size() - (temporary.size() - name.size()));
        // Repeats the test for names that were not absolute, now that the folder is known. If the
        // target is a device, pipe or link, the temporary file is dropped.
        if (lstat(target_path_.c_str(), &st) == 0) {
            if (!S_ISREG(st.st_mode)) {
                discard();
                return open_in_place(append);
            }
            // The rename puts a new file in place of the old, so the old permissions are copied
            // over first.
            fchmod(fileno(file), st.st_mode & 07777);
            // The old contents go in first, so appending also ends in a complete replacement. If
            // there is no target yet, the file simply starts empty.
            if (append && !copy_target())
                return false;
        }
        return true;
    }

    // True when every byte reached the target.
    bool commit()
    {
        // A stream remembers a failed write, so callers need not check each fwrite; the error
        // turns up here.
        bool ok = fflush(file) == 0 && !ferror(file);
        // fclose stands first so that it runs even when the flush has failed.
        ok = fclose(file) == 0 && ok;
        file = nullptr;
        // The old file stays in place until this call, and rename swaps the new one in as a single
        // step. A file written in place has no temporary path and skips it.
        if (ok && !temporary_path_.empty() &&
            rename(temporary_path_.c_str(), target_path_.c_str()) != 0)
            ok = false;
        if (!ok) {
            if (!temporary_path_.empty())
                unlink(temporary_path_.c_str());
            print_error("!error writing file `%s'", name_.c_str());
        }
        // Leaves nothing for the destructor to unlink.
        temporary_path_.clear();
        return ok;
    }

    // Can be called repeatedly. For a file written in place it only closes the stream; what was
    // written stays.
    void discard()
    {
        if (file)
            fclose(file);
        file = nullptr;
        if (!temporary_path_.empty())
            unlink(temporary_path_.c_str());
        temporary_path_.clear();
    }

    // Any return without commit therefore removes the temporary file.
    ~SafeFile() { discard(); }

private:
    std::string name_, temporary_path_, target_path_;

    // The temporary path is empty whenever this runs, which tells commit to skip the rename.
    bool open_in_place(bool append)
    {
        return open_in_path(name_.c_str(), append ? "ab" : "wb", &file) != 0;
    }

    bool copy_target()
    {
        FILE* old = fopen(target_path_.c_str(), "rb");
        if (!old) {
            print_error("!Can't open file `%s'", name_.c_str());
            discard();
            return false;
        }
        char block[65536];
        size_t n;
        // A failed write here is caught by commit through the stream's error flag; only read
        // errors are checked below.
        while ((n = fread(block, 1, sizeof block, old)) > 0)
            fwrite(block, 1, n, file);
        bool ok = !ferror(old);
        fclose(old);
        if (!ok) {
            print_error("!error reading file `%s'", name_.c_str());
            discard();
        }
        return ok;
    }
};

}  // namespace

int write_whole_file(const char* name, const char* text, size_t size)
{
    SafeFile out;
    if (!out.open(name, false))
        return 0;
    fwrite(text, 1, size, out.file);
    return out.commit() ? 1 : 0;
}

// ---- saving ----

// Save format keywords; order picks abbreviations, case ignored.
struct FormatKeyword {
    const char* word;
    int format;
};
// The first matching entry wins, so a short form shared by "char" and "cube" means char. Inserting
// a word earlier in the table can change what existing short forms select.
static constexpr FormatKeyword format_keywords[] = {
    {"float", 0},   {"LOCF", 0},    {"short", 1},     {"LOCS", 1},   {"char", 2},
    {"LOCC", 2},    {"LOCI", 4},    {"ascii", 3},     {"raw", 3},    {"txt", 3},
    {"int", 6},     {"iraw", 6},    {"oascii", 16},   {"oraw", 16},  {"ming", 5},
    {"double", 14}, {"LOCD", 14},   {"trace", 10},    {"newsud", 18}, {"html", 12},
    {"oneline", 17}, {"vect", 19},  {"basepair", 22}, {"eobj", 20},  {"cube", 21},
    {"clk", 21},    {"qhull", 100},
};

static void print_next_automatic_name()
{
    std::string next;
    if (!expand_name_pattern(automatic_name_pattern.c_str(), automatic_name_index, &next))
        return;
    print_message_text("next save will be to file `");
    print_message_text(next.c_str());
    print_message_text("'");
}

// "*++", "*--", "*f", "*f++", "*f?", "*f FORMAT", "*i N": true with the name
// to save to when the request is a save.
static bool automatic_save_name(const std::string& request, const char* option, int option_int,
                                int count, std::string* name)
{
    // Stays false for requests that only change the pattern or index, and the caller then saves
    // nothing.
    bool save = false;
    if (count == 1) {
        if (is_name(request, "*++"))
            ++automatic_name_index;
        else if (is_name(request, "*--"))
            --automatic_name_index;
        else if (is_name(request, "*f") || is_name(request, "*f++")) {
            // The name is built before the index moves: at index 4 with "%d.k", "*f++" saves to
            // "4.k" and leaves 5 for the next save.
            if (!expand_name_pattern(automatic_name_pattern.c_str(), automatic_name_index, name))
                return false;
            if (is_name(request, "*f++"))
                ++automatic_name_index;
            save = true;
        } else if (!is_name(request, "*f?")) {
            print_error("!unknown option");
            return false;
        }
    } else if (count == 2) {
        if (is_name(request, "*f")) {
            // The new pattern is tried with index 0 first, so one that cannot be expanded leaves
            // the current pattern in force.
            std::string check;
            if (!expand_name_pattern(option, 0, &check))
                return false;
            automatic_name_pattern = option;
        } else if (is_name(request, "*i")) {
            automatic_name_index = option_int;
            print_message("index set to %d\n", automatic_name_index);
        } else {
            print_error("!unknown option");
            return false;
        }
    } else
        print_error("!bad usage of command");
    print_next_automatic_name();
    return save;
}

static std::string replace_all(const std::string& text, char c, const std::string& with)
{
    std::string result;
    for (char k : text)
        if (k == c)
            result += with;
        else
            result += k;
    return result;
}

static int save_to_temporary_buffer()
{
    CoordinateBuffer& t = temporary_coordinates;
    // The buffer only grows; a smaller link reuses the space and just lowers the count.
    if (t.capacity < nbeads) {
        auto* grown = static_cast<Vector*>(realloc(t.positions, (size_t)nbeads * sizeof(Vector)));
        // A failed realloc leaves the old block allocated, so it is freed and the buffer reset to
        // empty, which loading then reports.
        if (!grown) {
            print_error("!can't get memory for buffer!");
            free(t.positions);
            t = CoordinateBuffer{nullptr, 0, 0};
            return 0;
        }
        t.positions = grown;
        t.capacity = nbeads;
    }
    memcpy(t.positions, beads, (size_t)nbeads * sizeof(Vector));
    t.count = nbeads;
    if (params.verbose)
        print_message_text("link saved to temporary buffer\n");
    return 1;
}

static int write_link_file(const std::string& name, int format, bool append)
{
    bool text = is_text_save_format(format);
    // These two formats hold a single component. The check comes before the file is opened, so a
    // refusal touches nothing on disk.
    if ((format == 5 || format == 17) && ncomps != 1) {
        print_error("!Must be a one component knot.");
        return 0;
    }
    SafeFile out;
    if (!out.open(name, append))
        return 0;
    // Snapping changes the link itself, so it waits until the file is open.
    if (format == 6 || format == 21)
        snap_to_lattice_hook();
    int written = text ? write_text_link(out.file, format) : write_knot_file(out.file, format);
    if (!written) {
        // Drops the half-written temporary file, so the old target survives.
        out.discard();
        return 0;
    }
    if (!out.commit())
        return 0;
    save_time = get_time();
    // These names change only after the commit, so "*s" refers to a file that was completely
    // written.
    set_string(&last_saved_file, name.c_str());
    set_string(&last_file_name, name.c_str());
    if (params.verbose) {
        if (format == 18)
            print_message("Link saved to `%s' as NEWSUD.\n", name.c_str());
        else if (text)
            print_message("Link saved to `%s' as plain text.\n", name.c_str());
        else
            print_message("link saved to `%s'\n", name.c_str());
    }
    return 1;
}

// The graph file of graph mode, written by the graph code into a file
// that replaces the old one only when complete.
static int save_graph_file(const std::string& name, int format)
{
    if (!write_graph_hook) {
        print_error("!graph files are not available in this build");
        return 0;
    }
    SafeFile out;
    if (!out.open(name, false))
        return 0;
    if (!write_graph_hook(out.file, name.c_str(), format)) {
        // The temporary file is closed and removed before the error is reported.
        out.discard();
        print_error("!error writing file `%s'", name.c_str());
        return 0;
    }
    if (!out.commit())
        return 0;
    save_time = get_time();
    print_message("Graph saved to file `%s'.\n", name.c_str());
    return 1;
}

// Settles name and format first, then applies the checks, then writes. Returns 1 when something
// was saved; 0 covers failures, saves blocked by a limit, and requests that only adjust the
// automatic name.
int save_link_options(const char* name_given, const char* option, int option_int,
                      int option_kind, int count)
{
    init_knot_arena();
    // Taken and cleared before any return, so a refused save cannot pass the request on to the
    // next one.
    bool append = append_requested;
    append_requested = false;
    std::string name = name_given ? name_given : "";

    if (!name.empty() && name[0] == '&' && !preferences_name(&name))
        return 0;
    // Any other name starting with a star is a request about the automatic name.
    if (!name.empty() && name[0] == '*' && !is_name(name, "*") && !is_name(name, "*l") &&
        !is_name(name, "*s")) {
        std::string automatic;
        if (!automatic_save_name(name, option, option_int, count, &automatic))
            return 0;
        name = automatic;
        count = 1;
    }
    // Memory saves leave here, so the format choice and the bead and energy limits below do not
    // apply to them.
    if (is_memory_name(name.c_str()))
        return memory_save_to_name(name.c_str());
    // With 120 beads "k!.k" becomes "k120.k". Memory names have already left and keep their
    // exclamation marks.
    name = replace_all(name, '!', std::to_string(nbeads));

    // Three sources in rising order of weight: the sformat parameter, the name's suffix, and an
    // explicit format argument.
    int format = params.sformat;
    if (has_suffix(".txt", name.c_str()))
        format = 3;
    else if (has_suffix(".vect", name.c_str()))
        format = 19;
    if (count >= 2 && option) {
        if (option_kind & 3)
            format = option_int;
        else {
            // Stops at the first table entry the option abbreviates; k == n means that none
            // matched.
            int k = 0, n = (int)std::size(format_keywords);
            while (k < n && !is_abbrev_nocase(option, format_keywords[k].word))
                ++k;
            if (k == n) {
                print_error("!unknown option, nothing saved");
                return 0;
            }
            format = format_keywords[k].format;
        }
        if (params.verbose && format != params.sformat)
            print_message("using save format %d instead of default specified by `sformat' (%d)\n",
                          format, params.sformat);
    }
    if (graph_mode) {
        // Every save of a graph is the graph file, vertices or not.
        std::string expanded;
        if (name.empty()) {
            print_error("!Needs an argument.");
            return 0;
        }
        // In a graph's name the pattern is filled with the iteration count, not the automatic
        // index.
        if (!expand_name_pattern(name.c_str(), params.iteration, &expanded))
            return 0;
        return save_graph_file(expanded, format);
    }

    // Format 11 goes to the temporary buffer and needs no name.
    if ((count < 1 || name.empty()) && format != 11) {
        print_error("!needs an argument");
        return 0;
    }
    // A Celtic grid alone goes into a knot file; the text formats hold only the link.
    bool grid_alone = ncomps <= 0 && !is_text_save_format(format) && format != 11 &&
                      celtic_grid_to_save_hook && celtic_grid_to_save_hook();
    if (ncomps <= 0 && !grid_alone) {
        print_error("!nothing to save");
        return 0;
    }
    // The format was chosen while the name was still a star, so the suffix of the recalled name
    // has no say in it.
    if (is_name(name, "*") || is_name(name, "*l")) {
        if (!last_loaded_file || !*last_loaded_file) {
            print_error("!no last file loaded, not saving");
            return 0;
        }
        name = last_loaded_file;
    } else if (is_name(name, "*s")) {
        if (!last_saved_file || !*last_saved_file) {
            print_error("!no last file saved, not saving");
            return 0;
        }
        name = last_saved_file;
    }
    // Both limits are inclusive: a range of 10 to 100 still saves 100 beads.
    if (nbeads < params.savlow || nbeads > params.savhigh) {
        if (params.verbose)
            print_message("Number of beads (%d) outside of range [%d, %d], not saving.\n", nbeads,
                          params.savlow, params.savhigh);
        return 0;
    }
    double energy = 0;
    if (params.savenergy != 0) {
        // Without the energies a save the limit should block is not written either.
        if (!knot_energy_hook) {
            print_error("!knot energy is not available in this build, not saving");
            return 0;
        }
        energy = knot_energy_hook();
        // Written as a negated comparison so that an energy that is NaN is refused too. An energy
        // equal to the limit is also refused.
        if (!(energy < params.savenergy)) {
            print_message("knot energy of %f not less than maximum of %f, not saving\n", energy,
                          params.savenergy);
            return 0;
        }
        print_message("knot energy is %f\n", energy);
    }
    // The next save must then have fewer beads: saving 120 lowers the limit to 119.
    if (params.savimprove & 1) {
        print_message("changing `savhigh' from %d to %d\n", params.savhigh, nbeads - 1);
        params.savhigh = nbeads - 1;
    }
    // The comparison above is strict, so the next save needs an energy below this one.
    if ((params.savimprove & 2) && params.savenergy != 0) {
        print_message("changing `savenergy' from %f to %f\n", params.savenergy, energy);
        params.savenergy = energy;
        if (music_is_on())
            play_success_note();
    }
    // Comes after the limits, which therefore hold for the temporary buffer as well.
    if (format == 11)
        return save_to_temporary_buffer();

    // Replaces the first backslash and hash pair only: with 120 beads "a\#.k" becomes "a120.k".
    size_t mark = name.find("\\#");
    if (mark != std::string::npos)
        name.replace(mark, 2, std::to_string(nbeads));
    if (format == 12 && !has_suffix(".html", name.c_str()))
        name += ".html";
    return write_link_file(name, format, append);
}

int save_link(const char* name, int count)
{
    // A larger count is cut to 1, because there is no format argument to go with it.
    return save_link_options(name, nullptr, 0, 0, count > 1 ? 1 : count);
}

// ---- the old raw format ----

int save_old_raw(const char* name_given)
{
    if (!name_given || !*name_given) {
        print_error("!Needs an argument.");
        return 0;
    }
    std::string name;
    if (!expand_name_pattern(name_given, params.iteration, &name))
        return 0;
    if (graph_mode)
        return save_graph_file(name, params.sformat);
    SafeFile out;
    if (!out.open(name, false))
        return 0;
    FILE* f = out.file;
    // The view matrix is optional, so it is preceded by an eight-byte mark that distinguishes it
    // from a file starting with the component count.
    if (params.str_vm) {
        static const char mark[8] = {'V', 'i', 'e', 'w', '-', 'M', 0, 0};
        fwrite(mark, 1, sizeof mark, f);
        fwrite(view_matrix.m, sizeof(double), 16, f);
        print_message_text("\nView matrix saved.\n\n");
    }
    // From here the order is the component count, a first and last bead per component, the bead
    // count, then the previous-bead, next-bead and position arrays. Everything is in the machine's
    // own byte order.
    int32_t n = ncomps;
    fwrite(&n, sizeof n, 1, f);
    for (int c = 0; c < ncomps; ++c) {
        int32_t range[2] = {comps[c].first, comps[c].last};
        fwrite(range, sizeof(int32_t), 2, f);
    }
    n = nbeads;
    fwrite(&n, sizeof n, 1, f);
    // The neighbour arrays are written straight from memory as 32-bit values, so the build must
    // stop if int has another size.
    static_assert(sizeof(int) == sizeof(int32_t));
    fwrite(prev_bead, sizeof(int32_t), (size_t)nbeads, f);
    fwrite(next_bead, sizeof(int32_t), (size_t)nbeads, f);
    fwrite(beads, sizeof(Vector), (size_t)nbeads, f);
    if (!out.commit())
        return 0;
    save_time = get_time();
    if (params.verbose)
        print_message("Link saved to `%s'.\n", name.c_str());
    return 1;
}

// ---- commands ----

// load FILE | load combine|osum FILE | load sum FILE [C [A]] | load chrom FILE.fa ...
void cmd_load(CommandWords& w)
{
    // Needs a second word, so "load sum" on its own loads a file called sum.
    if (w.count >= 2 && is_abbrev(w.words[1], "sum")) {
        // ints is indexed one below words, so ints + 2 starts at the value of words[3], the first
        // argument after the file name.
        load_direct_sum(w.words[2], w.ints + 2, w.count);
        return;
    }
    // Without the ".fa" suffix the words go on to load_link, which takes "chrom" for an option.
    if (w.count >= 2 && is_abbrev(w.words[1], "chrom") && has_suffix(".fa", w.words[2])) {
        load_chromosome(w.words[2], w.ints + 2, w.count);
        return;
    }
    load_link(w.count >= 1 ? w.words[1] : "", w.count >= 2 ? w.words[2] : "", w.count);
}

// laod FILE | laod combine|osum FILE
void cmd_laod(CommandWords& w)
{
    load_link(w.count >= 1 ? w.words[1] : "", w.count >= 2 ? w.words[2] : "", w.count);
}

// save [-a] FILE [FORMAT] | save -c [CONVERSION]
void cmd_save(CommandWords& w)
{
    if (w.count >= 1 && strcmp(w.words[1], "-c") == 0) {  // exact: an option, not a file name
        if (set_coordinate_format(w.count >= 2 ? w.words[2] : "%.15g"))
            print_message("coordinate output format set to %s\n", coordinate_format);
        return;
    }
    int first = 1;
    if (w.count >= 1 && strcmp(w.words[1], "-a") == 0) {  // exact: an option, not a file name
        // The request travels through the shared flag, not an argument, so it must be set just
        // before the save call below.
        request_append_to_next_save();
        first = 2;
    }
    // For "save -a f.k ascii" the word count is 3 and first is 2, which leaves 2: the name in
    // words[2] and the format in words[3].
    int count = w.count - (first - 1);
    bool has_format = count >= 2;
    // The format word is words[first + 1], and its number and kind are at index first, because
    // those arrays start one lower.
    save_link_options(count >= 1 ? w.words[first] : "", has_format ? w.words[first + 1] : "",
                      has_format ? w.ints[first] : 0, has_format ? w.kinds[first] : 0, count);
}

// osave FILE
void cmd_osave(CommandWords& w)
{
    save_old_raw(w.count >= 1 ? w.words[1] : nullptr);
}

// oload
void cmd_oload(CommandWords& w)
{
    print_error("!command has been removed");
}
