#!/usr/bin/env python3
"""Draws the built-in media files of the media folder into resources/.

    resources/PNG/1.png  audio.png     play sign in a ring
    resources/PNG/2.png  alert.png     bell
    resources/PNG/3.png  record.png    red dot in a ring
    resources/PNG/4.png  SubArrow.png  arrow pointing right
    resources/PNG/5.png  video.png     film strip with a play sign
    resources/MP3/6.mp3  _1sec.mp3     one second of silence, mono, 44.1 kHz, 128 kbit/s (ffmpeg)

The icons are 24 x 24 RGBA, drawn from simple shapes with 8 x 8 supersampling, so the output is
the same on every run. Run from anywhere: python3 tools/make_builtin_media/make_builtin_media.py
"""
import math
import os
import struct
import subprocess
import sys
import zlib

SIZE = 24
SAMPLES = 8
ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def ring(cx, cy, outer, inner):
    return lambda x, y: inner * inner <= (x - cx) ** 2 + (y - cy) ** 2 <= outer * outer


def disk(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def rounded_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def polygon(points):
    def inside(x, y):
        result = False
        n = len(points)
        for i in range(n):
            xa, ya = points[i]
            xb, yb = points[(i + 1) % n]
            if (ya > y) != (yb > y) and x < (xb - xa) * (y - ya) / (yb - ya) + xa:
                result = not result
        return result
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(shape, hole):
    return lambda x, y: shape(x, y) and not hole(x, y)


def render(layers):
    """layers: list of (shape, (r, g, b, a)) painted in order."""
    pixels = bytearray()
    for py in range(SIZE):
        pixels.append(0)  # PNG filter type: none
        for px in range(SIZE):
            r = g = b = a = 0.0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) / SAMPLES
                    y = py + (sy + 0.5) / SAMPLES
                    cr = cg = cb = ca = 0.0
                    for shape, (lr, lg, lb, la) in layers:
                        if shape(x, y):
                            alpha = la / 255.0
                            cr = lr * alpha + cr * (1 - alpha)
                            cg = lg * alpha + cg * (1 - alpha)
                            cb = lb * alpha + cb * (1 - alpha)
                            ca = alpha + ca * (1 - alpha)
                    r += cr
                    g += cg
                    b += cb
                    a += ca
            n = SAMPLES * SAMPLES
            if a > 0:
                pixels += bytes((round(r / a), round(g / a), round(b / a), round(255 * a / n)))
            else:
                pixels += bytes((0, 0, 0, 0))
    return bytes(pixels)


def png(raw):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


BLUE = (38, 110, 180, 255)
RED = (214, 40, 40, 255)
GOLD = (230, 160, 20, 255)
DARK = (60, 60, 70, 255)
WHITE = (255, 255, 255, 255)
GREEN = (40, 140, 70, 255)

C = SIZE / 2.0


def audio():
    return [(disk(C, C, 11.5), WHITE),
            (ring(C, C, 11.5, 9.5), BLUE),
            (polygon([(9.0, 6.5), (9.0, 17.5), (18.0, 12.0)]), BLUE)]


def alert():
    bell = union(polygon([(5.5, 17.0), (18.5, 17.0), (16.5, 14.0), (16.5, 9.5), (7.5, 9.5), (7.5, 14.0)]),
                 disk(C, 9.5, 4.5))
    return [(union(bell, rounded_rect(4.0, 16.5, 20.0, 18.5, 1.0)), GOLD),
            (disk(C, 20.0, 2.2), GOLD),
            (disk(C, 4.2, 1.5), GOLD)]


def record():
    return [(disk(C, C, 11.5), WHITE),
            (ring(C, C, 11.5, 9.5), DARK),
            (disk(C, C, 6.0), RED)]


def sub_arrow():
    return [(polygon([(3.0, 9.5), (13.0, 9.5), (13.0, 5.0), (21.0, 12.0), (13.0, 19.0), (13.0, 14.5),
                      (3.0, 14.5)]), GREEN)]


def video():
    strip = rounded_rect(2.0, 4.0, 22.0, 20.0, 1.5)
    holes = union(*[rect(x, y, x + 1.8, y + 1.6) for x in (3.6, 7.6, 11.6, 15.6, 19.6) for y in (5.2, 17.2)])
    return [(minus(strip, holes), DARK),
            (rect(4.0, 8.0, 20.0, 16.0), WHITE),
            (polygon([(10.0, 9.0), (10.0, 15.0), (15.0, 12.0)]), BLUE)]


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    print("wrote", os.path.relpath(path, ROOT), len(data), "bytes")


def main():
    for number, layers in ((1, audio()), (2, alert()), (3, record()), (4, sub_arrow()), (5, video())):
        write(os.path.join(ROOT, "resources", "PNG", "%d.png" % number), png(render(layers)))
    mp3 = os.path.join(ROOT, "resources", "MP3", "6.mp3")
    os.makedirs(os.path.dirname(mp3), exist_ok=True)
    subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "anullsrc=r=44100:cl=mono",
                    "-t", "1", "-c:a", "libmp3lame", "-b:a", "128k", "-map_metadata", "-1", "-fflags", "+bitexact",
                    "-flags:a", "+bitexact", "-id3v2_version", "0", "-write_id3v1", "0", "-write_xing", "0", mp3],
                   check=True)
    print("wrote", os.path.relpath(mp3, ROOT), os.path.getsize(mp3), "bytes")


if __name__ == "__main__":
    sys.exit(main())
