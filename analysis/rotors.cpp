// Rotors: guide points that travel along a path while the link relaxes and
// drag a bead, an end or a whole component of the link with them.
#include "analysis/rotors.h"

#include <GL/freeglut.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "analysis/commands.h"
#include "analysis/forces.h"
#include "analysis/geometry.h"
#include "analysis/relax.h"
#include "knot/arena.h"
#include "knot/colour.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/strings.h"
#include "runtime/util.h"

// Keeps a linked list of guide points, each with its own copy of a path, a phase along it and an
// attachment to the link. In a step an enabled rotor first acts on its target from its current
// position, by adding force or by writing beads directly, and then advances its phase if it is on.
// The phase is the source of truth; the position is recomputed from it and used for both dragging
// and drawing. The command reads its whole line into a record before it changes existing rotors,
// while init, list and the defaults act as they are read.
Rotor* rotor_list = nullptr;
Rotor* rotor_list_tail = nullptr;
// Set by adding and cleared by a reset. Deleting the last rotor leaves it set, and a step then
// walks an empty list.
unsigned char rotors_active = 0;
double rotor_guide_size = 0.3;

namespace {
// What a new rotor starts with.
struct RotorDefaults {
    // Fraction of the path already travelled, 0 at its first point.
    double phase;
    // Steps for one trip along the path: 100 gives a phase step of 0.01.
    double period;
    double colour[3];
    int group;
};
}  // namespace

constexpr RotorDefaults initial_defaults{0, 100, {0.3, 0.5, 0.7}, 0};
constexpr double initial_guide_size = 0.3;
// The working copy, changed by the phase, period, colour and group keywords. It affects rotors
// added later, not those in the list; a reset restores it from the constant above.
static RotorDefaults defaults = initial_defaults;

// Indexed by attach_kind, so the order must follow the attachment kinds.
static const char* const attachment_names[] = {"none", "bead", "fbead", "lbead", "comp"};

// ---- the list ----

Rotor* find_rotor(const char* name)
{
    // Adding does not check for duplicates; when two rotors share a name, the one added earlier is
    // found.
    for (Rotor* r = rotor_list; r; r = r->next)
        if (strcmp(r->name, name) == 0)  // exact: rotors are named exactly
            return r;
    return nullptr;
}

// Keeps the list in order of creation; on an empty list the rotor becomes both head and tail.
static void append_rotor(Rotor* r)
{
    r->next = nullptr;
    r->prev = rotor_list_tail;
    if (rotor_list_tail)
        rotor_list_tail->next = r;
    else
        rotor_list = r;
    rotor_list_tail = r;
}

// Unlinks before it frees, repairing head or tail when the rotor was at an end. The rotor is gone
// afterwards, so a loop cannot read its next pointer; rotors_reset takes the head anew each time
// instead.
void delete_rotor(Rotor* r)
{
    if (r->prev)
        r->prev->next = r->next;
    else
        rotor_list = r->next;
    if (r->next)
        r->next->prev = r->prev;
    else
        rotor_list_tail = r->prev;
    set_string(&r->name, nullptr);
    delete[] r->points;
    delete r;
}

void rotors_reset()
{
    while (rotor_list)
        delete_rotor(rotor_list);
    rotors_active = 0;
    defaults = initial_defaults;
    rotor_guide_size = initial_guide_size;
}

bool add_rotors(const char* name)
{
    if (ncomps < 1) {
        print_error("!Nothing to use!");
        return false;
    }
    // Makes one rotor for each component that has beads. With three components the name r gives
    // r0, r1 and r2; the number is the component's index, so an empty component leaves a gap.
    for (int c = 0; c < ncomps; ++c) {
        const Component& k = comps[c];
        int n = k.last - k.first + 1;
        if (n < 1)
            continue;  // no path to follow
        Rotor* r = new Rotor{};
        if (ncomps == 1)
            set_string(&r->name, name);
        else
            set_string(&r->name, (std::string(name) + std::to_string(c)).c_str());
        r->flags = k.closed ? 15 : 14;
        r->npoints = n;
        // The path is a copy owned by the rotor, so it keeps its shape while the beads relax.
        r->points = new Vector[n];
        for (int i = 0; i < n; ++i)
            r->points[i] = beads[k.first + i];
        r->phase = defaults.phase;
        r->period = defaults.period;
        // Relies on a period that is not 0, which the period keyword ensures.
        r->phase_step = 1 / defaults.period;
        for (int i = 0; i < 3; ++i)
            r->colour[i] = defaults.colour[i];
        r->group = defaults.group;
        r->attach_kind = ROTOR_ATTACH_NONE;
        // No bead has been dragged yet; a negative value keeps rotors_draw from drawing a
        // connecting line.
        r->attached_bead = -1;
        // Sets the position from the starting phase, so the rotor can be drawn before its first
        // step.
        rotor_update_position(*r);
        append_rotor(r);
    }
    rotors_active = 1;
    return true;
}

