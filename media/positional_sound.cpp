// `oal`: positional sound through OpenAL Soft on the default device.
#include "media/positional_sound.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "knot/arena.h"
#include "media/commands.h"
#include "render/draw.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/program.h"
#include "runtime/random.h"
#include "runtime/strings.h"
#include "runtime/timed.h"
#include "runtime/util.h"

// Keeps a table of sound sources, plays mono WAV files from them through OpenAL and lets them ride
// on the beads of the link. cmd_oal turns the words of a command into settings in the shared state
// below; `on` goes to oal_switch_source, which loads the file into a buffer and starts a looping
// source. oal_update then sends fresh gain, position and velocity for playing sources that follow
// a bead. The device must be open before a source can go on, and sources must go off before it
// closes. Table entries outlive both, so file names and positions stay for the next `on`.
std::vector<SoundSource> oal_sources;
int oal_max_sources = 64;
int oal_initialised = 0;
int oal_active = 0;
unsigned char oal_persistent = 0;
// Index into oal_sources that later option words act on, or -1 for the listener. It survives from
// one command line to the next.
int oal_current_source = 0;
// Flags gathered by `attach` and handed over by `on`; `source` and `listener` clear them.
int oal_attach_flags = 0;
int oal_listener_on_screen = 0;
int oal_reverse = 0;
double oal_velocity_multiplier = 1.0;
// Zero or a negative value means no limit, since oal_update compares speeds with it only when it
// is positive.
double oal_velocity_limit = -1.08;
// Seconds added to the start of the fade to get its end. A negative value puts the end before the
// start, so with no start delay the full gain applies at once.
double oal_fadein = -108.0;
double oal_start_delay = 0.0;
// Counts successful `on` operations since the last general switch-off. Switching a single source
// off does not lower it, so it is not the number of sources playing.
int oal_sources_started = 0;

static ALCdevice* oal_device = nullptr;
static ALCcontext* oal_context = nullptr;
// The "at" vector followed by the "up" vector, as AL_ORIENTATION takes them. It mirrors what was
// last sent, so that send_orientation can skip repeats.
static float listener_orientation[6] = {0, 0, -1, 0, 1, 0};

// ---- WAV files ----

static unsigned little_endian(const unsigned char* p, int bytes)
{
    unsigned v = 0;
    // Starts at the highest byte, so the result does not depend on the machine's byte order: bytes
    // 34 12 (hex) give 0x12, then 0x1234 = 4660.
    for (int k = bytes - 1; k >= 0; --k)
        v = v << 8 | p[k];
    return v;
}

static bool read_exactly(FILE* file, unsigned char* out, size_t n)
{
    return fread(out, 1, n, file) == n;
}

