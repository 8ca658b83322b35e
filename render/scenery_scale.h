// The scenery's display scale, the multiplier of every scenery object's
// size (`scenery dscale`, the Edit page's " scenery" slider); 1 at start.
#pragma once

extern double scenery_display_scale;
