// Image output: imgout's pictures and depth maps, imtile's tiled images,
// the frame-buffer read-back and the character plot.
#include "media/image_out.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "knot/arena.h"
#include "knot/fields.h"
#include "media/commands.h"
#include "media/image_writers.h"
#include "render/display.h"
#include "render/draw.h"
#include "render/extras_draw.h"
#include "render/gl_state.h"
#include "render/scenery.h"
#include "render/shaders.h"
#include "render/view.h"
#include "knot/view_matrix.h"
#include "runtime/command_words.h"
#include "runtime/executor.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/scripts.h"
#include "runtime/program.h"
#include "runtime/strings.h"
#include "runtime/util.h"
#include "runtime/window_table.h"

// Turns what the windows show into files: pictures, depth maps and tiled images larger than a
// window, with a text plot of the bead positions beside them. The command functions check typed
// words and keep the settings below, which later commands reuse. A picture goes from the frame
// buffer through optional shrinking and a row flip to the writer for its format. OpenGL hands rows
// over bottom first while the files take them top first, so each path reverses them once. The
// read-backs depend on the current GLUT window, so it is chosen before them and the view window is
// made current afterwards.
int image_squish = 1;
// Used when the file name has no known suffix. A suffix in the name wins for that one picture and
// leaves this setting as it was.
int image_format = IMAGE_PNG;
// A fraction from 0 to 1, although the command takes and prints 0 to 100: typing 75 stores 0.75.
double jpeg_quality = 0.75;
// Distances from the model's origin along the line of sight, not depth-buffer values;
// write_depth_image projects them for the current view. The two bounds must differ, because the
// depth writers divide by the distance between them.
double depth_near = 5.0;
double depth_far = -5.0;
// An index into the window table, set by position in the word list of `imgout window`. A window
// that is not open gives way to the view window.
int image_window = 0;
// Holds PPM or RAW. A name ending in .ppm or .raw changes it, and the choice stays for later names
// that have neither suffix.
int imtile_format = IMAGE_PPM;
// In pixels, for the width and the height separately. cmd_imtile relies on this check to know that
// the total sizes fit an int.
int imtile_maxdimen = 10000;

// Room for a typed name and the suffix added to it.
constexpr int IMAGE_NAME_SIZE = COMMAND_WORD_SIZE + 16;

// ---- formats ----

struct FormatRow {
    int code;
    const char* word;    // three letters, also the extension
    const char* title;   // as the writing message names it
    const char* suffix;
};

// In bit order: the order in which names are tested.
static constexpr FormatRow format_rows[IMAGE_FORMAT_COUNT] = {
    {IMAGE_PPM, "PPM", "PPM", ".ppm"},   {IMAGE_PGM, "PGM", "PGM", ".pgm"},
    {IMAGE_RAW, "RAW", "RAW", ".raw"},   {IMAGE_BMP, "BMP", "BMP", ".bmp"},
    {IMAGE_JPEG, "JPG", "JPEG", ".jpg"}, {IMAGE_PNG, "PNG", "PNG", ".png"},
    {IMAGE_TIFF, "TIF", "TIFF", ".tif"}, {IMAGE_GIF, "GIF", "GIF", ".gif"},
    {IMAGE_JP2, "JP2", "JPEG 2000", ".jp2"},
};

// Answers null for a code that has no row, and the three lookups below pass that null on to their
// callers. The row lives in static storage, so nothing is to be freed.
static const FormatRow* format_row(int format)
{
    for (const FormatRow& row : format_rows)
        if (row.code == format)
            return &row;
    return nullptr;
}

const char* image_format_word(int format)
{
    const FormatRow* row = format_row(format);
    return row ? row->word : nullptr;
}

const char* image_format_title(int format)
{
    const FormatRow* row = format_row(format);
    return row ? row->title : nullptr;
}

const char* image_format_suffix(int format)
{
    const FormatRow* row = format_row(format);
    return row ? row->suffix : nullptr;
}

// The suffix decides, not the current format: `a.pgm` gives PGM even while PNG is set. A name with
// no known suffix gets the fallback.
int image_format_from_name(const char* name, int fallback)
{
    for (const FormatRow& row : format_rows)
        if (has_suffix(row.suffix, name))
            return row.code;
    return fallback;
}

// ---- the frame buffer ----

static bool graphics_for_images()
{
    if (graphics_up())
        return true;
    print_error("!image output needs graphics");
    return false;
}

// Pixels of one buffer of the current window, packed.
static void read_pixels(unsigned buffer, int x, int y, int width, int height, unsigned format,
                        unsigned type, void* pixels)
{
    GLint previous = GL_BACK;
    glGetIntegerv(GL_READ_BUFFER, &previous);
    // The default alignment of 4 would pad RGB rows: 5 pixels are 15 bytes and would take 16,
    // which breaks the packed buffers the callers allocate. The setting stays at 1 after the call,
    // while the read buffer is put back.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer((GLenum)buffer);
    glReadPixels(x, y, width, height, (GLenum)format, (GLenum)type, pixels);
    glReadBuffer((GLenum)previous);
    // After a read of the front buffer Mesa owes the window a copy of it;
    // left to the program's exit, that copy goes to a window already closed
    // and the X error ends the program with status 1.
    glFlush();
}

