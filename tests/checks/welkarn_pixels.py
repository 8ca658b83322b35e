# Reads ImageMagick's text dump of a picture on standard input and prints
# one count: "quarters" (quarters of the picture with lit pixels), "rings"
# (white pixels in the middle of the two left quarters, where no text goes), "boxes" (connected regions of the tree's
# label-box colour) or "bottom_text" (white pixels in the 50 bottom rows).
import re
import sys

what = sys.argv[1]
pixels = {}
width = height = 0
for line in sys.stdin:
    m = re.match(r"(\d+),(\d+): \((\d+),(\d+),(\d+)", line)
    if not m:
        continue
    x, y, r, g, b = (int(v) for v in m.groups())
    pixels[(x, y)] = (r, g, b)
    width, height = max(width, x + 1), max(height, y + 1)


def lit(c):
    return max(c) > 60


def white(c):
    return min(c) > 230


def box(c):
    return abs(c[0] - 26) < 8 and abs(c[1] - 64) < 8 and abs(c[2] - 102) < 8


if what == "quarters":
    count = 0
    for qx in (0, 1):
        for qy in (0, 1):
            n = sum(1 for (x, y), c in pixels.items()
                    if x // (width // 2) == qx and y // (height // 2) == qy and lit(c))
            count += n > 50
    print(count)
elif what == "rings":
    def middle(x, y):
        return width // 8 < x < 3 * width // 8 and (height // 8 < y < 3 * height // 8 or
                                                     5 * height // 8 < y < 7 * height // 8)
    print(sum(1 for (x, y), c in pixels.items() if middle(x, y) and white(c)))
elif what == "bottom_text":
    print(sum(1 for (x, y), c in pixels.items() if y >= height - 50 and white(c)))
elif what == "boxes":
    seen = set()
    regions = 0
    for start, c in pixels.items():
        if start in seen or not box(c):
            continue
        regions += 1
        stack = [start]
        seen.add(start)
        size = 0
        while stack:
            x, y = stack.pop()
            size += 1
            for n in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                if n not in seen and n in pixels and box(pixels[n]):
                    seen.add(n)
                    stack.append(n)
        if size < 30:
            regions -= 1
    print(regions)
