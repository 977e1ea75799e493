#include "SkiaBridge/raster-facade/merge_composite.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "platform/set_error.h"
#include "raster-colour/separation.h"
#include "raster-engine/compositor/layer_styles.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/edits/paint_mask.h"
#include "raster-engine/document/group_layer.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/document/smart_object_layer.h"
#include "raster-engine/compositor/layer_composite.h"

namespace skiabridge {

namespace {

using photodoc::DivuzDocument;
using photodoc::GroupLayer;
using photodoc::IRect;
using photodoc::Layer;
using photodoc::Plane8;

bool plane_fits(const Plane8& plane, const IRect& rect) {
  return plane.has_data() && plane.rows == rect.height() && plane.cols == rect.width();
}

// Everything the composite changes in the document, put back in reverse
// order when it goes out of scope: the fields of layers outside the merge,
// the canvas moved onto the rect, and the backdrop lent to the tree as its
// bottom layer.
class MergeStage {
 public:
  explicit MergeStage(DivuzDocument& document) : document_(document) {}
  ~MergeStage() { restore(); }
  MergeStage(const MergeStage&) = delete;
  MergeStage& operator=(const MergeStage&) = delete;

  // Hides what is not merged; groups holding merged layers pass through at
  // full opacity, unclipped and unmasked. False for an id no layer has.
  bool isolate(const std::vector<std::uint64_t>& ids) {
    std::unordered_set<std::uint64_t> merged, holders;
    for (std::uint64_t id : ids) {
      if (document_.layers.find(id) == nullptr) return false;
      merged.insert(id);
      for (GroupLayer* p = document_.layers.parent_of(id); p != nullptr; p = document_.layers.parent_of(p->id))
        holders.insert(p->id);
    }
    walk(document_.layers.roots, false, merged, holders);
    return true;
  }

  // Makes the canvas exactly `rect`: every layer's bounds, mask and placement
  // move by minus its top-left corner.
  void move_canvas_onto(const IRect& rect) {
    canvas_ = {document_.height, document_.width};
    document_.height = rect.height();
    document_.width = rect.width();
    moved_ = true;
    if (rect.top == 0 && rect.left == 0) return;
    const double points = 72.0 / (document_.dpi > 0 ? document_.dpi : 72.0);
    document_.layers.for_each([&](Layer& layer) {
      Placement saved{&layer, {}, {}, {}};
      if (layer.mask) {
        saved.mask = layer.mask->bounds;
        layer.mask->bounds = shifted(layer.mask->bounds, rect);
      }
      if (layer.is_pixel()) {
        auto& pixels = static_cast<photodoc::PixelLayer&>(layer);
        saved.bounds = pixels.bounds;
        pixels.bounds = shifted(pixels.bounds, rect);
      } else if (layer.kind() == photodoc::kSmartObjectLayer) {
        auto& smart = static_cast<photodoc::SmartObjectLayer&>(layer);
        saved.bounds = smart.placement_bounds;
        saved.matrix = smart.placement_matrix;
        smart.placement_bounds = shifted(smart.placement_bounds, rect);
        smart.placement_matrix[4] -= rect.left * points;
        smart.placement_matrix[5] -= rect.top * points;
      }
      placements_.push_back(saved);
    });
  }

  // The planes become the bottom layer of the tree until give_back.
  void lend_backdrop(std::vector<Plane8>& planes, std::optional<Plane8>& alpha, const IRect& frame) {
    auto layer = std::make_unique<photodoc::PixelLayer>();
    layer->name = "backdrop";
    layer->bounds = frame;
    const std::size_t count = document_.mode == photodoc::Mode::Grayscale ? 1
                              : document_.mode == photodoc::Mode::RGB     ? 3
                                                                          : planes.size();
    for (std::size_t k = 0; k < count; ++k) layer->planes.push_back(std::move(planes[k]));
    if (alpha) layer->alpha = std::move(*alpha);
    last_id_ = document_.layers.last_id;
    layer->id = last_id_ + 1;
    backdrop_id_ = document_.layers.insert(std::unique_ptr<Layer>(std::move(layer)), 0, 0);
    planes_ = &planes;
    alpha_ = &alpha;
  }

