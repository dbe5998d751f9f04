#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prepares one SVG for rsvg-convert and writes it to stdout.

    svg-prep.py IN.svg [--flip] [--slash]

Text in Andika is turned into outlines (with fontTools, Debian's python3-fonttools) so the result
never depends on the fonts or fontconfig set-up of the machine that renders it. --flip mirrors the
picture left-to-right (the game wants sprites facing right); --slash draws a "switched off" bar
across it. ANDIKA_DIR names the folder holding Andika-Regular.ttf and Andika-Bold.ttf.
"""
import html
import os
import re
import sys

from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.svgPathPen import SVGPathPen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTFont


def fail(msg):
    sys.stderr.write(f"svg-prep: {msg}\n")
    sys.exit(1)


args = sys.argv[1:]
inputs = [a for a in args if not a.startswith("--")]
if len(inputs) != 1:
    fail("usage: svg-prep.py IN.svg [--flip] [--slash]")
source = inputs[0]
flip = "--flip" in args
slash = "--slash" in args

with open(source, encoding="utf-8") as f:
    svg = f.read()

fonts = {}


def font(bold):
    name = "Andika-Bold.ttf" if bold else "Andika-Regular.ttf"
    if name not in fonts:
        folder = os.environ.get("ANDIKA_DIR")
        if not folder:
            fail(f"{source} has Andika text but ANDIKA_DIR is not set")
        path = os.path.join(folder, name)
        if not os.path.isfile(path):
            fail(f"missing font {path}")
        fonts[name] = TTFont(path)
    return fonts[name]


def attrs(s):
    return dict(re.findall(r'([\w:-]+)\s*=\s*"([^"]*)"', s))


def number(v):
    # Two decimals at most, no trailing zeros: small files, stable bytes.
    text = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def glyphs(f, text):
    cmap = f.getBestCmap()
    names = []
    for ch in text:
        if ord(ch) not in cmap:
            fail(f"{source}: Andika has no glyph for {ch!r}")
        names.append(cmap[ord(ch)])
    return names


def outline(f, text, x, y, size, pen_of):
    """Draws the text's glyphs with the baseline at (x, y); no kerning: a tile holds one digit."""
    glyph_set = f.getGlyphSet()
    scale = size / f["head"].unitsPerEm
    advance = 0.0
    for name in glyphs(f, text):
        pen = pen_of(glyph_set)
        # Font units grow upwards, SVG units downwards.
        glyph_set[name].draw(TransformPen(pen, (scale, 0, 0, -scale, x + advance, y)))
        advance += glyph_set[name].width * scale
        yield pen


def advance_width(f, text, size):
    scale = size / f["head"].unitsPerEm
    metrics = f["hmtx"].metrics
    return sum(metrics[name][0] for name in glyphs(f, text)) * scale


def ink_middle(f, text, size):
    top, bottom = None, None
    for pen in outline(f, text, 0, 0, size, BoundsPen):
        if pen.bounds:
            _, y1, _, y2 = pen.bounds
            top = y1 if top is None else min(top, y1)
            bottom = y2 if bottom is None else max(bottom, y2)
    return 0.0 if top is None else (top + bottom) / 2


def text_to_path(match):
    whole, a, content = match.group(0), match.group(1), match.group(2)
    at = attrs(a)
    if not re.search("andika", at.get("font-family", ""), re.I):
        fail(f"{source}: text not in Andika: {whole}")
    bold = bool(re.search("bold|[6-9]00", at.get("font-weight", "")))
    f = font(bold)
    size = float(at.get("font-size", "16"))
    text = html.unescape(content.strip())
    x = float(at.get("x", "0"))
    y = float(at.get("y", "0"))
    anchor = at.get("text-anchor", "start")
    width = advance_width(f, text, size)
    if anchor == "middle":
        x -= width / 2
    elif anchor == "end":
        x -= width
    # data-vcenter centres the ink vertically on y instead of putting the baseline there, which
    # keeps digits optically centred on their tiles.
    if "data-vcenter" in at:
        y -= ink_middle(f, text, size)
    d = "".join(
        pen.getCommands() for pen in outline(f, text, x, y, size, lambda gs: SVGPathPen(gs, number))
    )
    dropped = re.compile(r"^(x|y|font-.*|text-anchor|data-vcenter|dominant-baseline)$")
    keep = "".join(f' {k}="{v}"' for k, v in at.items() if not dropped.match(k))
    return f'<path d="{d}"{keep}/>'


# Only the simple form our own art uses: one line, no tspans.
svg = re.sub(r"<text\b([^>]*)>([^<]*)</text>", text_to_path, svg)

if flip or slash:
    opening = re.search(r"<svg\b[^>]*>", svg)
    if not opening:
        fail(f"{source}: no <svg> element")
    at = attrs(opening.group(0))
    try:
        vx, vy, vw, vh = (float(v) for v in re.split(r"[\s,]+", at.get("viewBox", "").strip()))
    except ValueError:
        try:
            vx, vy, vw, vh = 0.0, 0.0, float(at["width"]), float(at["height"])
        except (KeyError, ValueError):
            fail(f"{source}: cannot tell the picture size")
    # The original becomes a nested <svg>, so its ids and viewBox keep working.
    inner = re.sub(r"<\?xml[^>]*>", "", svg).strip()
    body = f'<g transform="translate({number(2 * vx + vw)} 0) scale(-1 1)">{inner}</g>' if flip else inner
    if slash:
        s = min(vw, vh)
        m = s * 0.14
        x1, y1, x2, y2 = (number(v) for v in (vx + m, vy + m, vx + vw - m, vy + vh - m))

        def line(w, c):
            return (
                f'<line x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}" stroke="{c}" '
                f'stroke-width="{number(w)}" stroke-linecap="round"/>'
            )

        body += line(s * 0.12, "#ffffff") + line(s * 0.07, "#f4477a")
    box = " ".join(number(v) for v in (vx, vy, vw, vh))
    svg = (
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{number(vw)}" height="{number(vh)}" '
        f'viewBox="{box}">{body}</svg>'
    )

sys.stdout.write(svg)
