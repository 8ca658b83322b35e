// Time of one whole frame of the view window (display_scene: clear, view
// transform, the knot as a smooth tube, swap) for a closed knot of 10,000
// beads at the default section counts, under the GL the display offers
// (Mesa's llvmpipe under Xvfb). Needs a display; without one it is skipped.
// BM_frame/0 sweeps the tube on every frame (the kept geometry off),
// BM_frame/1 draws an unchanged link from its kept buffer; BM_frame_changed
// moves a bead before every frame, so each is the first frame after a
// change, and BM_frame_kept is the frame that fills the buffer (the second
// one with the same link).
#include <benchmark/benchmark.h>

#include <GL/freeglut.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <unistd.h>

#include "knot/arena.h"
#include "render/display.h"
#include "render/draw.h"
#include "render/frame_cache.h"
#include "render/frame_cache.h"
#include "render/surface.h"
#include "render/tubes.h"
#include "runtime/parameter_table.h"
#include "runtime/parameters.h"
#include "runtime/program.h"
#include "ui/windows.h"
#include "runtime/window_table.h"

namespace {

constexpr int FRAME_KNOT_BEADS = 10000;

// Start-up's graphics steps, once; false without a display.
bool open_frame_view()
{
    static bool tried = false, ready = false;
    if (tried)
        return ready;
    tried = true;
    const char* display = getenv("DISPLAY");
    if (!display || !*display)
        return false;
    set_parameter_defaults();
    params.verbose = 0;
    graphics_enabled = 1;
    program_running = 1;
    init_window_table();
    set_max_nseg(40);
    reset_arrow_parameters();
    set_nonprop_factors(1, 1, 1);
    if (!glutGet(GLUT_INIT_STATE)) {
        static char name[] = "qv_bench";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        start_glut(&argc, argv);
    }
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    open_view_window();
    if (!windows[VIEW_WINDOW].open)
        return false;
    glutSetWindow(windows[VIEW_WINDOW].id);
    glutCloseFunc(nullptr);  // GLUT's closing at exit is no request to end the program
    init_gl_state();
    for (int i = 0; i < 20; ++i) {
        glutMainLoopEvent();
        usleep(10000);
    }
    ready = true;
    return ready;
}

// A (2, 3) torus knot as the link's only component, inside the view.
void make_frame_knot()
{
    init_knot_arena();
    allocate_beads(FRAME_KNOT_BEADS + 10, 1);
    nbeads = ncomps = 0;
    for (int i = 0; i < FRAME_KNOT_BEADS; ++i) {
        double s = 2 * std::numbers::pi * i / FRAME_KNOT_BEADS;
        double r = 6 + 3 * std::cos(3 * s);
        beads[i] = Vector{r * std::cos(2 * s), r * std::sin(2 * s), 3 * std::sin(3 * s)};
    }
    append_component(FRAME_KNOT_BEADS, 1);
}

// One whole frame, drawn and not only queued.
void finish_frame()
{
    display_scene();
    glFinish();
}

// Moves the first bead by `step` and turns the step round: the link changes
// every frame and stays in place.
void nudge_link(double& step)
{
    beads[0].x += step;
    step = -step;
}

// The view opened, the knot made and drawn once; false without a display.
bool prepare_frames(benchmark::State& state, int keep_list)
{
    // Another benchmark of this executable may have switched graphics off.
    graphics_enabled = 1;
    if (!open_frame_view()) {
        state.SkipWithError("no display to open the view window on");
        return false;
    }
    make_frame_knot();
    params.Drawing = 1;
    params.scale = 0.35;
    knot_drawing_mode = DRAW_SMOOTH_TUBES;
    surface_callbacks = gl_surface_callbacks;
    set_draw_function("normal");
    frame_cache_enabled = keep_list;
    invalidate_link_geometry();
    finish_frame();  // the tables are made on the first frame
    return true;
}

void label_frames(benchmark::State& state, const FrameCacheCounts& before)
{
    if (const GLubyte* renderer = glGetString(GL_RENDERER))
        state.SetLabel(reinterpret_cast<const char*>(renderer));
    state.counters["frames_per_second"] =
        benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    state.counters["from_buffer"] = (double)(frame_cache_counts.replayed - before.replayed);
    frame_cache_enabled = 1;
}

void BM_frame(benchmark::State& state)
{
    if (!prepare_frames(state, (int)state.range(0)))
        return;
    finish_frame();  // the buffer is filled on the second frame
    FrameCacheCounts before = frame_cache_counts;
    for (auto _ : state)
        finish_frame();
    label_frames(state, before);
}

void BM_frame_changed(benchmark::State& state)
{
    if (!prepare_frames(state, 1))
        return;
    FrameCacheCounts before = frame_cache_counts;
    double step = 1e-6;
    for (auto _ : state) {
        nudge_link(step);
        finish_frame();
    }
    label_frames(state, before);
}

void BM_frame_kept(benchmark::State& state)
{
    if (!prepare_frames(state, 1))
        return;
    FrameCacheCounts before = frame_cache_counts;
    double step = 1e-6;
    for (auto _ : state) {
        state.PauseTiming();
        nudge_link(step);
        finish_frame();  // the first frame after the change
        state.ResumeTiming();
        finish_frame();
    }
    label_frames(state, before);
}

}  // namespace

BENCHMARK(BM_frame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_frame_changed)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_frame_kept)->Unit(benchmark::kMillisecond)->UseRealTime();
