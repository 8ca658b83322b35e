// The accumulation buffer: GL's own when the window has one, else ours, one
// RGBA float sum per pixel that each frame is read into and drawn back from.
#define GL_GLEXT_PROTOTYPES 1
#include "render/accumulation.h"

#include <GL/freeglut.h>
#include <GL/glext.h>
#include <cstdio>
#include <memory>
#include <new>

#include "render/commands.h"
#include "render/display.h"
#include "render/render_local.h"
#include "runtime/command_words.h"
#include "runtime/messages.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "runtime/reset.h"
#include "runtime/window_table.h"

int accumulating = 0;
double accum_decay = 1;
double accum_accum = 1;
double accum_return = 1;
double accum_depth = 0;

static bool hardware = false;
static bool cleared = false;

// ---- the software buffer ----

static int soft_width = 0, soft_height = 0;
static long soft_count = 0;                   // pixels allocated
static std::unique_ptr<float[]> soft_sum;     // 4 floats a pixel
static std::unique_ptr<uint8_t[]> soft_pixels;  // 4 bytes a pixel
static float soft_clear[4] = {0, 0, 0, 0};

// Nearest, halves away from zero, limited to 0..255; written without
// branches so that the loops over the pixels vectorise.
static inline uint8_t rounded_byte(float x)
{
    x += 0.5f;
    x = x > 0.0f ? x : 0.0f;
    x = x < 255.0f ? x : 255.0f;
    return (uint8_t)(int)x;
}

void software_accum_add(float* sum, const uint8_t* pixels, long count, float value)
{
    const float k = value / 255.0f;
    for (long i = 0; i < 4 * count; ++i)
        sum[i] += (float)pixels[i] * k;
}

void software_accum_multiply(float* sum, long count, float value)
{
    for (long i = 0; i < 4 * count; ++i)
        sum[i] *= value;
}

void software_accum_return(uint8_t* pixels, const float* sum, long count, float value)
{
    const float k = value * 255.0f;
    for (long i = 0; i < 4 * count; ++i)
        pixels[i] = rounded_byte(sum[i] * k);
}

// Once a frame over the whole window: a wider clone where the processor has
// it (no fused multiply-add, so every clone gives the same bytes).
[[gnu::target_clones("avx2", "default")]]
void software_accum_step(float* __restrict sum, uint8_t* __restrict pixels, long count,
                         float decay, float accum, float back)
{
    const float k = accum / 255.0f, r = back * 255.0f;
    for (long i = 0; i < 4 * count; ++i) {
        float v = sum[i] * decay + (float)pixels[i] * k;
        sum[i] = v;
        pixels[i] = rounded_byte(v * r);
    }
}

bool size_software_accum()
{
    int width = glutGet(GLUT_WINDOW_WIDTH), height = glutGet(GLUT_WINDOW_HEIGHT);
    soft_width = width > 0 ? width : 0;
    soft_height = height > 0 ? height : 0;
    long count = (long)soft_width * soft_height;
    if (count == soft_count && soft_sum)
        return true;
    soft_sum.reset();
    soft_pixels.reset();
    soft_count = 0;
    soft_sum.reset(new (std::nothrow) float[4 * count + 4]());
    soft_pixels.reset(new (std::nothrow) uint8_t[4 * count + 4]());
    if (!soft_sum || !soft_pixels) {
        soft_sum.reset();
        soft_pixels.reset();
        accumulating = 0;
        print_error("!Couldn't get memory.");
        return false;
    }
    soft_count = count;
    if (params.Debug)
        printf("allocated %ld numpix for software accumulation buffer\n", count);
    return true;
}

void software_accum_clear(unsigned)
{
    for (long i = 0; i < soft_count; ++i)
        for (int c = 0; c < 4; ++c)
            soft_sum[4 * i + c] = soft_clear[c];
}

void software_accum_clear_colour(float red, float green, float blue, float alpha)
{
    soft_clear[0] = red;
    soft_clear[1] = green;
    soft_clear[2] = blue;
    soft_clear[3] = alpha;
}

// The sum is drawn back as it is: nothing of the frame's blending,
// texturing, fog or shader may change its pixels on the way.
static void draw_software_sum()
{
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    if (program)
        glUseProgram(0);
    glPushAttrib(GL_ENABLE_BIT | GL_PIXEL_MODE_BIT);
    for (GLenum cap : {GL_BLEND, GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_FOG,
                       GL_ALPHA_TEST, GL_COLOR_LOGIC_OP})
        glDisable(cap);
    glPixelZoom(1, 1);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glWindowPos3d(0, 0, accum_depth);
    glDrawPixels(soft_width, soft_height, GL_RGBA, GL_UNSIGNED_BYTE, soft_pixels.get());
    glPopClientAttrib();
    glPopAttrib();
    if (program)
        glUseProgram((GLuint)program);
}

static void read_software_frame()
{
    // Other readers keep their own packing.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glFinish();
    glReadPixels(0, 0, soft_width, soft_height, GL_RGBA, GL_UNSIGNED_BYTE, soft_pixels.get());
    glPopClientAttrib();
}

