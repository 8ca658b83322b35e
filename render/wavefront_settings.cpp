// The wave-front display's settings record.
#include "render/wavefront_settings.h"

WavefrontSettings wavefront_settings;

void reset_wavefront_settings()
{
    WavefrontSettings& s = wavefront_settings;
    const WavefrontSettings initial;
    // Compared before the assignment below, which overwrites the old values.
    bool same_circle = s.nsegments == initial.nsegments && s.phase == initial.phase;
    int nwaves = s.nwaves, circle_valid = s.circle_valid;
    s = initial;
    // The display's slot array is not resized here, so its count must be carried over.
    s.nwaves = nwaves;
    s.circle_valid = same_circle ? circle_valid : 0;
}
