/*
 * Moves, scales, turns and flips a pixel layer, a layer mask, or the selected area of either, as
 * one undo step. The four public functions check the target, express the request as a
 * FreeTransform plus an angle in tenths of a degree and a flip, and then take the selection path
 * or the whole path. The whole paths rework the planes in place, so they save the old state first
 * and undo on failure. The selection paths finish transformed copies before opening a step, then
 * cut the old area, paste the copies and move the selection along. Resizing comes first, then
 * turning, then flipping.
 */
#include "raster-engine/geometry/layer_transforms.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "raster-engine/compositor/rect_intersect.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/document/twin_conversion.h"
#include "raster-engine/geometry/canvas_size.h"
#include "raster-engine/geometry/corner_effects.h"
#include "raster-engine/geometry/document_size.h"
#include "raster-engine/geometry/image_size.h"
#include "raster-engine/geometry/plane_turns.h"
#include "raster-engine/geometry/transform_box.h"
#include "raster-engine/history/layer_bounds_change.h"
#include "raster-engine/history/mask_swap_change.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/history/raster_history.h"
#include "raster-engine/history/selection_change.h"

namespace photodoc::geometry_ops {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The clamp precedes the cast because a double outside the int32 range can't be converted. It lets
// NaN through, so the input has to be a number; check_box turns away non-finite boxes before they
// get here.
std::int32_t round_edge(double v) {
  return static_cast<std::int32_t>(std::clamp(std::round(v), -2147483648.0, 2147483647.0));
}

// The differences are taken in 64 bits because round_edge can return both int32 extremes:
// -2147483648 to 2147483647 is 4294967295 wide, which would overflow an int32.
bool exceeds_limits(const IRect& r) {
  return std::int64_t{r.bottom} - r.top > kMaxDocumentHeight || std::int64_t{r.right} - r.left > kMaxDocumentWidth;
}

// -1800 needs no case because transform_tenths folds it to 1800. Zero isn't a quarter turn either,
// so the callers test for it before they ask.
bool is_quarter(std::int32_t tenths) { return tenths == 900 || tenths == -900 || tenths == 1800; }

// The layer checks every layer transform starts with.
PixelLayer* transform_target(DivuzDocument& document, const History& history, std::uint64_t layer_id,
                             std::string* error) {
  Layer* found = document.layers.find(layer_id);
  if (found == nullptr || !found->is_pixel()) {
    refuse(error, "the target is not a pixel layer");
    return nullptr;
  }
  auto* layer = static_cast<PixelLayer*>(found);
  if (layer->locked) {
    refuse(error, "the layer is locked");
    return nullptr;
  }
  if (layer->bounds.empty() || layer->planes.empty()) {
    refuse(error, "the layer has no pixels");
    return nullptr;
  }
  // The transforms below open a transaction of their own, so one that is already running has to
  // end first.
  if (history.open) {
    refuse(error, "a history step is already open");
    return nullptr;
  }
  // The Background is let through, since a selected area on it may be transformed. The callers
  // refuse it when the whole layer would move.
  return layer;
}

// An unlinked mask stays where it is while the layer's pixels move under it. The test for data and
// bounds keeps an empty mask away from the resampling.
bool mask_goes_along(const Layer& layer) {
  return layer.mask && layer.mask->linked && layer.mask->plane.has_data() && !layer.mask->bounds.empty();
}

// Turns document coordinates into row and column offsets within a plane: a rect top of 50 in
// bounds that start at 20 is row 30.
IRect plane_local(const IRect& rect, const IRect& bounds) {
  return {rect.top - bounds.top, rect.left - bounds.left, rect.bottom - bounds.top, rect.right - bounds.left};
}

// The area must lie inside the bounds, because nothing is clipped here; the callers get it by
// intersecting the two. A failed allocation comes back as a plane without data, which they have to
// test for.
template <typename PlaneT>
PlaneT copy_area(const PlaneT& plane, const IRect& bounds, const IRect& area) {
  PlaneT piece = PlaneT::allocate(area.height(), area.width(), 0);
  if (!piece.has_data()) return piece;
  for (std::int32_t r = 0; r < area.height(); ++r) {
    const auto* src = plane.row(area.top - bounds.top + r) + (area.left - bounds.left);
    std::copy(src, src + area.width(), piece.row(r));
  }
  return piece;
}

bool free_transform_whole_layer(DivuzDocument& document, History& history, PixelLayer& layer,
                                const FreeTransform& t, std::int32_t tenths, Interp interp,
                                const std::vector<std::uint8_t>& fill, std::string* error, int flip,
                                const char* label) {
  const IRect old_bounds = layer.bounds;
  const IRect mapped = box_map(t, layer.bounds);
  // Nothing would change, so this succeeds without leaving an empty step in the history.
  if (tenths == 0 && flip == kFlipNone && mapped == layer.bounds) return true;
  if (exceeds_limits(mapped)) return refuse(error, "the transformed layer would exceed the size limits");
  const bool with_mask = mask_goes_along(layer);
  IRect mask_mapped;
  IRect old_mask;
  // The mask goes through the same map as the layer, so the two stay aligned. Its box can be
  // larger than the layer's and is checked separately, before anything is written.
  if (with_mask) {
    old_mask = layer.mask->bounds;
    mask_mapped = box_map(t, layer.mask->bounds);
    if (exceeds_limits(mask_mapped)) return refuse(error, "the transformed mask would exceed the size limits");
  }
  std::string open_error;
  PixelTx tx(history, document, label, &open_error);
  if (!tx.is_open()) return refuse(error, open_error);
  if (document.depth == 16) tx.deep_written = true;
  // The planes are overwritten in place below, so both snapshots must exist before the first
  // resampling.
  std::unique_ptr<LayerBoundsChange> change = LayerBoundsChange::capture(layer);
  if (!change || change->incomplete) return refuse(error, "free transform: could not snapshot the layer for undo");
  std::optional<LayerMask> saved_mask;
  if (with_mask) {
    saved_mask = snapshot_layer_mask(*layer.mask);
    if (!saved_mask) return refuse(error, "free transform: could not snapshot the mask for undo");
  }
  const int sampling = warp_sampling_for(document, interp);
  std::string message;
  // Hands both snapshots over by move, so it can run just once; each use returns straight away.
  // The message is captured by reference and holds whatever the failing step wrote.
  const auto fail = [&] {
    return undo_partial_layer_transform(tx, layer, std::move(change), std::move(saved_mask), with_mask, message,
                                        error);
  };
  // A plain move leaves the planes alone and changes the bounds only, so no quality is lost.
  if (mapped.height() != layer.bounds.height() || mapped.width() != layer.bounds.width()) {
    if (!resample_layer_planes(layer, mapped.height(), mapped.width(), document.mode, interp, &message)) return fail();
  }
  layer.bounds = mapped;
  // Null from here on means that the mask stays behind, either because there is none to move or
  // because it isn't linked.
  LayerMask* mask = with_mask ? &*layer.mask : nullptr;
  if (mask != nullptr) {
    if (mask_mapped.height() != mask->bounds.height() || mask_mapped.width() != mask->bounds.width()) {
      if (!resample_plane8_by_mode(mask->plane, mask_mapped.height(), mask_mapped.width(), document.mode, interp,
                                   &message)) {
        return fail();
      }
    }
    mask->bounds = mask_mapped;
  }
  // Quarter turns go to the functions that need neither sampling nor fill. Other angles
  // interpolate and leave corners outside the source, which take the fill values in the layer and
  // the default value in the mask.
  if (tenths != 0) {
    const bool ok = is_quarter(tenths)
                        ? turn_layer_planes(layer, tenths, &message)
                        : rotate_layer_planes(layer, tenths, sampling,
                                              fill_values_for(document, layer.planes.size(), fill), &message);
    if (!ok) return fail();
    // The plane's size may have changed, so it is read back after the turn: 100 x 50 px turned by
    // 90 degrees is 50 x 100 px. The new box is placed around the transform's centre.
    layer.bounds = place_rotated(t, mapped, layer.planes.front().rows, layer.planes.front().cols);
    if (mask != nullptr) {
      const bool turned = is_quarter(tenths)
                              ? turn_plane8(mask->plane, tenths, &message)
                              : rotate_plane8_arbitrary(mask->plane, tenths, sampling, mask->default_value, &message);
      if (!turned) return fail();
      // The mask is placed with the same transform as the layer, hence around the same centre and
      // not around its own middle. This keeps the two in register even when their boxes differ.
      mask->bounds = place_rotated(t, mask_mapped, mask->plane.rows, mask->plane.cols);
    }
  }
  // Flipping reverses the pixels inside the planes, and mirroring the bounds around the
  // transform's centre moves the box to match. One without the other would put the image in the
  // wrong place.
  if (flip != kFlipNone) {
    flip_layer_planes(layer, flip == kFlipHorizontal);
    layer.bounds = mirror_for(t, layer.bounds, flip);
    if (mask != nullptr) {
      flip_plane8(mask->plane, flip == kFlipHorizontal);
      mask->bounds = mirror_for(t, mask->bounds, flip);
    }
  }
  if (!change->finish(layer, false)) {
    message = "free transform: could not record the layer bounds";
    change.reset();
    return fail();
  }
  tx.add(std::move(change));
  if (mask != nullptr) tx.add(std::make_unique<MaskSwapChange>(layer.id, std::move(saved_mask)));
  // The area left behind needs repainting as much as the new one, so the dirty rect joins the old
  // and new boxes of layer and mask.
  IRect dirty = unite(old_bounds, layer.bounds);
  if (mask != nullptr) dirty = unite(dirty, unite(old_mask, mask->bounds));
  tx.mark_dirty(layer.id, dirty);
  tx.commit();
  return true;
}

// Resizes, turns and flips one transformed piece. `outside` -1 repeats the
// edge, else the value given outside the source.
bool transform_piece8(const DivuzDocument& document, Plane8& piece, const IRect& mapped, std::int32_t tenths,
                      Interp interp, int outside, int flip, std::string* error) {
  if (!resample_plane8_for(document, piece, mapped.height(), mapped.width(), error, interp)) return false;
  if (!rotate_plane8_by(piece, tenths, warp_sampling_for(document, interp), outside, error)) return false;
  // The flip comes after the turn, in the same order as for whole layers; with a turn in between,
  // swapping the two would give another result.
  if (flip != kFlipNone) flip_plane8(piece, flip == kFlipHorizontal);
  return true;
}

bool transform_piece16(const DivuzDocument& document, Plane16& piece, const IRect& mapped, std::int32_t tenths,
                       Interp interp, int outside, int flip, std::string* error) {
  // The sampling kinds depend on the source size, so they are worked out before the piece is
  // resized.
  const SamplingKinds kinds =
      sampling_kinds_for(document.mode, interp, piece.rows, piece.cols, mapped.height(), mapped.width());
  if (!resample_plane16(piece, mapped.height(), mapped.width(), kinds, error)) return false;
  // An 8-bit outside value is widened by 257, which maps 255 to 65535 and 0 to 0. Negative values
  // stay -1, the sign for repeating the edge.
  if (!rotate_plane16_by(piece, tenths, warp_sampling_for(document, interp), outside < 0 ? -1 : outside * 257,
                         error)) {
    return false;
  }
  if (flip != kFlipNone &&
      !fast::flip_in_place(fast::to_view(piece), flip == kFlipHorizontal, flip == kFlipVertical)) {
    return refuse(error, "rotate: bad plane");
  }
  return true;
}

// Works on the part of the selection that lies on the layer. The planes are copied and transformed
// before the transaction opens, so a failure up to that point leaves the document as it was.
bool free_transform_selection(DivuzDocument& document, History& history, PixelLayer& layer, const IRect& area,
                              const FreeTransform& t, std::int32_t tenths, Interp interp,
                              const std::vector<std::uint8_t>& fill, std::string* error, int flip,
                              const char* label) {
  const IRect mapped = box_map(t, area);
  if (tenths == 0 && flip == kFlipNone && mapped == area) return true;
  if (exceeds_limits(mapped)) return refuse(error, "the transformed selection would exceed the size limits");
  const Selection& selection = document.selection;
  const bool deep = uses_deep_road(document, layer);
  constexpr const char* kAllocation = "free transform: allocation failed";

  // Holds how strongly each pixel of the area is selected, from 0 to 255. It is used twice: to
  // weaken the alpha of the lifted piece and, once transformed, as the new selection.
  Plane8 coverage = Plane8::allocate(area.height(), area.width(), 255);
  if (!coverage.has_data()) return refuse(error, kAllocation);
  for (std::int32_t r = 0; r < area.height(); ++r) {
    for (std::int32_t c = 0; c < area.width(); ++c) {
      coverage.row(r)[c] = coverage_or_whole(selection, area.top + r, area.left + c);
    }
  }
  std::vector<Plane8> pieces;
  Plane8 alpha;
  std::vector<Plane16> deep_pieces;
  Plane16 deep_alpha;
  // On the deep road the 16-bit planes are the source. Cutting from the 8-bit planes instead would
  // lose the extra precision.
  if (deep) {
    for (const Plane16& twin : layer.deep_planes) {
      deep_pieces.push_back(copy_area(twin, layer.bounds, area));
      if (!deep_pieces.back().has_data()) return refuse(error, kAllocation);
    }
    // A layer without alpha counts as fully opaque, so the piece still gets an alpha plane to
    // carry the selection's soft edge.
    deep_alpha = layer.deep_alpha && layer.deep_alpha->has_data() ? copy_area(*layer.deep_alpha, layer.bounds, area)
                                                                   : Plane16::allocate(area.height(), area.width(), 65535);
    if (!deep_alpha.has_data()) return refuse(error, kAllocation);
    for (std::int32_t r = 0; r < area.height(); ++r) {
      for (std::int32_t c = 0; c < area.width(); ++c) {
        const std::uint32_t cov = coverage.row(r)[c];
        std::uint16_t& v = deep_alpha.row(r)[c];
        // Adding 127 rounds the division to nearest. A coverage of 128 on 65535 gives (8388480 +
        // 127) / 255 = 32896; the largest product, 255 * 65535, still fits in 32 bits.
        if (cov != 255) v = static_cast<std::uint16_t>((cov * v + 127) / 255);
      }
    }
    // Colour repeats its edge outside the source, while alpha below uses 0. The new corners are
    // therefore transparent, and interpolated edges don't mix in a foreign colour.
    for (Plane16& piece : deep_pieces) {
      if (!transform_piece16(document, piece, mapped, tenths, interp, -1, flip, error)) return false;
    }
    if (!transform_piece16(document, deep_alpha, mapped, tenths, interp, 0, flip, error)) return false;
    // The 8-bit versions are made from the finished 16-bit pieces. The geometry check and the
    // placement below read the size of the 8-bit alpha on both roads, so it has to be filled here
    // too.
    for (const Plane16& piece : deep_pieces) {
      pieces.emplace_back();
      if (!proxy_from_twin(piece, pieces.back())) return refuse(error, kAllocation);
    }
    if (!proxy_from_twin(deep_alpha, alpha)) return refuse(error, kAllocation);
  } else {
    for (const Plane8& plane : layer.planes) {
      pieces.push_back(copy_area(plane, layer.bounds, area));
      if (!pieces.back().has_data()) return refuse(error, kAllocation);
    }
    alpha = layer.alpha && layer.alpha->has_data() ? copy_area(*layer.alpha, layer.bounds, area)
                                                   : Plane8::allocate(area.height(), area.width(), 255);
    if (!alpha.has_data()) return refuse(error, kAllocation);
    for (std::int32_t r = 0; r < area.height(); ++r) {
      for (std::int32_t c = 0; c < area.width(); ++c) {
        const std::uint32_t cov = coverage.row(r)[c];
        std::uint8_t& v = alpha.row(r)[c];
        // The same rounding in 8 bits: a coverage of 128 on an alpha of 200 gives (25600 + 127) /
        // 255 = 100.
        if (cov != 255) v = static_cast<std::uint8_t>((cov * v + 127) / 255);
      }
    }
    for (Plane8& piece : pieces) {
      if (!transform_piece8(document, piece, mapped, tenths, interp, -1, flip, error)) return false;
    }
    if (!transform_piece8(document, alpha, mapped, tenths, interp, 0, flip, error)) return false;
  }
  // The coverage takes the same steps as the pixels, so the new selection fits the pasted piece.
  // Outside its source it is 0, which means not selected.
  if (!transform_piece8(document, coverage, mapped, tenths, interp, 0, flip, error)) return false;
  // One rect places the colours, the alpha and the coverage, so they must agree in rows and
  // columns; a mismatch would make the paste read the wrong pixels.
  const auto same = [&](std::int32_t rows, std::int32_t cols) { return rows == alpha.rows && cols == alpha.cols; };
  bool shared = same(coverage.rows, coverage.cols);
  for (const Plane8& piece : pieces) shared = shared && same(piece.rows, piece.cols);
  for (const Plane16& piece : deep_pieces) shared = shared && same(piece.rows, piece.cols);
  if (!shared) return refuse(error, "free transform: the transformed planes do not share one geometry");
  // The limits are tested a second time because turning can enlarge the box: a square turned by 45
  // degrees needs about 1.41 times its width.
  const IRect placed = mirror_for(t, place_rotated(t, mapped, alpha.rows, alpha.cols), flip);
  if (exceeds_limits(placed)) return refuse(error, "the transformed selection would exceed the size limits");

  std::string open_error;
  PixelTx tx(history, document, label, &open_error);
  if (!tx.is_open()) return refuse(error, open_error);
  if (deep) tx.deep_written = true;
  // A layer grows when the piece lands partly outside it. The Background keeps its bounds, so the
  // touched area below is cut back to them. The capture comes before the growth, since finish
  // records the change from old to new bounds.
  if (!layer.background && !placed.empty() && intersect(placed, layer.bounds) != placed) {
    auto grow = LayerBoundsChange::capture(layer);
    if (!grow) return refuse(error, "free transform: could not snapshot the layer");
    if (!layer.ensure_covers(placed, document.mode)) return refuse(error, "free transform: the layer could not grow");
    if (!grow->finish(layer, true)) return refuse(error, "free transform: could not record the layer bounds");
    tx.add(std::move(grow));
  }
  // Computed after the growth, because the layer's bounds may have changed. It covers both the
  // hole and the pasted piece, and is registered while those pixels are still unmodified.
  const IRect touched = intersect(unite(area, placed), layer.bounds);
  tx.touch_layer(layer.id, touched);
  const std::vector<std::uint8_t> values = fill_values_for(document, layer.planes.size(), fill);
  if (deep) {
    if (!layer.deep_planes_consistent()) {
      tx.rollback();
      return refuse(error, "free transform: the 16-bit planes lost their geometry");
    }
    std::vector<std::uint16_t> deep_fill;
    // The fill is given in 8 bits and widened by the same factor as above, so 255 becomes 65535.
    for (std::uint8_t v : values) deep_fill.push_back(static_cast<std::uint16_t>(v * 257));
    cut_and_paste16(layer.deep_planes, layer.deep_alpha ? &*layer.deep_alpha : nullptr, layer.bounds, area, placed,
                    selection, deep_fill, deep_pieces, deep_alpha);
    // The 8-bit planes are refreshed from the 16-bit ones, just where pixels were written. The
    // rect is made relative to the plane because the bounds may not start at 0.
    layer.proxy_from_deep(plane_local(touched, layer.bounds));
  } else {
    cut_and_paste8(layer.planes, layer.alpha ? &*layer.alpha : nullptr, layer.bounds, area, placed, selection, values,
                   pieces, alpha);
  }
  // The old selection has to be captured before the new plane replaces it. The coverage is moved
  // out here and must not be read afterwards.
  auto change = SelectionChange::capture(document);
  set_selection_plane(document, std::move(coverage), placed);
  tx.add(std::move(change));
  tx.mark_dirty(layer.id, unite(area, placed));
  tx.commit();
  return true;
}

// The mask checks of the mask transforms; the layer or null.
Layer* mask_target(DivuzDocument& document, const History& history, std::uint64_t layer_id, std::string* error) {
  Layer* layer = document.layers.find(layer_id);
  if (layer == nullptr) {
    refuse(error, "the layer does not exist");
    return nullptr;
  }
  // The kind of layer doesn't matter here, and neither does the link: a mask can be transformed on
  // its own, whatever its layer holds.
  if (!layer->mask || !layer->mask->plane.has_data() || layer->mask->bounds.empty()) {
    refuse(error, "the layer has no layer mask");
    return nullptr;
  }
  if (layer->locked) {
    refuse(error, "the layer is locked");
    return nullptr;
  }
  if (history.open) {
    refuse(error, "a history step is already open");
    return nullptr;
  }
  return layer;
}

// Transforms the mask alone and leaves the layer's pixels in place, even when the two are linked.
// Failures after the step has opened go through undo_partial_mask_transform with the saved copy.
bool free_transform_whole_mask(DivuzDocument& document, History& history, Layer& layer, const FreeTransform& t,
                               std::int32_t tenths, Interp interp, std::string* error, int flip, const char* label) {
  LayerMask& mask = *layer.mask;
  const IRect old_bounds = mask.bounds;
  const IRect mapped = box_map(t, mask.bounds);
  if (tenths == 0 && flip == kFlipNone && mapped == mask.bounds) return true;
  if (exceeds_limits(mapped)) return refuse(error, "the transformed mask would exceed the size limits");
  // Taken before the transaction opens, so running out of memory here means there is no step to
  // take back.
  std::optional<LayerMask> saved = snapshot_layer_mask(mask);
  if (!saved) return refuse(error, "free transform: could not snapshot the mask for undo");
  std::string open_error;
  PixelTx tx(history, document, label, &open_error);
  if (!tx.is_open()) return refuse(error, open_error);
  std::string message;
  if (mapped.height() != mask.bounds.height() || mapped.width() != mask.bounds.width()) {
    const SamplingKinds kinds =
        sampling_kinds_for(document.mode, interp, mask.plane.rows, mask.plane.cols, mapped.height(), mapped.width());
    if (!resample_plane8(mask.plane, mapped.height(), mapped.width(), kinds, &message)) {
      return undo_partial_mask_transform(tx, layer, std::move(saved), message, error);
    }
  }
  mask.bounds = mapped;
  // Corners uncovered by a free angle get the mask's default value, the same rule as when the mask
  // turns together with its layer.
  if (tenths != 0) {
    const bool ok = is_quarter(tenths) ? turn_plane8(mask.plane, tenths, &message)
                                       : rotate_plane8_arbitrary(mask.plane, tenths, warp_sampling_for(document, interp),
                                                                 mask.default_value, &message);
    if (!ok) return undo_partial_mask_transform(tx, layer, std::move(saved), message, error);
    mask.bounds = place_rotated(t, mapped, mask.plane.rows, mask.plane.cols);
  }
  if (flip != kFlipNone) {
    flip_plane8(mask.plane, flip == kFlipHorizontal);
    mask.bounds = mirror_for(t, mask.bounds, flip);
  }
  // The swap holds the complete old mask, plane and bounds together, so one record covers the
  // resizing, the turn and the flip.
  tx.add(std::make_unique<MaskSwapChange>(layer.id, std::move(saved)));
  tx.mark_dirty(layer.id, unite(old_bounds, mask.bounds));
  tx.commit();
  return true;
}

// The area must lie inside the mask's bounds. Lifted values and coverage are kept in separate
// planes, since a mask has no alpha of its own to weaken.
bool free_transform_mask_selection(DivuzDocument& document, History& history, Layer& layer, const IRect& area,
                                   const FreeTransform& t, std::int32_t tenths, Interp interp, std::uint8_t fill,
                                   std::string* error, int flip, const char* label) {
  LayerMask& mask = *layer.mask;
  const IRect mapped = box_map(t, area);
  if (tenths == 0 && flip == kFlipNone && mapped == area) return true;
  if (exceeds_limits(mapped)) return refuse(error, "the transformed selection would exceed the size limits");
  const Selection& selection = document.selection;
  // Without a selection plane the selection is a plain rectangle, and each pixel in the area
  // counts as fully selected.
  const bool soft = selection.mask && selection.mask->has_data();
  Plane8 piece = copy_area(mask.plane, mask.bounds, area);
  Plane8 coverage = Plane8::allocate(area.height(), area.width(), 255);
  if (!piece.has_data() || !coverage.has_data()) return refuse(error, "free transform: allocation failed");
  if (soft) {
    for (std::int32_t r = 0; r < area.height(); ++r) {
      for (std::int32_t c = 0; c < area.width(); ++c) {
        coverage.row(r)[c] = selection_value_at(selection, area.top + r, area.left + c);
      }
    }
  }
  // The mask values repeat their edge, while the coverage falls to 0 outside its source. The paste
  // skips pixels with no coverage, so the repeated values in the corners don't show.
  if (!transform_piece8(document, piece, mapped, tenths, interp, -1, flip, error)) return false;
  if (!transform_piece8(document, coverage, mapped, tenths, interp, 0, flip, error)) return false;
  if (piece.rows != coverage.rows || piece.cols != coverage.cols) {
    return refuse(error, "free transform: the transformed planes do not share one geometry");
  }
  const IRect placed = mirror_for(t, place_rotated(t, mapped, piece.rows, piece.cols), flip);
  if (exceeds_limits(placed)) return refuse(error, "the transformed selection would exceed the size limits");
  const bool grows = !placed.empty() && intersect(placed, mask.bounds) != placed;
  // Growing makes one plane that spans both boxes, so their union must fit as well. A mask at
  // 0..20000 and a piece at 30000..35000 are each small enough, but together they are 35000 px
  // wide.
  if (grows && exceeds_limits(unite(placed, mask.bounds))) {
    return refuse(error, "the transformed mask would exceed the size limits");
  }
  std::optional<LayerMask> saved = snapshot_layer_mask(mask);
  if (!saved) return refuse(error, "free transform: could not snapshot the mask for undo");
  std::string open_error;
  PixelTx tx(history, document, label, &open_error);
  if (!tx.is_open()) return refuse(error, open_error);
  // The snapshot from before the growth is handed back on failure, so the mask returns to its old
  // size.
  if (grows && !mask.ensure_covers(placed)) {
    return undo_partial_mask_transform(tx, layer, std::move(saved), "free transform: the mask could not grow", error);
  }
  // The bounds may have moved up or left with the growth, so the row and column offsets below
  // count from their present values.
  const IRect& b = mask.bounds;
  // First the place that was left is filled, in proportion to the selection. This has to precede
  // the paste: where both areas overlap, it would otherwise wipe out the pasted values. The piece
  // was copied earlier and isn't affected.
  for (std::int32_t row = area.top; row < area.bottom; ++row) {
    std::uint8_t* out = mask.plane.row(row - b.top);
    for (std::int32_t col = area.left; col < area.right; ++col) {
      std::uint8_t& m = out[col - b.left];
      if (!soft) {
        m = fill;
        continue;
      }
      const std::uint32_t c = selection_value_at(selection, row, col);
      // Blends towards the fill with rounding. A half selected pixel, c = 128, with a value of 200
      // and a fill of 0 becomes (127 * 200 + 127) / 255 = 100.
      if (c != 0) m = static_cast<std::uint8_t>(((255 - c) * m + fill * c + 127) / 255);
    }
  }
  // The intersection keeps the writes inside the plane; offsets into the piece and the coverage
  // count from the placed box instead.
  const IRect paste = intersect(placed, b);
  for (std::int32_t row = paste.top; row < paste.bottom; ++row) {
    std::uint8_t* out = mask.plane.row(row - b.top);
    const std::uint8_t* cov = coverage.row(row - placed.top);
    const std::uint8_t* src = piece.row(row - placed.top);
    for (std::int32_t col = paste.left; col < paste.right; ++col) {
      const std::uint32_t a = cov[col - placed.left];
      if (a == 0) continue;
      std::uint8_t& m = out[col - b.left];
      // The coverage acts as the weight of the moved value. With a = 64, m = 10 and a source of
      // 250 the result is (1910 + 16000 + 127) / 255 = 70.
      m = static_cast<std::uint8_t>(((255 - a) * m + src[col - placed.left] * a + 127) / 255);
    }
  }
  auto change = SelectionChange::capture(document);
  set_selection_plane(document, std::move(coverage), placed);
  tx.add(std::move(change));
  tx.add(std::make_unique<MaskSwapChange>(layer.id, std::move(saved)));
  tx.mark_dirty(layer.id, unite(area, placed));
  tx.commit();
  return true;
}

bool finite_box(double left, double top, double right, double bottom, double degrees) {
  return std::isfinite(left) && std::isfinite(top) && std::isfinite(right) && std::isfinite(bottom) &&
         std::isfinite(degrees);
}

// The free transform's checks on its numbers; false with a sentence.
bool check_box(const IRect& source, double left, double top, double right, double bottom, double degrees,
               std::string* error) {
  // This test has to come first, because comparisons with NaN are false and the size test below
  // would let such a box pass.
  if (!finite_box(left, top, right, bottom, degrees)) return refuse(error, "the transform is not a number");
  if (source.empty()) return refuse(error, "the transform has no source box");
  // Swapped edges give a negative size and fail here as well, so a box can't be used to mirror;
  // flips travel separately.
  if (right - left < 1 || bottom - top < 1) return refuse(error, "the box must be at least 1 x 1 px");
  return true;
}

constexpr const char* kBackgroundAlone = "the Background cannot be transformed on its own \u2014 select an area first";

}  // namespace

