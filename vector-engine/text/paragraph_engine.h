#pragma once

// The paragraph engine: area-text frames whose "data-wexo-para-engine" is
// "skia" may be laid out by Pango (HarfBuzz shaping, its own line breaking,
// fontconfig fallback) instead of the standard reflow. The engine fills the
// same AreaReflow record, so the writer and the editor see one result form.
// It declines (and the standard reflow runs) whenever a frame uses what it
// does not support: character styles, a first-line indent, word spacing,
// text that is not UTF-8, or a line it cannot map back to the text.
//
// Main thread only; Pango objects live inside one call, the font map for the
// whole process.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vector-engine/text/area_attrs.h"
#include "vector-engine/text/area_reflow.h"
#include "vector-engine/text/text_rects.h"

using PangoLayout = struct _PangoLayout;

namespace svgscene {

// One paragraph laid out by Pango.
struct ParagraphLayout {
  std::shared_ptr<PangoLayout> layout;
  std::size_t start = 0;  // byte range of the paragraph in the text
  std::size_t end = 0;
  double width = 1;  // the width it was laid out at
  AreaParaStyle style;
};

// One line as placed in the frame; byte offsets into the text.
struct ParagraphLineRef {
  std::size_t paragraph = 0;
  std::size_t line = 0;  // index within its paragraph
  bool first = false;
  bool last = false;
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t visible_end = 0;  // end without trailing white space
  double baseline = 0;
  double font_size = 0;
  double line_height = 0;
};

struct ParagraphLayoutResult {
  std::vector<ParagraphLayout> paragraphs;
  std::vector<ParagraphLineRef> lines;  // the lines that fit, in order
  double left = 0;
  double inner_width = 1;
  double top = 0;
  double inner_height = 1;
  double ascent = 0;
  std::size_t fit_end = 0;
  bool overflow = false;
  bool success = false;
};

struct ParagraphLineAnchor {
  double x = 0;
  double left = 0;
  std::string anchor;  // "", "middle" or "end"
  double justify_width = 0;
};

// Whether Pango has a font map to lay out with (made on the first call).
bool paragraph_engine_available();
// Puts paragraph_engine_reflow into the area reflow's engine slot, or empties it.
void install_paragraph_engine();
void remove_paragraph_engine();

// The engine of the slot: fills `out` and returns true, or declines with
// false leaving it as it was. The measuring callback is not used.
bool paragraph_engine_reflow(const std::string& text, const AreaFrame& frame, const AreaAttrs& attrs,
                             const AreaMeasureFn& measure, const AreaStyleHooks* hooks, AreaReflow* out);

// success is false when the engine declines.
ParagraphLayoutResult layout_area_paragraphs(const std::string& text, const AreaFrame& frame, const AreaAttrs& attrs,
                                             const AreaStyleHooks* hooks);

ParagraphLineAnchor paragraph_line_anchor(const ParagraphLayoutResult& result, const ParagraphLineRef& line);

// The caret rectangle (an empty range: one rectangle of width 0) or the
// selection rectangles of the bytes [begin, end), in the frame's coordinates.
bool paragraph_range_rects(const std::string& text, const AreaFrame& frame, const AreaAttrs& attrs,
                           std::size_t begin, std::size_t end, std::vector<TextRect>* out);

}  // namespace svgscene
