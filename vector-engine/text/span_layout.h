#pragma once

// The spans of one chunk laid out glyph by glyph along its line, with case
// transform, digit shapes, small caps, baseline shifts, relative offsets,
// rotations and letter and word spacing: the layout that drawing, outlining,
// measuring and text on a path share. Neighbouring spans that one font
// shapes alike are shaped together, so kerning and ligatures reach across
// them. Internal to the text engine.

#include <cstdint>
#include <vector>

#include "vector-engine/text/run_handlers.h"
#include "vector-engine/text/text_chunk.h"

namespace svgscene {
class TextEngine;
}

namespace svgscene::text_runs {

// Where a span's decoration lines go, in pixels relative to the chunk's
// origin and baseline (y down), and what paints them.
struct Decoration {
  std::int32_t flags = 0;  // 1 underline, 2 overline, 4 line-through
  double x_start = 0;
  double x_end = 0;
  double shift = 0;  // the span's baseline shift, positive up
  double dy = 0;     // the span's offset below the chunk's baseline
  bool has_fill = false;
  TextPaint fill;
  bool has_stroke = false;
  TextPaint stroke;
  double underline_position = 0;
  double underline_thickness = 0;
  double strikeout_position = 0;
  double strikeout_thickness = 0;
  double overline_position = 0;
};

// An axis-aligned rectangle {left, top, right, bottom}.
struct DecorationRect {
  double x0 = 0;
  double y0 = 0;
  double x1 = 0;
  double y1 = 0;
};

// The decoration's rectangles for a chunk drawn at `origin`: underline,
// line-through, overline, as its flags ask; a thickness not above 0 is 1.
std::vector<DecorationRect> decoration_rects(const Decoration& decoration, Point origin);

struct SpanLayout {
  bool laid_out = false;  // false: the span has nothing to show
  // Glyph positions final: spacing added, baseline shift and offsets
  // applied, relative to the chunk's origin.
  std::vector<CollectedRun> runs;
  double start = 0;  // pen where the span begins
  double end = 0;    // pen where the next span begins
  double rotate = 0;  // degrees, each glyph about its position
  // The span's decoration lines, each element's that set some, outermost
  // first; empty without lines.
  std::vector<Decoration> decorations;
};

// Whether two neighbouring spans shape as one text: one font and features,
// left to right, no small capitals.
bool shapes_together(const TextSpan& a, const TextSpan& b);

// Lays out the chunk's spans from pen `start`; `end`, when given, receives
// the pen after the last one, and `end_spacing` the spacing and offsets in
// it. A span without display text is not laid out and moves the pen only
// when `empty_spans_space` is set (by its letter spacing, as along a path).
std::vector<SpanLayout> layout_spans(TextEngine& engine, const std::vector<TextSpan>& spans, double start,
                                     bool empty_spans_space = false, double* end = nullptr,
                                     double* end_spacing = nullptr);

// The baseline shift of a span, positive up: the sum of its shifts, super
// and sub by their fonts' superscript and subscript offsets (0.4 and 0.2 em
// when a font gives none).
double span_shift(TextEngine& engine, const TextSpan& span);

// The size synthetic small capitals are drawn at: the font's x-height over
// its capital height, 0.7 when it gives neither.
double small_caps_scale(const FontMetrics& metrics);

// A chunk's scale from its first span, each factor 1 unless finite and above
// 0.
Point chunk_scale(const TextChunk& chunk);

// The offset of a chunk's origin from its start for its anchor and advance.
double anchor_offset(std::int32_t anchor, double advance);

// The glyph's outline at `position`, turned by `degrees` about it.
bool append_turned_glyph(const Font& font, std::uint16_t glyph, Point position, double degrees, PathData* out);

}  // namespace svgscene::text_runs