// Rounds to tenths of a degree and folds the angle into the range above -1800 up to 1800, so equal
// turns get one value: 270 degrees is 2700, then -900, and -180 becomes 1800. The clamp to 1e12
// keeps the cast to int64 in range, and a non-finite angle counts as no turn.
std::int32_t transform_tenths(double degrees) {
  if (!std::isfinite(degrees)) return 0;
  const double rounded = std::round(std::clamp(degrees * 10, -1e12, 1e12));
  auto a = static_cast<std::int64_t>(rounded) % 3600;
  if (a > 1800) a -= 3600;
  if (a <= -1800) a += 3600;
  return static_cast<std::int32_t>(a);
}

// Builds the map from the source box to the destination box, with the turn around the
// destination's centre. A source of 0..100 going to 50..250 gives a scale of 2 and a centre of
// 150. An empty source side gets a scale of 1 instead of a division by zero.
FreeTransform make_free_transform(const IRect& source, double left, double top, double right, double bottom,
                                  std::int32_t tenths) {
  FreeTransform t;
  t.source_left = source.left;
  t.source_top = source.top;
  t.destination_left = left;
  t.destination_top = top;
  t.scale_x = source.width() > 0 ? (right - left) / source.width() : 1;
  t.scale_y = source.height() > 0 ? (bottom - top) / source.height() : 1;
  t.centre_x = (left + right) / 2;
  t.centre_y = (top + bottom) / 2;
  const double radians = tenths / 10.0 * kPi / 180;
  t.cosine = std::cos(radians);
  t.sine = std::sin(radians);
  // Quarter turns land on whole pixels only with exact trigonometry.
  if (tenths == 900) t.cosine = 0, t.sine = 1;
  if (tenths == -900) t.cosine = 0, t.sine = -1;
  if (tenths == 1800) t.cosine = -1, t.sine = 0;
  return t;
}

