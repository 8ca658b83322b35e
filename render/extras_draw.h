// The display extras drawn around the link each frame (axes, rods, arrows
// along the components, markers, the sphere, grid and clip plane), and the
// line of live read-outs drawn over the picture.
#pragma once
#include "knot/vector.h"

// The special bits this module draws by.
constexpr int SPECIAL_LABELS = 0x1;
constexpr int SPECIAL_AXES = 0x2;
constexpr int SPECIAL_GRID = 0x4;
constexpr int SPECIAL_ORIENTATION = 0x8;
constexpr int SPECIAL_ATTITUDE = 0x10;
constexpr int SPECIAL_THOLDERS = 0x20;
constexpr int SPECIAL_ENERGY = 0x40;
constexpr int SPECIAL_EULER = 0x80;
constexpr int SPECIAL_ACN = 0x100;
constexpr int SPECIAL_ROG = 0x200;
constexpr int SPECIAL_BACKDROP = 0x800;
constexpr int SPECIAL_BGIMAGE = 0x2000;
constexpr int SPECIAL_CLIPPLANE = 0x4000;
constexpr int SPECIAL_FAXES = 0x8000;
constexpr int SPECIAL_LENRAT = 0x10000;
constexpr int SPECIAL_COFMASS = 0x40000;
constexpr int SPECIAL_FPS = 0x80000;
constexpr int SPECIAL_IPS = 0x100000;
constexpr int SPECIAL_CPANEL = 0x200000;
constexpr int SPECIAL_SKYBOX = 0x400000;
constexpr int SPECIAL_INFO = 0x8000000;
constexpr int SPECIAL_WORMS = 0x10000000;
constexpr int SPECIAL_ROTORS = 0x20000000;
constexpr int SPECIAL_BFACF = 0x40000000;

constexpr int RATE_RING_SIZE = 54;
constexpr int RATE_STABILIZING_CALLS = 58;
constexpr int RATE_AVERAGE_PERIOD_MS = 556;

// What other modules draw for the extras; each does nothing while unset.
extern void (*worm_draw_all_hook)();
extern void (*bfacf_draw_marked_sites_hook)();
// The tangle holders: how many, and one's centre, size and three axes.
extern int (*tangle_holder_count_hook)();
extern void (*tangle_holder_frame_hook)(int k, Vector& centre, double& size, Vector axes[3]);

// After the link, inside the view transform: the scene's extras in their
// order. Before the overlays, camera-fixed: the read-out line, the screen
// strings over the picture, the backdrop and the info text. Each restores
// the GL attributes and matrices it changes, and returns at once with no
// special on or without graphics.
void draw_specials();
void draw_special_overlays();

// kind 0 clears both info lines, 1 sets line 1, 2 line 2 (a copy; null
// empties the line).
void set_info_text(int kind, const char* text);
const char* info_text_line(int line);

void load_orientation_arrow();
void draw_orientation_arrow_at(int bead);
void draw_orientation_arrows();
// The beads an arrow goes at, in order: per component from its first bead
// (an open one's second) plus ostart, every ostep, while within its last
// (an open one's last but one). Writes at most capacity, counts them all.
int orientation_arrow_beads(int* out, int capacity);

void draw_axes();
void draw_axis_rods();
void draw_attitude_rod(int component);
void draw_attitude_rods();
void build_tholder_marker();
void draw_tholder_markers();
// The six images "up.ppm", "dn.ppm", "bk.ppm", "ft.ppm", "lf.ppm", "rt.ppm"
// as textures; false at the first that does not read.
bool load_skybox();
bool skybox_loaded();

// The read-outs' texts.
void overlay_energy_text(char* text, int size);
void overlay_acn_text(char* text, int size);
void overlay_rog_text(char* text, int size);
void overlay_length_text(char* text, int size);
void overlay_fps_text(char* text, int size);
void overlay_ips_text(char* text, int size);
void overlay_euler_text(char* text, int size);
void overlay_info_text();
void overlay_info_markup_text(const char* text);

// The frame-rate read-out shows "stabilizing" again for its first calls
// (a reset, a function key, typing, panel clicks, view drags).
void reset_frame_rate_counter();

// Four lines of stroke text: the splash screen's title; flag set keeps the
// view's scale.
void draw_institution_title(int flag);
void draw_institution_title_scaled();
extern void (*const specials_empty_hook[2])();
