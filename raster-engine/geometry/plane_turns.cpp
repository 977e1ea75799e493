/*
 * Turns, rotates and mirrors single planes and whole layers at both bit depths. Templates hold the
 * shared logic, and overloads of new_like and warp pick the allocator and kernel for the depth.
 * Operations that need a new size build the result in a local plane and move it in last, so source
 * and destination may be one object. Layer functions note the twin and cache state before the
 * first change. The rest places rectangles and rolls back transforms that failed midway.
 */
#include "raster-engine/geometry/plane_turns.h"

#include <cmath>
#include <limits>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/twin_conversion.h"
#include "raster-engine/geometry/geometry_kernels.h"
#include "raster-engine/geometry/rotation_maps.h"
#include "raster-engine/history/mask_swap_change.h"

namespace photodoc::geometry_ops {

namespace {

constexpr const char* kAllocationFailed = "rotate: allocation failed";
constexpr const char* kBadPlane = "rotate: bad plane";

Plane8 new_like(const Plane8& plane, std::int32_t rows, std::int32_t cols) {
  return Plane8::allocate(rows, cols, 0, plane.channels);
}
Plane16 new_like(const Plane16&, std::int32_t rows, std::int32_t cols) { return Plane16::allocate(rows, cols, 0); }

bool warp(const Plane8& source, Plane8& destination, const fast::GeoMap& map, int sampling, int outside) {
  return fast::warp_u8(fast::as_const(fast::to_view(source)), fast::to_view(destination), map, sampling, outside);
}
bool warp(const Plane16& source, Plane16& destination, const fast::GeoMap& map, int sampling, int outside) {
  return fast::warp_u16(fast::as_const(fast::to_view(source)), fast::to_view(destination), map, sampling, outside);
}

// plane and out may be the same object, as turn_plane passes them: the result is complete before
// the last move overwrites out. The sides swap, so 200 rows by 300 columns give 300 by 200.
template <typename PlaneT>
bool quarter_turned(const PlaneT& plane, std::int32_t tenths, PlaneT& out, std::string* error) {
  if (tenths != 900 && tenths != -900) {
    set_error(error, kBadPlane);
    return false;
  }
  PlaneT turned = new_like(plane, plane.cols, plane.rows);
  if (!turned.has_data()) {
    set_error(error, kAllocationFailed);
    return false;
  }
  if (!fast::quarter_turn(fast::as_const(fast::to_view(plane)), fast::to_view(turned), tenths == 900)) {
    set_error(error, kBadPlane);
    return false;
  }
  out = std::move(turned);
  return true;
}

// 1800 is handled in place; any other angle goes to quarter_turned, which refuses all but 900 and
// -900, so 450 ends as a bad plane.
template <typename PlaneT>
bool turn_plane(PlaneT& plane, std::int32_t tenths, std::string* error) {
  if (!plane.has_data()) return true;
  if (tenths == 1800) {
    if (fast::flip_in_place(fast::to_view(plane), true, true)) return true;
    set_error(error, kBadPlane);
    return false;
  }
  return quarter_turned(plane, tenths, plane, error);
}

// Unlike in turn_plane, an empty source is an error here. Each check comes before out is written,
// so out may be the source itself.
template <typename PlaneT>
bool rotated_from(const PlaneT& plane, std::int32_t tenths, int sampling, int outside, PlaneT& out,
                  std::string* error) {
  std::int32_t rows = 0, cols = 0;
  if (!plane.has_data() || !fast::rotated_size(plane.rows, plane.cols, tenths, &rows, &cols)) {
    set_error(error, "rotate size: empty plane");
    return false;
  }
  // Rotation can push a plane past the limit: 20000 rows by 25000 columns at 450 tenths come out
  // 31820 wide.
  if (cols > kMaxDocumentWidth) {
    set_error(error, "rotated plane wider than 30720 px");
    return false;
  }
  PlaneT rotated = new_like(plane, rows, cols);
  if (!rotated.has_data()) {
    set_error(error, kAllocationFailed);
    return false;
  }
  // The map leads from destination to source. It repeats the size formulas of rotated_size, and
  // the two must stay in step or the picture sits off centre.
  if (!warp(plane, rotated, fast::rotation_map(plane.rows, plane.cols, tenths), sampling, outside)) {
    set_error(error, kBadPlane);
    return false;
  }
  out = std::move(rotated);
  return true;
}

template <typename PlaneT>
bool rotate_arbitrary(PlaneT& plane, std::int32_t tenths, int sampling, int outside, std::string* error) {
  return rotated_from(plane, tenths, sampling, outside, plane, error);
}

// Angles are compared as given, not folded: -1800 or 2700 would be resampled instead of turned
// exactly. An empty plane passes for 0 and the exact turns but fails for other angles.
template <typename PlaneT>
bool rotate_by(PlaneT& plane, std::int32_t tenths, int sampling, int outside, std::string* error) {
  if (tenths == 0) return true;
  if (tenths == 900 || tenths == -900 || tenths == 1800) return turn_plane(plane, tenths, error);
  return rotate_arbitrary(plane, tenths, sampling, outside, error);
}

bool has_plane(const std::optional<Plane8>& plane) { return plane.has_value() && plane->has_data(); }
bool has_plane(const std::optional<Plane16>& plane) { return plane.has_value() && plane->has_data(); }

// Whether the layer's plane cache is to be rebuilt after its planes change.
struct CacheRule {
  bool keep = false;
  // Must be built before the planes change, as it records whether the cache was valid then;
  // apply() runs after the last change.
  explicit CacheRule(const PixelLayer& layer) : keep(layer.deep_planes_consistent() && layer.plane_cache_valid()) {}
  void apply(PixelLayer& layer) const {
    if (keep && layer.deep_planes_consistent()) layer.refresh_plane_cache();
  }
};

// NaN gives 0. Other values are clamped before the cast, which is undefined outside the integer's
// range: 3e9 becomes 2147483647. Halves go away from zero, -2.5 to -3.
std::int32_t nearest_int(double v) {
  constexpr double lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
  if (!(v == v)) return 0;
  return static_cast<std::int32_t>(std::clamp(std::round(v), lo, hi));
}

}  // namespace

bool turn_plane8(Plane8& plane, std::int32_t tenths, std::string* error) { return turn_plane(plane, tenths, error); }
bool turn_plane16(Plane16& plane, std::int32_t tenths, std::string* error) {
  return turn_plane(plane, tenths, error);
}
bool quarter_turned8(const Plane8& plane, std::int32_t tenths, Plane8& out, std::string* error) {
  return quarter_turned(plane, tenths, out, error);
}
bool quarter_turned16(const Plane16& plane, std::int32_t tenths, Plane16& out, std::string* error) {
  return quarter_turned(plane, tenths, out, error);
}

bool turn_layer_planes(PixelLayer& layer, std::int32_t tenths, std::string* error) {
  const CacheRule cache(layer);
  // Asked before the first turn: once the proxies have swapped sides, they and the twins differ
  // until the second loop is done.
  const bool twins = layer.deep_planes_consistent();
  for (Plane8& plane : layer.planes)
    if (!turn_plane8(plane, tenths, error)) return false;
  if (has_plane(layer.alpha) && !turn_plane8(*layer.alpha, tenths, error)) return false;
  if (twins) {
    for (Plane16& twin : layer.deep_planes)
      if (!turn_plane16(twin, tenths, error)) return false;
    if (has_plane(layer.deep_alpha) && !turn_plane16(*layer.deep_alpha, tenths, error)) return false;
  }
  cache.apply(layer);
  return true;
}

bool rotate_plane8_arbitrary(Plane8& plane, std::int32_t tenths, int sampling, int outside, std::string* error) {
  return rotate_arbitrary(plane, tenths, sampling, outside, error);
}
bool rotate_plane16_arbitrary(Plane16& plane, std::int32_t tenths, int sampling, int outside, std::string* error) {
  return rotate_arbitrary(plane, tenths, sampling, outside, error);
}
bool rotate_plane8_from(const Plane8& source, std::int32_t tenths, int sampling, int outside, Plane8& out,
                        std::string* error) {
  return rotated_from(source, tenths, sampling, outside, out, error);
}
bool rotate_plane16_from(const Plane16& source, std::int32_t tenths, int sampling, int outside, Plane16& out,
                         std::string* error) {
  return rotated_from(source, tenths, sampling, outside, out, error);
}
bool rotate_plane8_by(Plane8& plane, std::int32_t tenths, int sampling, int outside, std::string* error) {
  return rotate_by(plane, tenths, sampling, outside, error);
}
bool rotate_plane16_by(Plane16& plane, std::int32_t tenths, int sampling, int outside, std::string* error) {
  return rotate_by(plane, tenths, sampling, outside, error);
}

bool rotate_layer_planes(PixelLayer& layer, std::int32_t tenths, int sampling, const std::vector<std::uint8_t>& fill,
                         std::string* error) {
  const CacheRule cache(layer);
  const bool twins = layer.deep_planes_consistent();
  // With alpha, colour repeats its edge while alpha takes 0 outside, so a smoothed border does not
  // pick up the fill colour.
  const bool with_alpha = has_plane(layer.alpha);
  for (std::size_t i = 0; i < layer.planes.size(); ++i) {
    const int value = i < fill.size() ? fill[i] : 0;
    if (twins) {
      // Multiplying by 257 spreads 8 bits over 16: 255 gives 65535 and 128 gives 32896. The index
      // relies on consistent twins having an entry for each colour plane.
      if (!rotate_plane16_by(layer.deep_planes[i], tenths, sampling, with_alpha ? -1 : value * 257, error)) return false;
      // The proxy is derived from the rotated twin rather than rotated itself, so separate
      // interpolation cannot make the two depths drift apart.
      if (!proxy_from_twin(layer.deep_planes[i], layer.planes[i])) {
        set_error(error, kAllocationFailed);
        return false;
      }
    } else if (!rotate_plane8_by(layer.planes[i], tenths, sampling, with_alpha ? -1 : value, error)) {
      return false;
    }
  }
  if (with_alpha) {
    // Colour twins may come without an alpha twin; alpha is then rotated at 8 bits.
    if (twins && has_plane(layer.deep_alpha)) {
      if (!rotate_plane16_by(*layer.deep_alpha, tenths, sampling, 0, error)) return false;
      if (!proxy_from_twin(*layer.deep_alpha, *layer.alpha)) {
        set_error(error, kAllocationFailed);
        return false;
      }
    } else if (!rotate_plane8_by(*layer.alpha, tenths, sampling, 0, error)) {
      return false;
    }
  }
  cache.apply(layer);
  return true;
}

void flip_plane8(Plane8& plane, bool horizontal) {
  if (plane.has_data()) fast::flip_in_place(fast::to_view(plane), horizontal, !horizontal);
}

void flip_layer_planes(PixelLayer& layer, bool horizontal) {
  const CacheRule cache(layer);
  const bool twins = layer.deep_planes_consistent();
  for (Plane8& plane : layer.planes) flip_plane8(plane, horizontal);
  if (has_plane(layer.alpha)) flip_plane8(*layer.alpha, horizontal);
  if (twins) {
    for (Plane16& twin : layer.deep_planes) fast::flip_in_place(fast::to_view(twin), horizontal, !horizontal);
    if (has_plane(layer.deep_alpha)) fast::flip_in_place(fast::to_view(*layer.deep_alpha), horizontal, !horizontal);
  }
  cache.apply(layer);
}

// Both edges are subtracted from the same integer, so the size is kept and a second mirror
// restores the rectangle. Doubling before rounding keeps half-pixel centres exact: with cx 50.5, n
// is 101 and columns 0 to 10 become 91 to 101.
IRect mirror_rect(double cx, double cy, const IRect& rect, bool horizontal) {
  if (horizontal) {
    const std::int32_t n = nearest_int(2 * cx);
    return {rect.top, n - rect.right, rect.bottom, n - rect.left};
  }
  const std::int32_t n = nearest_int(2 * cy);
  return {n - rect.bottom, rect.left, n - rect.top, rect.right};
}

// Take a rectangle 10 high and 20 wide at the origin, turned about (0, 0) with cosine 0 and sine
// 1. Its centre (10, 5) goes to (-5, 10), and 20 rows by 10 columns give top 0, left -10, bottom
// 20, right 0.
IRect place_turned_rect(double cx, double cy, double cosine, double sine, const IRect& rect, std::int32_t rows,
                        std::int32_t cols) {
  const double x = (static_cast<double>(rect.left) + rect.right) / 2;
  const double y = (static_cast<double>(rect.top) + rect.bottom) / 2;
  const double tx = cx + cosine * (x - cx) - sine * (y - cy);
  const double ty = cy + sine * (x - cx) + cosine * (y - cy);
  const std::int32_t left = nearest_int(tx - cols / 2.0);
  const std::int32_t top = nearest_int(ty - rows / 2.0);
  // Rounding touches the top left corner alone; adding the size to it keeps the result exactly
  // rows x cols.
  return {top, left, top + rows, left + cols};
}

// rows and cols are the size before the turn: 100 x 200 with 900 ends as 200 x 100. The flips act
// on the turned axes, so the order matters. A failed turn leaves the twin resampled.
bool resample_turn_twin(Plane16& twin, std::int32_t rows, std::int32_t cols, SamplingKinds kinds,
                        std::int32_t tenths, int sampling, bool flip_horizontal, bool flip_vertical, int outside,
                        std::string* error) {
  if (!resample_plane16(twin, rows, cols, kinds, error)) return false;
  if (!rotate_plane16_by(twin, tenths, sampling, outside, error)) return false;
  if ((flip_horizontal || flip_vertical) && twin.has_data()) {
    fast::flip_in_place(fast::to_view(twin), flip_horizontal, flip_vertical);
  }
  return true;
}

bool undo_partial_layer_transform(PixelTx& tx, PixelLayer& layer, std::unique_ptr<LayerBoundsChange> bounds,
                                  std::optional<LayerMask> saved_mask, bool mask_transformed,
                                  const std::string& message, std::string* error) {
  // Both records go into tx before rollback(), so that it undoes them too. bounds may be null, and
  // is added only when finish() returns true.
  if (bounds && bounds->finish(layer, false)) tx.add(std::move(bounds));
  if (mask_transformed) tx.add(std::make_unique<MaskSwapChange>(layer.id, std::move(saved_mask)));
  tx.rollback();
  return refuse(error, message);
}

bool undo_partial_mask_transform(PixelTx& tx, const Layer& layer, std::optional<LayerMask> saved_mask,
                                 const std::string& message, std::string* error) {
  // There is no flag here: saved_mask is always recorded, so it must hold the mask as it was
  // before the transform.
  tx.add(std::make_unique<MaskSwapChange>(layer.id, std::move(saved_mask)));
  tx.rollback();
  return refuse(error, message);
}

}  // namespace photodoc::geometry_ops