// Scale 1 and no offset, so box_map returns the same boxes; what remains is the angle and the
// centre of the area as pivot for turns and flips.
FreeTransform identity_transform(const IRect& area, std::int32_t tenths) {
  return make_free_transform(area, area.left, area.top, area.right, area.bottom, tenths);
}

// Maps edges, not sizes, so two boxes that share an edge normally still share it after rounding.
// With 0..3 stretched to 0..10, the box 1..2 becomes 3.33..6.67 and rounds to 3..7. The rect may
// reach beyond the source box, as layer bounds do around their content.
IRect box_map(const FreeTransform& t, const IRect& rect) {
  IRect r;
  r.left = round_edge((rect.left - t.source_left) * t.scale_x + t.destination_left);
  r.right = round_edge((rect.right - t.source_left) * t.scale_x + t.destination_left);
  r.top = round_edge((rect.top - t.source_top) * t.scale_y + t.destination_top);
  r.bottom = round_edge((rect.bottom - t.source_top) * t.scale_y + t.destination_top);
  // Strong shrinking can round both edges to one pixel; the box then keeps a size of 1 so that
  // there is something to resample to.
  if (r.right <= r.left) r.right = r.left + 1;
  if (r.bottom <= r.top) r.bottom = r.top + 1;
  return r;
}

