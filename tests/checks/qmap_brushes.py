#!/usr/bin/env python3
"""Reads a brush map the way a level editor would and checks each brush.

Usage: qmap_brushes.py MAP KNOT STYLE SCALE

The grammar: comment lines, entities of "key" "value" pairs at top level,
brushes only inside entities, each plane three integer points and a
texture. Every brush must be a bounded convex polytope for qhull's qhalf,
with its bead (bead brushes), its edge midpoint (cylinder and slab brushes)
or its span centre (span brushes) strictly behind every plane. A plane
through A, B, D faces (A - B) x (D - B), away from the brush.
"""
import re
import subprocess
import sys

PLANE = re.compile(r"^  \((-?\d+) (-?\d+) (-?\d+)\) \((-?\d+) (-?\d+) (-?\d+)\) "
                   r"\((-?\d+) (-?\d+) (-?\d+)\)  (\S+) 0 0 0 1\.0 1\.0$")
PAIR = re.compile(r'^\s*"[^"]+" "[^"]*"$')
INFINITE = -10.101  # qhull's mark of a vertex at infinity


def read_knot(path):
    """Components as lists of (x, y, z), with their closed flags."""
    comps, beads, closed = [], [], True
    for line in open(path):
        line = line.strip()
        if line.startswith("%"):
            if "open" in line:
                closed = False
            continue
        if not line:
            if beads:
                comps.append((beads, closed))
            beads, closed = [], True
            continue
        beads.append(tuple(float(v) for v in re.split(r"[\s,()\[\]{}]+", line) if v))
    if beads:
        comps.append((beads, closed))
    return comps


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def mid(a, b):
    return tuple((a[i] + b[i]) / 2 for i in range(3))


def parse(path, errors):
    """Brushes as (comment, [planes]) with each plane (normal, offset, texture)."""
    brushes, depth, brush, entities = [], 0, None, 0
    for number, line in enumerate(open(path), 1):
        line = line.rstrip("\n")
        where = f"{path}:{number}: "
        if line.startswith("//"):
            continue
        if line.startswith("{"):
            if depth == 0:
                depth, entities = 1, entities + 1
                if line.strip() != "{":
                    errors.append(where + "an entity opens with a bare '{'")
            elif depth == 1:
                depth, brush = 2, (line, [])
            else:
                errors.append(where + "a block inside a brush")
            continue
        if line.startswith("}"):
            if depth == 2:
                brushes.append(brush)
                brush = None
            elif depth == 0:
                errors.append(where + "'}' with nothing open")
            depth = max(depth - 1, 0)
            continue
        if depth == 1 and PAIR.match(line):
            continue
        m = PLANE.match(line)
        if depth == 2 and m:
            v = [int(x) for x in m.groups()[:9]]
            a, b, d = tuple(v[0:3]), tuple(v[3:6]), tuple(v[6:9])
            n = cross(sub(a, b), sub(d, b))
            if n == (0, 0, 0):
                errors.append(where + "a plane through three points on a line")
            brush[1].append((n, dot(n, a), m.group(10)))
            continue
        errors.append(where + "not map grammar: " + line)
    if depth:
        errors.append(path + ": unclosed block at the end")
    return brushes, entities


def interior_points(comps, style):
    points = []
    if style == "span":
        half = len(comps) // 2
        for i in range(half):
            (a, closed), (b, _) = comps[i], comps[i + half]
            n = len(a) if closed else len(a) - 1
            for j in range(n):
                k = (j + 1) % len(a)
                points.append(mid(mid(b[k], b[j]), mid(a[j], a[k])))
        return points
    edges = []
    for beads, closed in comps:
        n = len(beads) if closed else len(beads) - 1
        edges += [mid(beads[j], beads[(j + 1) % len(beads)]) for j in range(n)]
    beads_all = [b for beads, _ in comps for b in beads]
    if style == "bns":
        return edges + beads_all
    return edges


def check_brush(index, brush, inside, scale, errors):
    comment, planes = brush
    p = tuple(scale * c for c in inside)
    lines = []
    for n, offset, _ in planes:
        if dot(n, p) - offset >= 0:
            errors.append(f"brush {index} {comment.strip()}: its inner point is not behind a plane")
            return
        lines.append(f"{n[0]} {n[1]} {n[2]} {-offset}")
    text = f"3 1\n{p[0]} {p[1]} {p[2]}\n4\n{len(lines)}\n" + "\n".join(lines) + "\n"
    run = subprocess.run(["qhalf", "Fp"], input=text, capture_output=True, text=True)
    if run.returncode != 0:
        errors.append(f"brush {index}: qhalf failed: {run.stderr.strip()[:200]}")
        return
    rows = run.stdout.split("\n")
    vertices = [r.split() for r in rows[2:] if r.strip()]
    if len(vertices) < 4 or any(abs(float(x) - INFINITE) < 1e-9 for v in vertices for x in v):
        errors.append(f"brush {index} {comment.strip()}: not a bounded polytope")


def main():
    path, knot, style, scale = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
    errors = []
    brushes, entities = parse(path, errors)
    comps = read_knot(knot)
    inside = interior_points(comps, style)
    if len(inside) != len(brushes):
        errors.append(f"{path}: {len(brushes)} brushes for {len(inside)} inner points")
    for i, (brush, p) in enumerate(zip(brushes, inside)):
        check_brush(i, brush, p, scale, errors)
    for e in errors[:20]:
        print(e)
    print(f"{path}: {len(brushes)} brushes, {entities} entities, {len(errors)} faults")
    sys.exit(1 if errors else 0)


main()
