// The input-device simulator's page: its sliders and switch as made, and
// the gain and offset sliders following the channels `VXcom channels` assigns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/output_capture.h"
#include "tests/support/test_commands.h"
#include "ui/devices.h"
#include "ui/panel_names.h"
#include "ui/panel_objects.h"
#include "ui/panel_pages.h"

namespace {

// Reads the simulator page's objects out of the global panel list and checks the slider and button
// records behind them, then presses the switch and reassigns channels by command. The tests
// address objects by position: four gain and offset pairs, four limit sliders, then the switch.
// Objects, channel bindings and gains are globals shared by the tests, so the commands that change
// them are undone at the end.
constexpr uint32_t VEXT_PAGE = 1u << CP_VEXT;

// The mask must be equal, not merely overlap, so an object shared with another page is left out.
// The result keeps list order, which the callers index by.
std::vector<PanelObject*> page_objects()
{
    std::vector<PanelObject*> out;
    for (PanelObject* o = panel_objects.head; o; o = o->next)
        if (o->panel_mask == VEXT_PAGE)
            out.push_back(o);
    return out;
}

TEST(VextrinPage, ObjectsOnceInAColumn)
{
    start_command_lines();
    printed_by_line("VXcom channels a b c d");  // the slots back on their own channels
    testing::internal::CaptureStdout();
    build_vextrin_panel();
    build_vextrin_panel();
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(vextrin_panel_built());
    std::vector<PanelObject*> objects = page_objects();
    // Twelve sliders and one switch; a second build that added objects would give a larger count.
    ASSERT_EQ(objects.size(), 13u);

    const struct {
        const char* label;
        double* value;
        double min, max;
    } sliders[] = {
        {" mA", &channel_gain[0], -5, 5},     {" bA", &channel_offset[0], -4, 4},
        {" mB", &channel_gain[1], -5, 5},     {" bB", &channel_offset[1], -4, 4},
        {" mC", &channel_gain[2], -5, 5},     {" bC", &channel_offset[2], -4, 4},
        {" mD", &channel_gain[3], -5, 5},     {" bD", &channel_offset[3], -4, 4},
        {" cylmin", &cylmin, -3, 5},          {" cylmax", &cylmax, -3, 5},
        {" hstamin", &hstamin, -360, 360},    {" hstamax", &hstamax, -360, 360},
    };
    double y = 260;
    // Slider k sits at 260 - 12 * k, so the last is at 128 and the switch follows one step lower,
    // at 116.
    for (int k = 0; k < 12; ++k, y -= 12) {
        const PanelObject* o = objects[k];
        // The kind decides which widget pointer may be read, so a mismatch ends the test before
        // the slider is used.
        ASSERT_EQ(o->kind, PANEL_SLIDER) << k;
        const Slider& s = *o->widget.slider;
        EXPECT_STREQ(s.label, sliders[k].label);
        EXPECT_EQ(s.value, sliders[k].value) << s.label;
        // Only the scale bits are compared, so other flags, such as the direction, do not affect
        // this check.
        EXPECT_EQ(s.flags & (SLIDER_LINEAR | SLIDER_LOG | SLIDER_POWER), SLIDER_LINEAR) << s.label;
        EXPECT_EQ(s.min, sliders[k].min) << s.label;
        EXPECT_EQ(s.max, sliders[k].max) << s.label;
        EXPECT_DOUBLE_EQ(s.outer_box.x, 4) << s.label;
        EXPECT_DOUBLE_EQ(s.outer_box.y, y) << s.label;
        EXPECT_DOUBLE_EQ(s.outer_box.width, 152) << s.label;
        EXPECT_DOUBLE_EQ(s.outer_box.height, 10) << s.label;
    }

    const PanelObject* o = objects[12];
    ASSERT_EQ(o->kind, PANEL_BUTTON);
    const Button& b = *o->widget.button;
    EXPECT_EQ(b.state, &vextrin_enabled);
    EXPECT_STREQ(b.on_label, "disable");
    EXPECT_STREQ(b.off_label, "enable");
    EXPECT_EQ(b.on_colour, 0xff00u);
    EXPECT_EQ(b.off_colour, 0xffu);
    EXPECT_DOUBLE_EQ(b.box.x, 4);
    EXPECT_DOUBLE_EQ(b.box.y, 116);
    EXPECT_DOUBLE_EQ(b.box.width, 22);
    EXPECT_DOUBLE_EQ(b.box.height, 10);
}

// A press turns the simulator on or off and says which.
TEST(VextrinPage, SwitchPrintsTheStatus)
{
    start_command_lines();
    testing::internal::CaptureStdout();
    build_vextrin_panel();
    testing::internal::GetCapturedStdout();
    // The switch is the last of the page's objects, after the twelve sliders.
    PanelObject* button = page_objects().back();
    // Starting from off makes the first press enable and the second disable, which is the order of
    // the expected texts and leaves the flag at 0 again.
    vextrin_enabled = vextrin_reset_disables = 0;
    const char* expected[] = {
        "Vextrin simulator is enabled.  Use command `Vextrin disable' to disable.\n",
        "Vextrin simulator is disabled.  Use command `Vextrin disable' to disable.\n",
    };
    for (const char* text : expected) {
        testing::internal::CaptureStdout();
        activate_button(button);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), text);
    }
    EXPECT_EQ(vextrin_enabled, 0);
}

// The slot's sliders take the assigned channel's gain and offset and its letter.
TEST(VextrinPage, ChannelsRebindTheSlotSliders)
{
    start_command_lines();
    // Letters count from a, so g is channel 6 and h is 7; the capital B still gives 1. There is no
    // channel q, and slot 2 is expected on channel 2, its place under "a b c d".
    printed_by_line("VXcom channels g B q h");
    std::vector<PanelObject*> objects = page_objects();
    // This test does not call the builder itself, so the page must already be in the list. Four
    // slots use two sliders each, up to index 7.
    ASSERT_GE(objects.size(), 8u);
    const struct {
        int channel;
        const char *gain, *offset;
    } expected[VEXTRIN_SLOTS] = {{6, " mG", " bG"}, {1, " mB", " bB"}, {2, " mC", " bC"},
                                 {7, " mH", " bH"}};
    for (int slot = 0; slot < VEXTRIN_SLOTS; ++slot) {
        // Gain and offset alternate, so slot 3 uses objects 6 and 7.
        const Slider& gain = *objects[2 * slot]->widget.slider;
        const Slider& offset = *objects[2 * slot + 1]->widget.slider;
        EXPECT_EQ(gain.value, &channel_gain[expected[slot].channel]) << slot;
        EXPECT_EQ(offset.value, &channel_offset[expected[slot].channel]) << slot;
        EXPECT_STREQ(gain.label, expected[slot].gain) << slot;
        EXPECT_STREQ(offset.label, expected[slot].offset) << slot;
    }
    // A mapping's gain shows on the bound slider's thumb once the sliders refresh.
    printed_by_line("VXmap g twist 5 0");
    // Slot 0 is bound to channel g, whose gain is now 5. On the range -5 to 5 that is (5 + 5) / 10
    // = 1.0, the far end.
    update_slider(*objects[0]->widget.slider);
    EXPECT_DOUBLE_EQ(objects[0]->widget.slider->position, 1.0);
    // Puts back g's gain and offset and the slots' own channels, since both would otherwise carry
    // over into later tests.
    printed_by_lines({"VXmap g twist 1 0", "VXcom channels a b c d"});
}

}  // namespace
