// `video`: recording the view window as an AVI movie through ffmpeg.
#include "media/video.h"

#include <GL/freeglut.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "media/commands.h"
#include "media/image_out.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/paths.h"
#include "runtime/program.h"
#include "runtime/programs.h"
#include "runtime/strings.h"
#include "runtime/timed.h"
#include "runtime/util.h"
#include "runtime/window_table.h"

// Records the view window as an AVI movie by feeding raw RGB frames through a pipe to an ffmpeg
// process. cmd_video reads the options, video_open sets names and timing, and QV_video_open starts
// ffmpeg. Frames then come from video_capture_tick, from `grab' or from a BMP file, and go out
// through send_frame until video_close ends the movie. The one static writer holds the process,
// the pipe and the frame buffer, and is blanked at the open and at the close. ffmpeg writes under
// a temporary name that the close changes to the target's only after an exit status of 0.
int video_capturing = 0;
std::string video_file_name;
double video_fps = 10.0;
double video_quality = 79.0;
double video_speedup = 1.0;
// Two bits: 1 lets video_capture_tick grab frames, 2 drops its wait for the interval. So 0 leaves
// only `grab' and `file', 1 grabs on schedule, 3 grabs at each tick, and 2 alone acts like 0.
int video_capture_mode = 1;
// Milliseconds, like the interval below; video_open computes both afresh from the rate and the
// speed-up.
int video_frame_period = 100;
int video_capture_interval = 100;
int video_last_capture = 0;
double video_start_time = 0;
std::string video_soundtrack;
std::vector<VideoCompression> video_compressions;
// An index into video_compressions, so build_compression_list must have filled the list before
// QV_video_open uses it.
int video_compression = 0;
// Zero until the first selection succeeds, which keeps the default set by build_compression_list
// from being announced.
int video_compression_verbose = 0;

// The most frames one `grab' or `file' may add: at 10 frames per second `100s' passes, and `101s',
// which is 1010 frames, is refused.
constexpr int VIDEO_MOST_REPEATS = 1008;

// ---- the writer ----

struct MovieWriter {
    // Stays -1 unless ffmpeg was started, which tells QV_video_close that there is nothing to
    // finish. A valid pid with a null frames_in means that ffmpeg ran but stopped taking frames.
    int pid = -1;
    FILE* frames_in = nullptr;  // ffmpeg's standard input
    std::string partial_path;   // beside the target until the close renames it
    int width = 0, height = 0;  // the view's size when the movie opened
    // The view's size rounded up to what the codec takes. It is never smaller than width x height,
    // and the row copies into frame rely on that.
    int frame_width = 0, frame_height = 0;
    int frames_written = 0;
    std::vector<unsigned char> frame;  // one frame, rows top first
};

static MovieWriter writer;

// Builds ffmpeg's arguments and the frame size from its parameters alone, without touching the
// writer. The order of the arguments matters: options before -i describe the frames on the pipe,
// those after it the movie. A short name other than msvc or divx gives uncompressed video.
VideoEncoding video_encoding(const char* short_name, int width, int height, double fps,
                             double quality, const char* path)
{
    VideoEncoding e;
    e.frame_width = width;
    e.frame_height = height;
    std::vector<std::string> codec;
    if (strcmp(short_name, "msvc") == 0) {
        // msvideo1 codes blocks of 4 x 4 pixels, so both sides are rounded up to a multiple of 4:
        // 641 becomes 644 and 640 stays.
        e.frame_width = (width + 3) / 4 * 4;
        e.frame_height = (height + 3) / 4 * 4;
        codec = {"-c:v", "msvideo1", "-pix_fmt", "rgb555le"};
    } else if (strcmp(short_name, "divx") == 0) {
        // yuv420p keeps one colour sample for 2 x 2 pixels, so both sides must be even: 641
        // becomes 642.
        e.frame_width = (width + 1) / 2 * 2;
        e.frame_height = (height + 1) / 2 * 2;
        // MPEG-4's quantiser runs from 2 (finest) to 31.
        int q = 31 - round_to_int(quality * 29 / 100);
        // Quality 100 gives 31 - 29 = 2, the default 79 gives 31 - 23 = 8 and 0 gives 31. The
        // clamp matters only for a quality outside 0 to 100.
        q = q < 2 ? 2 : q > 31 ? 31 : q;
        codec = {"-c:v", "mpeg4", "-vtag", "DIVX", "-pix_fmt", "yuv420p", "-q:v",
                 std::to_string(q)};
    } else {
        codec = {"-c:v", "rawvideo", "-pix_fmt", "bgr24"};
    }
    char size[32], rate[32];
    // This is the padded size, since the frames are padded before they are sent. With the view's
    // own size ffmpeg would cut the stream of bytes in the wrong places.
    snprintf(size, sizeof size, "%dx%d", e.frame_width, e.frame_height);
    snprintf(rate, sizeof rate, "%g", fps);
    e.arguments = {"-hide_banner", "-loglevel", "error", "-y",   "-f",   "rawvideo",
                   "-pix_fmt",     "rgb24",     "-s",    size,   "-r",   rate,
                   "-i",           "-"};
    e.arguments.insert(e.arguments.end(), codec.begin(), codec.end());
    // The format is named because the path ends in random letters, from which ffmpeg could not
    // tell that an AVI is wanted.
    e.arguments.insert(e.arguments.end(), {"-f", "avi", path});
    return e;
}

