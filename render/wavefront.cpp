// Wave fronts: circles that grow from the beads one after another, each slot
// reused after as many frames as there are slots; and blinking, which shows
// several knots in turn from a repeating timed command.
#include "render/wavefront.h"

#include <GL/freeglut.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "knot/arena.h"
#include "knot/colour.h"
#include "knot/view_matrix.h"
#include "render/commands.h"
#include "render/draw.h"
#include "render/gl_state.h"
#include "render/render_local.h"
#include "render/wavefront_settings.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/timed.h"
#include "runtime/util.h"

// ---- wave fronts ----

constexpr int WAVEFRONT_SEGMENTS_MIN = 3, WAVEFRONT_SEGMENTS_MAX = 1022;
// Used when `wavefront nwaves` is given zero or a negative number, so asking for 0 slots yields
// 222.
constexpr int WAVEFRONT_DEFAULT_SLOTS = 222;
constexpr int WAVEFRONT_NOTE_TIMES = 5;

namespace {
// The slots come from calloc, so they must go back through free, not delete.
struct FreeDeleter {
    void operator()(Wave* p) const { free(p); }
};
}  // namespace

// Null until set_wave_slots has succeeded. The array carries no length of its own:
// wavefront_settings.nwaves is its length, and the two must change together.
static std::unique_ptr<Wave, FreeDeleter> waves;
// Zero until the first circle is compiled; after that the same list name is kept and its contents
// replaced.
static GLuint circle_list = 0;
static double facing[16];  // turns the circle's plane to face the viewer
static int emitting_bead = 0, next_slot = 0;
// No real count is -1, so the first emission finds a mismatch and sets itself up.
static int emission_beads = -1, emission_slots = -1;  // what the emission was set up for
static int unknown_option_notes = 0;

// The remainder of a negative number is negative in C++, so n is added before the second
// remainder: wrap(-1, 10) goes -1, 9, 9. An empty range gives 0 instead of dividing by zero.
static int wrap(int i, int n)
{
    return n > 0 ? ((i % n) + n) % n : 0;
}

// The pointer is null while there are no slots, and dies at the next change of the slot count.
const Wave* wave_slots(int* count)
{
    *count = wavefront_settings.nwaves;
    return waves.get();
}

// The segment count is corrected even without graphics, but the list is compiled and circle_valid
// set only when a GL context is there to hold it.
void make_wave_circle()
{
    WavefrontSettings& s = wavefront_settings;
    if (s.nsegments < WAVEFRONT_SEGMENTS_MIN || s.nsegments > WAVEFRONT_SEGMENTS_MAX) {
        print_error("!hilarious choice of %d for number of segments is being ignored", s.nsegments);
        s.nsegments = WAVEFRONT_SEGMENTS;
    }
    if (!graphics_up())
        return;
    if (!circle_list)
        circle_list = glGenLists(1);
    glNewList(circle_list, GL_COMPILE);
    glBegin(GL_LINE_LOOP);
    // With the defaults, a starts at pi/2, so the first point is (0, 1), and 102 steps of about
    // 0.0616 radians go round. The line loop closes the circle, so the first point is not
    // repeated.
    double step = 2 * M_PI / s.nsegments, a = s.phase * M_PI / 180;
    for (int i = 0; i < s.nsegments; ++i, a += step)
        glVertex3d(cos(a), sin(a), 0);
    glEnd();
    glEndList();
    s.circle_valid = 1;
}

// The slots form a ring: each call overwrites the one written longest ago. With 3 slots, the
// fourth wave replaces the first, in slot 0.
void emit_wave(double now)
{
    WavefrontSettings& s = wavefront_settings;
    if (s.nwaves <= 0 || nbeads <= 0 || !waves)
        return;
    Wave* slot = waves.get();
    // A new bead count, a new slot count or a cleared emission_ready restarts the emission and
    // drops the waves in flight. A changed start bead is read only here, so by itself it waits for
    // such a restart.
    if (nbeads != emission_beads || s.nwaves != emission_slots || !s.emission_ready) {
        next_slot = 0;
        // The start bead may be any integer: -1 means the last bead.
        emitting_bead = wrap(s.start, nbeads);
        for (int i = 0; i < s.nwaves; ++i)
            slot[i].active = 0;
        emission_beads = nbeads;
        emission_slots = s.nwaves;
        s.emission_ready = 1;
    }
    next_slot = wrap(next_slot, s.nwaves);
    emitting_bead = wrap(emitting_bead, nbeads);
    slot[next_slot] = Wave{beads[emitting_bead], now, 1};
    next_slot = wrap(next_slot + 1, s.nwaves);
    // With 10 beads and a skip of 3 the emitting beads are 0, 3, 6, 9, 2 and so on; a negative
    // skip walks backwards.
    emitting_bead = wrap(emitting_bead + s.skip, nbeads);
}

