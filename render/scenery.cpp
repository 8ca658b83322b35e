// The scenery list: adding objects from files, the link and groups, the
// `scenery` command, listing, saving, deleting, and the services other
// modules call (obstacles, lattice, music, centring, dynamics).
#include "render/scenery.h"

#include <GL/gl.h>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "analysis/forces.h"
#include "knot/arena.h"
#include "knot/colour.h"
#include "knot/view_matrix.h"
#include "render/commands.h"
#include "render/component_groups.h"
#include "render/eobj.h"
#include "render/render_local.h"
#include "render/scenery_scale.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/program.h"
#include "runtime/random.h"
#include "runtime/script_flow.h"
#include "runtime/strings.h"
#include "runtime/timed.h"
#include "runtime/util.h"
#include "runtime/window_table.h"

// Keeps a doubly linked list of objects placed around the link and carries out the commands that
// fill, change, save and empty it. `cmd_scenery` picks an action from the first word; adding an
// object first settles its placement, then obtains its geometry, then appends a list entry built
// from the current settings. Most settings therefore act on objects added later, and `scenery_set`
// copies some of them onto existing ones. Geometry is shared by reference count: list entries and
// the resident slot hold references, while the loading cache holds a bare pointer that has to be
// cleared when the geometry may go away.
ScenerySettings scenery_settings;
SceneryObject* scenery_head = nullptr;
SceneryObject* scenery_tail = nullptr;
Vector (*scenery_text_position_hook)(int id) = nullptr;
Vector (*scenery_project_4d_hook)(const double point[4]) = nullptr;

// Counts up for the whole run. Neither deletion nor `scenery_reset` winds it back, so the number
// of a deleted object is not handed out again by a reset.
static int next_scenery_id = 0;
// Geometry kept for reuse under a name starting with `|`. The slot owns one reference of its own,
// so the geometry outlives the list entries that show it.
static eOBJ* resident_object = nullptr;
// The loading cache: the object of the last file, while some scenery holds it.
static std::string last_file_name;
// Holds no reference. Code that gives up a list entry's reference has to clear this pointer, or
// the next load of the same name could return freed memory.
static eOBJ* last_object = nullptr;
static int last_flags = 0;
// `scenery push` and `pop`: one level.
struct PushedScenery {
    int group;
    double vertex_scale, scale;
    int priority;
};
// These starting values make a `pop` without an earlier `push` set group 0, both scales to 1 and
// priority 0.
static PushedScenery pushed{0, 1, 1, 0};

static constexpr Vector RESIDENT_POSITION{108, 16008, 1022};

// The settings `scenery init` and `reset` restore; the others keep their values.
static void restore_scenery_settings()
{
    ScenerySettings& s = scenery_settings;
    s.on = false;
    s.avoidance = false;
    s.dynamics = false;
    s.rolling = false;
    s.movable = false;
    s.sorting = true;
    s.orientation_mode = 0;
    s.offset = Vector{0, 0, 0};
    s.group = 0;
    s.priority = 0;
    s.scale = 1;
    scenery_display_scale = 1;
    s.alpha = 1;
    eobj_global_scale = 1;
    eobj_normal_index_first = false;
    s.reader_flags = 0;
    // Taken from the reset size, which `scenery snsize` also changes, so a size chosen by the user
    // survives a reset.
    s.snapshot_size = s.snapshot_size_reset;
    s.snapshot_cyl_rad = 0.9;
    s.acn_on = false;
    s.acn_time_limit = 8;
    s.acn_degree = false;
    s.active_present = false;
}

// Start-up values of every setting.
static bool scenery_settings_made = [] {
    // Runs during static initialisation, before any command. It covers the settings that a reset
    // leaves alone, then calls the reset routine for the rest.
    ScenerySettings& s = scenery_settings;
    s.grow_rate = 1;
    s.shrink_rate = 1;
    s.colour[0] = s.colour[1] = s.colour[2] = 1;
    // Must be set before `restore_scenery_settings` is called below, because that routine copies
    // it into `snapshot_size`.
    s.snapshot_size_reset = 128;
    s.snapshot_luxo = false;
    s.acn_level = 4;
    s.acn_min_crossings = 0;
    s.acn_hue_start = 0;
    s.acn_hue_increment = 20;
    s.acn_radius = 10;
    s.acn_rebuild = true;
    s.test_frame[0] = Vector{1, 0, 0};
    s.test_frame[1] = Vector{0, 1, 0};
    s.test_frame[2] = Vector{0, 0, 1};
    restore_scenery_settings();
    return true;
}();

int scenery_count()
{
    // Walks the list on each call; no running count is kept that insertions and deletions would
    // have to maintain.
    int n = 0;
    for (const SceneryObject* o = scenery_head; o; o = o->next)
        ++n;
    return n;
}

static void mark_redraw()
{
    params.dirty = 1;
}

// ---- the list ----

SceneryObject* scenery_new_object(int kind, const Vector& position)
{
    // Zeroed memory leaves `eobj` and `quad` null, which `delete_scenery_object` tests before
    // releasing them. The entry comes from `calloc`, so it must go back through `free`.
    SceneryObject* o = (SceneryObject*)calloc(1, sizeof(SceneryObject));
    if (!o) {
        print_error("!out of memory for scenery");
        return nullptr;
    }
    const ScenerySettings& s = scenery_settings;
    o->kind = kind;
    o->id = next_scenery_id++;
    o->scenery_group = s.group;
    o->priority = s.priority;
    o->rolling = s.rolling ? 1 : 0;
    // Current and target size start equal, so a new object has no growing or shrinking to do until
    // `scenery wmsize` sets another target.
    o->size = o->target_size = s.scale;
    o->grow_rate = s.grow_rate;
    o->shrink_rate = s.shrink_rate;
    o->created_time = o->roll_time = get_time();
    o->home_position = o->position = position;
    o->spin_axis = Vector{0, 0, 1};
    o->offset = s.offset;
    // The orientation mode supplies the first flag bits. Dynamics and, later, `apply_placement`
    // add theirs with `|=`, so this plain assignment has to come first.
    o->flags = s.orientation_mode;
    if (s.dynamics)
        o->flags |= SCENERY_DYNAMIC;
    // Appending at the tail keeps the list in order of creation, which is also the order used by
    // listing, saving and first-match searches.
    o->prev = scenery_tail;
    if (scenery_tail)
        scenery_tail->next = o;
    else
        scenery_head = o;
    scenery_tail = o;
    return o;
}

