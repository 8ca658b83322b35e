// The control panel's object list, its buttons, labels, tabs and radio
// buttons, the colour scheme and the switch of the current page.
#include "ui/panel_objects.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/messages.h"
#include "runtime/window_table.h"
#include "ui/panel_names.h"

// Keeps the panel's objects in one list, makes the buttons, labels, tabs, radio buttons and
// sliders in it, and switches pages. A maker allocates its widget, has new_panel_object append an
// object for it, and points the widget back at that object's flags. select_panel_subpanel runs the
// page callbacks and then threads visible_objects through the same objects, so an object made
// later on a shown page appears only after another selection. Sliders go from value to thumb in
// update_slider and back in drag_slider, which relies on limits the former has computed.
PanelObjectList panel_objects = {nullptr, nullptr};
PanelObject* visible_objects = nullptr;
uint32_t current_panel = 0;
// A mask like the page's, but signed, so that -1 has every bit set and matches any subpanel.
int32_t current_subpanel = 0;
// Indexed by bit_index, which returns 31 for a mask that is not a single page, so slot 31 must
// exist. Until init_last_subpanel runs the entries are 0, a mask that matches no object.
int32_t last_subpanel[PANEL_NUMBERS];
int panel_exists = 0;
// Copied into each slider as it is made; a later change does not reach existing sliders.
double slider_power = 2.0;

PanelPredrawCallback panel_predraw_callback = nullptr;
PanelPageCallback panel_enter_callback = nullptr;
PanelPageCallback panel_leave_callback = nullptr;
PanelPageCallback panel_subpanel_callback = nullptr;

// What every push button points at; flipped by each press, read by no one.
static int32_t push_button_state = 0;

void set_panel_predraw_callback(PanelPredrawCallback f)
{
    panel_predraw_callback = f;
}

void set_panel_enter_callback(PanelPageCallback f)
{
    panel_enter_callback = f;
}

void set_panel_leave_callback(PanelPageCallback f)
{
    panel_leave_callback = f;
}

void set_subpanel_callback(PanelPageCallback f)
{
    panel_subpanel_callback = f;
}

// ---- the colour scheme ----

PanelColours default_panel_colours()
{
    PanelColours c;
    c.svalue = panel_rgba(0xee, 0x88, 0x00);
    c.sbox = panel_rgba(0xcc, 0x33, 0x00);
    c.sbutton = panel_rgba(0x00, 0x77, 0xbb);
    c.label = panel_rgba(0xff, 0x99, 0x00);
    c.rbfill = panel_rgba(0xff, 0x99, 0x00);
    c.rbborder = panel_rgba(0xcc, 0x33, 0x00);
    c.press = panel_rgba(0xb0, 0xb0, 0xb0);
    c.high = panel_rgba(0, 0, 0, 0);
    c.low = panel_rgba(0, 0, 0, 0);
    c.highlab = panel_rgba(0, 0, 0, 0);
    c.lowlab = panel_rgba(0x00, 0x00, 0x00);
    c.ghost = panel_rgba(0x77, 0x77, 0x77, 0x88);
    c.bgcolour = panel_rgba(0x00, 0x00, 0x33);
    c.button = panel_rgba(0x99, 0x88, 0x77);
    return c;
}

PanelColours panel_colours = default_panel_colours();

// clang-format off
const PanelColourName panel_scheme_colours[PANEL_SCHEME_SIZE] = {
    {"svalue",   &PanelColours::svalue},
    {"sbox",     &PanelColours::sbox},
    {"sbutton",  &PanelColours::sbutton},
    {"label",    &PanelColours::label},
    {"rbfill",   &PanelColours::rbfill},
    {"rbborder", &PanelColours::rbborder},
    {"press",    &PanelColours::press},
    {"high",     &PanelColours::high},
    {"low",      &PanelColours::low},
    {"highlab",  &PanelColours::highlab},
    {"lowlab",   &PanelColours::lowlab},
    {"ghost",    &PanelColours::ghost},
    {"bgcolour", &PanelColours::bgcolour},
};
// clang-format on

