// Drawing laid-out text chunks on a Cairo context.

#include <algorithm>
#include <cmath>

#include "vector-engine/text/run_handlers.h"
#include "vector-engine/text/span_layout.h"
#include "vector-engine/text/text_engine.h"
#include "vector-engine/text/text_preparation.h"

namespace svgscene {

namespace {

using text_runs::Decoration;
using text_runs::GlyphBlob;

struct SpanRecord {
  GlyphBlob blob;
  const TextSpan* span = nullptr;
  std::vector<Decoration> decorations;
  double rotate = 0;
};

bool needs_layout(const TextSpan& span) {
  return span.decoration != 0 || span.transform != 0 || span.small_caps || !span.shifts.empty() ||
         span.letter_spacing != 0 || span.word_spacing != 0 || span.dx != 0 || span.dy != 0 || span.rotate != 0;
}

void draw_record(cairo_t* cr, const SpanRecord& record, Point origin) {
  if (record.span->has_fill) text_runs::draw_blob(cr, record.blob, origin, record.span->fill, record.rotate);
  if (record.span->has_stroke) text_runs::draw_blob(cr, record.blob, origin, record.span->stroke, record.rotate);
}

// The lines are filled, then stroked, with the decorating element's paints.
void draw_decoration(cairo_t* cr, const Decoration& d, Point origin) {
  if (d.flags == 0) return;
  for (const TextPaint* paint : {d.has_fill ? &d.fill : nullptr, d.has_stroke ? &d.stroke : nullptr}) {
    if (paint == nullptr) continue;
    apply_text_paint(cr, *paint);
    cairo_new_path(cr);
    for (const text_runs::DecorationRect& r : text_runs::decoration_rects(d, origin)) {
      cairo_rectangle(cr, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
    }
    paint->stroke ? cairo_stroke(cr) : cairo_fill(cr);
  }
}

// How far a plain chunk's ink may lie from its baseline, up or down: glyphs
// (fallback faces' too) stay within a few ems, strokes reach out by their
// miter. NaN when a span moves its glyphs off the baseline.
double plain_ink_reach(const TextChunk& chunk) {
  double reach = 0;
  for (const TextSpan& span : chunk.spans) {
    if (needs_layout(span)) return std::nan("");
    double r = 3 * std::abs(span.font.size) * std::max(1.0, std::abs(span.font.scale_y));
    if (span.has_stroke) r += span.stroke.stroke_width * std::max(1.0, span.stroke.miter_limit);
    reach = std::max(reach, r);
  }
  return reach + 2;
}

// The span records drawing the chunk would count, without shaping it.
std::int32_t plain_record_count(const TextChunk& chunk) {
  std::int32_t n = 0;
  bool last_was_space = true;
  for (const TextSpan& span : chunk.spans) {
    if (!span_display_text(span, span.preserve_space, last_was_space).empty()) ++n;
  }
  return n;
}

}  // namespace

std::int32_t TextEngine::draw_runs(cairo_t* canvas, const std::vector<TextChunk>& chunks, Point* end) {
  if (!ready() || canvas == nullptr) return 0;
  std::int32_t count = 0;
  cairo_save(canvas);
  Point pen_end{0, 0};
  for (const TextChunk& chunk : chunks) {
    const Point at{chunk.continue_x ? pen_end.x : chunk.x, chunk.continue_y ? pen_end.y : chunk.y};
    const Point scale = text_runs::chunk_scale(chunk);
    const bool scaled = scale.x != 1 || scale.y != 1;
    if (scaled) {
      cairo_save(canvas);
      cairo_translate(canvas, at.x, at.y);
      cairo_scale(canvas, scale.x, scale.y);
      cairo_translate(canvas, -at.x, -at.y);
    }
    // Spans that shape together, or that need more than shaping, are laid
    // out; the others are shaped one by one.
    bool laid_out = false;
    for (std::size_t k = 0; k < chunk.spans.size() && !laid_out; ++k) {
      laid_out = needs_layout(chunk.spans[k]) || (k > 0 && text_runs::shapes_together(chunk.spans[k - 1], chunk.spans[k]));
    }

    // A line wholly above or below the clip (a row band, the window) is not
    // shaped or drawn, when nothing after it needs where its pen ends.
    const bool pen_needed = &chunk == &chunks.back() ? end != nullptr : (&chunk + 1)->continue_x;
    if (!laid_out && !pen_needed) {
      const double reach = plain_ink_reach(chunk);
      double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      cairo_clip_extents(canvas, &x0, &y0, &x1, &y1);
      if (std::isfinite(reach) && (at.y + reach < y0 || at.y - reach > y1)) {
        count += plain_record_count(chunk);
        if (scaled) cairo_restore(canvas);
        pen_end = {at.x, at.y + (chunk.spans.empty() ? 0 : chunk.spans.back().dy * scale.y)};
        continue;
      }
    }

    std::vector<SpanRecord> records;
    double advance = 0;
    if (!laid_out) {
      bool last_was_space = true;
      Point pen;
      for (const TextSpan& span : chunk.spans) {
        const std::string text = substitute_digits(span_display_text(span, span.preserve_space, last_was_space),
                                                   span.font.digits);
        if (text.empty()) continue;
        const Font font = make_font(span.font);
        text_runs::BaselineRunHandler handler(pen, text);
        shape(text.data(), text.size(), font, handler, span.font);
        pen = handler.pen;
        GlyphBlob blob = handler.take_blob();
        if (!blob.empty()) records.push_back({std::move(blob), &span, {}, 0});
      }
      advance = pen.x;
    } else {
      std::vector<text_runs::SpanLayout> layouts = text_runs::layout_spans(*this, chunk.spans, 0, false, &advance);
      for (std::size_t k = 0; k < layouts.size(); ++k) {
        text_runs::SpanLayout& layout = layouts[k];
        if (!layout.laid_out) continue;
        GlyphBlob blob;
        for (text_runs::CollectedRun& run : layout.runs) {
          if (run.glyphs.empty()) continue;
          text_runs::GlyphRun& out = blob.emplace_back();
          out.font = run.font;
          for (const text_runs::CollectedGlyph& g : run.glyphs) {
            out.glyphs.push_back(g.glyph);
            out.positions.push_back(g.position);
          }
        }
        if (!blob.empty() || !layout.decorations.empty()) {
          records.push_back({std::move(blob), &chunk.spans[k], std::move(layout.decorations), layout.rotate});
        }
      }
    }

    const Point origin{at.x + text_runs::anchor_offset(chunk.anchor, advance), at.y};
    for (const SpanRecord& record : records) {
      if (!record.blob.empty()) draw_record(canvas, record, origin);
      for (const Decoration& d : record.decorations) draw_decoration(canvas, d, origin);
      ++count;
    }
    if (scaled) cairo_restore(canvas);
    // The scale stretches about the chunk's start point.
    pen_end = {at.x + (origin.x + advance - at.x) * scale.x,
               at.y + (chunk.spans.empty() ? 0 : chunk.spans.back().dy * scale.y)};
  }
  cairo_restore(canvas);
  if (end != nullptr) *end = pen_end;
  return count;
}

}  // namespace svgscene
