// The `play` command over the MIDI synthesizer: notes, the demonstration,
// the knot's extended Gauss code as a melody, and the knot's directions.
#include "media/music.h"

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "analysis/knot_codes.h"
#include "knot/arena.h"
#include "knot/beads.h"
#include "knot/vector.h"
#include "render/scenery.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/midi.h"
#include "runtime/parameters.h"
#include "runtime/strings.h"
#include "runtime/timed.h"
#include "runtime/util.h"

// Turns the words of the `play` command into notes. cmd_play picks the action: play_code spells
// out the link's Gauss code one character at a time, while play_along and play_bead_note sort each
// edge into one of six directions and sound a note only when the direction changes. Those two
// share last_direction_class, and play_code and play_along both overwrite note_duration at their
// start. Bead following keeps its place between commands, so repeated calls walk along the knot.
double note_duration = 0.15;
int play_code_method = 1;
int bead_follow = 0;
double bead_follow_pause = 0.0;
int last_direction_class = 0;

constexpr size_t PLAY_CODE_START_SIZE = 15555;
// Tested after each doubling, so the last size may exceed it: 15555 doubled 13 times stops at
// 127426560 bytes.
constexpr size_t PLAY_CODE_MAX_SIZE = size_t(1) << 26;
// Keeps its grown size between calls, so a long code isn't regrown from the start each time.
static std::vector<char> play_code_buffer;

// The dot products with the six axes are just the components and their negatives. (-2, 1, 0) gives
// 3, the tie in (1, 1, 0) goes to 0, and a zero vector gives 0 as well.
int direction_class(const Vector& v)
{
    const double dots[6] = {v.x, v.y, v.z, -v.x, -v.y, -v.z};
    int best = 0;
    for (int k = 1; k < 6; ++k)
        if (dots[k] > dots[best])
            best = k;
    return best;
}

// Builds the note's name as text, so 2 becomes "C4"; the class must be 0 to 5 to give the letters
// A to F.
int direction_class_note(int direction)
{
    const char name[3] = {char('A' + direction), '4', '\0'};
    return note_number(name);
}

// Neither index is checked; callers must pass beads that exist.
static int edge_class(int from, int to)
{
    Vector d;
    sub_vector(d, beads[to], beads[from]);
    return direction_class(d);
}

// ---- the demonstration ----

static void play_demonstration()
{
    // Without this a silent demonstration would still hold the program for 108 steps of 108 ms,
    // about 11.7 seconds.
    if (!music_is_on())
        return;
    // A volume set above 127 would make every note-on one the synthesizer refuses.
    int velocity = play_volume < 0 ? 0 : play_volume > 127 ? 127 : play_volume;
    for (int i = 0; i < 108; ++i) {
        // The modulus varies from 13 to 17, so a stays within 0 to 16 and the notes within 44 to
        // 96. For i = 20, a is 20 % 13 = 7 and the note 67.
        int a = i % (i % 5 + 13);
        int note = i % 4 == 3 ? a + 80 : i % 4 == 2 ? 60 - a : i % 4 == 1 ? 80 - a : a + 60;
        midi_send(0x90, note, velocity);
        std::this_thread::sleep_for(std::chrono::milliseconds(108));
        // In MIDI a note-on with velocity 0 ends the note.
        midi_send(0x90, note, 0);
    }
}

// ---- the code as a melody ----

// The extended Gauss code of the link, in a buffer grown until it holds it.
static const char* gauss_code_text()
{
    if (play_code_buffer.empty())
        play_code_buffer.resize(PLAY_CODE_START_SIZE);
    // dt_mode is a global setting that is changed only for this conversion; the loop has a single
    // way out, so it is put back each time.
    unsigned char saved_mode = dt_mode;
    dt_mode = 0;
    for (;;) {
        play_code_buffer[0] = '\0';
        dowker_code_to_string(play_code_buffer.data(), play_code_buffer.size(), nullptr, 0);
        // A text that fills the buffer to its last byte may have been cut, so the buffer doubles
        // and the conversion runs again until a byte is left over or the limit is reached.
        if (std::strlen(play_code_buffer.data()) + 1 < play_code_buffer.size() ||
            play_code_buffer.size() >= PLAY_CODE_MAX_SIZE)
            break;
        play_code_buffer.resize(play_code_buffer.size() * 2);
    }
    dt_mode = saved_mode;
    // Points into the shared buffer, so it holds only until the next call.
    return play_code_buffer.data();
}