// Walks the fixed 44-byte header in file order, with b indexed by file offset, then loads the
// samples. On failure it complains, leaves samples empty and does not touch format, size or rate.
// The caller keeps ownership of file.
bool read_wav_stream(FILE* file, const char* name, int& format,
                     std::vector<unsigned char>& samples, int& size, int& rate)
{
    samples.clear();
    unsigned char b[44];
    auto fail = [&] {
        samples.clear();
        return false;
    };
    if (!read_exactly(file, b, 4) || memcmp(b, "RIFF", 4) != 0) {
        print_error("!`%s' is not a RIFF file", name);
        return fail();
    }
    unsigned file_size = read_exactly(file, b + 4, 4) ? little_endian(b + 4, 4) : 0;
    if (!read_exactly(file, b + 8, 4) || memcmp(b + 8, "WAVE", 4) != 0) {
        print_error("!`%s' is not a WAVE file", name);
        return fail();
    }
    if (!read_exactly(file, b + 12, 4) || memcmp(b + 12, "fmt ", 4) != 0) {
        print_error("!`%s' is missing fmt tag", name);
        return fail();
    }
    // A short read becomes 0 and a length of 2^31 or more turns negative in the cast, so the lower
    // bound of 16 below rejects both.
    int chunk = read_exactly(file, b + 16, 4) ? (int)little_endian(b + 16, 4) : 0;
    if (chunk < 16 || chunk > 100000000) {
        print_error("!absurd value of `%d' for chunk length", chunk);
        return fail();
    }
    if (!read_exactly(file, b + 20, 16)) {
        print_error("!`%s' is missing data tag", name);
        return fail();
    }
    int form = (int)little_endian(b + 20, 2), channels = (int)little_endian(b + 22, 2);
    int frequency = (int)little_endian(b + 24, 4), byte_rate = (int)little_endian(b + 28, 4);
    int align = (int)little_endian(b + 32, 2), bits = (int)little_endian(b + 34, 2);
    if (params.Debug) {
        print_message("%s, fsize is %d\n", name, (int)file_size);
        print_message("freak = %d, rate = %d, align = %d\n", frequency, byte_rate, align);
        print_message("chunk %d, form %d, chann %d, freq %d, rate %d, align %d, nbits %d\n", chunk,
                      form, channels, frequency, byte_rate, align, bits);
    }
    // One channel matters beyond the decoding: OpenAL places only mono buffers in space, and a
    // stereo one would ignore the source's position.
    if (form != 1 || channels != 1 || bits != 16) {
        print_error("!can only read format 1, 1-channel, 16-bit PCM, `%s' is format %d, "
                    "%d-channel %d-bit",
                    name, form, channels, bits);
        return fail();
    }
    // The data chunk must follow at once: format bytes past 16 are not skipped.
    if (!read_exactly(file, b + 36, 4) || memcmp(b + 36, "data", 4) != 0) {
        print_error("!`%s' is missing data tag", name);
        return fail();
    }
    int data_size = read_exactly(file, b + 40, 4) ? (int)little_endian(b + 40, 4) : 0;
    // A length field of 2^31 or more arrives negative. It counts as no data, and the read still
    // succeeds with zero samples.
    if (data_size < 0)
        data_size = 0;
    if (params.Debug)
        print_message("%d size, fsize - size %d, %f seconds\n\n", data_size,
                      (int)file_size - data_size, data_size * 0.5 / (frequency ? frequency : 1));
    // Read in pieces, so that a size past the file's end costs only what is there.
    size_t wanted = (size_t)data_size, got = 0;
    // For a header that claims 1000000 bytes in a file holding 100000, the first pass gets 65536
    // and the second 34464 of 65536, which ends the loop with got = 100000.
    while (got < wanted) {
        size_t piece = std::min(wanted - got, (size_t)1 << 16);
        samples.resize(got + piece);
        size_t n = fread(samples.data() + got, 1, piece, file);
        got += n;
        if (n < piece)
            break;
    }
    // Clearing the low bit drops a trailing half sample, so 7 bytes become 6; resize also removes
    // the unused tail of the last piece.
    samples.resize(got & ~(size_t)1);  // whole samples only
    format = AL_FORMAT_MONO16;
    size = (int)samples.size();
    rate = frequency;
    return true;
}

bool read_wav_file(const char* name, int& format, std::vector<unsigned char>& samples,
                   int& size, int& rate)
{
    samples.clear();
    FILE* file = nullptr;
    // oal_set_source_file stores a name after opening it once, so a failure at this point is
    // unexpected, for instance a file removed since then.
    if (!open_in_path_quietly(name, "rb", &file)) {
        print_error("!impossible situation #7237645");
        return false;
    }
    // The result is held back so that the file is closed on success and failure alike.
    bool read = read_wav_stream(file, name, format, samples, size, rate);
    fclose(file);
    return read;
}

// ---- the device ----

int oal_open_device()
{
    oal_device = alcOpenDevice(nullptr);
    if (!oal_device)
        return 0;
    oal_context = alcCreateContext(oal_device, nullptr);
    if (!oal_context || !alcMakeContextCurrent(oal_context)) {
        if (oal_context)
            alcDestroyContext(oal_context);
        alcCloseDevice(oal_device);
        oal_context = nullptr;
        oal_device = nullptr;
        return 0;
    }
    return 1;
}

static void send_orientation(const float o[6])
{
    // A bytewise comparison is enough: a false difference such as 0 against -0 costs one extra
    // call. In screen mode this spares OpenAL a call for each update in which the view has not
    // turned.
    if (memcmp(o, listener_orientation, sizeof listener_orientation) == 0)
        return;
    memcpy(listener_orientation, o, sizeof listener_orientation);
    if (oal_initialised)
        alListenerfv(AL_ORIENTATION, listener_orientation);
}