  // Every layer drawn without its effects until restored.
  void hide_styles() {
    document_.layers.for_each([&](Layer& layer) {
      auto& effects = static_cast<photodoc::LayerEffects&>(layer);
      styles_.push_back({&layer, effects});
      effects = photodoc::LayerEffects{};
    });
  }

  void give_back() {
    if (backdrop_id_ == 0) return;
    std::unique_ptr<Layer> taken = document_.layers.take(backdrop_id_);
    document_.layers.last_id = last_id_;
    backdrop_id_ = 0;
    auto& layer = static_cast<photodoc::PixelLayer&>(*taken);
    for (std::size_t k = 0; k < layer.planes.size(); ++k) (*planes_)[k] = std::move(layer.planes[k]);
    if (layer.alpha) *alpha_ = std::move(*layer.alpha);
  }

 private:
  struct Saved {
    Layer* layer;
    bool visible;
    std::uint8_t opacity;
    photodoc::LayerBlend blend;
    bool clip;
    bool mask_enabled;
    bool pass_through;
  };
  struct Placement {
    Layer* layer;
    std::optional<IRect> bounds;
    std::optional<IRect> mask;
    std::optional<photodoc::PlacementMatrix> matrix;
  };

  static IRect shifted(const IRect& r, const IRect& origin) {
    return {r.top - origin.top, r.left - origin.left, r.bottom - origin.top, r.right - origin.left};
  }

  void walk(photodoc::LayerList& list, bool inside_merged, const std::unordered_set<std::uint64_t>& merged,
            const std::unordered_set<std::uint64_t>& holders) {
    for (auto& owned : list) {
      Layer& layer = *owned;
      const bool in = inside_merged || merged.count(layer.id) != 0;
      if (!in) {
        auto* group = layer.is_group() ? static_cast<GroupLayer*>(&layer) : nullptr;
        saved_.push_back({&layer, layer.visible, layer.opacity, layer.blend, layer.clipToBelow,
                          layer.mask ? layer.mask->enabled : true, group ? group->passThrough : false});
        if (holders.count(layer.id)) {
          layer.blend = photodoc::kBlendNormal;
          layer.opacity = 255;
          layer.clipToBelow = false;
          if (layer.mask) layer.mask->enabled = false;
          if (group) group->passThrough = true;
        } else {
          layer.visible = false;
        }
      }
      if (layer.is_group()) walk(static_cast<GroupLayer&>(layer).children, in, merged, holders);
    }
  }

  void restore() {
    give_back();
    for (auto it = styles_.rbegin(); it != styles_.rend(); ++it)
      static_cast<photodoc::LayerEffects&>(*it->first) = it->second;
    styles_.clear();
    for (auto it = placements_.rbegin(); it != placements_.rend(); ++it) {
      Layer& layer = *it->layer;
      if (it->mask && layer.mask) layer.mask->bounds = *it->mask;
      if (layer.is_pixel() && it->bounds) static_cast<photodoc::PixelLayer&>(layer).bounds = *it->bounds;
      if (layer.kind() == photodoc::kSmartObjectLayer) {
        auto& smart = static_cast<photodoc::SmartObjectLayer&>(layer);
        if (it->bounds) smart.placement_bounds = *it->bounds;
        if (it->matrix) smart.placement_matrix = *it->matrix;
      }
    }
    placements_.clear();
    if (moved_) {
      document_.height = canvas_.first;
      document_.width = canvas_.second;
      moved_ = false;
    }
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      Layer& layer = *it->layer;
      layer.visible = it->visible;
      layer.opacity = it->opacity;
      layer.blend = it->blend;
      layer.clipToBelow = it->clip;
      if (layer.mask) layer.mask->enabled = it->mask_enabled;
      if (layer.is_group()) static_cast<GroupLayer&>(layer).passThrough = it->pass_through;
    }
    saved_.clear();
  }

