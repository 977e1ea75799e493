#pragma once

// Laid-out text as the text engine draws, measures and outlines it: anchored
// chunks of styled spans, and the measure of one string.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vector-engine/geometry/path_data.h"
#include "vector-engine/text/text_font.h"
#include "vector-engine/text/text_paint.h"

namespace svgscene {

// A baseline shift of a span or of one of its ancestors: each moves the
// baseline from its parent's, so nested shifts add up.
struct TextBaselineShift {
  std::int32_t kind = 0;  // 1 super, 2 sub, 3 length
  double amount = 0;      // kind 3: pixels, positive raises
  TextFont font;          // super and sub: the font whose offsets they take
};

// The font and paints of the element whose text-decoration a span's lines
// come from, and the lines of the decorating element around it, drawn
// under them.
struct TextDecorationStyle {
  TextFont font;
  bool has_fill = false;
  TextPaint fill;
  bool has_stroke = false;
  TextPaint stroke;
  std::shared_ptr<const TextDecorationStyle> outer;
  std::int32_t outer_lines = 0;  // the lines `outer` sets
};

// One run of text with one style.
struct TextSpan {
  std::string text;  // UTF-8, character references already decoded
  TextFont font;
  bool has_fill = false;
  TextPaint fill;
  bool has_stroke = false;
  TextPaint stroke;
  bool preserve_space = false;   // xml:space="preserve"
  std::int32_t decoration = 0;   // 1 underline, 2 overline, 4 line-through
  // The decorating element's font and paints; null: the span's own.
  std::shared_ptr<const TextDecorationStyle> decoration_style;
  std::int32_t transform = 0;    // 0 none, 1 uppercase, 2 lowercase
  bool small_caps = false;
  std::vector<TextBaselineShift> shifts;  // outermost first
  double letter_spacing = 0;     // pixels after every cluster
  double word_spacing = 0;       // pixels after every cluster that begins with a space
  double dx = 0;                 // pixels the pen moves before the span
  double dy = 0;                 // pixels the span's glyphs lie below the chunk's baseline
  double rotate = 0;             // degrees each glyph turns about its origin, clockwise
};

// One anchored line: the pen runs through all spans without a break.
struct TextChunk {
  double x = 0;  // start point of the baseline
  double y = 0;
  std::int32_t anchor = 0;  // 0 start, 1 middle, 2 end
  std::vector<TextSpan> spans;
  // The coordinate is where the previous chunk's pen ended instead (the
  // pen's y includes the previous chunk's last dy).
  bool continue_x = false;
  bool continue_y = false;
};

// One grapheme of a measured string: its bytes [start, end) and its extent in
// pixels from the string's start.
struct GraphemeBox {
  std::size_t start = 0;
  std::size_t end = 0;
  double x0 = 0;
  double x1 = 0;
};

struct TextMeasure {
  std::vector<GraphemeBox> graphemes;  // in text order
  double advance = 0;
  double ascent = 0;   // negative
  double descent = 0;  // positive
};

// The outline of one glyph, one colour layer of a colour glyph, or one
// decoration rectangle, in the chunks' coordinates.
struct TextOutlineRun {
  std::uint32_t chunk = 0;
  std::uint32_t span = 0;  // counting every span of the chunk, empty ones too
  PathData path;
  std::string fill;          // "#rrggbb" of a colour layer; empty: the text's own fill
  std::string fill_opacity;  // the layer's alpha when below 1; empty otherwise
};

// Grapheme boundaries: the first start, then every end; a single 0 without
// graphemes.
std::vector<std::size_t> grapheme_offsets(const TextMeasure& measure);
// x1 - x0 of every grapheme.
std::vector<double> grapheme_widths(const TextMeasure& measure);

}  // namespace svgscene