// The rows and columns are those of the plane after its turn, while mapped is the box before it.
IRect place_rotated(const FreeTransform& t, const IRect& mapped, std::int32_t rows, std::int32_t cols) {
  return place_turned_rect(t.centre_x, t.centre_y, t.cosine, t.sine, mapped, rows, cols);
}

// Mirrors around the centre of the transform, not of the rect. A box that sits off centre
// therefore changes sides.
IRect mirror_for(const FreeTransform& t, const IRect& rect, int flip) {
  if (flip == kFlipNone) return rect;
  return mirror_rect(t.centre_x, t.centre_y, rect, flip == kFlipHorizontal);
}

// Pairs each command with its history label, an angle in tenths and a flip. Positive angles turn
// clockwise.
FixedTransform fixed_transform(std::int64_t kind) {
  switch (kind) {
    case 0: return {"Flip Horizontal", 0, kFlipHorizontal};
    case 1: return {"Flip Vertical", 0, kFlipVertical};
    case 2: return {"Rotate 180\u00b0", 1800, kFlipNone};
    case 3: return {"Rotate 90\u00b0 CW", 900, kFlipNone};
    case 4: return {"Rotate 90\u00b0 CCW", -900, kFlipNone};
    // An unknown kind has neither turn nor flip, so the box comes out unchanged and the transform
    // returns true without a step.
    default: return {"Flip Horizontal", 0, kFlipNone};
  }
}