  DivuzDocument& document_;
  std::vector<Saved> saved_;
  std::vector<Placement> placements_;
  std::vector<std::pair<Layer*, photodoc::LayerEffects>> styles_;
  std::pair<std::int32_t, std::int32_t> canvas_{0, 0};
  bool moved_ = false;
  std::uint64_t backdrop_id_ = 0;
  std::uint64_t last_id_ = 0;
  std::vector<Plane8>* planes_ = nullptr;
  std::optional<Plane8>* alpha_ = nullptr;
};

// Straight colour from premultiplied: alpha 0 gives 0, 255 keeps it.
std::uint8_t unpremultiply(std::uint32_t c, std::uint32_t a) {
  if (a == 0) return 0;
  if (a == 255) return static_cast<std::uint8_t>(c);
  return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (a / 2 + c * 255) / a));
}

// The compositor's picture of `ids` over the backdrop the planes hold, as
// premultiplied RGBA of the rect; `styles` false draws every layer without
// its effects. The planes are lent to the document while it draws.
bool draw_frame(DivuzDocument& doc, const std::vector<std::uint64_t>& ids, const IRect& rect,
                std::vector<Plane8>& planes, std::optional<Plane8>& alpha, bool styles, photodoc::RgbaBitmap& drawn,
                std::string* error) {
  std::string why;
  {
    MergeStage stage(doc);
    if (!stage.isolate(ids)) {
      platform::set_error(error, "layer not found");
      return false;
    }
    if (!styles) stage.hide_styles();
    stage.move_canvas_onto(rect);
    stage.lend_backdrop(planes, alpha, {0, 0, rect.height(), rect.width()});
    photodoc::RasterCompositor compositor;
    compositor.structure_changed();
    drawn = compositor.flatten(doc, &why);
  }
  if (drawn.width != rect.width() || drawn.height != rect.height()) {
    platform::set_error(error, why.empty() ? std::string("could not allocate the composite") : why);
    return false;
  }
  return true;
}

// How far the effects of the shown layers among `ids` reach past them.
std::int32_t style_reach(const photodoc::LayerList& layers) {
  std::int32_t reach = 0;
  for (const auto& layer : layers) {
    if (!layer->visible) continue;
    if (photodoc::has_style_effects(*layer)) reach = std::max(reach, photodoc::layer_style_margin(*layer));
    if (layer->is_group()) reach = std::max(reach, style_reach(static_cast<const GroupLayer&>(*layer).children));
  }
  return reach;
}

std::int32_t style_reach(const DivuzDocument& document, const std::vector<std::uint64_t>& ids) {
  auto& layers = const_cast<photodoc::LayerStack&>(document.layers);
  std::int32_t reach = 0;
  for (std::uint64_t id : ids) {
    const Layer* layer = layers.find(id);
    if (layer == nullptr || !layer->visible) continue;
    if (photodoc::has_style_effects(*layer)) reach = std::max(reach, photodoc::layer_style_margin(*layer));
    if (layer->is_group()) reach = std::max(reach, style_reach(static_cast<const GroupLayer*>(layer)->children));
  }
  return reach;
}

// The compositor's picture of `ids` over the backdrop the planes hold, as
// premultiplied RGBA of the rect; `styles` false draws every layer without
// its effects. The planes are lent to the document while it draws. The
// compositor makes effects only from what lies on its canvas, so a rect
// smaller than the document is drawn inside a frame grown by the effects'
// reach (over nothing there) and cut out of it.
bool draw_with_compositor(DivuzDocument& doc, const std::vector<std::uint64_t>& ids, const IRect& rect,
                          std::vector<Plane8>& planes, std::optional<Plane8>& alpha, bool styles,
                          photodoc::RgbaBitmap& drawn, std::string* error) {
  const std::int32_t reach = style_reach(doc, ids);
  const IRect grown = photodoc::clip_to({rect.top - reach, rect.left - reach, rect.bottom + reach, rect.right + reach},
                                        doc.height, doc.width);
  const IRect frame = photodoc::unite(rect, grown);
  if (frame == rect) return draw_frame(doc, ids, rect, planes, alpha, styles, drawn, error);
  std::vector<Plane8> wide;
  const IRect inner{0, 0, rect.height(), rect.width()};
  const std::int32_t dy = rect.top - frame.top, dx = rect.left - frame.left;
  for (const Plane8& plane : planes) {
    wide.push_back(Plane8::allocate(frame.height(), frame.width(), 0));
    if (!wide.back().has_data()) return false;
    wide.back().copy_rect(plane, inner, dy, dx);
  }
  std::optional<Plane8> wide_alpha;
  if (alpha) {
    wide_alpha = Plane8::allocate(frame.height(), frame.width(), 0);
    if (!wide_alpha->has_data()) return false;
    wide_alpha->copy_rect(*alpha, inner, dy, dx);
  }
  photodoc::RgbaBitmap whole;
  if (!draw_frame(doc, ids, frame, wide, wide_alpha, styles, whole, error)) return false;
  drawn.width = rect.width();
  drawn.height = rect.height();
  drawn.pixels.resize(static_cast<std::size_t>(rect.width()) * static_cast<std::size_t>(rect.height()) * 4);
  const std::size_t row_bytes = static_cast<std::size_t>(rect.width()) * 4;
  for (std::int32_t y = 0; y < rect.height(); ++y) {
    const std::size_t from = (static_cast<std::size_t>(y + dy) * static_cast<std::size_t>(frame.width()) + dx) * 4;
    std::memcpy(&drawn.pixels[static_cast<std::size_t>(y) * row_bytes], &whole.pixels[from], row_bytes);
  }
  return true;
}

