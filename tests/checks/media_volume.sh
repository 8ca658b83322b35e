#!/usr/bin/env bash
# The volume exports read by programs of their formats: every MRC map of
# mrcout opened by python3-mrcfile in strict mode (shape, type, values and
# cell) and accepted by mrcfile.validate; the voxel slices, the potential
# slices, the PGM projection and the read-back section read by ImageMagick
# as raw grey of the right size, with the link's voxels where they belong.
. "$(dirname "$0")/media_common.sh"
need convert imagemagick
# Debian's own interpreter, which sees python3-mrcfile, ahead of any other on PATH.
py=
for candidate in /usr/bin/python3 python3; do
  "$candidate" -c 'import mrcfile' 2>/dev/null && { py=$candidate; break; }
done
[ -n "$py" ] || { echo "missing python3-mrcfile"; exit 1; }

output=$(run_quorvane "load ring.txt" "mrcout" "mrcout -size 40" "mrcout -max 50" "mrcout small" \
  "load pair.txt" "mrcout -size 24" "mrcout -max -100" "mrcout pair" "mrcout pair.pgm" \
  "test mrc small.mrc" "load ring.txt" "voxel 32 4 1" "ovoxel 16 1 scale")
echo "$output" | grep -q 'good load of MRC of size 40x40x40' || complain "small.mrc not read back: $output"

"$py" - "$top/work" <<'PY' || fail=1
import sys, warnings, numpy as np, mrcfile
folder = sys.argv[1]
bad = 0
for name, n, on in (("knot.mrc", 200, 126), ("small.mrc", 40, 50), ("pair.mrc", 24, -100)):
    path = f"{folder}/{name}"
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with mrcfile.open(path, permissive=False) as m:
            d = m.data
            problems = []
            if d.shape != (n, n, n): problems.append(f"shape {d.shape}")
            if d.dtype != np.int8: problems.append(f"type {d.dtype}")
            values = set(np.unique(d).tolist())
            if values != {-128, on}: problems.append(f"values {sorted(values)}")
            cell = m.header.cella
            if not all(abs(float(c) - 23 * n) < 1e-3 for c in (cell.x, cell.y, cell.z)):
                problems.append(f"cell {cell}")
            h = m.header
            if (float(h.dmin), float(h.dmax)) != (float(d.min()), float(d.max())): problems.append("dmin/dmax")
            if abs(float(h.dmean) - float(d.mean(dtype=np.float64))) > 1e-3: problems.append("dmean")
            if abs(float(h.rms) - float(d.std(dtype=np.float64))) > 1e-3: problems.append("rms")
    if not mrcfile.validate(path, print_file=open("/dev/null", "w")):
        mrcfile.validate(path)
        problems.append("validate refuses it")
    if problems:
        print(name + ": " + ", ".join(problems)); bad = 1
# The ring of radius 5 at ten voxels a unit about the centre of the 200 cube.
with mrcfile.open(f"{folder}/knot.mrc") as m:
    d = m.data  # z, y, x
    if d[100, 100, 150] != 126 or d[100, 100, 100] != -128:
        print("knot.mrc: the ring is not where it belongs"); bad = 1
sys.exit(bad)
PY

# Raw grey slices: the ring at scale (32 - 10) / 10 about voxel 16 crosses slice z 16 (file 17).
for f in 20 17 32; do
  info=$(convert -size 32x32 -depth 8 "gray:$top/work/$f" -format '%w %h %[fx:maxima]' info: 2>&1) ||
    complain "ImageMagick cannot read voxel slice $f: $info"
  case $f in
    17) [ "$info" = "32 32 1" ] || complain "slice 17: $info (expected the ring at 255)" ;;
    *) [ "$info" = "32 32 0" ] || complain "slice $f: $info (expected empty)" ;;
  esac
done
pixel=$(convert -size 32x32 -depth 8 "gray:$top/work/17" -format '%[fx:p{27,16}*255]' info:)
[ "$pixel" = "255" ] || complain "slice 17: (27, 16) is $pixel, not on the ring"
info=$(convert -size 16x16 -depth 8 "gray:$top/work/8" -format '%w %h' info: 2>&1)
[ "$info" = "16 16" ] || complain "potential slice: $info"
for p in pair.pgm section.pgm; do
  info=$(identify -format '%m %w %h' "$top/work/$p" 2>&1) || complain "identify fails on $p: $info"
  case $p in
    pair.pgm) [ "$info" = "PGM 24 24" ] || complain "$p: $info" ;;
    section.pgm) [ "$info" = "PGM 40 40" ] || complain "$p: $info" ;;
  esac
done
exit $fail