// The pointers lead into program and arguments, so both must live on unchanged until the program
// has been started. The null pointer at the end marks the end of the list.
static std::vector<char*> argument_vector(const std::string& program,
                                          std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

// A name in the target's folder that no other file has.
static std::string partial_movie_path(const std::string& target)
{
    // Staying in the target's folder keeps the later rename within one file system.
    std::string pattern = target + ".partial-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkstemp creates the empty file along with the name, so the caller has to rename or unlink
    // it. ffmpeg's -y option lets it write over that file. An empty result means that no file
    // could be made.
    int fd = mkstemp(name.data());
    if (fd < 0)
        return {};
    close(fd);
    return name.data();
}

void QV_video_open()
{
    print_message("QV_video_open ()\n");
    // Starting from a blank writer means that each early return below leaves pid at -1 and no
    // pipe, which the grab functions and the close take as no movie.
    writer = MovieWriter{};
    std::string ffmpeg = find_on_system_path("ffmpeg");
    if (ffmpeg.empty()) {
        print_message("ffmpeg is not installed: the movie gets no frames\n");
        return;
    }
    // glutGet answers for the current window, so video_open makes the view window current first.
    // The size is then fixed: later grabs use it even if the window changes.
    writer.width = glutGet(GLUT_WINDOW_WIDTH);
    writer.height = glutGet(GLUT_WINDOW_HEIGHT);
    writer.partial_path = partial_movie_path(video_file_name);
    if (writer.partial_path.empty()) {
        print_error("!can't create a movie file beside `%s'", video_file_name.c_str());
        return;
    }
    const VideoCompression& method = video_compressions[video_compression];
    const char* name = method.short_name.c_str();
    if (strcmp(name, "none") != 0 && strcmp(name, "msvc") != 0 && strcmp(name, "divx") != 0)
        print_message("compression `%s' is not known to the movie writer: frames are kept "
                      "uncompressed\n",
                      name);
    VideoEncoding e = video_encoding(name, writer.width, writer.height, video_fps, video_quality,
                                     writer.partial_path.c_str());
    writer.frame_width = e.frame_width;
    writer.frame_height = e.frame_height;
    // Raw video has no marks between frames and ffmpeg only counts bytes, so the buffer holds
    // exactly one padded frame and send_frame sends it whole.
    writer.frame.assign((size_t)e.frame_width * e.frame_height * 3, 0);
    std::vector<char*> argv = argument_vector(ffmpeg, e.arguments);
    writer.pid = start_program_fed(ffmpeg.c_str(), argv.data(), &writer.frames_in);
    if (writer.pid < 0) {
        print_error("!can't start ffmpeg");
        // partial_movie_path already made this file, and with no process running the close will
        // not remove it.
        unlink(writer.partial_path.c_str());
        writer.partial_path.clear();
    }
}

// A frame on the pipe; false (and no more frames) once ffmpeg has gone.
static bool send_frame()
{
    if (!writer.frames_in)
        return false;
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);  // a writer that died is an error, not our end
    bool sent = fwrite(writer.frame.data(), 1, writer.frame.size(), writer.frames_in) ==
                writer.frame.size();
    sigaction(SIGPIPE, &previous, nullptr);
    // Dropping the pipe makes later grabs return at once, so the error is printed only once. pid
    // is kept, so that the close can still collect ffmpeg's exit status.
    if (!sent) {
        print_error("!the movie writer stopped taking frames");
        fclose(writer.frames_in);
        writer.frames_in = nullptr;
    }
    return sent;
}