// A width or height of zero or less, or beyond the window, means the window's own size, and the
// sizes used are handed back through the references. The pixels take four bytes each, bottom row
// first. The caller frees the result; null means no graphics or no memory.
unsigned char* read_frame_buffer(int& width, int& height, unsigned buffer, unsigned format)
{
    if (!graphics_up())
        return nullptr;
    // Remembered because drawing the pending frame may make another window current, and both the
    // sizes and the pixels below are taken from the current one.
    int window = glutGetWindow();
    draw_pending_frame();  // the pixels show what the lines before asked for
    if (window)
        glutSetWindow(window);
    int window_width = glutGet(GLUT_WINDOW_WIDTH), window_height = glutGet(GLUT_WINDOW_HEIGHT);
    if (width <= 0 || width > window_width)
        width = window_width;
    if (height <= 0 || height > window_height)
        height = window_height;
    width = std::max(width, 0);
    height = std::max(height, 0);
    size_t bytes = (size_t)width * (size_t)height * 4;
    // At least one byte is asked for, so a null result means a failed allocation and not an empty
    // window.
    auto* pixels = static_cast<unsigned char*>(calloc(bytes ? bytes : 1, 1));
    if (!pixels) {
        print_error("can't get memory for buffer");
        return nullptr;
    }
    glFinish();
    read_pixels(buffer, 0, 0, width, height, format, GL_UNSIGNED_BYTE, pixels);
    return pixels;
}

// The buffer the window's frames go to. Mesa keeps a swapped frame in the
// back buffer and its front buffer reads back empty, so what the window
// shows is read from there; a single-buffered view draws into the front.
unsigned shown_buffer()
{
    GLint buffer = GL_BACK;
    glGetIntegerv(GL_DRAW_BUFFER, &buffer);
    return (unsigned)buffer;
}

// The window table record's window; the view window when that one is not open.
static void make_image_window_current(int index)
{
    if (index >= 0 && index < WINDOW_COUNT && windows[index].open)
        glutSetWindow(windows[index].id);
    else
        make_view_window_current();
}

// ---- imgout ----

void squish_rgba(unsigned char* rgba, int& width, int& height, int squish)
{
    if (squish < 2)
        return;
    int new_width = width / squish, new_height = height / squish;
    int64_t area = (int64_t)squish * squish;
    for (int j = 0; j < new_height; ++j)
        for (int i = 0; i < new_width; ++i) {
            int64_t sum[3] = {0, 0, 0};
            for (int b = 0; b < squish; ++b) {
                const unsigned char* p =
                    rgba + ((size_t)(j * squish + b) * width + (size_t)i * squish) * 4;
                for (int a = 0; a < squish; ++a, p += 4)
                    for (int c = 0; c < 3; ++c)
                        sum[c] += p[c];
            }
            // Earlier pixels of the block only: each source lies at or past this one.
            unsigned char* out = rgba + ((size_t)j * new_width + i) * 4;
            for (int c = 0; c < 3; ++c)
                out[c] = (unsigned char)(sum[c] / area);
            out[3] = 255;
        }
    // Changed after the loops, because the old width is still the row length of the source while
    // blocks are being read.
    width = new_width;
    height = new_height;
}

static bool write_netpbm(FILE* file, int format, const RgbPicture& picture)
{
    size_t n = (size_t)picture.width * picture.height;
    if (format == IMAGE_PPM)
        fprintf(file, "P6\n%d %d\n255\n", picture.width, picture.height);
    // PPM and RAW share this write of the plain RGB bytes; RAW differs in having no header, so its
    // reader must know the size. PGM goes on to the grey conversion below.
    if (format != IMAGE_PGM)
        return fwrite(picture.pixels, 3, n, file) == n;
    fprintf(file, "P5\n%d %d\n255\n", picture.width, picture.height);
    std::string grey(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        const unsigned char* p = picture.pixels + i * 3;
        // The plain mean of the three channels, without weights: 200, 100 and 50 give 350 / 3 =
        // 116.
        grey[i] = (char)((p[0] + p[1] + p[2]) / 3);
    }
    return fwrite(grey.data(), 1, n, file) == n;
}

static bool encode_picture(FILE* file, int format, const RgbPicture& picture, std::string& reason)
{
    switch (format) {
    case IMAGE_BMP: return write_bmp_picture(file, picture, reason);
    case IMAGE_JPEG: return write_jpeg_picture(file, picture, jpeg_quality, reason);
    case IMAGE_PNG: return write_png_picture(file, picture, reason);
    case IMAGE_TIFF: return write_tiff_picture(file, picture, reason);
    case IMAGE_GIF: return write_gif_picture(file, picture, reason);
    case IMAGE_JP2: return write_jp2_picture(file, picture, reason);
    default: break;
    }
    // PPM, PGM and RAW arrive here. The flush brings errors in still buffered bytes to light now,
    // so that they count as a failed encoding and not just as a failed close.
    bool ok = write_netpbm(file, format, picture) && fflush(file) == 0 && !ferror(file);
    if (!ok)
        reason = errno ? strerror(errno) : "write error";
    return ok;
}