static void replace_rotor_path(Rotor& r)
{
    // Counts the beads of the whole link, not of one component. Equal counts let the existing
    // array be overwritten in place, and the phase keeps its meaning.
    if (nbeads != r.npoints) {
        print_error("!rotor has %d beads but replacement has %d beads (must be the same)",
                    r.npoints, nbeads);
        return;
    }
    for (int i = 0; i < nbeads; ++i)
        r.points[i] = beads[i];
    rotor_update_position(r);
}

// ---- attachments ----

// The end bead nearest the guide point among the first and last beads of
// every component; the earlier one on a tie.
static void attach_nearest_end(Rotor& r)
{
    // Any finite distance beats the starting value, so the first end found is taken. Without a
    // component that has beads, the kind and index stay as they were.
    double best = INFINITY;
    for (int c = 0; c < ncomps; ++c) {
        const Component& k = comps[c];
        if (k.last < k.first)
            continue;
        const int ends[2] = {k.first, k.last};
        for (int e = 0; e < 2; ++e) {
            Vector d;
            sub_vector(d, beads[ends[e]], r.position);
            double d2 = length_squared_vector(d);
            if (d2 < best) {
                best = d2;
                r.attach_kind = e == 0 ? ROTOR_ATTACH_FIRST_BEAD : ROTOR_ATTACH_LAST_BEAD;
                r.attach_index = c;
            }
        }
    }
}

// A refused setting leaves the rotor as it was.
void set_rotor_attachment(Rotor& r, const char* method, const char* kind, int index)
{
    // Order picks abbreviations.
    static const char* const kinds[] = {"bead", "fbead", "lbead", "comp", "open"};
    unsigned bit = 0;
    if (is_abbrev(method, "pull"))
        bit = ROTOR_PULL;
    else if (is_abbrev(method, "move"))
        bit = ROTOR_MOVE;
    if (!bit) {
        print_error("!Unknown method `%s'\n", method);
        return;
    }
    // The position of the match is used below: 0 to 3 stand for kinds 1 to 4, and 4 is `open`,
    // which finds its own index.
    int k = 0;
    while (k < 5 && !is_abbrev(kind, kinds[k]))
        ++k;
    if (k == 5) {
        print_error("!Unknown attachment `%s'\n", kind);
        return;
    }
    // An upper bound is not tested here, since the bead and component counts can change later;
    // rotor_step tests it each time.
    if (k < 4 && index < 0) {
        print_error("!Index cannot be negative");
        return;
    }
    // Both method bits are cleared before one is set, so pull and move replace each other. All
    // refusals come earlier, which is why they change nothing.
    r.flags = (r.flags & ~(ROTOR_MOVE | ROTOR_PULL)) | bit;
    r.attached_bead = -1;  // until a step acts on the new one
    if (k == 4) {
        attach_nearest_end(r);
    } else {
        r.attach_kind = k + 1;
        r.attach_index = index;
    }
}

// ---- the step ----

