// The compositor's lifecycle, change notifications, composite refresh,
// frame and flatten.

#include "raster-engine/compositor/raster_compositor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <new>

#include "platform/worker_pool.h"
#include "raster-engine/compositor/compositor_records.h"
#include "raster-engine/compositor/rect_intersect.h"
#include "raster-engine/compositor/set_error.h"

namespace photodoc {

// Renders the styles that planning put off, or lets them go again, for an item's base, its clipped
// nodes and everything nested below them. flatten calls it in pairs around the drawing of each
// item.
void hold_deferred_styles(PlanItem& item, const IRect& document_rect, bool render) {
  // A std::function because the walk calls itself for the children of groups.
  const std::function<void(PlanNode&)> each = [&](PlanNode& node) {
    if (node.deferred_styles) {
      if (render) {
        render_deferred_styles(node, document_rect);
      } else {
        // Only deferred styles are released; a node whose styles were not deferred keeps them.
        node.styles.reset();
      }
    }
    for (PlanItem& child : node.children) {
      each(child.base);
      for (PlanNode& clipped : child.clipped) each(clipped);
    }
  };
  each(item.base);
  for (PlanNode& clipped : item.clipped) each(clipped);
}

RasterCompositor::RasterCompositor() = default;

RasterCompositor::~RasterCompositor() = default;

// Records a pixel change in the layer's caches and in the damage of the composite. An empty
// rectangle stands for the whole layer. A layer without a record yet still causes damage, just
// without a style reach.
void RasterCompositor::mark_layer_dirty(std::uint64_t layer_id, const IRect& rect) {
  auto it = layers_.find(layer_id);
  std::int32_t reach = 0;  // how far the layer's style spreads a change
  if (it != layers_.end()) {
    LayerRecord& record = *it->second;
    record.colour.mark_dirty(rect);
    ++record.content_serial;
    reach = record.styles_reach;
    // The list holds at most 64 rectangles; the next change sets the flag for all instead, which
    // bounds the list however long a stroke runs between frames.
    if (rect.empty() || record.styles_dirty.size() >= 64) {
      record.styles_dirty_all = true;
    } else {
      record.styles_dirty.push_back(rect);
    }
  }
  overlay_surface_.mark_dirty(rect);
  if (rect.empty()) {
    // The extent is worked out in draw, which has the document at hand; here only the id is known.
    damage_.add_whole_layer(layer_id);
  } else {
    // A reach of 12 turns rows 100 to 120 into 88 to 132, so that a shadow or glow outside the
    // changed pixels is composited again too.
    damage_.add({rect.top - reach, rect.left - reach, rect.bottom + reach, rect.right + reach});
  }
  ++generation_;
}

// Assumes nothing about what changed: every layer surface, both derived surfaces and the whole
// composite are redone. The key planes are reset so that the next comparison with them cannot
// match.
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

// Only the selection and overlay surfaces are outdated; no damage is added to the composite here.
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

// Goes by the document alone, while prune_after_frame also spares records the current frame has
// used.
void RasterCompositor::prune_layer_surfaces(const DivuzDocument& document) {
  for (auto it = layers_.begin(); it != layers_.end();) {
    it = document.layers.find(it->first) ? std::next(it) : layers_.erase(it);
  }
}

// Frees the pixels but keeps the layer records, which can fill their surfaces again. The composite
// and its window go together, since window_ describes where composite_ lies.
void RasterCompositor::release_caches() {
  composite_.reset();
  window_ = {};
  levels_stale_.clear();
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

namespace {

// Shown windows grow to whole tiles and one tile more on each side, so short
// pans stay inside; a window of most of the document is the document.
IRect composite_window_for(const IRect& visible, std::int32_t width, std::int32_t height) {
  constexpr std::int32_t kTile = TileDamage::kTileSize;
  const IRect doc{0, 0, height, width};
  if (visible.empty()) return doc;
  // A view from the middle of tile 2 to the middle of tile 3 grows to the tiles 1 to 4, that is
  // from 1 to 5 times kTile, before being clipped to the document.
  const IRect grown = clip_to({(visible.top / kTile - 1) * kTile, (visible.left / kTile - 1) * kTile,
                               (visible.bottom / kTile + 2) * kTile, (visible.right / kTile + 2) * kTile},
                              height, width);
  // In 64 bits, because a 50000 x 50000 document already has 2.5 billion pixels, more than 32
  // signed bits hold.
  const auto area = [](const IRect& r) { return static_cast<std::int64_t>(r.width()) * r.height(); };
  // From three quarters of the document's area on, the whole document is taken.
  return area(grown) * 4 >= area(doc) * 3 ? doc : grown;
}

// The document pixels a context shows, clipped to the document.
IRect visible_rect(cairo_t* cr, std::int32_t width, std::int32_t height) {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
  // Clamps while still a double, so that the huge extents of an unbounded clip fit the integer.
  const auto side = [](double v, std::int32_t limit) {
    return static_cast<std::int32_t>(std::clamp(v, 0.0, static_cast<double>(limit)));
  };
  // Rounds outwards so that partly shown pixels count: in a document 1000 wide, -3.2 to 640.1
  // becomes 0 to 641.
  return {side(std::floor(y1), height), side(std::floor(x1), width), side(std::ceil(y2), height),
          side(std::ceil(x2), width)};
}

}  // namespace

bool RasterCompositor::composite_is_whole() const {
  return composite_ && window_ == IRect{0, 0, damage_.height(), damage_.width()};
}

// Gives up a composite that covers only part of the document. The damage the levels missed
// meanwhile returns to damage_, so the next composite_dirty draws it into them.
void RasterCompositor::drop_partial_composite() {
  composite_.reset();
  window_ = {};
  damage_.add(levels_stale_);
  levels_stale_.clear();
}

// Makes composite_ and window_ fit what the frame shows, and adds damage for the parts that hold
// no pixels yet. It composites nothing itself, so it has to run before draw looks at the damage.
void RasterCompositor::ensure_composite(const DivuzDocument& document, bool full_size, const IRect& visible) {
  const IRect doc{0, 0, document.height, document.width};
  // A new size or another document serial makes every cached pixel useless, so nothing is carried
  // over and the damage starts afresh.
  if (damage_.width() != document.width || damage_.height() != document.height ||
      composite_serial_ != document.serial) {
    levels_.reset(document.width, document.height);
    composite_.reset();
    window_ = {};
    levels_stale_.clear();
    composite_serial_ = document.serial;
    damage_.resize(document.width, document.height);
  }
  if (!full_size) {
    // A reduced view can go on with a whole composite, but a partial one cannot supply the levels.
    if (composite_ && !composite_is_whole()) drop_partial_composite();
    return;
  }
  const IRect shown = visible.empty() ? doc : visible;
  // A pan inside the window ends here without a new surface.
  if (composite_ && window_.contains(shown)) return;
  const IRect wanted = composite_window_for(shown, document.width, document.height);
  svgscene::cairo::Surface next = svgscene::cairo::image_surface(CAIRO_FORMAT_ARGB32, wanted.width(), wanted.height());
  // When the allocation fails, the old composite and its window stay in place.
  if (!next) return;
  const bool was_whole = composite_is_whole();
  // What the old window holds of the new one is kept; the rest is composited.
  const IRect kept = composite_ ? intersect(window_, wanted) : IRect{};
  if (!kept.empty()) {
    // Cairo asks for a flush before its pixels are read directly, and for mark_dirty after they
    // were written.
    cairo_surface_flush(composite_.get());
    const auto* from = cairo_image_surface_get_data(composite_.get());
    const std::size_t from_stride = static_cast<std::size_t>(cairo_image_surface_get_stride(composite_.get()));
    auto* to = cairo_image_surface_get_data(next.get());
    const std::size_t to_stride = static_cast<std::size_t>(cairo_image_surface_get_stride(next.get()));
    const std::size_t row_bytes = static_cast<std::size_t>(kept.width()) * 4;
    platform::parallel_for(kept.top, kept.bottom, [&](int first, int last) {
      for (int y = first; y < last; ++y) {
        std::memcpy(to + static_cast<std::size_t>(y - wanted.top) * to_stride +
                        static_cast<std::size_t>(kept.left - wanted.left) * 4,
                    from + static_cast<std::size_t>(y - window_.top) * from_stride +
                        static_cast<std::size_t>(kept.left - window_.left) * 4,
                    row_bytes);
      }
    }, 64);
    cairo_surface_mark_dirty(next.get());
    // The four strips around the kept part: above and below over the full width, left and right
    // only beside it, so they do not overlap. Moving from rows 0-512 to 256-768 keeps 256-512 and
    // leaves 512-768 to composite.
    damage_.add({wanted.top, wanted.left, kept.top, wanted.right});
    damage_.add({kept.bottom, wanted.left, wanted.bottom, wanted.right});
    damage_.add({kept.top, wanted.left, kept.bottom, kept.left});
    damage_.add({kept.top, kept.right, kept.bottom, wanted.right});
  } else {
    damage_.add(wanted);
  }
  composite_ = std::move(next);
  window_ = wanted;
  if (wanted == doc) {
    // The levels follow the whole composite from now on, taking over what
    // they missed while it covered part of the document.
    levels_.add_damage(levels_stale_);
    levels_stale_.clear();
    if (!was_whole) levels_.follow_full_size();
  } else if (was_whole) {
    // Levels that followed the whole composite cannot follow a part of it.
    levels_.reset(document.width, document.height);
    levels_stale_.clear();
  }
}

// Plans the frame, adds what differs from the last plan to the damage, and composites only that.
// The target is composite_ when there is one, otherwise the reduced levels directly. The plan is
// kept on every way out, since the next frame is compared with it.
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
  // No full-size image is held for a reduced view: each band is composited into a buffer the
  // levels provide and is reduced from there.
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
  std::vector<IRect> bands;
  for (const IRect& band : damage_.composite().rects(kCompositeBandRows)) {
    // Damage outside the window has no place in composite_ and must be cut off before pointers are
    // computed from it.
    const IRect shown = intersect(band, window_);
    if (!shown.empty()) bands.push_back(shown);
  }
  // The levels do not follow a partial composite, so the damage is remembered for them until they
  // take over again.
  if (!composite_is_whole()) levels_stale_.add(damage_.composite());
  cairo_surface_t* composite = composite_.get();
  cairo_surface_flush(composite);
  auto* data = reinterpret_cast<Argb32*>(cairo_image_surface_get_data(composite));
  // Cairo counts the stride in bytes, the bands in 4-byte pixels.
  const std::size_t stride = static_cast<std::size_t>(cairo_image_surface_get_stride(composite)) / 4;
  platform::parallel_for(0, static_cast<int>(bands.size()), [&](int first, int last) {
    for (int b = first; b < last; ++b) {
      const IRect& band = bands[static_cast<std::size_t>(b)];
      composite_band(plan, band,
                     data + static_cast<std::size_t>(band.top - window_.top) * stride + (band.left - window_.left),
                     stride);
    }
  });
  cairo_surface_mark_dirty(composite);
  damage_.composited(false);
  last_plan_ = std::move(plan);
}

// Brings the caches up to date and paints them. The order matters: the window and the display
// stage may both add damage, which composite_dirty then uses up before refresh_display and paint
// read the result.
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
  ensure_composite(document, level == 0, visible_rect(cr, document.width, document.height));
  // Leaving here keeps the pending damage, as nothing has taken it yet; a later frame finds it.
  if (!composite_ && (level == 0 || !ensure_levels(level))) return;
  // The shown image holds converted colours: a new display stage composites
  // it again from the layers.
  if (colour_.refresh_display_stage(lattice)) damage_.add_all();
  // Turns whole-layer changes into rectangles. Both the layer's present bounds and the rectangle
  // of its cached surface are damaged, so a layer that moved or shrank is also redone where it
  // was. Layers that are not pixel layers, or are gone, damage everything.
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
  if (level == 0 && composite_) {
    stats_.composite_bytes = static_cast<std::size_t>(cairo_image_surface_get_stride(composite_.get())) *
                             static_cast<std::size_t>(window_.height());
  }
  paint(cr, document, options);
  prune_after_frame(document);
}