// Closes the stream; false, with the reason, when a write or the close failed.
static bool finish_stream(FILE* file, std::string& reason)
{
    // Cleared so that an error left by an earlier call is not reported as the reason for this
    // close. The reason is replaced on failure alone, so an encoder's own message survives a close
    // that succeeds.
    errno = 0;
    if (fclose(file) == 0)
        return true;
    reason = errno ? strerror(errno) : "write error";
    return false;
}

static void write_selected_window(const char* name, int format, int squish)
{
    // Must come before the divisions by squish below, which a zero would break.
    if (squish < 1) {
        print_error("!bad value of %d for squish", squish);
        return;
    }
    int width = 0, height = 0;
    unsigned char* rgba = read_frame_buffer(width, height, shown_buffer(), GL_RGBA);
    if (!rgba)
        return;
    // The result must keep at least 8 pixels each way. A 640 by 480 window accepts 60, since 480 /
    // 60 = 8, and refuses 61, which gives 7.
    if (width / squish < 8 || height / squish < 8) {
        print_error("!value of squish (%d) is absurdly large!", squish);
        free(rgba);
        return;
    }
    const FormatRow* row = format_row(format);
    if (!row) {
        print_error("!unknown image format, choose one of: png tif jpg ppm pgm raw jp2 bmp gif");
        free(rgba);
        return;
    }
    char file_name[IMAGE_NAME_SIZE];
    snprintf(file_name, sizeof file_name, "%s", name);
    add_suffix(row->suffix, file_name, sizeof file_name);
    print_message("outputting view window as a %s image\n", row->title);
    FILE* file = nullptr;
    if (!open_in_path(file_name, "wb", &file)) {
        free(rgba);
        return;
    }
    if (squish >= 2) {
        print_message("squishing image by factor of %d ... ", squish);
        squish_rgba(rgba, width, height, squish);
    }
    print_message_text("saving image ... ");

    // Every format takes its rows top first: the block's last row first.
    size_t row_bytes = (size_t)width * 3;
    auto* rgb = static_cast<unsigned char*>(malloc(row_bytes * height + 1));
    std::string reason;
    bool ok = rgb != nullptr;
    if (!ok)
        reason = "out of memory";
    else {
        for (int r = 0; r < height; ++r) {
            // With 480 rows, output row 0 comes from buffer row 479 and the last one from row 0.
            // Three of each four bytes are copied, which drops alpha.
            const unsigned char* in = rgba + (size_t)(height - 1 - r) * width * 4;
            unsigned char* out = rgb + (size_t)r * row_bytes;
            for (int c = 0; c < width; ++c)
                memcpy(out + c * 3, in + c * 4, 3);
        }
        ok = encode_picture(file, format, RgbPicture{rgb, width, height}, reason);
    }
    // Runs whether or not the encoding worked, so the stream is closed on both paths. A failed
    // close also makes the command report failure, because the last bytes may not have reached the
    // disk.
    bool closed = finish_stream(file, reason);
    free(rgb);
    free(rgba);
    if (!ok || !closed) {
        print_error("!can't write image file `%s': %s", file_name, reason.c_str());
        return;
    }
    print_message("Done!\nimage written to file `%s'\n", file_name);
}

void write_view_image(const char* name, int format, int squish)
{
    if (!graphics_for_images())
        return;
    make_image_window_current(image_window);
    write_selected_window(name, format, squish);
    // The view window is made current again, even if a control panel or command window was the one
    // written.
    make_view_window_current();
}

// ---- depth maps ----

static bool write_depth_pgm(FILE* file, const float* depth, int width, int height, double z_near,
                            double z_far)
{
    fprintf(file, "P5\n%d %d\n255\n", width, height);
    std::string row((size_t)width, '\0');
    for (int r = height - 1; r >= 0; --r) {
        const float* z = depth + (size_t)r * width;
        for (int c = 0; c < width; ++c) {
            // Maps far to 0 and near to 255, cutting off what lies beyond either. With z_far 0.8
            // and z_near 0.2, a depth of 0.35 gives 0.75 and byte 191, while an empty background
            // at 1.0 gives -0.33 and is clamped to 0. The formula needs z_near and z_far to
            // differ, which write_depth_image has checked.
            double t = std::clamp((z[c] - z_far) / (z_near - z_far), 0.0, 1.0);
            row[(size_t)c] = (char)round_to_int(t * 255);
        }
        if (fwrite(row.data(), 1, row.size(), file) != row.size())
            return false;
    }
    return fflush(file) == 0 && !ferror(file);
}

