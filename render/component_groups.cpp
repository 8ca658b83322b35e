// The component group table, the `group` command and the groups' drawing.
#include "render/component_groups.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/commands.h"
#include "render/gl_state.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/program.h"
#include "runtime/random.h"
#include "runtime/strings.h"
#include "runtime/timed.h"

// Keeps a table of two-state figures copied from the current link and draws them as coloured line
// loops. group_add splits the link's beads and components into two halves, one for each state,
// stores the copy and then deletes the link. Each drawing goes through advance_component_group,
// which blends the two halves by the current state, moves the morph and the spin on by the clock,
// and takes over the position. The group command changes the fields that the next drawing reads.
// An empty table means not yet set up, and the first add allocates it; numbers from ngroups up
// name no group.
static std::vector<ComponentGroup> groups;  // empty until the first add
static int ngroups = 0;
static float group_line_width = 1.0f;

// Added to the clock when a group is made, so group_morph_state keeps returning the stored state
// until a transform option sets a real start.
static constexpr double NOT_YET = 9999999.9;  // a morph start beyond any session

// All slots are allocated at once and group_add fills them in place, so the vector does not grow
// and pointers from group_by_number stay valid until the table is set up again or freed.
void init_groups()
{
    print_message_text("init_groups () NOT MEMORY MANAGED PROPERLY!!\n");
    groups.assign(GROUP_SLOTS, ComponentGroup{});
    ngroups = 0;
}

// Leaves the vector empty, which is the sign group_add takes to allocate again. With the count at
// 0, group_by_number answers null for any index.
void free_groups()
{
    groups.clear();
    groups.shrink_to_fit();
    ngroups = 0;
}

int group_count()
{
    return ngroups;
}

ComponentGroup* group_by_number(int index)
{
    if (index < 0 || index >= ngroups)
        return nullptr;
    return &groups[(size_t)index];
}

// Names are not checked for duplicates when added, so the earliest group of a name is the one
// found; a later one can be reached by its number.
int find_group(const char* name)
{
    for (int i = 0; i < ngroups; ++i)
        if (groups[(size_t)i].name == name)  // exact: names are whole strings
            return i;
    return NO_GROUP;
}

// Checks come before the table is touched, so a refusal leaves the link and the groups as they
// were. On success the link has been consumed by the group.
int group_add(const char* name, int states)
{
    if (groups.empty())
        init_groups();
    if (nbeads <= 2) {
        print_error("!nothing to add");
        return -1;
    }
    if (states < 1) {
        print_error("!must have at least one state");
        return -1;
    }
    if (ncomps % states != 0) {
        print_error("!number of components (%d) must be multiple of number of states (%d)",
                    ncomps, states);
        return -1;
    }
    if (ngroups >= MAX_GROUPS) {
        print_error("!too many groups");
        return -1;
    }
    // Filled aside and stored only when complete, so a refusal leaves no half group.
    ComponentGroup g{};
    g.random_a = rand_real(0.5, 2.0);
    g.random_b = rand_uniform();
    const double now = get_time();
    g.transform_start = now + NOT_YET;
    if (states != 2) {
        print_error("!can only handle 2 states for now!");
        return -1;
    }
    g.bead_counts.resize((size_t)ncomps);
    g.components.assign(comps, comps + ncomps);
    for (int c = 0; c < ncomps; ++c)
        g.bead_counts[(size_t)c] = comps[c].last - comps[c].first + 1;
    // The first half of the components is state 0 and the second half state 1, paired by position:
    // with 6 components, 0 pairs with 3, 1 with 4 and 2 with 5. Paired components need equal bead
    // counts because the blend runs bead by bead.
    const int half = ncomps / 2;
    for (int c = 0; c < half; ++c)
        if (g.bead_counts[(size_t)c] != g.bead_counts[(size_t)(c + half)]) {
            print_error("!number of beads (%d) is not equal to (%d)", g.bead_counts[(size_t)c],
                        g.bead_counts[(size_t)(c + half)]);
            return -1;
        }
    g.nstates = 2;
    g.name = name;
    g.nbeads = nbeads;
    g.ncomps = ncomps;
    g.ncomps_per_state = half;
    g.stored.assign(beads, beads + nbeads);
    g.nbeads_per_state = nbeads / 2;
    g.current.assign(g.stored.begin(), g.stored.begin() + g.nbeads_per_state);
    g.time_zero = g.last_time = now;
    g.raxis = Vector{0, 0, 1};
    // The radius is the largest distance from the origin among state 0's beads;
    // group_rolling_distance_at uses it as the wheel radius.
    for (int i = 0; i < g.nbeads_per_state; ++i)
        g.max_radius = std::max(g.max_radius, length_vector(g.stored[(size_t)i]));
    const int index = ngroups;
    groups[(size_t)index] = std::move(g);
    // Runs after beads and components have been copied into the group, since the link they came
    // from goes away here.
    execute_command_text("delete all");
    ++ngroups;
    return index;
}

