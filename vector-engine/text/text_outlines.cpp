// Outlines of laid-out text: glyphs, colour-glyph layers and decorations as
// path data.

#include "vector-engine/text/colour_glyphs.h"
#include "vector-engine/text/span_layout.h"
#include "vector-engine/text/text_engine.h"

namespace svgscene {

namespace {

// The fill fields stay empty for a glyph with an outline of its own; only the layers of a colour
// glyph set them.
struct GlyphOutline {
  PathData path;  // relative to the chunk's origin
  std::string fill;
  std::string fill_opacity;
};

// Holds a span's shapes until the whole chunk is laid out, because the anchor offset depends on
// the chunk's full width.
struct RememberedSpan {
  std::uint32_t index = 0;
  std::vector<GlyphOutline> outlines;
  std::vector<text_runs::Decoration> decorations;
};

// One closed piece: a move to the first corner, three lines and a close.
PathData rect_path(const text_runs::DecorationRect& r) {
  PathData path;
  const Point corners[4] = {{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}};
  for (int i = 0; i < 4; ++i) {
    PathSegment s;
    s.kind = i == 0 ? SegmentKind::move : SegmentKind::line;
    s.p0 = corners[i];
    path.segments.push_back(s);
  }
  PathSegment close;
  close.kind = SegmentKind::close;
  path.segments.push_back(close);
  return path;
}

// Moves every point of the path by (dx, dy).
void offset_path(PathData& path, double dx, double dy) {
  if (dx == 0 && dy == 0) return;
  path.transform(Mat3::translate(dx, dy));
}

}  // namespace

// Works chunk by chunk: lay out the spans, gather their shapes around a zero origin, then move and
// scale them into place. The pen end carries over from chunk to chunk, so they must be handled in
// order.
std::vector<TextOutlineRun> TextEngine::collect_text_runs(const std::vector<TextChunk>& chunks, Point* end) {
  std::vector<TextOutlineRun> out;
  if (!ready()) return out;
  Point pen_end{0, 0};
  for (std::size_t ci = 0; ci < chunks.size(); ++ci) {
    const TextChunk& chunk = chunks[ci];
    // Each axis continues on its own, so a chunk can set a new x and stay on the former line. A
    // first chunk that continues starts from 0.
    const Point at{chunk.continue_x ? pen_end.x : chunk.x, chunk.continue_y ? pen_end.y : chunk.y};
    std::vector<RememberedSpan> remembered;
    double w = 0;
    std::vector<text_runs::SpanLayout> layouts = text_runs::layout_spans(*this, chunk.spans, 0, false, &w);
    for (std::size_t si = 0; si < layouts.size(); ++si) {
      const TextSpan& span = chunk.spans[si];
      text_runs::SpanLayout& layout = layouts[si];
      if (!layout.laid_out) continue;
      RememberedSpan r;
      r.index = static_cast<std::uint32_t>(si);
      r.decorations = std::move(layout.decorations);
      for (const text_runs::CollectedRun& run : layout.runs) {
        for (const text_runs::CollectedGlyph& g : run.glyphs) {
          GlyphOutline outline;
          if (text_runs::append_turned_glyph(run.font, g.glyph, g.position, layout.rotate, &outline.path)) {
            r.outlines.push_back(std::move(outline));
            continue;
          }
          // Without an outline of its own, the glyph is split into colour layers, each a separate
          // run with its own fill, in the order they are supplied.
          for (ColourLayer& layer : colour_glyph_layers(run.font.typeface(), g.glyph)) {
            GlyphOutline piece;
            if (!text_runs::append_turned_glyph(run.font, layer.glyph, g.position, layout.rotate, &piece.path)) continue;
            piece.fill = std::move(layer.fill);
            piece.fill_opacity = std::move(layer.fill_opacity);
            r.outlines.push_back(std::move(piece));
          }
        }
      }
      // A decorated span is kept even without outlines, or the line under blank text would be
      // lost.
      if (!r.outlines.empty() || span.decoration != 0) remembered.push_back(std::move(r));
    }

    const Point origin{at.x + text_runs::anchor_offset(chunk.anchor, w), at.y};
    const Point scale = text_runs::chunk_scale(chunk);
    const bool scaled = scale.x != 1 || scale.y != 1;
    // Scales about the chunk's position, which stays fixed: with at.x = 100 and a scale of 2, a
    // point at 130 moves to 160.
    const Mat3 matrix = Mat3::translate(at.x, at.y) * Mat3::scale(scale.x, scale.y) * Mat3::translate(-at.x, -at.y);
    const auto emit = [&](std::uint32_t span, PathData path, std::string fill, std::string opacity) {
      if (scaled) path.transform(matrix);
      if (path.segments.empty()) return;
      out.push_back({static_cast<std::uint32_t>(ci), span, std::move(path), std::move(fill), std::move(opacity)});
    };
    for (RememberedSpan& r : remembered) {
      for (GlyphOutline& outline : r.outlines) {
        offset_path(outline.path, origin.x, origin.y);
        emit(r.index, std::move(outline.path), std::move(outline.fill), std::move(outline.fill_opacity));
      }
      for (const text_runs::Decoration& d : r.decorations) {
        for (const text_runs::DecorationRect& rect : text_runs::decoration_rects(d, origin)) {
          emit(r.index, rect_path(rect), {}, {});
        }
      }
    }
    // The end is scaled about the same point as the shapes: at.x 100, origin.x 80, w 40 and scale
    // 2 give 100 + 20 * 2 = 140.
    pen_end = {at.x + (origin.x + w - at.x) * scale.x,
               at.y + (chunk.spans.empty() ? 0 : chunk.spans.back().dy * scale.y)};
  }
  if (end != nullptr) *end = pen_end;
  return out;
}

}  // namespace svgscene
