#!/usr/bin/env python3
"""Draws the tool palette's pictures and the tools' mouse cursors as XPM files.

    scripts/draw-tool-art.py [--png FOLDER]

Writes src/view/resources/tools/NAME.xpm (30 x 28, a raised tile and its
pressed, lit twin NAMEhilite) and src/view/resources/cursors/NAME.xpm (24 x 24,
black on a white rim, transparent around). With --png, also writes an enlarged
sheet of everything to FOLDER for looking at (needs ImageMagick's convert).

The symbols are drawn as vector shapes in pixel units and sampled 8 x 8 times
per pixel; no third-party Python modules are needed.
"""

import math
import os
import subprocess
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
TOOL_DIR = os.path.join(ROOT, "src", "view", "resources", "tools")
CURSOR_DIR = os.path.join(ROOT, "src", "view", "resources", "cursors")

INK = (30, 32, 38)
WHITE = (255, 255, 255)
RED = (196, 40, 40)
BLUE = (38, 92, 196)
GREY = (120, 124, 130)
WOOD = (176, 118, 60)
YELLOW = (240, 196, 60)
PINK = (232, 140, 150)
STEEL = (170, 174, 182)


# --- shapes: each is (bounding box, inside test) in pixel units -------------

def polygon(points):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]

    def inside(x, y):
        # even-odd rule
        hit = False
        n = len(points)
        for i in range(n):
            x0, y0 = points[i]
            x1, y1 = points[(i + 1) % n]
            if (y0 > y) != (y1 > y):
                if x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
                    hit = not hit
        return hit
    return (min(xs), min(ys), max(xs), max(ys)), inside


def capsule(p0, p1, radius):
    """A line from p0 to p1 of width 2 * radius with round ends."""
    (x0, y0), (x1, y1) = p0, p1
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy

    def inside(x, y):
        t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        px, py = x0 + t * dx - x, y0 + t * dy - y
        return px * px + py * py <= radius * radius
    return (min(x0, x1) - radius, min(y0, y1) - radius, max(x0, x1) + radius, max(y0, y1) + radius), inside


def bar(p0, p1, width):
    """A line from p0 to p1 with square-cut ends."""
    (x0, y0), (x1, y1) = p0, p1
    length = math.hypot(x1 - x0, y1 - y0)
    nx, ny = -(y1 - y0) / length * width / 2, (x1 - x0) / length * width / 2
    return polygon([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)])


def disc(centre, radius):
    return capsule(centre, centre, radius)


def ellipse_ring(centre, rx, ry, width, start=0.0, end=360.0):
    cx, cy = centre

    def inside(x, y):
        angle = math.degrees(math.atan2((y - cy) / ry, (x - cx) / rx)) % 360
        if not (start <= angle <= end or start <= angle + 360 <= end):
            return False
        # distance to the ellipse, approximately, in pixels
        d = math.hypot((x - cx) / rx, (y - cy) / ry)
        scale = math.hypot((x - cx) / rx * rx, (y - cy) / ry * ry) / max(d, 1e-9)
        return abs(d - 1) * scale <= width / 2
    return (cx - rx - width, cy - ry - width, cx + rx + width, cy + ry + width), inside


def filled_ellipse(centre, rx, ry):
    cx, cy = centre

    def inside(x, y):
        return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1
    return (cx - rx, cy - ry, cx + rx, cy + ry), inside


def rounded_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return (x0, y0, x1, y1), inside


def polyline(points, radius):
    return [capsule(points[i], points[i + 1], radius) for i in range(len(points) - 1)]


def arrowhead(tip, direction, length, half_width):
    """A filled triangle pointing along `direction` (dx, dy) with its point at `tip`."""
    dx, dy = direction
    n = math.hypot(dx, dy)
    dx, dy = dx / n, dy / n
    bx, by = tip[0] - dx * length, tip[1] - dy * length
    return polygon([tip, (bx - dy * half_width, by + dx * half_width), (bx + dy * half_width, by - dx * half_width)])


