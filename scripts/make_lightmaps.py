#!/usr/bin/env python3
"""Writes the other world's baked light maps (content/LIGHTMAP/PortalWorld_N.png).

The maps stand in for a real bake: small, smooth RGB gradients, warm near the portal and cool
towards the back, the same bytes on every run. Run it again after changing the recipe below.
"""
import math
import os
import pathlib
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))  # png_file sits beside this script
from png_file import png_bytes  # noqa: E402

SIZE = 16
# (name, colour at the bottom-left, colour at the top-right, strength of the centre glow)
MAPS = [
    ("PortalWorld_0", (214, 196, 170), (120, 132, 168), 0.35),  # floor and ceiling
    ("PortalWorld_1", (196, 176, 150), (96, 112, 150), 0.20),   # walls
    ("PortalWorld_2", (230, 220, 200), (150, 160, 190), 0.50),  # scenery
]


def pixel(x, y, low, high, glow):
    t = (x + y) / (2 * (SIZE - 1))
    d = math.hypot(x - (SIZE - 1) / 2, y - (SIZE - 1) / 2) / (SIZE / 2)
    boost = 1 + glow * max(0.0, 1 - d)
    return bytes(min(255, round((a + (b - a) * t) * boost)) for a, b in zip(low, high))


def png(low, high, glow):
    rows = b"".join(b"\x00" + b"".join(pixel(x, y, low, high, glow) for x in range(SIZE)) for y in range(SIZE))
    return png_bytes(SIZE, SIZE, rows, colour_type=2)


def main():
    out = pathlib.Path(__file__).resolve().parent.parent / "content" / "LIGHTMAP"
    out.mkdir(parents=True, exist_ok=True)
    for name, low, high, glow in MAPS:
        (out / f"{name}.png").write_bytes(png(low, high, glow))


if __name__ == "__main__":
    main()