static void unlink_scenery_object(SceneryObject* o)
{
    // Where a neighbour is missing, the head or tail pointer is moved instead, so removing the
    // sole entry leaves both null. The entry's own links are left as they were, and freeing it is
    // up to the caller.
    if (o->prev)
        o->prev->next = o->next;
    else
        scenery_head = o->next;
    if (o->next)
        o->next->prev = o->prev;
    else
        scenery_tail = o->prev;
}

static void delete_scenery_object(SceneryObject* o)
{
    unlink_scenery_object(o);
    // Gives back the reference taken when the entry was added. Other entries or the resident slot
    // may still hold the same geometry.
    if (o->eobj)
        free_eobj(o->eobj);
    last_object = nullptr;  // it may have gone with this reference
    last_file_name.clear();
    if (o->quad) {
        // Deleting a texture needs a GL context, so without graphics only the memory is released.
        if (o->quad->texture && graphics_up())
            glDeleteTextures(1, &o->quad->texture);
        free(o->quad);
    }
    free(o);
}

static void delete_all_scenery()
{
    // Each deletion moves the head to the following entry, so the loop ends when the list is
    // empty.
    while (scenery_head)
        delete_scenery_object(scenery_head);
}

void scenery_delete_group(int group)
{
    for (SceneryObject* o = scenery_head; o;) {
        // The successor is read before the deletion, because the entry's memory is gone
        // afterwards.
        SceneryObject* next = o->next;
        if (o->scenery_group == group)
            delete_scenery_object(o);
        o = next;
    }
}

static void delete_scenery_named(const char* title)
{
    for (SceneryObject* o = scenery_head; o; o = o->next)
        if (o->kind == SCENERY_EOBJ && o->eobj && o->eobj->title &&
            strcmp(o->eobj->title, title) == 0) {
            // Removes the first object with this exact title and stops. Returning at once also
            // avoids reading `next` from the freed entry; further objects with the same title need
            // further calls.
            delete_scenery_object(o);
            return;
        }
}

void scenery_reset()
{
    // Gives up the slot's own reference. List entries showing the same geometry still hold theirs
    // until `delete_all_scenery` runs next.
    if (resident_object) {
        free_eobj(resident_object);
        resident_object = nullptr;
    }
    delete_all_scenery();
    last_object = nullptr;
    last_file_name.clear();
    last_flags = 0;
    // Asks for the crossing-number sphere to be made again, since its display list is deleted just
    // below when graphics are up.
    scenery_settings.acn_rebuild = true;
    if (graphics_up())
        scenery_delete_sphere_list();
    restore_scenery_settings();
}

// ---- locations ----

// Compared in this order.
static constexpr const char* location_words[] = {"bcomp", "ecomp", "cmcomp", "bead", "arclength",
                                                 "txt"};
// Entries match `location_words` by position, so the two lists must change together. Order also
// settles short forms: "b" picks "bcomp", while "be" is needed for "bead".
static constexpr int location_bits[] = {SCENERY_BCOMP, SCENERY_ECOMP, SCENERY_CMCOMP,
                                        SCENERY_BEAD,  SCENERY_ARCLENGTH, SCENERY_TXT};

int scenery_location_kind(const char* word)
{
    const int k = find_keyword(word, location_words);
    if (k < 0) {
        print_error("!Unknown option, try one of:  bead  bcomp  ecomp  arclength  txt");
        // Zero carries no location bit, so callers can use it as failure. The message has already
        // been printed.
        return 0;
    }
    return location_bits[k];
}

namespace {
// Where a new object goes.
struct Placement {
    Vector position{0, 0, 0};
    // Stays 0 for objects placed at a point, which then belong to no bead, component or text
    // position.
    int location = 0;  // location bits
    int index = 0;
    double fraction = 0;
    // Marks the X Y Z form. It is the one form that can pick up `SCENERY_MOVES_WITH_LINK`, so a
    // midpoint of two beads does not follow the link's shifts.
    bool plain_point = false;
    bool four_d = false;
    double point_4d[4] = {0, 0, 0, 0};
    bool resident = false;
};
}  // namespace

static int clamped_int(double x)
{
    // Converting a double beyond the range of `int` is undefined in C++, so such values are pinned
    // first: 1e12 becomes `INT_MAX`.
    return x > INT_MAX ? INT_MAX : x < INT_MIN ? INT_MIN : (int)x;
}

// A location word and its number; false after the message. The bead and
// component messages differ between objects and groups.
static bool locate(Placement& p, int kind, double x, bool group)
{
    if (kind == SCENERY_ARCLENGTH || kind == SCENERY_BEAD) {
        // An arc length is a fraction of the bead count and is turned into a bead position here.
        // With 200 beads, 0.3125 gives 62.5, stored as index 62 and fraction 0.5. The result is
        // kept as a bead location, so it is not worked out again if the bead count changes later.
        const double t = kind == SCENERY_ARCLENGTH ? nbeads * x : x;
        const double whole = std::floor(t);
        // Written as a negated range test so that NaN, which fails both comparisons, is refused as
        // well. The upper limit is the arena's capacity, not the number of beads now present.
        if (!(whole >= 0 && whole <= maxbeads)) {
            if (group)
                print_error("!illegal value for bead number");
            else
                print_error("!absurd value of %d for bead number", clamped_int(whole));
            return false;
        }
        p.location = SCENERY_BEAD;
        p.index = (int)whole;
        p.fraction = t - whole;
        return true;
    }
    if (kind == SCENERY_TXT) {
        p.location = SCENERY_TXT;
        p.index = (int)x;
        return true;
    }
    // A component has no position between two neighbours, so the fraction is dropped: 2.7 means
    // component 2.
    const double whole = std::floor(x);
    if (!(whole >= 0 && whole <= maxcomps)) {
        if (group)
            print_error("!illegal value for component number");
        else
            print_error("!ridiculous value of %d for component number", clamped_int(whole));
        return false;
    }
    // The kind is stored unchanged, so the start, end and centre-of-mass forms remain distinct in
    // the flags.
    p.location = kind;
    p.index = (int)whole;
    return true;
}