def double_arrow(p0, p1, shaft, head_length, head_half):
    """A shaft between two outward arrowheads."""
    dx, dy = p1[0] - p0[0], p1[1] - p0[1]
    n = math.hypot(dx, dy)
    ux, uy = dx / n, dy / n
    return [bar((p0[0] + ux * head_length * 0.8, p0[1] + uy * head_length * 0.8),
                (p1[0] - ux * head_length * 0.8, p1[1] - uy * head_length * 0.8), shaft),
            arrowhead(p0, (-ux, -uy), head_length, head_half),
            arrowhead(p1, (ux, uy), head_length, head_half)]


# --- the symbols: lists of (colour, shapes) in a box of width w, height h ---

def sym_arrow(w, h):
    s = min(w, h) / 22
    ox, oy = w / 2 - 5 * s, h / 2 - 10 * s
    pts = [(0, 0), (0, 16), (4, 12.5), (7, 19), (9.6, 17.8), (6.7, 11.6), (12, 11.4)]
    outline = [(ox + x * s, oy + y * s) for x, y in pts]
    return [(INK, [polygon(outline)])]


def hand_shapes(w, h, closed):
    s = min(w, h) / 24
    cx, cy = w / 2, h / 2 + 1.5 * s
    fingers = ([(-5.4, -4, -5.4, -2), (-1.8, -5, -1.8, -3), (1.8, -5, 1.8, -3), (5.4, -4, 5.4, -2)] if closed else
               [(-5.4, -1, -5.9, -8), (-1.8, -2, -1.8, -10.5), (1.8, -2, 1.9, -10), (5.4, -1, 5.8, -7.5)])
    r, rim = 1.3 * s, 1.0 * s
    thumb = ((-6.5, 3.5), (-9.5, -0.5)) if not closed else ((-6.0, 2.5), (-8.0, 0.5))
    outer, inner = [], []
    for fx0, fy0, fx1, fy1 in fingers:
        p0, p1 = (cx + fx0 * s, cy + fy0 * s), (cx + fx1 * s, cy + fy1 * s)
        outer.append(capsule(p0, p1, r + rim))
        inner.append(capsule(p0, p1, r))
    t0, t1 = (cx + thumb[0][0] * s, cy + thumb[0][1] * s), (cx + thumb[1][0] * s, cy + thumb[1][1] * s)
    outer.append(capsule(t0, t1, r + 0.3 * s + rim))
    inner.append(capsule(t0, t1, r + 0.3 * s))
    palm = (cx - 7.0 * s, cy - 2.0 * s, cx + 7.0 * s, cy + 8.5 * s)
    outer.append(rounded_rect(palm[0] - rim, palm[1] - rim, palm[2] + rim, palm[3] + rim, 4.5 * s))
    # the palm's white covers the finger roots but not the gaps between the fingers
    palm_inner = rounded_rect(*palm, 3.6 * s)
    return [(INK, outer), (WHITE, inner + [palm_inner])]


def sym_hand(w, h):
    return hand_shapes(w, h, closed=False)


def sym_grab(w, h):
    return hand_shapes(w, h, closed=True)


def ibeam_shapes(w, h, horizontal, length, serif, weight):
    cx, cy = w / 2, h / 2
    if horizontal:
        parts = [bar((cx - length / 2, cy), (cx + length / 2, cy), weight),
                 bar((cx - length / 2, cy - serif / 2), (cx - length / 2, cy + serif / 2), weight),
                 bar((cx + length / 2, cy - serif / 2), (cx + length / 2, cy + serif / 2), weight)]
    else:
        parts = [bar((cx, cy - length / 2), (cx, cy + length / 2), weight),
                 bar((cx - serif / 2, cy - length / 2), (cx + serif / 2, cy - length / 2), weight),
                 bar((cx - serif / 2, cy + length / 2), (cx + serif / 2, cy + length / 2), weight)]
    return [(INK, parts)]


def sym_ibeam(w, h):
    return ibeam_shapes(w, h, False, h * 0.72, w * 0.3, 2.0)


def sym_ibeamhoriz(w, h):
    return ibeam_shapes(w, h, True, w * 0.66, h * 0.36, 2.0)


def sym_crosshair(w, h):
    cx, cy = w / 2, h / 2
    r = min(w, h) * 0.36
    gap = 2.5
    return [(INK, [bar((cx - r - 2, cy), (cx - gap, cy), 1.6), bar((cx + gap, cy), (cx + r + 2, cy), 1.6),
                   bar((cx, cy - r - 2), (cx, cy - gap), 1.6), bar((cx, cy + gap), (cx, cy + r + 2), 1.6),
                   ellipse_ring((cx, cy), r * 0.62, r * 0.62, 1.4)]),
            (RED, [disc((cx, cy), 1.0)])]


