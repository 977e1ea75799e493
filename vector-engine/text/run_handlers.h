#pragma once

// The three receivers of shaped runs that the text engine's operations use,
// and the glyph blob the baseline receiver builds. Internal to the text
// engine.

#include <cairo.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vector-engine/text/font.h"
#include "vector-engine/text/text_paint.h"
#include "vector-engine/text/text_shaper.h"

namespace svgscene::text_runs {

// Positioned glyphs of one font.
struct GlyphRun {
  Font font;
  std::vector<std::uint16_t> glyphs;
  std::vector<Point> positions;
  // The characters the glyphs show and, per glyph, the byte in `text` its
  // cluster starts at; both empty when not known.
  std::string text;
  std::vector<std::uint32_t> clusters;
  bool right_to_left = false;
};

// The drawable result of shaping: runs that hold at least one glyph.
using GlyphBlob = std::vector<GlyphRun>;

// Draws the blob at `origin` with the paint: a fill paint shows the glyphs,
// a stroke paint strokes their outlines; each glyph turned by `rotate`
// degrees about its position. On a target that records vectors (a PDF) the
// fill shows them as text in their font, so the file embeds the font and
// keeps the words; on pixels the outlines are filled.
void draw_blob(cairo_t* cr, const GlyphBlob& blob, Point origin, const TextPaint& paint, double rotate = 0);

// Whether the target keeps drawing commands (a PDF page, a recorded tile),
// where filled text is shown as text rather than as outlines.
bool records_vectors(cairo_t* cr);
// One glyph as text at `at` in the current matrix, turned by `rotate`
// degrees about it, with the current source; false, nothing drawn, when the
// font cannot be selected.
bool show_glyph_as_text(cairo_t* cr, const Font& font, std::uint16_t glyph, Point at, double rotate);

// Builds a blob, each run placed at the pen, which advances run by run.
// With the shaped text, the runs keep their characters and clusters.
class BaselineRunHandler : public RunHandler {
 public:
  explicit BaselineRunHandler(Point start, std::string_view text = {}) : pen(start), text_(text) {}
  Buffer run_buffer(const ShapedRunInfo& info) override;
  void commit_run_buffer(const ShapedRunInfo& info) override;
  // The runs built so far; the handler is empty afterwards.
  GlyphBlob take_blob();

  Point pen;

 private:
  GlyphBlob blob_;
  std::string_view text_;
};

struct CollectedGlyph {
  std::uint16_t glyph = 0;
  Point position;
  std::uint32_t cluster = 0;  // byte offset in the shaped text
  // Of a laid-out glyph: the letter and word spacing and the offsets put
  // before it along its line, which its own advance leaves out.
  double spacing = 0;
};

struct CollectedRun {
  Font font;
  std::vector<CollectedGlyph> glyphs;
};

// Keeps every glyph with its position and cluster, run by run.
class CollectRunHandler : public RunHandler {
 public:
  explicit CollectRunHandler(Point start) : pen(start) {}
  Buffer run_buffer(const ShapedRunInfo& info) override;
  void commit_run_buffer(const ShapedRunInfo& info) override;

  std::vector<CollectedRun> runs;
  Point pen;

 private:
  std::vector<std::uint16_t> glyphs_;
  std::vector<Point> positions_;
  std::vector<std::uint32_t> clusters_;
};

struct MeasuredGlyph {
  double x = 0;
  std::uint32_t cluster = 0;
};

// Keeps the x and cluster of every glyph, the pen, and the last run's font.
class MeasuringRunHandler : public RunHandler {
 public:
  MeasuringRunHandler(double x, double y) : x(x), y(y) {}
  Buffer run_buffer(const ShapedRunInfo& info) override;
  void commit_run_buffer(const ShapedRunInfo& info) override;

  std::vector<MeasuredGlyph> glyphs;
  double x;
  double y;
  Font font;
  bool has_font = false;

 private:
  std::vector<std::uint16_t> glyph_ids_;
  std::vector<Point> positions_;
  std::vector<std::uint32_t> clusters_;
};

}  // namespace svgscene::text_runs
