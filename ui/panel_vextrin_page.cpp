// The input-device simulator page: a gain and an offset slider for each of
// the four slots `VXcom channels` assigns, the target ranges and the switch.
#include <cstring>

#include "runtime/messages.h"
#include "ui/devices.h"
#include "ui/panel_names.h"
#include "ui/panel_objects.h"
#include "ui/panel_pages.h"

// Lays out one column of sliders and a switch that edit shared gain, offset and range variables in
// place. build_vextrin_panel runs its body once and keeps the slot sliders' pointers in two
// arrays. When a slot moves to another channel, bind_vextrin_page_slot points the existing sliders
// at the new channel's numbers and labels, so nothing is created again.
static bool built = false;
static PanelObject* gain_sliders[VEXTRIN_SLOTS];
static PanelObject* offset_sliders[VEXTRIN_SLOTS];

constexpr uint32_t VEXT_PAGE = 1u << CP_VEXT;
constexpr int VEXTRIN_SLIDER = SLIDER_LINEAR | SLIDER_HORIZONTAL;
constexpr double COLUMN_X = 4, SLIDER_HEIGHT = 10, SLIDER_WIDTH = 152, ROW_STEP = 12;

bool vextrin_panel_built()
{
    return built;
}

// The slider keeps the address, so the value must outlive it. A label too long for the slider's
// own buffer is cut.
static void rebind(PanelObject* o, double* value, const char* label)
{
    // The slider arrays hold null until the page is built, so an earlier rebinding ends here
    // without effect.
    if (!o)
        return;
    Slider& s = *o->widget.slider;
    s.value = value;
    snprintf(s.label, sizeof s.label, "%s", label);
    update_slider(s);
}

void bind_vextrin_page_slot(int slot)
{
    const VextrinSlot& s = vextrin_slot(slot);
    rebind(gain_sliders[slot], &channel_gain[s.channel], s.gain_label);
    rebind(offset_sliders[slot], &channel_offset[s.channel], s.offset_label);
}

static PanelObject* column_slider(double* value, const char* label, double y, double min,
                                  double max)
{
    return make_slider(VEXTRIN_SLIDER, value, nullptr, label, nullptr, VEXT_PAGE, COLUMN_X, y,
                       SLIDER_HEIGHT, SLIDER_WIDTH, min, max);
}

static void vextrin_switch_pressed(int)
{
    report_vextrin_status();
}

void build_vextrin_panel()
{
    if (built)
        return;
    built = true;
    print_message("\n\nAdding Vextrin control panel objects.\n");
    double y = 260;
    for (int slot = 0; slot < VEXTRIN_SLOTS; ++slot) {
        // Slot n starts on channel n. The binding comes first because the channel and labels read
        // below come from it.
        bind_vextrin_slot(slot, slot);
        const VextrinSlot& s = vextrin_slot(slot);
        gain_sliders[slot] = column_slider(&channel_gain[s.channel], s.gain_label, y, -5, 5);
        y -= ROW_STEP;
        offset_sliders[slot] = column_slider(&channel_offset[s.channel], s.offset_label, y, -4, 4);
        y -= ROW_STEP;
    }
    struct Range {
        double* value;
        const char* label;
        double min, max;
    };
    const Range ranges[] = {
        {&cylmin, " cylmin", -3, 5},
        {&cylmax, " cylmax", -3, 5},
        {&hstamin, " hstamin", -360, 360},
        {&hstamax, " hstamax", -360, 360},
    };
    // Eight slot rows have taken y from 260 to 164, so these four stand at 164 down to 128 and the
    // switch at 116.
    for (const Range& r : ranges) {
        column_slider(r.value, r.label, y, r.min, r.max);
        y -= ROW_STEP;
    }
    make_button(&vextrin_enabled, vextrin_switch_pressed, 0, "disable", "enable", 0xff00,
                COLUMN_X, y, 22, 10, 0xff, VEXT_PAGE);
}
