// `sound`: a knot traced as a periodic tone into a Sun AU or WAV file.
#include "media/knot_sound.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "knot/arena.h"
#include "media/commands.h"
#include "render/view.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/paths.h"
#include "runtime/program.h"
#include "runtime/strings.h"
#include "runtime/util.h"
#include "runtime/window_table.h"

// Samples positions along a single knot's beads into one cycle of a waveform and repeats it for
// the requested time. cmd_sound either changes a setting or hands a name and duration to
// write_knot_sound, which checks the size, opens the file, then writes a header and one buffer per
// cycle. Each sample passes from point_on_knot through the world or screen mapping into
// put_sample. A command may run between cycles and move the beads, so every cycle is sampled
// afresh.
int sound_sample_rate = SOUND_SAMPLE_RATE;
double sound_base_frequency = 261.63;
int sound_samples_per_cycle = 0;
int sound_format = SOUND_AU_SHORT;
// Has to be nonzero exactly when sound_format is SOUND_AU_FLOAT: the frame size is computed from
// this flag but put_sample goes by the format, so a mismatch makes the announced size wrong.
int sound_float_frames = 0;
double sound_maxmegs = 30.0;
std::string sound_command;
int sound_command_every = 1;

static double wave_half_width = 1, wave_half_height = 1;

static bool one_knot_with_beads()
{
    return ncomps == 1 && comps[0].last >= comps[0].first;
}

// Interpolates linearly between neighbouring beads: t = 2.25 lies a quarter of the way from the
// third bead to its successor. The index is clamped but the fraction is not, so t equal to the
// bead count gives fraction 1 on the last bead, which on a closed knot is the first bead again.
static Vector point_on_knot(double t)
{
    const Component& c = comps[0];
    int n = c.last - c.first + 1;
    int i = (int)t;
    if (i < 0)
        i = 0;
    if (i >= n)
        i = n - 1;
    double f = t - i;
    int b = c.first + i;
    // Following the link rather than b + 1 closes the curve. A bead without a successor is paired
    // with itself, so the point rests there.
    int next = next_bead[b] >= 0 ? next_bead[b] : b;
    const Vector& p = beads[b];
    const Vector& q = beads[next];
    return Vector{(1 - f) * p.x + f * q.x, (1 - f) * p.y + f * q.y, (1 - f) * p.z + f * q.z};
}

WavePoint knot_wave_world(double t)
{
    Vector p = point_on_knot(t);
    return WavePoint{0.1 * p.x, 0.1 * p.y};
}

WavePoint knot_wave_screen(double t)
{
    Vector p = point_on_knot(t);
    Vector window{0, 0, 0};
    project_to_window(window, p);
    return WavePoint{(window.x - wave_half_width) / wave_half_width,
                     (window.y - wave_half_height) / wave_half_height};
}

// Full scale is 32766, so v = 1 stays just under the limit, while v = 1.5 gives 49149 and is
// clipped to 32767.
int sound_sample_value(double v)
{
    // Past the window's edge the tone clips rather than wrapping round.
    int n = round_to_int(v * 32766);
    return n > 32767 ? 32767 : n < -32767 ? -32767 : n;
}

static void put_be32(std::vector<unsigned char>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back((unsigned char)(v >> shift));
}

static void put_le32(std::vector<unsigned char>& out, uint32_t v)
{
    for (int shift = 0; shift <= 24; shift += 8)
        out.push_back((unsigned char)(v >> shift));
}

static void put_le16(std::vector<unsigned char>& out, uint32_t v)
{
    out.push_back((unsigned char)v);
    out.push_back((unsigned char)(v >> 8));
}

static void put_text(std::vector<unsigned char>& out, const char* text)
{
    out.insert(out.end(), text, text + strlen(text));
}

// The length, 44 bytes for WAV and 24 for AU, has to agree with header_bytes in write_knot_sound
// and must not depend on data_size, since the header may later be overwritten in place.
static std::vector<unsigned char> sound_header(int format, uint32_t data_size)
{
    std::vector<unsigned char> h;
    if (format == SOUND_WAV_MONO) {
        put_text(h, "RIFF");
        put_le32(h, data_size + 36);
        put_text(h, "WAVEfmt ");
        put_le32(h, 16);
        put_le16(h, 1);
        put_le16(h, 1);
        put_le32(h, SOUND_SAMPLE_RATE);
        put_le32(h, 2 * SOUND_SAMPLE_RATE);
        put_le16(h, 2);
        put_le16(h, 16);
        put_text(h, "data");
        put_le32(h, data_size);
    } else {
        put_text(h, ".snd");
        put_be32(h, 24);
        put_be32(h, data_size);
        // The AU encoding code is the enum value itself, so SOUND_AU_SHORT and SOUND_AU_FLOAT
        // cannot be renumbered freely.
        put_be32(h, (uint32_t)format);
        put_be32(h, SOUND_SAMPLE_RATE);
        put_be32(h, 2);
    }
    return h;
}