bool free_transform_layer(DivuzDocument& document, History& history, std::uint64_t layer_id, const IRect& source,
                          Interp interp, const std::vector<std::uint8_t>& fill, std::string* error, double left,
                          double top, double right, double bottom, double degrees) {
  if (!check_box(source, left, top, right, bottom, degrees, error)) return false;
  PixelLayer* layer = transform_target(document, history, layer_id, error);
  if (layer == nullptr) return false;
  const std::int32_t tenths = transform_tenths(degrees);
  const FreeTransform t = make_free_transform(source, left, top, right, bottom, tenths);
  if (!document.selection.bounds.empty()) {
    // The selection may extend past the layer, but copy_area reads without clipping, so only the
    // common part is passed on. The transform itself still comes from the caller's source box.
    const IRect area = intersect(document.selection.bounds, layer->bounds);
    if (area.empty()) return refuse(error, "the selection does not touch the layer");
    return free_transform_selection(document, history, *layer, area, t, tenths, interp, fill, error, kFlipNone,
                                    "Free Transform");
  }
  // With a selection, the Background was already dealt with above; here the whole layer would have
  // to move, which it can't.
  if (layer->background) return refuse(error, kBackgroundAlone);
  return free_transform_whole_layer(document, history, *layer, t, tenths, interp, fill, error, kFlipNone,
                                    "Free Transform");
}

