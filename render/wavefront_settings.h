// The settings of the wave-front display: what its "info" option prints and
// `reset` restores. The display's wave slots and circle list live with the
// display; it reads and changes this one record.
#pragma once

constexpr int WAVEFRONT_SEGMENTS = 102;   // points of the circle
constexpr double WAVEFRONT_PHASE = 90;    // degrees, of the first point

struct WavefrontSettings {
    int rotate = 1;               // circles face the viewer
    int nsegments = WAVEFRONT_SEGMENTS;
    double phase = WAVEFRONT_PHASE;
    int start = 0;                // first emitting bead
    int skip = 1;                 // beads advanced between emissions
    double c = 5;                 // growth of the radius per second
    int nwaves = 0;               // wave slots; `reset` keeps them
    double rgb[3] = {1, 0.5, 0};  // colour in mode 0
    double cmode[4] = {33.33, 1, 1, 0};  // hue per second of birth, saturation, value,
                                         // hue per second of the current time (mode 1)
    int mode = 0;                 // 0 fixed colour, 1 colour by age, other values nothing
    int blending = 0;             // additive blending while the waves are drawn
    int emission_ready = 0;       // the emission is set up for the link; "init" clears it
    int circle_valid = 0;         // the circle matches nsegments and phase
};

extern WavefrontSettings wavefront_settings;

// Every setting back to its start-up value but the slot count; the circle
// is rebuilt when its segment count or phase changes.
void reset_wavefront_settings();
