#!/usr/bin/env bash
# The POV-Ray patches of a ring rendered by povray in a small scene of ours
# (an orthographic camera down the z axis, a light, the texture ksurf): the
# tube shows red where the ring runs (radius 5) and the background black at
# the centre and outside it.
. "$(dirname "$0")/media_common.sh"
need povray povray
python=$(debian_python)

output=$(run_quorvane "load ring.txt" "povray ring")
cd "$top/work" || exit 1
[ -s ring.pov ] || { complain "no ring.pov written"; echo "$output"; exit 1; }
cat >scene.pov <<'POV'
camera { orthographic location <0, 0, -30> look_at <0, 0, 0> right x * 14 up y * 14 }
light_source { <0, 0, -100> color rgb <1, 1, 1> }
background { color rgb <0, 0, 0> }
#declare ksurf = texture { pigment { color rgb <1, 0, 0> } finish { ambient 0.4 diffuse 0.6 } }
#include "ring.pov"
POV
povray +Iscene.pov +Oscene.ppm +FP +W64 +H64 -D -V +A0.1 >povray.log 2>&1 ||
  { complain "povray fails on the patches"; tail -20 povray.log; exit 1; }
"$python" - <<'PY' || fail=1
import sys
data = open("scene.ppm", "rb").read()
# Binary PPM: P6, width, height, maximum (comment lines between), then the pixels.
import re
head = re.match(rb"P6(?:\s+|#[^\n]*\n)*(\d+)(?:\s+|#[^\n]*\n)*(\d+)(?:\s+|#[^\n]*\n)*(\d+)\s", data)
w, h = int(head.group(1)), int(head.group(2))
pixels = data[head.end():]
def at(x, y):
    i = 3 * (y * w + x)
    return tuple(pixels[i:i + 3])
bad = []
centre = w // 2
# x = 5 of 14 units across 64 pixels lands 23 pixels right of the centre.
for name, (x, y), red in (("ring right", (centre + 23, centre), True),
                          ("ring left", (centre - 23, centre), True),
                          ("ring top", (centre, centre - 23), True),
                          ("centre", (centre, centre), False),
                          ("corner", (2, 2), False)):
    r, g, b = at(x, y)
    if red and not (r > 100 and g < 40 and b < 40):
        bad.append(f"{name}: {r, g, b} is not the tube's red")
    if not red and (r, g, b) != (0, 0, 0):
        bad.append(f"{name}: {r, g, b} is not the background")
for b in bad:
    print(b)
sys.exit(1 if bad else 0)
PY
exit $fail