// A record goes only when the frame did not use it and the document no longer has its layer;
// hidden layers therefore keep their caches.
void RasterCompositor::prune_after_frame(const DivuzDocument& document) {
  for (auto it = layers_.begin(); it != layers_.end();) {
    const bool drop = it->second->last_frame != frame_ && !document.layers.find(it->first);
    it = drop ? layers_.erase(it) : std::next(it);
  }
}

RgbaBitmap RasterCompositor::flatten(const DivuzDocument& document) { return flatten(document, nullptr); }

// Plans a flatten and returns false, with the reason in `error`, when a planned layer cannot be
// drawn faithfully. Styles are deferred so that flatten can render them item by item.
bool RasterCompositor::plan_flatten(const DivuzDocument& document, std::vector<PlanItem>* out, std::string* error) {
  sync_color_transform(document);
  // The new number lets the checks below tell the records this plan used from those left by
  // earlier frames.
  ++frame_;
  // Effects that failed before get another try, and an old failure cannot spoil this flatten.
  for (auto& [id, record] : layers_) record->effects_render.forget_failed_render();
  {
    // The destructor resets the flag even if planning throws; otherwise later frames would defer
    // their styles as well.
    struct Deferring {
      bool& flag;
      ~Deferring() { flag = false; }
    } deferring{defer_styles_ = true};
    *out = plan_frame(document);
  }
  // A layer whose filter effects could not be drawn whole would leave as a
  // wrong picture.
  for (const auto& [id, record] : layers_) {
    if (record->last_frame == frame_ && !record->effects_render.failure().empty()) {
      set_error(error, record->effects_render.failure());
      return false;
    }
    // An adjustment the hook could not turn into a filter would leave as
    // if the layer were not there.
    if (record->last_frame == frame_ && record->adjustment_built && !record->adjustment_drawable) {
      const Layer* layer = document.layers.find(id);
      set_error(error, "The adjustment layer '" + (layer ? layer->name : std::string()) + "' cannot be drawn.");
      return false;
    }
  }
  return true;
}

