/*
 * Draws a list of layers onto the caller's 8-bit or 16-bit planes with straight-alpha Normal
 * blending. A Collector first walks the layers and either refuses with a sentence or flattens what
 * shows into a bottom-first list of Draw records; draw_in_bands then passes that list, a few rows
 * at a time, to draw_rows or draw_rows_deep. Because collecting ends before drawing starts, a
 * refusal leaves the planes untouched. Draw records point into the document, so it must stay
 * unchanged until the call returns. Layer areas are in document pixels, while plane rows and
 * columns count from the corner of the rect.
 */
#include "raster-engine/compositor/layer_composite.h"

#include <algorithm>

#include "platform/worker_pool.h"
#include "raster-engine/compositor/filter_effects_cache.h"
#include "raster-engine/compositor/layer_blend.h"
#include "raster-engine/compositor/planes_filter.h"
#include "raster-engine/compositor/rect_intersect.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/document/layer_style.h"
#include "raster-engine/document/group_layer.h"
#include "raster-engine/document/smart_object_layer.h"

namespace photodoc {

// Nested groups are followed by recursion. Adjustment layers fall to the empty default, so a
// caller that tests the extent against a rect must let them through separately, as
// Collector::collect does.
IRect layer_extent(const Layer& layer) {
  switch (layer.kind()) {
    case kPixelLayer:
      return static_cast<const PixelLayer&>(layer).bounds;
    case kSmartObjectLayer:
      return static_cast<const SmartObjectLayer&>(layer).placement_bounds;
    case kGroupLayer: {
      IRect all;
      for (const auto& child : static_cast<const GroupLayer&>(layer).children) all = unite(all, layer_extent(*child));
      return all;
    }
    default:
      return {};
  }
}

}  // namespace photodoc

namespace photodoc::layer_ops {

namespace {

// One layer as it will be drawn: its area inside the rect and its opacity
// with every enclosing group's folded in. A pixel layer draws its planes; an
// adjustment layer (`filter` set) draws the backdrop under it through the
// filter, as a copy of the layers below changed by its command would.
struct Draw {
  // Null for an adjustment draw, where `adjustment` and `filter` are set instead, so draw_rows
  // must branch on `filter` before it touches this.
  const PixelLayer* layer;
  IRect area;
  std::uint32_t opacity;
  const Layer* adjustment = nullptr;
  PlanesFilterRef filter;
};

// The product stays on a 0…65025 scale so that the caller rounds once: opacities 128 and 128 give
// 16384, which collect turns into (16384 + 127) / 255 = 64.
std::uint32_t fold_opacity(std::uint32_t inherited, std::uint8_t own) { return inherited * own; }

// Appends to `draws` in the order it is given layers. After a refusal `draws` may already hold
// earlier layers, so a caller must drop the collector then and not draw from it.
class Collector {
 public:
  // `deep`: the layers are drawn from their 16-bit twins, so effects,
  // Blend If, fill opacity and layers without twins refuse as well.
  Collector(const IRect& rect, Mode mode, std::size_t plane_count, std::string* error, bool deep = false)
      : rect_(rect), mode_(mode), plane_count_(plane_count), error_(error), deep_(deep) {}

