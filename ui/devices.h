// Input devices: the Vextrin channel simulator, the hand tracker's `leap`
// lines and the device stubs (cursor, interrupt request).
#pragma once

constexpr int VEXTRIN_CHANNELS = 8;  // A to H
constexpr int VEXTRIN_SLOTS = 4;     // slider pairs of the simulator's page
constexpr int UNMAPPED = -1;

extern int vextrin_enabled;
extern int vextrin_reset_disables;
extern double channel_divisor_a, channel_divisor_b;
extern double channel_gain[VEXTRIN_CHANNELS];
extern double channel_offset[VEXTRIN_CHANNELS];
extern double channel_values[VEXTRIN_CHANNELS];
extern int cyl_channel, twist_channel, hstart_channel;
extern double cylmin, cylmax, hstamin, hstamax;

// What the simulator's page binds: the channel of each slider pair and the
// labels of its gain and offset sliders.
struct VextrinSlot {
    int channel;
    char gain_label[4];
    char offset_label[4];
};
const VextrinSlot& vextrin_slot(int slot);
// The slot follows the channel, and so do its sliders once the page exists.
void bind_vextrin_slot(int slot, int channel);
bool vextrin_panel_built();

// The raw channel values, A to H.
double read_channel_a();
double read_channel_b();
double read_channel_c();
double read_channel_d();
double read_channel_e();
double read_channel_f();
double read_channel_g();
double read_channel_h();
double read_channel(int channel);

// Mapped values into channel_values, then into the mapped targets.
void vextrin_update();
void vextrin_reset();
void assign_vextrin_channel(char letter, int slot);
void assign_vextrin_channels(const char* const letters[VEXTRIN_SLOTS]);
void report_vextrin_status();
// The frame hook: vextrin_update while the simulator is on.
void vextrin_frame_hook();

// No device is attached: the cursor reads (0, 0) and no stop is requested.
int interrupt_requested();
void read_device_cursor(int& x, int& y);
void print_device_cursor();  // "X Y"