// Where the effects of a shown layer (or of the shown layers in a shown
// group) can change the picture: its extent grown by their reach.
IRect effects_zone(const Layer& layer) {
  if (!layer.visible) return {};
  IRect zone;
  if (photodoc::has_layer_styles(layer)) {
    const IRect extent = photodoc::layer_extent(layer);
    const std::int32_t m = photodoc::layer_style_margin(layer);
    if (!extent.empty()) zone = {extent.top - m, extent.left - m, extent.bottom + m, extent.right + m};
  }
  if (layer.is_group())
    for (const auto& child : static_cast<const GroupLayer&>(layer).children) zone = photodoc::unite(zone, effects_zone(*child));
  return zone;
}

// sRGB colours of the compositor's picture as plane bytes of the document's
// mode, each colour converted once.
class DocumentColours {
 public:
  explicit DocumentColours(const DivuzDocument& document) : document_(document) {
    if (document.mode == photodoc::Mode::CMYK) separation_ = photodoc::color::make_separation({});
  }
  const std::array<std::uint8_t, 4>& operator()(std::uint32_t rgb) {
    auto [at, fresh] = known_.try_emplace(rgb);
    if (fresh) photodoc::plane_color_from_rgb(document_.mode, document_.color_table, rgb, at->second.data(),
                                              separation_.get());
    return at->second;
  }

 private:
  const DivuzDocument& document_;
  std::shared_ptr<const photodoc::color::Separation> separation_;
  std::unordered_map<std::uint32_t, std::array<std::uint8_t, 4>> known_;
};

