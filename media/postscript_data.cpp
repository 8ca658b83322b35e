// The text of psout files: the settings comments, the procedures of every
// psmode, the data line of each fragment and the image samples.
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "knot/arena.h"
#include "knot/colour.h"
#include "knot/drawing_styles.h"
#include "knot/listing.h"
#include "media/eps_header.h"
#include "media/commands.h"
#include "media/postscript.h"
#include "media/ps_options.h"
#include "media/ps_text.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/paths.h"
#include "runtime/program.h"
#include "runtime/strings.h"
#include "runtime/util.h"

// ---- coordinate pairs ----

// The pair format as the fast path knows it: "%.Nf %.Nf " gives precision N;
// any other accepted format goes through printf.
static char cached_format[PS_COORD_FORMAT_SIZE] = "";
// Stays -1 whenever the format is not exactly the two-number form; put_pair then takes the printf
// path.
static int cached_precision = -1;

// Parses ps_coord_format again only when it has changed since the last call. It writes static
// state, so it must run before put_pair and before the line-making threads start, and not inside
// them.
static void refresh_pair_format()
{
    // Compares the whole buffer, bytes after the terminator included; a difference there costs one
    // more parse and nothing else.
    if (memcmp(cached_format, ps_coord_format, sizeof cached_format) == 0)
        return;
    memcpy(cached_format, ps_coord_format, sizeof cached_format);
    // Cleared before parsing, so that each early return below leaves the printf path in force.
    cached_precision = -1;
    const char* s = ps_coord_format;
    if (s[0] != '%' || s[1] != '.')
        return;
    char* end = nullptr;
    long n = strtol(s + 2, &end, 10);
    // No digits, a negative number or more than 30 places is left to printf.
    if (end == s + 2 || n < 0 || n > 30)
        return;
    // The format is rebuilt from N and compared as a whole. "%.2f %.3f " parses as N = 2 but is
    // not "%.2f %.2f ", so it keeps -1; forms such as "%.02f" are turned away the same way.
    char expect[PS_COORD_FORMAT_SIZE];
    snprintf(expect, sizeof expect, "%%.%ldf %%.%ldf ", n, n);
    if (strcmp(expect, s) == 0)
        cached_precision = (int)n;
}

// write_ps_pair with the format already checked.
static void put_pair(FILE* f, double x, double y)
{
    if (cached_precision < 0) {
        // psoption lets only one floating conversion into the format.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        fprintf(f, ps_coord_format, x, y);
#pragma GCC diagnostic pop
        return;
    }
    ps_put_fixed_pair(f, x, y, cached_precision);
}

// Checks the format on every call, so a change of option takes effect at the next pair. Loops that
// write many pairs refresh once and call put_pair instead.
void write_ps_pair(FILE* f, double x, double y)
{
    refresh_pair_format();
    put_pair(f, x, y);
}

void write_ps_line_end(FILE* f, double key)
{
    if (params.pszinfo) {
        ps_puts(f, " % Zpos ");
        ps_put_fixed(f, key, 6);
        ps_put(f, "\n", 1);
    } else {
        ps_put(f, "\n", 1);
    }
}

// ---- images ----

static void image_end(FILE* f)
{
    // With pszinfo the image ends in a space instead of a line end, which keeps the rest of the
    // quad, up to its Zpos comment, on the same line.
    ps_puts(f, params.pszinfo ? ">} " : ">}\n");
}

// Scales a shade so that 0 gives 0, 0.5 gives 126 and 1 gives 253, cutting off the fraction. The
// mask keeps the result to one byte for ps_hex_byte, so a shade past that range wraps: 1.1 gives
// 278 and so 22.
static inline int sample_byte(double v)
{
    return (int)(v * 253) & 0xff;
}

// Points into the storage of `pattern` below and is null until pspattern has run; pspattern sets
// it again on each call.
static const int* input_pattern = nullptr;

// Samples the plane that has shade a at the image origin, b at the far end of a row and c at the
// far end of the columns, taken at the cell centres. With m = 2, n = 1, a = 0, b = 1 and c = 0 the
// shades are 0.25 and 0.75, bytes 63 and 189. A null pattern gives the plain plane.
static void grey_samples(FILE* f, int m, int n, double a, double b, double c, const int* pattern)
{
    // Two hex digits per sample; the buffer is reused for every row and written once per row.
    std::vector<char> row((size_t)m * 2);
    ps_put(f, "{<", 2);
    for (int i = 1; i <= n; ++i) {
        char* out = row.data();
        const double vi = (2.0 * i - 1) / (2.0 * n) * (c - a);
        for (int j = 1; j <= m; ++j) {
            double v = a + (2.0 * j - 1) / (2.0 * m) * (b - a) + vi;
            // Pattern entries are hundredths and count half: an entry of 100 over a shade of 0.5
            // gives 0.75.
            if (pattern)
                v = (pattern[(i - 1) * m + (j - 1)] * 0.01 + v) * 0.5;
            out = ps_hex_byte(out, sample_byte(v));
        }
        ps_put(f, row.data(), (size_t)(out - row.data()));
    }
    image_end(f);
}

void write_grey_image(FILE* f, int m, int n, double a, double b, double c)
{
    grey_samples(f, m, n, a, b, c, nullptr);
}