// The point forms of 5 and 6 arguments: "mbead" A B, X Y Z, X Y Z W.
static bool place_at_point(Placement& p, const char* const* words, const double* numbers, int count)
{
    // `mbead A B` and `X Y Z` both make five words counting the option and the name, so the
    // keyword has to be tested first.
    if (count == 5 && is_abbrev(words[2], "mbead")) {
        Vector a, b;
        if (!bead_point_vector(a, numbers[3]) || !bead_point_vector(b, numbers[4]))
            return false;
        midpoint_vector(p.position, a, b);
        print_message("scenery located at (%f, %f, %f) midpoint of beads %.1f and %.1f\n",
                      p.position.x, p.position.y, p.position.z, numbers[3], numbers[4]);
        return true;
    }
    if (count == 5) {
        p.position = Vector{numbers[2], numbers[3], numbers[4]};
        p.plain_point = true;
        return true;
    }
    p.four_d = true;
    // The four coordinates are kept as well as the projected point, so `apply_placement` can store
    // them with the object. Without a projection hook the position stays at the origin.
    for (int i = 0; i < 4; ++i)
        p.point_4d[i] = numbers[2 + i];
    if (scenery_project_4d_hook)
        p.position = scenery_project_4d_hook(p.point_4d);
    return true;
}

// The place the words after the name give by their count: none, a location
// word and its number, or a point; false after the message.
static bool place_by_count(Placement& p, const char* const* words, const double* numbers, int count,
                           bool group)
{
    // The count includes the option word and the name, so 2 means that no place was given and the
    // origin is used. Three words are refused here; `scenery_add_object` deals with its `resident`
    // form before calling.
    switch (count) {
    case 2: return true;
    case 4: {
        const int kind = scenery_location_kind(words[2]);
        // A kind of 0 stops before `locate`, since the unknown word has already been reported.
        return kind && locate(p, kind, numbers[3], group);
    }
    case 5:
    case 6: return place_at_point(p, words, numbers, count);
    default: print_error("!bad use of this command"); return false;
    }
}

static bool location_taken(int kind, int index)
{
    // Compares whole indices and ignores the edge fraction, so an object at bead 10.5 also
    // occupies bead 10.
    for (const SceneryObject* o = scenery_head; o; o = o->next)
        if ((o->flags & kind) && o->location_index == index)
            return true;
    return false;
}

// Location, behaviour and orientation of a new object from its placement.
static void apply_placement(SceneryObject* o, const Placement& p)
{
    // Adds to the flags that `scenery_new_object` set from the orientation and dynamics settings;
    // a plain assignment would lose them.
    o->flags |= p.location;
    if (p.plain_point && scenery_settings.movable)
        o->flags |= SCENERY_MOVES_WITH_LINK;
    o->location_index = p.index;
    o->edge_fraction = p.fraction;
    if (p.four_d) {
        o->flags |= SCENERY_4D;
        for (int i = 0; i < 4; ++i)
            o->point_4d[i] = p.point_4d[i];
    }
}

// ---- adding EOBJ objects ----

static constexpr const char* link_object_names[] = {".comp", ".link", ".filament", ".tube"};
// Entries match `link_object_names` by position. The `.tube` entry is a placeholder:
// `scenery_add_object` handles that name before this table is read.
static constexpr int link_object_kinds[] = {1, 2, 4, 0};

// The file's object, from the cache or read along the read path; null
// after its messages.
static eOBJ* load_scenery_file(const char* name)
{
    const ScenerySettings& s = scenery_settings;
    // A hit needs the same name as typed and the same reader flags, since the flags affect how a
    // file is read. Alpha is not compared, which is why `scenery alpha` clears the cache.
    if (last_object && last_file_name == name && last_flags == s.reader_flags) {
        if (params.Debug)
            print_message("data instance of previous scenery object\n");
        return last_object;
    }
    char path[MAX_WORD_LENGTH + 8];
    // The buffer is eight bytes longer than the longest word, leaving room for the suffix that may
    // be added next.
    snprintf(path, sizeof path, "%s", name);
    if (!has_suffix(".eobj", path))
        add_suffix(".eobj", path, sizeof path);
    FILE* file = nullptr;
    if (!open_in_path(path, "r", &file)) {
        last_object = nullptr;
        last_file_name.clear();
        return nullptr;
    }
    eOBJ* object = read_eobj(file, s.reader_flags, s.alpha);
    close_file(file);
    // A failed read empties the cache just as a failed open does, so the previous object is not
    // reused by a later call.
    if (!object) {
        last_object = nullptr;
        last_file_name.clear();
        return nullptr;
    }
    if (s.alpha != 1)
        set_eobj_alpha(object, s.alpha);
    if (params.verbose) {
        print_message("EOBJ ");
        if (object->title)
            print_message("`%s' ", object->title);
        if (s.reader_flags & EOBJ_ACTIVE)
            print_message("(ACTIVE) ");
        print_message("successfully read\n");
    }
    // Remembered without taking a reference. The caller must take one if it keeps the object.
    last_object = object;
    last_file_name = name;
    last_flags = s.reader_flags;
    return object;
}