def lasso_shapes(w, h, weight):
    s = min(w, h) / 24
    cx, cy = w / 2 + 2 * s, h / 2 - 3.5 * s
    loop = ellipse_ring((cx, cy), 8.5 * s, 5.5 * s, weight, 0, 360)
    # the rope leaves the loop at its lower left and hangs down in a curl
    tail = [(cx - 5.5 * s, cy + 4.2 * s), (cx - 7.5 * s, cy + 7.5 * s), (cx - 7 * s, cy + 10 * s),
            (cx - 9.5 * s, cy + 12 * s), (cx - 12 * s, cy + 13.5 * s)]
    return loop, polyline(tail, weight / 2), tail[-1]


def sym_lasso(w, h):
    loop, tail, end = lasso_shapes(w, h, 1.9)
    return [(WOOD, [loop] + tail), (INK, [disc(end, 1.5)])]


def sym_shift(w, h):
    cx = w / 2
    return [(INK, double_arrow((cx, 2.5), (cx, h - 2.5), 2.2, 6.5, 5))]


def sym_transp(w, h):
    # a note beside a vertical double arrow: the pitch moves up or down
    ax = w * 0.3
    note_x, note_y = w * 0.62, h * 0.68
    return [(INK, double_arrow((ax, 2.5), (ax, h - 2.5), 2.0, 5.5, 4.2)),
            (BLUE, [filled_ellipse((note_x, note_y), 3.4, 2.6),
                    bar((note_x + 2.6, note_y - 0.5), (note_x + 2.6, note_y - 13.5), 1.6),
                    polygon([(note_x + 1.9, note_y - 13.8), (note_x + 7.5, note_y - 9.0), (note_x + 6.5, note_y - 7.4),
                             (note_x + 3.3, note_y - 10.3)])])]


def sym_move(w, h):
    cx, cy = w / 2, h / 2
    r = min(w, h) / 2 - 2
    return [(INK, double_arrow((cx, cy - r), (cx, cy + r), 2.0, 5.5, 4.3) +
             double_arrow((cx - r, cy), (cx + r, cy), 2.0, 5.5, 4.3))]


def sym_slide(w, h):
    cy = h / 2
    return [(INK, double_arrow((2.5, cy), (w - 2.5, cy), 2.2, 6.5, 5))]


def sym_stretch(w, h, n=5, amplitude=4.0):
    # an anchor bar at the left, a spring, an arrow pulling it to the right
    cy = h / 2
    left, right = w * 0.16, w - 2.5
    zig = [(left + 1, cy)]
    x0, x1 = left + 2.5, right - 8
    for i in range(n):
        zig.append((x0 + (x1 - x0) * (i + 0.5) / n, cy + (-amplitude if i % 2 == 0 else amplitude)))
    zig.append((x1 + 1, cy))
    return [(INK, [bar((left, cy - h * 0.34), (left, cy + h * 0.34), 2.2)] + polyline(zig, 0.85) +
             [bar((x1, cy), (right - 5, cy), 2.0), arrowhead((right, cy), (1, 0), 6, 4.6)])]


def playhead(w, h, top, arrows_y):
    hx = w * 0.5
    return [(RED, [bar((hx, top + 4), (hx, h - 2), 1.6), polygon([(hx - 4, top), (hx + 4, top), (hx, top + 5.5)])]),
            (INK, [arrowhead((hx - 2.5 - 4.5, arrows_y), (-1, 0), 4.5, 3.2),
                   arrowhead((hx + 2.5 + 4.5, arrows_y), (1, 0), 4.5, 3.2)])]


def sym_scrub(w, h):
    # a waveform under a playhead that is dragged left and right
    cy = h * 0.66
    wave = [(2.5 + i * (w - 5) / 40, cy + 3.5 * math.sin(i * 0.62) * (0.45 + 0.55 * math.sin(i * 0.12 + 0.5) ** 2))
            for i in range(41)]
    return [(GREY, polyline(wave, 0.75))] + playhead(w, h, 2, 9.5)