void QV_video_grabframe()
{
    print_message("QV_video_grabframe ()\n");
    if (!writer.frames_in)
        return;
    int width = writer.width, height = writer.height;
    // The pixels are ours to free. When they cannot be read, the movie simply gets no frame for
    // this grab.
    unsigned char* pixels = read_frame_buffer(width, height, shown_buffer(), GL_RGB);
    if (!pixels)
        return;
    // The window's rows come bottom first; the movie's go top first, padded.
    std::fill(writer.frame.begin(), writer.frame.end(), 0);
    // Source and target rows differ in length when the frame is padded: a view 641 wide under msvc
    // has rows of 1923 bytes that go into rows of 1932, and the rest stays black.
    int rows = std::min(height, writer.frame_height), columns = std::min(width, writer.frame_width);
    for (int r = 0; r < rows; ++r)
        memcpy(&writer.frame[(size_t)r * writer.frame_width * 3],
               pixels + (size_t)(height - 1 - r) * width * 3, (size_t)columns * 3);
    free(pixels);
    if (send_frame())
        ++writer.frames_written;
}

static unsigned read_le(const unsigned char* p, int bytes)
{
    // Goes from the highest byte down, which gives the same result on any machine: the bytes 36 00
    // 00 00 (hexadecimal) read as 54.
    unsigned v = 0;
    for (int k = bytes - 1; k >= 0; --k)
        v = v << 8 | p[k];
    return v;
}

// An uncompressed 24-bit BMP into the frame (top row first); false with the
// reason when it is another kind or not the movie's size.
static bool read_bmp_frame(FILE* file, const char* path)
{
    unsigned char header[54];
    if (fread(header, 1, sizeof header, file) != sizeof header || header[0] != 'B' ||
        header[1] != 'M' || read_le(header + 28, 2) != 24 || read_le(header + 30, 4) != 0) {
        print_error("!`%s' is not an uncompressed 24-bit BMP image", path);
        return false;
    }
    unsigned offset = read_le(header + 10, 4);
    int width = (int)read_le(header + 18, 4);
    int height = (int)read_le(header + 22, 4);
    // A negative height marks an image whose rows are stored top first; otherwise the rows come
    // bottom first and out_row below turns them over.
    bool top_first = height < 0;
    if (top_first)
        height = -height;
    // Compared with the view's size, not the padded one. The test also keeps the row copies below
    // within writer.frame.
    if (width != writer.width || height != writer.height) {
        print_error("!image `%s' is %dx%d, the movie is %dx%d", path, width, height, writer.width,
                    writer.height);
        return false;
    }
    // BMP rows are filled up to a multiple of 4 bytes: 5 pixels take 15 bytes and are stored as
    // 16.
    size_t stride = ((size_t)width * 3 + 3) / 4 * 4;
    std::vector<unsigned char> row(stride);
    std::fill(writer.frame.begin(), writer.frame.end(), 0);
    // The pixels need not follow the 54 bytes read above, so their place is taken from the header.
    if (fseek(file, (long)offset, SEEK_SET) != 0) {
        print_error("!`%s' is not an uncompressed 24-bit BMP image", path);
        return false;
    }
    for (int r = 0; r < height; ++r) {
        // A file that ends here leaves the frame partly filled, but the caller then sends nothing
        // and the next grab clears the buffer first.
        if (fread(row.data(), 1, stride, file) != stride) {
            print_error("!`%s' ends early", path);
            return false;
        }
        int out_row = top_first ? r : height - 1 - r;
        unsigned char* out = &writer.frame[(size_t)out_row * writer.frame_width * 3];
        for (int c = 0; c < width; ++c) {  // BMP keeps blue, green, red
            out[3 * c] = row[3 * c + 2];
            out[3 * c + 1] = row[3 * c + 1];
            out[3 * c + 2] = row[3 * c];
        }
    }
    return true;
}

void QV_video_grabframe_file(const char* path, int count)
{
    print_message("QV_video_grabframe ()\n");
    if (!writer.frames_in)
        return;
    FILE* file = fopen(path, "rb");
    if (!file)
        return;
    bool read = read_bmp_frame(file, path);
    fclose(file);
    if (!read)
        return;
    // The image is decoded once and the same buffer sent count times. The loop stops at the first
    // failure, so frames_written counts only frames handed over whole.
    for (int k = 0; k < count && send_frame(); ++k)
        ++writer.frames_written;
}