// Appends one frame of 2, 8 or 4 bytes; these sizes must match frame_bytes in write_knot_sound.
static void put_sample(std::vector<unsigned char>& out, int format, WavePoint p)
{
    if (format == SOUND_WAV_MONO) {
        put_le16(out, (uint16_t)(int16_t)sound_sample_value(p.y));
    } else if (format == SOUND_AU_FLOAT) {
        put_be32(out, std::bit_cast<uint32_t>((float)p.x));
        put_be32(out, std::bit_cast<uint32_t>((float)p.y));
    } else {
        // The unsigned cast makes the shift work on the two's complement pattern: -2 is FFFE and
        // yields FF, then FE.
        out.push_back((unsigned char)((uint16_t)(int16_t)sound_sample_value(p.x) >> 8));
        out.push_back((unsigned char)(uint16_t)(int16_t)sound_sample_value(p.x));
        out.push_back((unsigned char)((uint16_t)(int16_t)sound_sample_value(p.y) >> 8));
        out.push_back((unsigned char)(uint16_t)(int16_t)sound_sample_value(p.y));
    }
}

void write_knot_sound(const char* name, double seconds)
{
    if (!one_knot_with_beads()) {
        print_error("!can only sound proper knots");
        return;
    }
    const int rate = SOUND_SAMPLE_RATE;
    // A whole number of samples lets every cycle start at the same phase, at the price of a
    // slightly shifted pitch: 44100 / 261.63 = 168.56 becomes 169, which sounds at 260.95 Hz,
    // about 4.5 cents flat.
    const int s = round_to_int(rate / sound_base_frequency);
    sound_samples_per_cycle = s;
    double effective = (double)rate / s;
    print_message("%.2fHz base, %d samples per cycle, %.2fHz effective freq (%.1f cents error)\n",
                  sound_base_frequency, s, effective,
                  1200 * std::log(effective / sound_base_frequency) / std::log(2.0));

    const bool wav = sound_format == SOUND_WAV_MONO;
    const int frame_bytes = wav ? 2 : sound_float_frames ? 8 : 4;
    const int header_bytes = wav ? 44 : 24;
    // Tested in floating point before any conversion, so the cycle count fits an int and the size
    // fits the header's 32-bit field.
    if (frame_bytes * (double)rate * seconds > 2e9) {
        print_error("!File size would exceed 2 Gbyte, aborting...");
        return;
    }
    // The duration is rounded to whole cycles: one second at 169 samples is 260.95, so 261 cycles,
    // 44109 frames and 176436 bytes in 16-bit stereo. Zero or negative seconds give a file with a
    // header only.
    int cycles = seconds > 0 ? round_to_int(rate * seconds / s) : 0;
    int64_t size = (int64_t)frame_bytes * s * cycles;
    print_message("%d cycles, %.3f seconds, %.2f megabytes (%.2f).\n", cycles,
                  (double)s * cycles / rate, (header_bytes + size) / 1e6,
                  rate * seconds * frame_bytes / 1e6);
    if ((double)size > 1e6 * sound_maxmegs) {
        print_error("!File size would exceed %.1f megabytes, aborting...", sound_maxmegs);
        print_message("You can increase maximum file size with command `sound maxmegs <N>' where "
                      "<N> is the maximum file size in megabytes.\n");
        return;
    }

    char target[COMMAND_WORD_SIZE + 8];
    snprintf(target, sizeof target, "%s", name);
    add_suffix(wav ? ".wav" : ".au", target, sizeof target);
    FILE* file = nullptr;
    if (!open_in_path(target, "wb", &file))
        return;
    // Fixed for the whole file, because the command run between cycles can be a `sound` command
    // that changes sound_format.
    const int format = sound_format;
    std::vector<unsigned char> header = sound_header(format, (uint32_t)size);
    fwrite(header.data(), 1, header.size(), file);

    const bool on_screen = graphics_up();
    if (on_screen) {
        wave_half_width = windows[VIEW_WINDOW].width / 2.0;
        wave_half_height = windows[VIEW_WINDOW].height / 2.0;
        if (wave_half_width <= 0)
            wave_half_width = 1;
        if (wave_half_height <= 0)
            wave_half_height = 1;
    }
    WavePoint (*wave)(double) = on_screen ? knot_wave_screen : knot_wave_world;

    std::vector<unsigned char> cycle_bytes;
    cycle_bytes.reserve((size_t)frame_bytes * s);
    int64_t written = 0;
    bool stopped = false;
    // Beads advanced per sample. The last sample stops one step short of the full round, so the
    // first bead is not sounded twice where cycles join.
    double step = (double)(comps[0].last - comps[0].first + 1) / s;
    for (int c = 0; c < cycles; ++c) {
        cycle_bytes.clear();
        for (int k = 0; k < s; ++k)
            put_sample(cycle_bytes, format, wave(k * step));
        written += (int64_t)fwrite(cycle_bytes.data(), 1, cycle_bytes.size(), file);
        if (!sound_command.empty() && c % sound_command_every == sound_command_every - 1) {
            // The command may change the command itself, so it runs from a copy.
            std::vector<char> line(sound_command.begin(), sound_command.end());
            line.push_back('\0');
            execute_command_line(line.data());
            if (c + 1 == cycles)
                break;
            if (!one_knot_with_beads()) {
                print_error("!can only sound proper knots");
                stopped = true;
                break;
            }
            // The command may have added or removed beads. Only the step adapts; s stays, and with
            // it the pitch.
            step = (double)(comps[0].last - comps[0].first + 1) / s;
        }
    }
    // The first header promised the full size; after an early stop or a short write it is replaced
    // by one giving the bytes actually written.
    if (stopped || written != size) {
        header = sound_header(format, (uint32_t)written);
        fseek(file, 0, SEEK_SET);
        fwrite(header.data(), 1, header.size(), file);
    }
    // Read before fclose, which ends the stream; fclose itself can still fail when it flushes the
    // last buffer.
    bool failed = ferror(file) != 0;
    if (fclose(file) != 0 || failed) {
        print_error("!couldn't write `%s'", target);
        return;
    }
    print_message("Sound data written to file `%s' as %s", target,
                  format == SOUND_WAV_MONO   ? "16-bit shorts (mono).\n"
                  : format == SOUND_AU_FLOAT ? "32-bit floats.\n"
                                             : "16-bit shorts.\n");
}