// Brings the device up with default settings; a second call while it is up changes nothing. An
// orientation, fade, delay or velocity setting given before this call is overwritten here. When
// the device cannot be opened it returns without a message and oal_initialised stays 0.
void oal_init()
{
    if (oal_initialised)
        return;
    if (!oal_open_device())
        return;
    alListener3f(AL_POSITION, 0, 0, 0);
    alListener3f(AL_VELOCITY, 0, 0, 0);
    const float start[6] = {0, 0, -1, 0, 1, 0};
    memcpy(listener_orientation, start, sizeof start);
    alListenerfv(AL_ORIENTATION, listener_orientation);
    oal_listener_on_screen = 0;
    // A factor of 0 switches the Doppler effect off, so velocities have no audible result until
    // the `doppler` option sets another factor.
    alDopplerFactor(0);
    alDopplerVelocity(1);
    oal_velocity_multiplier = 1.0;
    oal_velocity_limit = -1.08;
    oal_fadein = -108.0;
    oal_start_delay = 0;
    oal_active = 1;
    oal_initialised = 1;
}

// Callers check oal_initialised first, because oal_switch_source would otherwise complain once for
// each table entry.
static void all_sources_off()
{
    for (int n = 0; n < (int)oal_sources.size(); ++n)
        oal_switch_source(0, 0, n);
    oal_sources_started = 0;
}

static void close_device()
{
    // Must come first: switching off needs oal_initialised still set and the context still current
    // to delete the OpenAL sources and buffers.
    all_sources_off();
    // A context has to stop being current before it is destroyed, and the device closes only after
    // its contexts are gone.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(oal_context);
    alcCloseDevice(oal_device);
    oal_context = nullptr;
    oal_device = nullptr;
    oal_active = 0;
    oal_initialised = 0;
}

void oal_close()
{
    if (!oal_initialised)
        return;
    if (oal_persistent) {
        print_error("!persistent is on, use `oal persistent off' to turn off");
        return;
    }
    close_device();
}

// Ignores oal_persistent, which guards only against closing by command; at exit the device is
// released in any case.
void oal_close_at_exit()
{
    if (oal_initialised)
        close_device();
}

// ---- sources ----

float oal_faded_gain(double now, double fade_start, double fade_end, float target)
{
    if (now >= fade_end)
        return target;
    float g = (float)((now - fade_start) * target / (fade_end - fade_start));
    // Before fade_start the ramp is negative, and the clamp to 0 keeps the source silent during a
    // start delay.
    return g < 0 ? 0 : g;
}

static void apply_fade(SoundSource& s, double now)
{
    float g = oal_faded_gain(now, s.fade_start, s.fade_end, s.target_gain);
    // Skips the OpenAL call once the ramp has settled. Exact comparison works because current_gain
    // holds the very value sent last.
    if (g == s.current_gain)
        return;
    alSourcef(s.al_source, AL_GAIN, g);
    s.current_gain = g;
}

// Gatekeeper of oal_switch_source. It complains about a closed device and about the listener, but
// an index outside the table gives a silent false.
static bool usable_source(int n)
{
    if (!oal_initialised) {
        print_error("!OpenAL not initialized, use the command `oal init'");
        return false;
    }
    if (n == -1) {
        print_error("!listener is always on!");
        return false;
    }
    return n >= 0 && n < (int)oal_sources.size();
}

// The bead a source rides on, or -1 in an empty link.
static int attached_bead(const SoundSource& s)
{
    if (s.attach_kind == OAL_BEAD)
        return nbeads > 0 ? (int)(((long)s.attach_index % nbeads + nbeads) % nbeads) : -1;
    // At least 1, so that the remainder below never divides by zero; with no components c is then
    // 0 and the next test returns -1.
    int count = ncomps > 0 ? ncomps : 1;
    int c = (int)(((long)s.attach_index % count + count) % count);
    if (c >= ncomps || comps[c].last < comps[c].first)
        return -1;
    return s.attach_kind == OAL_FIRST_OF_COMPONENT ? comps[c].first : comps[c].last;
}