// Size of the pattern now held. The -1 matches no real size, so the first request builds one.
static int pattern_m = -1, pattern_n = -1;
static void pspattern(const char* word);

void write_pattern_image(FILE* f, int m, int n, double a, double b, double c)
{
    if (m != pattern_m || n != pattern_n || !input_pattern)  // never read past the pattern
        pspattern("pass");
    // pspattern sizes the pattern from psM and psN, not from m and n. If the two still differ
    // afterwards, the image is written as plain grey.
    grey_samples(f, m, n, a, b, c, m == pattern_m && n == pattern_n ? input_pattern : nullptr);
}

// The same plane of samples as grey_samples, but used as the value of an HSV colour whose hue and
// saturation are fixed for the image. Three bytes go out per sample, as the colorimage call of the
// triangle procedure expects.
void write_colour_image(FILE* f, int m, int n, double a, double b, double c, double hue)
{
    ps_put(f, "{<", 2);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= m; ++j) {
            double v = a + (2.0 * j - 1) / (2.0 * m) * (b - a) + (2.0 * i - 1) / (2.0 * n) * (c - a);
            double r = 0, g = 0, bl = 0;
            hsv_to_rgb(hue, params.saturation, v, &r, &g, &bl);
            char out[6];
            // The innermost call runs first and returns the advanced pointer, so the digits come
            // out as red, green, blue.
            ps_hex_byte(ps_hex_byte(ps_hex_byte(out, (int)(r * 253)), (int)(g * 253)), (int)(bl * 253));
            ps_put(f, out, 6);
        }
    image_end(f);
}

// ---- the texture ----

static std::vector<unsigned char> texture;
// Both are zero until a texture has been read; write_texture_image then writes zero samples.
static int texture_width = 0, texture_height = 0;

// Cuts the m by n block of texels that belongs to one quad, with the quads laid out nsegments to a
// ring. With nsegments 8 and m = n = 4, quad 19 is ring 2, side 3, so it takes rows 8 to 11 and
// columns 12 to 15. The modulo repeats a texture smaller than the whole surface.
void write_texture_image(FILE* f, int quad, int m, int n)
{
    // At least 1, since it divides the quad number.
    const int sides = params.nsegments > 0 ? params.nsegments : 1;
    const int ring = quad / sides, side = quad % sides;
    ps_put(f, "{<", 2);
    for (int r = ring * n; r < ring * n + n; ++r)
        for (int s = side * m; s < side * m + m; ++s) {
            int v = 0;
            if (texture_width > 0 && texture_height > 0)
                v = texture[(size_t)(std::abs(r) % texture_height) * texture_width +
                            std::abs(s) % texture_width];
            char out[2];
            ps_hex_byte(out, v);
            ps_put(f, out, 2);
        }
    // Ends the line even with pszinfo, unlike image_end; the corners follow on a line of their
    // own.
    ps_puts(f, ">}\n");
}

// The next line that is neither empty nor a comment.
static bool pgm_line(FILE* in, char* line, int size)
{
    while (fgets(line, size, in))
        if (line[0] != '\n' && line[0] != '\r' && line[0] != '#' && line[0] != '\0')
            return true;
    return false;
}

// Returns 1 with the new texture in place, or 0 after a message. The image is read into a local
// vector, so a failure leaves the earlier texture as it was.
int read_texture_image()
{
    FILE* in = nullptr;
    if (!open_in_path_quietly(ps_texture_file, "rb", &in)) {
        print_error("!Can't open texture file.");
        return 0;
    }
    char line[300];
    int cols = 0, rows = 0, maxval = 0;
    // Reads at most 29 characters of the first line, enough for the format mark. If no line end
    // was among them, the rest is skipped below so that the next read starts on a fresh line.
    bool ok = fgets(line, 30, in) && strncmp(line, "P5", 2) == 0;
    if (ok && strchr(line, '\n') == nullptr) {
        int ch;  // the rest of a long first line
        while ((ch = fgetc(in)) != EOF && ch != '\n') {
        }
    }
    // Width and height must share one line and the maximum value must stand on the next, with
    // comment and empty lines allowed before each.
    ok = ok && pgm_line(in, line, sizeof line) && sscanf(line, "%d%d", &cols, &rows) == 2;
    ok = ok && pgm_line(in, line, sizeof line) && sscanf(line, "%d", &maxval) == 1;
    // A maximum of 255 means one byte per pixel, which the fread below relies on. The 8192 limits
    // bound the allocation and keep rows * cols, at most 67108864, within an int.
    ok = ok && cols >= 1 && cols <= 8192 && rows >= 1 && rows <= 8192 && maxval >= 1 && maxval <= 255;
    if (!ok) {
        fclose(in);
        print_error("!File `%s' not a raw PGM file.", ps_texture_file);
        return 0;
    }
    print_message("Reading PGM file %d rows by %d cols (%d pixels).\n", rows, cols, rows * cols);
    std::vector<unsigned char> image;
    try {
        image.resize((size_t)cols * rows);
    } catch (...) {
        fclose(in);
        print_error("Can't allocate memory.");
        return 0;
    }
    // The pixels start right after the line with the maximum value. A short read is refused; bytes
    // beyond the image are ignored.
    size_t got = fread(image.data(), 1, image.size(), in);
    fclose(in);
    if (got != image.size()) {
        print_error("!File `%s' not a raw PGM file.", ps_texture_file);
        return 0;
    }
    // Swapped in together with its sizes once everything has been read, because
    // write_texture_image indexes the vector by those sizes.
    texture.swap(image);
    texture_width = cols;
    texture_height = rows;
    return 1;
}