static bool write_depth_fdm(FILE* file, const float* depth, int width, int height, double z_near,
                            double z_far)
{
    fwrite("QVDM", 1, 4, file);
    write_be32(width, file);
    write_be32(height, file);
    write_be_float_from_double(depth_near, file);
    write_be_float_from_double(depth_far, file);
    write_be_float_from_double(z_near, file);
    write_be_float_from_double(z_far, file);
    for (int r = height - 1; r >= 0 && !ferror(file); --r) {
        const float* z = depth + (size_t)r * width;
        // The same scaling as the PGM, but neither clamped nor rounded: points beyond far come out
        // below 0 and points nearer than near above 1. The header carries both the model distances
        // and the window depths of the bounds, so a reader can undo the scaling.
        for (int c = 0; c < width; ++c)
            write_be_float_from_double((z[c] - z_far) / (z_near - z_far), file);
    }
    return fflush(file) == 0 && !ferror(file);
}

void write_depth_image(const char* name)
{
    if (!graphics_for_images())
        return;
    // The name picks the format: .fdm gives floating-point depths, and any other name gives an
    // 8-bit PGM.
    bool floating = has_suffix(".fdm", name);
    draw_pending_frame();
    make_view_window_current();
    int width = glutGet(GLUT_WINDOW_WIDTH), height = glutGet(GLUT_WINDOW_HEIGHT);
    view_matrices_state = 1;

    Vector origin_window, near_point, far_point, direction;
    project_to_window(origin_window, Vector{0, 0, 0});
    // The middle of the window is unprojected at depth 0 and at depth 1, the two ends of the depth
    // range. The line between these points is the line of sight in model coordinates.
    unproject_from_window(near_point, Vector{(double)(width / 2), (double)(height / 2), 0});
    unproject_from_window(far_point, Vector{(double)(width / 2), (double)(height / 2), 1});
    sub_vector(direction, near_point, far_point);
    // Two equal points give no direction, and normalizing a zero vector would divide by zero.
    if (length_vector(direction) == 0) {
        print_error("!can't find the viewing direction");
        return;
    }
    normalize_vector(direction, direction);
    Vector at, far_window, near_window;
    // The bounds are points on the line of sight through the model's origin, projected with the
    // current matrices. That turns distances such as 5 and -5 into values comparable with the
    // depth buffer, also under perspective, where depth is not linear in distance.
    mult_vector(at, depth_far, direction);
    project_to_window(far_window, at);
    mult_vector(at, depth_near, direction);
    project_to_window(near_window, at);
    double z_far = far_window.z, z_near = near_window.z;
    if (params.verbose >= 2)
        print_message("depths %f %f %f    %f %f %f    near = %f, far = %f\n", z_far,
                      origin_window.z, z_near, direction.x, direction.y, direction.z, depth_near,
                      depth_far);
    if (z_near == z_far) {  // nothing to scale by
        print_error("!near and far have the same depth in the window");
        return;
    }

    size_t count = (size_t)std::max(width, 0) * (size_t)std::max(height, 0);
    auto* depth = static_cast<float*>(malloc(count * sizeof(float) + 1));
    if (!depth) {
        print_error("!can't get memory");
        return;
    }
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_DEPTH_COMPONENT, GL_FLOAT, depth);

    char file_name[IMAGE_NAME_SIZE];
    snprintf(file_name, sizeof file_name, "%s", name);
    if (!floating)
        add_suffix(".pgm", file_name, sizeof file_name);
    FILE* file = nullptr;
    if (open_in_path(file_name, "wb", &file)) {
        bool ok = floating ? write_depth_fdm(file, depth, width, height, z_near, z_far)
                           : write_depth_pgm(file, depth, width, height, z_near, z_far);
        // Must be taken before finish_stream, which clears errno. If the close fails, its reason
        // replaces this one.
        std::string reason = errno ? strerror(errno) : "write error";
        bool closed = finish_stream(file, reason);
        if (ok && closed)
            print_message("%s buffer written to file `%s'\n",
                          floating ? "Floating point depth" : "Depth", file_name);
        else
            print_error("!can't write depth file `%s': %s", file_name, reason.c_str());
    }
    free(depth);
}

// ---- the imgout words ----

void imgout_format(const char* word, int count)
{
    if (count >= 1) {
        // Parallel to the codes below: entry k of one belongs to entry k of the other, so both
        // must be changed together. The first match wins, so an abbreviation that fits PPM, PGM
        // and PNG alike selects PPM.
        static constexpr const char* words[] = {"PPM", "PGM", "RAW", "TIFF", "TIF", "JPEG",
                                                "JPG", "PNG", "BMP", "JP2", "GIF"};
        static constexpr int codes[] = {IMAGE_PPM,  IMAGE_PGM, IMAGE_RAW, IMAGE_TIFF,
                                        IMAGE_TIFF, IMAGE_JPEG, IMAGE_JPEG, IMAGE_PNG,
                                        IMAGE_BMP,  IMAGE_JP2,  IMAGE_GIF};
        int found = -1;
        for (int k = 0; k < (int)std::size(words) && found < 0; ++k)
            if (is_abbrev_nocase(word, words[k]))
                found = k;
        if (found < 0) {
            print_error("!unrecognized format, choose one of: png tif jpg ppm pgm raw jp2 bmp gif");
            return;
        }
        image_format = codes[found];
    }
    print_message("current image format is `%s'\n", image_format_word(image_format));
}