bool transform_layer(DivuzDocument& document, History& history, std::uint64_t layer_id, std::int64_t kind,
                     const std::vector<std::uint8_t>& fill, std::string* error) {
  PixelLayer* layer = transform_target(document, history, layer_id, error);
  if (layer == nullptr) return false;
  const FixedTransform fixed = fixed_transform(kind);
  if (!document.selection.bounds.empty()) {
    const IRect area = intersect(document.selection.bounds, layer->bounds);
    if (area.empty()) return refuse(error, "the selection does not touch the layer");
    // The pivot is the centre of the selected part on the layer. The size stays the same and the
    // turns are multiples of 90 degrees, so nearest neighbour is enough and no values are blended.
    return free_transform_selection(document, history, *layer, area, identity_transform(area, fixed.tenths),
                                    fixed.tenths, Interp::NearestNeighbor, fill, error, fixed.flip, fixed.label);
  }
  if (layer->background) return refuse(error, kBackgroundAlone);
  // The pivot is the centre of the visible content, not of the layer's bounds. With bounds of
  // 0..100 and content at 0..20, a flip mirrors around x = 10, so the content stays in place and
  // the empty margin moves to the other side.
  const IRect content = layer_opaque_bounds(document, layer_id);
  if (content.empty()) return refuse(error, "the layer is empty");
  return free_transform_whole_layer(document, history, *layer, identity_transform(content, fixed.tenths),
                                    fixed.tenths, Interp::NearestNeighbor, fill, error, fixed.flip, fixed.label);
}

