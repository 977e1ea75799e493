// Drawing laid-out text chunks on a Cairo context.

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
  Decoration decoration;
};

bool needs_layout(const TextSpan& span) {
  return span.decoration != 0 || span.transform != 0 || span.small_caps || span.shift_kind != 0 ||
         span.letter_spacing != 0 || span.word_spacing != 0;
}

void draw_record(cairo_t* cr, const SpanRecord& record, Point origin) {
  if (record.span->has_fill) text_runs::draw_blob(cr, record.blob, origin, record.span->fill);
  if (record.span->has_stroke) text_runs::draw_blob(cr, record.blob, origin, record.span->stroke);
}

void draw_decoration(cairo_t* cr, const Decoration& d, Point origin) {
  if (d.flags == 0) return;
  TextPaint paint;
  paint.color = d.color;
  apply_text_paint(cr, paint);
  cairo_new_path(cr);
  for (const text_runs::DecorationRect& r : text_runs::decoration_rects(d, origin)) {
    cairo_rectangle(cr, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
  }
  cairo_fill(cr);
}

}  // namespace

std::int32_t TextEngine::draw_runs(cairo_t* canvas, const std::vector<TextChunk>& chunks) {
  if (!ready() || canvas == nullptr) return 0;
  std::int32_t count = 0;
  cairo_save(canvas);
  for (const TextChunk& chunk : chunks) {
    const Point scale = text_runs::chunk_scale(chunk);
    const bool scaled = scale.x != 1 || scale.y != 1;
    if (scaled) {
      cairo_save(canvas);
      cairo_translate(canvas, chunk.x, chunk.y);
      cairo_scale(canvas, scale.x, scale.y);
      cairo_translate(canvas, -chunk.x, -chunk.y);
    }
    bool laid_out = false;
    for (const TextSpan& span : chunk.spans) laid_out = laid_out || needs_layout(span);

    std::vector<SpanRecord> records;
    double advance = 0;
    bool last_was_space = true;
    if (!laid_out) {
      Point pen;
      for (const TextSpan& span : chunk.spans) {
        const std::string text = substitute_digits(span_display_text(span, span.preserve_space, last_was_space),
                                                   span.font.digits);
        if (text.empty()) continue;
        const Font font = make_font(span.font);
        text_runs::BaselineRunHandler handler(pen);
        shape(text.data(), text.size(), font, handler, span.font);
        pen = handler.pen;
        GlyphBlob blob = handler.take_blob();
        if (!blob.empty()) records.push_back({std::move(blob), &span, {}});
      }
      advance = pen.x;
    } else {
      double w = 0;
      for (const TextSpan& span : chunk.spans) {
        text_runs::SpanLayout layout;
        if (!text_runs::layout_span(*this, span, w, last_was_space, &layout)) continue;
        w = layout.end;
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
        if (!blob.empty()) records.push_back({std::move(blob), &span, layout.decoration});
      }
      advance = w;
    }

    const Point origin{chunk.x + text_runs::anchor_offset(chunk.anchor, advance), chunk.y};
    for (const SpanRecord& record : records) {
      draw_record(canvas, record, origin);
      draw_decoration(canvas, record.decoration, origin);
      ++count;
    }
    if (scaled) cairo_restore(canvas);
  }
  cairo_restore(canvas);
  return count;
}

}  // namespace svgscene
