// The style 102 capture of the spun surface into spun-knot.ps, handed to the
// 4D drawing through its capture hooks.
#pragma once

struct SpinSegment4d;

bool spun_capture_begin();
void spun_capture_quad(const SpinSegment4d& s);
void spun_capture_end();