static void make_facing_matrix()
{
    // Elements 2, 6 and 10 are the third row of the column-major view rotation, the screen axis
    // along the line of sight in model coordinates. A circle in the plane of p and q, both
    // perpendicular to it, is seen face on.
    Vector d{view_matrix[2], view_matrix[6], view_matrix[10]}, p, q;
    perpendicular_pair_vector(p, q, d);
    // GL's matrix stack serves as the calculator: the axes are applied to an identity, read back,
    // and the caller's matrix restored. The modelview matrix must be the current one, since that
    // is what is read.
    glPushMatrix();
    glLoadIdentity();
    apply_axes_matrix(p, q, d);
    glGetDoublev(GL_MODELVIEW_MATRIX, facing);
    glPopMatrix();
}

// Emission happens inside the drawing, one wave for each call that gets that far, so a wave's life
// is counted in frames while its radius grows with the clock.
void draw_wavefronts()
{
    const WavefrontSettings& s = wavefront_settings;
    if (!graphics_up())
        return;
    // The commands only clear circle_valid; the list is rebuilt here, where a context is known to
    // exist.
    if (!s.circle_valid || !circle_list)
        make_wave_circle();
    if (s.nwaves <= 0)
        return;
    if (s.rotate)
        make_facing_matrix();
    glDisable(GL_LIGHTING);
    if (s.blending)
        cmd_blendfunction("one", "one", 2);
    double t = get_time();
    // Emitted at the same t that is used for drawing, so the newest wave has radius 0 in this
    // frame and no radius is computed from a later birth.
    emit_wave(t);
    if (s.mode == 0)
        glColor3d(s.rgb[0], s.rgb[1], s.rgb[2]);
    // In other modes nothing is drawn, yet the emission above has gone on.
    if (s.mode == 0 || s.mode == 1) {
        const Wave* slot = waves.get();
        for (int i = 0; i < s.nwaves; ++i) {
            if (!slot[i].active)
                continue;
            if (s.mode == 1) {
                double red, green, blue;
                // The birth term gives each wave its own lasting hue: at 33.33, waves born a
                // second apart differ by 33.33. A nonzero cmode[3] shifts the hues of all waves
                // together as time passes.
                hue_colour_mapping(slot[i].birth * s.cmode[0] + s.cmode[3] * t, s.cmode[1],
                                   s.cmode[2], &red, &green, &blue);
                glColor3d(red, green, blue);
            }
            // With c at 5, a wave 0.4 seconds old has radius 2.
            double r = s.c * (t - slot[i].birth);
            glPushMatrix();
            // GL applies the last transformation to the points first: the circle is turned, then
            // scaled, then moved to its centre. Translating after the scaling would multiply the
            // centre by r.
            glTranslated(slot[i].centre.x, slot[i].centre.y, slot[i].centre.z);
            glScaled(r, r, r);
            if (s.rotate)
                glMultMatrixd(facing);
            glCallList(circle_list);
            glPopMatrix();
        }
    }
    glEnable(GL_LIGHTING);
    if (s.blending)
        cmd_blendfunction("off", "", 1);
}

// The old array is freed before the new one is requested, and nwaves is 0 in between, so a failed
// allocation leaves no slots rather than a count without an array. calloc's zeros leave every new
// slot inactive.
static void set_wave_slots(int n)
{
    WavefrontSettings& s = wavefront_settings;
    if (n <= 0)
        n = WAVEFRONT_DEFAULT_SLOTS;
    waves.reset();
    s.nwaves = 0;
    waves.reset((Wave*)calloc((size_t)n, sizeof(Wave)));
    if (!waves) {
        print_error("!Couldn't get memory.");
        return;
    }
    s.nwaves = n;
}

// The count includes the option word but not the command word, hence n + 1. `wavefront rgb 1 0`
// has count 3 where 4 is needed, and the message asks for 1 more.
static bool has_values(const CommandWords& w, int n)
{
    if (w.count >= n + 1)
        return true;
    print_error("!too few arguments, %d more required", n + 1 - w.count);
    return false;
}