void rotor_update_position(Rotor& r)
{
    if (r.npoints == 1) {  // a path of one point has nowhere else to be
        r.position = r.points[0];
        return;
    }
    bool closed = r.flags & ROTOR_CLOSED;
    // A closed path has one more segment, from the last point back to the first. At phase 0.625 a
    // closed path of 4 points gives x = 2.5, halfway between points 2 and 3; an open one gives
    // 1.875, most of the way from point 1 to 2.
    int segments = closed ? r.npoints : r.npoints - 1;
    double x = segments * r.phase;
    double whole = std::floor(x);
    // Written as a negation so that NaN fails too. On either error the old position stays.
    if (!(whole < segments)) {
        // Converting a double beyond the int range is undefined, so large values and NaN are
        // printed as a fixed number.
        int k = whole < 1e9 ? (int)whole : 1000000000;
        print_error(closed ? "!rotor closed error: %d %d\n" : "!rotor open error: %d %d\n", k,
                    r.npoints);
        return;
    }
    if (whole < 0) {
        print_error("!rotor error: K less than 0");
        return;
    }
    int k = (int)whole;
    // The wrap to 0 is reached on closed paths alone, because the last segment of an open one ends
    // at its last point.
    int next = k + 1 == r.npoints ? 0 : k + 1;
    interpolate_vector(r.position, r.points[k], r.points[next], x - whole);
}

// The spring of an anchor, from the bead toward the guide point.
static void pull_toward(const Vector& target, int b)
{
    Vector d;
    sub_vector(d, target, beads[b]);
    // The dead zone is compared with the squared distance. Past it the force grows with the cube
    // of the distance: at spring constant 0.05 and distance 2 it is 0.05 * 4 * 2 = 0.4.
    double d2 = length_squared_vector(d);
    if (d2 < SPRING_DEAD_ZONE)
        return;
    Vector f;
    mult_vector(f, spring_constant * d2, d);
    add_vector(accelerations[b], accelerations[b], f);
}

static void drag_bead(Rotor& r, int b)
{
    // Remembered for the line that rotors_draw draws from the guide point to the bead.
    r.attached_bead = b;
    if (r.flags & ROTOR_PULL)
        pull_toward(r.position, b);
    // Written directly, without a clearance test. The bead's acceleration is left alone, so the
    // mover can still shift it later in the same step.
    if (r.flags & ROTOR_MOVE)
        beads[b] = r.position;
}

static void drag_component(Rotor& r, int c)
{
    const Component& k = comps[c];
    if (k.last < k.first)
        return;
    // Every bead is pulled to the same point by its own distance, which also draws the component
    // together.
    if (r.flags & ROTOR_PULL)
        for (int b = k.first; b <= k.last; ++b)
            pull_toward(r.position, b);
    if (r.flags & ROTOR_MOVE) {
        Vector centre, shift;
        component_centroid(centre, c);
        // One shift, worked out before any bead changes, is added to all beads, so the component
        // moves without changing shape.
        sub_vector(shift, r.position, centre);
        for (int b = k.first; b <= k.last; ++b)
            add_vector(beads[b], beads[b], shift);
    }
}

static bool component_has_beads(int c)
{
    return c >= 0 && c < ncomps && comps[c].last >= comps[c].first;
}

static void advance_phase(Rotor& r)
{
    double step = r.flags & ROTOR_REVERSE ? -r.phase_step : r.phase_step;
    // Wraps at both ends: 0.995 + 0.01 gives 0.005, and 0.005 - 0.01 gives 0.995. On an open path
    // this jumps from one end to the other.
    double phase = positive_fmod(r.phase + step, 1.0);
    if (phase < 0) {
        print_error("!rotor phase zero");
        phase = 0;
    }
    // A phase of 1 would be refused by rotor_update_position, as it lies past the last segment.
    if (phase == 1)  // a remainder just below 0 rounds up to 1
        phase = 0;
    r.phase = phase;
    rotor_update_position(r);
}

// False means that the whole list was reset, so the caller must not touch this rotor again. A
// disabled rotor neither drags nor turns.
bool rotor_step(Rotor& r)
{
    if (!(r.flags & ROTOR_ENABLED))
        return true;
    int i = r.attach_index;
    // The index is tested against the present link each time; one that no longer fits is skipped
    // without a message, and the rotor goes on turning.
    switch (r.attach_kind) {
    case ROTOR_ATTACH_NONE: break;
    case ROTOR_ATTACH_BEAD:
        if (i >= 0 && i < nbeads)
            drag_bead(r, i);
        break;
    case ROTOR_ATTACH_FIRST_BEAD:
        if (component_has_beads(i))
            drag_bead(r, comps[i].first);
        break;
    case ROTOR_ATTACH_LAST_BEAD:
        if (component_has_beads(i))
            drag_bead(r, comps[i].last);
        break;
    case ROTOR_ATTACH_COMPONENT:
        if (i >= 0 && i < ncomps)
            drag_component(r, i);
        break;
    default:
        print_error("!Impossible situation has occurred!");
        execute_command_line_stub("reset all");
        return false;
    }
    // Comes after the drag, so the target follows the position of before this advance. A rotor
    // that is off but enabled still drags, from a fixed point.
    if (r.flags & ROTOR_ON)
        advance_phase(r);
    return true;
}

