// GL drawing of the strip chart, in window pixels of the overlay pass.
#pragma once

void draw_strip_chart();