void scenery_add_object(const char* const* words, const double* numbers, int count)
{
    ScenerySettings& s = scenery_settings;
    if (count < 2) {
        print_error("!Needs a filename");
        return;
    }
    const char* name = words[1];
    // With avoidance on, a bead, component or text position that is already occupied gets no
    // second object.
    if (s.avoidance && count == 4) {  // the located form: points have no location word
        const int kind = scenery_location_kind(words[2]);
        if (kind) {
            double at = numbers[3];
            int stored = kind;
            // Repeats the conversion `locate` makes, because arc-length objects are stored as bead
            // objects and have to be looked up as such.
            if (kind == SCENERY_ARCLENGTH) {
                at = nbeads * at;
                stored = SCENERY_BEAD;
            }
            if (location_taken(stored, (int)at)) {
                print_message("something already attached %s %f, ignoring\n", words[2],
                              numbers[3]);
                return;
            }
        }
    }
    // `.flags` is a setting in the place of a file name. It is handled before any placement is
    // worked out, and without a number it just reports the value.
    if (strcmp(name, ".flags") == 0) {
        if (count >= 3)
            s.reader_flags = (int)numbers[2];
        print_message("eobj flags set to %d\n", s.reader_flags);
        return;
    }
    // The leading dot is required before abbreviations are tried, so a file called "comp" is read
    // as a file while ".c" means the link's components. A path such as "./x" matches none of the
    // names and is also treated as a file.
    const int link_kind = name[0] == '.' ? find_keyword(name, link_object_names) : -1;
    if (link_kind == 3) {
        if (secure_mode) {
            print_error("!not allowed when running securely: %s", "scenery object .tube");
            return;
        }
        execute_command_text("cons arrow tube");
        return;
    }
    // Reading files is what secure mode blocks here. Objects made from the link and the resident
    // object need no file and go on.
    if (link_kind < 0 && name[0] != '|' && secure_mode) {
        print_error("!not allowed when running securely: %s", "scenery object");
        return;
    }

    // The place is settled before any geometry is made or read, so a malformed command leaves
    // nothing to release.
    Placement p;
    if (count == 3 && is_abbrev(words[2], "resident")) {
        print_message("making scenery resident\n");
        // The object still gets an ordinary list entry, at this fixed point, besides filling the
        // resident slot.
        p.position = RESIDENT_POSITION;
        p.resident = true;
    } else if (!place_by_count(p, words, numbers, count, false)) {
        return;
    }

    eOBJ* object = nullptr;
    if (link_kind >= 0) {
        object = eobj_from_link(link_object_kinds[link_kind], s.reader_flags);
        if (!object) {
            print_error("!Something terrible happened, can't do it!");
            return;
        }
        print_message("Current link installed as scenery object\n");
    } else if (name[0] == '|') {
        object = resident_object;
        if (!object) {
            print_error("!no resident EOBJ loaded");
            return;
        }
    } else {
        object = load_scenery_file(name);
        if (!object)
            return;
    }
    // The flag is set on the geometry itself, so other list entries sharing it become active too.
    if (s.reader_flags & EOBJ_ACTIVE) {
        object->flags |= EOBJ_ACTIVE;
        s.active_present = true;
    }
    // Without the comparison, making the current resident object resident again would release it
    // and then go on using it. When the objects differ, the old one loses the slot's hold and the
    // new one gains it.
    if (p.resident && object != resident_object) {
        if (resident_object)
            free_eobj(resident_object);
        resident_object = object;
        object->reference_count++;  // the resident slot's own hold
    }
    SceneryObject* o = scenery_new_object(SCENERY_EOBJ, p.position);
    if (!o)
        return;
    o->eobj = object;
    // This hold belongs to the list entry and is given back by `delete_scenery_object`. A new
    // resident object thus carries two: one for the slot and one for the entry.
    object->reference_count++;
    apply_placement(o, p);
}

bool scenery_has_resident()
{
    return resident_object != nullptr;
}

bool scenery_load_resident(const char* name)
{
    eOBJ* object = load_scenery_file(name);
    if (!object)
        return false;
    // The same exchange of holds as in `scenery_add_object`, but without a list entry: the
    // geometry waits in the slot until an object named with `|` shows it.
    if (object != resident_object) {
        if (resident_object)
            free_eobj(resident_object);
        resident_object = object;
        object->reference_count++;  // the resident slot's own hold
    }
    return true;
}

void scenery_add_eobj_at(const char* name, const Vector& point)
{
    char x[64], y[64], z[64];
    snprintf(x, sizeof x, "%f", point.x);
    snprintf(y, sizeof y, "%f", point.y);
    snprintf(z, sizeof z, "%f", point.z);
    // Lays the request out as the command line would be, so the five words select the X Y Z form
    // and the usual checks apply, secure mode included. The coordinates are taken from `numbers`;
    // the texts just have to differ from `mbead`, so cutting a very long number to 63 characters
    // does no harm.
    const char* words[] = {"object", name, x, y, z};
    const double numbers[] = {0, 0, point.x, point.y, point.z};
    scenery_add_object(words, numbers, 5);
}

// ---- adding group objects ----

void scenery_add_group(const char* const* words, const double* numbers, int count, bool subtract)
{
    if (count < 2) {
        print_error("!needs an index");
        return;
    }
    int group = 0;
    const char* name = words[1];
    // A leading digit means a group number, anything else a group name. Either way the result must
    // belong to an existing group before an entry is made.
    if (isdigit((unsigned char)name[0])) {
        group = (int)numbers[1];
    } else {
        group = find_group(name);
        if (group == NO_GROUP) {
            print_error("!unknown group name `%s", name);
            return;
        }
    }
    if (!group_by_number(group)) {
        print_error("!no group with number %d", group);
        return;
    }
    Placement p;
    if (!place_by_count(p, words, numbers, count, true))
        return;
    SceneryObject* o = scenery_new_object(SCENERY_GROUP, p.position);
    if (!o)
        return;
    o->group = group;
    if (subtract) {
        Vector at{0, 0, 0};
        // The group's own position is taken off, so that adding it back lands on the requested
        // point. A group at (1, 2, 3) asked for at (5, 5, 5) is stored as (4, 3, 2).
        group_position(group, at);
        sub_vector(o->position, o->position, at);
    }
    apply_placement(o, p);
}

// ---- set ----

static constexpr const char* set_options[] = {"rotate", "offset", "alpha",      "colour", "color",
                                              "zrot",   "autorotate", "axis", "scale"};