static void print_wavefront_info()
{
    const WavefrontSettings& s = wavefront_settings;
    print_message("wavefront rotate %d\nwavefront nsegments %d %f\nwavefront start %d\n"
                  "wavefront skip %d\nwavefront c %f\nwavefront nwaves %d\n"
                  "wavefront rgb %f %f %f\n",
                  s.rotate, s.nsegments, s.phase, s.start, s.skip, s.c, s.nwaves, s.rgb[0],
                  s.rgb[1], s.rgb[2]);
    print_message("wavefront cmode %f %f %f %f\nwavefront mode %d\n", s.cmode[0], s.cmode[1],
                  s.cmode[2], s.cmode[3], s.mode);
}

// Order picks the abbreviations: "c" is the growth, "s" skip, "r" rgb, "i" init.
static constexpr const char* wavefront_options[] = {
    "nwaves", "nsegments", "c",      "skip", "start", "init", "blending",
    "rgb",    "colour",    "rotate", "mode", "info",  "cmode"};

// The setting of the options skip, start, rotate and mode.
static int* whole_number_setting(int option)
{
    WavefrontSettings& s = wavefront_settings;
    // The cases are positions in wavefront_options, as in cmd_wavefront; moving an entry there
    // means renumbering both switches.
    switch (option) {
    case 3: return &s.skip;
    case 4: return &s.start;
    case 9: return &s.rotate;
    default: return &s.mode;
    }
}

// wavefront nwaves [N] | nsegments N [PHASE] | c X | skip N | start N | init
//         | blending on|off|toggle | rgb R G B | colour SPEC | rotate N | mode N | info
//         | cmode A|- B|- C|- D|-
void cmd_wavefront(CommandWords& w)
{
    WavefrontSettings& s = wavefront_settings;
    switch (int option = find_keyword(w.words[1], wavefront_options)) {
    case 0:
        if (w.count == 1)
            print_message("Current number of soundwaves is %d.\n", s.nwaves);
        else
            set_wave_slots(w.ints[1]);
        break;
    case 1:
        if (!has_values(w, 1))
            return;
        // The number arrays start at the word after the command, one behind words: ints[1] belongs
        // to words[2].
        s.nsegments = w.ints[1];
        if (w.count >= 3)
            s.phase = w.doubles[2];
        // The count is stored unchecked; make_wave_circle tests its range at the next drawing and
        // puts 102 in place of a bad one.
        s.circle_valid = 0;
        break;
    case 2:
        if (has_values(w, 1))
            s.c = w.doubles[1];
        break;
    case 3:
    case 4:
    case 9:
    case 10:
        if (has_values(w, 1))
            *whole_number_setting(option) = w.ints[1];
        break;
    case 5: s.emission_ready = 0; break;
    case 6:
        // `toggle` needs at least three letters: "tog" flips the setting, while "to" falls through
        // to the numeric value.
        if (w.count >= 2 && strlen(w.words[2]) > 2 && is_abbrev(w.words[2], "toggle"))
            s.blending = !s.blending;
        else
            s.blending = w.ints[1];
        if (params.verbose)
            print_message("blending is o%s", s.blending ? "n\n" : "ff\n");
        break;
    case 7:
        if (!has_values(w, 3))
            return;
        for (int k = 0; k < 3; ++k)
            s.rgb[k] = w.doubles[k + 1];
        break;
    case 8:
        if (has_values(w, 1))
            parse_colour_rgb(w.words[2], &s.rgb[0], &s.rgb[1], &s.rgb[2]);
        break;
    case 11: print_wavefront_info(); break;
    case 12:
        // Values left off the end stay as they were. `cmode - 0.5` has count 3, so k runs over 0
        // and 1: the first is kept, the saturation becomes 0.5.
        for (int k = 0; k < 4 && k + 1 < w.count; ++k)
            if (strcmp(w.words[k + 2], "-") != 0)  // exact: "-" keeps the value
                s.cmode[k] = w.doubles[k + 1];
        print_message("wave cmod %f %f %f %f\n", s.cmode[0], s.cmode[1], s.cmode[2], s.cmode[3]);
        break;
    default:
        print_error("!Unknown option.");
        // The error appears each time, the longer note only for the first five unknown options of
        // a run.
        if (unknown_option_notes < WAVEFRONT_NOTE_TIMES) {
            ++unknown_option_notes;
            print_message_text("Note: the old `wavefront' command has been repurposed.\n"
                               "     Use `objout' if you want to export Alias|Wavefront OBJ "
                               "files.\n");
        }
        return;
    }
    params.dirty = 1;
}