RgbaBitmap RasterCompositor::flatten(const DivuzDocument& document, std::string* error) {
  RgbaBitmap out;
  if (document.height <= 0 || document.width <= 0) return out;
  // The bands composite straight into the result and are turned into RGBA
  // bytes in place, so the flatten holds no composite beside it. The shown
  // composite (display colours) is neither read nor touched.
  const std::size_t width = static_cast<std::size_t>(document.width);
  try {
    // The resize fills with zeros, which gives the items a transparent ground to composite over.
    out.pixels.resize(width * static_cast<std::size_t>(document.height) * 4);
  } catch (const std::bad_alloc&) {
    return out;
  }
  out.width = document.width;
  out.height = document.height;
  std::vector<PlanItem> plan;
  if (!plan_flatten(document, &plan, error)) return {};
  auto* words = reinterpret_cast<Argb32*>(out.pixels.data());
  // Rounds up: a document one row higher than a band takes two bands, the second a single row
  // high.
  const int bands = (document.height + kCompositeBandRows - 1) / kCompositeBandRows;
  const auto band_at = [&](int b) {
    const std::int32_t top = b * kCompositeBandRows;
    return IRect{top, 0, std::min(document.height, top + kCompositeBandRows), document.width};
  };
  // The items are drawn one at a time over every band, so that the style
  // passes of one item at a time are held: rendered, drawn, let go.
  const IRect document_rect{0, 0, document.height, document.width};
  // Items have to follow one another because each composites over the result of those before it;
  // only the bands within an item run in parallel.
  for (PlanItem& item : plan) {
    hold_deferred_styles(item, document_rect, true);
    platform::parallel_for(0, bands, [&](int first, int last) {
      for (int b = first; b < last; ++b) {
        const IRect band = band_at(b);
        composite_band_over(item, band, words + static_cast<std::size_t>(band.top) * width, width);
      }
    });
    hold_deferred_styles(item, document_rect, false);
  }
  platform::parallel_for(0, bands, [&](int first, int last) {
    for (int b = first; b < last; ++b) {
      const IRect band = band_at(b);
      const std::int32_t top = band.top;
      Argb32* dst = words + static_cast<std::size_t>(top) * width;
      const std::size_t count = width * static_cast<std::size_t>(band.height());
      auto* bytes = reinterpret_cast<std::uint8_t*>(dst);
      for (std::size_t i = 0; i < count; ++i) {
        // The pixel is read whole before its bytes are written, because source and result share
        // the same four bytes.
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

// Uses a compositor of its own that lives for this one call, so the caches of a shown one play no
// part.
RgbaBitmap export_planes_rgba(const DivuzDocument& document, std::string* error) {
  RasterCompositor compositor;
  return compositor.flatten(document, error);
}

}  // namespace photodoc
