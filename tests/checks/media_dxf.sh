#!/usr/bin/env bash
# The DXF exports read strictly by ezdxf with no audit error, and the SDL
# patches read by our own reader: the mesh of dxf has M = V rings and N = U
# sides and its vertices are the SDL patch's points; sdxf's wrapped mesh
# repeats the first rings and sides; a square's pfdxf holds 144 3DFACEs and
# its pgdxf 144 closed five-vertex polylines; pdxf's path vertices are
# qvpath's points; the spun surface's spface, spdxf and spsdl have the
# counts of its quads and spin steps, and assimp reads spface.dxf and
# spun-knot.dxf.
. "$(dirname "$0")/media_common.sh"
python=$(debian_python)
"$python" -c 'import ezdxf' 2>/dev/null || { echo "missing ezdxf (Debian package python3-ezdxf)"; exit 1; }
printf '0 0 0\n2 0 0\n2 2 0\n0 2 0\n' >"$top/work/square.txt"

output=$(run_quorvane "smart = 0" "load ring.txt" "sdl ring" "dxf ring" "sdxf wrap 1 2" "qvpath ring-path 0 1" \
  "pdxf ring-path 0 1" "load square.txt" "pfdxf square-faces" "pgdxf square-lines" \
  "4dss = 6" "splane 0 2" "spdxf" "spface" "spsdl" "spdxf nopole 1")
cd "$top/work" || exit 1
"$python" - <<'PY' || fail=1
import re, sys
import ezdxf

bad = []

def read(name):
    doc = ezdxf.readfile(name)  # strict: a structure fault raises
    auditor = doc.audit()
    if auditor.has_errors:
        bad.append(f"{name}: audit errors {[str(e.message) for e in auditor.errors]}")
    return doc

def close(a, b, eps=2e-6):
    return all(abs(x - y) <= eps for x, y in zip(a, b))

def sdl_patch(name):
    """Head values and the rows of points of an SDL patch."""
    text = open(name).read()
    knots = {k: [float(v) for v in re.findall(r"(-?\d+\.\d+)", re.search(k + r" = \((.*?)\)", text, re.S).group(1))]
             for k in ("uknots", "vknots")}
    body = text[text.index("cvs = (") + 7:]
    rows = []
    for row in re.findall(r"\n          \((.*?) \)", body, re.S):
        rows.append([tuple(float(v) for v in m) for m in
                     re.findall(r"cv\(\( (-?[\d.]+), (-?[\d.]+), (-?[\d.]+)\), [\d.]+\)", row)])
    if not text.rstrip().endswith("*/"):
        bad.append(f"{name}: no end of patch")
    return text, knots, rows

def meshes(doc):
    return [e for e in doc.modelspace() if e.dxftype() == "POLYLINE" and e.is_polygon_mesh]

# The ring: 24 beads, 12 sides, 3 rings a bead.
U, V = 12, 72
text, knots, rows = sdl_patch("ring.sdl")
if len(knots["uknots"]) != U + 5 or len(knots["vknots"]) != V + 5:
    bad.append(f"ring.sdl: knot counts {len(knots['uknots'])}, {len(knots['vknots'])}")
if len(rows) != U + 3 or any(len(r) != V + 3 for r in rows):
    bad.append(f"ring.sdl: {len(rows)} rows of {[len(r) for r in rows][:3]}")
for r in rows:
    if r[:3] != r[-3:]:
        bad.append("ring.sdl: a row's last three entries do not repeat its first three")
        break
for i in range(3):
    if rows[U + i] != rows[i]:
        bad.append("ring.sdl: the last three rows do not repeat the first three")
if "uclosed = TRUE, vclosed = TRUE" not in text:
    bad.append("ring.sdl: not closed")

mesh = meshes(read("ring.dxf"))
if len(mesh) != 1:
    bad.append(f"ring.dxf: {len(mesh)} meshes")