void invert_panel_colours()
{
    // Only the colours listed in the table are inverted; button is not among them. Objects hold
    // copies, so they keep their old colours until recolour_panel_objects runs.
    for (const PanelColourName& row : panel_scheme_colours) {
        PackedColour& c = panel_colours.*row.colour;
        // The top byte is left alone, and a second call restores the first colours. Label's ff,
        // 99, 00 becomes 00, 66, ff.
        c ^= 0x00ffffffu;  // 255 - x for each of red, green and blue
    }
}

void recolour_panel_objects()
{
    // Radio buttons are passed over, as their maker copies no colours into them.
    for (PanelObject* o = panel_objects.head; o; o = o->next) {
        if (o->kind == PANEL_SLIDER) {
            o->widget.slider->thumb_colour = panel_colours.sbutton;
        } else if (o->kind == PANEL_BUTTON) {
            Button& b = *o->widget.button;
            // Replaces the colours given when the button was made, for labels and tabs as well.
            b.on_colour = panel_colours.high;
            b.off_colour = panel_colours.low;
            b.press_colour = panel_colours.press;
            if (b.is_label || b.is_tab) {
                b.on_label_colour = b.off_label_colour = panel_colours.label;
            } else {
                b.on_label_colour = panel_colours.highlab;
                b.off_label_colour = panel_colours.lowlab;
            }
        }
    }
}

// ---- the list ----

static void panel_allocation_failed(const char* what)
{
    fprintf(stderr, " *** Control Panel: %s\n", what);
}

static PanelObject* new_panel_object(int kind, void* widget, uint32_t panel_mask, int32_t subpanel_mask)
{
    // Zeroed memory leaves both links null. On failure the widget still belongs to the caller,
    // which must free it.
    auto* o = static_cast<PanelObject*>(calloc(1, sizeof(PanelObject)));
    if (!o) {
        panel_allocation_failed("Can't allocate memory for object.");
        return nullptr;
    }
    o->kind = kind;
    o->widget.any = widget;
    o->panel_mask = panel_mask;
    o->subpanel_mask = subpanel_mask;
    o->enabled = 1;
    o->needs_redraw = 1;
    // Appended at the tail, so the list keeps the order of creation, and the visible list built
    // from it does too.
    o->prev = panel_objects.tail;
    if (panel_objects.tail)
        panel_objects.tail->next = o;
    else
        panel_objects.head = o;
    panel_objects.tail = o;
    return o;
}

static void set_hit_box(PanelObject* o, double x, double y, double width, double height)
{
    // Stored as two corners, unlike the widget's box, which holds a corner and a size.
    o->x0 = x;
    o->x1 = x + width;
    o->y0 = y;
    o->y1 = y + height;
}

// ---- buttons ----

// A copy with 3 spare bytes, its capacity in *capacity; null when memory is out.
static char* copy_label(const char* text, int32_t* capacity)
{
    if (!text)
        text = "";
    size_t length = strlen(text);
    auto* copy = static_cast<char*>(malloc(length + 4));
    if (!copy)
        return nullptr;
    memcpy(copy, text, length + 1);
    *capacity = (int32_t)(length + 4);
    return copy;
}

static void count_button_memory(Button& b)
{
    b.memory = (int32_t)(sizeof(Button) + strlen(b.on_label) + strlen(b.off_label));
}