// ---- the input pattern ----

static std::vector<int> pattern;

// Brings the pattern to psM by psN. "set" or a change of size fills it anew, any other call keeps
// the contents. "pass" then returns without the listing that other words print.
static void pspattern(const char* word)
{
    const int m = params.psM, n = params.psN;
    if (is_abbrev(word, "set") || m != pattern_m || n != pattern_n) {
        // Negative sizes count as zero, so the product cannot turn into a huge size_t.
        pattern.assign((size_t)std::max(m, 0) * std::max(n, 0), 0);
        pattern_m = m;
        pattern_n = n;
        print_message("Input pattern %d by %d:\n", n, m);
        print_error("!Not implemented yet, filling with zeros.");
    }
    // Taken after the assign, which may have moved the storage.
    input_pattern = pattern.data();
    if (is_abbrev(word, "pass"))
        return;
    print_message("\nPatch Pattern:  \n");
    for (int i = 0; i < pattern_n; ++i) {
        print_message("     row %d: ", i + 1);
        for (int j = 0; j < pattern_m; ++j)
            print_message("%4d", pattern[(size_t)i * pattern_m + j]);
        print_message("\n\n");
    }
}

void ready_ps_pattern()
{
    pspattern("pass");
}

// pspattern WORD
void cmd_pspattern(CommandWords& w)
{
    if (w.count < 1) {
        print_error("!Needs an argument.");
        return;
    }
    std::string word = w.words[1];
    pspattern(word.c_str());
}

// ---- definitions ----

static int idea_number = 0;

// Relies on the number that write_ps_definitions stored when it lowered psmode to 100: psmode 107
// is held as 100 and 7 during the export. Each way out of write_quad_data calls this, or the next
// export would start from idea 0.
void restore_idea_mode()
{
    if (params.psmode == 100)
        params.psmode = 100 + idea_number;
}

// Modes that paint a quad as two shaded triangles split along the diagonal C1 to C3. Both the
// procedures and the data lines choose by this test, so the two stay matched.
static bool triangle_mode(int mode)
{
    return mode == 0 || mode == 5 || mode == 10 || mode == 11;
}

// Modes that paint a quad as one flat patch. The test for 100 and above covers an idea mode both
// before and after it is lowered to 100.
static bool patch_mode(int mode)
{
    return (mode >= 1 && mode <= 4) || mode == 13 || mode >= 100;
}

// S takes the shared corners C3 and C1 off the stack and then runs triangle twice; each run takes
// an image and one more corner. quad_line must push in exactly that order. The matrix sends the
// unit triangle to corner, C1, C3, and naming H runs the image procedure, leaving its string for
// the image operator.
static void write_triangle_procedures(FILE* f, int mode, const char* text)
{
    const bool with_text = text && text[0];
    fprintf(f, "/S\n{   /yc exch def /xc exch def\n    /yb exch def /xb exch def\n    triangle\n");
    // The text crosses both halves of the quad. The second triangle has its origin at C2, so the
    // matrix sends (0, 0) to (1, 1), which is C0 in a parallelogram, and the text lines up with
    // that of the first half.
    if (with_text)
        fprintf(f, "    PrintText\n    triangle\n     [0 -1 -1 0 1 1 ] concat PrintText\n");
    else
        fprintf(f, "    triangle\n");
    fprintf(f, "} def\n\n/triangle\n{   /H exch def /y exch def /x exch def\n"
               "    gsave [ xb x sub yb y sub xc x sub yc y sub x y ] concat\n"
               "    newpath 0 0 moveto 1 0 lineto 0 1 lineto closepath clip\n");
    if (mode == 0 || mode == 5)
        fprintf(f, "    m n 8 [ m 0 0 n 0 0 ] H image ");
    else
        fprintf(f, "    m n 8 [ m 0 0 n 0 0 ] H false 3 colorimage ");
    // With text, triangle leaves its gsave open so that PrintText draws inside the clip and then
    // does the grestore; without text, triangle closes it itself.
    if (with_text) {
        fprintf(f, "\n} def\n\n/Helvetica findfont [.4 0 0 .7 .1 .15] makefont setfont\n\n");
        fprintf(f, "/PrintText\n{0 0 moveto (");
        write_ps_string(f, text);
        fprintf(f, ") show grestore} def\n\n");
    } else {
        fprintf(f, "grestore\n} def\n\n");
    }
    fprintf(f, "\n\n/m %d def\n/n %d def\n\n\n\n", params.psM, params.psN);
    // At least S0 is defined, even for a link without components.
    for (int k = 0; k < std::max(ncomps, 1); ++k)
        fprintf(f, "/S%d {S} def\n", k);
}

