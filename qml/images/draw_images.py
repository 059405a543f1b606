#!/usr/bin/env python3
"""Draws every picture of the interface into this folder.

Python 3 standard library only: a small RGBA canvas and a PNG writer. The
preset pictures are drawn from the layouts of ../components/modeCoord.js and
the picture names of the preset buttons (SelfBtn4ch.qml, SelfBtn9ch.qml). The
output is deterministic, so running it again changes no committed file unless
a drawing changed.

    python3 qml/images/draw_images.py [output folder]
    python3 qml/images/draw_images.py --check [folder]   (exit 1 when stale)
"""

import ast
import math
import os
import re
import struct
import sys
import zlib

# ---------------------------------------------------------------------------
# Preset layouts, read from the interface's own layout script and preset
# buttons, so that a picture always shows what its button applies.
# ---------------------------------------------------------------------------
COMPONENTS = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "components"))


def _top_level_split(text, sep=","):
    parts, depth, cur = [], 0, ""
    for ch in text:
        if ch in "([{":
            depth += 1
        elif ch in ")]}":
            depth -= 1
        if ch == sep and depth == 0:
            parts.append(cur)
            cur = ""
        else:
            cur += ch
    parts.append(cur)
    return parts


def _js_layout_functions(source):
    """The script's layout functions ("...Layout") as Python functions.

    They are plain arithmetic: "var" declarations and one "return" of an
    array literal, with Math.floor as the only call."""
    functions = {}
    for m in re.finditer(r"^function (\w+Layout)\(([^)]*)\) \{\n(.*?)^\}", source, re.M | re.S):
        name, params, body = m.group(1), m.group(2), m.group(3)
        lines = ["def %s(%s):" % (name, params)]
        for stmt in body.split(";"):
            stmt = " ".join(stmt.split()).replace("Math.floor", "math.floor")
            if not stmt:
                continue
            if stmt.startswith("var "):
                for decl in _top_level_split(stmt[4:]):
                    lines.append("    " + decl.strip())
            elif stmt.startswith("return "):
                lines.append("    " + stmt)
            else:
                raise ValueError("unexpected statement in %s: %s" % (name, stmt))
        scope = {"math": math}
        exec("\n".join(lines), scope)
        functions[name] = scope[name]
    return functions


def _js_array(source, name):
    m = re.search(r"^var %s = (\[.*?\]);$" % name, source, re.M | re.S)
    return ast.literal_eval(m.group(1))


def _button_pictures(qml):
    """Key -> (picture stem, pressed picture stem) of a preset button file."""
    pictures = {}
    for m in re.finditer(r'font: "(\w+)\.png"; back: "(\w+)\.png"; key: (\d+)', qml):
        pictures[int(m.group(3))] = (m.group(1), m.group(2))
    return pictures


def button_presets():
    """Picture stem -> (pressed stem, layout), for every preset button.

    A layout is a list of (channel, x, y, w, h) in fractions of the output
    picture, in drawing order (lower channels above higher ones), or a channel
    number alone for a single-window preset."""
    with open(os.path.join(COMPONENTS, "modeCoord.js"), encoding="utf-8") as f:
        script = f.read()
    layouts = _js_layout_functions(script)
    # A large area, so that the layouts' whole-pixel corrections stay small.
    A, B = 1920, 1080
    result = {}
    for table, button_file in (("presets4ch", "SelfBtn4ch.qml"), ("presets9ch", "SelfBtn9ch.qml")):
        with open(os.path.join(COMPONENTS, button_file), encoding="utf-8") as f:
            pictures = _button_pictures(f.read())
        for key, entry in enumerate(_js_array(script, table)):
            stem, pressed = pictures[key]
            if len(entry) > 2:
                layout = entry[2]
            else:
                windows = layouts[entry[1]](A, B)
                layout = [(ch, (x - 4) / A, (y - 4) / B, w / A, h / B)
                          for ch, x, y, w, h in sorted(windows, key=lambda win: -win[0])]
            result[stem] = (pressed, layout)
    return result


# ---------------------------------------------------------------------------
# Layouts of the pictures that no button shows, kept with the set.
#
# Each entry: picture stem -> windows as (channel, x, y, w, h), in fractions of
# the output picture, in drawing order: a later window lies above an earlier
# one. The pressed picture (stem + "_bk") is drawn from the same entry in greys.
# ---------------------------------------------------------------------------
T = 1.0 / 3.0
H = 0.5