PanelObject* make_subpanel_button(int* state, ButtonCallback callback, int code,
                                  const char* on_label, const char* off_label, PackedColour colour,
                                  double x, double y, double width, double height,
                                  PackedColour off_colour, uint32_t panel_mask,
                                  int32_t subpanel_mask)
{
    auto* b = static_cast<Button*>(calloc(1, sizeof(Button)));
    if (!b) {
        panel_allocation_failed("Can't allocate memory for button object.");
        return nullptr;
    }
    // With a state the two labels are separate copies. Without one, both pointers share a single
    // copy, and off_label and off_colour are ignored. Code that frees the labels must therefore
    // compare the pointers first.
    if (state) {
        b->state = state;
        b->on_colour = colour;
        b->off_colour = off_colour;
        b->on_label = copy_label(on_label, &b->on_label_capacity);
        b->off_label = copy_label(off_label, &b->off_label_capacity);
    } else {
        b->state = &push_button_state;
        b->on_colour = b->off_colour = colour;
        b->on_label = b->off_label = copy_label(on_label, &b->on_label_capacity);
        b->off_label_capacity = b->on_label_capacity;
    }
    // One copy may have failed and the other not; freeing null is harmless, and the comparison
    // keeps a shared copy from being freed twice.
    if (!b->on_label || !b->off_label) {
        if (b->off_label != b->on_label)
            free(b->off_label);
        free(b->on_label);
        free(b);
        panel_allocation_failed("Can't allocate memory for button object.");
        return nullptr;
    }
    b->box = {x, y, width, height};
    // Margins of a tenth of the width at each side and a fifth of the height above and below: a 40
    // by 10 button at (0, 0) gets 32 by 6 at (4, 2).
    b->inner_box = {x + 0.1 * width, y + 0.2 * height, 0.8 * width, 0.6 * height};
    b->press_colour = panel_colours.press;
    b->on_label_colour = b->off_label_colour = panel_colours.lowlab;
    b->callback = callback;
    b->code = code;
    count_button_memory(*b);
    PanelObject* o = new_panel_object(PANEL_BUTTON, b, panel_mask, subpanel_mask);
    if (!o) {
        if (b->off_label != b->on_label)
            free(b->off_label);
        free(b->on_label);
        free(b);
        return nullptr;
    }
    // These point into the object, so the object has to live as long as the button.
    b->needs_redraw = &o->needs_redraw;
    b->enabled = &o->enabled;
    set_hit_box(o, x, y, width, height);
    return o;
}

PanelObject* make_button(int* state, ButtonCallback callback, int code, const char* on_label,
                         const char* off_label, PackedColour colour, double x, double y,
                         double width, double height, PackedColour off_colour,
                         uint32_t panel_mask)
{
    // Mask 1 puts the button on the first subpanel, the one init_last_subpanel gives to all pages
    // but TSOLVE.
    return make_subpanel_button(state, callback, code, on_label, off_label, colour, x, y, width,
                                height, off_colour, panel_mask, 1);
}

PanelObject* make_subpanel_label(const char* text, uint32_t panel_mask, int32_t subpanel_mask,
                                 double x, double y, double width, double height)
{
    PackedColour bg = panel_colours.bgcolour;
    // A label is a button with no state and no callback, painted in the background colour so that
    // only its text stands out.
    PanelObject* o = make_subpanel_button(nullptr, nullptr, 0, text, text, bg, x, y, width, height,
                                          bg, panel_mask, subpanel_mask);
    if (!o)
        return nullptr;
    Button& b = *o->widget.button;
    b.press_colour = bg;
    b.on_label_colour = b.off_label_colour = panel_colours.label;
    b.is_label = 1;
    o->x1 = o->x0 - 1;  // an empty hit box: a label is never hit
    o->y1 = o->y0 - 1;
    return o;
}

PanelObject* make_label(const char* text, uint32_t panel_mask, double x, double y, double width,
                        double height)
{
    return make_subpanel_label(text, panel_mask, 1, x, y, width, height);
}

PanelObject* make_subpanel_tab_button(int* state, ButtonCallback callback, int code,
                                      const char* on_label, const char* off_label,
                                      PackedColour label_colour, double x, double y,
                                      double width, double height, uint32_t panel_mask,
                                      int32_t subpanel_mask)
{
    // The two zero colours are placeholders, replaced below by the background colour.
    PanelObject* o = make_subpanel_button(state, callback, code, on_label, off_label, 0, x, y,
                                          width, height, 0, panel_mask, subpanel_mask);
    if (!o)
        return nullptr;
    Button& b = *o->widget.button;
    b.is_tab = 1;
    b.on_colour = b.off_colour = panel_colours.bgcolour;
    b.on_label_colour = b.off_label_colour = label_colour;
    return o;
}

PanelObject* make_tab_button(int* state, ButtonCallback callback, int code, const char* on_label,
                             const char* off_label, PackedColour label_colour, double x, double y,
                             double width, double height, uint32_t panel_mask)
{
    // Mask -1 keeps a tab in place on every subpanel of its pages.
    return make_subpanel_tab_button(state, callback, code, on_label, off_label, label_colour, x,
                                    y, width, height, panel_mask, -1);
}

