// `video`: the view window recorded as an AVI movie. The front end keeps
// the settings and the frame count; the movie itself is written by ffmpeg,
// fed raw frames on its standard input.
#pragma once
#include <string>
#include <vector>

struct VideoCompression {
    std::string long_name;
    std::string short_name;  // four characters
};

extern int video_capturing;
extern std::string video_file_name;
extern double video_fps;
extern double video_quality;
extern double video_speedup;
extern int video_capture_mode;  // 1: automatic while the view is drawn; 2: every drawn frame
extern int video_frame_period;
extern int video_capture_interval;
extern int video_last_capture;
extern double video_start_time;
extern std::string video_soundtrack;
extern std::vector<VideoCompression> video_compressions;
extern int video_compression;  // index into video_compressions
extern int video_compression_verbose;

// The writer behind the front end; each prints its own name.
void QV_video_open();
void QV_video_grabframe();
void QV_video_grabframe_file(const char* path, int count);
void QV_video_close(int& frames);

void video_open(const char* name, int count);
// The frames a word asks for ("2.5s" at the frame rate, or a number); false
// after its complaint.
bool video_repeat_count(int& count_out, const char* word, int integer, int count);
void video_add_compression(const char* long_name, const char* short_name, int count);
void video_set_compression(const char* name, int count);
void video_set_soundtrack(const char* name, int count);
void video_close();
void video_capture_tick();
void video_reset();
// At exit: a movie still being recorded is closed.
void video_close_at_exit();

// What ffmpeg is asked for: its arguments (after the program name) to
// write a movie of width x height frames to path with the method's short
// name, and the frame size the method needs (msvideo1 wants multiples of 4).
struct VideoEncoding {
    std::vector<std::string> arguments;
    int frame_width, frame_height;
};
VideoEncoding video_encoding(const char* short_name, int width, int height, double fps,
                             double quality, const char* path);