else:
    m = mesh[0]
    if (m.dxf.m_count, m.dxf.n_count) != (V, U):
        bad.append(f"ring.dxf: M, N = {m.dxf.m_count}, {m.dxf.n_count}")
    points = [tuple(v.dxf.location) for v in m.vertices]
    if len(points) != U * V:
        bad.append(f"ring.dxf: {len(points)} vertices")
    else:
        for r in range(V):
            for s in range(U):
                if not close(points[r * U + s], rows[s][r]):
                    bad.append(f"ring.dxf: vertex of ring {r} side {s} is not the SDL point")
                    break
    if not (m.is_m_closed and m.is_n_closed):
        bad.append("ring.dxf: mesh not closed both ways")
    wrap = meshes(read("wrap.dxf"))[0]
    if (wrap.dxf.m_count, wrap.dxf.n_count) != (V + 2, U + 1):
        bad.append(f"wrap.dxf: M, N = {wrap.dxf.m_count}, {wrap.dxf.n_count}")
    wrapped = [tuple(v.dxf.location) for v in wrap.vertices]
    for r in range(V + 2):
        for s in range(U + 1):
            if not close(wrapped[r * (U + 1) + s], points[(r % V) * U + s % U]):
                bad.append(f"wrap.dxf: vertex {r}, {s} is no repeat")
                break

faces = [e for e in read("square-faces.dxf").modelspace() if e.dxftype() == "3DFACE"]
if len(faces) != 144:
    bad.append(f"square-faces.dxf: {len(faces)} faces")
lines = [e for e in read("square-lines.dxf").modelspace() if e.dxftype() == "POLYLINE"]
if len(lines) != 144:
    bad.append(f"square-lines.dxf: {len(lines)} polylines")
for p in lines:
    v = [tuple(x.dxf.location) for x in p.vertices]
    if len(v) != 5 or v[0] != v[4]:
        bad.append("square-lines.dxf: a polyline is not five vertices closed on its first")
        break

path = [e for e in read("ring-path.dxf").modelspace() if e.dxftype() == "POLYLINE"]
raw = [tuple(float(x) for x in line.split()) for line in open("ring-path")]
if len(path) != 1 or not path[0].is_3d_polyline:
    bad.append("ring-path.dxf: not one 3D polyline")
else:
    got = [tuple(x.dxf.location) for x in path[0].vertices]
    if len(got) != len(raw) or len(raw) != V or not all(close(a, b) for a, b in zip(got, raw)):
        bad.append(f"ring-path.dxf: {len(got)} vertices against qvpath's {len(raw)}")

# The spun square: 4dss 6; the arc from bead 0 to bead 2 is two edges.
L, M = 6, 2
spun_faces = [e for e in read("spface.dxf").modelspace() if e.dxftype() == "3DFACE"]
if len(spun_faces) != L * M:
    bad.append(f"spface.dxf: {len(spun_faces)} faces")
for name, rings in (("spun-knot.dxf", M + 1), ("nopole.dxf", M)):
    net = meshes(read(name))
    if len(net) != 1 or (net[0].dxf.m_count, net[0].dxf.n_count) != (rings, L):
        bad.append(f"{name}: not one {rings} x {L} mesh")
text, knots, rows = sdl_patch("spun-knot.sdl")
if len(knots["uknots"]) != M + 3 or len(knots["vknots"]) != L + 5 or len(rows) != M + 1:
    bad.append(f"spun-knot.sdl: {len(knots['uknots'])} u knots, {len(rows)} rows")
if "patch SpunKnot (" not in text or "shader = ( SpunKnotShader )" not in text or "uclosed" in text:
    bad.append("spun-knot.sdl: head")
if any(len(r) != L + 3 for r in rows):
    bad.append("spun-knot.sdl: rows not of 4dss + 3 entries")

for b in bad:
    print(b)
sys.exit(1 if bad else 0)
PY
# assimp reads the spun surface's files too (its DXF reader keeps the faces
# of spface.dxf; a polygon mesh it takes as points and lines).
if command -v assimp >/dev/null 2>&1; then
  for file in spface.dxf spun-knot.dxf; do
    report=$(assimp info "$file" 2>&1) || { complain "assimp fails on $file"; echo "$report"; continue; }
    grep -qE '^Faces: +[1-9]' <<<"$report" || complain "$file: assimp sees no faces"
  done
else
  complain "missing assimp (Debian package assimp-utils)"
fi
if [ "$fail" -ne 0 ]; then
  echo "---- the program printed ----"
  echo "$output"
fi
exit $fail
