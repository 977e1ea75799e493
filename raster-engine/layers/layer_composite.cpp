/*
 * Draws the named layers in the given order over whatever the destination planes already hold,
 * using integer Normal blending with straight alpha. composite_into checks the destination, then
 * has Collector flatten the layers into a list of Draw entries before a pixel changes, so a
 * refused layer leaves the planes as they were. draw_rows then runs the list in order for each
 * band of rows; bands write separate rows and so need no locks. The entries point into the
 * document, so its layers must stay put until the call returns.
 */
#include "raster-engine/layers/layer_composite.h"

#include "platform/worker_pool.h"
#include "raster-engine/compositor/layer_blend.h"
#include "raster-engine/compositor/rect_intersect.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/document/smart_object_layer.h"

namespace photodoc::layer_ops {

namespace {

// One pixel layer as it will be drawn: its area inside the rect and its
// opacity with every enclosing group's folded in.
struct Draw {
  const PixelLayer* layer;
  IRect area;
  std::uint32_t opacity;
};

// Gives a product in 0..65025, not yet scaled back to 0..255; collect rounds it. Two nested
// opacities of 128 give 16384, which becomes (16384 + 127) / 255 = 64.
std::uint32_t fold_opacity(std::uint32_t inherited, std::uint8_t own) { return inherited * own; }

IRect extent_of(const Layer& layer) {
  switch (layer.kind()) {
    case kPixelLayer:
      return static_cast<const PixelLayer&>(layer).bounds;
    case kSmartObjectLayer:
      return static_cast<const SmartObjectLayer&>(layer).placement_bounds;
    case kGroupLayer: {
      IRect all;
      for (const auto& child : static_cast<const GroupLayer&>(layer).children) all = unite(all, extent_of(*child));
      return all;
    }
    default:
      return {};
  }
}

class Collector {
 public:
  Collector(const IRect& rect, std::size_t plane_count, std::string* error)
      : rect_(rect), plane_count_(plane_count), error_(error) {}

  // False when the layer refuses; the sentence is written then.
  bool collect(const Layer& layer, std::uint32_t inherited) {
    if (!layer.visible) return true;
    const std::uint32_t p = fold_opacity(inherited, layer.opacity);
    // A product under 128 would round to opacity 0, as (127 + 127) / 255 is 0 while (128 + 127) /
    // 255 is 1, so the layer and its content are skipped.
    if (p < 128) return true;
    const std::uint32_t o = (p + 127) / 255;
    // Refusals come after the tests for visibility, opacity and overlap, so an unsupported layer
    // that would not show does not stop the composite. An adjustment layer has no extent of its
    // own and counts as showing everywhere.
    const bool shows = layer.kind() == kAdjustmentLayer || !intersect(extent_of(layer), rect_).empty();
    if (!shows) return true;
    if (layer.kind() == kSmartObjectLayer) return refuse(layer, "is a smart object");
    if (layer.kind() == kAdjustmentLayer) return refuse(layer, "is an adjustment layer");
    if (layer.clipToBelow) return refuse(layer, "is clipped to the layer below");
    const auto code = static_cast<std::uint8_t>(layer.blend);
    if (layer.is_group()) {
      const auto& group = static_cast<const GroupLayer&>(layer);
      if (code != kBlendNormal && code != kBlendPassThrough && !group.passThrough)
        return refuse(layer, "uses a blend mode other than Normal");
      // Children join the same list with the group's opacity folded in; the group gets no buffer
      // of its own.
      for (const auto& child : group.children)
        if (!collect(*child, o)) return false;
      return true;
    }
    if (code != kBlendNormal) return refuse(layer, "uses a blend mode other than Normal");
    const auto& pixels = static_cast<const PixelLayer&>(layer);
    // A layer whose plane count differs from the destination's is left out without an error,
    // because draw_rows indexes both sets of planes with the same k.
    if (pixels.planes.size() != plane_count_) return true;
    draws.push_back({&pixels, intersect(pixels.bounds, rect_), o});
    return true;
  }

  std::vector<Draw> draws;

 private:
  bool refuse(const Layer& layer, const char* what) {
    set_error(error_, "'" + layer.name + "' " + what + ", which this composite cannot draw");
    return false;
  }