void group_position(int index, Vector& out)
{
    if (const ComponentGroup* g = group_by_number(index))
        out = g->offset;
}

double group_rolling_distance_at(int index, double since, double now)
{
    const ComponentGroup* g = group_by_number(index);
    if (!g)
        return 0;
    // Turns made times the circumference: at 180 degrees per second for 2 seconds with radius 3,
    // one turn gives 2 x pi x 3, about 18.85.
    return (now - since) * g->rot_frequency / 360 * 2 * M_PI * g->max_radius;
}

double group_rolling_distance(int index, double since)
{
    return group_rolling_distance_at(index, since, get_time());
}

double group_morph_state(const ComponentGroup& g, double now)
{
    // With a start at 10 and a duration of 4, time 11 gives 0.25 and time 14 or later gives 1. At
    // exactly 10 the stored state is still returned.
    if (!(g.transform_start < now))
        return g.state;
    // A duration of zero or less jumps straight to state 1 and keeps the division below away from
    // zero.
    if (!(g.transform_duration > 0))
        return 1;
    return std::min(1.0, (now - g.transform_start) / g.transform_duration);
}

void advance_component_group(int index, double now)
{
    ComponentGroup* g = group_by_number(index);
    if (!g)
        return;
    // Bead i of state 0 lies n places before its partner in stored, so i and i + n are the two
    // ends of the blend.
    const size_t n = (size_t)g->nbeads_per_state;
    for (size_t i = 0; i < n; ++i)
        interpolate_vector(g->current[i], g->stored[i], g->stored[i + n], g->state);
    g->state = group_morph_state(*g, now);
    // The frequency is scaled by the time since the last call, but the phase is added whole on
    // each call. At 90 degrees per second, half a second and phase 0 add 45 degrees.
    g->rot_current += (now - g->last_time) * g->rot_frequency + g->rot_phase;
    g->last_time = now;
    g->offset = g->position;
}

static void rotate_about(double degrees, const Vector& axis)
{
    if (length_vector(axis) > 0)  // a zero axis would turn by nonsense
        glRotated(degrees, axis.x, axis.y, axis.z);
}

void draw_component_group(int index)
{
    ComponentGroup* g = group_by_number(index);
    if (!g || !graphics_up())
        return;
    // Saves lighting, texturing, line width and colour, which are all changed below, so the rest
    // of the scenery is drawn with its own settings.
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glPushMatrix();
    // Issued before the translation, so this turn also swings the group's position about the scene
    // origin. The spin further down comes after the translation and turns the figure about its own
    // origin.
    rotate_about(g->angle, g->axis);
    advance_component_group(index, get_time());
    glLineWidth(group_line_width * (float)line_width_factor);
    glTranslated(g->offset.x, g->offset.y, g->offset.z);
    rotate_about(g->rot_current, g->raxis);
    // Only state 0's components are walked, because current holds one state's beads and their
    // first and last indices fall in that half.
    for (int c = 0; c < g->ncomps_per_state; ++c) {
        const Component& comp = g->components[(size_t)c];
        glColor3dv(comp.colour);
        glBegin(GL_LINE_LOOP);
        for (int b = comp.first; b <= comp.last; ++b)
            glVertex3d(g->current[(size_t)b].x, g->current[(size_t)b].y,
                       g->current[(size_t)b].z);
        glEnd();
    }
    glPopMatrix();
    glPopAttrib();
}

// Groups stay in the table with their beads; what goes back is the state, the turning, the
// position and the shared line width. The offset follows the position at the next drawing.
void reset_groups()
{
    for (int i = 0; i < ngroups; ++i) {
        ComponentGroup& g = groups[(size_t)i];
        g.state = 0;
        g.rolling = 0;
        g.angle = g.rot_frequency = g.rot_phase = g.rot_current = 0;
        g.position = Vector{0, 0, 0};
        g.raxis = Vector{0, 0, 1};
    }
    group_line_width = 1.0f;
    print_message_text("groups reset\n");
}

void list_groups()
{
    for (int i = 0; i < ngroups; ++i) {
        const ComponentGroup& g = groups[(size_t)i];
        print_message("#%d: %s ns %d nb %d nc %d ra %f\n", i, g.name.c_str(), g.nstates,
                      g.nbeads, g.ncomps, g.max_radius);
    }
}

// ---- the command ----

static bool values_present(const CommandWords& w, int option, int values)
{
    // Counts the words still lacking: an option at word 4 that takes 3 values needs 7 words, so a
    // line of 5 reports 2.
    const int missing = option + values - w.count;
    if (missing > 0) {
        print_error("!too few arguments, %d more required", missing);
        return false;
    }
    return true;
}