static void scenery_set(const CommandWords& w)
{
    const ScenerySettings& s = scenery_settings;
    // One line may hold several options. An option that takes numbers moves `k` past them, so the
    // next round starts at the following option word.
    for (int k = 2; k <= w.count; ++k) {
        const int option = find_keyword(w.words[k], set_options);
        // Gives the number in the i-th word after the current option. Words count from 1 and
        // `doubles` from 0, hence the minus one.
        auto number = [&](int i) { return w.doubles[k + i - 1]; };
        auto present = [&](int i) {
            return k + i <= w.count && (w.kinds[k + i - 1] & (WORD_REAL | WORD_INTEGER));
        };
        switch (option) {
        case 0:
            // The orientation bits are cleared before the current mode is put in, leaving
            // location, dynamics and other flags alone.
            for (SceneryObject* o = scenery_head; o; o = o->next)
                o->flags = (o->flags & ~SCENERY_ORIENTATION_BITS) | s.orientation_mode;
            break;
        case 1:
            for (SceneryObject* o = scenery_head; o; o = o->next)
                o->offset = s.offset;
            break;
        case 2:
            for (SceneryObject* o = scenery_head; o; o = o->next)
                if (o->kind == SCENERY_EOBJ && o->eobj)
                    set_eobj_alpha(o->eobj, s.alpha);
            break;
        case 3:
        case 4: {
            // No number colours the whole range, one number a single index, two numbers a range.
            // After the first is taken `k` moves on, so `present(1)` then asks about the second:
            // "colour 10 20" ends with low 10 and high 20.
            int low = 0, high = INT_MAX;
            if (present(1)) {
                low = high = (int)number(1);
                ++k;
                if (present(1)) {
                    high = (int)number(1);
                    ++k;
                }
            }
            for (SceneryObject* o = scenery_head; o; o = o->next)
                if (o->kind == SCENERY_EOBJ && o->eobj)
                    set_eobj_colour_range(o->eobj, s.colour, low, high);
            break;
        }
        case 5:
        case 6: {
            if (k + 4 > w.count) {
                print_error("!too few arguments, %d more required", k + 4 - w.count);
                return;
            }
            const double a = number(1), b = number(2), c = number(3), d = number(4);
            for (SceneryObject* o = scenery_head; o; o = o->next) {
                // Rate and phase are drawn separately for each object, so objects given the same
                // limits need not turn in step.
                o->spin_rate = rand_real(a, b);
                o->spin_phase = rand_real(c, d);
            }
            if (params.verbose)
                print_message("setting scenery auto rotation to (%f, %f) * T + (%f, %f)\n", a, b,
                              c, d);
            k += 4;
            break;
        }
        case 7: {
            if (k + 3 > w.count) {
                print_error("!too few arguments, %d more required", k + 3 - w.count);
                return;
            }
            const Vector axis{number(1), number(2), number(3)};
            // The numbers are skipped before the axis is checked, so after a zero axis the loop
            // carries on with the next option instead of reading them as options.
            k += 3;
            // A zero vector has no direction and cannot be scaled to length one.
            if (length_vector(axis) == 0) {
                print_error("!can't have the zero vector as a rotation axis");
                break;
            }
            Vector unit;
            normalize_vector(unit, axis);
            for (SceneryObject* o = scenery_head; o; o = o->next)
                o->spin_axis = unit;
            if (params.verbose)
                print_message("setting scenery auto rotation axis to (%f, %f, %f)\n", unit.x,
                              unit.y, unit.z);
            break;
        }
        case 8: break;
        default:
            print_message("unknown option `%s', choose from: rotate offset alpha colour autorotate\n",
                          w.words[k]);
        }
    }
}

// ---- listing and saving ----

void scenery_list()
{
    if (!scenery_head) {
        print_error("!no scenery loaded");
        return;
    }
    int n = 0;
    for (const SceneryObject* o = scenery_head; o; o = o->next, ++n) {
        print_message("#%d, ", o->id);
        if (o->kind == SCENERY_EOBJ) {
            print_message("object: %s ", o->eobj && o->eobj->title ? o->eobj->title : "");
            print_message(" loc %f %f %f  scale %f %f %f %f  flags %d\n", o->position.x,
                          o->position.y, o->position.z, o->size, o->target_size, o->grow_rate,
                          o->shrink_rate, o->flags);
        } else if (o->kind == SCENERY_QUAD) {
            print_message("textured quad: \n");
        } else {
            print_message("group: %d\n", o->group);
        }
    }
    print_message("number of scenery objects is %d\n", n);
}

void scenery_save(const char* name, const char* title)
{
    // The vertex total goes into the file's header, so it has to be known before anything is
    // written. Groups and quads contribute nothing, and a list of just those ends here.
    int total = 0;
    for (const SceneryObject* o = scenery_head; o; o = o->next)
        if (o->kind == SCENERY_EOBJ && o->eobj)
            total += o->eobj->vertex_count;
    if (total <= 0) {
        print_error("!nothing to save");
        return;
    }
    char file_name[MAX_WORD_LENGTH + 8];
    snprintf(file_name, sizeof file_name, "%s", name && name[0] ? name : "scenery");
    add_suffix(".eobj", file_name, sizeof file_name);
    // Written beside the target and renamed over it, so a failure keeps the old file.
    const std::string temporary = std::string(file_name) + ".qvsave" + std::to_string((long)getpid()) + "~";
    FILE* file = nullptr;
    // Set for this one open, so that the path actually used is left in `message_buffer`, and
    // cleared straight after.
    copy_found_path = 1;
    const int opened = open_in_path_quietly(temporary.c_str(), "w", &file);
    copy_found_path = 0;
    if (!opened) {
        print_error("!Can't open file `%s'", file_name);
        return;
    }
    // Copied at once, before another message can overwrite the shared buffer.
    const std::string written_path = message_buffer;
    // Cuts the temporary ending off the opened path, which keeps the directory that the path
    // search chose. For "a.eobj" and process 123 the ending is ".qvsave123~", so 11 characters go.
    const std::string target = written_path.substr(0, written_path.size() - (temporary.size() - strlen(file_name)));
    fprintf(file, "# %s\n%d\n", title && title[0] ? title : file_name, total);
    for (const SceneryObject* o = scenery_head; o; o = o->next)
        if (o->kind == SCENERY_EOBJ && o->eobj)
            write_eobj_block(file, o->eobj, false, 0);
    // The second pass shifts each object's entries by the number of vertices written for the
    // objects before it. Two objects with 8 and 12 vertices get offsets 0 and 8. Both passes must
    // visit the same objects in the same order.
    int offset = 0;
    for (const SceneryObject* o = scenery_head; o; o = o->next)
        if (o->kind == SCENERY_EOBJ && o->eobj) {
            write_eobj_block(file, o->eobj, true, offset);
            offset += o->eobj->vertex_count;
        }
    // Buffered output can fail as late as the flush or the close, so both results count. `fclose`
    // stands first in its expression so that the file is closed even after an earlier error.
    bool ok = fflush(file) == 0 && !ferror(file);
    ok = fclose(file) == 0 && ok;
    // The rename happens only after a complete write. If either step fails, the temporary file is
    // removed and the previous target stays in place.
    if (!ok || rename(written_path.c_str(), target.c_str()) != 0) {
        unlink(written_path.c_str());
        print_error("!error writing file `%s'", file_name);
        return;
    }
    if (params.verbose)
        print_message("scenery saved to file `%s'\n", file_name);
}

