// The control panel's objects as data: the list of every slider, button,
// label, tab and radio button, their records and constructors, the colour
// scheme, slider values and positions, and the switch of the current page.
// Drawing and input build on these records; nothing here needs a window.
#pragma once
#include <cstdint>

#include "knot/colour.h"

constexpr int PANEL_NUMBERS = 32;  // page n has the mask 1 << n; 31 is the hidden page
constexpr uint32_t HIDDEN_PANEL_MASK = 1u << 31;

enum PanelObjectKind { PANEL_SLIDER = 0, PANEL_BUTTON = 1, PANEL_RADIO = 2 };

// A rectangle in panel units (the panel is 160 units wide, y up).
struct PanelBox {
    double x, y, width, height;
};

struct Slider;
struct Button;
struct RadioButton;

struct PanelObject {
    PanelObject* prev;          // creation order
    PanelObject* next;
    PanelObject* next_visible;  // the visible list, rebuilt by every page switch
    int32_t kind;               // PanelObjectKind
    uint32_t panel_mask;        // the pages that show it
    int32_t subpanel_mask;      // the subpages that show it; -1 every one
    int32_t enabled;            // 0: drawn in the ghost colour, presses ignored
    int32_t hidden;             // 1: not drawn, still hit
    int32_t needs_redraw;       // a button lays out its labels again when set
    double x0, x1, y0, y1;      // hit when x0 < x < x1 and y0 < y < y1
    union {
        Slider* slider;
        Button* button;
        RadioButton* radio;
        void* any;
    } widget;
};

// Slider style bits.
enum : int32_t {
    SLIDER_LOG = 0x1,
    SLIDER_LINEAR = 0x2,
    SLIDER_POWER = 0x4,
    SLIDER_HORIZONTAL = 0x80,  // the third geometry argument is the height
    SLIDER_WHEEL = 0x100,      // a ribbed wheel filling the track, turned without limits
    SLIDER_NARROW_LABEL = 0x800,
};
constexpr int SLIDER_LABEL_SIZE = 32;
constexpr double SLIDER_LABEL_WIDTH = 23.0;
constexpr double SLIDER_NARROW_LABEL_WIDTH = 10.2;
constexpr double SLIDER_VALUE_WIDTH = 20.0;
constexpr double WHEEL_DEGREES_PER_TRACK = 102.2;  // wheel turn for a drag along the track

using SliderCallback = void (*)();
using ButtonCallback = void (*)(int code);
using RadioCallback = void (*)(int old_value, int* value);

struct Slider {
    PanelBox outer_box, track_box, value_box, label_box;
    double position;     // thumb fraction along the track; outside 0..1 for values out of range
    double wheel_ref;    // subtracted before the wheel angle is taken
    double wheel_angle;  // degrees
    double thumb_start_x, thumb_end_x, thumb_start_y, thumb_end_y;  // thumb corner at 0 and at 1
    double thumb_x, thumb_y;
    double thumb_height, thumb_width;
    int32_t flags;
    double power;
    double min, max;
    double log_min, log_max;    // cached by update_slider
    double root_min, root_max;  // likewise
    double* value;              // for an int slider a private double
    int32_t* int_value;         // null for double sliders
    int32_t is_int;             // created without a double
    double default_value;
    int32_t default_int;
    SliderCallback callback;    // after every change of the value
    PackedColour thumb_colour;
    int32_t memory;             // bytes, for the panel listing
    int32_t* enabled;           // the object's enabled field
    char label[SLIDER_LABEL_SIZE];
};

