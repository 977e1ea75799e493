"""Writes the small fonts the text tests need into the folder given.

korvi-colour.ttf  "Korvi Colour Test": "A" is a COLR v0 colour glyph of three
                  layers (palette red, translucent blue, and the text's own
                  colour); "B" is a plain square; space is empty.
korvi-width.ttf   "Korvi Width Test": a wdth axis from 75 to 125.
korvi-unit-width.ttf "Korvi Unit Width": a wdth axis from 0 to 1.
"""
import sys

from fontTools.colorLib.builder import buildCOLR, buildCPAL
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen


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


def build(path, family, glyphs, cmap, extra=None):
    fb = FontBuilder(1000, isTTF=True)
    order = [".notdef"] + list(glyphs)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    outlines = {".notdef": rect(50, 0, 450, 700)}
    outlines.update(glyphs)
    fb.setupGlyf(outlines)
    fb.setupHorizontalMetrics({name: (600, 0) for name in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": family, "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200,
                yStrikeoutPosition=300, yStrikeoutSize=50)
    fb.setupPost(underlinePosition=-100, underlineThickness=50)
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


def main(folder):
    build(folder + "/korvi-colour.ttf", "Korvi Colour Test",
          {"space": empty(), "A": empty(), "B": rect(100, 0, 500, 500),
           "L1": rect(0, 0, 200, 200), "L2": rect(200, 0, 400, 400), "L3": rect(400, 0, 600, 600)},
          {32: "space", 65: "A", 66: "B"}, colour_tables)
    build(folder + "/korvi-width.ttf", "Korvi Width Test", {"B": rect(100, 0, 500, 500)}, {66: "B"},
          width_axis(75, 100, 125))
    build(folder + "/korvi-unit-width.ttf", "Korvi Unit Width", {"B": rect(100, 0, 500, 500)}, {66: "B"},
          width_axis(0, 0.5, 1))


if __name__ == "__main__":
    main(sys.argv[1])
