#include "vector-engine/text/run_handlers.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/numbers.h"
#include "platform/utf8.h"
#include "vector-engine/geometry/cairo_conversion.h"
#include "vector-engine/text/colour_glyphs.h"
#include "vector-engine/text/glyph_masks.h"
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

// Cairo's clusters of a whole run, in the text's order: one per run of
// glyphs with the same HarfBuzz cluster, holding the bytes up to the next.
// False when they would not cover the text exactly, once each, as Cairo
// requires (a context given wrong clusters stops drawing altogether).
bool cairo_clusters(const GlyphRun& run, std::vector<cairo_text_cluster_t>* out) {
  out->clear();
  const std::size_t n = run.glyphs.size();
  if (n == 0 || run.clusters.size() != n || run.text.empty() || !platform::is_valid_utf8(run.text)) return false;
  std::uint32_t expected = 0;
  for (std::size_t k = 0; k < n;) {
    const std::size_t i = run.right_to_left ? n - 1 - k : k;
    const std::uint32_t at = run.clusters[i];
    if (at != expected) return false;
    int glyphs = 0;
    while (k < n && run.clusters[run.right_to_left ? n - 1 - k : k] == at) {
      ++glyphs;
      ++k;
    }
    const std::uint32_t next =
        k < n ? run.clusters[run.right_to_left ? n - 1 - k : k] : static_cast<std::uint32_t>(run.text.size());
    if (next <= at || next > run.text.size()) return false;
    out->push_back({static_cast<int>(next - at), glyphs});
    expected = next;
  }
  return expected == run.text.size();
}

// The glyphs in the selected font; a synthetic bold's second strike shows
// them again a little along the line, without their text, so the words
// are still read once.
void show_struck_glyphs(cairo_t* cr, const Font& font, std::vector<cairo_glyph_t>& glyphs) {
  cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
  const double strike = font.bold_strike_offset();
  if (strike == 0) return;
  for (cairo_glyph_t& g : glyphs) g.x += strike;
  cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
  for (cairo_glyph_t& g : glyphs) g.x -= strike;
}

// The run's glyphs as text in its font; `shown` says which (all when empty).
// False, nothing drawn, when the font cannot be selected.
bool show_run_as_text(cairo_t* cr, const GlyphRun& run, Point origin, double rotate, const std::vector<bool>& shown) {
  cairo_save(cr);
  if (!run.font.select_into(cr)) {
    cairo_restore(cr);
    return false;
  }
  std::vector<cairo_glyph_t> glyphs;
  glyphs.reserve(run.glyphs.size());
  const bool all = shown.empty();
  for (std::size_t i = 0; i < run.glyphs.size(); ++i) {
    if (!all && !shown[i]) continue;
    const Point at{origin.x + run.positions[i].x, origin.y + run.positions[i].y};
    if (rotate != 0) {
      cairo_save(cr);
      cairo_translate(cr, at.x, at.y);
      cairo_rotate(cr, rotate * 3.14159265358979323846 / 180);
      std::vector<cairo_glyph_t> one{{run.glyphs[i], 0, 0}};
      show_struck_glyphs(cr, run.font, one);
      cairo_restore(cr);
      continue;
    }
    glyphs.push_back({run.glyphs[i], at.x, at.y});
  }
  std::vector<cairo_text_cluster_t> clusters;
  if (glyphs.empty()) {
    // Turned glyphs were shown one by one.
  } else if (all && cairo_clusters(run, &clusters)) {
    cairo_show_text_glyphs(cr, run.text.data(), static_cast<int>(run.text.size()), glyphs.data(),
                           static_cast<int>(glyphs.size()), clusters.data(), static_cast<int>(clusters.size()),
                           run.right_to_left ? CAIRO_TEXT_CLUSTER_FLAG_BACKWARD : cairo_text_cluster_flags_t(0));
    if (const double strike = run.font.bold_strike_offset(); strike != 0) {
      for (cairo_glyph_t& g : glyphs) g.x += strike;
      cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
    }
  } else {
    show_struck_glyphs(cr, run.font, glyphs);
  }
  cairo_restore(cr);
  return true;
}

}  // namespace

// Targets other than pixels (a PDF page, a recorded pattern tile, a group on
// them) keep what is drawn as drawing commands.
bool records_vectors(cairo_t* cr) {
  return cairo_surface_get_type(cairo_get_group_target(cr)) != CAIRO_SURFACE_TYPE_IMAGE;
}

bool show_glyph_as_text(cairo_t* cr, const Font& font, std::uint16_t glyph, Point at, double rotate) {
  GlyphRun run;
  run.font = font;
  run.glyphs.push_back(glyph);
  run.positions.push_back(at);
  return show_run_as_text(cr, run, {0, 0}, rotate, {});
}

