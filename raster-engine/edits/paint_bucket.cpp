/*
 * Floods the region of similar colour around a point, either across the planes of a pixel layer or
 * in one 8-bit plane. In both cases wand_region finds the region in plane coordinates, and
 * finish_region shifts it to document coordinates and limits it to the selection. The layer route
 * then hands rectangle and mask to the shared paint routines, while the single-plane route blends
 * its bytes here. Both refuse to start while another history step is open, and both roll their own
 * step back when nothing was painted.
 */
#include "raster-engine/edits/paint_bucket.h"

#include <algorithm>
#include <vector>

#include "raster-engine/compositor/rect_intersect.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/edits/channel_edits.h"
#include "raster-engine/edits/copy_and_cut.h"
#include "raster-engine/edits/paint_mask.h"
#include "raster-engine/edits/paint_mask16.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/layers/layer_routines.h"
#include "raster-engine/selection/wand_selection.h"

namespace photodoc {

namespace {

// The wand's region (in plane coordinates, `origin` the plane's canvas
// position) moved to the canvas, clipped to the selection bounds and
// weighted by its coverage.
bool finish_region(const DivuzDocument& doc, const IRect& origin, IRect& rect, Plane8& mask, std::string* error) {
  if (rect.empty()) return refuse(error, "Paint Bucket: empty region");
  rect = {rect.top + origin.top, rect.left + origin.left, rect.bottom + origin.top, rect.right + origin.left};
  const IRect& selection = doc.selection.bounds;
  if (!selection.empty()) {
    const IRect clipped = intersect(rect, selection);
    if (clipped.empty()) return refuse(error, "Paint Bucket: the region is outside the selection");
    if (!(clipped == rect)) {
      // The cut starts at 255 because a mask without data stands for full coverage: with nothing
      // to copy, the clipped region must still be fully covered.
      Plane8 cut = Plane8::allocate(clipped.height(), clipped.width(), 255);
      if (!cut.has_data()) return refuse(error, "Paint Bucket: mask allocation failed");
      // The copy is addressed relative to the old rect, so rect may be replaced only afterwards.
      // With rect.left 10 and clipped.left 14 it starts at mask column 4.
      if (mask.has_data())
        cut.copy_rect(mask, {clipped.top - rect.top, clipped.left - rect.left, clipped.bottom - rect.top,
                             clipped.right - rect.left},
                      0, 0);
      mask = std::move(cut);
      rect = clipped;
    }
  }
  if (!mask.has_data()) {
    mask = Plane8::allocate(rect.height(), rect.width(), 255);
    if (!mask.has_data()) return refuse(error, "Paint Bucket: mask allocation failed");
  }
  return mask_by_selection(doc, rect, mask, error);
}

// Half-open, like the rectangles themselves: a point on the bottom or right edge is outside.
bool inside(const IRect& r, int x, int y) { return y >= r.top && y < r.bottom && x >= r.left && x < r.right; }

}  // namespace

bool bucket_region(const DivuzDocument& doc, std::uint64_t layer_id, int x, int y, int tolerance, bool contiguous,
                   bool anti_alias, IRect& out_rect, Plane8& out_mask, std::string* error) {
  // The cast only satisfies the helper's signature; the layer is read and not written here. The
  // final false leaves out the lock test.
  PixelLayer* layer = pixel_layer_for_edit(const_cast<DivuzDocument&>(doc), layer_id, error, false);
  if (layer == nullptr) return false;
  if (!inside(layer->bounds, x, y)) return refuse(error, "Paint Bucket: the point is outside '" + layer->name + "'");
  // Empty selection bounds mean that there is no selection, so no point is refused then. The
  // lookup takes the row before the column.
  if (!doc.selection.bounds.empty() && doc.selection_value_at(y, x) == 0)
    return refuse(error, "Paint Bucket: the point is outside the selection");
  const std::int32_t n = wand_channel_count(doc.mode, static_cast<std::int32_t>(layer->planes.size()));
  std::vector<const Plane8*> planes;
  for (std::int32_t k = 0; k < n; ++k) planes.push_back(&layer->planes[static_cast<std::size_t>(k)]);
  IRect rect;
  Plane8 mask;
  // The seed is passed row first and relative to the layer: y 25 on a layer whose top is 20
  // becomes row 5.
  if (!wand_region(planes.data(), n, y - layer->bounds.top, x - layer->bounds.left, 0, std::clamp(tolerance, 0, 255),
                   contiguous, anti_alias, rect, mask, error))
    return false;
  if (!finish_region(doc, layer->bounds, rect, mask, error)) return false;
  // The outputs are set only after the last check, so a failed call leaves the caller's values as
  // they were.
  out_rect = rect;
  out_mask = std::move(mask);
  return true;
}

bool bucket_fill_at(DivuzDocument& doc, History& history, std::uint64_t layer_id, int x, int y, int tolerance,
                    bool contiguous, bool anti_alias, const std::uint8_t* color, std::uint8_t opacity,
                    std::uint8_t mode, std::string* error, const Pattern* pattern) {
  PixelLayer* layer = pixel_layer_for_edit(doc, layer_id, error, true);
  if (layer == nullptr) return false;
  if (color == nullptr && pattern == nullptr) return refuse(error, "Paint Bucket: no colour");
  if (!layer_ops::require_no_open_step(history, error)) return false;
  IRect rect;
  Plane8 mask;
  if (!bucket_region(doc, layer_id, x, y, tolerance, contiguous, anti_alias, rect, mask, error)) return false;

  const std::size_t n = layer->planes.size();
  // One byte per plane, with planes past the fourth repeating color[3]: on a five-plane layer,
  // planes 3 and 4 get the same byte. With a pattern alone the bytes stay zero and are not used.
  std::vector<std::uint8_t> bytes(std::max<std::size_t>(n, 4), 0);
  if (color != nullptr)
    for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = color[std::min<std::size_t>(k, 3)];
  // The scratch pattern lives as long as tile does, so a tile that points into it stays valid
  // through the paint call.
  Pattern scratch;
  const Pattern* tile = nullptr;
  if (pattern != nullptr) {
    if (pattern->planes.empty() || pattern->rows < 1 || pattern->cols < 1)
      return refuse(error, "Paint Bucket: the pattern is empty");
    if (!fill_path_forward(doc, *pattern, static_cast<std::int32_t>(n), scratch, tile, error)) return false;
  }

  // The step opens only after the region and the pattern are ready, so the refusals above have
  // nothing to undo.
  PixelTx tx(history, doc, "Paint Bucket", error);
  if (!tx.is_open()) return false;
  IRect painted;
  if (tile != nullptr) {
    PaintSource source;
    source.pattern = tile;
    painted = paint_mask_impl(doc, tx, *layer, rect, &mask, source, opacity, mode, false);
  } else if (paints_deep(doc, *layer)) {
    std::vector<std::uint16_t> deep(bytes.size());
    // Multiplying by 257 spreads 0..255 evenly over 0..65535: 255 becomes 65535 and 128 becomes
    // 32896.
    for (std::size_t k = 0; k < bytes.size(); ++k) deep[k] = static_cast<std::uint16_t>(bytes[k] * 257);
    PaintSource16 source;
    source.color = deep.data();
    painted = paint_mask_impl16(doc, tx, *layer, rect, &mask, source, opacity, mode);
  } else {
    PaintSource source;
    source.color = bytes.data();
    painted = paint_mask_impl(doc, tx, *layer, rect, &mask, source, opacity, mode, false);
  }
  // The paint routines report a refusal as an empty rectangle, not through error, so the message
  // is set here.
  if (painted.empty()) {
    tx.rollback();
    return refuse(error, "Paint Bucket: nothing written");
  }
  tx.commit();
  return true;
}

bool bucket_fill(DivuzDocument& doc, History& history, std::uint64_t layer_id, EditTarget target, const Plane8* plane,
                 const IRect* plane_rect, int x, int y, ChannelBucketOptions options, std::string* error) {
  if (plane == nullptr || !plane->has_data() || plane_rect == nullptr || plane_rect->empty())
    return refuse(error, "Paint Bucket: the target has no plane");
  if (!layer_ops::require_no_open_step(history, error)) return false;
  PixelTx tx(history, doc, "Paint Bucket", error);
  if (!tx.is_open()) return false;
  IRect frame = *plane_rect;
  // Growth happens inside the step, so each failure from here on must roll back to take it out
  // again. The later checks use frame, not the caller's rectangle.
  if (!grow_target_and_resolve(doc, tx, layer_id, target, plane, frame)) {
    tx.rollback();
    return refuse(error, "Paint Bucket: the target could not be grown to the canvas");
  }
  // Tested after the growth, so a point beyond the old plane but inside the grown one is accepted.
  if (!inside(frame, x, y)) {
    tx.rollback();
    return refuse(error, "Paint Bucket: the point is outside the target channel");
  }
  if (!doc.selection.bounds.empty() && doc.selection_value_at(y, x) == 0) {
    tx.rollback();
    return refuse(error, "Paint Bucket: the point is outside the selection");
  }
  const Plane8* planes[1] = {plane};
  IRect rect;
  Plane8 mask;
  if (!wand_region(planes, 1, y - frame.top, x - frame.left, 0, std::clamp(options.tolerance, 0, 255),
                   options.contiguous, options.anti_alias, rect, mask, error) ||
      !finish_region(doc, frame, rect, mask, error)) {
    tx.rollback();
    return false;
  }
  tx.touch_plane_rect(layer_id, target, rect);
  // The plane may have been replaced by the touch's capture; resolve it afresh.
  const EditPlane live = resolve_edit_target(doc, layer_id, target);
  Plane8* out = live.plane != nullptr ? live.plane : const_cast<Plane8*>(plane);
  const IRect out_frame = live.plane != nullptr ? live.frame : frame;
  // Widened to 32 bits for the blend below, whose largest sum, 65025 * 255 + 32512, fits easily.
  const std::uint32_t v = options.value;
  const std::uint32_t o = options.opacity;
  bool wrote = false;
  for (std::int32_t r = rect.top; r < rect.bottom; ++r) {
    const std::uint8_t* m = mask.row(r - rect.top);
    std::uint8_t* d = out->row(r - out_frame.top) + (rect.left - out_frame.left);
    for (std::int32_t c = 0; c < rect.width(); ++c) {
      const std::uint32_t weight = m[c] * o;
      if (weight == 0) continue;
      // The weight runs to 65025 (255 * 255), so coverage and opacity are applied with a single
      // rounding. With d 100, v 200, coverage 128 and opacity 255 the weight is 32640 and the
      // result 150.
      d[c] = static_cast<std::uint8_t>(((65025u - weight) * d[c] + v * weight + 32512u) / 65025u);
      // Counts any pixel with weight, even if its byte keeps the same value; refilling with the
      // present value still commits a step.
      wrote = true;
    }
  }
  // Reached for instance at opacity 0, where each weight is zero; the rollback also takes back a
  // growth of the plane.
  if (!wrote) {
    tx.rollback();
    return refuse(error, "Paint Bucket: nothing written");
  }
  tx.mark_dirty(layer_id, rect);
  tx.commit();
  return true;
}

}  // namespace photodoc