// The soundtrack muxed into the finished movie; false leaves it silent.
static bool add_soundtrack(const std::string& movie)
{
    std::string ffmpeg = find_on_system_path("ffmpeg");
    std::string joined = partial_movie_path(video_file_name);
    if (ffmpeg.empty() || joined.empty())
        return false;
    // The picture is copied as it is, not encoded a second time, and only the sound is converted.
    // The -map options take the picture from the first input and the sound from the second;
    // -shortest ends the movie with the shorter of the two.
    std::vector<std::string> arguments = {"-hide_banner", "-loglevel", "error", "-y", "-i",
                                          movie, "-i", video_soundtrack, "-map", "0:v",
                                          "-map", "1:a", "-c:v", "copy", "-c:a", "pcm_s16le",
                                          "-shortest", "-f", "avi", joined};
    std::vector<char*> argv = argument_vector(ffmpeg, arguments);
    int pid = start_program(ffmpeg.c_str(), argv.data(), nullptr, "/dev/null", nullptr);
    // The tests run in this order, so the joined file replaces the movie only after ffmpeg has
    // ended with 0. On a failure the silent movie is still in place.
    if (pid < 0 || finish_program(pid, nullptr) != 0 || rename(joined.c_str(), movie.c_str()) != 0) {
        unlink(joined.c_str());
        return false;
    }
    return true;
}

void QV_video_close(int& frames)
{
    print_message("QV_video_close ()\n");
    frames = 0;
    if (writer.pid < 0) {
        writer = MovieWriter{};
        return;
    }
    // Closing the pipe is the end of input that ffmpeg waits for. Waiting for its exit with the
    // pipe still open would not return.
    if (writer.frames_in)
        fclose(writer.frames_in);
    writer.frames_in = nullptr;
    int status = finish_program(writer.pid, nullptr);
    if (status != 0) {
        print_error("!ffmpeg could not write the movie (exit status %d)", status);
        unlink(writer.partial_path.c_str());
    } else {
        // The sound is added while the movie still has its temporary name. A failure is reported,
        // but the silent movie is kept and renamed below.
        if (!video_soundtrack.empty() && !add_soundtrack(writer.partial_path))
            print_error("!soundtrack `%s' could not be added", video_soundtrack.c_str());
        if (rename(writer.partial_path.c_str(), video_file_name.c_str()) != 0) {
            print_error("!can't rename the movie to `%s'", video_file_name.c_str());
            unlink(writer.partial_path.c_str());
        } else {
            // frames stays 0 unless the movie has reached its final name.
            frames = writer.frames_written;
        }
    }
    writer = MovieWriter{};
}

// ---- the front end ----

static void build_compression_list()
{
    // Filled once only. Because the test is for an empty list, this must run before
    // video_add_compression, whose entry would otherwise keep the built-in methods out.
    if (!video_compressions.empty())
        return;
    video_compressions = {
        {"Uncompressed", "none"}, {"Microsoft Video 1", "msvc"}, {"DivX", "divx"}};
    video_set_compression("msvc", 1);
}

void video_open(const char* name, int count)
{
    if (video_capturing) {
        print_error("!currently capturing video, do a `video close' first");
        return;
    }
    char target[COMMAND_WORD_SIZE + 8];
    snprintf(target, sizeof target, "%s", count >= 1 && name && *name ? name : "QVvideo");
    add_suffix(".avi", target, sizeof target);
    video_file_name = target;
    print_message("opening %s\t\n", target);
    // Needed before QV_video_open, which takes the movie's size from the current window.
    make_view_window_current();
    video_frame_period = round_to_int(1000 / video_fps);
    // Time between captures, against the time each frame is shown: at 10 frames per second and
    // speed-up 2 a frame is taken every 200 ms and shown for 100 ms, so the movie runs twice as
    // fast as the session.
    video_capture_interval = round_to_int(1000 * video_speedup / video_fps);
    QV_video_open();
    // Set even when ffmpeg did not start. Grabs then add nothing, and `video close' still ends the
    // session with 0 frames.
    video_capturing = 1;
    if (video_capture_mode & 1)
        print_message("Using auto-capture mode at %.1ffps (%dms frame period, %dms capture "
                      "interval)\n",
                      video_fps, video_frame_period, video_capture_interval);
    video_start_time = get_time();
}

