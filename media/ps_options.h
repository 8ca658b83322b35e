// Settings of the PostScript export that are not named parameters: page, box, title,
// formats, phantom extent, and the clip, frame, background and tangle-holder decorations.
#pragma once
#include <cstdio>

struct CommandWords;
struct Vector;

// ---- page sizes ----

struct PageSize {
    char* name;
    char* width_text;
    char* height_text;
    double width;           // PostScript points
    double height;
    PageSize* next;
};

extern PageSize* ps_page_sizes;   // in file order
extern char ps_page_name[64];     // "letter", "custom" or a list name
extern double ps_page_width;
extern double ps_page_height;
extern int ps_square_bbox[4];     // llx lly urx ury: the largest centred square, 36-point margins

enum : int { PS_BBOX_SQUARE = 0, PS_BBOX_FULLPAGE = 1, PS_BBOX_SMALLEST = 2 };
extern int ps_bbox_mode;

// ---- texts ----

constexpr int PS_COORD_FORMAT_SIZE = 19;   // at most 18 characters
extern int ps_title_flag;                  // write the link's name under the picture
extern char ps_coord_format[PS_COORD_FORMAT_SIZE];   // one pair, "%.2f %.2f "
extern char ps_font[260];
extern char ps_extension[260];
extern char ps_texture_file[260];
extern char ps_arrows[260];
extern char ps_xxx[260];
extern char ps_phantom[260];               // "" when off
extern char ps_patch_name[260];

// ---- clip lists ----

enum : int { PS_CLIP = 0, PS_FRAME = 1, PS_EOCLIP = 2 };

struct ClipList {
    int kind;          // 0 off, 2 on
    int path_count;
    Vector* points;    // all paths one after the other
    Vector* colours;   // one per path, frame list only
    double* widths;    // one per path, frame list only
    int* lengths;      // points of each path
};
extern ClipList ps_clip_lists[3];

// ---- fancy background ----

enum : int { FANCY_KNOT = 1, FANCY_FILL = 2, FANCY_EOFILL = 4, FANCY_CIRCLE = 8, FANCY_BBOX = 16 };

struct FancySettings {
    int draw;                // FANCY_* bits
    double fill[3];
    double eofill[3];
    double circle[3];
    double bbox[3];          // red < 0: the box is not filled
    double obbox[3];         // red < 0: the box is not outlined
    double circle_scale;
    double circle_offset;
    double box_width;
    int commands;            // counts the experimental notes
};
extern FancySettings ps_fancy;

// ---- tangle-holder circles ----

constexpr int THOLDER_MAX_VALUES = 64;

struct TholderSettings {
    int output;
    int fill_flag;           // some fill colour parsed
    int ncolours, nfills, nwidths, ndashes, nscales;
    double colours[THOLDER_MAX_VALUES][3];
    double fills[THOLDER_MAX_VALUES][3];   // red above 1.1: no fill
    double widths[THOLDER_MAX_VALUES];
    double dashes[THOLDER_MAX_VALUES];
    double scales[THOLDER_MAX_VALUES];
};
extern TholderSettings ps_tholders;
// The boxes the latest placement of tangles into a template left, one per
// holder: their number (none before any placement) and box i's radius and
// centre. The holder circles are drawn from them.
extern int (*tangle_box_count_hook)();
extern void (*tangle_box_circle_hook)(int i, double& radius, Vector& centre);

// ---- functions ----

void cmd_psoption(CommandWords& w);
void init_postscript_options();
void show_postscript_options();
void pagesize_option(const char* w2, const char* w3, int count);
void set_page_size(double width, double height);
double parse_dimension(const char* text);
void add_page_size(const char* name, const char* width_text, const char* height_text);
// Reads a page-size file into the list; returns 0 when it cannot be opened.
int read_page_sizes(FILE* file);
void free_page_sizes();

// The phantom extent as xmin ymin xmax ymax; 0 when off. When the text is not four
// numbers prints "!phantom extent `%s' is not four numbers" and returns -1.
int ps_phantom_extent(double extent[4]);

// A text inside a PostScript string: "(", ")" and "\\" escaped.
void write_ps_string(FILE* file, const char* name);

void clip_option(CommandWords& w);
void fancy_option(CommandWords& w);
void tholder_option(CommandWords& w);
void empty_clip_list(int index);
void reset_fancy_settings();   // the defaults; the count of notes stays

// The decorations, at the places the writers name; each is silent when off.
void write_clip_list(FILE* file, int index);
void write_background(FILE* file);
void write_tholder_fills(FILE* file);
void write_tholder_outlines(FILE* file);

// The picture's conversion to page points (toPS) and what the background reads.
struct PsPageMap {
    double scale, xoff, yoff;             // psScale, psXoff, psYoff
    double cofm_x, cofm_y, linkrad;       // QV_xcofm, QV_ycofm, QV_linkrad
    double hires[4];                      // bbox_llx bbox_lly bbox_urx bbox_ury
};
// Grows box (llx lly urx ury, points) over every mark the decorations paint, so
// that the header's box encloses them.
void ps_decorations_extent(double box[4], const PsPageMap& map);

// Grows box over a closed polygon of n page points (x y pairs) stroked with
// the given half width, mitred joins included.
void ps_grow_by_stroke(double box[4], const double* xy, int n, double half_width);