// ---- blinking ----

static std::vector<std::string> blinkers;
// Survives blink_init; only `blink number` changes it.
static int blink_capacity = BLINKERS_INITIAL;
static int blink_index = 0;
static double blink_interval = 0.5;
static bool blinking = false;
static int blink_stop = 0;  // stop when this is index + 1; 0 never
static int blink_mode = BLINK_UP;
static int blink_direction = 1;

// In BLINK_UPDOWN the direction turns before the step, so an end is shown once per pass: three
// blinkers run 0, 1, 2, 1, 0, 1. A single blinker stays at 0, and an empty list gives 0.
int blink_next_index(int index, int count, int mode, int* direction)
{
    if (count <= 0)
        return 0;
    if (mode == BLINK_UP)
        return wrap(index + 1, count);
    if (mode == BLINK_DOWN)
        return wrap(index - 1, count);
    if (index <= 0 && *direction < 0)
        *direction = 1;
    else if (index >= count - 1 && *direction > 0)
        *direction = -1;
    return wrap(index + *direction, count);
}

bool add_blinker(const char* text)
{
    if ((int)blinkers.size() >= blink_capacity)
        return false;
    // The test goes by characters, so a command without arguments is also taken as something to
    // load unless it contains a ";".
    if (strchr(text, ' ') || strchr(text, ';'))
        blinkers.emplace_back(text);
    else
        blinkers.push_back(std::string("load ") + text);
    return true;
}

// This runs a command line, so a caller must have finished with its CommandWords or copied what it
// still needs.
static void clear_timed_commands()
{
    execute_command_text("tfunc reset");
}

// The list and the index stay, so a later start goes on where this left off.
static void stop_blinking()
{
    if (blinking) {
        blinking = false;
        clear_timed_commands();
    }
}

static void blink_init()
{
    stop_blinking();
    // stop_blinking clears the timed commands only if blinking was on; here they are cleared in
    // either case.
    clear_timed_commands();
    blinkers.clear();
    blink_index = 0;
    blink_stop = 0;
    blink_mode = BLINK_UP;
    blink_direction = 1;
    blink_interval = 0.5;
}

void blink_reset()
{
    // Without blinkers, timed commands set up for other purposes are left alone.
    if (!blinkers.empty())
        blink_init();
}

static void start_blinking()
{
    if (blinkers.size() < 2) {
        print_error("!not enough blinkers to blink");
        return;
    }
    blinking = true;
    // Starting discards an earlier `blink stop N`, so the stop must be given while blinking runs.
    blink_stop = 0;
    char line[128];
    // There is no loop here: the repeated command comes back through cmd_blink to blink_step. The
    // interval is fixed into this line, so a new one takes effect only through a restart.
    snprintf(line, sizeof line, "tfunc %f blink 0 rep %f", blink_interval, blink_interval);
    execute_command_text(line);
}

static void restart_blinking()
{
    stop_blinking();
    start_blinking();
}

static void blink_step()
{
    if (blinkers.size() >= 2) {
        // The blinker's line may change the list: run a copy.
        std::string line = blinkers[(size_t)wrap(blink_index, (int)blinkers.size())] + ";disp t";
        execute_command_line_quietly(line.c_str());
    }
    // The stop number counts from 1 and is compared after the blinker has run: with N at 3, index
    // 2 is still shown. The stop then empties the list too, through blink_init.
    if (blink_stop && blink_stop == blink_index + 1) {
        blink_init();
        return;
    }
    // The size is read again because the line just run may have changed the list.
    blink_index = blink_next_index(blink_index, (int)blinkers.size(), blink_mode, &blink_direction);
}

static void print_blinkers()
{
    print_message_text("blinking: ");
    if (blinkers.empty())
        print_message_text("NOTHING ");
    for (const std::string& b : blinkers)
        print_message("`%s' ", b.c_str());
    print_message("at interval %.2f seconds\n", blink_interval);
}

static void report_blinkers_full()
{
    print_error("!you're blinking quite enough things already, ignoring you...");
    print_message_text("     (consider using `blink number MAX', replacing MAX with the number "
                       "of things you want to blink)\n");
}