// Lets a depth bound follow the beads: `max` or `min` stands for the largest or smallest bead z,
// and what follows is added. With a largest z of 3.2, `max+0.5` gives 3.7. Another word, or a
// scene without beads, yields the value the caller already parsed.
double depth_bound_word(double value, const char* word)
{
    bool above = strncmp(word, "max", 3) == 0;  // exact: the bound word's letters
    bool below = strncmp(word, "min", 3) == 0;  // exact: the bound word's letters
    if ((!above && !below) || nbeads <= 0)
        return value;
    double z = beads[0].z;
    for (int i = 1; i < nbeads; ++i)
        z = above ? std::max(z, beads[i].z) : std::min(z, beads[i].z);
    char rest[COMMAND_WORD_SIZE];
    snprintf(rest, sizeof rest, "%s", word + 3);
    int integer = 0;
    double added = 0;
    if (rest[0])
        parse_command_word(rest, &integer, &added);
    return z + added;
}

// The count leaves out the word `depth` itself. One word is a file name, even if it reads `max`;
// two words are the bounds; more than two do nothing.
void imgout_depth(const char* word2, const char* word3, int count, double value2, double value3)
{
    if (count == 0) {
        print_message("near = %f, far = %f\n", depth_near, depth_far);
    } else if (count == 1) {
        write_depth_image(word2);
    } else if (count == 2) {
        double near_value = depth_bound_word(value2, word2);
        double far_value = depth_bound_word(value3, word3);
        // Both values are checked before either is stored, so a refused pair leaves the old bounds
        // in force.
        if (near_value == far_value) {
            print_error("!Values of near and far must be different.");
            return;
        }
        depth_near = near_value;
        depth_far = far_value;
        print_message("near = %f, far = %f\n", depth_near, depth_far);
    }
}

void cmd_imgout(const char* word1, const char* word2, const char* word3, const int* ints,
                const double* doubles, int count)
{
    // The keywords are whole words, case and all: any other word names a file.
    if (count >= 1 && strcmp(word1, "squish") == 0) {  // exact: keyword or file name
        // The numbers are indexed one below the words: ints[1] and doubles[1] belong to word2, the
        // second word after the command.
        if (count >= 2)
            image_squish = ints[1];
        print_message("Image output squishing factor set to %d.\n", image_squish);
        return;
    }
    if (count >= 1 && strcmp(word1, "format") == 0) {  // exact: keyword or file name
        imgout_format(word2, count - 1);
        return;
    }
    if (count >= 1 && strcmp(word1, "quality") == 0) {  // exact: keyword or file name
        if (count >= 2) {
            double v = doubles[1];
            if (v < 0 || v > 100) {
                print_error("!quality out of range, valid range is from 0 to 100");
                return;
            }
            jpeg_quality = v / 100;
        }
        print_message("current JPG image quality is %.0f\n", 100 * jpeg_quality);
        return;
    }
    if (count >= 1 && strcmp(word1, "depth") == 0) {  // exact: keyword or file name
        imgout_depth(word2, word3, count - 1, doubles[1], doubles[2]);
        return;
    }
    // Counts as a keyword just when one more word follows. With another number of words, `window`
    // is taken as the file name of a picture.
    if (count == 2 && strcmp(word1, "window") == 0) {  // exact: keyword or file name
        // The order matters: the position found here is stored as the window table index that
        // write_view_image uses, and it also picks the title.
        static constexpr const char* words[] = {"view", "cpanel", "command"};
        static constexpr const char* titles[] = {"View", "Control Panel", "Command"};
        int found = -1;
        for (int k = 0; k < 3 && found < 0; ++k)
            if (is_abbrev_nocase(word2, words[k]))
                found = k;
        if (found < 0)
            print_error("!invalid window name, use one of: view cpanel command");
        else
            image_window = found;
        // Printed after a bad name too, showing the choice that still stands. The clamp keeps the
        // index within the three titles.
        print_message("will output %s window\n", titles[std::clamp(image_window, 0, 2)]);
        return;
    }
    const char* name = count >= 1 ? word1 : "knot-pict";
    // A factor typed after the name holds for this picture; the stored setting is left alone.
    int squish = count >= 2 ? ints[1] : image_squish;
    write_view_image(name, image_format_from_name(name, image_format), squish);
}

// imgout [NAME [SQUISH]] | imgout squish [N] | imgout format [F] | imgout quality [Q]
//   | imgout depth [NAME | NEAR FAR] | imgout window NAME
void cmd_imgout(CommandWords& w)
{
    cmd_imgout(w.words[1], w.words[2], w.words[3], w.ints, w.doubles, w.count);
}

