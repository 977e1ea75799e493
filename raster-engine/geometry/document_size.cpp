/*
 * Works out document sizes in pixels, units and bytes, and finds the rectangles that a layer's
 * pixels or their selected part occupy. The functions only read the document and take the layer by
 * id; an unknown id, a layer of another kind or one with empty bounds gives an empty rectangle.
 * The byte counts cover raw samples, doubled for 16-bit documents. Rectangles are half-open and in
 * document pixels, so plane access first subtracts the origin of the layer or selection.
 */
#include "raster-engine/geometry/document_size.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "raster-engine/geometry/rotation_maps.h"

namespace photodoc {

namespace {

struct UnitInfo {
  const char* name;
  double per_inch;  // units in one inch; 0 for pixels
};

// Indexed by Unit.
constexpr UnitInfo kUnits[] = {
    {"pixels", 0}, {"inches", 1}, {"cm", 2.54}, {"mm", 25.4}, {"points", 72}, {"picas", 6},
};
constexpr int kUnitCount = static_cast<int>(sizeof(kUnits) / sizeof(kUnits[0]));

// Pixels and unknown units give 1, so unit_to_px never divides by zero.
double per_inch(int unit) { return unit > 0 && unit < kUnitCount ? kUnits[unit].per_inch : 1.0; }

std::uint64_t area(const IRect& r) {
  // Both sides are widened before multiplying, as the product of two 32-bit sides can overflow.
  return r.empty() ? 0 : static_cast<std::uint64_t>(r.height()) * static_cast<std::uint64_t>(r.width());
}

// Multichannel takes its count from the first pixel layer in flatten order instead of from the
// mode. The result is at least 1.
std::int32_t channel_count(const DivuzDocument& document) {
  if (document.mode != Mode::Multichannel) return std::max(mode_plane_count(document.mode), 1);
  for (const Layer* layer : document.layers.flatten_order()) {
    if (layer->is_pixel()) return std::max<std::int32_t>(static_cast<std::int32_t>(static_cast<const PixelLayer*>(layer)->planes.size()), 1);
  }
  return 1;
}

std::uint64_t flat_bytes(const DivuzDocument& document, std::int32_t rows, std::int32_t cols) {
  if (rows <= 0 || cols <= 0) return 0;
  const std::uint64_t bytes = static_cast<std::uint64_t>(channel_count(document)) * static_cast<std::uint64_t>(rows) *
                              static_cast<std::uint64_t>(cols);
  // With 3 channels, 100 × 200 pixels take 60000 bytes, or 120000 at 16 bits.
  return document.depth == 16 ? 2 * bytes : bytes;
}

std::uint64_t layered_bytes(const DivuzDocument& document) {
  std::uint64_t sum = 0;
  for (const Layer* layer : document.layers.flatten_order()) {
    if (layer->is_pixel()) {
      const auto* pixels = static_cast<const PixelLayer*>(layer);
      const bool alpha = pixels->alpha.has_value() && pixels->alpha->has_data();
      // Counts the layer's own bounds, not the canvas, so pixels outside the canvas add to the sum
      // and a small layer costs little.
      sum += area(pixels->bounds) * (pixels->planes.size() + (alpha ? 1 : 0));
    }
    if (layer->mask.has_value() && layer->mask->plane.has_data()) sum += area(layer->mask->bounds);
  }
  for (const AlphaChannel& channel : document.alpha_channels) {
    if (channel.plane.has_data()) {
      sum += static_cast<std::uint64_t>(channel.plane.rows) * static_cast<std::uint64_t>(channel.plane.cols);
    }
  }
  return document.depth == 16 ? 2 * sum : sum;
}

const PixelLayer* find_pixel_layer(const DivuzDocument& document, std::uint64_t layer_id) {
  const Layer* layer = document.layers.find(layer_id);
  if (layer == nullptr || !layer->is_pixel()) return nullptr;
  const auto* pixels = static_cast<const PixelLayer*>(layer);
  return pixels->bounds.empty() ? nullptr : pixels;
}

IRect intersect(const IRect& a, const IRect& b) {
  const IRect r{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
                std::min(a.right, b.right)};
  // Disjoint rectangles would give inverted edges; they become the plain empty rectangle instead.
  return r.empty() ? IRect{} : r;
}

// The tight rectangle, within `area` (document coordinates), of the pixels
// that pass `keep(row, col)`; empty when none does.
template <typename Keep>
IRect tight_rect(const IRect& area, Keep keep) {
  IRect found{std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max(), 0, 0};
  bool any = false;
  for (std::int32_t r = area.top; r < area.bottom; ++r) {
    for (std::int32_t c = area.left; c < area.right; ++c) {
      if (!keep(r, c)) continue;
      any = true;
      found.top = std::min(found.top, r);
      found.bottom = std::max(found.bottom, r + 1);
      found.left = std::min(found.left, c);
      found.right = std::max(found.right, c + 1);
    }
  }
  return any ? found : IRect{};
}

bool has_alpha(const PixelLayer& layer) { return layer.alpha.has_value() && layer.alpha->has_data(); }

// Needs a layer for which has_alpha holds and a document position inside its bounds; neither is
// checked here.
std::uint8_t alpha_at(const PixelLayer& layer, std::int32_t row, std::int32_t col) {
  return layer.alpha->row(row - layer.bounds.top)[col - layer.bounds.left];
}

}  // namespace

SizeInfo size_info(const DivuzDocument& document) {
  SizeInfo info;
  info.rows = document.height;
  info.cols = document.width;
  info.resolution = document.dpi;
  info.flat_bytes = flat_bytes(document, document.height, document.width);
  info.layered_bytes = layered_bytes(document);
  return info;
}

// The flat size is exact, while the layered size is an estimate scaled by area. It stays at its
// default when a side of either size is not positive.
SizeInfo size_info_for(const DivuzDocument& document, std::int32_t rows, std::int32_t cols, double dpi) {
  SizeInfo info;
  info.rows = rows;
  info.cols = cols;
  info.resolution = dpi;
  info.flat_bytes = flat_bytes(document, rows, cols);
  const double current = static_cast<double>(document.height) * static_cast<double>(document.width);
  if (document.height > 0 && document.width > 0 && rows > 0 && cols > 0) {
    const double proposed = static_cast<double>(rows) * static_cast<double>(cols);
    // Doubling both sides quadruples the estimate: 50000 bytes at 100 × 100 become 200000 at 200 ×
    // 200. The 0.5 rounds to nearest.
    const double scaled = static_cast<double>(layered_bytes(document)) * (proposed / current) + 0.5;
    // The cap lies just below 2^64, since casting a larger double to 64 bits would be undefined.
    info.layered_bytes = static_cast<std::uint64_t>(std::min(scaled, 1.8e19));
  }
  return info;
}

const char* unit_name(int unit) { return unit >= 0 && unit < kUnitCount ? kUnits[unit].name : "?"; }

double px_to_unit(int unit, double pixels, double dpi) {
  if (unit == kPixels) return pixels;
  if (dpi <= 0) return 0;
  // At 150 dpi, 300 pixels are 2 inches, or 5.08 cm.
  return pixels / dpi * per_inch(unit);
}

double unit_to_px(int unit, double value, double dpi) {
  if (unit == kPixels) return value;
  return value / per_inch(unit) * dpi;
}

double auto_resolution(int quality, double lines_per_inch) {
  // Written as a negation so that NaN is refused along with zero and negative values.
  if (!(lines_per_inch > 0)) return 0;
  if (quality == 0) return std::min(lines_per_inch, 72.0);
  if (quality == 2) return 2 * lines_per_inch;
  // Every other quality value lands here: 133 lines per inch give 199.5, against 72 for quality 0
  // and 266 for quality 2.
  return 1.5 * lines_per_inch;
}

// Keeps the proportions by deriving one side from the other: 600 rows × 800 columns with 400 new
// columns gives 300 rows. The side that does not drive is ignored, unless the old size is empty;
// then the request is returned as it came.
RowsCols fit_dimensions(std::int32_t rows, std::int32_t cols, std::int32_t new_rows, std::int32_t new_cols,
                        bool height_drives) {
  if (rows <= 0 || cols <= 0) return {new_rows, new_cols};
  auto other = [](std::int32_t drive, std::int32_t numerator, std::int32_t denominator) {
    // Multiplying as doubles avoids 32-bit overflow, and the clamp below keeps very thin images at
    // one pixel or more.
    const double v = std::round(static_cast<double>(numerator) * drive / denominator);
    return static_cast<std::int32_t>(std::clamp(v, 1.0, static_cast<double>(std::numeric_limits<std::int32_t>::max())));
  };
  if (height_drives) {
    const std::int32_t r = std::max(new_rows, 1);
    return {r, other(r, cols, rows)};
  }
  const std::int32_t c = std::max(new_cols, 1);
  return {other(c, rows, cols), c};
}

// `out` is written only on success, so a caller's value survives a refusal.
bool rotated_canvas_size(std::int32_t rows, std::int32_t cols, double degrees, RowsCols* out) {
  std::int32_t tenths = 0;
  if (rows <= 0 || cols <= 0 || !fast::angle_to_tenths(degrees, &tenths)) return false;
  RowsCols size;
  if (!fast::rotated_size(rows, cols, tenths, &size.rows, &size.cols)) return false;
  if (size.rows >= 32768 || size.cols > kMaxDocumentWidth) return false;
  *out = size;
  return true;
}

IRect layer_opaque_bounds(const DivuzDocument& document, std::uint64_t layer_id) {
  const PixelLayer* layer = find_pixel_layer(document, layer_id);
  if (layer == nullptr) return {};
  // Without alpha every pixel is opaque, so no scan is needed.
  if (!has_alpha(*layer)) return layer->bounds;
  return tight_rect(layer->bounds, [&](std::int32_t r, std::int32_t c) { return alpha_at(*layer, r, c) != 0; });
}

IRect selection_or_layer_bounds(const DivuzDocument& document, std::uint64_t layer_id) {
  const PixelLayer* layer = find_pixel_layer(document, layer_id);
  if (layer == nullptr) return {};
  const Selection& selection = document.selection;
  if (selection.bounds.empty()) return layer_opaque_bounds(document, layer_id);
  const IRect meet = intersect(layer->bounds, selection.bounds);
  if (meet.empty()) return {};
  const bool alpha = has_alpha(*layer);
  const bool coverage = selection.mask.has_value() && selection.mask->has_data();
  // Nothing could reject a pixel here, so the overlap itself is the answer.
  if (!alpha && !coverage) return meet;
  return tight_rect(meet, [&](std::int32_t r, std::int32_t c) {
    if (alpha && alpha_at(*layer, r, c) == 0) return false;
    // The mask is indexed from the selection's origin, the alpha from the layer's; `meet` lies
    // inside both, which keeps both lookups in range.
    return !coverage || selection.mask->row(r - selection.bounds.top)[c - selection.bounds.left] != 0;
  });
}

// Unlike selection_or_layer_bounds, this does not shrink past transparent or unselected pixels. It
// is the same rectangle that perspective_corners warps.
IRect effect_source_rect(const DivuzDocument& document, std::uint64_t layer_id) {
  const PixelLayer* layer = find_pixel_layer(document, layer_id);
  if (layer == nullptr) return {};
  if (document.selection.bounds.empty()) return layer->bounds;
  return intersect(layer->bounds, document.selection.bounds);
}

}  // namespace photodoc
