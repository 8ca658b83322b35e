#!/usr/bin/env python3
# The template links of the basic polyhedra and of the sum template: each a
# planar 4-regular graph drawn in the plane, a holder at every vertex and an
# open component along every edge. Near each vertex the four edges turn, in
# order, onto the corners of the holder's frame, and the holders follow a
# chessboard colouring of the faces, so that a 1 in every holder gives the
# alternating diagram. Holder 0 is the polyhedron's last vertex in Conway's
# order (the calculator puts the top of the stack there).
#
# Usage: make_templates.py FOLDER, then in FOLDER for each NAME.qvs:
#   Quorvane -nographics -stdin < NAME.qvs      (writes NAME.k)
import json
import math
import os
import sys

def bez(c, t):
    p0, p1, p2, p3 = c
    a = (1-t)**3; b = 3*(1-t)**2*t; cc = 3*(1-t)*t*t; d = t**3
    return (a*p0[0]+b*p1[0]+cc*p2[0]+d*p3[0], a*p0[1]+b*p1[1]+cc*p2[1]+d*p3[1])

def build(pos, edges, flip=False, delta=None, order=None, start=None, flipped=()):
    if delta is None:
        chords = [math.dist(pos[e[0]], pos[e[1]]) for e in edges if e[0] != e[1]]
        delta = 0.12 * min(chords) if chords else 0.1
    curves = []
    for e in edges:
        v, w = e[0], e[1]
        P0, P3 = pos[v], pos[w]
        if len(e) > 2:
            av, aw, L = e[2], e[3], e[4]
            P1 = (P0[0]+L*math.cos(math.radians(av)), P0[1]+L*math.sin(math.radians(av)))
            P2 = (P3[0]+L*math.cos(math.radians(aw)), P3[1]+L*math.sin(math.radians(aw)))
        else:
            P1 = (P0[0]+(P3[0]-P0[0])/3, P0[1]+(P3[1]-P0[1])/3)
            P2 = (P0[0]+2*(P3[0]-P0[0])/3, P0[1]+2*(P3[1]-P0[1])/3)
        curves.append((P0, P1, P2, P3))
    # the parameter where each curve leaves the circle of radius 3 delta
    def leave(c, p, forward):
        ts = [k/2000 for k in range(2001)]
        if not forward: ts = ts[::-1]
        for t in ts:
            q = bez(c, t)
            if math.hypot(q[0]-p[0], q[1]-p[1]) >= 3*delta:
                return t
        raise ValueError("curve too short")
    ends = {}
    tcut = {}
    for i, e in enumerate(edges):
        for end, vert in ((0, e[0]), (1, e[1])):
            p = pos[vert]
            t = leave(curves[i], p, end == 0)
            tcut[(i, end)] = t
            q = bez(curves[i], t)
            ang = math.atan2(q[1]-p[1], q[0]-p[0])
            ends.setdefault(vert, []).append((ang, i, end))
    for v in ends:
        ends[v].sort()
        assert len(ends[v]) == 4, (v, len(ends[v]))
    def slot(vert, i, end):
        for k, x in enumerate(ends[vert]):
            if x[1] == i and x[2] == end: return k
    face = {}; nf = 0
    for v in ends:
        for k in range(4):
            if (v, k) in face: continue
            cur = (v, k)
            while cur not in face:
                face[cur] = nf
                vv, kk = cur
                _, i, end = ends[vv][kk]
                other = 1 - end
                w = edges[i][0] if other == 0 else edges[i][1]
                cur = (w, (slot(w, i, other) - 1) % 4)
            nf += 1
    adj = {}
    for v in ends:
        for k in range(4):
            a = face[(v, k)]; b = face[(v, (k-1) % 4)]
            adj.setdefault(a, set()).add(b); adj.setdefault(b, set()).add(a)
    colour = {0: 0}; stack = [0]
    while stack:
        f = stack.pop()
        for g in adj[f]:
            if g not in colour:
                colour[g] = 1 - colour[f]; stack.append(g)
            assert colour[g] != colour[f]
    # per vertex: the slot at the north-east corner, and the frame angle
    first = {}; phi = {}; corner = {}
    for v in sorted(ends):
        want = 1 if flip else 0
        choices = [s for s in range(4) if colour[face[(v, s)]] == want]
        s = choices[0]
        if start and v in start: s = start[v]
        first[v] = s
        b = [ends[v][(s + k) % 4][0] for k in range(4)]
        for k in range(1, 4):
            while b[k] < b[k-1]: b[k] += 2*math.pi
        f = sum(b[k] - math.radians(45 + 90*k) for k in range(4)) / 4
        phi[v] = f
        for k in range(4):
            _, i, end = ends[v][(s + k) % 4]
            corner[(i, end)] = (f + math.radians(45 + 90*k), b[k])
    def spiral(v, i, end, n=5):
        a, b = corner[(i, end)]
        p = pos[v]
        pts = []
        for j in range(n):
            t = j / (n - 1)
            r = delta * (1 + 2*t); ang = a + t*(b - a)
            pts.append((p[0] + r*math.cos(ang), p[1] + r*math.sin(ang)))
        return pts
    beads = []; comps = []; endbead = {}
    for i, c in enumerate(curves):
        v, w = edges[i][0], edges[i][1]
        t0, t1 = tcut[(i, 0)], tcut[(i, 1)]
        mid = [bez(c, t0 + (t1 - t0) * j / 8) for j in range(1, 8)]
        line = spiral(v, i, 0) + mid + spiral(w, i, 1)[::-1]
        start_index = len(beads)
        beads += line
        comps.append(len(line))
        endbead[(i, 0)] = start_index; endbead[(i, 1)] = start_index + len(line) - 1
    vorder = order if order else sorted(ends)
    hl = []
    for v in vorder:
        h = [endbead[(ends[v][(first[v] + k) % 4][1], ends[v][(first[v] + k) % 4][2])]
             for k in range(4)]
        if v in flipped:
            h = [h[0], h[3], h[2], h[1], "L"]
        hl.append(h)
    return beads, comps, hl