static int switch_off(int n)
{
    SoundSource& s = oal_sources[n];
    if (!s.on)
        return 0;
    s.on = 0;
    alSourceStop(s.al_source);
    // The source goes before its buffer, because OpenAL refuses to delete a buffer that is still
    // attached to a source.
    alDeleteSources(1, &s.al_source);
    alDeleteBuffers(1, &s.al_buffer);
    return 1;
}

// Returns 1 if the source was switched as asked and 0 otherwise, including `off` for one that is
// already off. Switching on a playing source restarts it: the old one is dropped first, so if the
// new start fails the entry is left off.
int oal_switch_source(int on, int attach_flags, int n)
{
    if (!usable_source(n))
        return 0;
    if (!on)
        return switch_off(n);
    SoundSource& s = oal_sources[n];
    if (s.on)
        switch_off(n);
    if (s.sound_file.empty()) {
        print_error("!no sound file set for source %d", n);
        return 0;
    }
    // Reading the error clears it, so a stale one from an earlier call is not blamed on
    // alGenBuffers.
    alGetError();
    alGenBuffers(1, &s.al_buffer);
    if (alGetError() != AL_NO_ERROR)
        return 0;
    int format = 0, size = 0, rate = 0;
    std::vector<unsigned char> samples;
    if (!read_wav_file(s.sound_file.c_str(), format, samples, size, rate)) {
        alDeleteBuffers(1, &s.al_buffer);
        return 0;
    }
    alBufferData(s.al_buffer, format, samples.data(), size, rate);
    // alBufferData has copied the samples, so this copy is no longer needed.
    samples.clear();
    alGenSources(1, &s.al_source);
    if (alGetError() != AL_NO_ERROR) {
        print_error("!alGenSources() failed");
        alDeleteBuffers(1, &s.al_buffer);
        return 0;
    }
    alSourcei(s.al_source, AL_BUFFER, (ALint)s.al_buffer);
    s.pitch = 1.0f;
    alSourcef(s.al_source, AL_PITCH, s.pitch);
    s.target_gain = 1.0f;
    // Real gains are never negative, so -1 makes apply_fade see a change and send the first gain,
    // even when that is 0.
    s.current_gain = -1.0f;
    double now = get_time();
    s.fade_start = now + oal_start_delay;
    s.fade_end = s.fade_start + oal_fadein;
    apply_fade(s, now);
    alSourcefv(s.al_source, AL_POSITION, s.position);
    alSourcefv(s.al_source, AL_VELOCITY, s.velocity);
    alSourcei(s.al_source, AL_LOOPING, AL_TRUE);
    // Undoes both OpenAL objects when setup fails. s.on is still 0 at this stage, so nothing tries
    // to delete them a second time.
    auto give_up = [&](const char* why) {
        print_error("%s", why);
        alDeleteSources(1, &s.al_source);
        alDeleteBuffers(1, &s.al_buffer);
        return 0;
    };
    if (alGetError() != AL_NO_ERROR)
        return give_up("!failed to set source properties");
    alSourcePlay(s.al_source);
    if (alGetError() != AL_NO_ERROR)
        return give_up("!sumthin' bad happned!");
    // Stored only after playback has begun, since oal_update acts on s.on together with these
    // flags.
    s.attach_flags = attach_flags;
    s.on = 1;
    if (attach_flags & OAL_FOLLOWS_BEAD)
        print_message("source %d attached to bead %d turned on\n", n,
                      s.attach_kind == OAL_BEAD ? s.attach_index : attached_bead(s));
    else
        print_message("source %d at position (%.3f, %.3f, %.3f) turned on\n", n, s.position[0],
                      s.position[1], s.position[2]);
    ++oal_sources_started;
    return 1;
}

static void set_pitch(int n, double number, bool relative)
{
    SoundSource& s = oal_sources[n];
    // A relative change multiplies the pitch now in force: 1.5 with a factor of 2 becomes 3.
    s.pitch = (float)(relative ? s.pitch * number : number);
    alSourcef(s.al_source, AL_PITCH, s.pitch);
    if (params.verbose)
        print_message("pitch source #%d set to %f\n", n, s.pitch);
}