bool video_repeat_count(int& count_out, const char* word, int integer, int count)
{
    if (!video_capturing) {
        print_error("!not capturing video");
        return false;
    }
    // Without a word the command means one frame.
    int n = 1;
    if (count >= 1 && word && *word) {
        size_t length = strlen(word);
        if (word[length - 1] == 's') {
            // A closing `s' makes the word a length in seconds: `2.5s' at 10 frames per second is
            // 25 frames. Otherwise integer, the caller's numeric reading of the same word, is
            // used.
            std::string seconds(word, length - 1);
            n = round_to_int(atof(seconds.c_str()) * video_fps);
        } else {
            n = integer;
        }
    }
    // Refuses zero and negative counts as well as too large ones; count_out is written only on
    // success.
    if (n < 1 || n > VIDEO_MOST_REPEATS) {
        print_error("!value of %d for repeat count is outside acceptable limits", n);
        return false;
    }
    count_out = n;
    return true;
}

void video_add_compression(const char* long_name, const char* short_name, int count)
{
    // A short name must have four characters because video_set_compression looks among the short
    // names only for words of that length.
    if (count != 2 || strlen(short_name) != 4) {
        print_error("!invalid arguments, usage: `video addcomp LONGNAME SHORTNAME', where "
                    "SHORTNAME is four characters");
        return;
    }
    video_compressions.push_back({long_name, short_name});
}

void video_set_compression(const char* name, int count)
{
    if (count < 1 || !name || !*name) {
        print_message("Known compression methods:\n");
        for (size_t k = 0; k < video_compressions.size(); ++k)
            print_message("%s (%s)%s\n", video_compressions[k].long_name.c_str(),
                          video_compressions[k].short_name.c_str(),
                          (int)k == video_compression ? " <---" : "");
        print_message("Note: not all the above may be available on your system\n");
        return;
    }
    // A word of four characters must equal a short name exactly, case included. A word of another
    // length is taken as an abbreviation of a long name in either case, and the first match in the
    // list wins.
    bool four = strlen(name) == 4;
    int found = -1;
    for (size_t k = 0; k < video_compressions.size() && found < 0; ++k)
        if (four ? video_compressions[k].short_name == name
                 : is_abbrev_nocase(name, video_compressions[k].long_name.c_str()))
            found = (int)k;
    if (found < 0) {
        print_error("!compression method not found");
        return;
    }
    video_compression = found;
    if (video_compression_verbose)
        print_message("video compression set to %s (%s)\n",
                      video_compressions[found].long_name.c_str(),
                      video_compressions[found].short_name.c_str());
    video_compression_verbose = 1;
}

void video_set_soundtrack(const char* name, int count)
{
    if (count >= 1 && name && *name) {
        FILE* file = nullptr;
        // With copy_found_path set, open_in_path leaves the path it found in message_buffer, which
        // is copied below before anything else is printed. The file is opened only to see that it
        // can be read; ffmpeg opens it again at the close.
        copy_found_path = 1;
        int found = open_in_path(name, "r", &file);
        copy_found_path = 0;
        if (!found)
            return;
        fclose(file);
        video_soundtrack = message_buffer;
    }
    print_message("soundtrack is ");
    if (video_soundtrack.empty())
        print_message("not set\n");
    else
        print_message("`%s'\n", video_soundtrack.c_str());
}

void video_close()
{
    if (!video_capturing) {
        print_error("!not capturing video");
        return;
    }
    int frames = 0;
    QV_video_close(frames);
    video_capturing = 0;
    double t = get_time() - video_start_time;
    // Ten frames per second for 12 seconds make 120 expected frames; with 90 written the report
    // says 75%. The test in the next line avoids dividing by a time of zero.
    int expected = round_to_int(video_fps * t);
    double percent = video_fps * t > 0 ? frames * 100 / (video_fps * t) : 0;
    print_message("%.1fs video written to file `%s', capture time %.1fs, %d frames of %d expected "
                  "(%.0f%%)\t\n",
                  frames / video_fps, video_file_name.c_str(), t, frames, expected, percent);
    // A soundtrack serves one movie, so the next one starts without.
    video_soundtrack.clear();
}