// After this both label pointers share one buffer, whatever the button began with. text must not
// point into the button's own labels, because they may be freed or overwritten before the copy is
// made.
void set_button_label(PanelObject* object, const char* text)
{
    if (!object || object->kind != PANEL_BUTTON)
        return;
    if (!text)
        text = "";
    object->needs_redraw = 1;
    Button& b = *object->widget.button;
    size_t length = strlen(text);
    // "back" was copied with capacity 8, so 7 characters still fit; 8 need 9 bytes and get a new
    // buffer of 13.
    if ((size_t)b.off_label_capacity < length + 1) {
        // Room for a few more, so that a label that grows by a character or
        // two at each change is not reallocated every time.
        auto* fresh = static_cast<char*>(malloc(length + 5));
        // The old label is still whole at this point, since nothing is freed before the new buffer
        // exists.
        if (!fresh) {
            panel_allocation_failed("Can't allocate memory for button object.");
            return;
        }
        if (b.on_label != b.off_label)
            free(b.on_label);
        free(b.off_label);
        b.off_label = fresh;
        b.off_label_capacity = (int32_t)(length + 5);
    } else if (b.on_label != b.off_label) {
        // The text fits into off_label, so a separate on_label is no longer needed.
        free(b.on_label);
    }
    memcpy(b.off_label, text, length + 1);
    b.on_label = b.off_label;
    b.on_label_capacity = b.off_label_capacity;
    count_button_memory(b);
}

void activate_button(PanelObject* object)
{
    if (!object || object->kind != PANEL_BUTTON)
        return;
    // The state must be 0 or 1 for the flip to alternate. It comes before the callback, so the
    // callback already sees the new value.
    Button& b = *object->widget.button;
    *b.state = 1 - *b.state;
    if (b.callback)
        b.callback(b.code);
}

void mark_buttons_for_redraw()
{
    for (PanelObject* o = panel_objects.head; o; o = o->next)
        if (o->kind == PANEL_BUTTON)
            o->needs_redraw = 1;
}

// ---- radio buttons ----

PanelObject* make_subpanel_radio_button(int style, int* value, const char* labels,
                                        RadioCallback callback, uint32_t panel_mask,
                                        int32_t subpanel_mask, double x, double y, double width,
                                        double height)
{
    if (!labels)
        labels = "";
    size_t length = strlen(labels);
    // One more than the number of bars, so empty labels still give one item and the divisions by
    // count are defined.
    int count = 1;
    for (const char* p = labels; *p; ++p)
        count += *p == '|';
    // One block: the record, the item pointers, a private value when none
    // was given (kept before the text, where an int is aligned), the text.
    size_t own_value = value ? 0 : sizeof(int32_t);
    size_t bytes = sizeof(RadioButton) + count * sizeof(char*) + own_value + length + 1;
    auto* block = static_cast<char*>(calloc(1, bytes));
    if (!block) {
        panel_allocation_failed("Can't allocate memory for radio button object.");
        return nullptr;
    }
    auto* r = reinterpret_cast<RadioButton*>(block);
    // The pointers can follow the record directly, because the record holds pointers itself and
    // its size keeps them aligned. One free of the block releases everything.
    r->labels = reinterpret_cast<char**>(block + sizeof(RadioButton));
    char* after_labels = block + sizeof(RadioButton) + count * sizeof(char*);
    char* text = after_labels + own_value;
    memcpy(text, labels, length + 1);
    int item = 0;
    r->labels[item++] = text;
    // Cuts the text in place. The loop moves past each zero it writes before testing again, so it
    // ends at the real end of the text.
    for (char* p = text; *p; ++p)
        if (*p == '|') {
            *p = '\0';
            r->labels[item++] = p + 1;
        }
    if (!value)
        value = reinterpret_cast<int*>(after_labels);  // zeroed by calloc
    r->value = value;
    r->count = count;
    r->style = style;
    r->box = {x, y, width, height};
    // Marker and text sizes all derive from the row height: 27.428 over four items gives rows of
    // 6.857 and a marker reach of 0.45 times that, about 3.09.
    double g = height / count;
    r->item_height = g;
    r->text_height = g;
    r->marker_column = g;
    r->label_width = width - g;
    r->fill_size = 0.4 * g;
    r->marker_size = 0.45 * g;
    r->callback = callback;
    r->memory = (int32_t)bytes;
    PanelObject* o = new_panel_object(PANEL_RADIO, r, panel_mask, subpanel_mask);
    if (!o) {
        free(block);
        return nullptr;
    }
    r->enabled = &o->enabled;
    set_hit_box(o, x, y, width, height);
    return o;
}