EXTRA_LAYOUTS = {
    "avg3": [(3, 2 * T, 0, T, 1), (2, T, 0, T, 1), (1, 0, 0, T, 1)],
    "full_left_bottom": [(2, 0, 0, 1, 1), (1, 1 / 12, H, T, T)],
    "full_right_top": [(2, 0, 0, 1, 1), (1, 7 / 12, 1 / 6, T, T)],
    "full_right_bottom": [(2, 0, 0, 1, 1), (1, 7 / 12, H, T, T)],
    "left1right3_btn": [(4, 2 * T, 2 * T, T, T), (3, 2 * T, T, T, T), (2, 2 * T, 0, T, T),
                        (1, 0, 0, 2 * T, 1)],
    "top3bottom1": [(1, 0, T, 1, 2 * T), (4, 2 * T, 0, T, T), (3, T, 0, T, T), (2, 0, 0, T, T)],
    "two_btn2": [(1, H, 0, H, 1), (2, 0, 0, H, 1)],
    "two_btn4": [(1, 0, H, 1, H), (2, 0, 0, 1, H)],
}

# ---------------------------------------------------------------------------
# Canvas and PNG writer
# ---------------------------------------------------------------------------


class Canvas:
    def __init__(self, w, h, color=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.buf = bytearray(bytes(color) * (w * h))

    def blend(self, x, y, color, cov):
        if cov <= 0 or x < 0 or y < 0 or x >= self.w or y >= self.h:
            return
        a = (color[3] / 255.0) * min(cov, 1.0)
        i = (y * self.w + x) * 4
        da = self.buf[i + 3] / 255.0
        oa = a + da * (1 - a)
        if oa <= 0:
            return
        for k in range(3):
            c = (color[k] * a + self.buf[i + k] * da * (1 - a)) / oa
            self.buf[i + k] = int(round(c))
        self.buf[i + 3] = int(round(oa * 255))

    def fill_rect(self, x0, y0, x1, y1, color):
        """Opaque fill of [x0, x1) x [y0, y1), whole pixels."""
        x0, y0 = max(0, int(round(x0))), max(0, int(round(y0)))
        x1, y1 = min(self.w, int(round(x1))), min(self.h, int(round(y1)))
        if x1 <= x0 or y1 <= y0:
            return
        row = bytes(color) * (x1 - x0)
        for y in range(y0, y1):
            i = (y * self.w + x0) * 4
            self.buf[i:i + len(row)] = row

    def coverage_fill(self, x0, y0, x1, y1, cov_at, color):
        """Blends color over the box by a coverage function of pixel centres."""
        for y in range(max(0, int(y0)), min(self.h, int(math.ceil(y1)))):
            for x in range(max(0, int(x0)), min(self.w, int(math.ceil(x1)))):
                self.blend(x, y, color, cov_at(x + 0.5, y + 0.5))

    def round_rect(self, x0, y0, x1, y1, r, color):
        self.fill_rect(x0 + r, y0, x1 - r, y1, color)
        self.fill_rect(x0, y0 + r, x0 + r, y1 - r, color)
        self.fill_rect(x1 - r, y0 + r, x1, y1 - r, color)
        for cx, cy in ((x0 + r, y0 + r), (x1 - r, y0 + r), (x0 + r, y1 - r), (x1 - r, y1 - r)):
            bx = x0 if cx < (x0 + x1) / 2 else x1 - r
            by = y0 if cy < (y0 + y1) / 2 else y1 - r
            self.coverage_fill(bx, by, bx + r, by + r,
                               lambda px, py, cx=cx, cy=cy: r - math.hypot(px - cx, py - cy) + 0.5,
                               color)

    def disc(self, cx, cy, r, color):
        self.coverage_fill(cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1,
                           lambda px, py: r - math.hypot(px - cx, py - cy) + 0.5, color)

    def line(self, xa, ya, xb, yb, width, color):
        half = width / 2.0
        dx, dy = xb - xa, yb - ya
        length2 = dx * dx + dy * dy

        def cov(px, py):
            t = max(0.0, min(1.0, ((px - xa) * dx + (py - ya) * dy) / length2))
            return half - math.hypot(px - (xa + t * dx), py - (ya + t * dy)) + 0.5

        self.coverage_fill(min(xa, xb) - half - 1, min(ya, yb) - half - 1,
                           max(xa, xb) + half + 1, max(ya, yb) + half + 1, cov, color)

    def frame(self, x0, y0, x1, y1, t, color):
        """A frame t pixels wide centred on the box's edges."""
        h = t / 2.0
        self.fill_rect(x0 - h, y0 - h, x1 + h, y0 + h, color)
        self.fill_rect(x0 - h, y1 - h, x1 + h, y1 + h, color)
        self.fill_rect(x0 - h, y0 - h, x0 + h, y1 + h, color)
        self.fill_rect(x1 - h, y0 - h, x1 + h, y1 + h, color)

    def png(self):
        raw = bytearray()
        stride = self.w * 4
        for y in range(self.h):
            raw.append(0)
            raw += self.buf[y * stride:(y + 1) * stride]

        def chunk(tag, data):
            body = tag + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        return (b"\x89PNG\r\n\x1a\n"
                + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
                + chunk(b"IEND", b""))


# Bold figures on a 5 x 7 grid.
DIGITS = {
    "0": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "1": ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "2": [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    "3": ["####.", "....#", "....#", ".###.", "....#", "....#", "####."],
    "4": ["...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."],
    "5": ["#####", "#....", "####.", "....#", "....#", "#...#", ".###."],
    "6": ["..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."],
    "7": ["#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."],
    "8": [".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."],
    "9": [".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."],
}


def figure(canvas, digit, cx, cy, cell, color):
    """Draws one figure centred on (cx, cy); cell is the size of a grid square."""
    rows = DIGITS[digit]
    x0 = cx - 2.5 * cell
    y0 = cy - 3.5 * cell
    for r, line in enumerate(rows):
        for c, ch in enumerate(line):
            if ch == "#":
                canvas.fill_rect(x0 + c * cell, y0 + r * cell,
                                 x0 + (c + 1) * cell, y0 + (r + 1) * cell, color)


# ---------------------------------------------------------------------------
# Pictures
# ---------------------------------------------------------------------------
PRESET_SIZE = 490
NORMAL = {"face": (244, 246, 250, 255), "window": (252, 252, 252, 255),
          "line": (0, 0, 0, 255), "figure": (0, 0, 0, 255)}
GREYS = {"face": (190, 190, 190, 255), "window": (212, 212, 212, 255),
         "line": (96, 96, 96, 255), "figure": (80, 80, 80, 255)}


def preset_picture(windows, colors):
    s = PRESET_SIZE
    c = Canvas(s, s)
    c.round_rect(8, 8, s - 8, s - 8, 56, colors["face"])
    area0, area = 60, s - 120
    line_w = 14
    if windows is None:
        return c
    boxes = [(ch, area0 + fx * area, area0 + fy * area,
              area0 + (fx + fw) * area, area0 + (fy + fh) * area)
             for ch, fx, fy, fw, fh in windows]
    for i, (ch, x0, y0, x1, y1) in enumerate(boxes):
        c.fill_rect(x0, y0, x1, y1, colors["window"])
        c.frame(x0, y0, x1, y1, line_w, colors["line"])
        cell = max(4, min(16, int(min(x1 - x0, y1 - y0) / 14)))
        cx, cy = figure_place(x0, y0, x1, y1, cell, boxes[i + 1:], line_w)
        figure(c, str(ch), cx, cy, cell, colors["figure"])
    return c


def figure_place(x0, y0, x1, y1, cell, above, margin):
    """Centre of a figure in the window, moved off the windows drawn above it."""
    hw, hh = 2.5 * cell + margin, 3.5 * cell + margin
    spots = [(x0 + (x1 - x0) * i / 8.0, y0 + (y1 - y0) * j / 8.0)
             for i in range(1, 8) for j in range(1, 8)]
    mx, my = (x0 + x1) / 2, (y0 + y1) / 2
    spots.sort(key=lambda p: (p[0] - mx) ** 2 + (p[1] - my) ** 2)
    for px, py in spots:
        if px - hw < x0 or px + hw > x1 or py - hh < y0 or py + hh > y1:
            continue
        if all(px + hw <= a0 or px - hw >= a1 or py + hh <= b0 or py - hh >= b1
               for _, a0, b0, a1, b1 in above):
            return px, py
    return mx, my


def single_picture(ch, colors):
    s = PRESET_SIZE
    c = Canvas(s, s)
    c.round_rect(8, 8, s - 8, s - 8, 56, colors["face"])
    figure(c, str(ch), s / 2, s / 2, 40, colors["figure"])
    return c


def background():
    w, h = 512, 384
    c = Canvas(w, h)
    top, bottom = (206, 222, 240), (246, 249, 252)
    for y in range(h):
        t = y / (h - 1)
        col = tuple(int(round(top[k] + (bottom[k] - top[k]) * t)) for k in range(3)) + (255,)
        c.fill_rect(0, y, w, y + 1, col)
    return c


def logo():
    # A neutral emblem: a screen divided into four windows.
    w, h = 464, 186
    c = Canvas(w, h)
    blue = (40, 70, 140, 255)
    x0, y0, x1, y1 = 150, 18, 314, 150
    c.round_rect(x0 - 10, y0 - 10, x1 + 10, y1 + 10, 14, blue)
    c.fill_rect(x0, y0, x1, y1, (230, 236, 248, 255))
    c.fill_rect(x0, (y0 + y1) / 2 - 4, x1, (y0 + y1) / 2 + 4, blue)
    c.fill_rect((x0 + x1) / 2 - 4, y0, (x0 + x1) / 2 + 4, y1, blue)
    c.fill_rect(200, y1 + 10, 264, y1 + 18, blue)
    c.fill_rect(180, y1 + 18, 284, y1 + 26, blue)
    return c


def delete_button():
    s = 64
    c = Canvas(s, s)
    c.disc(s / 2, s / 2, s / 2 - 1, (0, 0, 0, 255))
    white = (255, 255, 255, 255)
    c.line(20, 20, 44, 44, 7, white)
    c.line(44, 20, 20, 44, 7, white)
    return c


def broom():
    s = 90
    c = Canvas(s, s)
    c.line(66, 8, 40, 50, 7, (120, 72, 30, 255))
    straw = (222, 178, 60, 255)
    c.line(40, 50, 22, 80, 26, straw)
    c.line(32, 46, 48, 56, 8, (170, 40, 40, 255))
    for k in range(5):
        c.line(24 + k * 5, 64, 12 + k * 7, 86, 2, (150, 110, 30, 255))
    return c


def ico(sizes):
    """An icon file whose images are PNG data, one per size."""
    images = []
    for n in sizes:
        c = Canvas(n, n)
        blue, light = (30, 90, 200, 255), (235, 242, 255, 255)
        c.fill_rect(0, 0, n, n, blue)
        m, g = max(2, n // 8), max(1, n // 16)
        half = n / 2
        for (a, b) in ((m, m), (half + g, m), (m, half + g), (half + g, half + g)):
            c.fill_rect(a, b, a + half - m - g, b + half - m - g, light)
        images.append((n, c.png()))
    head = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, data = b"", b""
    for n, png in images:
        entries += struct.pack("<BBBBHHII", n % 256, n % 256, 0, 0, 1, 32, len(png), offset + len(data))
        data += png
    return head + entries + data


def all_pictures():
    """Yields (file name, bytes) of every picture of the set."""
    presets = button_presets()
    for stem, (pressed, layout) in presets.items():
        if isinstance(layout, int):
            yield stem + ".png", single_picture(layout, NORMAL).png()
            yield pressed + ".png", single_picture(layout, GREYS).png()
        else:
            yield stem + ".png", preset_picture(layout, NORMAL).png()
            yield pressed + ".png", preset_picture(layout, GREYS).png()
    for stem, windows in EXTRA_LAYOUTS.items():
        yield stem + ".png", preset_picture(windows, NORMAL).png()
        yield stem + "_bk.png", preset_picture(windows, GREYS).png()
    yield "background.png", background().png()
    no_logo = logo().png()
    yield "no_logo.png", no_logo
    yield "logo_pelumra.png", no_logo
    yield "deleteChx.png", delete_button().png()
    yield "clearAll.png", broom().png()
    yield "split_icon.ico", ico([16, 32, 48])


def check(folder):
    """Exit status 1 when a file in folder differs from what the script draws."""
    stale = []
    for name, data in all_pictures():
        path = os.path.join(folder, name)
        if not os.path.exists(path) or open(path, "rb").read() != data:
            stale.append(name)
    for name in stale:
        print("out of date: " + name)
    return 1 if stale else 0


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    if sys.argv[1:2] == ["--check"]:
        sys.exit(check(sys.argv[2] if len(sys.argv) > 2 else here))
    out = sys.argv[1] if len(sys.argv) > 1 else here
    count = 0
    for name, data in all_pictures():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
        count += 1
    print("%d files written to %s" % (count, out))


if __name__ == "__main__":
    main()