struct Button {
    PanelBox box;
    PanelBox inner_box;  // x + 0.1 w, y + 0.2 h, 0.8 w wide, 0.6 h high
    double on_label_x, on_label_y, off_label_x, off_label_y;  // laid out by the drawing
    int32_t on_font_size, off_font_size;
    PackedColour on_colour, off_colour;  // fill when the state is non-zero / zero
    PackedColour press_colour;
    PackedColour on_label_colour, off_label_colour;
    char* on_label;  // owned; the two may share one buffer
    char* off_label;
    int32_t on_label_capacity, off_label_capacity;  // bytes of each buffer
    int32_t* state;        // push buttons share one word
    int32_t pressed;       // the pointer is down on it and inside it
    int32_t* needs_redraw; // the object's needs_redraw field
    int32_t is_label;      // no fill, never hit, text at the box's left
    ButtonCallback callback;
    int32_t code;          // the callback's argument; a tab's panel mask
    int32_t is_tab;
    int32_t memory;
    int32_t* enabled;
};

struct RadioButton {
    PanelBox box;
    int32_t count;
    int32_t style;  // 0 diamonds, one choice; 1 squares, check boxes; 2 and more: no markers
    double fill_size;      // half-size of a filled marker: 0.4 g
    double marker_size;    // half-size of the outline and the hit area: 0.45 g
    double marker_column;  // g
    double label_width;    // box width - g
    double item_height;    // g = box height / count
    double text_height;    // g
    int32_t* value;        // bit i set: item i chosen; private when none was given
    int32_t memory;
    int32_t* enabled;
    RadioCallback callback;
    char** labels;  // item 0, the top one, first
};

struct PanelObjectList {
    PanelObject* head;
    PanelObject* tail;
};

extern PanelObjectList panel_objects;  // every object, creation order
extern PanelObject* visible_objects;   // head of the visible list
extern uint32_t current_panel;         // 0 before the first switch
extern int32_t current_subpanel;
extern int32_t last_subpanel[PANEL_NUMBERS];
extern int panel_exists;               // the panel window is open
extern double slider_power;            // the exponent the next power slider takes

// Page callbacks; any may be null.
using PanelPredrawCallback = void (*)(uint32_t panel_mask);
using PanelPageCallback = void (*)(uint32_t panel_mask, int32_t subpanel_mask);
extern PanelPredrawCallback panel_predraw_callback;
extern PanelPageCallback panel_enter_callback;
extern PanelPageCallback panel_leave_callback;
extern PanelPageCallback panel_subpanel_callback;
void set_panel_predraw_callback(PanelPredrawCallback f);
void set_panel_enter_callback(PanelPageCallback f);
void set_panel_leave_callback(PanelPageCallback f);
void set_subpanel_callback(PanelPageCallback f);

// ---- the colour scheme ----

struct PanelColours {
    PackedColour svalue;    // slider value text
    PackedColour sbox;      // slider outlines
    PackedColour sbutton;   // slider thumbs
    PackedColour label;     // labels, slider labels, radio item texts
    PackedColour rbfill;    // chosen radio markers
    PackedColour rbborder;  // radio marker outlines
    PackedColour press;     // a button while pressed
    PackedColour high;      // button fill, state non-zero
    PackedColour low;       // button fill, state zero
    PackedColour highlab;   // button text, state non-zero
    PackedColour lowlab;    // button text, state zero
    PackedColour ghost;     // a disabled object
    PackedColour bgcolour;  // background, labels and tabs
    PackedColour button;    // what page builders give their buttons; not one of the thirteen
};
extern PanelColours panel_colours;

// The thirteen colours of the scheme, in the order they are written out.
constexpr int PANEL_SCHEME_SIZE = 13;
struct PanelColourName {
    const char* name;
    PackedColour PanelColours::*colour;
};
extern const PanelColourName panel_scheme_colours[PANEL_SCHEME_SIZE];

constexpr PackedColour panel_rgba(unsigned red, unsigned green, unsigned blue, unsigned alpha = 255)
{
    return red | green << 8 | blue << 16 | alpha << 24;
}
// The colours a panel shows before any scheme is set.
PanelColours default_panel_colours();
// Red, green and blue of the thirteen replaced by 255 minus themselves; alpha kept.
void invert_panel_colours();
// Gives every button and slider the scheme's colours again.
void recolour_panel_objects();

// ---- constructors ----
// Each appends its object at the end of the list and returns it, or null
// after a message; none shows it before the next page switch.