// ---- services ----

bool scenery_box_contains(const Vector& point)
{
    for (const SceneryObject* o = scenery_head; o; o = o->next)
        if (o->kind == SCENERY_EOBJ && eobj_box_contains(o->eobj, point))
            return true;
    return false;
}

bool rasterize_scenery_object(int id, unsigned char value, unsigned char* lattice, int side,
                              const int offset[3])
{
    for (const SceneryObject* o = scenery_head; o; o = o->next) {
        if (o->id != id)
            continue;
        if (o->kind != SCENERY_EOBJ || !o->eobj) {
            print_error("!scenery object #%d is not of the right kind", id);
            return false;
        }
        // Numbers are unique in the list, so the first match decides the result and no further
        // entry is looked at.
        return rasterize_eobj(o->eobj, value, lattice, side, offset);
    }
    print_error("!no scenery with ID number %d", id);
    return false;
}

void scenery_move_to_bead(int bead)
{
    for (SceneryObject* o = scenery_head; o; o = o->next)
        if (o->flags & SCENERY_BEAD) {
            // Moves the first object bound to a bead and leaves later ones where they are. Its
            // edge fraction is kept, so an object halfway along an edge stays halfway along the
            // new one.
            o->location_index = bead;
            mark_redraw();
            return;
        }
}

void scenery_shift(const Vector& v)
{
    for (SceneryObject* o = scenery_head; o; o = o->next)
        if (o->flags & SCENERY_MOVES_WITH_LINK)
            sub_vector(o->position, o->position, v);
}

void scenery_dynamics_step()
{
    // The screen's y axis in world coordinates: the view rotation's second row.
    const Vector up{view_matrix.m[1], view_matrix.m[5], view_matrix.m[9]};
    for (SceneryObject* o = scenery_head; o; o = o->next) {
        if (!(o->flags & SCENERY_DYNAMIC))
            continue;
        // Must start at zero, since a point that yields no force leaves it unchanged.
        Vector push{0, 0, 0};
        // A bead on the object's point gives no direction and adds nothing.
        electric_force_at_point(push, o->position);
        // The push is replaced at each step, not added to the last one, so objects gather no
        // speed. `par0` scales the force and `par1` the drift along the screen's vertical, where a
        // negative value moves them down.
        mult_vector(o->push, params.par0, push);
        add_vector(o->position, o->position, o->push);
        Vector drift;
        mult_vector(drift, params.par1, up);
        add_vector(o->position, o->position, drift);
    }
}

// ---- the command ----

static void print_switch(const char* what, bool on)
{
    print_message("%s%s", what, on ? "on\n" : "off\n");
}

// With a number: the switch := number != 0.
static void number_switch(const CommandWords& w, bool& flag)
{
    // Without a number the switch keeps its state, and the caller's message then serves as a
    // query.
    if (w.count >= 2)
        flag = w.ints[1] != 0;
}

static void set_value_verbosely(const CommandWords& w, double& value, const char* shown)
{
    // A word that is not a number is ignored, leaving the old value to be reported in verbose
    // mode.
    if (w.count >= 2 && (w.kinds[1] & (WORD_REAL | WORD_INTEGER)))
        value = w.doubles[1];
    if (params.verbose)
        print_message("scenery %s set to %f\n", shown, value);
}

// Words 1.. of the line as texts and numbers from index `from` on.
struct WordList {
    const char* words[MAX_COMMAND_WORDS];
    double numbers[MAX_COMMAND_WORDS];
    int count;
};
static WordList words_from(const CommandWords& w, int from)
{
    WordList list{};
    // For "scenery object f 1 2 3", `from` 1 gives five entries starting with "object", the layout
    // `scenery_add_object` expects. The texts are pointers into the command's words, so the list
    // must not outlive them.
    list.count = w.count - from + 1;
    for (int i = 0; i < list.count; ++i) {
        list.words[i] = w.words[from + i];
        list.numbers[i] = w.doubles[from + i - 1];
    }
    return list;
}

static constexpr const char* rotate_modes[] = {"billboard", "orientation", "yorientation",
                                               "walk",      "testing",     "none"};
// Entries match `rotate_modes` by position; the final 0 makes "none" a mode with no orientation
// bit.
static constexpr int rotate_bits[] = {SCENERY_BILLBOARD, SCENERY_ORIENTATION,
                                      SCENERY_YORIENTATION, SCENERY_WALK, SCENERY_TESTING, 0};

static void scenery_acn(const CommandWords& w)
{
    ScenerySettings& s = scenery_settings;
    if (w.count < 2) {
        print_error("!too few arguments, %d more required", 1);
        return;
    }
    const char* word = w.words[2];
    if (is_abbrev(word, "on")) {
        s.acn_on = true;
    } else if (is_abbrev(word, "off")) {
        s.acn_on = false;
    } else if (is_abbrev(word, "time")) {
        if (w.count >= 3)
            s.acn_time_limit = w.doubles[2];
        char text[64];
        duration_text(text, sizeof text, s.acn_time_limit);
        print_message("Subdivision time limit set to %s (%.1f seconds).\n", text,
                      s.acn_time_limit);
    } else if (is_abbrev(word, "level") && w.count >= 3) {
        s.acn_level = w.ints[2];
        // The sphere depends on this value, so it is marked to be made again. The same goes for
        // the crossing minimum, the hues and the choice between `acn` and `degree`.
        s.acn_rebuild = true;
    } else if (is_abbrev(word, "minxing") && w.count >= 3) {
        s.acn_min_crossings = w.ints[2];
        s.acn_rebuild = true;
    } else if (is_abbrev(word, "hue") && w.count >= 4) {
        s.acn_hue_start = w.doubles[2];
        s.acn_hue_increment = w.doubles[3];
        s.acn_rebuild = true;
    } else if (is_abbrev(word, "radius") && w.count >= 3) {
        // Changing the radius does not set the rebuild mark, unlike the level, minimum and hue
        // options.
        s.acn_radius = w.doubles[2];
    } else if (is_abbrev(word, "acn")) {
        s.acn_degree = false;
        s.acn_rebuild = true;
    } else if (is_abbrev(word, "degree")) {
        s.acn_degree = true;
        s.acn_rebuild = true;
    } else if (is_abbrev(word, "bridge")) {
        print_error("!not implemented yet");
    } else if (is_abbrev(word, "level") || is_abbrev(word, "minxing") ||
               is_abbrev(word, "radius") || is_abbrev(word, "hue")) {
        // These words reach this point when their numbers are missing, because the branches above
        // also test the word count.
        print_error("!too few arguments, %d more required", is_abbrev(word, "hue") ? 2 : 1);
    } else {
        print_error("!scenery: unknown option `%s'", word);
    }
}