static void set_gain(int n, double number, bool relative)
{
    SoundSource& s = oal_sources[n];
    double g = relative ? s.target_gain * number : number;
    // Clamped to 0 .. 1. A relative change scales the target rather than the momentary gain, so
    // adjusting a source in mid-fade does not make the fade's progress permanent.
    s.target_gain = (float)(g < 0 ? 0 : g > 1 ? 1 : g);
    apply_fade(s, get_time());
    if (params.verbose)
        print_message("gain source #%d set to %f\n", n, s.target_gain);
}

// `pitch` or `gain` TARGET VALUE [NUMBER].
static void oal_set_pitch_gain(char letter, const char* target, int target_number,
                               const char* value_word, double value, const char* next_word,
                               double next_value)
{
    auto apply = [&](int n, double number, bool relative) {
        // An entry that is off has no live OpenAL source, so it is passed over without a
        // complaint.
        if (n < 0 || n >= (int)oal_sources.size() || !oal_sources[n].on)
            return;
        if (letter == 'p')
            set_pitch(n, number, relative);
        else
            set_gain(n, number, relative);
    };
    if (is_abbrev(target, "dup")) {
        int n = round_to_int(value);
        if (n < 1) {
            print_error("!ridiculous value of `%d' supplied", n);
            return;
        }
        // Repeats the first n values through the table: with n = 3, source 3 takes from 0, 4 from
        // 1, 5 from 2 and 6 from 0 again. Sources below n are read but never changed.
        for (int k = n; n < oal_max_sources && k < (int)oal_sources.size(); ++k) {
            const SoundSource& from = oal_sources[k % n];
            apply(k, letter == 'p' ? from.pitch : from.target_gain, false);
        }
        return;
    }
    // The letters may stand anywhere in the value word. When either is present, the number is
    // taken from the word after it.
    bool relative = strchr(value_word, 'r') != nullptr;
    bool cents = strchr(value_word, 'c') != nullptr;
    if (cents && letter != 'p') {
        print_error("!cents option only makes sense for adjusting pitch");
        return;
    }
    double number = value;
    if (relative || cents) {
        if (!next_word) {
            print_error("!too few arguments, %d more required", 1);
            return;
        }
        number = next_value;
    }
    if (cents) {
        // 1200 cents make an octave, a doubling of pitch: 1200 gives 2 and -1200 gives 0.5. The
        // result is a multiplier, hence cents count as relative below.
        double multiplier = std::pow(2.0, number / 1200);
        if (params.verbose)
            print_message("%f cents equivalent to pitch multiplier of %f\n", number, multiplier);
        number = multiplier;
    }
    if (is_abbrev(target, "all")) {
        for (int n = 0; n < (int)oal_sources.size(); ++n)
            apply(n, number, relative || cents);
    } else if (is_abbrev(target, "random")) {
        if (oal_sources_started > 0)
            apply(rand_integer(0, oal_sources_started), number, relative || cents);
    } else {
        if (target_number < 0 || target_number >= (int)oal_sources.size()) {
            print_error("!parameter %d is invalid", target_number);
            return;
        }
        apply(target_number, number, relative || cents);
    }
}

void oal_shuffle_pitches()
{
    int n = (int)oal_sources.size();
    // Swaps stored values between playing sources at the low end of the table, so the set of
    // pitches stays the same and only their owners change. OpenAL hears of it once, in the loop
    // after this one.
    for (int k = 0; k < 108; ++k) {
        int a = rand_integer(0, 10), b = rand_integer(0, 10);
        if (a != b && a < n && b < n && oal_sources[a].on && oal_sources[b].on)
            std::swap(oal_sources[a].pitch, oal_sources[b].pitch);
    }
    for (SoundSource& s : oal_sources)
        if (s.on)
            alSourcef(s.al_source, AL_PITCH, s.pitch);
}

void oal_set_source_file(const char* name, int n)
{
    char file_name[COMMAND_WORD_SIZE + 8];
    snprintf(file_name, sizeof file_name, "%s", name);
    add_suffix(".wav", file_name, sizeof file_name);
    FILE* file = nullptr;
    // Opened merely to prove that the file can be found; its contents are read and checked when
    // the source is switched on. A source already playing keeps its old sound until then.
    if (!open_in_path(file_name, "r", &file))
        return;
    fclose(file);
    if (n < 0 || n >= (int)oal_sources.size())
        return;
    oal_sources[n].sound_file = file_name;
    print_message("sound file for source %d set to `%s'\n", n, file_name);
}