static Vector vector_at(const CommandWords& w, int word)
{
    // Number arrays start at 0 while words start at 1, so the value of word n is in doubles[n -
    // 1].
    return Vector{w.doubles[word - 1], w.doubles[word], w.doubles[word + 1]};
}

// Option words in matching order: a prefix takes the first it abbreviates.
static constexpr const char* group_options[] = {"axis",     "raxis",     "position",
                                                "angle",    "rotation",  "transform",
                                                "state",    "rolling",   "info"};
// Runs parallel to group_options and to the case numbers in set_group_options; a new option has to
// be entered in all three at the same place.
static constexpr int option_values[] = {3, 3, 3, 1, 3, 2, 1, 1, 0};

static void set_group_options(CommandWords& w, int index)
{
    ComponentGroup& g = groups[(size_t)index];
    // Word 1 is the group's name. In `group g angle 30 state 0.5` the option at word 2 uses word
    // 3, and the step at the end of the loop lands on word 4.
    for (int k = 2; k <= w.count; ++k) {
        const char* word = w.words[k];
        int option = -1;
        for (int o = 0; o < (int)std::size(group_options) && option < 0; ++o)
            if (is_abbrev(word, group_options[o]))
                option = o;
        if (option < 0) {
            print_error("!unknown option `%s'", word);
            // Moves on by a single word, so the values after an unknown option are tried as
            // options too. Options already read keep their effect.
            continue;
        }
        if (!values_present(w, k, option_values[option]))
            return;
        const int v = k + 1;  // the first value's word
        switch (option) {
        case 0: g.axis = vector_at(w, v); break;
        case 1: g.raxis = vector_at(w, v); break;
        case 2: g.position = vector_at(w, v); break;
        case 3: g.angle = w.doubles[v - 1]; break;
        case 4:
            g.rot_frequency = w.doubles[v - 1];
            g.rot_phase = w.doubles[v];
            g.rot_current = w.doubles[v + 1];
            break;
        case 5:
            // The start is given as a delay in seconds from now, not as a clock time.
            g.transform_start = get_time() + w.doubles[v - 1];
            g.transform_duration = w.doubles[v];
            break;
        case 6: g.state = w.doubles[v - 1]; break;
        case 7:
            if (w.doubles[v - 1] != 0)
                print_error("!rolling is not working!");
            break;
        case 8:
            print_message("Group %s (%d) in state %f (%d states)\n", g.name.c_str(), index,
                          g.state, g.nstates);
            print_message("axis %f %f %f\n", g.axis.x, g.axis.y, g.axis.z);
            print_message("rotation freq %f phase %f current %f\n", g.rot_frequency,
                          g.rot_phase, g.rot_current);
            break;
        }
        k += option_values[option];
    }
}

// group add NAME N | list | reset | rolling | state S | width W | zerotime | init
// group NAME OPTION VALUES ...
void cmd_group(CommandWords& w)
{
    if (w.count < 1) {
        print_error("!too few arguments, %d more required", 1);
        return;
    }
    // Subcommands are tried before group names, so a group whose name abbreviates one of them
    // cannot be addressed by name here.
    const char* word = w.words[1];
    if (is_abbrev(word, "add")) {
        if (secure_mode) {
            print_error("!not allowed when running securely: %s", "group add");
            return;
        }
        if (!values_present(w, 1, 2))
            return;
        const std::string name = w.words[2];  // "delete all" overwrites the words
        group_add(name.c_str(), w.ints[2]);
    } else if (is_abbrev(word, "list")) {
        list_groups();
    } else if (is_abbrev(word, "reset")) {
        reset_groups();
    } else if (is_abbrev(word, "rolling")) {
    } else if (is_abbrev(word, "state")) {
        if (values_present(w, 1, 1))
            for (int i = 0; i < ngroups; ++i)
                groups[(size_t)i].state = w.doubles[1];
    } else if (is_abbrev(word, "width")) {
        if (values_present(w, 1, 1))
            group_line_width = (float)w.doubles[1];
    } else if (is_abbrev(word, "zerotime")) {
        const double now = get_time();
        for (int i = 0; i < ngroups; ++i)
            groups[(size_t)i].time_zero = now;
    } else if (is_abbrev(word, "init")) {
        // Frees the table rather than filling it; the next `group add` allocates it again.
        free_groups();
    } else if (groups.empty()) {
        print_error("!no groups");
    } else {
        const int index = find_group(word);
        if (index == NO_GROUP) {
            print_error("!no group with name `%s'", word);
            return;
        }
        set_group_options(w, index);
    }
}