void qvAccum(int operation, float value)
{
    if (!soft_sum)
        return;
    switch (operation) {
    case GL_ACCUM:
        read_software_frame();
        software_accum_add(soft_sum.get(), soft_pixels.get(), soft_count, value);
        break;
    case GL_MULT:
        software_accum_multiply(soft_sum.get(), soft_count, value);
        break;
    case GL_RETURN:
        software_accum_return(soft_pixels.get(), soft_sum.get(), soft_count, value);
        draw_software_sum();
        break;
    default:
        fputs("qvAccum(): impossible situation\n", stderr);
        break;
    }
}

// ---- the two sets ----

struct AccumOperations {
    void (*clear_colour)(float red, float green, float blue, float alpha);
    void (*clear)(unsigned mask);
    void (*accumulate)(int operation, float value);
};

static void hardware_clear(unsigned mask) { glClear((GLbitfield)mask); }
static void hardware_accumulate(int operation, float value) { glAccum((GLenum)operation, value); }
static void hardware_clear_colour(float red, float green, float blue, float alpha)
{
    glClearAccum(red, green, blue, alpha);
}

static constexpr AccumOperations software_operations{
    .clear_colour = software_accum_clear_colour,
    .clear = software_accum_clear,
    .accumulate = qvAccum,
};
static constexpr AccumOperations hardware_operations{
    .clear_colour = hardware_clear_colour,
    .clear = hardware_clear,
    .accumulate = hardware_accumulate,
};
static const AccumOperations* operations = &software_operations;

static void clear_sum()
{
    operations->clear_colour(0, 0, 0, 0);
    operations->clear(GL_ACCUM_BUFFER_BIT);
    cleared = true;
}

void accum_end_frame()
{
    if (!graphics_up())
        return;
    if (!hardware && !size_software_accum())
        return;
    if (!cleared)
        clear_sum();
    glFlush();
    // The frame was drawn into the back buffer, or the front one when single-buffered.
    glReadBuffer(double_buffered ? GL_BACK : GL_FRONT);
    if (hardware) {
        if (accum_decay < 1)
            operations->accumulate(GL_MULT, (float)accum_decay);
        operations->accumulate(GL_ACCUM, (float)accum_accum);
        operations->accumulate(GL_RETURN, (float)accum_return);
        return;
    }
    // The three operations in one pass over the sum: the window's pixels are
    // read once and the sum drawn back from the same array.
    read_software_frame();
    software_accum_step(soft_sum.get(), soft_pixels.get(), soft_count,
                        accum_decay < 1 ? (float)accum_decay : 1.0f, (float)accum_accum,
                        (float)accum_return);
    draw_software_sum();
}

void accum_clear()
{
    if (!graphics_up())
        return;
    if (!hardware)
        size_software_accum();
    clear_sum();
}

void accum_reset()
{
    accum_decay = accum_accum = accum_return = 1;
    if (graphics_up()) {
        make_view_window_current();
        operations->clear_colour(0, 0, 0, 0);
    }
    accumulating = 0;
}

// ---- accbuffer ----

static void print_accumulation_settings()
{
    print_message_text("using ");
    print_message_text(hardware ? "hard" : "soft");
    print_message_text("ware accumulation buffer\n");
    print_message("accbuff decay %f\naccbuff accum %f\naccbuff return %f\n", accum_decay,
                  accum_accum, accum_return);
}

// Order picks the abbreviations: "o" is on.
static constexpr const char* accbuffer_options[] = {"on",     "off",    "clear",    "decay",
                                                    "accum",  "return", "hardware", "software"};

// accbuffer [on | off | clear | decay D | accum A | return R | hardware | software | depth [Z]]
void cmd_accbuffer(CommandWords& w)
{
    if (!graphics_up())
        return;
    if (w.count == 0) {
        print_accumulation_settings();
        return;
    }
    if (is_abbrev(w.words[1], "depth")) {
        if (w.count >= 2)
            accum_depth = w.doubles[1];
        print_message("current depth is %f\n", accum_depth);
        printf("%f\n", accum_depth);
        return;
    }
    make_view_window_current();
    if (!hardware && !size_software_accum())
        return;
    double* factors[] = {&accum_decay, &accum_accum, &accum_return};
    switch (int option = find_keyword(w.words[1], accbuffer_options)) {
    case 0:
        accumulating = 1;
        cleared = false;  // the next frame starts from a clear buffer
        break;
    case 1: accumulating = 0; break;
    case 2:
        if (accumulating)
            clear_sum();
        break;
    case 3:
    case 4:
    case 5:
        if (w.count >= 2)
            *factors[option - 3] = w.doubles[1];
        break;
    case 6:
        if (!accum_hardware_ok) {
            print_error("!graphics has no hardware accumulation buffer");
            break;
        }
        operations = &hardware_operations;
        hardware = true;
        clear_sum();
        break;
    case 7:
        operations = &software_operations;
        hardware = false;
        if (!size_software_accum())
            break;
        software_accum_clear_colour(0, 0, 0, 0);
        software_accum_clear(GL_ACCUM_BUFFER_BIT);
        cleared = true;
        break;
    default: print_error("!unknown option `%s'", w.words[1]); break;
    }
    post_window_redisplay(VIEW_WINDOW);
}