// S stores the corners C3, C1 and C0, and quad then takes the image from beneath them. The unit
// square maps to the parallelogram on those three corners; C2 is not used.
static void write_texture_procedures(FILE* f)
{
    fprintf(f, "/S\n{   /yc exch def /xc exch def\n    /yb exch def /xb exch def\n"
               "    /ya exch def /xa exch def\n    quad\n} def\n");
    fprintf(f, "/quad\n{   /H exch def\n"
               "    gsave [ xb xa sub yb ya sub         xc xa sub yc ya sub xa ya ] concat\n"
               "    newpath 0 0 moveto 1 0 lineto           1 1 lineto 0 1 lineto closepath clip\n"
               "    m n 8 [ m 0 0 n 0 0 ] H image grestore\n} def\n");
    fprintf(f, "\n\n/m %d def\n/n %d def\n\n\n\n", params.psM, params.psN);
    for (int k = 0; k < ncomps; ++k)
        fprintf(f, "/S%d {S} def\n", k);
}

// The corners arrive as C0, C1, C3, C2 and are stored as a, b, c, d, so the path a, b, d, c walks
// round the quad without crossing itself. An idea mode skips the body and gets the numbered names
// alone.
static void write_patch_procedures(FILE* f, int mode)
{
    const char* name = ps_patch_name;
    if (mode < 100) {
        fprintf(f, "\n\n/%s {\n    0 setlinewidth\n", name);
        fprintf(f, "    /yd exch def   /xd exch def\n    /yc exch def   /xc exch def\n"
                   "    /yb exch def   /xb exch def\n    /ya exch def   /xa exch def\n");
        // Mode 4 takes its grey from the stack, where it lies under the four corners and is on top
        // once they are stored. Mode 13 sets no grey here, as its numbered procedures set the
        // colour before calling this one.
        if (mode == 4)
            fprintf(f, "    setgray\n");
        else if (mode == 2)
            fprintf(f, "    0 setgray\n");
        else if (mode == 1 || mode == 3)
            fprintf(f, "    1 setgray\n");
        fprintf(f, "    newpath\n");
        // Adds an inner outline, each corner drawn towards the centre: with hollow 0.5, a corner
        // at 10 and the centre at 4 give 7. It runs a, c, d, b, against the outer outline in the
        // same path, so the fill leaves a hole.
        if (params.pshollow != 0) {
            fprintf(f, "    /xcen xa xb xc xd add add add .25 mul def\n"
                       "    /ycen ya yb yc yd add add add .25 mul def\n");
            for (char c : {'a', 'b', 'c', 'd'})
                fprintf(f, "    /xx%c x%c hollow mul xcen ohollow mul add def\n", c, c);
            for (char c : {'a', 'b', 'c', 'd'})
                fprintf(f, "    /yy%c y%c hollow mul ycen ohollow mul add def\n", c, c);
            fprintf(f, "    xxa yya moveto\n    xxc yyc lineto\n    xxd yyd lineto\n"
                       "    xxb yyb lineto\n    closepath\n");
        }
        fprintf(f, "    xa ya moveto\n    xb yb lineto\n    xd yd lineto\n    xc yc lineto\n"
                   "    closepath\n    fill\n");
        // A negative line width leaves the outline out. The line is white on the black patches of
        // mode 2 and black otherwise.
        if (params.pslinewidth >= 0) {
            fprintf(f, mode == 2 ? "    1 setgray\n" : "    0 setgray\n");
            fprintf(f, "    newpath\n    %f setlinewidth\n", params.pslinewidth);
            // A rounded outline: it runs from the midpoint of one side to the next, with both
            // control points of each curve on the corner between them.
            if (mode == 3 || mode == 13)
                fprintf(f, "    /xf {xa xb  add 2 div} def\n    /yf {ya yb  add 2 div} def\n"
                           "    /xg {xb xd  add 2 div} def\n    /yg {yb yd  add 2 div} def\n"
                           "    /xh {xc xd  add 2 div} def\n    /yh {yc yd  add 2 div} def\n"
                           "    /xe {xa xc  add 2 div} def\n    /ye {ya yc  add 2 div} def\n"
                           "    xf yf moveto\n    xb yb xb yb xg yg curveto\n"
                           "    xd yd xd yd xh yh curveto\n    xc yc xc yc xe ye curveto\n"
                           "    xa ya xa ya xf yf curveto \n");
            else
                fprintf(f, "    xa ya moveto\n    xb yb lineto\n    xd yd lineto\n"
                           "    xc yc lineto\n    closepath\n");
            fprintf(f, "    stroke\n");
        }
        fprintf(f, "     } def\n\n");
    }
    fprintf(f, "%% The following are provided for convenience if you want to      \n"
               "%% customize the appearance of different components.\n\n");
    for (int k = 0; k < std::max(ncomps, 1); ++k) {
        if (mode == 13) {
            // With no components the one name still written gets black.
            const double* c = k < ncomps ? comps[k].colour : nullptr;
            fprintf(f, "/%s%d {%.3f %.3f %.3f setrgbcolor %s} def\n", name, k, c ? c[0] : 0.0,
                    c ? c[1] : 0.0, c ? c[2] : 0.0, name);
        } else {
            fprintf(f, "/%s%d {%s} def\n", name, k, name);
        }
    }
}

