#pragma once

// One span laid out glyph by glyph along its chunk's line, with case
// transform, digit shapes, small caps, baseline shift and letter and word
// spacing: the layout that drawing, outlining and text on a path share.
// Internal to the text engine.

#include <cstdint>
#include <vector>

#include "vector-engine/text/run_handlers.h"
#include "vector-engine/text/text_chunk.h"

namespace svgscene {
class TextEngine;
}

namespace svgscene::text_runs {

// Where a span's decoration lines go, in pixels relative to the chunk's
// origin and baseline (y down).
struct Decoration {
  std::int32_t flags = 0;  // 1 underline, 2 overline, 4 line-through
  double x_start = 0;
  double x_end = 0;
  double shift = 0;  // the span's baseline shift, positive up
  std::uint32_t color = 0xFF000000;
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
  // Glyph positions final: spacing added, baseline shift applied, relative
  // to the chunk's origin.
  std::vector<CollectedRun> runs;
  double start = 0;  // pen where the span begins
  double end = 0;    // pen where the next span begins
  Decoration decoration;
};

// Lays out the span from pen `start`; false, nothing laid out, when its
// display text is empty. `last_was_space` carries the white-space state from
// span to span of a chunk.
bool layout_span(TextEngine& engine, const TextSpan& span, double start, bool& last_was_space, SpanLayout* out);

// The baseline shift of a span, positive up: half the font's height for
// super (kind 1) and minus that for sub (kind 2), the length for kind 3.
double span_shift(const TextSpan& span, const FontMetrics& metrics);

// A chunk's scale from its first span, each factor 1 unless finite and above
// 0.
Point chunk_scale(const TextChunk& chunk);

// The offset of a chunk's origin from its start for its anchor and advance.
double anchor_offset(std::int32_t anchor, double advance);

}  // namespace svgscene::text_runs
