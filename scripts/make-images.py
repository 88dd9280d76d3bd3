#!/usr/bin/env python3
"""Makes the title artwork and the story's speaker pictures (content/IMAGE/) as PNG files.

Standard library only (zlib for the compression). The pictures are committed; the build does not
run this. The output is the same on every run.
"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))  # png_file sits beside this script
from png_file import png_bytes  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "IMAGE")


def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a) in 0..255, y = 0 at the top."""
    rows = bytearray()
    previous = bytes(width * 4)
    for y in range(height):
        line = bytearray()
        for x in range(width):
            line.extend(bytes(max(0, min(255, int(round(c)))) for c in pixel(x, y)))
        # The "up" filter: smooth gradients become runs of small numbers that compress well.
        rows.append(2)
        rows.extend((line[i] - previous[i]) & 0xFF for i in range(len(line)))
        previous = bytes(line)

    png = png_bytes(width, height, rows)
    with open(path, "wb") as f:
        f.write(png)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def over(dst, src):
    """src (r, g, b, a 0..1) over dst (r, g, b, a 0..1)."""
    a = src[3] + dst[3] * (1 - src[3])
    if a <= 0:
        return (0, 0, 0, 0)
    return tuple((src[i] * src[3] + dst[i] * dst[3] * (1 - src[3])) / a for i in range(3)) + (a,)


def smooth_disc(d, radius, edge=1.5):
    return max(0.0, min(1.0, (radius - d) / edge + 0.5))


def title():
    w, h = 540, 960
    rng = random.Random(7)
    stars = [(rng.randrange(w), rng.randrange(int(h * 0.6)), rng.random()) for _ in range(140)]
    star_map = {}
    for sx, sy, b in stars:
        star_map[(sx, sy)] = b
    top, bottom = (12, 16, 52), (70, 40, 110)
    moon = (400, 170, 58)
    portal = (270, 690, 150, 210)

    def pixel(x, y):
        t = y / (h - 1)
        c = mix(top, bottom, t) + (255,)
        col = (c[0] / 255, c[1] / 255, c[2] / 255, 1.0)
        b = star_map.get((x, y))
        if b is not None:
            col = over(col, (1, 1, 0.9, 0.5 + 0.5 * b))
        d = math.hypot(x - moon[0], y - moon[1])
        col = over(col, (1.0, 0.95, 0.8, 0.25 * smooth_disc(d, moon[2] + 18, 18)))
        col = over(col, (1.0, 0.96, 0.85, smooth_disc(d, moon[2])))
        # The portal: a glowing ring standing on the floor line.
        px, py, rx, ry = portal
        e = math.hypot((x - px) / rx, (y - py) / ry)
        ring = max(0.0, 1 - abs(e - 1) * 14)
        col = over(col, (0.55, 0.85, 1.0, 0.9 * ring))
        if e < 1:
            col = over(col, (0.35, 0.6, 0.95, 0.35 * (1 - e)))
        if y > 870:
            col = over(col, (0.05, 0.05, 0.12, 0.85))
        return tuple(v * 255 for v in col[:3]) + (255,)

    write_png(os.path.join(OUT, "title.png"), w, h, pixel)


def elvarn():
    s = 256

    def pixel(x, y):
        col = (0, 0, 0, 0)
        # Horns.
        for hx in (88, 168):
            dx, dy = x - hx, y - 60
            if dy < 0 and abs(dx) < (dy + 60) * 0.35:
                col = over(col, (0.85, 0.78, 0.6, 1.0))
        # Head.
        d = math.hypot((x - 128) / 92, (y - 140) / 86)
        col = over(col, (0.36, 0.3, 0.62, smooth_disc(d * 92, 92)))
        # Ears.
        for ex in (40, 216):
            d2 = math.hypot((x - ex) / 26, (y - 120) / 40)
            col = over(col, (0.3, 0.25, 0.55, smooth_disc(d2 * 26, 26)))
        # Eyes with highlights.
        for ex in (96, 160):
            de = math.hypot(x - ex, y - 130)
            col = over(col, (1, 0.85, 0.3, smooth_disc(de, 17)))
            col = over(col, (0.1, 0.05, 0.1, smooth_disc(de, 9)))
            col = over(col, (1, 1, 1, smooth_disc(math.hypot(x - ex - 4, y - 126), 3)))
        # Mouth.
        dm = math.hypot((x - 128) / 26, (y - 182) / 12)
        if y > 182:
            col = over(col, (0.2, 0.1, 0.25, smooth_disc(dm * 26, 26)))
        return tuple(v * 255 for v in col[:3]) + (col[3] * 255,)

    write_png(os.path.join(OUT, "elvarn.png"), s, s, pixel)


def fairy():
    s = 256

    def pixel(x, y):
        col = (0, 0, 0, 0)
        # Glow.
        d = math.hypot(x - 128, y - 128)
        col = over(col, (1.0, 0.95, 0.6, 0.45 * max(0.0, 1 - d / 120)))
        # Wings.
        for wx, sgn in ((84, -1), (172, 1)):
            dw = math.hypot((x - wx) / 46, (y - 108) / 70)
            col = over(col, (0.7, 0.95, 1.0, 0.75 * smooth_disc(dw * 46, 46)))
        # Body and head.
        db = math.hypot((x - 128) / 22, (y - 160) / 44)
        col = over(col, (0.55, 0.85, 0.5, smooth_disc(db * 22, 22)))
        dh = math.hypot(x - 128, y - 98)
        col = over(col, (1.0, 0.87, 0.75, smooth_disc(dh, 26)))
        for ex in (119, 137):
            col = over(col, (0.15, 0.1, 0.2, smooth_disc(math.hypot(x - ex, y - 98), 3.5)))
        return tuple(v * 255 for v in col[:3]) + (col[3] * 255,)

    write_png(os.path.join(OUT, "fairy.png"), s, s, pixel)


def loading():
    s = 96

    def pixel(x, y):
        d = math.hypot(x - 48, y - 48)
        ang = (math.atan2(y - 48, x - 48) + math.pi) / (2 * math.pi)
        ring = smooth_disc(abs(d - 36), 6)
        return (255, 255, 255, 255 * ring * (0.2 + 0.8 * ang))

    write_png(os.path.join(OUT, "loading.png"), s, s, pixel)


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    title()
    elvarn()
    fairy()
    loading()
    for name in sorted(os.listdir(OUT)):
        print(name, os.path.getsize(os.path.join(OUT, name)))