PanelObject* make_radio_button(int style, int* value, const char* labels, uint32_t panel_mask,
                               double x, double y, double width, double height)
{
    return make_subpanel_radio_button(style, value, labels, nullptr, panel_mask, 1, x, y, width,
                                      height);
}

int radio_item_at(const RadioButton& radio, double y)
{
    // Rows are counted upwards from the bottom while item 0 is at the top, hence the reversal.
    // With the box at 85.629 and four rows of 6.857, y = 100 is row 2 and so item 1. A y outside
    // the box goes to the nearest end item.
    double rows = std::trunc((y - radio.box.y) / radio.item_height);
    int e = rows < 0 ? 0 : rows > radio.count - 1 ? radio.count - 1 : (int)rows;
    return radio.count - 1 - e;
}

void radio_marker_centre(const RadioButton& radio, int item, double* x, double* y)
{
    // The marker column is as wide as a row is high. Item 0 of four sits 3.5 rows above the bottom
    // edge, item 3 half a row above it.
    double g = radio.item_height;
    *x = radio.box.x + g / 2;
    *y = radio.box.y + (radio.count - 1 - item + 0.5) * g;
}

bool radio_marker_hit(const RadioButton& radio, int item, double x, double y)
{
    double cx, cy;
    radio_marker_centre(radio, item, &cx, &cy);
    // Style 0 tests a disc of this radius and style 1 a square reaching this far each way, edges
    // included; for other styles any point counts.
    double m = radio.marker_size;
    if (radio.style == 0)
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= m * m;
    if (radio.style == 1)
        return std::fabs(x - cx) <= m && std::fabs(y - cy) <= m;
    return true;
}

// ---- sliders ----

PanelObject* make_subpanel_slider(int flags, double* value, int* int_value, const char* label,
                                  SliderCallback callback, uint32_t panel_mask, double x, double y,
                                  double height, double width, double min, double max,
                                  int32_t subpanel_mask)
{
    if (!value && !int_value) {
        print_error("!Error: Can't have both data and int_data NULL!");
        return nullptr;
    }
    // An int slider's double lives in the same block as its record.
    size_t bytes = sizeof(Slider) + (value ? 0 : sizeof(double));
    auto* block = static_cast<char*>(calloc(1, bytes));
    if (!block) {
        panel_allocation_failed("Can't allocate memory for slider object.");
        return nullptr;
    }
    auto* s = reinterpret_cast<Slider*>(block);
    // A slider without the horizontal flag has its two sizes exchanged; the layout below is the
    // same for both kinds.
    if (!(flags & SLIDER_HORIZONTAL))
        std::swap(height, width);
    double h = height, w = width;
    double label_width = flags & SLIDER_NARROW_LABEL ? SLIDER_NARROW_LABEL_WIDTH : SLIDER_LABEL_WIDTH;
    // The 4 is a gap of 1 at each end and 1 on either side of the value box.
    double track = w - 4 - SLIDER_VALUE_WIDTH - label_width;
    s->outer_box = {x, y, w, h};
    s->track_box = {x + 1, y + 1, track, h - 2};
    s->value_box = {x + 2 + track, y + 1, SLIDER_VALUE_WIDTH, h - 2};
    s->label_box = {x + 3 + track + SLIDER_VALUE_WIDTH, y + 1, label_width, h - 2};
    // The thumb is a square as high as the track: 8 for a slider of height 10.
    s->thumb_height = s->thumb_width = h - 2;
    s->thumb_start_x = x + 1;
    s->thumb_start_y = y + 1;
    // The last place for the thumb's left edge, one thumb width short of the track's end, so that
    // at position 1 the thumb still lies on the track.
    s->thumb_end_x = x + 1 + track - (h - 2);
    s->thumb_end_y = y + 1;
    s->thumb_x = s->thumb_start_x;
    s->thumb_y = s->thumb_start_y;

    s->flags = flags;
    s->power = slider_power;
    s->min = min;
    s->max = max;
    s->int_value = int_value;
    if (int_value)
        s->default_int = *int_value;
    // Given only an integer, the slider works on the double behind its record and keeps the two in
    // step. Given both, the integer merely supplies the starting value and is_int stays 0, so
    // drags write the double alone.
    if (!value) {
        value = reinterpret_cast<double*>(block + sizeof(Slider));
        s->is_int = 1;
        *value = *int_value;
    } else if (int_value) {
        *value = *int_value;
    }
    s->value = value;
    // Taken after the starting value is settled, so it matches an integer source too.
    s->default_value = *value;
    s->callback = callback;
    s->thumb_colour = panel_colours.sbutton;
    s->memory = (int32_t)bytes;
    // A label too long for the record is cut short, still with its closing zero.
    snprintf(s->label, sizeof s->label, "%s", label ? label : "");

    PanelObject* o = new_panel_object(PANEL_SLIDER, s, panel_mask, subpanel_mask);
    if (!o) {
        free(block);
        return nullptr;
    }
    s->enabled = &o->enabled;
    set_hit_box(o, x, y, w, h);
    // Places the thumb and also computes the log or root limits, without which drag_slider could
    // not turn a position into a value.
    update_slider(*s);
    return o;
}