static void scenery_snsize(const CommandWords& w)
{
    ScenerySettings& s = scenery_settings;
    if (w.count >= 2) {
        const int n = w.ints[1];
        // The snapshot has to fit inside the view window, so the shorter side sets the limit: a
        // window of 800 by 600 refuses 601.
        const int smallest = std::min(windows[VIEW_WINDOW].width, windows[VIEW_WINDOW].height);
        if (n > smallest) {
            print_error("!snapshot viewport size must not be greater than minimum window "
                        "dimensions (%d).",
                        smallest);
            return;
        }
        if (n < 4 || n > 4096) {
            print_error("!Absurd value of %d for snapshot viewport size.", n);
            return;
        }
        // Both sizes are set together; otherwise the next reset would bring back the earlier one.
        s.snapshot_size = s.snapshot_size_reset = n;
    }
    print_message("Scenery snapshot is %d pixels, will reset to %d pixels upon a Quorvane "
                  "reset.\n",
                  s.snapshot_size, s.snapshot_size_reset);
}

static void scenery_colour(const CommandWords& w)
{
    ScenerySettings& s = scenery_settings;
    if (w.count >= 4) {
        for (int i = 0; i < 3; ++i)
            s.colour[i] = w.doubles[1 + i];
    } else if (w.count >= 2) {
        // The colour is parsed into a local array first, so an unknown colour leaves the current
        // setting whole.
        double rgb[3];
        if (!parse_colour_rgb(w.words[2], &rgb[0], &rgb[1], &rgb[2]))
            return;
        for (int i = 0; i < 3; ++i)
            s.colour[i] = rgb[i];
    }
    print_message("scenery EOBJ colour set to (%f, %f, %f)\n", s.colour[0], s.colour[1],
                  s.colour[2]);
}

// Deletes every group object whose group position plus its own lies below y.
static void scenery_cull(double y)
{
    for (SceneryObject* o = scenery_head; o;) {
        // Read before the entry may be deleted.
        SceneryObject* next = o->next;
        if (o->kind == SCENERY_GROUP) {
            Vector at{0, 0, 0};
            group_position(o->group, at);
            // A group object's own position is relative to its group, so the two heights are
            // added: group height 3 and object height -5 give -2, which a limit of 0 removes.
            if (at.y + o->position.y < y)
                delete_scenery_object(o);
        }
        o = next;
    }
}

// Compared in this order.
static constexpr const char* scenery_words[] = {
    "snapshot", "on",     "off",     "toggle",  "init",     "delete", "offset", "avoid",
    "dynamic",  "rolling", "movable", "set",    "translate", "shift", "rotate", "cull",
    "sort",     "snsize", "sncyl",   "snluxo",  "scale",    "wmincr", "wmdecr", "wmsize",
    "vscale",   "alpha",  "dscale",  "detach",  "zrot",     "acn",    "map",    "group",
    "priority", "push",   "pop",     "object",  "knot",     "oknot",  "list",   "colour",
    "color",    "ofn",    "save",    "tritri",  "test"};