def sym_pencil(w, h):
    # a pencil lying from the lower left (point) to the upper right (eraser)
    s = min(w, h) / 24
    tip = (w / 2 - 9 * s, h / 2 + 9 * s)
    d = (1 / math.sqrt(2), -1 / math.sqrt(2))
    n = (-d[1], d[0])
    half = 3.2 * s

    def at(t, k):
        return (tip[0] + d[0] * t * s + n[0] * k * half, tip[1] + d[1] * t * s + n[1] * k * half)
    return [(INK, [polygon([at(0, 0), at(6.5, 1.15), at(23.5, 1.15), at(23.5, -1.15), at(6.5, -1.15)])]),
            (YELLOW, [polygon([at(7.3, 0.8), at(20, 0.8), at(20, -0.8), at(7.3, -0.8)])]),
            (PINK, [polygon([at(21, 0.8), at(23, 0.8), at(23, -0.8), at(21, -0.8)])]),
            ((236, 210, 170), [polygon([at(2.6, 0.42), at(6.2, 0.8), at(6.2, -0.8), at(2.6, -0.42)])])]


def sym_reshape(w, h):
    # a curve with a square handle being pulled upwards
    curve = []
    for i in range(31):
        t = i / 30
        x = 3 + t * (w - 6)
        y = h * 0.82 - math.exp(-((t - 0.5) / 0.24) ** 2) * h * 0.42
        curve.append((x, y))
    kx, ky = curve[15]
    return [(INK, polyline(curve, 0.9) + [arrowhead((kx, ky - 9), (0, -1), 4, 3.2), bar((kx, ky - 5.5), (kx, ky - 3), 1.4)]),
            (BLUE, [polygon([(kx - 3, ky - 3), (kx + 3, ky - 3), (kx + 3, ky + 3), (kx - 3, ky + 3)])]),
            (WHITE, [polygon([(kx - 1.6, ky - 1.6), (kx + 1.6, ky - 1.6), (kx + 1.6, ky + 1.6), (kx - 1.6, ky + 1.6)])]),
            (INK, [disc(curve[0], 1.6), disc(curve[-1], 1.6)])]


def sym_brush(w, h):
    # a round brush, bristles at the lower left, handle to the upper right
    s = min(w, h) / 24
    tip = (w / 2 - 9.5 * s, h / 2 + 9.5 * s)
    d = (1 / math.sqrt(2), -1 / math.sqrt(2))
    n = (-d[1], d[0])

    def at(t, k):
        return (tip[0] + d[0] * t * s + n[0] * k * s, tip[1] + d[1] * t * s + n[1] * k * s)
    bristles = polygon([at(0, 0), at(2.5, 2.4), at(7.5, 3.0), at(7.5, -3.0), at(2.5, -2.4)])
    ferrule = polygon([at(7.5, 3.0), at(11.5, 2.6), at(11.5, -2.6), at(7.5, -3.0)])
    handle = [capsule(at(12, 0), at(24, 0), 1.9 * s)]
    return [(INK, [bristles]), (STEEL, [ferrule]), (WOOD, handle),
            (INK, [bar(at(7.5, 3.0), at(7.5, -3.0), 0.7), bar(at(11.5, 2.6), at(11.5, -2.6), 0.7)])]


TOOLS = [
    ("arrow", "arrowhilite", sym_arrow),
    ("hand", "handhilite", sym_hand),
    ("ibeam", "ibeamhilite", sym_ibeam),
    ("ibeamhoriz", "ibeamhorizhilite", sym_ibeamhoriz),
    ("crosshair", "corsshairhilite", sym_crosshair),
    ("lasso", "lassohilite", sym_lasso),
    ("shift", "shifthilite", sym_shift),
    ("transp", "transphilite", sym_transp),
    ("move", "movehilite", sym_move),
    ("slide", "slidehilite", sym_slide),
    ("stretch", "stretchhilite", sym_stretch),
    ("scrub", "scrubhilite", sym_scrub),
    ("pencil", "pencilhilite", sym_pencil),
    ("reshape", "reshapehilite", sym_reshape),
    ("brush", "brushhilite", sym_brush),
]


# --- rendering ---------------------------------------------------------------

SS = 8  # samples per pixel along each axis