PanelObject* make_slider(int flags, double* value, int* int_value, const char* label,
                         SliderCallback callback, uint32_t panel_mask, double x, double y,
                         double height, double width, double min, double max)
{
    return make_subpanel_slider(flags, value, int_value, label, callback, panel_mask, x, y, height,
                                width, min, max, 1);
}

enum class Scale { none, log, linear, power };

// One choice for both directions, so a slider with several scale bits maps
// the same way to and from its value.
static Scale slider_scale(const Slider& s)
{
    if (s.flags & SLIDER_LOG)
        return Scale::log;
    if (s.flags & SLIDER_LINEAR)
        return Scale::linear;
    if (s.flags & SLIDER_POWER)
        return Scale::power;
    return Scale::none;
}

static void place_thumb(Slider& s, double t)
{
    // t is the fraction of the thumb's travel. It is not clamped here, so a wheel slider's thumb
    // can go beyond the track.
    s.position = t;
    s.thumb_x = s.thumb_start_x + t * (s.thumb_end_x - s.thumb_start_x);
}

void update_slider(Slider& s)
{
    // The integer is the master copy, as commands and callbacks may have changed it since the last
    // drag.
    if (s.is_int)
        *s.value = *s.int_value;
    // Starting from the present position leaves the thumb in place on a slider without a scale.
    double v = *s.value, t = s.position;
    switch (slider_scale(s)) {
    // For limits 0.2 and 10, a value of 1 gives 1.609 / 3.912, about 0.41.
    case Scale::log:
        s.log_min = std::log(s.min);
        s.log_max = std::log(s.max);
        t = (std::log(v) - s.log_min) / (s.log_max - s.log_min);
        break;
    case Scale::linear:
        t = (v - s.min) / (s.max - s.min);
        break;
    // With power 2 and limits 0 and 100, a value of 25 gives 5 / 10, the middle of the track.
    case Scale::power:
        s.root_min = std::pow(s.min, 1 / s.power);
        s.root_max = std::pow(s.max, 1 / s.power);
        t = (std::pow(v, 1 / s.power) - s.root_min) / (s.root_max - s.root_min);
        break;
    case Scale::none:
        break;
    }
    // A value the scale cannot map (a log or root of a negative, an empty
    // range) keeps the thumb at the track's start; the value stays.
    if (!std::isfinite(t))
        t = 0;
    place_thumb(s, t);
    s.thumb_y = s.thumb_start_y + t * (s.thumb_end_y - s.thumb_start_y);
}

void refresh_sliders()
{
    if (!panel_exists)
        return;
    // Hidden pages are included, so their sliders are already right when the page is next
    // selected.
    for (PanelObject* o = panel_objects.head; o; o = o->next)
        if (o->kind == PANEL_SLIDER)
            update_slider(*o->widget.slider);
    post_window_redisplay(PANEL_WINDOW);
}

// Nearest integer, halves away from zero, within int's range.
static int round_to_int(double v)
{
    // NaN fails every comparison and ends up as INT_MIN. The limits are tested before rounding
    // because lround has no defined result for a value its type cannot hold.
    if (!(v > INT_MIN))  // also NaN
        return v > 0 ? INT_MAX : INT_MIN;
    if (v >= INT_MAX)
        return INT_MAX;
    return (int)std::lround(v);
}