void rotors_step()
{
    for (Rotor* r = rotor_list; r; r = r->next)
        if (!rotor_step(*r))
            return;  // the list went with the reset
}

// ---- drawing ----

void rotors_draw()
{
    if (!graphics_up() || !rotor_list)
        return;
    // Paired with the pop at the end, so the colour and the two disabled states do not leak into
    // later drawing.
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    for (Rotor* r = rotor_list; r; r = r->next) {
        if (!(r->flags & ROTOR_SHOWN))
            continue;
        glColor3dv(r->colour);
        glBegin(r->flags & ROTOR_CLOSED ? GL_LINE_LOOP : GL_LINE_STRIP);
        // Passing the address of x relies on x, y and z being consecutive doubles.
        for (int i = 0; i < r->npoints; ++i)
            glVertex3dv(&r->points[i].x);
        glEnd();
        const Vector& p = r->position;
        int b = r->attached_bead;
        // The remembered bead may be out of date after the link has shrunk, hence the test against
        // nbeads.
        if ((r->flags & ROTOR_ENABLED) && r->attach_kind != ROTOR_ATTACH_NONE && b >= 0 &&
            b < nbeads) {
            glBegin(GL_LINES);
            glVertex3dv(&p.x);
            glVertex3dv(&beads[b].x);
            glEnd();
        }
        glPushMatrix();
        glTranslated(p.x, p.y, p.z);
        glScaled(rotor_guide_size, rotor_guide_size, rotor_guide_size);
        // The shape shows the state: an icosahedron turns, a tetrahedron stands still.
        if (r->flags & ROTOR_ON)
            glutWireIcosahedron();
        else
            glutWireTetrahedron();
        glPopMatrix();
    }
    glPopAttrib();
}

// ---- the command ----

static void list_rotors()
{
    char part[128];
    for (const Rotor* r = rotor_list; r; r = r->next) {
        // The name goes straight into the string and not through the fixed buffer, so a long one
        // cannot crowd out the numbers.
        std::string line = r->name;
        snprintf(part, sizeof part, ": period %.2f phase %.2f %f colour %.2f %.2f %.2f group %d ",
                 r->period, r->phase, r->phase_step, r->colour[0], r->colour[1], r->colour[2],
                 r->group);
        line += part;
        line += r->flags & ROTOR_ENABLED ? "enabled " : "disabled ";
        line += r->flags & ROTOR_ON ? "on " : "off ";
        line += r->flags & ROTOR_SHOWN ? "show " : "noshow ";
        if (r->flags & ROTOR_PULL)
            line += "pull ";
        if (r->flags & ROTOR_MOVE)
            line += "move ";
        if (r->flags & (ROTOR_PULL | ROTOR_MOVE)) {
            // A kind outside the table of names is shown as `none` instead of being used as an
            // index.
            int k = r->attach_kind >= 0 && r->attach_kind <= 4 ? r->attach_kind : 0;
            snprintf(part, sizeof part, "%s %d ", attachment_names[k], r->attach_index);
            line += part;
        }
        line += "\n";
        print_message_text(line.c_str());
    }
}