PanelObject* make_slider(int flags, double* value, int* int_value, const char* label,
                         SliderCallback callback, uint32_t panel_mask, double x, double y,
                         double height, double width, double min, double max);
PanelObject* make_subpanel_slider(int flags, double* value, int* int_value, const char* label,
                                  SliderCallback callback, uint32_t panel_mask, double x, double y,
                                  double height, double width, double min, double max,
                                  int32_t subpanel_mask);
// With a state variable a toggle; without, a push button with one label.
PanelObject* make_button(int* state, ButtonCallback callback, int code, const char* on_label,
                         const char* off_label, PackedColour colour, double x, double y,
                         double width, double height, PackedColour off_colour,
                         uint32_t panel_mask);
PanelObject* make_subpanel_button(int* state, ButtonCallback callback, int code,
                                  const char* on_label, const char* off_label, PackedColour colour,
                                  double x, double y, double width, double height,
                                  PackedColour off_colour, uint32_t panel_mask,
                                  int32_t subpanel_mask);
PanelObject* make_label(const char* text, uint32_t panel_mask, double x, double y, double width,
                        double height);
PanelObject* make_subpanel_label(const char* text, uint32_t panel_mask, int32_t subpanel_mask,
                                 double x, double y, double width, double height);
// On every subpanel of its pages.
PanelObject* make_tab_button(int* state, ButtonCallback callback, int code, const char* on_label,
                             const char* off_label, PackedColour label_colour, double x, double y,
                             double width, double height, uint32_t panel_mask);
PanelObject* make_subpanel_tab_button(int* state, ButtonCallback callback, int code,
                                      const char* on_label, const char* off_label,
                                      PackedColour label_colour, double x, double y,
                                      double width, double height, uint32_t panel_mask,
                                      int32_t subpanel_mask);
// labels: the items separated by "|", blanks kept (" mat| auto| fancy").
PanelObject* make_radio_button(int style, int* value, const char* labels, uint32_t panel_mask,
                               double x, double y, double width, double height);
PanelObject* make_subpanel_radio_button(int style, int* value, const char* labels,
                                        RadioCallback callback, uint32_t panel_mask,
                                        int32_t subpanel_mask, double x, double y, double width,
                                        double height);

// ---- buttons and radio buttons ----

// Both labels become the text; a buffer too small for it is replaced, so
// relabelling never writes past a label.
void set_button_label(PanelObject* object, const char* text);
// What the release of a pressed button does: flip its state, then its callback.
void activate_button(PanelObject* object);
void mark_buttons_for_redraw();

// The item whose row holds panel height y, 0 (the top) to count - 1.
int radio_item_at(const RadioButton& radio, double y);
void radio_marker_centre(const RadioButton& radio, int item, double* x, double* y);
// Within the item's marker: a circle for style 0, a square for style 1;
// other styles take any point.
bool radio_marker_hit(const RadioButton& radio, int item, double x, double y);

// ---- sliders ----

// Thumb from value: the scale's cached ends, the position and the thumb.
void update_slider(Slider& slider);
// Every slider from its variable, and the panel redrawn; nothing while the
// panel window is not open.
void refresh_sliders();
// One motion of a drag to panel x, y from the drag's last point, which
// becomes x, y: position, value (an int rounded, halves away from zero),
// the callback, a redraw. A wheel turns on past its ends; the rest stop at them.
void drag_slider(Slider& slider, double x, double y, double* last_x, double* last_y);

// ---- pages ----

// Number 0 to 30 of a mask's single bit; 31 for anything else.
int bit_index(uint32_t mask);
// Makes the pair current (leave, enter and subpanel callbacks when it
// changes), remembers the subpanel for the panel and rebuilds the visible list.
void select_panel_subpanel(uint32_t panel_mask, int32_t subpanel_mask);
// Every panel back on subpanel 1, the tangle pages on 8: where the panel
// window's opening starts them.
void init_last_subpanel();
// The panel on the subpanel it last showed.
void select_panel(uint32_t panel_mask);