// Digits build up a crossing number, and the sign after it plays that number plus 60, so "12+"
// sounds note 72. A bar plays its own note, and `a` and `b` shorten and lengthen the notes that
// follow. Any other character ends the melody at once, without the timing message.
void play_code(int count, double limit)
{
    // `play code` alone counts as one argument, so the limit comes from the user only from two on.
    if (count < 2)
        limit = 10.8;
    const char* text = gauss_code_text();
    note_duration = 0.15;
    int velocity = play_volume, number = 0, bar = 0;
    double start = get_time();
    for (const char* p = text; *p; ++p) {
        char c = *p;
        if (c >= '0' && c <= '9') {
            number = 10 * number + (c - '0');
        } else if (c == '+' || c == '-') {
            if (play_code_method == 2) {
                velocity += c == '+' ? 5 : -5;
                // Keeps the velocity within 60 to 127: 125 raised by 5 becomes 127, and 62 lowered
                // by 5 becomes 60.
                if (velocity >= 128)
                    velocity = 127;
                else if (velocity < 60)
                    velocity = 60;
            }
            midi_note_on(number + 60, velocity);
            // Each `b` multiplies the duration by 1.5, so nine of them would take 0.15 to about
            // 5.8 seconds; the pause is cut at 5.
            pause_seconds(note_duration < 5 ? note_duration : 5);
            // Checked after a crossing's note has had its full time, and not at bars.
            if (get_time() - start > limit) {
                print_error("!code playing went over maximum time of %.1f seconds", limit);
                print_message("     enter `play code MAXTIME' where MAXTIME is the maximum number "
                              "of seconds a knot is allowed to play\n");
                break;
            }
            number = 0;
        } else if (c == '|') {
            // Bars sound 40, 42, 44 and so on, one step of two for each.
            midi_note_on(bar + 40, velocity);
            pause_seconds(note_duration < 5 ? note_duration : 5);
            bar += 2;
        } else if (c == 'a') {
            note_duration /= 1.5;
        } else if (c == 'b') {
            note_duration *= 1.5;
        } else {
            return;
        }
    }
    if (params.verbose)
        print_message("knot took %.1f seconds to play\n", get_time() - start);
}

// ---- directions along the knot ----

static void play_direction_of(int b, int, int c, int)
{
    int direction = edge_class(b, c);
    // A straight run sounds one note, while the pause below still comes for each edge, so the
    // rhythm shows the length of the run.
    if (direction != last_direction_class)
        midi_note_on(direction_class_note(direction), 127);
    last_direction_class = direction;
    pause_seconds(note_duration);
}

void play_along(int count, double pause)
{
    if (nbeads < 3 || !next_bead)
        return;
    note_duration = count >= 2 ? pause : 0.05;
    // Seeded with the edge that leads into bead 0, so the first edge sounds only if the knot turns
    // there.
    last_direction_class = edge_class(prev_bead[0], 0);
    for_each_edge_next(play_direction_of);
}

void play_bead_note(int bead, int count, double pause)
{
    // Only stores the bead and pause; the bead is not checked until a step is made.
    if (count >= 1) {
        bead_follow = bead;
        if (count >= 2)
            bead_follow_pause = pause;
        last_direction_class = 0;
        return;
    }
    // Checked at each step because the link may have changed since the bead was set.
    if (!next_bead || bead_follow < 0 || bead_follow >= nbeads) {
        print_error("!bead %d is not in the link", bead_follow);
        return;
    }
    int c = next_bead[bead_follow];
    int direction = edge_class(bead_follow, c);
    if (direction != last_direction_class)
        midi_note_on(direction_class_note(direction), 127);
    last_direction_class = direction;
    // Moves the followed bead on, so the next call with count 0 continues from there.
    bead_follow = c;
    pause_seconds(bead_follow_pause);
    scenery_move_to_bead(c);
}

// ---- the command ----

// play init | play | close | toggle | success N | code [LIMIT | method [M]]
//      | volume [V] | along [PAUSE] | bead [B [PAUSE]] | NOTE [VELOCITY]
// Only "close" and the words after "success" need two letters, so the
// one-letter words c, b and a play notes.
void cmd_play(CommandWords& w)
{
    const char* word = w.words[1];
    bool two_letters = std::strlen(word) >= 2;
    if (is_abbrev(word, "init")) {
        music_init();
    } else if (is_abbrev(word, "play")) {
        play_demonstration();
    } else if (two_letters && is_abbrev(word, "close")) {
        music_close();
    } else if (is_abbrev(word, "toggle")) {
        if (music_is_on())
            music_close();
        else
            music_init();
    } else if (is_abbrev(word, "success")) {
        success_note = w.ints[1];
    } else if (two_letters && is_abbrev(word, "code")) {
        if (is_abbrev(w.words[2], "method")) {
            if (w.count >= 3)
                play_code_method = w.ints[2];
            print_message("play code method set to %d\n", play_code_method);
        } else {
            play_code(w.count, w.doubles[1]);
        }
    } else if (two_letters && is_abbrev(word, "volume")) {
        if (w.count >= 2)
            play_volume = w.ints[1];
        print_message("play volume is %d\n", play_volume);
    } else if (two_letters && is_abbrev(word, "along")) {
        play_along(w.count, w.doubles[1]);
    } else if (two_letters && is_abbrev(word, "bead")) {
        // The word "bead" itself is taken off the count: `play bead` passes 0 and steps, `play
        // bead 5` passes 1 and sets the bead.
        play_bead_note(w.ints[1], w.count - 1, w.doubles[2]);
    } else {
        // The parsed kind is used only for a word that begins with a digit; anything else is
        // passed on as text.
        bool numeric = word[0] >= '0' && word[0] <= '9';
        int kind = numeric ? w.kinds[0] : (int)WORD_TEXT;
        play_note(word, w.ints[0], kind, w.ints[1], w.count);
    }
}