// Asked only where blinkers would be stored, since a stored text is later run as a command line.
// The other options work in either mode.
static bool refused_securely()
{
    if (!secure_mode)
        return false;
    print_error("!not allowed when running securely: %s", "blink");
    return true;
}

static constexpr const char* blink_options[] = {"init", "on",     "off",    "toggle", "up",
                                                "down", "updown", "number", "?"};

static void blink_one_word(const CommandWords& w)
{
    switch (find_keyword(w.words[1], blink_options)) {
    case 0: blink_init(); return;
    case 1: restart_blinking(); return;
    case 2: stop_blinking(); return;
    case 3:
        if (blinking)
            stop_blinking();
        else
            start_blinking();
        return;
    case 4:
    case 5:
    case 6:
        // The entries up, down and updown sit at 4 to 6 in the order of the mode values, so `blink
        // down` gives 5 - 4 = BLINK_DOWN.
        blink_mode = find_keyword(w.words[1], blink_options) - 4;
        blink_direction = blink_mode == BLINK_DOWN ? -1 : 1;
        return;
    case 7: print_message("maximum number of blinkers is %d\n", blink_capacity); return;
    case 8: print_blinkers(); return;
    default: break;
    }
    // A lone word that is neither an option nor a number ends in the error below, as one blinker
    // is not a list.
    if (w.kinds[0] & (WORD_REAL | WORD_INTEGER)) {
        if (w.doubles[0] < 0) {
            print_error("!hilarious but invalid value of %f requested for blinking interval",
                        w.doubles[0]);
            return;
        }
        blink_interval = w.doubles[0];
        if (blinking)
            restart_blinking();
        return;
    }
    print_error("!improper usage of this command");
}

// The words are the blinkers; a last word "'SECONDS" after at least two
// blinkers is the interval.
static void blink_list(const CommandWords& w)
{
    int last = w.count;
    double interval = blink_interval;
    if (w.words[last][0] == '\'') {
        char* end = nullptr;
        const char* text = w.words[last] + 1;
        interval = strtod(text, &end);
        // Two blinkers and the interval make three words. The number must use up its whole word:
        // "'1.5" is accepted, "'2x" is refused.
        if (last < 3 || end == text || *end || interval < 0) {
            print_error("!improper usage of this command");
            return;
        }
        --last;
    }
    // The checks come before anything is stopped or cleared, so a refused line leaves the current
    // blinking as it was.
    if (refused_securely())
        return;
    // Stopping runs a command line, which overwrites the words.
    std::vector<std::string> words(w.words + 1, w.words + last + 1);
    stop_blinking();
    blinkers.clear();
    blink_index = 0;
    blink_interval = interval;
    for (const std::string& word : words)
        if (!add_blinker(word.c_str())) {
            // The blinkers that fitted are kept, and blinking starts with them.
            report_blinkers_full();
            break;
        }
    start_blinking();
}

// blink  |  blink init|on|off|toggle|up|down|updown|number|?|SECONDS
//        |  blink stop N | number N | add TEXT  |  blink A B ... ['SECONDS]
void cmd_blink(CommandWords& w)
{
    if (!graphics_up())
        return;
    if (w.count == 0) {
        blink_step();
        return;
    }
    if (w.count == 1) {
        blink_one_word(w);
        return;
    }
    // These two-word forms are tried before the list, so a pair of blinkers whose first name
    // abbreviates one of the options is read as that option.
    if (w.count == 2 && is_abbrev(w.words[1], "stop")) {
        blink_stop = w.ints[1];
        return;
    }
    if (w.count == 2 && is_abbrev(w.words[1], "number")) {
        int n = w.ints[1];
        if (n < BLINKERS_MIN || n > BLINKERS_MAX) {
            print_error("!absurd value of %d requested for the number of blinkers", n);
            return;
        }
        // Any accepted number empties the list, even a larger one; the interval and the mode stay.
        stop_blinking();
        blinkers.clear();
        blink_index = 0;
        blink_capacity = n;
        print_message("maximum number of blinkers is %d\n", blink_capacity);
        return;
    }
    if (w.count == 2 && is_abbrev(w.words[1], "add")) {
        if (refused_securely())
            return;
        if ((int)blinkers.size() >= blink_capacity)
            report_blinkers_full();
        else
            add_blinker(w.words[2]);
        return;
    }
    blink_list(w);
}