namespace {
// These values index rotor_keywords, so a new keyword needs its entry at the same place in both.
enum RotorKeyword {
    KEY_INIT, KEY_LIST, KEY_ADD, KEY_LET, KEY_DELETE, KEY_CHANGE, KEY_MOVE, KEY_PULL,
    KEY_ENABLE, KEY_DISABLE, KEY_REPLACE, KEY_ON, KEY_OFF, KEY_FORWARD, KEY_REVERSE,
    KEY_SHOW, KEY_NOSHOW, KEY_PHASE, KEY_GROUP, KEY_PERIOD, KEY_SCALE, KEY_COLOUR, KEY_COLOR,
    KEY_COUNT
};

struct RotorKeywordRow {
    const char* word;
    int parameters;  // words it consumes
};

// One of the four flag pairs as the line left it: the last name given, and
// the AND of the values of every word of the pair.
struct FlagSetting {
    const char* name = nullptr;
    bool value = true;
    // Has no default: each FlagSetting in RotorLine names its own bit.
    unsigned flag;
};

// The actions a rotor line records while it is read.
struct RotorLine {
    // These pointers refer to the words of the command line and are used before the command
    // returns. Null means that the action was not asked for.
    const char* replace = nullptr;
    const char* remove = nullptr;
    const char* add = nullptr;
    const char* attach = nullptr;  // named by add or let
    const char* method = nullptr;
    const char* kind = nullptr;
    int index = 0;
    FlagSetting enable{.flag = ROTOR_ENABLED};
    FlagSetting turn{.flag = ROTOR_ON};
    FlagSetting show{.flag = ROTOR_SHOWN};
    FlagSetting reverse{.flag = ROTOR_REVERSE};
    const char* change = nullptr;
    double change_factor = 0, change_offset = 0;
};
}  // namespace

// Order picks abbreviations.
static constexpr RotorKeywordRow rotor_keywords[KEY_COUNT] = {
    {"init", 0},    {"list", 0},    {"add", 1},     {"let", 1},      {"delete", 1},
    {"change", 3},  {"move", 2},    {"pull", 2},    {"enable", 1},   {"disable", 1},
    {"replace", 1}, {"on", 1},      {"off", 1},     {"forward", 1},  {"reverse", 1},
    {"show", 1},    {"noshow", 1},  {"phase", 1},   {"group", 1},    {"period", 1},
    {"scale", 1},   {"colour", 1},  {"color", 1},
};

// The first row that matches wins, so moving a row can change what a short word means.
static int rotor_keyword(const char* word)
{
    for (int k = 0; k < KEY_COUNT; ++k)
        if (is_abbrev(word, rotor_keywords[k].word))
            return k;
    return -1;
}

static bool begins_with(const char* word, const char* two)
{
    return word[0] == two[0] && word[1] == two[1];
}

static void note_flag(FlagSetting& s, const char* name, bool value)
{
    // After `on a off b` the name is b and the value false: b is switched off and a is left alone.
    s.name = name;
    s.value = s.value && value;
}

static Rotor* find_rotor_or_complain(const char* name)
{
    Rotor* r = find_rotor(name);
    if (!r)
        print_error("!No rotor with name `%s'", name);
    return r;
}

// "all" names every rotor.
template <typename Action>
static void for_named_rotors(const char* name, Action action)
{
    if (strcmp(name, "all") == 0) {  // exact: a whole word, as rotor names are
        // The next pointer is read after the action, so an action must not delete the rotor.
        for (Rotor* r = rotor_list; r; r = r->next)
            action(*r);
    } else if (Rotor* r = find_rotor_or_complain(name)) {
        action(*r);
    }
}

static void apply_flag(const FlagSetting& s)
{
    if (!s.name)
        return;
    for_named_rotors(s.name, [&](Rotor& r) {
        if (s.value)
            r.flags |= s.flag;
        else
            r.flags &= ~s.flag;
    });
    params.dirty = 1;
}

static void run_rotor_line(const RotorLine& line)
{
    // The order here is fixed, whatever the order of the words. Deleting precedes adding, so one
    // line can replace a rotor under the same name, and adding precedes attachment and flags, so
    // these can apply to the new rotor.
    if (line.replace)
        if (Rotor* r = find_rotor_or_complain(line.replace))
            replace_rotor_path(*r);
    if (line.remove)
        if (Rotor* r = find_rotor_or_complain(line.remove))
            delete_rotor(r);
    if (line.add)
        add_rotors(line.add);
    if (line.attach && line.method)
        for_named_rotors(line.attach, [&](Rotor& r) {
            set_rotor_attachment(r, line.method, line.kind, line.index);
        });
    apply_flag(line.enable);
    apply_flag(line.turn);
    apply_flag(line.show);
    apply_flag(line.reverse);
    // A scales the phase step and B is added: `change r 2 0` turns 0.01 into 0.02, and `change r 0
    // 0.05` sets 0.05. The period shown by list does not follow.
    if (line.change)
        if (Rotor* r = find_rotor_or_complain(line.change))
            r->phase_step = line.change_offset + line.change_factor * r->phase_step;
    if (line.replace || line.remove || line.add)
        params.dirty = 1;
}