void video_capture_tick()
{
    if (!video_capturing || !(video_capture_mode & 1))
        return;
    int now = (int)get_elapsed_ms();
    // The wait runs from the last capture actually made, so a late tick moves the following ones
    // back and does not set off a burst to catch up.
    if (!(video_capture_mode & 2) && now < video_last_capture + video_capture_interval)
        return;
    video_last_capture = now;
    QV_video_grabframe();
}

void video_reset()
{
    // The chosen compression is not among the settings put back here.
    video_quality = 79;
    video_fps = 10;
    video_speedup = 1;
    video_capture_mode = 1;
    video_soundtrack.clear();
}

void video_close_at_exit()
{
    // Without the close the movie would keep its temporary name and get no soundtrack.
    if (video_capturing)
        video_close();
}

void cmd_video(CommandWords& w)
{
    if (!graphics_up())
        return;
    // Comes before any option is handled, since `open', `comp' and `addcomp' all rely on the
    // built-in list being there.
    build_compression_list();
    const char* option = w.words[1];
    const char* second = w.count >= 2 ? w.words[2] : "";
    // The options are tried from top to bottom, so an abbreviation that fits several goes to the
    // first one tested.
    if (is_abbrev(option, "open")) {
        video_open(second, w.count - 1);
    } else if (is_abbrev(option, "grab")) {
        int n = 0;
        // words[2] and ints[1] are the same argument, once as text and once as a number.
        if (!video_repeat_count(n, second, w.ints[1], w.count - 1))
            return;
        make_view_window_current();
        for (int k = 0; k < n; ++k)
            QV_video_grabframe();
    } else if (is_abbrev(option, "file")) {
        int n = 0;
        // For `file' the repeat count follows the file name, so it sits one place further on than
        // for `grab'.
        if (!video_repeat_count(n, w.count >= 3 ? w.words[3] : "", w.ints[2], w.count - 2))
            return;
        if (w.count < 2) {
            print_error("!needs more arguments");
            return;
        }
        char name[COMMAND_WORD_SIZE + 8];
        snprintf(name, sizeof name, "%s", second);
        add_suffix(".bmp", name, sizeof name);
        // Opened here only to report a missing file, because QV_video_grabframe_file returns
        // without a word in that case.
        FILE* file = fopen(name, "rb");
        if (!file) {
            print_error("!Can't open file `%s'", name);
            return;
        }
        fclose(file);
        QV_video_grabframe_file(name, n);
    } else if (is_abbrev(option, "quality")) {
        if (w.count >= 2) {
            double v = w.doubles[1];
            // A refused value leaves the old setting, which is then printed. ffmpeg gets the
            // quality when a movie opens, so a change during a recording counts from the next one.
            if (v >= 0 && v <= 100)
                video_quality = v;
            else
                print_error("!absurd value of %.1f for quality, ignoring...", v);
        }
        print_message("video quality set to %.1f (%d)\n", video_quality,
                      round_to_int(100 * video_quality));
    } else if (is_abbrev(option, "capture")) {
        if (w.count >= 2)
            video_capture_mode = w.ints[1];
        print_message("capture mode set to %d\n", video_capture_mode);
    } else if (is_abbrev(option, "soundtrack")) {
        video_set_soundtrack(second, w.count - 1);
    } else if (is_abbrev(option, "fps")) {
        if (w.count >= 2) {
            double v = w.doubles[1];
            // The lower limit keeps the divisions by video_fps away from zero: 0.1 gives a frame
            // period of 10000 ms.
            if (v >= 0.1 && v <= 102.2)
                video_fps = v;
            else
                print_error("!ridiculous value of %.1f for frames per second, ignoring...", v);
        }
        print_message("video frames per second set to %.1f (%dms frame period)\n", video_fps,
                      round_to_int(1000 / video_fps));
    } else if (is_abbrev(option, "addcomp")) {
        video_add_compression(second, w.count >= 3 ? w.words[3] : "", w.count - 1);
    } else if (is_abbrev(option, "comp")) {
        video_set_compression(second, w.count - 1);
    } else if (is_abbrev(option, "close")) {
        video_close();
    } else if (is_abbrev(option, "speedup")) {
        if (w.count >= 2)
            video_speedup = w.doubles[1];
        print_message("speedup factor set to %.1f\n", video_speedup);
    } else if (is_abbrev(option, "autoclose")) {
    } else {
        print_error("!Unknown option `%s'!!!", option);
    }
}
