// The wave-front emission and the blinking order, without graphics: which
// bead each frame's wave starts from, which slot it takes, and when the
// emission starts over; the blinker order of up, down and updown.
#include "render/wavefront.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/hooks.h"
#include "knot/arena.h"
#include "render/wavefront_settings.h"
#include "runtime/executor.h"
#include "tests/support/test_commands.h"
#include "tests/support/test_links.h"

namespace {

struct Emitted {
    int slot;
    double x;  // the bead's x, which is its index on line_beads
};

// The slot that frame k's wave took (birth k) and where it started.
Emitted last_emitted(double k)
{
    int n = 0;
    const Wave* w = wave_slots(&n);
    for (int i = 0; i < n; ++i)
        if (w[i].active && w[i].birth == k)
            return {i, w[i].centre.x};
    // Neither a slot nor a bead index is negative, so a frame that emitted no wave fails the
    // comparisons in the tests.
    return {-1, -1};
}

// Each wave is looked up right after its emission, because a later frame may take its slot. Births
// count up from `first`; callers that emit again pass a new number, since the lookup stops at the
// first active slot with that birth.
std::vector<Emitted> emit_frames(int frames, double first = 1)
{
    std::vector<Emitted> out;
    for (int k = 0; k < frames; ++k) {
        emit_wave(first + k);
        out.push_back(last_emitted(first + k));
    }
    return out;
}

void run(const char* line)
{
    execute_command_text(line);
}

class WaveEmission : public testing::Test {
protected:
    void SetUp() override
    {
        install_hooks();
        start_command_lines();
        // The link is made again after `reset all`, so the tests have ten beads whatever the reset
        // leaves, and init comes last to start the emission on that link.
        make_link({{line_beads(10), 1}});
        run("reset all");
        make_link({{line_beads(10), 1}});
        run("wavefront init");
    }
};

TEST_F(WaveEmission, BeadsInTurnAndSlotsReusedAfterNwavesFrames)
{
    // Frame k expects bead (start + k * skip) modulo the ten beads, in slot k modulo nwaves. Start
    // 8 with skip 3 gives 8, 11, 14, 17, 20, hence beads 8, 1, 4, 7, 0; skip 25 acts as 5, so 3
    // and 8 alternate.
    struct Case {
        const char* lines[3];
        std::vector<int> beads, slots;
    } cases[] = {
        {{"wavefront nwaves 3", "wavefront skip 1", "wavefront start 0"},
         {0, 1, 2, 3, 4}, {0, 1, 2, 0, 1}},
        {{"wavefront nwaves 4", "wavefront skip 3", "wavefront start 8"},
         {8, 1, 4, 7, 0}, {0, 1, 2, 3, 0}},
        // Negative steps and starts wrap to a bead of the link.
        {{"wavefront nwaves 2", "wavefront skip -1", "wavefront start -12"},
         {8, 7, 6, 5, 4}, {0, 1, 0, 1, 0}},
        {{"wavefront nwaves 3", "wavefront skip 25", "wavefront start 3"},
         {3, 8, 3, 8, 3}, {0, 1, 2, 0, 1}},
    };
    for (const Case& c : cases) {
        for (const char* line : c.lines)
            run(line);
        run("wavefront init");
        std::vector<Emitted> e = emit_frames(5);
        for (size_t k = 0; k < e.size(); ++k) {
            EXPECT_EQ(e[k].x, c.beads[k]) << c.lines[0] << " " << c.lines[1] << " frame " << k;
            EXPECT_EQ(e[k].slot, c.slots[k]) << c.lines[0] << " frame " << k;
        }
        int n = 0;
        const Wave* w = wave_slots(&n);
        int active = 0;
        for (int i = 0; i < n; ++i)
            active += w[i].active;
        // Five frames fill each slot when there are fewer than five, so nwaves 3 leaves three
        // active waves.
        EXPECT_EQ(active, std::min(n, 5));
    }
}

TEST_F(WaveEmission, StartsOverWhenTheLinkOrSlotsChangeOrOnInit)
{
    run("wavefront nwaves 3");
    run("wavefront start 2");
    emit_frames(2);  // beads 2, 3
    // The bead follows the waves emitted, not the frame number: after beads 2 and 3 comes 4,
    // though the frame jumps from 2 to 10.
    EXPECT_EQ(emit_frames(1, 10)[0].x, 4);
    run("wavefront init");
    EXPECT_EQ(emit_frames(1, 11)[0].x, 2);
    // No init follows here; the next emission itself has to notice the new link and go back to the
    // start bead and slot 0.
    make_link({{line_beads(7), 1}});
    Emitted e = emit_frames(1, 12)[0];
    EXPECT_EQ(e.x, 2);
    EXPECT_EQ(e.slot, 0);
    int n = 0;
    const Wave* w = wave_slots(&n);
    EXPECT_EQ(w[1].active + w[2].active, 0) << "the old waves are gone";
    // Without a fresh start the next wave would leave from bead 3.
    run("wavefront nwaves 6");
    EXPECT_EQ(emit_frames(1, 13)[0].x, 2);
}

TEST_F(WaveEmission, NothingWithoutBeadsOrSlots)
{
    run("wavefront nwaves 3");
    make_link({});
    emit_wave(1);
    int n = 0;
    const Wave* w = wave_slots(&n);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(w[i].active, 0);
    make_link({{line_beads(4), 1}});
    // Set directly, not by a command, so emit_wave itself meets a count of zero.
    wavefront_settings.nwaves = 0;
    emit_wave(2);  // no slots to fill
    run("wavefront nwaves 3");
    EXPECT_EQ(emit_frames(1, 3)[0].slot, 0);
}

TEST(Blinking, OrderOfUpDownAndUpdown)
{
    // Updown turns at both ends without repeating them, so four blinkers have a period of six
    // steps; down goes from 0 to the last index.
    struct Case {
        int mode, count;
        std::vector<int> visits;
    } cases[] = {
        {BLINK_UP, 3, {0, 1, 2, 0, 1, 2, 0}},
        {BLINK_DOWN, 3, {0, 2, 1, 0, 2, 1, 0}},
        {BLINK_UPDOWN, 4, {0, 1, 2, 3, 2, 1, 0, 1, 2}},
        {BLINK_UPDOWN, 2, {0, 1, 0, 1, 0}},
        {BLINK_UP, 1, {0, 0, 0}},
        {BLINK_UPDOWN, 1, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // The direction lives with the caller and is passed back on every step, which lets updown
        // remember which way it is going.
        int index = 0, direction = c.mode == BLINK_DOWN ? -1 : 1;
        std::vector<int> seen{index};
        while (seen.size() < c.visits.size()) {
            index = blink_next_index(index, c.count, c.mode, &direction);
            seen.push_back(index);
        }
        EXPECT_EQ(seen, c.visits) << "mode " << c.mode << " over " << c.count;
    }
    // With a count of zero even a leftover index of 5 must come back as 0.
    int direction = 1;
    EXPECT_EQ(blink_next_index(5, 0, BLINK_UP, &direction), 0) << "no blinkers";
}

}  // namespace
