/*
 * Warps the selected part of a pixel layer onto the box around four corners and composites it back
 * as one history step. perspective_corners checks the input, builds the map and finishes the
 * warped pieces and the warped selection before it opens the transaction, so a refusal up to there
 * leaves the document unchanged. Inside the step the layer may grow, then the source area is cut,
 * the pieces are pasted and the selection is replaced. One set of templates serves the 8-bit
 * planes and the 16-bit twins; uses_deep_road picks the road once per call.
 */
#include "raster-engine/geometry/corner_effects.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <type_traits>

#include "raster-engine/compositor/rect_intersect.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/geometry/canvas_size.h"
#include "raster-engine/geometry/rotation_maps.h"
#include "raster-engine/history/layer_bounds_change.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/history/raster_history.h"
#include "raster-engine/history/selection_change.h"

namespace photodoc::geometry_ops {

namespace {

constexpr const char* kEffectAllocation = "effect: allocation failed";
constexpr const char* kEffectBadPlane = "effect: bad plane";

// Halves away from zero, held inside the 32-bit range.
std::int32_t nearest_int(double v) {
  // The clamp runs on the double, since casting an out-of-range double to a 32-bit integer is
  // undefined. NaN would pass through it, so callers must check for finite values first.
  const double r = std::clamp(std::round(v), -2147483648.0, 2147483647.0);
  return static_cast<std::int32_t>(r);
}

// Copies `rect` (document pixels, inside the plane's `bounds`) out into a new plane.
template <typename PlaneT>
PlaneT cut_piece(const PlaneT& plane, const IRect& bounds, const IRect& rect) {
  // A failed allocation comes back as a plane without data, which the caller has to test.
  PlaneT piece = PlaneT::allocate(rect.height(), rect.width(), 0);
  if (!piece.has_data()) return piece;
  for (std::int32_t r = 0; r < rect.height(); ++r) {
    // Both offsets go from document to plane coordinates: with bounds.left 10 and rect.left 14,
    // copying starts at plane column 4.
    const auto* src = plane.row(rect.top - bounds.top + r) + (rect.left - bounds.left);
    std::copy(src, src + rect.width(), piece.row(r));
  }
  return piece;
}

template <typename PlaneT>
bool warp_into(const PlaneT& source, PlaneT& destination, const fast::GeoMap& map, int sampling, int outside) {
  if constexpr (sizeof(*source.data) == 1) {
    return fast::warp_u8(fast::as_const(fast::to_view(source)), fast::to_view(destination), map, sampling, outside);
  } else {
    return fast::warp_u16(fast::as_const(fast::to_view(source)), fast::to_view(destination), map, sampling, outside);
  }
}

// Warps the colour planes unscaled and puts the selection's softness into the alpha alone, so the
// paste weighs each pixel once. After a refusal `colour` may already hold some finished planes.
template <typename PlaneT>
bool warp_pieces(const CornerPieces& d, const std::vector<PlaneT>& planes, const PlaneT* layer_alpha,
                 std::uint32_t opaque, std::vector<PlaneT>& colour, PlaneT& alpha, std::string* error) {
  const PixelLayer& layer = *d.layer;
  const IRect& S = d.source;
  colour.clear();
  for (const PlaneT& plane : planes) {
    PlaneT piece = cut_piece(plane, layer.bounds, S);
    PlaneT out = PlaneT::allocate(d.box.height(), d.box.width(), 0);
    if (!piece.has_data() || !out.has_data()) return refuse(error, kEffectAllocation);
    // The -1 makes edge colours repeat outside the source, so soft borders do not blend toward
    // black; the alpha decides what shows.
    if (!warp_into(piece, out, d.map, d.sampling, -1)) return refuse(error, kEffectBadPlane);
    colour.push_back(std::move(out));
  }
  using Sample = std::remove_reference_t<decltype(*planes.front().data)>;
  // A layer without alpha gets a fully opaque piece. Its warp still marks which box pixels the
  // quadrilateral covers.
  PlaneT piece = layer_alpha != nullptr && layer_alpha->has_data()
                     ? cut_piece(*layer_alpha, layer.bounds, S)
                     : PlaneT::allocate(S.height(), S.width(), static_cast<Sample>(opaque));
  if (!piece.has_data()) return refuse(error, kEffectAllocation);
  const Selection& selection = *d.selection;
  // A selection without a mask needs no scaling, as the source handed in is already clipped to its
  // rectangle.
  if (!selection.bounds.empty() && selection.mask && selection.mask->has_data()) {
    for (std::int32_t r = 0; r < S.height(); ++r) {
      auto* row = piece.row(r);
      for (std::int32_t c = 0; c < S.width(); ++c) {
        const std::uint32_t cov = selection_value_at(selection, S.top + r, S.left + c);
        // Adding 127 rounds to nearest: alpha 200 under coverage 128 gives (25600 + 127) / 255 =
        // 100. Coverage 255 would leave the value as it is, so it is skipped.
        if (cov != 255) row[c] = static_cast<Sample>((row[c] * cov + 127) / 255);
      }
    }
  }
  alpha = PlaneT::allocate(d.box.height(), d.box.width(), 0);
  if (!alpha.has_data()) return refuse(error, kEffectAllocation);
  // Outside the source the alpha reads 0, so the paste leaves box pixels beyond the quadrilateral
  // alone.
  if (!warp_into(piece, alpha, d.map, d.sampling, 0)) return refuse(error, kEffectBadPlane);
  return true;
}

// Cut then paste, each in row bands. Sample is the plane's type; Top the
// paste's full scale (255 or 65535).
template <typename PlaneT, std::uint64_t Top>
void cut_and_paste(std::vector<PlaneT>& planes, PlaneT* alpha, const IRect& bounds, const IRect& source,
                   const IRect& box, const Selection& selection, const std::vector<std::uint32_t>& fill,
                   const std::vector<PlaneT>& warped, const PlaneT& warped_alpha) {
  using Sample = std::remove_reference_t<decltype(*planes.front().data)>;
  // A pointer to a plane without data counts as no alpha, which switches the cut from lowering
  // alpha to blending in the fill.
  const bool has_alpha = alpha != nullptr && alpha->has_data();
  const IRect cut = intersect(source, bounds);
  const std::size_t count = std::min(planes.size(), warped.size());
  // Each band writes only its own rows. The whole cut has to come before the paste: where source
  // and box overlap, a later cut would remove pixels just pasted.
  fast::run_bands(
      cut.height(), std::int64_t{cut.width()} * static_cast<std::int64_t>(count + 1),
      [&](std::int64_t first, std::int64_t end) {
        for (std::int64_t rr = first; rr < end; ++rr) {
          const std::int32_t row = cut.top + static_cast<std::int32_t>(rr);
          const std::int32_t pr = row - bounds.top;
          for (std::int32_t col = cut.left; col < cut.right; ++col) {
            // The coverage is 8-bit for both sample types, so the cut divides by 255 even on
            // 16-bit planes.
            const std::uint64_t h = coverage_or_whole(selection, row, col);
            if (h == 0) continue;
            const std::uint64_t m = 255 - h;
            const std::int32_t pc = col - bounds.left;
            if (has_alpha) {
              Sample& a = alpha->row(pr)[pc];
              // Only the alpha drops; the colour underneath stays. With alpha 200 and coverage
              // 128, (127 × 200 + 127) / 255 leaves 100, the counterpart of the 100 lifted into
              // the warped piece.
              a = static_cast<Sample>((m * a + 127) / 255);
            } else {
              for (std::size_t k = 0; k < planes.size(); ++k) {
                Sample& v = planes[k].row(pr)[pc];
                // A plane without a fill value is filled with 0.
                const std::uint64_t f = k < fill.size() ? fill[k] : 0;
                // Full coverage gives exactly the fill. Coverage 128 with fill 255 over 0 gives
                // (32640 + 127) / 255 = 128.
                v = static_cast<Sample>((h * f + m * v + 127) / 255);
              }
            }
          }
        }
      },
      16);
  // Parts of the box outside the layer are dropped here, which is what happens to a Background,
  // since it is not grown.
  const IRect paste = intersect(box, bounds);
  fast::run_bands(
      paste.height(), std::int64_t{paste.width()} * static_cast<std::int64_t>(count + 1),
      [&](std::int64_t first, std::int64_t end) {
        for (std::int64_t rr = first; rr < end; ++rr) {
          const std::int32_t row = paste.top + static_cast<std::int32_t>(rr);
          const std::int32_t pr = row - bounds.top;
          // The same document row has two indices: `pr` counts from the layer's top, `wr` from the
          // box's top.
          const std::int32_t wr = row - box.top;
          const Sample* ua = warped_alpha.row(wr);
          for (std::int32_t col = paste.left; col < paste.right; ++col) {
            const std::uint64_t u = ua[col - box.left];
            if (u == 0) continue;
            const std::int32_t pc = col - bounds.left;
            // Without an alpha plane the layer counts as fully opaque.
            const std::uint64_t d = has_alpha ? alpha->row(pr)[pc] : Top;
            const std::uint64_t a = d * (Top - u);
            // Source-over on colours that are not premultiplied: `B` is the resulting alpha times
            // Top, made of the pasted share Top × u and the remaining share `a`.
            const std::uint64_t B = Top * u + a;
            for (std::size_t k = 0; k < count; ++k) {
              Sample& v = planes[k].row(pr)[pc];
              const std::uint64_t w = warped[k].row(wr)[col - box.left];
              // Weighted mean of both colours, with B / 2 for rounding. In 8 bits, u 128 over an
              // opaque pixel gives B 65025, so 200 over 100 becomes 150. The 16-bit products reach
              // about 2.8e14 and need 64 bits.
              v = static_cast<Sample>(B == 0 ? 0 : (B / 2 + Top * u * w + a * v) / B);
            }
            // Brings B back to the sample scale: u 128 over alpha 128 gives B 48896, stored as
            // 192.
            if (has_alpha) alpha->row(pr)[pc] = static_cast<Sample>((B + Top / 2) / Top);
          }
        }
      },
      16);
}

// The four rounded corners as (row, col) pairs.
struct Corners {
  // Index order is top-left, top-right, bottom-right, bottom-left, as in the `corners` argument;
  // the side checks rely on it.
  std::int32_t r[4] = {};
  std::int32_t c[4] = {};
};

}  // namespace

const char* corner_effect_label(std::int32_t kind) {
  switch (kind) {
    case 0: return "Stretch";
    case 1: return "Skew";
    case 2: return "Perspective";
    case 3: return "Distort";
    default: return "?";
  }
}

std::uint8_t coverage_or_whole(const Selection& selection, std::int32_t row, std::int32_t col) {
  if (selection.bounds.empty()) return 255;
  return selection_value_at(selection, row, col);
}

int warp_sampling_for(const DivuzDocument& document, Interp interp) {
  // Blending bits or palette indices would yield values that stand for unrelated colours, so these
  // modes override the requested interpolation.
  if (document.mode == Mode::Bitmap || document.mode == Mode::Indexed || interp == Interp::NearestNeighbor) {
    return fast::nearest;
  }
  return interp == Interp::Bilinear ? fast::bilinear : fast::bicubic;
}

bool uses_deep_road(const DivuzDocument& document, const PixelLayer& layer) {
  return document.depth == 16 && layer.deep_planes_consistent() && layer.plane_cache_valid();
}

bool warp_layer_pieces8(const CornerPieces& pieces, std::vector<Plane8>& colour, Plane8& alpha,
                        std::string* error) {
  const PixelLayer& layer = *pieces.layer;
  return warp_pieces<Plane8>(pieces, layer.planes, layer.alpha ? &*layer.alpha : nullptr, 255, colour, alpha, error);
}

bool warp_layer_pieces16(const CornerPieces& pieces, std::vector<Plane16>& colour, Plane16& alpha,
                         std::string* error) {
  const PixelLayer& layer = *pieces.layer;
  return warp_pieces<Plane16>(pieces, layer.deep_planes, layer.deep_alpha ? &*layer.deep_alpha : nullptr, 65535,
                              colour, alpha, error);
}

void cut_and_paste8(std::vector<Plane8>& planes, Plane8* alpha, const IRect& bounds, const IRect& source,
                    const IRect& box, const Selection& selection, const std::vector<std::uint8_t>& fill,
                    const std::vector<Plane8>& warped, const Plane8& warped_alpha) {
  // Widened so that one template takes the fill values of both depths.
  const std::vector<std::uint32_t> values(fill.begin(), fill.end());
  cut_and_paste<Plane8, 255>(planes, alpha, bounds, source, box, selection, values, warped, warped_alpha);
}

void cut_and_paste16(std::vector<Plane16>& planes, Plane16* alpha, const IRect& bounds, const IRect& source,
                     const IRect& box, const Selection& selection, const std::vector<std::uint16_t>& fill,
                     const std::vector<Plane16>& warped, const Plane16& warped_alpha) {
  const std::vector<std::uint32_t> values(fill.begin(), fill.end());
  cut_and_paste<Plane16, 65535>(planes, alpha, bounds, source, box, selection, values, warped, warped_alpha);
}

bool perspective_corners(DivuzDocument& document, History& history, std::uint64_t layer_id, std::int32_t kind,
                         const double* corners, Interp interp, const std::vector<std::uint8_t>& fill,
                         std::string* error) {
  if (corners == nullptr) return refuse(error, "no corners");
  if (history.open) return refuse(error, "a history step is already open");
  Layer* found = document.layers.find(layer_id);
  if (found == nullptr || !found->is_pixel() || static_cast<PixelLayer*>(found)->planes.empty()) {
    return refuse(error, "the target is not a pixel layer");
  }
  auto& layer = *static_cast<PixelLayer*>(found);
  const Selection& selection = document.selection;
  // With a selection only the overlap is warped, so `source` lies inside the layer, as cut_piece
  // requires.
  const IRect source = selection.bounds.empty() ? layer.bounds : intersect(layer.bounds, selection.bounds);
  if (source.empty()) return refuse(error, "the selection does not touch the layer");
  // Has to run before nearest_int, which cannot turn NaN into an integer.
  for (int i = 0; i < 8; ++i) {
    if (!std::isfinite(corners[i])) return refuse(error, "the corners are not numbers");
  }
  Corners k;
  for (int i = 0; i < 4; ++i) {
    k.r[i] = nearest_int(corners[2 * i]);
    k.c[i] = nearest_int(corners[2 * i + 1]);
  }
  // Corners lie on pixel edges and the box is half-open: corner rows 10 and 30 make a box 20 rows
  // high.
  const IRect box{*std::min_element(k.r, k.r + 4), *std::min_element(k.c, k.c + 4), *std::max_element(k.r, k.r + 4),
                  *std::max_element(k.c, k.c + 4)};
  if (box.empty()) return refuse(error, "degenerate corners (the handles enclose nothing)");
  // Widened to 64 bits because corners held at both ends of the 32-bit range would overflow the
  // difference.
  if (std::int64_t{box.bottom} - box.top > kMaxDocumentHeight ||
      std::int64_t{box.right} - box.left > kMaxDocumentWidth) {
    return refuse(error, "the result exceeds the size limits");
  }
  const bool perspective = kind == 2;
  if (perspective) {
    // Only the top edge is tested here; corner_map reports the other degenerate shapes.
    if (k.c[0] == k.c[1]) return refuse(error, "degenerate corners (top edge has no width)");
  } else if (k.r[0] == k.r[3] || k.r[1] == k.r[2]) {
    return refuse(error, "degenerate corners (a side has no height)");
  }
  double relative[8];
  for (int i = 0; i < 4; ++i) {
    // The order flips to column, then row, relative to the box: row 12, column 40 in a box at top
    // 10, left 30 becomes 10, 2.
    relative[2 * i] = static_cast<double>(k.c[i]) - box.left;
    relative[2 * i + 1] = static_cast<double>(k.r[i]) - box.top;
  }
  CornerPieces pieces;
  pieces.layer = &layer;
  pieces.selection = &selection;
  pieces.source = source;
  pieces.box = box;
  pieces.sampling = warp_sampling_for(document, interp);
  fast::GeoMap map;
  if (perspective) {
    if (!fast::corner_map(relative, 0, 0, source.width(), source.height(), map)) {
      return refuse(error, "degenerate corners (three handles on one line)");
    }
  } else {
    map = fast::parallelogram_map(relative, 0, 0, source.width(), source.height());
  }
  // The warps sample destination pixel centres through a map in pixel-corner
  // coordinates, so the map goes in as it is: moved to pixel centres first,
  // it would send index to index and shift a stretched result by up to half
  // a pixel, the source's last column falling off.
  pieces.map = map;

  // Decided before the layer can grow, as it also chooses which pieces are warped; the twins are
  // checked again after growing.
  const bool deep = uses_deep_road(document, layer);
  std::vector<Plane8> warped8;
  std::vector<Plane16> warped16;
  Plane8 alpha8;
  Plane16 alpha16;
  if (deep ? !warp_layer_pieces16(pieces, warped16, alpha16, error)
           : !warp_layer_pieces8(pieces, warped8, alpha8, error)) {
    return false;
  }
  // Stays without data when nothing is selected, which later means that the selection is left
  // alone.
  Plane8 coverage;
  if (!selection.bounds.empty()) {
    // The 255 already describes a plain rectangular selection; only a mask overwrites it.
    Plane8 whole = Plane8::allocate(source.height(), source.width(), 255);
    coverage = Plane8::allocate(box.height(), box.width(), 0);
    if (!whole.has_data() || !coverage.has_data()) return refuse(error, kEffectAllocation);
    if (selection.mask && selection.mask->has_data()) {
      for (std::int32_t r = 0; r < source.height(); ++r) {
        for (std::int32_t c = 0; c < source.width(); ++c) {
          whole.row(r)[c] = selection_value_at(selection, source.top + r, source.left + c);
        }
      }
    }
    // The same map and sampling as for the pixels keep the selection aligned with them.
    if (!fast::warp_u8(fast::as_const(fast::to_view(whole)), fast::to_view(coverage), pieces.map, pieces.sampling,
                       0)) {
      return refuse(error, kEffectBadPlane);
    }
  }

  std::string open_error;
  PixelTx tx(history, document, corner_effect_label(kind), &open_error);
  if (!tx.is_open()) return refuse(error, open_error.empty() ? "a history step is already open" : open_error);
  if (deep) tx.deep_written = true;
  // Kept from before any growth, so the dirty area can include the old extent.
  const IRect old_bounds = layer.bounds;
  if (!layer.background && intersect(box, layer.bounds) != box) {
    // The capture has to come before ensure_covers and finish after it, so the change holds the
    // bounds from both sides of the growth.
    auto grow = LayerBoundsChange::capture(layer);
    if (!grow) return refuse(error, "effect: could not snapshot the layer");
    if (!layer.ensure_covers(box, document.mode)) return refuse(error, "effect: the layer could not grow");
    if (!grow->finish(layer, true)) return refuse(error, "effect: could not record the layer bounds");
    tx.add(std::move(grow));
  }
  // Computed after growing, since it is clipped to the current bounds. One rectangle spans both
  // the cut and the paste, and it is given to the transaction before either writes.
  const IRect touched = intersect(unite(source, box), layer.bounds);
  tx.touch_layer(layer.id, touched);
  const std::vector<std::uint8_t> values = fill_values_for(document, layer.planes.size(), fill);
  if (deep) {
    if (!layer.deep_planes_consistent()) {
      tx.rollback();
      return refuse(error, "effect: the 16-bit planes lost their geometry");
    }
    std::vector<std::uint16_t> deep_fill;
    // 257 maps the 8-bit range exactly onto 16 bits: 255 becomes 65535 and 128 becomes 32896.
    for (std::uint8_t v : values) deep_fill.push_back(static_cast<std::uint16_t>(v * 257));
    cut_and_paste16(layer.deep_planes, layer.deep_alpha ? &*layer.deep_alpha : nullptr, layer.bounds, source, box,
                    selection, deep_fill, warped16, alpha16);
    // Takes plane coordinates, hence the layer's origin is subtracted from the touched rectangle.
    layer.proxy_from_deep({touched.top - layer.bounds.top, touched.left - layer.bounds.left,
                           touched.bottom - layer.bounds.top, touched.right - layer.bounds.left});
  } else {
    cut_and_paste8(layer.planes, layer.alpha ? &*layer.alpha : nullptr, layer.bounds, source, box, selection, values,
                   warped8, alpha8);
  }
  if (coverage.has_data()) {
    // Captured before set_selection_plane replaces the selection, or the old one would be lost to
    // undo.
    auto change = SelectionChange::capture(document);
    set_selection_plane(document, std::move(coverage), box);
    tx.add(std::move(change));
  }
  tx.mark_dirty(layer.id, unite(unite(source, box), old_bounds == layer.bounds ? IRect{} : old_bounds));
  tx.commit();
  return true;
}

}  // namespace photodoc::geometry_ops
