/*
 * Blends the active pixel layer into the pixel layer directly below it by solving a
 * gradient-domain (Poisson) problem for each colour plane. The command first checks its
 * conditions, then copies mask, source and target into buffers over one work rectangle, and solves
 * every plane into a separate result. Only when all planes are solved does it open a History step
 * and mix the results into the active layer, so a refusal leaves the document unchanged. The layer
 * below is read but not written. Loops run in document coordinates and subtract the origin of the
 * buffer or layer they index.
 */
#include "raster-engine/layers/seamless_clone_layer.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/filters/filter_catalog.h"
#include "raster-engine/filters/seamless_clone.h"
#include "raster-engine/history/edit_target.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/layers/layer_tree_queries.h"

namespace photodoc::layer_ops {

namespace {

constexpr const char* kLabel = "Seamless Clone";

// One byte a pixel over the work rectangle, rows of its width.
struct WorkPlane {
  std::vector<std::uint8_t> bytes;
  std::int32_t width = 0;
  // `y` counts from the top of the work rectangle, not of the canvas. The cast comes before the
  // product so that it is not computed in 32 bits.
  std::uint8_t* row(std::int32_t y) { return bytes.data() + static_cast<std::size_t>(y) * width; }
};

// Disjoint inputs give an inverted rectangle, for example top 20 and bottom 10, so a result must
// be tested with empty() before it is used.
IRect intersect(const IRect& a, const IRect& b) {
  return {std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
          std::min(a.right, b.right)};
}

// A layer for which this is false is treated as fully opaque below.
bool has_alpha(const PixelLayer& layer) { return layer.alpha.has_value() && layer.alpha->has_data(); }

// The sibling directly below when it is a pixel layer with as many colour
// planes; null otherwise.
PixelLayer* target_below(DivuzDocument& document, const PixelLayer& layer) {
  // The search stays within the layer's own list, so the bottom layer of a group has no target.
  const std::uint64_t below_id = layer_below(document, layer.id);
  Layer* below = below_id != 0 ? document.layers.find(below_id) : nullptr;
  if (below == nullptr || !below->is_pixel()) return nullptr;
  auto* pixels = static_cast<PixelLayer*>(below);
  // Planes are paired by index later on, which needs equal counts.
  return pixels->planes.size() == layer.planes.size() ? pixels : nullptr;
}

}  // namespace

// `mode` 1 is mixed, 2 is monochrome and any other value is normal. Returns false with a reason in
// `error` when it refuses.
bool seamless_clone(DivuzDocument& document, History& history, std::int32_t mode, std::string* error) {
  if (history.open) return refuse(error, "A History step is already open.");
  if (!filters::mode_supports_filters(document.mode))
    return refuse(error, "Seamless Clone is not available in Bitmap or Indexed Color mode.");
  Layer* active = document.layers.find(document.active_layer);
  if (active == nullptr || !active->is_pixel()) return refuse(error, "The active layer is not a pixel layer.");
  auto& layer = static_cast<PixelLayer&>(*active);
  if (layer.planes.empty() || layer.bounds.empty()) return refuse(error, "The active layer has no pixels.");
  for (const Plane8& plane : layer.planes)
    if (!plane.has_data()) return refuse(error, "The active layer has no pixels.");
  if (layer.locked) return refuse(error, "That layer is locked.");
  PixelLayer* below = target_below(document, layer);
  if (below == nullptr)
    return refuse(error, "Seamless Clone needs a pixel layer directly below the active one — that is what it "
                         "blends into.");

  const IRect canvas{0, 0, document.height, document.width};
  const IRect selection = document.selection_bounds();
  const bool selected = !selection.empty();
  IRect inner = intersect(layer.bounds, canvas);
  if (selected) inner = intersect(inner, selection);
  if (inner.empty())
    return refuse(error, selected ? "The selection does not touch this layer." : "The layer does not touch the canvas.");
  // Grows the area by a ring of one pixel that serves as the solver's fixed border. Clipping to
  // the layer keeps every read inside its planes, so a side where `inner` already meets the
  // layer's edge gets no ring; the ring may lie outside the canvas.
  const IRect work = intersect({inner.top - 1, inner.left - 1, inner.bottom + 1, inner.right + 1}, layer.bounds);
  const std::int32_t w = work.width(), h = work.height();
  const auto cells = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);