// Writes the procedures for four-point strings. Here thick is a procedure that works from thin
// when it is run, so a P procedure that sets its own thin gets a matching thick as well.
static void write_string4_procedures(FILE* f, int mode)
{
    copy_file_to_stream(folders[RESOURCE_FOLDER], "ps/stringto.ps", f);
    fprintf(f, "/thin %f def\n/thick {thin %f mul} def\n", ps_scale * params.cyl_rad / 2,
            params.pserase);
    if (multi_valued_cylinders) {
        // The factor from thin to thick runs linearly from psterase at the smallest radius to
        // pserase at the largest. If thin goes from 1 to 3, psterase is 5 and pserase 3, then a
        // thin of 2 has factor 4 and thick 8. A negative psterase keeps the single factor.
        if (params.psterase >= 0 && ncomps > 0) {
            double rmin = comps[0].radius, rmax = comps[0].radius;
            for (int k = 1; k < ncomps; ++k) {
                rmin = std::min(rmin, comps[k].radius);
                rmax = std::max(rmax, comps[k].radius);
            }
            // Equal radii would make the slope divide by zero, so the plain definition stands.
            if (rmin != rmax)
                fprintf(f, "/thick {thin %f sub %f mul %f add thin mul} def\n",
                        rmin * ps_scale / 2,
                        (params.pserase - params.psterase) / ((rmax - rmin) * ps_scale / 2),
                        params.psterase);
        }
        for (int k = 0; k < ncomps; ++k)
            fprintf(f, "/P%d {\n  /thin %f def\n  thinC%d stringto} def\n", k,
                    ps_scale * comps[k].radius / 2, k);
    } else {
        for (int k = 0; k < ncomps; ++k)
            fprintf(f, "/P%d {thinC%d stringto} def\n", k, k);
    }
    fprintf(f, "\n\n");
    if (mode == 41 || mode == 45)
        fprintf(f, "/thickC {0 0 0 setrgbcolor} def\n\n\n");
    else
        fprintf(f, "/thickC {1 1 1 setrgbcolor} def\n\n\n");
    // Running thinC0 redefines thinC, which is how each P procedure chooses its colour. Modes 44
    // and 45 use the component colours, 41 white, and the others here black.
    for (int k = 0; k < ncomps; ++k) {
        double r = 0, g = 0, b = 0;
        if (mode == 44 || mode == 45) {
            r = comps[k].colour[0];
            g = comps[k].colour[1];
            b = comps[k].colour[2];
        } else if (mode == 41) {
            r = g = b = 1;
        }
        fprintf(f, "/thinC%d {/thinC {%f %f %f setrgbcolor} def} def\n", k, r, g, b);
    }
}

// Writes the procedures for three-point strings. All components share one thin, and thick is
// worked out once, when the definition is read.
static void write_string3_procedures(FILE* f, int mode)
{
    copy_file_to_stream(folders[RESOURCE_FOLDER], "ps/stringto2.ps", f);
    fprintf(f, "/thin %f def\n/thick thin %f mul def\n", ps_scale * params.cyl_rad / 2,
            params.pserase);
    for (int k = 0; k < ncomps; ++k)
        fprintf(f, "/P%d {P} def\n", k);
    fprintf(f, "\n\n");
    // Written after the copied file, so these values hold over any definitions of the same names
    // in it.
    if (mode == 43)
        fprintf(f, "\n\n/cthick 0 def\n/cthin  1 def\n\n");
}