  IRect rect_;
  std::size_t plane_count_;
  std::string* error_;
};

// Straight-alpha Normal over, exactly as the integer rule states it.
void draw_rows(const Draw& draw, const IRect& rect, std::int32_t row_begin, std::int32_t row_end,
               std::vector<Plane8>& planes, std::optional<Plane8>& alpha) {
  const PixelLayer& layer = *draw.layer;
  const IRect& b = layer.bounds;
  const Plane8* layer_alpha = layer.alpha && layer.alpha->has_data() ? &*layer.alpha : nullptr;
  const LayerMask* mask = layer.mask && layer.mask->enabled && layer.mask->plane.has_data() ? &*layer.mask : nullptr;
  const std::size_t n = planes.size();
  const std::uint32_t o = draw.opacity;
  const std::int32_t top = std::max(draw.area.top, row_begin);
  const std::int32_t bottom = std::min(draw.area.bottom, row_end);
  const std::int32_t left = draw.area.left;
  const std::int32_t width = draw.area.width();
  for (std::int32_t y = top; y < bottom; ++y) {
    const std::uint8_t* a_row = layer_alpha ? layer_alpha->row(y - b.top) + (left - b.left) : nullptr;
    const std::uint8_t* m_row = nullptr;
    bool mask_row_inside = false;
    if (mask) {
      mask_row_inside = y >= mask->bounds.top && y < mask->bounds.bottom;
      if (mask_row_inside) m_row = mask->plane.row(y - mask->bounds.top);
    }
    std::uint8_t* d_alpha = alpha ? alpha->row(y - rect.top) + (left - rect.left) : nullptr;
    for (std::int32_t i = 0; i < width; ++i) {
      const std::uint32_t s = a_row ? a_row[i] : 255;
      std::uint32_t u = (s * o + 127) / 255;
      if (mask) {
        const std::int32_t x = left + i;
        // Outside its bounds the mask has the single value default_value. m_row is null on rows
        // outside, so the row test must come before the read.
        const std::uint32_t m = mask_row_inside && x >= mask->bounds.left && x < mask->bounds.right
                                    ? m_row[x - mask->bounds.left]
                                    : mask->default_value;
        u = (u * m + 127) / 255;
      }
      if (u == 0) continue;
      const std::uint32_t d = d_alpha ? d_alpha[i] : 255;
      const std::size_t lx = static_cast<std::size_t>(left - b.left + i);
      const std::size_t dx = static_cast<std::size_t>(left - rect.left + i);
      if (u == 255) {
        for (std::size_t k = 0; k < n; ++k) planes[k].row(y - rect.top)[dx] = layer.planes[k].row(y - b.top)[lx];
        if (d_alpha) d_alpha[i] = 255;
        continue;
      }
      const std::uint32_t su = 255 * u;
      const std::uint32_t du = d * (255 - u);
      // w is 255 times the resulting alpha and cannot be 0, since u is at least 1 here. With u 128
      // over an opaque d of 255, su is 32640, du 32385 and w 65025, so colour 200 over 100 gives
      // (32512 + 6528000 + 3238500) / 65025 = 150. The sums stay below 2^24, well inside 32 bits.
      const std::uint32_t w = su + du;
      const std::uint32_t half = w / 2;
      for (std::size_t k = 0; k < n; ++k) {
        std::uint8_t& D = planes[k].row(y - rect.top)[dx];
        D = static_cast<std::uint8_t>((half + su * layer.planes[k].row(y - b.top)[lx] + du * D) / w);
      }
      if (d_alpha) d_alpha[i] = static_cast<std::uint8_t>((w + 127) / 255);
    }
  }
}

bool plane_fits(const Plane8& plane, const IRect& rect) {
  return plane.has_data() && plane.rows == rect.height() && plane.cols == rect.width();
}

}  // namespace

bool composite_into(const DivuzDocument& document, const std::vector<std::uint64_t>& layer_ids, const IRect& rect,
                    std::vector<Plane8>& planes, std::optional<Plane8>& alpha, std::string* error) {
  if (rect.empty() || planes.empty()) return false;
  for (const Plane8& plane : planes)
    if (!plane_fits(plane, rect)) return false;
  if (alpha && !plane_fits(*alpha, rect)) return false;

  Collector collector(rect, planes.size(), error);
  bool complete = true;
  for (std::uint64_t id : layer_ids) {
    const Layer* layer = document.layers.find(id);
    if (layer == nullptr) {
      // An unknown id ends the list but not the call: layers collected before it are still drawn,
      // and the result is false with no sentence written here.
      complete = false;
      break;
    }
    if (!collector.collect(*layer, 255)) return false;
  }
  if (!collector.draws.empty()) {
    platform::parallel_for(
        rect.top, rect.bottom,
        [&](int begin, int end) {
          for (const Draw& draw : collector.draws) draw_rows(draw, rect, begin, end, planes, alpha);
        },
        16);
  }
  return complete;
}

}  // namespace photodoc::layer_ops