bool free_transform_mask(DivuzDocument& document, History& history, std::uint64_t layer_id, const IRect& source,
                         Interp interp, std::uint8_t fill, std::string* error, double left, double top, double right,
                         double bottom, double degrees) {
  if (!check_box(source, left, top, right, bottom, degrees, error)) return false;
  Layer* layer = mask_target(document, history, layer_id, error);
  if (layer == nullptr) return false;
  const std::int32_t tenths = transform_tenths(degrees);
  const FreeTransform t = make_free_transform(source, left, top, right, bottom, tenths);
  // The fill is used only with a selection, where a hole is left behind. A whole mask takes its
  // own default value for uncovered corners.
  if (document.selection.bounds.empty()) {
    return free_transform_whole_mask(document, history, *layer, t, tenths, interp, error, kFlipNone,
                                     "Free Transform");
  }
  // Cut down to the mask's bounds, not the layer's, because the two boxes can differ.
  const IRect area = intersect(document.selection.bounds, layer->mask->bounds);
  if (area.empty()) return refuse(error, "the selection does not touch the layer mask");
  return free_transform_mask_selection(document, history, *layer, area, t, tenths, interp, fill, error, kFlipNone,
                                       "Free Transform");
}

bool transform_mask(DivuzDocument& document, History& history, std::uint64_t layer_id, std::int64_t kind,
                    std::uint8_t fill, std::string* error) {
  Layer* layer = mask_target(document, history, layer_id, error);
  if (layer == nullptr) return false;
  const FixedTransform fixed = fixed_transform(kind);
  if (!document.selection.bounds.empty()) {
    const IRect area = intersect(document.selection.bounds, layer->mask->bounds);
    if (area.empty()) return refuse(error, "the selection does not touch the layer mask");
    return free_transform_mask_selection(document, history, *layer, area, identity_transform(area, fixed.tenths),
                                         fixed.tenths, Interp::NearestNeighbor, fill, error, fixed.flip,
                                         fixed.label);
  }
  // The pivot comes from the transform box found for this layer, while the transform still moves
  // the mask's full bounds.
  const IRect content = transform_box_of(document, layer_id);
  if (content.empty()) return refuse(error, "the layer mask is empty");
  return free_transform_whole_mask(document, history, *layer, identity_transform(content, fixed.tenths),
                                   fixed.tenths, Interp::NearestNeighbor, error, fixed.flip, fixed.label);
}

}  // namespace photodoc::geometry_ops