// Must run before the data lines are made, since it may change params.psmode: an idea mode becomes
// 100, and mode 30 becomes 1 when its texture fails. The data writers read the changed value.
void write_ps_definitions(const char* file_name, const char* word2, const char* text, FILE* f,
                          int llx, int lly, int urx, int ury)
{
    const char* slash = strrchr(file_name, '/');
    write_eps_header(f, slash ? slash + 1 : file_name, llx, lly, urx, ury);
    fprintf(f, "%% Filename: %s\n", file_name);
    fprintf(f, "%% Generated on %s at the\n%% %s.\n%% %s %.4f (build %d%s).\n\n", host_name,
            institution_text, PROGRAM_NAME, VERSION_NUMBER, BUILD_NUMBER, BUILD_TAG);
    if (link_name && link_name[0])
        fprintf(f, "%% %s\n", link_name);
    fprintf(f, "%% psmode = %d\n", params.psmode);
    fprintf(f, "%% ncurve = %d; nsegments = %d\n", params.ncurve, params.nsegments);
    if (word2 && word2[0] && is_abbrev(word2, "broken"))
        fprintf(f, "%% broff = %f\n", params.broff);
    if (params.vcn)
        fprintf(f, "%% vcyl-n = %d, vcyl-phi = %f, vcyl-A = %f\n", params.vcn, params.vcphi,
                params.vcA);
    fprintf(f, "%% cyl-rad = %f\n\n", params.cyl_rad);
    // Filled in by cmd_information and written further down as the QV_ values; they stay zero for
    // an empty link.
    double cx = 0, cy = 0, radius = 0;
    if (ncomps > 0)  // an empty link's summary is a console message only
        cmd_information("", f, "%", &cx, &cy, &radius);
    fprintf(f, "\n%% number of components is %d\n", ncomps);
    if (params.itw == 0 || ncomps > 19)
        fprintf(f, "%% twisting angle is %f\n", params.twist);
    else
        for (int k = 0; k < ncomps; ++k)
            fprintf(f, "%% Component: %d  twist is  %f\n", k, comps[k].twist);
    if (params.psmode == 10)
        fprintf(f, "\n%% hstart = %f, hincr = %f, saturation = %f\n", params.hstart, params.hincr,
                params.saturation);
    if (params.iteration)
        fprintf(f, "\n%% Iteration count = %d.\n", params.iteration);
    if (params.pszinfo)
        fprintf(f, "\n%% Begin mergeinclude\n\n");
    fprintf(f, "%% Begin definitions\n\n");
    fprintf(f, "%% Page size: %s  %.0f x %.0f (in PostScript points)\n\n", ps_page_name,
            ps_page_width, ps_page_height);
    // psmode 107 copies ps/idea7 from the resource folder. Lowering psmode to 100 lets quad_line
    // test for one value whatever the idea number.
    if (params.psmode >= 100) {
        idea_number = params.psmode - 100;
        char idea[32];
        snprintf(idea, sizeof idea, "ps%cidea%d", '/', idea_number);
        copy_file_to_stream(folders[RESOURCE_FOLDER], idea, f);
        print_message("\nUsing alternate rendering idea #%d.\n", idea_number);
        params.psmode = 100;
    }
    // Defined ahead of the patch procedure, which looks both names up when it runs.
    if (params.pshollow != 0)
        fprintf(f, "\n\n/hollow %f def /ohollow 1 hollow sub def\n", params.pshollow);
    fprintf(f, "\n/QV_xcofm %f def /QV_ycofm %f def /QV_linkrad %f def\n\n", cx, cy, radius);

    int mode = params.psmode;
    // params.psmode changes along with the local copy, because quad_line reads the parameter and
    // would otherwise write texture lines for patch procedures.
    if (mode == 30 && !read_texture_image()) {
        params.psmode = 1;
        mode = 1;
    }
    if (triangle_mode(mode)) {
        write_triangle_procedures(f, mode, text);
        fprintf(f, "\n\n");
    } else if (mode == 30) {
        write_texture_procedures(f);
        fprintf(f, "\n\n");
    } else if (patch_mode(mode)) {
        write_patch_procedures(f, mode);
        fprintf(f, "\n\n");
    } else if (mode == 40 || mode == 41 || mode == 44 || mode == 45) {
        write_string4_procedures(f, mode);
    } else if (mode == 42 || mode == 43) {
        write_string3_procedures(f, mode);
    } else {
        // The file then gets no drawing procedures, and the data writers put out no drawing calls
        // for such a mode.
        print_error("!Unknown psmode.");
    }
}

void write_ps_bbox_block(FILE* f)
{
    fprintf(f, "\n%% High resolution bounding box:\n/bbox_llx %f def /bbox_lly %f def /bbox_urx %f "
               "def /bbox_ury %f def\n\n",
            ps_llx, ps_lly, ps_urx, ps_ury);
}

// Writes the mapping of ps_page_xy with the centre folded into the offset: page centre 306,
// picture centre 2 and scale 10 give 286. toPS takes x y and leaves the page x y in the same
// order.
void write_ps_conversion_block(FILE* f)
{
    const double xoff = ps_page_x - ps_centre_x * ps_scale;
    const double yoff = ps_page_y - ps_centre_y * ps_scale;
    fprintf(f, "\n%% Conversion from Quorvane to PostScript coords:\n");
    fprintf(f, "%%    x_ps = %f * x_qv + (%f)\n", ps_scale, xoff);
    fprintf(f, "%%    y_ps = %f * y_qv + (%f)\n", ps_scale, yoff);
    fprintf(f, "\n/psScale %f def\n/psXoff %f def\n/psYoff %f def\n\n", ps_scale, xoff, yoff);
    fprintf(f, "/toPS {psScale mul psYoff add exch psScale mul psXoff add exch} def\n\n");
}

// ---- data lines ----

bool write_mark_line(FILE* f, const PsFragment& frag)
{
    const double* v = frag.values;
    // True means the fragment is dealt with and the caller goes on to the next. Kinds from 0 up
    // are component numbers and return false; a negative kind not listed here is passed over
    // without a line.
    switch (frag.frag_kind) {
    case FRAG_DEPTH_MARKER:
        fprintf(f, "%% z=%.0f\n", v[0]);
        return true;
    case FRAG_CROSSING:
        // The position is in view units, so the toPS definition of write_ps_conversion_block must
        // come earlier in the file.
        fprintf(f, "%f %f toPS %f %f %.0f crossing  %% crossing %.0f\n", v[0], v[1], v[2], v[3],
                v[4], v[5]);
        return true;
    case FRAG_SPIN_CORNER:
        fprintf(f, "/SpinPlane%.0fx %f def\n", v[0], v[1]);
        fprintf(f, "/SpinPlane%.0fy %f def\n", v[0], v[2]);
        return true;
    case FRAG_CLUSTER:
        fprintf(f, "%f %f ClusterMark\n", v[0], v[1]);
        return true;
    default:
        return frag.frag_kind < 0;
    }
}

static void put_name_number(FILE* f, const char* name, int k)
{
    ps_puts(f, name);
    ps_put_int(f, k);
}