// CMYK and Lab: the plain composite keeps the document's own values, and
// where the compositor's picture with effects differs from its picture
// without them (the effects reach there) its colour is taken into the
// document's space. Without effects in the rect it is the plain composite.
bool composite_with_effects(DivuzDocument& doc, const std::vector<std::uint64_t>& ids, const IRect& rect,
                            std::vector<Plane8>& planes, std::optional<Plane8>& alpha, std::string* error) {
  if (rect.empty() || planes.empty()) return false;
  for (const Plane8& plane : planes)
    if (!plane_fits(plane, rect)) return false;
  if (alpha && !plane_fits(*alpha, rect)) return false;
  IRect reached;
  auto& layers = const_cast<photodoc::LayerStack&>(doc.layers);
  for (std::uint64_t id : ids)
    if (const Layer* layer = layers.find(id)) reached = photodoc::unite(reached, effects_zone(*layer));
  // Only where effects reach are the compositor's two pictures made.
  const IRect zone{std::max(reached.top, rect.top), std::max(reached.left, rect.left),
                   std::min(reached.bottom, rect.bottom), std::min(reached.right, rect.right)};
  if (zone.empty()) return photodoc::layer_ops::composite_into(doc, ids, rect, planes, alpha, error);
  const IRect local{zone.top - rect.top, zone.left - rect.left, zone.bottom - rect.top, zone.right - rect.left};
  std::vector<Plane8> backdrops[2];
  std::optional<Plane8> backdrop_alphas[2];
  for (int i = 0; i < 2; ++i) {
    for (const Plane8& plane : planes) {
      backdrops[i].push_back(Plane8::allocate(zone.height(), zone.width(), 0));
      if (!backdrops[i].back().has_data()) return false;
      backdrops[i].back().copy_rect(plane, local, 0, 0);
    }
    if (alpha) {
      backdrop_alphas[i] = Plane8::allocate(zone.height(), zone.width(), 0);
      if (!backdrop_alphas[i]->has_data()) return false;
      backdrop_alphas[i]->copy_rect(*alpha, local, 0, 0);
    }
  }
  if (!photodoc::layer_ops::composite_into(doc, ids, rect, planes, alpha, error)) return false;
  photodoc::RgbaBitmap full, plain;
  if (!draw_with_compositor(doc, ids, zone, backdrops[0], backdrop_alphas[0], true, full, error) ||
      !draw_with_compositor(doc, ids, zone, backdrops[1], backdrop_alphas[1], false, plain, error))
    return false;
  DocumentColours colours(doc);
  const std::size_t n = std::min<std::size_t>(planes.size(), 4);
  for (std::int32_t y = 0; y < zone.height(); ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(zone.width()) * 4;
    for (std::int32_t x = 0; x < zone.width(); ++x) {
      const std::uint8_t* p = &full.pixels[row + 4 * static_cast<std::size_t>(x)];
      if (std::memcmp(p, &plain.pixels[row + 4 * static_cast<std::size_t>(x)], 4) == 0) continue;
      const std::uint32_t a = p[3];
      const std::uint32_t rgb = (std::uint32_t{unpremultiply(p[0], a)} << 16) |
                                (std::uint32_t{unpremultiply(p[1], a)} << 8) | unpremultiply(p[2], a);
      const std::array<std::uint8_t, 4>& bytes = colours(rgb);
      for (std::size_t k = 0; k < n; ++k) planes[k].row(local.top + y)[local.left + x] = bytes[k];
      if (alpha) alpha->row(local.top + y)[local.left + x] = static_cast<std::uint8_t>(a);
    }
  }
  return true;
}

}  // namespace

bool wexo_compositor_composite(const DivuzDocument& document, const std::vector<std::uint64_t>& ids, const IRect& rect,
                               std::vector<Plane8>& planes, std::optional<Plane8>& alpha, std::string* error) {
  // The merge reads the document; only this composite borrows it, and puts
  // back every field before returning.
  auto& doc = const_cast<DivuzDocument&>(document);
  const bool gray = document.mode == photodoc::Mode::Grayscale;
  if (!gray && document.mode != photodoc::Mode::RGB) {
    const bool converts = document.mode == photodoc::Mode::CMYK || document.mode == photodoc::Mode::Lab;
    if (converts) return composite_with_effects(doc, ids, rect, planes, alpha, error);
    return photodoc::layer_ops::composite_into(document, ids, rect, planes, alpha, error);
  }
  if (rect.empty() || planes.empty() || (!gray && planes.size() < 3)) return false;
  for (const Plane8& plane : planes)
    if (!plane_fits(plane, rect)) return false;
  if (alpha && !plane_fits(*alpha, rect)) return false;

  photodoc::RgbaBitmap drawn;
  if (!draw_with_compositor(doc, ids, rect, planes, alpha, true, drawn, error)) return false;
  const std::size_t colours = gray ? 1 : 3;
  for (std::int32_t y = 0; y < rect.height(); ++y) {
    const std::uint8_t* src = &drawn.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(rect.width()) * 4];
    for (std::size_t k = 0; k < colours; ++k) {
      std::uint8_t* dst = planes[k].row(y);
      for (std::int32_t x = 0; x < rect.width(); ++x) dst[x] = unpremultiply(src[4 * x + k], src[4 * x + 3]);
    }
    if (alpha) {
      std::uint8_t* dst = alpha->row(y);
      for (std::int32_t x = 0; x < rect.width(); ++x) dst[x] = src[4 * x + 3];
    }
  }
  return true;
}

}  // namespace skiabridge