  // Mask: alpha (times coverage) inside inner, 0 on the ring.
  WorkPlane mask{std::vector<std::uint8_t>(cells, 0), w};
  const bool alpha = has_alpha(layer);
  std::size_t blendable = 0;
  for (std::int32_t y = inner.top; y < inner.bottom; ++y) {
    std::uint8_t* out = mask.row(y - work.top);
    const std::uint8_t* a = alpha ? layer.alpha->row(y - layer.bounds.top) : nullptr;
    for (std::int32_t x = inner.left; x < inner.right; ++x) {
      std::uint32_t v = a != nullptr ? a[x - layer.bounds.left] : 255;
      // Scales alpha by the selection's coverage, rounded to nearest: alpha 200 with coverage 128
      // gives (25600 + 127) / 255 = 100.
      if (selected) v = (v * document.selection_value_at(y, x) + 127) / 255;
      out[x - work.left] = static_cast<std::uint8_t>(v);
      // Counts only pixels above half strength. A layer that is at most 127 everywhere in the area
      // is refused, even though its mask is not zero.
      blendable += v > 127 ? 1 : 0;
    }
  }
  if (blendable == 0) return refuse(error, "Seamless Clone found nothing to blend: the layer is transparent there.");

  const std::size_t count = layer.planes.size();
  std::vector<WorkPlane> source(count), target(count);
  const bool below_alpha = has_alpha(*below);
  for (std::size_t p = 0; p < count; ++p) {
    source[p] = {std::vector<std::uint8_t>(cells), w};
    target[p] = {std::vector<std::uint8_t>(cells), w};
    for (std::int32_t y = work.top; y < work.bottom; ++y) {
      const std::uint8_t* s = layer.planes[p].row(y - layer.bounds.top);
      std::uint8_t* so = source[p].row(y - work.top);
      std::uint8_t* to = target[p].row(y - work.top);
      const bool row_below = y >= below->bounds.top && y < below->bounds.bottom;
      for (std::int32_t x = work.left; x < work.right; ++x) {
        const std::uint8_t own = s[x - layer.bounds.left];
        so[x - work.left] = own;
        // Where the layer below has no pixel, or one with alpha under 128, the source stands in
        // for the target, so no false edge against undefined colour arises there.
        std::uint8_t t = own;
        if (row_below && x >= below->bounds.left && x < below->bounds.right) {
          const std::int32_t by = y - below->bounds.top, bx = x - below->bounds.left;
          if (!below_alpha || below->alpha->row(by)[bx] >= 128) t = below->planes[p].row(by)[bx];
        }
        to[x - work.left] = t;
      }
    }
  }

  const auto transfer = mode == 1   ? fast::SeamlessMode::Mixed
                        : mode == 2 ? fast::SeamlessMode::Monochrome
                                    : fast::SeamlessMode::Normal;
  // Stays empty except in monochrome mode, where one grey picture supplies the gradients for all
  // planes.
  WorkPlane guide;
  if (transfer == fast::SeamlessMode::Monochrome) {
    guide = {std::vector<std::uint8_t>(cells), w};
    const bool rgb = document.mode == Mode::RGB && count == 3;
    const bool lab = document.mode == Mode::Lab && count == 3;
    for (std::size_t i = 0; i < cells; ++i) {
      std::uint32_t v = 0;
      if (rgb) {
        // The weights add up to 100 and the 50 rounds to nearest: pure red gives (7650 + 50) / 100
        // = 77.
        v = (30u * source[0].bytes[i] + 59u * source[1].bytes[i] + 11u * source[2].bytes[i] + 50u) / 100u;
      } else if (lab) {
        // Plane 0 of Lab is lightness, which already is the grey value.
        v = source[0].bytes[i];
      } else {
        std::uint32_t sum = 0;
        for (std::size_t p = 0; p < count; ++p) sum += source[p].bytes[i];
        // Other modes take the rounded mean of their planes: four planes with sum 402 give (402 +
        // 2) / 4 = 101.
        v = (sum + static_cast<std::uint32_t>(count) / 2) / static_cast<std::uint32_t>(count);
      }
      guide.bytes[i] = static_cast<std::uint8_t>(v);
    }
  }

