/*
 * Turns a line with optional arrowheads into a coverage mask and paints it in one colour.
 * line_mask does the geometry and can be used alone, since it touches no document; line_tool
 * narrows the target to the layer and selection, asks for the mask, weakens it by the selection
 * and paints inside one step. The mask is complete before the step opens, so failures up to then
 * need no rollback.
 */
#include "raster-engine/edits/line_tool.h"

#include <algorithm>
#include <vector>

#include "raster-engine/compositor/rect_intersect.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/edits/copy_and_cut.h"
#include "raster-engine/edits/paint_mask.h"
#include "raster-engine/edits/paint_mask16.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/layers/layer_routines.h"
#include "raster-engine/kernels/line_shape.h"

namespace photodoc {

// The mask's first byte belongs to the top left of `out_rect`, not of the canvas or target. Both
// outputs are optional and are written only on success.
bool line_mask(int x0, int y0, int x1, int y1, int width, bool arrow_start, bool arrow_end, const ArrowSpec* arrows,
               bool anti_alias, const IRect* target, IRect* out_rect, Plane8* out_mask, std::string* error) {
  LineSpec spec;
  spec.x0 = x0;
  spec.y0 = y0;
  spec.x1 = x1;
  spec.y1 = y1;
  // Sizes out of range are pulled in rather than refused: a width of 0 draws as 1, and 150 as 99.
  spec.weight = std::clamp(width, 1, 99);
  spec.arrow_at_start = arrow_start ? 1 : 0;
  spec.arrow_at_end = arrow_end ? 1 : 0;
  // Without a spec the defaults (length 7, width 5, concavity 0) apply, which already lie within
  // the limits below.
  const ArrowSpec given = arrows != nullptr ? *arrows : ArrowSpec{};
  spec.arrow_width = std::clamp(given.width, 5, 99);
  spec.arrow_length = std::clamp(given.length, 7, 99);
  spec.concavity = std::clamp(given.concavity, 0, 50);
  const LineShape shape = line_shape(spec);
  const IRect rect = target != nullptr ? intersect(shape.bounds, *target) : shape.bounds;
  if (rect.empty()) return refuse(error, "Line: the line does not touch the target");
  Plane8 mask = Plane8::allocate(rect.height(), rect.width(), 0);
  if (!mask.has_data()) return refuse(error, "Line: mask allocation failed");
  rasterize_line_shape(shape, rect, mask.data, mask.stride);
  // Hard edges come from thresholding the finished coverage, so both variants start from the same
  // shape.
  if (!anti_alias) threshold_coverage(mask.data, mask.rows, mask.cols, mask.stride);
  if (out_rect != nullptr) *out_rect = rect;
  if (out_mask != nullptr) *out_mask = std::move(mask);
  return true;
}

bool line_tool(DivuzDocument& doc, History& history, std::uint64_t layer_id, int x0, int y0, int x1, int y1, int width,
               bool arrow_start, bool arrow_end, const ArrowSpec* arrows, const std::uint8_t* color,
               std::uint8_t opacity, bool anti_alias, std::string* error) {
  PixelLayer* layer = pixel_layer_for_edit(doc, layer_id, error, true);
  if (layer == nullptr) return false;
  if (color == nullptr) return refuse(error, "Line: no colour");
  if (!layer_ops::require_no_open_step(history, error)) return false;
  IRect target = layer->bounds;
  // An empty selection means no restriction here, unlike in the commands that lift or clear
  // selected pixels.
  if (!doc.selection.bounds.empty()) target = intersect(target, doc.selection.bounds);
  if (target.empty()) return refuse(error, "Line: the selection does not touch '" + layer->name + "'");
  IRect rect;
  Plane8 mask;
  if (!line_mask(x0, y0, x1, y1, width, arrow_start, arrow_end, arrows, anti_alias, &target, &rect, &mask, error))
    return false;
  // The target took in only the selection's bounding rectangle; this step brings in its shape and
  // soft edges.
  if (!mask_by_selection(doc, rect, mask, error)) return false;
  // Planes past the fourth repeat byte 3, so five planes take bytes 0, 1, 2, 3, 3. The paint
  // source points into this vector, which must therefore outlive the paint call.
  std::vector<std::uint8_t> bytes(std::max<std::size_t>(layer->planes.size(), 4));
  for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = color[std::min<std::size_t>(k, 3)];
  PixelTx tx(history, doc, "Line Tool", error);
  if (!tx.is_open()) return false;
  PaintSource source;
  source.color = bytes.data();
  // An empty painted rectangle counts as failure, so no step without effect is committed.
  if (paint_mask_impl(doc, tx, *layer, rect, &mask, source, opacity, kPaintNormal, false).empty()) {
    tx.rollback();
    return refuse(error, "Line: nothing written");
  }
  tx.commit();
  return true;
}

}  // namespace photodoc