void oal_update()
{
    if (!oal_initialised) {
        print_error("!OpenAL not initialized, use the command `oal init'");
        return;
    }
    if (oal_listener_on_screen) {
        Vector x, y, z;
        get_view_axes(x, y, z);
        // The view looks along its negative z axis, so "at" is -z and "up" is y, which matches the
        // starting orientation when the view is unrotated.
        const float o[6] = {(float)-z.x, (float)-z.y, (float)-z.z,
                            (float)y.x,  (float)y.y,  (float)y.z};
        send_orientation(o);
    }
    double now = get_time();
    for (SoundSource& s : oal_sources) {
        if (!s.on || !(s.attach_flags & OAL_FOLLOWS_BEAD))
            continue;
        // Comes before the bead lookup, so that a fade goes on even while the link has no bead to
        // follow.
        apply_fade(s, now);
        int b = attached_bead(s);
        if (b < 0)
            continue;
        float sign = oal_reverse ? -1.0f : 1.0f;
        s.position[0] = sign * (float)beads[b].x;
        s.position[1] = sign * (float)beads[b].y;
        s.position[2] = sign * (float)beads[b].z;
        alSourcefv(s.al_source, AL_POSITION, s.position);
        // velocities may be null, in which case the source counts as standing still.
        Vector v = velocities ? velocities[b] : Vector{0, 0, 0};
        v = Vector{v.x * oal_velocity_multiplier, v.y * oal_velocity_multiplier,
                   v.z * oal_velocity_multiplier};
        double speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        // Applied after the multiplier, and it shortens the vector without turning it: (3, 4, 0)
        // has speed 5, so a limit of 2.5 gives (1.5, 2, 0).
        if (oal_velocity_limit > 0 && speed > oal_velocity_limit) {
            double f = oal_velocity_limit / speed;
            v = Vector{v.x * f, v.y * f, v.z * f};
        }
        s.velocity[0] = (float)v.x;
        s.velocity[1] = (float)v.y;
        s.velocity[2] = (float)v.z;
        alSourcefv(s.al_source, AL_VELOCITY, s.velocity);
    }
}

// ---- the command ----

static void make_source_table()
{
    // Runs at each `oal` command but fills the table only when it is empty, which is the case at
    // first use and after `maxsources` has cleared it.
    if (oal_sources.empty())
        oal_sources.assign((size_t)oal_max_sources, SoundSource{});
}