  // False when the layer refuses; the sentence is written then.
  bool collect(const Layer& layer, std::uint32_t inherited) {
    // The tests for hidden, fully faded and outside layers come before the refusals, so a layer
    // that would leave no trace in the rect cannot block the whole composite.
    if (!layer.visible) return true;
    const std::uint32_t p = fold_opacity(inherited, layer.opacity);
    // Below 128 the rounding on the next line gives 0: 127 + 127 = 254, and 254 / 255 is 0,
    // whereas 128 gives 1.
    if (p < 128) return true;
    const std::uint32_t o = (p + 127) / 255;
    // An adjustment layer has an empty extent, so the overlap test alone would drop it although it
    // changes what lies under it.
    const bool shows = layer.kind() == kAdjustmentLayer || !intersect(layer_extent(layer), rect_).empty();
    if (!shows) return true;
    if (layer.kind() == kSmartObjectLayer) return refuse(layer, "is a smart object");
    if (layer.clipToBelow) return refuse(layer, "is clipped to the layer below");
    if (layer.kind() == kAdjustmentLayer) return collect_adjustment(layer, o);
    const auto code = static_cast<std::uint8_t>(layer.blend);
    if (deep_ && has_layer_effects(layer)) return refuse(layer, "has layer effects");
    if (has_live_filter_effects(layer)) return refuse(layer, "has filter effects");
    if (deep_ && layer.blend_if.active()) return refuse(layer, "uses Blend If");
    if (deep_ && layer.fill != 255) return refuse(layer, "has a fill opacity below 100%");
    // A group adds no Draw of its own; its children are collected with the folded opacity `o`, and
    // one refusing child refuses the group. With passThrough set, the group's blend code no longer
    // matters.
    if (layer.is_group()) {
      const auto& group = static_cast<const GroupLayer&>(layer);
      if (code != kBlendNormal && code != kBlendPassThrough && !group.passThrough)
        return refuse(layer, "uses a blend mode other than Normal");
      for (const auto& child : group.children)
        if (!collect(*child, o)) return false;
      return true;
    }
    if (code != kBlendNormal) return refuse(layer, "uses a blend mode other than Normal");
    const auto& pixels = static_cast<const PixelLayer&>(layer);
    // Draw functions index the layer's planes with the destination's count, so a mismatch must not
    // get past here. Testing it before the twins lets such a layer be skipped without refusing the
    // deep road.
    if (pixels.planes.size() != plane_count_) return true;
    // Alpha must exist at both depths or at neither: draw_rows_deep takes missing deep alpha as
    // full coverage, so a layer with 8-bit alpha alone would come out opaque.
    if (deep_ && (!pixels.deep_planes_consistent() || pixels.alpha.has_value() != pixels.deep_alpha.has_value()))
      return refuse(layer, "has no 16-bit pixels");
    // The fill opacity scales the pixels as the opacity does (this road
    // draws no effects).
    draws.push_back({&pixels, intersect(pixels.bounds, rect_), (o * pixels.fill + 127) / 255});
    return true;
  }

  std::vector<Draw> draws;

 private:
  bool collect_adjustment(const Layer& layer, std::uint32_t opacity) {
    if (deep_) return refuse(layer, "is an adjustment layer");
    if (static_cast<std::uint8_t>(layer.blend) != kBlendNormal)
      return refuse(layer, "uses a blend mode other than Normal");
    PlanesFilterRef filter = adjustment_planes_filter(layer, mode_, plane_count_);
    if (!filter) return refuse(layer, "is an adjustment layer");
    // With no bounds of its own the adjustment takes the whole rect; its mask narrows the effect
    // later, in draw_rows.
    draws.push_back({nullptr, rect_, opacity, &layer, std::move(filter)});
    return true;
  }

  bool refuse(const Layer& layer, const char* what) {
    set_error(error_, "'" + layer.name + "' " + what + ", which this composite cannot draw");
    return false;
  }

