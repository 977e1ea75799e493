#include "vector-engine/text/run_handlers.h"

namespace svgscene::text_runs {

void draw_blob(cairo_t* cr, const GlyphBlob& blob, Point origin, const TextPaint& paint) {
  std::vector<cairo_glyph_t> glyphs;
  for (const GlyphRun& run : blob) {
    if (!run.font.select_into(cr)) continue;
    glyphs.resize(run.glyphs.size());
    for (std::size_t i = 0; i < run.glyphs.size(); ++i) {
      glyphs[i] = {run.glyphs[i], origin.x + run.positions[i].x, origin.y + run.positions[i].y};
    }
    apply_text_paint(cr, paint);
    if (paint.stroke) {
      cairo_new_path(cr);
      cairo_glyph_path(cr, glyphs.data(), static_cast<int>(glyphs.size()));
      cairo_stroke(cr);
    } else {
      cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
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