// ---- tiles ----

TileGrid make_tile_grid(int image_width, int image_height, int tile_width, int tile_height)
{
    TileGrid grid{image_width, image_height, tile_width, tile_height, 0, 0};
    if (tile_width > 0 && tile_height > 0) {
        // Rounds up so that a partial tile covers the remainder: 1000 pixels in tiles of 300 need
        // (1000 + 299) / 300 = 4 columns. The sum is 64-bit because it could overflow an int. A
        // tile size of zero or less leaves the grid with no columns, which tile_rect must not be
        // given, since it divides by them.
        grid.columns = (int)(((int64_t)image_width + tile_width - 1) / tile_width);
        grid.rows = (int)(((int64_t)image_height + tile_height - 1) / tile_height);
    }
    return grid;
}

// Tiles are numbered from the top left, row by row, but y is measured from the bottom as in
// OpenGL. Partial tiles fall in the right column and the top row. For a 1000 by 700 image in 300
// by 300 tiles, tile 0 has y = 600 and height 100, and tile 3 has x = 900 and width 100.
TileRect tile_rect(const TileGrid& grid, int k)
{
    TileRect tile{};
    int from_top = k / grid.columns;
    tile.column = k % grid.columns;
    int row = grid.rows - 1 - from_top;  // from the bottom
    tile.x = tile.column * grid.tile_width;
    tile.y = row * grid.tile_height;
    tile.width = std::min(grid.tile_width, grid.image_width - tile.x);
    tile.height = std::min(grid.tile_height, grid.image_height - tile.y);
    return tile;
}

// Scaling and shifting clip x and y so that the tile's part of the image
// fills the viewport; for a frustum or a box the result is the sub-frustum
// or sub-box of the tile, and a viewport rotation stays whole-image.
void tile_projection(double out[16], const double whole[16], const TileGrid& grid,
                     const TileRect& tile)
{
    double sx = (double)grid.image_width / tile.width;
    double sy = (double)grid.image_height / tile.height;
    // In a 200-pixel image with 100-pixel tiles, the left tile gets scale 2 and offset 1, so clip
    // x from -1 to 0 spreads over -1 to 1; the right tile gets offset -1.
    double ox = (double)(grid.image_width - 2 * tile.x - tile.width) / tile.width;
    double oy = (double)(grid.image_height - 2 * tile.y - tile.height) / tile.height;
    for (int c = 0; c < 4; ++c) {
        const double* column = whole + 4 * c;
        // Matrices are column-major, so element 3 of each column belongs to the w row. Adding the
        // offset times w makes the shift survive the perspective division. The z and w rows are
        // copied, which keeps depths equal across tile borders.
        out[4 * c] = sx * column[0] + ox * column[3];
        out[4 * c + 1] = sy * column[1] + oy * column[3];
        out[4 * c + 2] = column[2];
        out[4 * c + 3] = column[3];
    }
}

void imtile_draw_tile()
{
    if (!graphics_up())
        return;
    // Must precede the clear, which fills with the clear colour set at that moment.
    update_clear_colour((uint32_t)params.background);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    if (!fly_on) {  // as the frame: the flying camera's look-at stands alone
        glTranslated(params.trx, params.try_, params.trz);
        glMultMatrixd(view_matrix.m);
        glScaled(params.scale * nonprop_factors[0], params.scale * nonprop_factors[1],
                 params.scale * nonprop_factors[2]);
        // A mirroring scale reverses the winding of polygons, so front faces have to be declared
        // the other way round. The setting is put back after the matrix is popped, before the
        // overlays are drawn.
        wind_front_faces(view_scaling_mirrors());
    }
    glsl_begin_scene();
    scene_draw_function();  // the link once, or its symmetric copies
    glsl_end_scene();
    if (outline_on)
        draw_outline_pass();
    draw_specials();
    if (edit_overlay_hook)
        edit_overlay_hook();
    if (scenery_settings.on)
        draw_scenery();
    glPopMatrix();
    wind_front_faces(false);
    draw_special_overlays();
    // The text objects follow; their module is not in this build.
}

// What imtile holds while it renders, released on every way out.
struct TileJob {
    unsigned char* tile = nullptr;
    unsigned char* rows = nullptr;
    FILE* file = nullptr;
    ~TileJob()
    {
        free(tile);
        free(rows);
        if (file)
            fclose(file);
        line_width_factor = 1.0;
    }
};

// The frustum test comes first and so wins over whatever projection_mode holds.
static const char* projection_word()
{
    if (orthographic_on == 2)
        return "frustum";
    return projection_mode == 1 ? "orthographic" : "perspective";
}