class Canvas:
    """Supersampled RGBA picture; shapes are painted over each other."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.samples = [[None] * (w * SS) for _ in range(h * SS)]

    def paint(self, colour, shapes, dx=0.0, dy=0.0):
        for (x0, y0, x1, y1), inside in shapes:
            i0, i1 = max(0, int((x0 + dx) * SS) - 1), min(self.w * SS, int((x1 + dx) * SS) + 2)
            j0, j1 = max(0, int((y0 + dy) * SS) - 1), min(self.h * SS, int((y1 + dy) * SS) + 2)
            for j in range(j0, j1):
                y = (j + 0.5) / SS - dy
                row = self.samples[j]
                for i in range(i0, i1):
                    if inside((i + 0.5) / SS - dx, y):
                        row[i] = colour

    def pixel(self, x, y):
        """Average colour and coverage (0..1) of one pixel."""
        r = g = b = n = 0
        for j in range(y * SS, (y + 1) * SS):
            row = self.samples[j]
            for i in range(x * SS, (x + 1) * SS):
                c = row[i]
                if c is not None:
                    r, g, b, n = r + c[0], g + c[1], b + c[2], n + 1
        if n == 0:
            return None, 0.0
        return (r / n, g / n, b / n), n / (SS * SS)


def mix(a, b, t):
    return tuple(a[k] * (1 - t) + b[k] * t for k in range(3))


def lerp_rows(top, bottom, h):
    return [mix(top, bottom, y / max(1, h - 1)) for y in range(h)]


def tile(w, h, pressed):
    """The button face behind a palette symbol, one colour per pixel."""
    if pressed:
        face = lerp_rows((126, 160, 212), (196, 216, 242), h)
        border, light, shade = (52, 92, 156), (222, 234, 250), (84, 120, 178)
    else:
        face = lerp_rows((250, 250, 250), (216, 218, 222), h)
        border, light, shade = (150, 152, 158), (255, 255, 255), (184, 186, 192)
    frame = rounded_rect(0.5, 0.5, w - 0.5, h - 0.5, 3.5)[1]
    inner = rounded_rect(1.5, 1.5, w - 1.5, h - 1.5, 2.5)[1]
    pixels = []
    for y in range(h):
        row = []
        for x in range(w):
            cx, cy = x + 0.5, y + 0.5
            if not frame(cx, cy):
                row.append(None)
            elif not inner(cx, cy):
                row.append(border)
            elif y == 1 or x == 1:
                row.append(shade if pressed else light)
            elif y == h - 2 or x == w - 2:
                row.append(light if pressed else shade)
            else:
                row.append(face[y])
        pixels.append(row)
    return pixels


def compose(background, canvas):
    out = []
    for y in range(canvas.h):
        row = []
        for x in range(canvas.w):
            colour, cover = canvas.pixel(x, y)
            base = background[y][x]
            if colour is None:
                row.append(base)
            elif base is None:
                row.append(colour if cover >= 0.5 else None)
            else:
                row.append(mix(base, colour, cover))
        out.append(row)
    return out


def quantise(pixels, limit):
    """Rounds colours to a coarser grid until at most `limit` remain."""
    for step in range(1, 64):
        q = [[None if c is None else tuple(min(255, int(round(v / step)) * step) for v in c) for c in row]
             for row in pixels]
        colours = {c for row in q for c in row if c is not None}
        if len(colours) <= limit:
            return q
    raise ValueError("too many colours")


CHARS = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789#$%&*+,-./:;<=>@[]^_`{|}~"  # no "?": trigraphs


def xpm_text(name, pixels):
    h, w = len(pixels), len(pixels[0])
    colours = sorted({c for row in pixels for c in row if c is not None})
    if len(colours) + 1 > len(CHARS) + 1:
        raise ValueError(name + ": too many colours")
    key = {c: CHARS[i] for i, c in enumerate(colours)}
    has_none = any(c is None for row in pixels for c in row)
    lines = ['"%d %d %d 1",' % (w, h, len(colours) + (1 if has_none else 0))]
    if has_none:
        lines.append('"  c None",')
    for c in colours:
        lines.append('"%s c #%02X%02X%02X",' % (key[c], c[0], c[1], c[2]))
    for y, row in enumerate(pixels):
        text = "".join(" " if c is None else key[c] for c in row)
        lines.append('"%s"%s' % (text, "," if y < h - 1 else ""))
    return "/* XPM */\nstatic const char* const %s_xpm[] = {\n%s\n};\n" % (name, "\n".join(lines))


def write(folder, name, text):
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, name + ".xpm")
    with open(path, "w") as f:
        f.write(text)
    return path


def tool_pictures(draw):
    w, h = 30, 28
    canvas = Canvas(w, h)
    for colour, shapes in draw(w, h):
        canvas.paint(colour, shapes)
    normal = quantise(compose(tile(w, h, False), canvas), 32)
    lit = quantise(compose(tile(w, h, True), canvas), 80)
    return normal, lit


# --- cursors: the symbol in black with a white rim ---------------------------

CURSOR_SIZE = 24

def hollow(layers, colours):
    """The layers with the given colours painted white instead."""
    return [(WHITE if colour in colours else colour, shapes) for colour, shapes in layers]


CURSORS = [
    # The hot spots are set where the cursors are loaded (KoCursorArt.cpp).
    ("lasso", lambda w, h: [(INK, [lasso_shapes(w, h, 1.7)[0]] + lasso_shapes(w, h, 1.7)[1])]),
    ("shift", sym_shift),
    ("transpose", sym_transp),
    ("slide", sym_slide),
    ("stretch", lambda w, h: sym_stretch(w, h, 2, 4.5)),
    ("scrub", lambda w, h: playhead(w, h, 1, 12)),
    ("hibeam", lambda w, h: ibeam_shapes(w, h, True, 17, 8, 1.6)),
    ("hand", sym_hand),
    ("grab", sym_grab),
    # Drawn hollow where the palette colours them, so pencil and brush differ.
    ("pencil", lambda w, h: hollow(sym_pencil(w, h), (YELLOW, PINK, (236, 210, 170)))),
    ("reshape", sym_reshape),
    ("brush", lambda w, h: hollow(sym_brush(w, h), (STEEL,))),
]


def cursor_picture(draw):
    w = h = CURSOR_SIZE
    symbol = Canvas(w, h)
    for colour, shapes in draw(w, h):
        # cursors are two-coloured: every ink becomes black, white stays white
        symbol.paint(WHITE if colour == WHITE else INK, shapes)
    solid = [[symbol.pixel(x, y) for x in range(w)] for y in range(h)]
    ink = [[c is not None and cover >= 0.45 for c, cover in row] for row in solid]
    out = [[None] * w for _ in range(h)]
    for y in range(h):
        for x in range(w):
            if ink[y][x]:
                colour = solid[y][x][0]
                out[y][x] = (255, 255, 255) if colour[0] > 128 else (0, 0, 0)
            elif any(ink[yy][xx] for yy in range(max(0, y - 1), min(h, y + 2))
                     for xx in range(max(0, x - 1), min(w, x + 2))):
                out[y][x] = (255, 255, 255)
    return out


def main():
    png_folder = None
    if len(sys.argv) == 3 and sys.argv[1] == "--png":
        png_folder = sys.argv[2]
    elif len(sys.argv) != 1:
        sys.exit(__doc__)
    written = []
    for normal_name, lit_name, draw in TOOLS:
        normal, lit = tool_pictures(draw)
        written.append(write(TOOL_DIR, normal_name, xpm_text(normal_name, normal)))
        written.append(write(TOOL_DIR, lit_name, xpm_text(lit_name, lit)))
    for name, draw in CURSORS:
        written.append(write(CURSOR_DIR, name, xpm_text(name + "_cursor", cursor_picture(draw))))
    print("wrote %d pictures" % len(written))
    if png_folder:
        os.makedirs(png_folder, exist_ok=True)
        tools = [p for p in written if os.sep + "tools" + os.sep in p]
        cursors = [p for p in written if os.sep + "cursors" + os.sep in p]
        sheet = os.path.join(png_folder, "tool-art.png")
        subprocess.check_call(["montage"] + tools + ["-tile", "6x", "-geometry", "+4+4", "-background", "#d8d8d8",
                                                      "-scale", "400%", sheet])
        subprocess.check_call(["montage"] + cursors + ["-tile", "9x", "-geometry", "+4+4", "-background", "#60a060",
                                                        "-scale", "500%", os.path.join(png_folder, "cursor-art.png")])
        print("wrote " + png_folder)


if __name__ == "__main__":
    main()