def write(name, beads, comps, hl, outdir):
    with open(f"{outdir}/{name}.vect", "w") as f:
        f.write("VECT\n%d %d 0\n" % (len(comps), len(beads)))
        f.write(" ".join(str(c) for c in comps) + "\n")
        f.write(" ".join("0" for c in comps) + "\n")
        for b in beads:
            f.write("%.6f %.6f 0\n" % b)
    with open(f"{outdir}/{name}.qvs", "w") as f:
        f.write(f"load {name}.vect\nthold init\n")
        for h in hl:
            f.write("thold " + " ".join(str(x) for x in h) + "\n")
        f.write(f"save {name}.k\n")


# name, vertex positions, edges (v, w[, leaving angle at v, at w, control
# length] for curved ones), options: the holder order (graph vertices, holder
# 0 first), the NE slot forced per vertex (start), holders that take their
# tangle reflected (flipped: left-handed).
POLYHEDRA = [
    ('1stpoly',
     [[0, 0]],
     [[0, 0, 45, 135, 3.0], [0, 0, 225, 315, 3.0]],
     {"order": [0]}),
    ('3stpoly',
     [[0.0, 1.5], [-1.299038, -0.75], [1.299038, -0.75]],
     [[0, 1, -95.00000000000001, 34.999999999999986, 0.8], [0, 1, -145.0, 84.99999999999999, 0.8], [1, 2, 24.99999999999999, 155.0, 0.8], [1, 2, -25.00000000000001, 205.0, 0.8], [2, 0, 145.0, 275.0, 0.8], [2, 0, 94.99999999999999, 325.0, 0.8]],
     {"order": [2, 1, 0]}),
    ('6stpoly',
     [[0.0, 1.0], [-2.251666, 1.3], [-0.866025, -0.5], [-0.0, -2.6], [0.866025, -0.5], [2.251666, 1.3]],
     [[0, 1], [1, 2], [2, 3], [3, 4], [4, 5], [5, 0], [0, 2], [2, 4], [4, 0], [1, 3], [3, 5], [5, 1]],
     {"order": [5, 4, 3, 2, 1, 0]}),
    ('6sstpoly',
     [[0.0, 1.0], [-2.251666, 1.3], [-0.866025, -0.5], [-0.0, -2.6], [0.866025, -0.5], [2.251666, 1.3]],
     [[0, 1], [1, 2], [2, 3], [3, 4], [4, 5], [5, 0], [0, 2], [2, 4], [4, 0], [1, 3], [3, 5], [5, 1]],
     {"order": [5, 4, 2, 3, 1, 0], "flipped": [1]}),
    ('8stpoly',
     [[0.0, 1.0], [-1.0, 0.0], [-0.0, -1.0], [1.0, -0.0], [-1.697056, 1.697056], [-1.697056, -1.697056], [1.697056, -1.697056], [1.697056, 1.697056]],
     [[0, 1], [4, 5], [0, 4], [0, 7], [1, 2], [5, 6], [1, 5], [1, 4], [2, 3], [6, 7], [2, 6], [2, 5], [3, 0], [7, 4], [3, 7], [3, 6]],
     {"order": [7, 6, 5, 4, 3, 2, 1, 0]}),
    ('9stpoly',
     [[0.157895, 0.0], [-0.078947, 0.136741], [-0.078947, -0.136741], [0.394737, -0.683704], [0.394737, 0.683704], [-0.789474, 0.0], [3.0, 0.0], [-1.5, 2.598076], [-1.5, -2.598076]],
     [[0, 1], [1, 2], [2, 0], [6, 7], [7, 8], [8, 6], [0, 3], [1, 4], [2, 5], [0, 4], [1, 5], [2, 3], [6, 3], [7, 4], [8, 5], [6, 4], [7, 5], [8, 3]],
     {"order": [8, 7, 6, 5, 4, 3, 2, 1, 0]}),
    ('10stpoly',
     [[0.0, 1.0], [-0.951057, 0.309017], [-0.587785, -0.809017], [0.587785, -0.809017], [0.951057, 0.309017], [-1.410685, 1.941641], [-2.282536, -0.741641], [-0.0, -2.4], [2.282536, -0.741641], [1.410685, 1.941641]],
     [[0, 1], [5, 6], [0, 5], [0, 9], [1, 2], [6, 7], [1, 6], [1, 5], [2, 3], [7, 8], [2, 7], [2, 6], [3, 4], [8, 9], [3, 8], [3, 7], [4, 0], [9, 5], [4, 9], [4, 8]],
     {"order": [9, 8, 7, 6, 5, 4, 3, 2, 1, 0]}),
    ('10sstpoly',
     [[3.0, 0.0], [-1.017857, 0.267857], [1.071429, -1.071429], [-0.0, -3.0], [0.267857, -1.017857], [-3.0, 0.0], [1.017857, -0.267857], [-0.267857, 1.017857], [0.0, 3.0], [-1.071429, 1.071429]],
     [[0, 2], [0, 3], [0, 6], [0, 8], [1, 4], [1, 5], [1, 7], [1, 9], [2, 3], [2, 4], [2, 6], [3, 4], [3, 5], [4, 6], [5, 8], [5, 9], [6, 7], [7, 8], [7, 9], [8, 9]],
     {"order": [9, 8, 7, 6, 5, 4, 3, 2, 1, 0]}),
    ('10ssstpoly',
     [[3.0, 0.0], [-3.0, 0.0], [0.161456, 0.944131], [0.399795, -0.090723], [-0.882624, -0.561251], [-0.930292, 0.84572], [-0.0, -3.0], [1.17632, 0.021527], [0.0, 3.0], [1.144029, -0.767299]],
     [[0, 6], [0, 7], [0, 8], [0, 9], [1, 4], [1, 5], [1, 6], [1, 8], [2, 3], [2, 5], [2, 7], [2, 8], [3, 4], [3, 7], [3, 9], [4, 5], [4, 6], [5, 8], [6, 9], [7, 9]],
     {"order": [9, 8, 7, 6, 5, 4, 3, 2, 1, 0]}),
    ('11stpoly',
     [[1.21627, 0.542913], [3.0, 0.0], [0.927051, -2.85317], [0.927051, 2.85317], [-1.498653, 0.383493], [1.250707, -0.908692], [-0.827832, 1.306798], [-2.427051, 1.763356], [-2.427051, -1.763356], [-0.140492, -1.324511], [-0.312677, 0.227173]],
     [[0, 1], [0, 3], [0, 5], [0, 10], [1, 2], [1, 3], [1, 5], [2, 5], [2, 8], [2, 9], [3, 6], [3, 7], [4, 6], [4, 7], [4, 8], [4, 10], [5, 9], [6, 7], [6, 10], [7, 8], [8, 9], [9, 10]],
     {"order": [10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0]}),
    ('stemplate',
     [[1.2, 0], [-1.2, 0]],
     [[1, 0, 45, 135, 0.8], [1, 0, -45, -135, 0.8], [1, 0, 135, 45, 2.5], [1, 0, 225, 315, 2.5]],
     {"order": [0, 1], "start": {"0": 2, "1": 2}}),
]


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(out, exist_ok=True)
    for name, pos, edges, options in POLYHEDRA:
        if "start" in options:
            options = dict(options, start={int(k): v for k, v in options["start"].items()})
        beads, comps, hl = build([tuple(p) for p in pos], [tuple(e) for e in edges], **options)
        write(name, beads, comps, hl, out)


if __name__ == "__main__":
    main()