void cmd_imtile(const char* word1, int n_columns, int n_rows, int tile_width, int tile_height,
                int count)
{
    if (!graphics_for_images())
        return;
    if (count == 2 && strcmp(word1, "maxdimen") == 0) {  // exact: keyword or file name
        // The number is the second word after the command, which is why it arrives in the argument
        // for columns.
        imtile_maxdimen = n_columns;
        print_message("maximum image dimension set to %d\n", imtile_maxdimen);
        return;
    }
    TileJob job;
    std::string name = count >= 1 ? word1 : "knot", script;
    // A leading `<` asks for each tile to be drawn by a script: `<pic` runs pic.qvs and writes
    // pic.ppm or pic.raw, according to the current tile format.
    if (name[0] == '<') {
        name.erase(0, 1);
        script = name + ".qvs";
    }
    make_view_window_current();
    int window_width = glutGet(GLUT_WINDOW_WIDTH), window_height = glutGet(GLUT_WINDOW_HEIGHT);
    // The count includes the name, so omitted values are filled in step by step: a name alone
    // gives 2 by 2 tiles, `pic 3` gives 3 by 3 and `pic 3 2` gives 3 by 2, each with tiles the
    // size of the window.
    if (count <= 1)
        n_columns = n_rows = 2;
    else if (count == 2)
        n_rows = n_columns;
    if (count <= 3) {
        tile_width = window_width;
        tile_height = window_height;
    } else if (count == 4)
        tile_height = window_height;

    if (tile_width < 1 || tile_height < 1 || n_columns < 1 || n_rows < 1) {
        print_error("!bad values for one or more parameters");
        return;
    }
    // Multiplied in 64 bits, so that huge requests reach the limit check with their true size
    // instead of overflowing.
    int64_t total_width = (int64_t)n_columns * tile_width;
    int64_t total_height = (int64_t)n_rows * tile_height;
    if (total_width > imtile_maxdimen || total_height > imtile_maxdimen) {
        print_error("!final image size exceeds maximum of %d pixels.  Enter the command "
                    "`imtile maxdimen %lld' and retry.",
                    imtile_maxdimen, (long long)std::max(total_width, total_height));
        return;
    }
    if (has_suffix(".raw", name.c_str()))
        imtile_format = IMAGE_RAW;
    else if (has_suffix(".ppm", name.c_str()))
        imtile_format = IMAGE_PPM;
    else
        name += imtile_format == IMAGE_RAW ? ".raw" : ".ppm";
    // Each tile is rendered in the view window itself, and pixels beyond its edges have no defined
    // contents to read back.
    if (tile_height > window_height || tile_width > window_width) {
        print_error("!Tile dimensions should not exceed viewport dimensions.");
        return;
    }
    draw_pending_frame();  // the tiles start from the view the lines before set up
    // OpenGL line widths are counted in pixels, so lines would look thinner in an enlarged
    // picture. A grid of 3 by 2 uses the smaller number, 2. The destructor of the job puts the
    // factor back to 1 on every return.
    line_width_factor = std::min(n_columns, n_rows);

    int width = (int)total_width, height = (int)total_height;
    print_message("Rendering a tiled image with %lld tiles (%dx%d) of size %dx%d pixels (%dx%d "
                  "pixels total size), projection is %s.\n\t",
                  (long long)n_columns * n_rows, n_columns, n_rows, tile_width, tile_height, width,
                  height, projection_word());
    job.tile = static_cast<unsigned char*>(malloc((size_t)tile_height * tile_width * 3));
    if (!job.tile) {
        print_error("!Malloc of tile buffer failed!");
        return;
    }
    // Holds one row of tiles across the full image width. The picture is written band by band, so
    // memory grows with the tile height and not with the height of the whole image.
    job.rows = static_cast<unsigned char*>(malloc((size_t)tile_height * width * 3));
    if (!job.rows) {
        print_error("!Malloc of tile row buffer failed!");
        return;
    }
    job.file = fopen(name.c_str(), "wb");
    if (!job.file) {
        print_error("!Couldn't open image file `%s'.", name.c_str());
        return;
    }
    if (imtile_format == IMAGE_PPM)
        fprintf(job.file, "P6\n# PPM file created by Quorvane\n%d %d\n255\n", width, height);

    GLint drawn = GL_BACK, viewport[4];
    glGetIntegerv(GL_DRAW_BUFFER, &drawn);
    glGetIntegerv(GL_VIEWPORT, viewport);
    double whole[16], narrowed[16];
    // Each tile's projection is derived from this saved matrix, never from the previous tile's, so
    // the narrowing does not accumulate. It is loaded again after the loop, together with the old
    // viewport.
    glGetDoublev(GL_PROJECTION_MATRIX, whole);

    TileGrid grid = make_tile_grid(width, height, tile_width, tile_height);
    int tiles = grid.columns * grid.rows;
    size_t image_row_bytes = (size_t)width * 3;
    bool finished = true, written = true;
    // A user's interrupt would end the loop here ("imtile aborted"); the
    // interrupt service always answers no in this build.
    for (int k = 0; k < tiles; ++k) {
        TileRect tile = tile_rect(grid, k);
        glViewport(0, 0, tile.width, tile.height);
        tile_projection(narrowed, whole, grid, tile);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixd(narrowed);
        glMatrixMode(GL_MODELVIEW);
        if (!script.empty()) {
            // A script that fails ends the loop with a break and not a return, so that the
            // projection and viewport are still restored below.
            if (!cmd_read(script.c_str())) {
                finished = false;
                break;
            }
            make_view_window_current();  // where the script may have left another
        } else
            imtile_draw_tile();
        glFinish();
        // Reads the buffer that was being drawn into when the command began, since the loop itself
        // swaps no buffers.
        read_pixels((unsigned)drawn, 0, 0, tile.width, tile.height, GL_RGB, GL_UNSIGNED_BYTE,
                    job.tile);
        print_message("%d \t", k);
        size_t tile_row_bytes = (size_t)tile.width * 3;
        // Places the tile beside its neighbours in the band, still bottom row first. In a 2 by 2
        // image of 640-pixel tiles, tile 1 starts 640 * 3 = 1920 bytes into each 3840-byte row.
        for (int r = 0; r < tile.height; ++r)
            memcpy(job.rows + (size_t)r * image_row_bytes + (size_t)tile.column * tile_width * 3,
                   job.tile + (size_t)r * tile_row_bytes, tile_row_bytes);
        // The band is complete once its rightmost tile is in. Tiles come top row first, so writing
        // each band from its highest row down puts the whole file in top-first order.
        if (tile.column == grid.columns - 1)
            for (int r = tile.height - 1; r >= 0 && written; --r)
                written = fwrite(job.rows + (size_t)r * image_row_bytes, 1, image_row_bytes,
                                 job.file) == image_row_bytes;
        if (!written)
            break;
    }
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(whole);
    glMatrixMode(GL_MODELVIEW);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    if (!finished)
        return;
    written = written && fflush(job.file) == 0 && !ferror(job.file);
    // The close stands first in the condition so that it runs even after a failed write.
    written = fclose(job.file) == 0 && written;
    // Keeps the destructor of the job from closing the same stream a second time.
    job.file = nullptr;
    if (!written) {
        print_error("!Couldn't append to image file `%s'", name.c_str());
        return;
    }
    print_message("\n%s image written to file `%s', size %dx%d pixels.\n",
                  imtile_format == IMAGE_RAW ? "RAW" : "PPM", name.c_str(), width, height);
    // The tiles were drawn over the window's own picture, so a fresh frame is requested.
    post_window_redisplay(VIEW_WINDOW);
}