// rotor init | list | add NAME | let NAME | delete NAME | change NAME A B |
//       move|pull KIND INDEX | enable|disable|on|off|forward|reverse|show|noshow NAME |
//       replace NAME | phase P | group G | period P | scale S | colour SPEC ...
void cmd_rotor(CommandWords& w)
{
    RotorLine line;
    // An error returns before run_rotor_line, so the recorded actions are dropped, while keywords
    // that act at once have already taken effect.
    for (int i = 1; i <= w.count; ++i) {
        const char* word = w.words[i];
        int key = rotor_keyword(word);
        if (key < 0) {
            print_error("!Unknown option `%s'\n", word);
            return;
        }
        int wanted = rotor_keywords[key].parameters;
        // Words left after the keyword: with 3 arguments and the keyword second, one remains.
        if (w.count - i < wanted) {
            print_error(wanted > 1 ? "!Missing parameters" : "!Missing parameter");
            return;
        }
        // The word after the keyword is argument i + 1: its number is at i.
        const char* name = wanted ? w.words[i + 1] : nullptr;
        switch (key) {
        case KEY_INIT:
            rotors_reset();
            params.dirty = 1;
            break;
        case KEY_LIST: list_rotors(); break;
        case KEY_ADD: line.add = line.attach = name; break;
        case KEY_LET: line.attach = name; break;
        case KEY_DELETE: line.remove = name; break;
        case KEY_CHANGE:
            line.change = name;
            line.change_factor = w.doubles[i + 1];
            // A and B are arguments i + 2 and i + 3, so their numbers lie at i + 1 and i + 2.
            line.change_offset = w.doubles[i + 2];
            break;
        case KEY_MOVE:
        case KEY_PULL:
            line.method = word;
            line.kind = name;
            // The index is the second word after the keyword. Two words are required for each
            // kind, so `open` needs a number too, although it is not used.
            line.index = w.ints[i + 1];
            break;
        case KEY_ENABLE:
        case KEY_DISABLE: note_flag(line.enable, name, begins_with(word, "en")); break;
        case KEY_REPLACE: line.replace = name; break;
        case KEY_ON:
        case KEY_OFF: note_flag(line.turn, name, begins_with(word, "on")); break;
        case KEY_FORWARD:
        case KEY_REVERSE: note_flag(line.reverse, name, begins_with(word, "re")); break;
        case KEY_SHOW:
        case KEY_NOSHOW: note_flag(line.show, name, begins_with(word, "sh")); break;
        // Defaults change at once but adding waits for the end of the line, so `add r period 50`
        // gives the new rotor a period of 50.
        case KEY_PHASE: defaults.phase = w.doubles[i]; break;
        case KEY_GROUP: defaults.group = w.ints[i]; break;
        case KEY_PERIOD:
            // Refused because add_rotors divides by the period.
            if (w.doubles[i] == 0) {
                print_error("!Can't have period of 0, setting period to default");
                defaults.period = initial_defaults.period;
            } else {
                defaults.period = w.doubles[i];
            }
            break;
        case KEY_SCALE: rotor_guide_size = w.doubles[i]; break;
        case KEY_COLOUR:
        case KEY_COLOR: {
            double c[3];
            int ignored[3];
            // The colour is copied only when the word could be read, so a bad one leaves the
            // default unchanged.
            if (parse_colour_ints(name, &ignored[0], &ignored[1], &ignored[2], &c[0], &c[1], &c[2]))
                for (int k = 0; k < 3; ++k)
                    defaults.colour[k] = c[k];
            break;
        }
        default: break;
        }
        // Skips the parameters just used; the loop itself steps past the keyword.
        i += wanted;
    }
    run_rotor_line(line);
}