  // The solver's settings in full, so that a change of its defaults does
  // not change this command.
  fast::PoissonOptions options;
  options.max_cycles = 40;
  // A fifth of one 8-bit level on a scale from 0 to 1.
  options.tolerance = 0.2 / 255;
  options.pre_smooth = 2;
  options.post_smooth = 2;
  options.min_size = 8;
  options.threads = 0;
  // Each plane gets its own buffer, so a failure on a later plane throws away the earlier results
  // without having touched the layer.
  std::vector<WorkPlane> result(count);
  for (std::size_t p = 0; p < count; ++p) {
    result[p] = {std::vector<std::uint8_t>(cells), w};
    const std::uint8_t* gradients = transfer == fast::SeamlessMode::Monochrome ? guide.bytes.data() : nullptr;
    std::string why;
    if (!fast::seamless_clone_u8(target[p].bytes.data(), w, source[p].bytes.data(), w, gradients, w,
                                 mask.bytes.data(), w, result[p].bytes.data(), w, w, h, transfer, options, nullptr,
                                 &why))
      return refuse(error, why.empty() ? "Seamless Clone failed." : why);
  }

  PixelTx tx(history, document, kLabel, error);
  if (!tx.is_open()) return false;
  // Every plane is announced to the step before the first pixel is written, because undo needs the
  // old contents. Row pointers are taken only afterwards.
  for (std::size_t p = 0; p < count; ++p)
    tx.touch_plane_rect(layer.id, make_edit_target(kColourPlaneTarget, static_cast<std::int32_t>(p)), work);
  for (std::size_t p = 0; p < count; ++p) {
    for (std::int32_t y = work.top; y < work.bottom; ++y) {
      std::uint8_t* px = layer.planes[p].row(y - layer.bounds.top);
      const std::uint8_t* m = mask.row(y - work.top);
      const std::uint8_t* r = result[p].row(y - work.top);
      for (std::int32_t x = work.left; x < work.right; ++x) {
        const std::uint32_t v = m[x - work.left];
        // Skips the ring and fully transparent pixels, which keep their exact old values.
        if (v == 0) continue;
        const std::uint32_t solved = r[x - work.left];
        std::uint8_t& old = px[x - layer.bounds.left];
        // Mixes by the mask, so partly covered pixels move only part of the way: mask 128, old 100
        // and solved 200 give (12700 + 25600 + 127) / 255 = 150. Alpha itself is not changed.
        old = v == 255 ? static_cast<std::uint8_t>(solved)
                       : static_cast<std::uint8_t>(((255 - v) * old + v * solved + 127) / 255);
      }
    }
  }
  tx.mark_dirty(layer.id, work);
  tx.commit();
  return true;
}

// Tests only the kind of both layers and their plane counts. The command can still refuse
// afterwards, for example for a locked layer, an unsupported mode or a selection that misses the
// layer.
bool seamless_clone_has_target(DivuzDocument& document) {
  Layer* active = document.layers.find(document.active_layer);
  return active != nullptr && active->is_pixel() && target_below(document, static_cast<PixelLayer&>(*active)) != nullptr;
}

}  // namespace photodoc::layer_ops