// imtile [NAME|<SCRIPT [COLUMNS [ROWS [TILE-WIDTH [TILE-HEIGHT]]]]] | imtile maxdimen N
void cmd_imtile(CommandWords& w)
{
    cmd_imtile(w.words[1], w.ints[1], w.ints[2], w.ints[3], w.ints[4], w.count);
}

// ---- the character plot ----

// On either side: 100000 by 100000 would print ten gigabytes.
constexpr int ASCII_PLOT_LIMIT = 1000;

void cmd_ascii(int width, int height, int count)
{
    if (count == 0) {
        width = 50;
        height = 22;
    } else if (count == 1)
        height = width * 11 / 25;
    if (width > ASCII_PLOT_LIMIT || height > ASCII_PLOT_LIMIT) {
        print_error("!plot too large (at most %d by %d)", ASCII_PLOT_LIMIT, ASCII_PLOT_LIMIT);
        return;
    }
    if (nbeads <= 0)
        return;
    // With no columns the plot shrinks to its line breaks, one for each row asked for; a height
    // below 1 prints nothing.
    if (width < 1) {
        for (int r = 0; r < height; ++r)
            print_message_text("\n");
        return;
    }
    if (height < 1)
        return;
    size_t cells = (size_t)width * (size_t)height;
    auto* plot = static_cast<char*>(malloc(cells));
    if (!plot) {
        print_error("Can't get memory.");
        return;
    }
    memset(plot, ' ', cells);
    for (int i = 0; i < nbeads; ++i) {
        // Truncated toward zero, so a point just outside the top or left edge
        // still lands in the first row or column.
        double row = (10.22 - beads[i].y) * height / 20.44;
        double column = (beads[i].x + 10.22) * width / 20.44;
        if (row > -1 && row < height && column > -1 && column < width)
            plot[(size_t)(int)row * width + (size_t)(int)column] = '.';
    }
    // The plot has no terminating zeros, so each row is copied into a string that supplies one for
    // printing.
    std::string line((size_t)width, ' ');
    for (int r = 0; r < height; ++r) {
        memcpy(line.data(), plot + (size_t)r * width, (size_t)width);
        print_message_text(line.c_str());
        print_message_text("\n");
    }
    free(plot);
}

// ascii [WIDTH [HEIGHT]]
void cmd_ascii(CommandWords& w)
{
    // The first number sits at index 0, unlike the words, whose first argument is at index 1.
    cmd_ascii(w.ints[0], w.ints[1], w.count);
}

void cmd_gentrace()
{
    print_error("!This command is currently unavailable.");
}

// gentrace ...
void cmd_gentrace(CommandWords&)
{
    cmd_gentrace();
}