void cmd_sound(CommandWords& w)
{
    if (w.count == 0) {
        if (sound_command.empty())
            print_message("sound command none\n");
        else
            print_message("sound command \"%s\" %d\n", sound_command.c_str(), sound_command_every);
        return;
    }
    if (w.count == 1 || w.count >= 4)
        return;
    const char* first = w.words[1];
    const char* second = w.words[2];
    if (strcmp(first, "base") == 0) {
        // Numeric values count from 0 while words count from 1, so doubles[1] belongs to words[2].
        double f = w.doubles[1];
        if (f < SOUND_LOWEST_FREQUENCY || f > SOUND_HIGHEST_FREQUENCY) {
            print_error("!Frequency of %.2fHz is outside of acceptable range (from %.0f to %.0f Hz).",
                        f, SOUND_LOWEST_FREQUENCY, SOUND_HIGHEST_FREQUENCY);
            return;
        }
        sound_base_frequency = f;
        print_message("Base frequency set to %.2fHz.\n", f);
    } else if (strncmp(first, "comm", 4) == 0) {
        // Checked before anything is stored, so a bad count leaves the old command and count in
        // place. The count is a divisor in write_knot_sound and must stay positive.
        if (w.count == 3 && w.ints[2] < 1) {
            print_error("!repeat count must be at least 1");
            return;
        }
        if (is_abbrev(second, "none"))
            sound_command.clear();
        else
            sound_command = second;
        if (w.count == 3)
            sound_command_every = w.ints[2];
    } else if (strncmp(first, "form", 4) == 0) {
        if (is_abbrev(second, "float")) {
            sound_format = SOUND_AU_FLOAT;
            sound_float_frames = 1;
        } else if (is_abbrev(second, "short")) {
            sound_format = SOUND_AU_SHORT;
            sound_float_frames = 0;
        } else if (is_abbrev(second, "wav1")) {
            sound_format = SOUND_WAV_MONO;
            sound_float_frames = 0;
        } else {
            print_error("!Unknown format `%s', choose from (float | short | wav).", second);
        }
    } else if (strncmp(first, "maxm", 4) == 0) {
        sound_maxmegs = w.doubles[1];
    } else {
        write_knot_sound(first, w.doubles[1]);
    }
}
