#include "vector-engine/text/run_handlers.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/numbers.h"
#include "vector-engine/geometry/cairo_conversion.h"
#include "vector-engine/text/colour_glyphs.h"
#include "vector-engine/text/span_layout.h"

namespace svgscene::text_runs {

namespace {

// A layer's palette colour with its alpha times the paint's.
std::uint32_t layer_colour(const ColourLayer& layer, const TextPaint& paint) {
  std::uint32_t rgb = 0;
  std::from_chars(layer.fill.data() + 1, layer.fill.data() + layer.fill.size(), rgb, 16);
  double alpha = 1;
  if (!layer.fill_opacity.empty()) {
    platform::parse_double(layer.fill_opacity, &alpha);
  }
  alpha *= (paint.color >> 24) / 255.0;
  return (static_cast<std::uint32_t>(std::lround(std::clamp(alpha, 0.0, 1.0) * 255)) << 24) | (rgb & 0xFFFFFF);
}

}  // namespace

void draw_blob(cairo_t* cr, const GlyphBlob& blob, Point origin, const TextPaint& paint, double rotate) {
  // Outlines are filled as paths, so glyphs keep their subpixel positions.
  PathData outline;
  std::vector<cairo_glyph_t> bitmaps;
  const auto use_paint = [&](const TextPaint& p, const Font& font) {
    apply_text_paint(cr, p);
    if (font.edging() == Edging::alias) cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  };
  // Glyphs wholly outside the clip are left out: a row band of a large
  // picture draws only its own glyphs. A glyph's ink is taken to lie within
  // two ems of its origin, and a stroke's within its width more.
  double cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
  cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
  for (const GlyphRun& run : blob) {
    outline.segments.clear();
    bitmaps.clear();
    const double reach = 2 * run.font.size() + (paint.stroke ? paint.stroke_width : 0);
    std::vector<std::size_t> without_outline;
    for (std::size_t i = 0; i < run.glyphs.size(); ++i) {
      const Point at{origin.x + run.positions[i].x, origin.y + run.positions[i].y};
      if (at.x + reach < cx0 || at.x - reach > cx1 || at.y + reach < cy0 || at.y - reach > cy1) continue;
      if (!append_turned_glyph(run.font, run.glyphs[i], at, rotate, &outline)) without_outline.push_back(i);
    }
    use_paint(paint, run.font);
    cairo_new_path(cr);
    append_cairo_path(cr, outline);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    paint.stroke ? cairo_stroke(cr) : cairo_fill(cr);

    // Colour glyphs draw their layers; glyphs that are pictures only (bitmap
    // fonts) are shown through FreeType.
    for (std::size_t i : without_outline) {
      const Point at{origin.x + run.positions[i].x, origin.y + run.positions[i].y};
      const std::vector<ColourLayer> layers = colour_glyph_layers(run.font.typeface(), run.glyphs[i]);
      if (layers.empty()) {
        if (!paint.stroke) bitmaps.push_back({run.glyphs[i], at.x, at.y});
        continue;
      }
      for (const ColourLayer& layer : layers) {
        outline.segments.clear();
        if (!append_turned_glyph(run.font, layer.glyph, at, rotate, &outline)) continue;
        TextPaint layer_paint = paint;
        if (!layer.fill.empty() && !paint.stroke) {
          layer_paint.shader = nullptr;
          layer_paint.color = layer_colour(layer, paint);
        }
        use_paint(layer_paint, run.font);
        cairo_new_path(cr);
        append_cairo_path(cr, outline);
        paint.stroke ? cairo_stroke(cr) : cairo_fill(cr);
      }
    }
    if (!bitmaps.empty() && run.font.select_into(cr)) {
      use_paint(paint, run.font);
      cairo_show_glyphs(cr, bitmaps.data(), static_cast<int>(bitmaps.size()));
    }
  }
}

RunHandler::Buffer BaselineRunHandler::run_buffer(const ShapedRunInfo& info) {
  GlyphRun& run = blob_.emplace_back();
  run.font = info.font;
  run.glyphs.resize(info.glyph_count);
  run.positions.resize(info.glyph_count);
  return {run.glyphs.data(), run.positions.data(), nullptr, pen};
}

void BaselineRunHandler::commit_run_buffer(const ShapedRunInfo& info) {
  if (blob_.back().glyphs.empty()) blob_.pop_back();
  pen.x += info.advance.x;
  pen.y += info.advance.y;
}

GlyphBlob BaselineRunHandler::take_blob() { return std::move(blob_); }

RunHandler::Buffer CollectRunHandler::run_buffer(const ShapedRunInfo& info) {
  glyphs_.assign(info.glyph_count, 0);
  positions_.assign(info.glyph_count, Point{});
  clusters_.assign(info.glyph_count, 0);
  return {glyphs_.data(), positions_.data(), clusters_.data(), pen};
}

void CollectRunHandler::commit_run_buffer(const ShapedRunInfo& info) {
  CollectedRun& run = runs.emplace_back();
  run.font = info.font;
  run.glyphs.resize(glyphs_.size());
  for (std::size_t i = 0; i < glyphs_.size(); ++i) run.glyphs[i] = {glyphs_[i], positions_[i], clusters_[i]};
  pen.x += info.advance.x;
  pen.y += info.advance.y;
}

RunHandler::Buffer MeasuringRunHandler::run_buffer(const ShapedRunInfo& info) {
  glyph_ids_.assign(info.glyph_count, 0);
  positions_.assign(info.glyph_count, Point{});
  clusters_.assign(info.glyph_count, 0);
  return {glyph_ids_.data(), positions_.data(), clusters_.data(), {x, y}};
}

void MeasuringRunHandler::commit_run_buffer(const ShapedRunInfo& info) {
  for (std::size_t i = 0; i < positions_.size(); ++i) glyphs.push_back({positions_[i].x, clusters_[i]});
  x += info.advance.x;
  y += info.advance.y;
  font = info.font;
  has_font = true;
}

}  // namespace svgscene::text_runs