void drag_slider(Slider& s, double x, double y, double* last_x, double* last_y)
{
    double travel = s.thumb_end_x - s.thumb_start_x;
    // Works from the pointer's movement since the last call, so pressing the thumb off its centre
    // does not make it jump. With a travel of 50, a thumb 10 along and a move of 5, t is 0.3.
    // Without any travel the position is kept.
    double t = travel != 0 ? (x - *last_x + s.thumb_x - s.thumb_start_x) / travel : s.position;
    // A wheel slider may pass its limits: with a linear range of 3 to 12, t = 1.2 gives 13.8,
    // stored as 14 in an integer. Callbacks that need a bound must apply it themselves.
    if (s.flags & SLIDER_WHEEL)
        s.wheel_angle = (t - s.wheel_ref) * WHEEL_DEGREES_PER_TRACK;
    else
        t = std::clamp(t, 0.0, 1.0);
    place_thumb(s, t);

    double v = *s.value;
    switch (slider_scale(s)) {
    // The inverse of update_slider's mapping, using the limits it last computed; new limits in the
    // record take effect only after another update_slider.
    case Scale::log: v = std::exp(t * (s.log_max - s.log_min) + s.log_min); break;
    case Scale::power: v = std::pow(t * (s.root_max - s.root_min) + s.root_min, s.power); break;
    case Scale::linear: v = t * (s.max - s.min) + s.min; break;
    case Scale::none: break;
    }
    *s.value = v;
    // The value snaps to a whole number but the thumb keeps its exact place, so that many small
    // moves add up instead of being rounded away one by one.
    if (s.is_int) {
        *s.int_value = round_to_int(v);
        *s.value = *s.int_value;
    }
    *last_x = x;
    *last_y = y;
    // Called once the values and the last pointer position are stored, so the callback can read
    // them or refresh the sliders.
    if (s.callback)
        s.callback();
    post_window_redisplay(PANEL_WINDOW);
}

// ---- pages ----

int bit_index(uint32_t mask)
{
    for (int n = 0; n < 31; ++n)
        if (mask == 1u << n)
            return n;
    return 31;
}

void select_panel_subpanel(uint32_t panel_mask, int32_t subpanel_mask)
{
    // Selecting the same page and subpanel again skips the callbacks but still rebuilds the
    // visible list below, which brings in objects made since.
    if (panel_mask != current_panel || subpanel_mask != current_subpanel) {
        // The current masks are still the old ones during the callbacks. A page selected from
        // inside a callback does not last, as the assignments below overwrite it.
        if (current_panel != 0 && panel_leave_callback)
            panel_leave_callback(current_panel, current_subpanel);
        // Mask 0 leaves the old page without entering another, and the visible list comes out
        // empty.
        if (panel_mask != 0) {
            if (panel_enter_callback)
                panel_enter_callback(panel_mask, subpanel_mask);
            if (panel_subpanel_callback)
                panel_subpanel_callback(panel_mask, subpanel_mask);
        }
    }
    last_subpanel[bit_index(panel_mask)] = subpanel_mask;
    current_panel = panel_mask;
    current_subpanel = subpanel_mask;

    // After the callbacks, so that the objects a page builds on entry show at once.
    PanelObject** link = &visible_objects;
    // link is the place where the next match is stored, first the list head and then the previous
    // match's next_visible, so an empty list needs no special case.
    for (PanelObject* o = panel_objects.head; o; o = o->next)
        if ((o->panel_mask & panel_mask) && (o->subpanel_mask & subpanel_mask)) {
            *link = o;
            link = &o->next_visible;
        }
    *link = nullptr;
    post_window_redisplay(PANEL_WINDOW);
}

void init_last_subpanel()
{
    for (int32_t& sub : last_subpanel)
        sub = 1;
    // Bit 3, which lies within the footer's mask 14, so the back and forward buttons are there
    // when the TSOLVE page is first shown.
    last_subpanel[CP_TSOLVE] = 8;
}

void select_panel(uint32_t panel_mask)
{
    // Returns to the subpanel last used on that page. Masks that are not a single page share slot
    // 31 and so share one remembered subpanel.
    select_panel_subpanel(panel_mask, last_subpanel[bit_index(panel_mask)]);
}
