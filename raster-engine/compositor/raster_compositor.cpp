// The compositor's lifecycle, change notifications, composite refresh,
// frame and flatten.

#include "raster-engine/compositor/raster_compositor.h"

#include <algorithm>
#include <new>

#include "platform/worker_pool.h"
#include "raster-engine/compositor/compositor_records.h"
#include "raster-engine/compositor/set_error.h"

namespace photodoc {

RasterCompositor::RasterCompositor() = default;

RasterCompositor::~RasterCompositor() = default;

void RasterCompositor::mark_layer_dirty(std::uint64_t layer_id, const IRect& rect) {
  auto it = layers_.find(layer_id);
  std::int32_t reach = 0;  // how far the layer's style spreads a change
  if (it != layers_.end()) {
    LayerRecord& record = *it->second;
    record.colour.mark_dirty(rect);
    ++record.content_serial;
    reach = record.styles_reach;
    if (rect.empty() || record.styles_dirty.size() >= 64) {
      record.styles_dirty_all = true;
    } else {
      record.styles_dirty.push_back(rect);
    }
  }
  overlay_surface_.mark_dirty(rect);
  if (rect.empty()) {
    damage_.add_whole_layer(layer_id);
  } else {
    damage_.add({rect.top - reach, rect.left - reach, rect.bottom + reach, rect.right + reach});
  }
  ++generation_;
}

void RasterCompositor::structure_changed() {
  for (auto& [id, record] : layers_) {
    record->colour.mark_all_dirty();
    ++record->content_serial;
    record->styles_dirty_all = true;
  }
  selection_surface_.mark_all_dirty();
  selection_key_plane_ = nullptr;
  overlay_surface_.mark_all_dirty();
  overlay_key_plane_ = nullptr;
  damage_.add_all();
  ++generation_;
}

void RasterCompositor::selection_changed() {
  selection_surface_.mark_all_dirty();
  selection_key_plane_ = nullptr;
  overlay_surface_.mark_all_dirty();
  overlay_key_plane_ = nullptr;
  ++generation_;
}

void RasterCompositor::layer_props_changed() {
  // Which layer changed is not told: the next frame compares its plan of the
  // layer tree with the last one and redoes where the two draw differently.
  damage_.check_plan();
  ++generation_;
}

void RasterCompositor::prune_layer_surfaces(const DivuzDocument& document) {
  for (auto it = layers_.begin(); it != layers_.end();) {
    it = document.layers.find(it->first) ? std::next(it) : layers_.erase(it);
  }
}

void RasterCompositor::release_caches() {
  composite_.reset();
  levels_.reset(damage_.width(), damage_.height());
  channel_view_.reset();
  for (auto& [id, record] : layers_) {
    record->colour.drop();
    record->effects_render.clear();
  }
  selection_surface_.drop();
  overlay_surface_.drop();
  // Nothing composited is left: the next frame composites all it shows.
  damage_.add_all_and_forget_display();
}

void RasterCompositor::ensure_composite(const DivuzDocument& document, bool full_size) {
  const bool same = damage_.width() == document.width && damage_.height() == document.height &&
                    composite_serial_ == document.serial;
  if (same && (composite_ || !full_size)) return;
  if (same) {
    // The first frame at half size or more: the full-size composite is made
    // from the layers; the levels follow it from then on.
    composite_ = svgscene::cairo::image_surface(CAIRO_FORMAT_ARGB32, document.width, document.height);
    if (composite_) levels_.follow_full_size();
    damage_.add_all();
    return;
  }
  levels_.reset(document.width, document.height);
  composite_ = full_size ? svgscene::cairo::image_surface(CAIRO_FORMAT_ARGB32, document.width, document.height)
                         : nullptr;
  composite_serial_ = document.serial;
  damage_.resize(document.width, document.height);
}

void RasterCompositor::composite_dirty(const DivuzDocument& document) {
  std::vector<PlanItem> plan = plan_frame(document);
  std::vector<IRect> changes;
  add_plan_changes(last_plan_, plan, &changes);
  damage_.add_plan_changes(changes);
  if (damage_.composite().empty()) {
    last_plan_ = std::move(plan);
    return;
  }

  // The damage, joined along tile rows where it lines up, cut into bands.
  stats_.composite_tiles = damage_.composite().tile_count();
  if (!composite_) {
    // The display stage runs as each band is made.
    const bool display_stage = colour_.has_display_stage();
    levels_.composite(damage_.composite(), kCompositeBandRows,
                      [&](const IRect& band, Argb32* out, std::size_t stride) {
                        composite_band(plan, band, out, stride);
                        if (!display_stage) return;
                        for (std::int32_t y = 0; y < band.height(); ++y) {
                          colour_.display_row(out + static_cast<std::size_t>(y) * stride, band.width());
                        }
                      });
    damage_.composited(true);
    last_plan_ = std::move(plan);
    return;
  }
  const std::vector<IRect> bands = damage_.composite().rects(kCompositeBandRows);
  cairo_surface_t* composite = composite_.get();
  cairo_surface_flush(composite);
  auto* data = reinterpret_cast<Argb32*>(cairo_image_surface_get_data(composite));
  const std::size_t stride = static_cast<std::size_t>(cairo_image_surface_get_stride(composite)) / 4;
  platform::parallel_for(0, static_cast<int>(bands.size()), [&](int first, int last) {
    for (int b = first; b < last; ++b) {
      const IRect& band = bands[static_cast<std::size_t>(b)];
      composite_band(plan, band, data + static_cast<std::size_t>(band.top) * stride + band.left,
                     stride);
    }
  });
  cairo_surface_mark_dirty(composite);
  damage_.composited(false);
  last_plan_ = std::move(plan);
}

void RasterCompositor::draw(cairo_t* cr, const DivuzDocument& document,
                            const CompositeOptions& options) {
  if (!cr || document.height <= 0 || document.width <= 0) return;
  sync_color_transform(document);
  const bool lattice = options.use_profile_lattice && colour_.ensure_profile_lattice();
  if (nearest_sampling_ != options.nearest_sampling) {
    // Stretched previews and transforms sample the other way now.
    nearest_sampling_ = options.nearest_sampling;
    damage_.check_plan();
  }
  ++frame_;
  stats_ = {};
  const int level = shown_level_for(cr, nearest_sampling_);
  ensure_composite(document, level == 0);
  if (!composite_ && (level == 0 || !ensure_levels(level))) return;
  // The shown image holds converted colours: a new display stage composites
  // it again from the layers.
  if (colour_.refresh_display_stage(lattice)) damage_.add_all();
  for (std::uint64_t id : damage_.take_whole_layers()) {
    const Layer* layer = document.layers.find(id);
    auto it = layers_.find(id);
    if (layer && layer->is_pixel()) {
      const std::int32_t m = it != layers_.end() ? it->second->styles_reach : 0;
      const IRect& b = static_cast<const PixelLayer*>(layer)->bounds;
      damage_.add({b.top - m, b.left - m, b.bottom + m, b.right + m});
      if (it != layers_.end()) {
        const IRect& r = it->second->colour.rect;
        damage_.add({r.top - m, r.left - m, r.bottom + m, r.right + m});
      }
    } else {
      damage_.add_all();
    }
  }
  if (!damage_.clean()) composite_dirty(document);
  refresh_display();
  paint(cr, document, options);
  prune_after_frame(document);
}

void RasterCompositor::prune_after_frame(const DivuzDocument& document) {
  for (auto it = layers_.begin(); it != layers_.end();) {
    const bool drop = it->second->last_frame != frame_ && !document.layers.find(it->first);
    it = drop ? layers_.erase(it) : std::next(it);
  }
}

RgbaBitmap RasterCompositor::flatten(const DivuzDocument& document) { return flatten(document, nullptr); }

RgbaBitmap RasterCompositor::flatten(const DivuzDocument& document, std::string* error) {
  RgbaBitmap out;
  if (document.height <= 0 || document.width <= 0) return out;
  sync_color_transform(document);
  ++frame_;
  // The bands composite straight into the result and are turned into RGBA
  // bytes in place, so the flatten holds no composite beside it. The shown
  // composite (display colours) is neither read nor touched.
  const std::size_t width = static_cast<std::size_t>(document.width);
  try {
    out.pixels.resize(width * static_cast<std::size_t>(document.height) * 4);
  } catch (const std::bad_alloc&) {
    return out;
  }
  out.width = document.width;
  out.height = document.height;
  for (auto& [id, record] : layers_) record->effects_render.forget_failed_render();
  const std::vector<PlanItem> plan = plan_frame(document);
  // A layer whose filter effects could not be drawn whole would leave as a
  // wrong picture.
  for (const auto& [id, record] : layers_) {
    if (record->last_frame == frame_ && !record->effects_render.failure().empty()) {
      set_error(error, record->effects_render.failure());
      return {};
    }
  }
  auto* words = reinterpret_cast<Argb32*>(out.pixels.data());
  const int bands = (document.height + kCompositeBandRows - 1) / kCompositeBandRows;
  platform::parallel_for(0, bands, [&](int first, int last) {
    for (int b = first; b < last; ++b) {
      const std::int32_t top = b * kCompositeBandRows;
      const IRect band{top, 0, std::min(document.height, top + kCompositeBandRows), document.width};
      Argb32* dst = words + static_cast<std::size_t>(top) * width;
      composite_band(plan, band, dst, width);
      const std::size_t count = width * static_cast<std::size_t>(band.height());
      auto* bytes = reinterpret_cast<std::uint8_t*>(dst);
      for (std::size_t i = 0; i < count; ++i) {
        const Argb32 p = dst[i];
        bytes[4 * i] = static_cast<std::uint8_t>(argb_red(p));
        bytes[4 * i + 1] = static_cast<std::uint8_t>(argb_green(p));
        bytes[4 * i + 2] = static_cast<std::uint8_t>(argb_blue(p));
        bytes[4 * i + 3] = static_cast<std::uint8_t>(argb_alpha(p));
      }
    }
  });
  prune_after_frame(document);
  return out;
}

RgbaBitmap export_planes_rgba(const DivuzDocument& document) { return export_planes_rgba(document, nullptr); }

RgbaBitmap export_planes_rgba(const DivuzDocument& document, std::string* error) {
  RasterCompositor compositor;
  return compositor.flatten(document, error);
}

}  // namespace photodoc