// Takes the words left to right, so one line can hold several options, such as choosing a source,
// its file and its attachment, then `on`. Some options return at once and ignore the words behind
// them. The first matching test wins, so the order of the branches decides what a short
// abbreviation means.
void cmd_oal(CommandWords& w)
{
    if (!graphics_up())
        return;
    make_source_table();
    CommandWords c = w;  // the demo and the source words may run other lines
    const int count = c.count;
    auto has = [&](int i) { return i <= count; };
    // Asks for k words after word i: `position 1 2 3` has count 4 and i = 1, so 4 - 1 = 3 is just
    // enough.
    auto needs = [&](int i, int k) {
        if (count - i >= k)
            return true;
        print_error("!too few arguments, %d more required", k);
        return false;
    };
    for (int i = 1; i <= count; ++i) {
        const char* word = c.words[i];
        // Words count from 1 but their numeric values from 0, so the value of word k is element k
        // - 1.
        auto number = [&](int k) { return c.doubles[k - 1]; };
        auto integer = [&](int k) { return c.ints[k - 1]; };
        if (is_abbrev(word, "init")) {
            oal_init();
        } else if (is_abbrev(word, "close")) {
            if (oal_initialised) {
                if (oal_persistent)
                    print_error("!persistent is on, use `oal persistent off' to turn off");
                else
                    close_device();
            }
        } else if (is_abbrev(word, "persistent")) {
            set_flag_option(&oal_persistent, has(i + 1) ? c.words[i + 1] : "",
                            has(i + 1) ? integer(i + 1) : 0, count - i + 1, "persistent");
            if (oal_persistent)
                print_error("!warning: OpenAL will remain on!");
            return;
        } else if (is_abbrev(word, "listener")) {
            oal_current_source = -1;
            oal_attach_flags = 0;
            if (i == count && oal_initialised) {
                float p[3] = {0, 0, 0};
                alGetListenerfv(AL_POSITION, p);
                print_message("location = (%.2f, %.2f, %.2f), ", p[0], p[1], p[2]);
                const float* o = listener_orientation;
                print_message("at = (%.2f, %.2f, %.2f), up = (%.2f, %.2f, %.2f), fixed to %s\n",
                              o[0], o[1], o[2], o[3], o[4], o[5],
                              oal_listener_on_screen ? "screen" : "space");
            }
        } else if (is_abbrev(word, "fadein")) {
            if (!needs(i, 1))
                return;
            oal_fadein = number(++i);
        } else if (is_abbrev(word, "start")) {
            if (!needs(i, 1))
                return;
            oal_start_delay = number(++i);
        } else if (is_abbrev(word, "pitch") || is_abbrev(word, "gain")) {
            if (!needs(i, 2))
                return;
            char letter = is_abbrev(word, "pitch") ? 'p' : 'g';
            oal_set_pitch_gain(letter, c.words[i + 1], integer(i + 1), c.words[i + 2],
                               number(i + 2), has(i + 3) ? c.words[i + 3] : nullptr,
                               has(i + 3) ? number(i + 3) : 0);
            return;
        } else if (is_abbrev(word, "orientation")) {
            if (!needs(i, 6))
                return;
            float o[6];
            for (int k = 0; k < 6; ++k)
                o[k] = (float)number(i + 1 + k);
            send_orientation(o);
            i += 6;
        } else if (is_abbrev(word, "position") || is_abbrev(word, "location")) {
            if (!needs(i, 3))
                return;
            float p[3] = {(float)number(i + 1), (float)number(i + 2), (float)number(i + 3)};
            // For a source the position is only stored; oal_switch_source sends it at `on`. For
            // the listener it goes to OpenAL directly and is lost if the device is closed.
            if (oal_current_source >= 0 && oal_current_source < (int)oal_sources.size())
                memcpy(oal_sources[oal_current_source].position, p, sizeof p);
            else if (oal_current_source == -1 && oal_initialised)
                alListener3f(AL_POSITION, p[0], p[1], p[2]);
            i += 3;
        } else if (is_abbrev(word, "attach")) {
            if (!needs(i, 2))
                return;
            if (oal_current_source >= 0 && oal_current_source < (int)oal_sources.size()) {
                SoundSource& s = oal_sources[oal_current_source];
                const char* kind = c.words[i + 1];
                // A kind word that matches neither component form means a plain bead.
                s.attach_kind = is_abbrev(kind, "bcomp")   ? OAL_FIRST_OF_COMPONENT
                                : is_abbrev(kind, "ecomp") ? OAL_LAST_OF_COMPONENT
                                                           : OAL_BEAD;
                s.attach_index = integer(i + 2);
                // Takes effect through a later `on`, so `attach` has to come after `source`, which
                // clears the flags, and before `on`.
                oal_attach_flags |= OAL_FOLLOWS_BEAD;
            }
            i += 2;
        } else if (is_abbrev(word, "demo")) {
            execute_command_text("tfunc .1 <sound/oal4.qvs");
            return;
        } else if (is_abbrev(word, "shuffle")) {
            oal_shuffle_pitches();
            return;
        } else if (is_abbrev(word, "alloff")) {
            if (oal_initialised)
                all_sources_off();
            return;
        } else if (is_abbrev(word, "vinfo")) {
            if (oal_initialised)
                for (int n = 0; n < (int)oal_sources.size(); ++n)
                    if (oal_sources[n].on) {
                        // The velocity last stored by oal_update, thus after the multiplier and
                        // the limit.
                        const float* v = oal_sources[n].velocity;
                        print_message("source #%d: velocity magnitude = %f\n", n,
                                      std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
                    }
            return;
        } else if (is_abbrev(word, "maxsources")) {
            if (has(i + 1)) {
                int n = integer(i + 1);
                if (n < 10 || n > 256) {
                    print_error("!absurd value of `%d' ignored", n);
                    return;
                }
                if (n != oal_max_sources) {
                    oal_persistent = 0;
                    // The table holds the OpenAL names of playing sources, so these must be
                    // deleted before it is cleared. Persistence is dropped for the same reason. A
                    // new `init` is needed afterwards, and file names and attachments are gone.
                    if (oal_initialised)
                        close_device();
                    oal_max_sources = n;
                    oal_sources.clear();
                }
            }
            print_message("maximum number of sources is %d\n", oal_max_sources);
            return;
        } else if (is_abbrev(word, "doppler")) {
            if (!needs(i, 2))
                return;
            double factor = number(i + 1), velocity = number(i + 2);
            if (factor < 0 || velocity <= 0) {
                print_error("!absurd values for doppler effect");
                return;
            }
            // With the device closed the values are checked but not kept, and `init` would set its
            // own anyway.
            if (oal_initialised) {
                alDopplerFactor((float)factor);
                alDopplerVelocity((float)velocity);
            }
            i += 2;
        } else if (is_abbrev(word, "reverse")) {
            if (i < count)
                oal_reverse = integer(i + 1) != 0;
            print_message("reverse is o%s", oal_reverse ? "n\n" : "ff\n");
            return;
        } else if (is_abbrev(word, "screen") || is_abbrev(word, "space")) {
            // The second letter tells the two words apart: c for screen, p for space.
            oal_listener_on_screen = word[1] == 'c';
        } else if (is_abbrev(word, "vmlimit")) {
            bool followed = has(i + 1);
            if (followed)
                oal_velocity_limit = number(i + 1);
            if (!followed || i + 1 == count || params.verbose)
                print_message("limiting magnitudes of velocities to %f\n", oal_velocity_limit);
            return;
        } else if (is_abbrev(word, "source")) {
            if (!needs(i, 1))
                return;
            int n = integer(++i);
            // make_source_table has already run for this command, so oal_max_sources equals the
            // table's size and an accepted index is valid.
            if (n < 0 || n >= oal_max_sources) {
                print_error("!parameter %d is invalid", n);
                return;
            }
            oal_current_source = n;
            oal_attach_flags = 0;
        } else if (is_abbrev(word, "velmul") || is_abbrev(word, "veldiv")) {
            bool divide = strlen(word) >= 4 && word[3] == 'd';
            if (has(i + 1)) {
                double v = number(++i);
                oal_velocity_multiplier = v;
                if (divide) {
                    if (v == 0) {
                        print_error("!hideous value of %f for velocity divider!", v);
                        return;
                    }
                    // Stored as a reciprocal, so oal_update only ever multiplies: `veldiv 4` gives
                    // 0.25.
                    oal_velocity_multiplier = 1 / v;
                }
            } else {
                print_error("!too few arguments, %d more required", 1);
            }
            print_message("velocity multiplier set to %f\n", oal_velocity_multiplier);
        } else if (is_abbrev(word, "on")) {
            if (!oal_switch_source(1, oal_attach_flags, oal_current_source)) {
                print_error("!operation `on' failed for some reason");
                return;
            }
        } else if (is_abbrev(word, "off")) {
            oal_switch_source(0, 0, oal_current_source);
        } else if (is_abbrev(word, "wav")) {
            if (!needs(i, 1))
                return;
            ++i;
            if (oal_current_source >= 0)
                oal_set_source_file(c.words[i], oal_current_source);
        } else if (is_abbrev(word, "random")) {
            if (oal_initialised)
                for (SoundSource& s : oal_sources)
                    if ((s.attach_flags & OAL_FOLLOWS_BEAD) && s.attach_kind == OAL_BEAD)
                        s.attach_index = nbeads > 0 ? rand_integer(0, nbeads) : 0;
        } else if (is_abbrev(word, "error")) {
            print_message("checkin' fer errors....\n");
            // alGetError also clears the error, so asking twice in a row reports an old failure
            // only the first time.
            if (oal_initialised && alGetError() != AL_NO_ERROR)
                print_error("!yep, sumthin' happened!");
            else
                print_message("seems ok\n");
        } else {
            print_error("!unknown option `%s'", word);
        }
    }
}