// The drawing line of one quad with the pair format already checked: it
// changes no state, so that lines can be made side by side.
static void quad_line(FILE* f, const PsFragment& frag)
{
    const int mode = params.psmode;
    const double* v = frag.values;
    const double* s = frag.shades;
    const int k = frag.frag_kind;
    const int m = params.psM, n = params.psN;
    if (triangle_mode(mode)) {
        // Used by the colour modes alone: mode 10 steps the hue by component, so hstart 0.1 and
        // hincr 0.2 give component 2 a hue of 0.5; mode 11 takes the fragment's stripe angle.
        const double hue = mode == 10 ? params.hstart + k * params.hincr : frag.stripe_angle;
        // C2's triangle, then C0's, each with its corner's shade first
        for (int corner : {2, 0}) {
            // The stack turns the order round, so C0's triangle, pushed last, is painted first.
            put_pair(f, v[2 * corner], v[2 * corner + 1]);
            const double a = s[corner];
            if (mode == 0)
                write_grey_image(f, m, n, a, s[1], s[3]);
            else if (mode == 5)
                write_pattern_image(f, m, n, a, s[1], s[3]);
            else
                write_colour_image(f, m, n, a, s[1], s[3], hue);
        }
        // The shared corners C1 and C3 go last, because S takes them off first.
        put_pair(f, v[2], v[3]);
        put_pair(f, v[6], v[7]);
        put_name_number(f, "S", k);
    } else if (mode == 30) {
        // The image goes ahead of the corners, as quad takes it once S has stored them.
        write_texture_image(f, frag.quad_number, m, n);
        put_pair(f, v[0], v[1]);
        put_pair(f, v[2], v[3]);
        put_pair(f, v[6], v[7]);
        put_name_number(f, "S", k);
    } else if (patch_mode(mode)) {
        if (mode == 100) {
            // |(C1 - C2) x (C3 - C2)| in the page plane
            double area = fabs((v[2] - v[4]) * (v[7] - v[5]) - (v[3] - v[5]) * (v[6] - v[4]));
            ps_put_fixed(f, area, 6);
            ps_put(f, " ", 1);
        }
        // The mean of the four corner shades goes under the corners; in mode 100 the area lies
        // beneath it.
        if (mode == 4 || mode == 100) {
            ps_put_fixed(f, (s[0] + s[1] + s[2] + s[3]) / 4, 2);
            ps_put(f, " ", 1);
        }
        put_pair(f, v[0], v[1]);
        put_pair(f, v[2], v[3]);
        put_pair(f, v[6], v[7]);
        put_pair(f, v[4], v[5]);
        put_name_number(f, ps_patch_name, k);
    }
    // A mode in none of the three groups leaves a line with nothing but this ending.
    write_ps_line_end(f, frag.sort_key);
}

void write_quad_line(FILE* f, const PsFragment& frag)
{
    refresh_pair_format();
    quad_line(f, frag);
}

// write_quad_data also asks for two full chunks, so a value below 16384 changes nothing further.
int64_t ps_parallel_lines_from = 32768;

namespace {

// The data lines of one run of fragments, made apart and written in order.
struct LineChunk {
    // A half-open range of positions in sorted order.
    int64_t first = 0, last = 0;
    int64_t quads = 0;  // quad lines among them
    // Allocated by open_memstream and freed by write_chunk.
    char* text = nullptr;
    size_t size = 0;
    // False when the text could not be made; write_chunk then makes the lines itself.
    bool made = false;
};

constexpr int64_t CHUNK_FRAGMENTS = 8192;
constexpr size_t CHUNKS_AHEAD = 32;  // made and not yet written, at most

// What the line makers share with the writer, under `lock`.
struct LineWork {
    std::vector<LineChunk> chunks;
    std::vector<char> done;
    // `next` is the first chunk nobody has claimed; `written` counts the chunks already in the
    // file.
    size_t next = 0, written = 0;
    std::mutex lock;
    std::condition_variable changed;
};

}  // namespace

// Lines of fragments [first, last) in sorted order; the quad lines written.
static int64_t write_fragment_lines(FILE* f, int64_t first, int64_t last)
{
    int64_t quads = 0;
    for (int64_t i = first; i < last; ++i) {
        const PsFragment& frag = ps_fragment_in_order(i);
        if (write_mark_line(f, frag))
            continue;
        ++quads;
        quad_line(f, frag);
    }
    return quads;
}

// Body of each maker thread. It claims chunks in rising order under the lock and makes their text
// without it. The chunk the writer waits for is within the allowed distance, so its maker is not
// held back and the two cannot block each other.
static void line_maker(LineWork& work)
{
    std::unique_lock hold(work.lock);
    while (work.next < work.chunks.size()) {
        const size_t k = work.next++;
        // a bounded distance ahead of the writer, so the text held stays small
        work.changed.wait(hold, [&] { return k < work.written + CHUNKS_AHEAD; });
        hold.unlock();
        // Until done[k] is set, this chunk belongs to this thread alone, so it is filled without
        // the lock.
        LineChunk& c = work.chunks[k];
        if (FILE* m = open_memstream(&c.text, &c.size)) {
            c.quads = write_fragment_lines(m, c.first, c.last);
            // text and size are final once the stream is closed, and a failed close sends the
            // chunk down the fallback path.
            c.made = fclose(m) == 0;
        }
        hold.lock();
        // Set under the lock, so the writer that sees it also sees the finished chunk. It is set
        // after a failure too, or the writer would wait for ever.
        work.done[k] = 1;
        work.changed.notify_all();
    }
}

