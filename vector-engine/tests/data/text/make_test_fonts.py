"""Writes the small fonts the text tests need into the folder given.

korvi-colour.ttf  "Korvi Colour Test": "A" is a COLR v0 colour glyph of three
                  layers (palette red, translucent blue, and the text's own
                  colour); "B" is a plain square; space is empty.
korvi-width.ttf   "Korvi Width Test": a wdth axis from 75 to 125.
korvi-unit-width.ttf "Korvi Unit Width": a wdth axis from 0 to 1.
korvi-width-glyphs.ttf "Korvi Width Glyphs": "B" is the square 100..500 x
                  0..500 on an advance of 600 at wdth 100; at wdth 50 the
                  square 50..250 on an advance of 300.
korvi-box.ttf     "Korvi Box Test": every ASCII letter and digit, and the
                  Arabic-Indic digits, is the square 100..500 x 0..500 on an
                  advance of 600 (units per em 1000); space is empty.
                  Underline 50 thick with its top 100 below the baseline;
                  strikeout 50 thick with its top 300 above; superscripts
                  350 up, subscripts 150 down; x-height 400, capital
                  height 500.
korvi-box-bare.ttf "Korvi Box Bare": the same squares without underline,
                  strikeout, script offsets, x-height or capital height.
"""
import sys

from fontTools.colorLib.builder import buildCOLR, buildCPAL
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.tables.TupleVariation import TupleVariation


def rect(x0, y0, x1, y1):
    pen = TTGlyphPen(None)
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()
    return pen.glyph()


def empty():
    return TTGlyphPen(None).glyph()


def build(path, family, glyphs, cmap, extra=None, lines=True):
    fb = FontBuilder(1000, isTTF=True)
    order = [".notdef"] + list(glyphs)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    outlines = {".notdef": rect(50, 0, 450, 700)}
    outlines.update(glyphs)
    fb.setupGlyf(outlines)
    glyf = fb.font["glyf"]
    fb.setupHorizontalMetrics({name: (600, getattr(glyf[name], "xMin", 0)) for name in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": family, "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200,
                yStrikeoutPosition=300 if lines else 0, yStrikeoutSize=50 if lines else 0,
                ySuperscriptYOffset=350 if lines else 0, ySubscriptYOffset=150 if lines else 0,
                sxHeight=400 if lines else 0, sCapHeight=500 if lines else 0)
    fb.setupPost(underlinePosition=-100 if lines else 0, underlineThickness=50 if lines else 0)
    if extra:
        extra(fb)
    fb.save(path)


def colour_tables(fb):
    fb.font["COLR"] = buildCOLR({"A": [("L1", 0), ("L2", 1), ("L3", 0xFFFF)]}, version=0)
    fb.font["CPAL"] = buildCPAL([[(1.0, 0.0, 0.0, 1.0), (0.0, 128 / 255, 1.0, 128 / 255)]])


def width_axis(lo, default, hi):
    def setup(fb):
        fb.setupFvar(axes=[("wdth", lo, default, hi, "Width")], instances=[])
    return setup


def narrowing_width_axis(fb):
    fb.setupFvar(axes=[("wdth", 50, 100, 200, "Width")], instances=[])
    # The square's four points, then the four phantom points: the second
    # carries the advance.
    deltas = [(-50, 0), (-50, 0), (-250, 0), (-250, 0), (0, 0), (-300, 0), (0, 0), (0, 0)]
    fb.setupGvar({"B": [TupleVariation({"wdth": (-1.0, -1.0, 0.0)}, deltas)]})


def main(folder):
    build(folder + "/korvi-colour.ttf", "Korvi Colour Test",
          {"space": empty(), "A": empty(), "B": rect(100, 0, 500, 500),
           "L1": rect(0, 0, 200, 200), "L2": rect(200, 0, 400, 400), "L3": rect(400, 0, 600, 600)},
          {32: "space", 65: "A", 66: "B"}, colour_tables)
    build(folder + "/korvi-width.ttf", "Korvi Width Test", {"B": rect(100, 0, 500, 500)}, {66: "B"},
          width_axis(75, 100, 125))
    build(folder + "/korvi-unit-width.ttf", "Korvi Unit Width", {"B": rect(100, 0, 500, 500)}, {66: "B"},
          width_axis(0, 0.5, 1))
    build(folder + "/korvi-width-glyphs.ttf", "Korvi Width Glyphs", {"B": rect(100, 0, 500, 500)}, {66: "B"},
          narrowing_width_axis)
    build(folder + "/korvi-box.ttf", "Korvi Box Test", {"space": empty(), "box": rect(100, 0, 500, 500)}, box_cmap())
    build(folder + "/korvi-box-bare.ttf", "Korvi Box Bare", {"space": empty(), "box": rect(100, 0, 500, 500)},
          box_cmap(), lines=False)


def box_cmap():
    cmap = {32: "space"}
    for c in list(range(ord("A"), ord("Z") + 1)) + list(range(ord("a"), ord("z") + 1)) + \
            list(range(ord("0"), ord("9") + 1)) + list(range(0x660, 0x66A)) + list(range(0x6F0, 0x6FA)):
        cmap[c] = "box"
    return cmap


if __name__ == "__main__":
    main(sys.argv[1])