void draw_blob(cairo_t* cr, const GlyphBlob& blob, Point origin, const TextPaint& paint, double rotate) {
  // Outlines are filled as paths, so glyphs keep their subpixel positions.
  PathData outline;
  std::vector<cairo_glyph_t> bitmaps;
  const auto use_paint = [&](const TextPaint& p, const Font& font) {
    apply_text_paint(cr, p);
    if (font.edging() == Edging::alias) cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  };
  const bool as_text = !paint.stroke && records_vectors(cr);
  // Glyphs wholly outside the clip are left out: a row band of a large
  // picture draws only its own glyphs. A glyph's ink is taken to lie within
  // two ems of its origin, and a stroke's within its width more.
  double cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
  cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
  for (const GlyphRun& run : blob) {
    const double reach = 2 * run.font.size() + (paint.stroke ? paint.stroke_width : 0);
    const auto outside = [&](Point at) {
      return at.x + reach < cx0 || at.x - reach > cx1 || at.y + reach < cy0 || at.y - reach > cy1;
    };
    // A run filled through its kept mask is not outlined again: row bands
    // share one fill, and unchanged lines keep theirs from frame to frame.
    std::vector<std::size_t> bare;
    if (!paint.stroke && !as_text) {
      use_paint(paint, run.font);
      if (fill_run_through_mask(cr, run, origin, rotate, &bare)) {
        bitmaps.clear();
        for (std::size_t i : bare) {
          const Point at{origin.x + run.positions[i].x, origin.y + run.positions[i].y};
          if (!outside(at)) bitmaps.push_back({run.glyphs[i], at.x, at.y});
        }
        if (!bitmaps.empty() && run.font.select_into(cr)) {
          use_paint(paint, run.font);
          show_struck_glyphs(cr, run.font, bitmaps);
        }
        continue;
      }
    }
    outline.segments.clear();
    bitmaps.clear();
    std::vector<std::size_t> without_outline;
    // As text: the glyphs the text shows, and whether that is all of them.
    std::vector<bool> in_text(as_text ? run.glyphs.size() : 0, false);
    bool whole_run = true;
    for (std::size_t i = 0; i < run.glyphs.size(); ++i) {
      const Point at{origin.x + run.positions[i].x, origin.y + run.positions[i].y};
      if (outside(at)) {
        whole_run = false;
        continue;
      }
      if (!append_turned_glyph(run.font, run.glyphs[i], at, rotate, &outline)) {
        without_outline.push_back(i);
      } else if (as_text) {
        in_text[i] = true;
      }
    }
    std::vector<std::pair<std::size_t, std::vector<ColourLayer>>> coloured;
    for (std::size_t i : without_outline) {
      std::vector<ColourLayer> layers = colour_glyph_layers(run.font.typeface(), run.glyphs[i]);
      if (!layers.empty()) {
        coloured.emplace_back(i, std::move(layers));
      } else if (as_text) {
        in_text[i] = true;
      }
    }
    whole_run = whole_run && coloured.empty();
    bool shown_as_text = false;
    if (as_text) {
      use_paint(paint, run.font);
      shown_as_text = show_run_as_text(cr, run, origin, rotate, whole_run ? std::vector<bool>{} : in_text);
    }
    if (!shown_as_text) {
      use_paint(paint, run.font);
      cairo_new_path(cr);
      append_cairo_path(cr, outline);
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
      paint.stroke ? cairo_stroke(cr) : cairo_fill(cr);
    }

    // Colour glyphs draw their layers; glyphs that are pictures only (bitmap
    // fonts) are shown through FreeType.
    std::size_t next_coloured = 0;
    for (std::size_t i : without_outline) {
      const Point at{origin.x + run.positions[i].x, origin.y + run.positions[i].y};
      if (next_coloured >= coloured.size() || coloured[next_coloured].first != i) {
        if (!paint.stroke && !shown_as_text) bitmaps.push_back({run.glyphs[i], at.x, at.y});
        continue;
      }
      const std::vector<ColourLayer>& layers = coloured[next_coloured++].second;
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
      show_struck_glyphs(cr, run.font, bitmaps);
    }
  }
}

RunHandler::Buffer BaselineRunHandler::run_buffer(const ShapedRunInfo& info) {
  GlyphRun& run = blob_.emplace_back();
  run.font = info.font;
  run.glyphs.resize(info.glyph_count);
  run.positions.resize(info.glyph_count);
  const bool known = info.utf8_begin < info.utf8_end && info.utf8_end <= text_.size();
  if (known) run.clusters.resize(info.glyph_count);
  return {run.glyphs.data(), run.positions.data(), known ? run.clusters.data() : nullptr, pen};
}

void BaselineRunHandler::commit_run_buffer(const ShapedRunInfo& info) {
  GlyphRun& run = blob_.back();
  if (!run.clusters.empty()) {
    const bool inside = std::all_of(run.clusters.begin(), run.clusters.end(), [&](std::uint32_t c) {
      return c >= info.utf8_begin && c < info.utf8_end;
    });
    if (inside) {
      for (std::uint32_t& c : run.clusters) c -= static_cast<std::uint32_t>(info.utf8_begin);
      run.text.assign(text_.substr(info.utf8_begin, info.utf8_end - info.utf8_begin));
      run.right_to_left = (info.bidi_level & 1) != 0;
    } else {
      run.clusters.clear();
    }
  }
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