// The chunk's text (or, where it could not be made, its lines) into f, with
// the progress the line-by-line writer shows, in its order.
static void write_chunk(FILE* f, LineChunk& c, int64_t& quad)
{
    if (c.made)
        fwrite_unlocked(c.text, 1, c.size, f);
    else
        c.quads = write_fragment_lines(f, c.first, c.last);
    free(c.text);
    c.text = nullptr;
    // Shows progress at every 102nd quad of the whole export, with `quad` carrying the count from
    // chunk to chunk.
    for (int64_t q = quad; q < quad + c.quads; ++q)
        if (q % 102 == 0)
            print_percent((double)(q + 1), (double)ps_quads_seen);
    quad += c.quads;
}

// Chunks of lines made by up to seven threads while this one writes them;
// false, with nothing written, where no thread can be had.
static bool write_lines_side_by_side(FILE* f, int64_t count, int64_t& quad)
{
    LineWork work;
    // The last chunk takes what is left: 20000 fragments give runs starting at 0, 8192 and 16384,
    // the last of 3616.
    for (int64_t first = 0; first < count; first += CHUNK_FRAGMENTS)
        work.chunks.push_back({first, std::min(first + CHUNK_FRAGMENTS, count)});
    const size_t n = work.chunks.size();
    work.done.assign(n, 0);
    const unsigned cores = std::thread::hardware_concurrency();
    // One core is left for the writer. An unknown core count is reported as 0 and gives no makers,
    // so the caller writes the lines itself.
    const size_t makers = std::min<size_t>({cores > 1 ? cores - 1 : 0, 7, n});
    std::vector<std::thread> threads;
    try {
        for (size_t t = 0; t < makers; ++t)
            threads.emplace_back(line_maker, std::ref(work));
    } catch (const std::system_error&) {
        // fewer makers: the chunks are shared out all the same
    }
    if (threads.empty())
        return false;
    // Chunks are written strictly in turn, since later lines paint over earlier ones.
    for (size_t k = 0; k < n; ++k) {
        {
            std::unique_lock hold(work.lock);
            work.changed.wait(hold, [&] { return work.done[k] != 0; });
        }
        write_chunk(f, work.chunks[k], quad);
        {
            // Moves the limit on by one chunk; the notify below wakes makers waiting for it.
            std::lock_guard hold(work.lock);
            work.written = k + 1;
        }
        work.changed.notify_all();
    }
    // The makers hold a reference to `work`, so they must end before it goes out of scope.
    for (std::thread& t : threads)
        t.join();
    return true;
}

void write_quad_data(FILE* f)
{
    if (params.psmode == 5)
        ready_ps_pattern();
    if (ps_quads_seen == 0) {
        print_error("No patches to output.");
        restore_idea_mode();
        return;
    }
    // Done once here, before any thread starts, because quad_line only reads the cached format.
    refresh_pair_format();
    const int64_t count = ps_fragment_count;
    int64_t quad = 0;
    // psmode 5 may fetch its pattern while writing: one line after another
    const bool side_by_side =
        count >= ps_parallel_lines_from && count >= 2 * CHUNK_FRAGMENTS && params.psmode != 5;
    // The fallback passes one chunk covering everything through write_chunk. Its `made` is false,
    // so the lines go straight to the file with the same progress output.
    if (!side_by_side || !write_lines_side_by_side(f, count, quad)) {
        LineChunk all{0, count};
        write_chunk(f, all, quad);
    }
    print_message("- ");
    restore_idea_mode();
}

void write_string_data(FILE* f, int64_t* count)
{
    // A mode the definitions refused has no P procedures to call.
    const bool drawn = params.psmode >= 40 && params.psmode <= 45;
    // Counts string pieces without the marks, for the progress shown at every tenth piece.
    int64_t piece = 0;
    refresh_pair_format();
    for (int64_t i = 0; i < *count; ++i) {
        const PsFragment& frag = ps_fragment_in_order(i);
        if (write_mark_line(f, frag))
            continue;
        if (piece % 10 == 0)
            print_percent((double)(piece + 1), (double)nbeads);
        ++piece;
        // Progress and marks still go out in a refused mode; just the drawing lines are left out.
        if (!drawn)
            continue;
        double pts[8];
        // The fragment holds the points P, Q and R as three pairs, which become the points of the
        // curve piece around Q.
        string_piece_points(frag.values, frag.values + 2, frag.values + 4, pts);
        put_pair(f, pts[0], pts[1]);
        put_pair(f, pts[2], pts[3]);
        put_pair(f, pts[4], pts[5]);
        // Three-point strings go without the last point, M2.
        if (ps_string_kind == 1)
            put_pair(f, pts[6], pts[7]);
        put_name_number(f, "P", frag.frag_kind);
        write_ps_line_end(f, frag.sort_key);
    }
    print_message("- ");
}
