#include "vector-engine/text/span_layout.h"

#include <cmath>

#include "vector-engine/text/text_engine.h"
#include "vector-engine/text/text_preparation.h"

namespace svgscene::text_runs {

namespace {

constexpr double kSmallCapsScale = 0.7;

}  // namespace

std::vector<DecorationRect> decoration_rects(const Decoration& d, Point origin) {
  std::vector<DecorationRect> rects;
  const double left = origin.x + d.x_start;
  const double right = origin.x + d.x_end;
  const double b = origin.y - d.shift;
  const auto thick = [](double t) { return t > 0 ? t : 1.0; };
  if (d.flags & 1) {
    const double top = b + d.underline_position;
    rects.push_back({left, top, right, top + thick(d.underline_thickness)});
  }
  if (d.flags & 4) {
    const double h = thick(d.strikeout_thickness);
    const double top = b + d.strikeout_position - d.strikeout_thickness;
    rects.push_back({left, top, right, top + h});
  }
  if (d.flags & 2) {
    const double top = b + d.overline_position;
    rects.push_back({left, top, right, top + thick(d.underline_thickness)});
  }
  return rects;
}

double span_shift(const TextSpan& span, const FontMetrics& metrics) {
  switch (span.shift_kind) {
    case 1: return (metrics.descent - metrics.ascent) / 2;
    case 2: return -(metrics.descent - metrics.ascent) / 2;
    case 3: return span.shift;
    default: return 0;
  }
}

Point chunk_scale(const TextChunk& chunk) {
  if (chunk.spans.empty()) return {1, 1};
  const auto valid = [](double v) { return std::isfinite(v) && v > 0 ? v : 1.0; };
  return {valid(chunk.spans.front().font.scale_x), valid(chunk.spans.front().font.scale_y)};
}

double anchor_offset(std::int32_t anchor, double advance) {
  if (anchor == 1) return -0.5 * advance;
  if (anchor == 2) return -advance;
  return 0;
}

bool layout_span(TextEngine& engine, const TextSpan& span, double start, bool& last_was_space, SpanLayout* out) {
  std::string text = span_display_text(span, span.preserve_space, last_was_space);
  if (text.empty()) return false;
  apply_text_transform(text, span.transform);
  text = substitute_digits(text, span.font.digits);
  const Font font = engine.make_font(span.font);

  // Pieces shaped one after another; clusters are counted in the span's text
  // (each piece's own clusters plus where the piece begins).
  struct Piece {
    std::string text;
    Font font;
    const TextFont* request;
    std::size_t offset;
  };
  std::vector<Piece> pieces;
  TextFont small_request;
  if (span.small_caps) {
    small_request = span.font;
    small_request.size = span.font.size * kSmallCapsScale;
    const Font small_font = engine.make_font(small_request);
    std::size_t offset = 0;
    for (SmallCapsPiece& p : small_caps_pieces(text)) {
      const std::size_t length = p.text.size();
      pieces.push_back({std::move(p.text), p.small ? small_font : font, &span.font, offset});
      offset += length;
    }
  } else {
    pieces.push_back({text, font, &span.font, 0});
  }

  CollectRunHandler handler({start, 0});
  std::vector<std::size_t> run_piece;
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    const Piece& piece = pieces[k];
    engine.shape(piece.text.data(), piece.text.size(), piece.font, handler, *piece.request);
    run_piece.resize(handler.runs.size(), k);
  }

  const FontMetrics metrics = font.metrics();
  const double s = span_shift(span, metrics);
  const double letter = span.letter_spacing;
  const double word = span.word_spacing;
  double extra = 0;
  bool space_before = false;
  bool first = true;
  std::size_t previous_cluster = 0;
  for (std::size_t r = 0; r < handler.runs.size(); ++r) {
    const Piece& piece = pieces[run_piece[r]];
    for (CollectedGlyph& g : handler.runs[r].glyphs) {
      const std::size_t cluster = piece.offset + g.cluster;
      const bool new_cluster = first || cluster != previous_cluster;
      if (!first && new_cluster) {
        extra += letter;
        if (space_before) extra += word;
      }
      if (new_cluster) {
        space_before = word != 0 && g.cluster < piece.text.size() && piece.text[g.cluster] == ' ';
      }
      first = false;
      previous_cluster = cluster;
      g.position = {g.position.x + extra, g.position.y - s};
    }
  }
  out->start = start;
  out->end = handler.pen.x + extra + letter + (space_before ? word : 0);
  out->runs = std::move(handler.runs);

  Decoration& d = out->decoration;
  d = Decoration{};
  d.flags = span.decoration;
  d.x_start = start;
  d.x_end = out->end;
  d.shift = s;
  if (span.decoration != 0) {
    const double size = span.font.size;
    d.underline_position = metrics.underline_position_valid ? metrics.underline_position : 0.1 * size;
    d.underline_thickness = metrics.underline_thickness_valid ? metrics.underline_thickness : size / 16;
    d.strikeout_position = metrics.strikeout_position_valid ? metrics.strikeout_position : 0.35 * metrics.ascent;
    d.strikeout_thickness = metrics.strikeout_thickness_valid ? metrics.strikeout_thickness : size / 16;
    d.overline_position = metrics.ascent;
    d.color = span.has_fill ? span.fill.color : (span.has_stroke ? span.stroke.color : 0xFF000000);
  }
  return true;
}

}  // namespace svgscene::text_runs