  IRect rect_;
  Mode mode_;
  std::size_t plane_count_;
  std::string* error_;
  bool deep_;
};

// Rounds to the nearest integer: 127 gives 254 / 255 = 0 and 128 gives 1. The divisor is odd, so
// there are no ties to settle.
constexpr std::uint32_t div255(std::uint32_t x) { return (x + 127) / 255; }

// Upper limit for `count` in mask_chunk and land_chunk, whose stack arrays have this size.
constexpr std::int32_t kChunk = 256;

// Multiplies the coverage of columns [x0, x0 + count) of row y by the mask.
void mask_chunk(const LayerMask* mask, std::int32_t y, std::int32_t x0, std::int32_t count, std::uint32_t* su) {
  if (!mask) return;
  std::uint8_t m[kChunk];
  // Columns outside the mask's bounds keep its default value; the overlap is copied over it. With
  // x0 = 0, count = 256 and mask columns 100 to 300, entries 0…99 stay default and 100…255 come
  // from mask columns 0…155.
  std::fill_n(m, count, mask->default_value);
  const IRect& mb = mask->bounds;
  const std::int32_t from = std::max(x0, mb.left), to = std::min(x0 + count, mb.right);
  if (y >= mb.top && y < mb.bottom && from < to)
    std::copy_n(mask->plane.row(y - mb.top) + (from - mb.left), to - from, m + (from - x0));
  for (std::int32_t i = 0; i < count; ++i) su[i] = div255(su[i] * m[i]);
}

// Straight-alpha Normal over, exactly as the integer rule states it, of
// source samples S (coverage su) onto D. Where the layer shows nothing
// (u = 0) the rule leaves colour and alpha as they were by itself, except
// over a clear backdrop (W = 0), which keeps its colour.
void land_chunk(const std::uint8_t* const* S, std::uint8_t* const* D, std::size_t n, std::uint32_t* su,
                std::uint8_t* d_alpha, std::int32_t count) {
  // Colours are weighted by su = 255·u and du = d·(255 − u), whose sum w is the new alpha times
  // 255. With u = 128, d = 255, S = 200 and D = 100, the weights are 32640 and 32385, w is 65025
  // and the result is 9799012 / 65025, cut to 150. Over a clear backdrop du is 0, so the source
  // colour comes through unchanged.
  std::uint32_t du[kChunk], w[kChunk];
  for (std::int32_t i = 0; i < count; ++i) {
    const std::uint32_t u = su[i];
    const std::uint32_t d = d_alpha ? d_alpha[i] : 255u;
    su[i] = 255 * u;
    du[i] = d * (255 - u);
    w[i] = su[i] + du[i];
  }
  for (std::size_t k = 0; k < n; ++k) {
    const std::uint8_t* s = S[k];
    std::uint8_t* dk = D[k];
    for (std::int32_t i = 0; i < count; ++i) {
      const std::uint32_t numerator = w[i] / 2 + su[i] * s[i] + du[i] * dk[i];
      // Double division floors exactly here: quotients below 256 of
      // numerators below 2^24 never round across an integer.
      const double q = static_cast<double>(numerator) / static_cast<double>(w[i] == 0 ? 1 : w[i]);
      dk[i] = w[i] == 0 ? dk[i] : static_cast<std::uint8_t>(q);
    }
  }
  if (d_alpha)
    for (std::int32_t i = 0; i < count; ++i) d_alpha[i] = static_cast<std::uint8_t>(div255(w[i]));
}

// Null stands for full coverage: a missing mask, a disabled one and one without pixel data leave
// the layer unmasked alike.
const LayerMask* enabled_mask(const Layer& layer) {
  return layer.mask && layer.mask->enabled && layer.mask->plane.has_data() ? &*layer.mask : nullptr;
}

// A chunk of a row at a time, so the loops vectorise.
void draw_rows(const Draw& draw, const IRect& rect, std::int32_t row_begin, std::int32_t row_end,
               std::vector<Plane8>& planes, std::optional<Plane8>& alpha) {
  const std::size_t n = planes.size();
  const std::uint32_t o = draw.opacity;
  const std::int32_t top = std::max(draw.area.top, row_begin);
  const std::int32_t bottom = std::min(draw.area.bottom, row_end);
  std::uint32_t su[kChunk];
  std::vector<const std::uint8_t*> S(n);
  std::vector<std::uint8_t*> D(n);
  if (draw.filter) {
    // The adjustment's source is the backdrop through its filter, as opaque
    // as the backdrop itself.
    const LayerMask* mask = enabled_mask(*draw.adjustment);
    // The filter works in place, so it gets a copy; the untouched backdrop is still needed as D in
    // land_chunk. The buffer belongs to this call, so parallel bands do not share it.
    std::vector<std::uint8_t> adjusted(n * kChunk);
    std::vector<std::uint8_t*> A(n);
    for (std::size_t k = 0; k < n; ++k) A[k] = adjusted.data() + k * kChunk;
    for (std::int32_t y = top; y < bottom; ++y) {
      for (std::int32_t x0 = draw.area.left; x0 < draw.area.right; x0 += kChunk) {
        const std::int32_t count = std::min(kChunk, draw.area.right - x0);
        std::uint8_t* d_alpha = alpha ? alpha->row(y - rect.top) + (x0 - rect.left) : nullptr;
        // A clear backdrop pixel gives coverage 0 and so stays clear; over an opaque one the
        // coverage is the opacity itself.
        for (std::int32_t i = 0; i < count; ++i) su[i] = div255((d_alpha ? d_alpha[i] : 255u) * o);
        mask_chunk(mask, y, x0, count, su);
        for (std::size_t k = 0; k < n; ++k) {
          D[k] = planes[k].row(y - rect.top) + (x0 - rect.left);
          std::copy_n(D[k], count, A[k]);
          S[k] = A[k];
        }
        // Bands can reach this from several threads with the same filter object, so filter_planes
        // must not depend on state kept between calls.
        draw.filter->filter_planes(A.data(), n, static_cast<std::size_t>(count));
        land_chunk(S.data(), D.data(), n, su, d_alpha, count);
      }
    }
    return;
  }
  const PixelLayer& layer = *draw.layer;
  const IRect& b = layer.bounds;
  const Plane8* layer_alpha = layer.alpha && layer.alpha->has_data() ? &*layer.alpha : nullptr;
  const LayerMask* mask = enabled_mask(layer);
  for (std::int32_t y = top; y < bottom; ++y) {
    for (std::int32_t x0 = draw.area.left; x0 < draw.area.right; x0 += kChunk) {
      const std::int32_t count = std::min(kChunk, draw.area.right - x0);
      const std::uint8_t* s = layer_alpha ? layer_alpha->row(y - b.top) + (x0 - b.left) : nullptr;
      std::uint8_t* d_alpha = alpha ? alpha->row(y - rect.top) + (x0 - rect.left) : nullptr;
      // Coverage is rounded after the opacity and again after the mask: alpha 200 at opacity 128
      // gives 100, and a mask value of 128 brings that to 50.
      for (std::int32_t i = 0; i < count; ++i) su[i] = div255((s ? s[i] : 255u) * o);
      mask_chunk(mask, y, x0, count, su);
      for (std::size_t k = 0; k < n; ++k) {
        S[k] = layer.planes[k].row(y - b.top) + (x0 - b.left);
        D[k] = planes[k].row(y - rect.top) + (x0 - rect.left);
      }
      land_chunk(S.data(), D.data(), n, su, d_alpha, count);
    }
  }
}

// The same rule on 16-bit samples: u is the layer's coverage 0...65535, d
// the backdrop's; colours are weighted by 65535·u and d·(65535 − u).
void draw_rows_deep(const Draw& draw, const IRect& rect, std::int32_t row_begin, std::int32_t row_end,
                    std::vector<Plane16>& planes, std::optional<Plane16>& alpha) {
  // A weight times a sample can reach 65535³, nearly 2^48, so the sums need 64 bits. `draw.layer`
  // is set here because the deep Collector refuses adjustment layers.
  const PixelLayer& layer = *draw.layer;
  const IRect& b = layer.bounds;
  const Plane16* layer_alpha = layer.deep_alpha && layer.deep_alpha->has_data() ? &*layer.deep_alpha : nullptr;
  const LayerMask* mask = layer.mask && layer.mask->enabled && layer.mask->plane.has_data() ? &*layer.mask : nullptr;
  const std::size_t n = planes.size();
  const std::uint64_t o = draw.opacity;
  const std::int32_t top = std::max(draw.area.top, row_begin);
  const std::int32_t bottom = std::min(draw.area.bottom, row_end);
  const std::int32_t width = draw.area.width();
  std::vector<std::uint64_t> su(static_cast<std::size_t>(width)), du(su.size()), w(su.size());
  for (std::int32_t y = top; y < bottom; ++y) {
    const std::int32_t x0 = draw.area.left;
    const std::uint16_t* s = layer_alpha ? layer_alpha->row(y - b.top) + (x0 - b.left) : nullptr;
    std::uint16_t* d_alpha = alpha ? alpha->row(y - rect.top) + (x0 - rect.left) : nullptr;
    for (std::int32_t i = 0; i < width; ++i) {
      // The opacity is still 0…255, so dividing by 255 keeps u on the 16-bit scale: an opaque
      // sample at opacity 128 gives 32896.
      std::uint64_t u = ((s ? s[i] : 65535u) * o + 127) / 255;
      if (mask) {
        const IRect& mb = mask->bounds;
        const std::int32_t x = x0 + i;
        const std::uint64_t m = y >= mb.top && y < mb.bottom && x >= mb.left && x < mb.right
                                    ? mask->plane.row(y - mb.top)[x - mb.left]
                                    : mask->default_value;
        u = (u * m + 127) / 255;
      }
      const std::uint64_t d = d_alpha ? d_alpha[i] : 65535u;
      su[static_cast<std::size_t>(i)] = 65535 * u;
      du[static_cast<std::size_t>(i)] = d * (65535 - u);
      w[static_cast<std::size_t>(i)] = su[static_cast<std::size_t>(i)] + du[static_cast<std::size_t>(i)];
    }
    for (std::size_t k = 0; k < n; ++k) {
      const std::uint16_t* S = layer.deep_planes[k].row(y - b.top) + (x0 - b.left);
      std::uint16_t* D = planes[k].row(y - rect.top) + (x0 - rect.left);
      for (std::int32_t i = 0; i < width; ++i) {
        const auto j = static_cast<std::size_t>(i);
        // Adding w / 2 makes the integer division round to nearest; where w is 0 neither side
        // covers the pixel and its colour is kept.
        if (w[j] != 0) D[i] = static_cast<std::uint16_t>((w[j] / 2 + su[j] * S[i] + du[j] * D[i]) / w[j]);
      }
    }
    if (d_alpha)
      for (std::int32_t i = 0; i < width; ++i)
        d_alpha[i] = static_cast<std::uint16_t>((w[static_cast<std::size_t>(i)] + 32767) / 65535);
  }
}

template <typename Plane>
bool plane_fits(const Plane& plane, const IRect& rect) {
  return plane.has_data() && plane.rows == rect.height() && plane.cols == rect.width();
}

template <typename Plane>
bool planes_fit(const std::vector<Plane>& planes, const std::optional<Plane>& alpha, const IRect& rect) {
  if (rect.empty() || planes.empty()) return false;
  for (const Plane& plane : planes)
    if (!plane_fits(plane, rect)) return false;
  return !alpha || plane_fits(*alpha, rect);
}

// Draws every collected layer, a few rows at a time through all of them, so
// the destination rows stay in cache while the layers stream past.
template <typename Plane, typename DrawRows>
void draw_in_bands(const std::vector<Draw>& draws, const IRect& rect, std::vector<Plane>& planes,
                   std::optional<Plane>& alpha, DrawRows draw_rows_of) {
  if (draws.empty()) return;
  constexpr int kRowsAtOnce = 8;
  // Bands cover separate rows and a pixel's result depends on no other row, so they can run in
  // parallel. Inside a band the layers keep their list order, since each one blends over what the
  // one before it left.
  platform::parallel_for(
      rect.top, rect.bottom,
      [&](int begin, int end) {
        for (int top = begin; top < end; top += kRowsAtOnce) {
          const int bottom = std::min(end, top + kRowsAtOnce);
          for (const Draw& draw : draws) draw_rows_of(draw, rect, top, bottom, planes, alpha);
        }
      },
      kRowsAtOnce);
}

}  // namespace

bool composite_into(const DivuzDocument& document, const std::vector<std::uint64_t>& layer_ids, const IRect& rect,
                    std::vector<Plane8>& planes, std::optional<Plane8>& alpha, std::string* error) {
  if (!planes_fit(planes, alpha, rect)) return false;
  Collector collector(rect, document.mode, planes.size(), error);
  bool complete = true;
  for (std::uint64_t id : layer_ids) {
    const Layer* layer = document.layers.find(id);
    if (layer == nullptr) {
      // A missing id stops the collecting but not the drawing, so false here does not mean
      // untouched planes.
      complete = false;
      break;
    }
    // The walk starts at full opacity at the listed layer, so the opacity and visibility of groups
    // around it play no part; they count when the group itself is listed.
    if (!collector.collect(*layer, 255)) return false;
  }
  draw_in_bands(collector.draws, rect, planes, alpha, draw_rows);
  return complete;
}

bool composite_would_draw(const DivuzDocument& document, const std::vector<std::uint64_t>& layer_ids,
                          const IRect& rect, std::size_t plane_count, std::string* error) {
  if (rect.empty() || plane_count == 0) return false;
  // Running the same Collector as composite_into keeps the two in agreement, so a new refusal rule
  // belongs in the Collector and not in either caller.
  Collector collector(rect, document.mode, plane_count, error);
  for (std::uint64_t id : layer_ids) {
    const Layer* layer = document.layers.find(id);
    if (layer == nullptr || !collector.collect(*layer, 255)) return false;
  }
  return true;
}

bool composite_deep_into(const DivuzDocument& document, const std::vector<std::uint64_t>& layer_ids,
                         const IRect& rect, std::vector<Plane16>& planes, std::optional<Plane16>& alpha,
                         std::string* error) {
  if (!planes_fit(planes, alpha, rect)) return false;
  Collector collector(rect, document.mode, planes.size(), error, true);
  for (std::uint64_t id : layer_ids) {
    const Layer* layer = document.layers.find(id);
    // Unlike composite_into, a missing id gives up before drawing, so false means the planes are
    // as they were.
    if (layer == nullptr) {
      set_error(error, "layer not found");
      return false;
    }
    if (!collector.collect(*layer, 255)) return false;
  }
  draw_in_bands(collector.draws, rect, planes, alpha, draw_rows_deep);
  return true;
}

}  // namespace photodoc::layer_ops