// scenery WORD [ARGUMENTS]
void cmd_scenery(CommandWords& w)
{
    if (!graphics_up())
        return;
    ScenerySettings& s = scenery_settings;
    if (w.count < 1) {
        print_error("!too few arguments, %d more required", 1);
        return;
    }
    const char* word = w.words[1];
    // The result is the word's position in `scenery_words`, and the case labels below are those
    // positions. Inserting or moving a word means renumbering the cases. Earlier words win short
    // forms, so "s" is "snapshot" and "off" is not taken for "offset".
    const int option = find_keyword(word, scenery_words);
    // Cases that change nothing visible turn this off. Cases that stop with an error return
    // directly and so skip the redraw as well.
    bool redraw = true;
    switch (option) {
    case 0: {
        const WordList list = words_from(w, 2);
        scenery_snapshot(list.words, list.numbers, list.count);
        break;
    }
    case 1: s.on = true; break;
    case 2: s.on = false; break;
    case 3: s.on = !s.on; break;
    case 4: scenery_reset(); break;
    case 5:
        if (w.count == 3 && strcmp(w.words[2], "group") == 0)  // exact: a title may be "g"
            scenery_delete_group(w.ints[2]);
        else if (w.count >= 2)
            delete_scenery_named(w.words[2]);
        else
            delete_all_scenery();
        break;
    case 6:
        if (w.count < 4) {
            print_error("!too few arguments, %d more required", 4 - w.count);
            return;
        }
        // Used for objects added from now on, so the picture does not change yet. `scenery set
        // offset` copies it to existing objects.
        s.offset = Vector{w.doubles[1], w.doubles[2], w.doubles[3]};
        redraw = false;
        break;
    case 7:
        number_switch(w, s.avoidance);
        print_switch("scenery avoidance is ", s.avoidance);
        break;
    case 8:
        number_switch(w, s.dynamics);
        print_switch("scenery dynamics is ", s.dynamics);
        break;
    case 9:
        number_switch(w, s.rolling);
        print_switch("scenery rolling is ", s.rolling);
        // Groups have their own rolling switch, which is kept in step by running its command.
        execute_command_text(s.rolling ? "group roll on" : "group roll off");
        break;
    // There is no word for turning this off; `scenery init` clears it. It affects objects placed
    // later by X Y Z.
    case 10: s.movable = true; break;
    case 11: scenery_set(w); break;
    case 12: {
        if (w.count < 4) {
            print_error("!too few arguments, %d more required", 4 - w.count);
            return;
        }
        const Vector by{w.doubles[1], w.doubles[2], w.doubles[3]};
        for (SceneryObject* o = scenery_head; o; o = o->next)
            add_vector(o->position, o->position, by);
        break;
    }
    case 13:
        // Taking a remainder needs at least one bead. Indices wrap round: with 100 beads, index 98
        // shifted by 5 becomes 3, and index 2 shifted by -5 becomes 97.
        if (nbeads > 0 && w.count >= 2)
            for (SceneryObject* o = scenery_head; o; o = o->next)
                if (o->flags & SCENERY_BEAD)
                    o->location_index = (int)positive_fmod(o->location_index + w.ints[1] + nbeads, nbeads);
        break;
    case 14: {
        const int mode = w.count >= 2 ? find_keyword(w.words[2], rotate_modes) : -1;
        if (mode < 0) {
            print_error("!Unknown option, choose from: none  billboard  orientation  yorientation"
                        "  walk");
            return;
        }
        // Goes into the flags of objects added later; existing objects take it through `scenery
        // set rotate`.
        s.orientation_mode = rotate_bits[mode];
        break;
    }
    case 15:
        if (w.count < 3) {
            print_error("!too few arguments, %d more required", 3 - w.count);
            return;
        }
        scenery_cull(w.doubles[2]);
        break;
    case 16:
        number_switch(w, s.sorting);
        print_message("Snapshot sorting is %s", s.sorting ? "on.\n" : "off.\n");
        break;
    case 17: scenery_snsize(w); break;
    case 18:
        if (w.count >= 2)
            s.snapshot_cyl_rad = w.doubles[1];
        print_message("Scenery snapshot cyl-rad is %f.\n", s.snapshot_cyl_rad);
        break;
    case 19:
        number_switch(w, s.snapshot_luxo);
        print_message("Scenery snapshot luxo mode is %s", s.snapshot_luxo ? "on.\n" : "off.\n");
        break;
    case 20: set_value_verbosely(w, s.scale, "scale"); break;
    case 21: set_value_verbosely(w, s.grow_rate, "wmincr"); break;
    case 22: set_value_verbosely(w, s.shrink_rate, "wmdecr"); break;
    case 23: {
        if (w.count < 3) {
            print_error("!too few arguments, %d more required", 3 - w.count);
            return;
        }
        // Titles are compared over the length of the given word, so a prefix selects all objects
        // whose titles begin with it. The current size is left alone and just the target changes.
        const size_t n = strlen(w.words[2]);
        for (SceneryObject* o = scenery_head; o; o = o->next)
            if (o->kind == SCENERY_EOBJ && o->eobj && o->eobj->title &&
                strncmp(o->eobj->title, w.words[2], n) == 0)
                o->target_size = w.doubles[2];
        break;
    }
    case 24: set_value_verbosely(w, eobj_global_scale, "vertex scale"); break;
    case 25:
        if (w.count >= 2) {
            // A cached object keeps the alpha it was read with. Forgetting it makes the next load
            // read the file again and apply the new value.
            last_object = nullptr;
            last_file_name.clear();
        }
        set_value_verbosely(w, s.alpha, "alpha");
        break;
    case 26: set_value_verbosely(w, scenery_display_scale, "display scale"); break;
    case 27:
        if (w.count < 2) {
            print_error("!too few arguments, %d more required", 1);
            return;
        }
        for (SceneryObject* o = scenery_head; o; o = o->next)
            if (o->kind == SCENERY_EOBJ && o->eobj && o->eobj->title &&
                strcmp(o->eobj->title, w.words[2]) == 0)  // exact: titles match whole
                o->flags &= ~SCENERY_LOCATION_BITS;
        break;
    case 28:
        if (w.count < 3) {
            print_error("!too few arguments, %d more required", 3 - w.count);
            return;
        }
        print_message("%f * T + %f\n", w.doubles[1], w.doubles[2]);
        break;
    case 29:
    case 30: scenery_acn(w); break;
    case 31:
    case 32:
        if (w.count != 2) {
            print_error("!bad use of this command");
            return;
        }
        (option == 31 ? s.group : s.priority) = w.ints[1];
        break;
    // There is one saved set, so a second `push` replaces the first. `pop` leaves the saved values
    // in place and can be repeated.
    case 33: pushed = {s.group, eobj_global_scale, s.scale, s.priority}; break;
    case 34:
        s.group = pushed.group;
        eobj_global_scale = pushed.vertex_scale;
        s.scale = pushed.scale;
        s.priority = pushed.priority;
        break;
    case 35: {
        const WordList list = words_from(w, 1);
        scenery_add_object(list.words, list.numbers, list.count);
        break;
    }
    case 36:
    case 37: {
        // `oknot` shares this path with `knot` but has the group's own position subtracted, so the
        // given place is where the group appears.
        const WordList list = words_from(w, 1);
        scenery_add_group(list.words, list.numbers, list.count, option == 37);
        break;
    }
    case 38:
        scenery_list();
        redraw = false;
        break;
    case 39:
    case 40: scenery_colour(w); break;
    case 41: {
        // A local copy serves because `number_switch` takes a reference to a `bool`.
        bool order = eobj_normal_index_first;
        number_switch(w, order);
        eobj_normal_index_first = order;
        print_message("using old fancy normals: %s", order ? "yes\n" : "no\n");
        break;
    }
    case 42:
        if (secure_mode) {
            print_error("!not allowed when running securely: %s", "scenery save");
            return;
        }
        scenery_save(w.count >= 2 ? w.words[2] : nullptr, w.count >= 3 ? w.words[3] : nullptr);
        break;
    case 43: break;
    case 44:
        if (w.count < 7) {
            print_error("!too few arguments, %d more required", 7 - w.count);
            return;
        }
        s.test_frame[0] = Vector{w.doubles[1], w.doubles[2], w.doubles[3]};
        s.test_frame[1] = Vector{w.doubles[4], w.doubles[5], w.doubles[6]};
        // The third vector is the cross product of the two given, at right angles to both. It is
        // not scaled to length one: (2, 0, 0) and (0, 3, 0) give (0, 0, 6).
        cross_vector(s.test_frame[2], s.test_frame[0], s.test_frame[1]);
        break;
    default: print_error("!scenery: unknown option `%s'", word); return;
    }
    if (redraw)
        mark_redraw();
}
