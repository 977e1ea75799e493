/*
 * Recolours pixels of a layer from other pixels of the same layer, as directed by a map a kernel
 * computes from the alpha plane, and leaves the alpha itself as it is. The layer, its alpha, the
 * width and the history are checked first, and the map covers just the part of the layer inside
 * the canvas. The step opens only once the map exists, so a refusal before that has nothing to
 * undo. One map then serves the 8-bit planes and, in a 16-bit document with consistent deep
 * planes, those too.
 */
#include "raster-engine/edits/defringe.h"

#include <vector>

#include "platform/worker_pool.h"
#include "raster-engine/compositor/rect_intersect.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/edits/copy_and_cut.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/kernels/mask_kernels.h"
#include "raster-engine/layers/layer_routines.h"

namespace photodoc {

namespace {

// Copies mapped pixels inside `work` (plane coordinates at `origin`); core
// pixels are only read, so the rows can go in any order.
template <typename Plane>
void copy_from_core(Plane& plane, const IRect& work, std::int32_t origin_top, std::int32_t origin_left,
                    const std::vector<std::int32_t>& map) {
  const std::int32_t w = work.width();
  platform::parallel_for(0, work.height(), [&](int first, int last) {
    for (std::int32_t r = first; r < last; ++r) {
      auto* dst = plane.row(work.top - origin_top + r) + (work.left - origin_left);
      const std::int32_t* m = map.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(w);
      for (std::int32_t c = 0; c < w; ++c) {
        // An entry is row times w plus column, counted inside `work`: with w 10, entry 37 names
        // row 3, column 7. A negative entry leaves the pixel as it is.
        if (m[c] < 0) continue;
        dst[c] = plane.row(work.top - origin_top + m[c] / w)[work.left - origin_left + m[c] % w];
      }
    }
  }, 32);
}

}  // namespace

bool defringe(DivuzDocument& document, History& history, std::uint64_t layer_id, std::int32_t width,
              std::string* err) {
  PixelLayer* layer = pixel_layer_for_edit(document, layer_id, err, true);
  if (layer == nullptr) return false;
  if (!layer->alpha || !layer->alpha->has_data()) return refuse(err, "Defringe needs a layer with transparency");
  if (width <= 0 || width > 64) return refuse(err, "Defringe: width must be 1 \u2026 64");
  if (!layer_ops::require_no_open_step(history, err)) return false;
  const IRect work = intersect(layer->bounds, {0, 0, document.height, document.width});
  if (work.empty()) return refuse(err, "Defringe: '" + layer->name + "' lies outside the canvas");
  const IRect& b = layer->bounds;
  const Plane8& alpha = *layer->alpha;
  std::vector<std::int32_t> map;
  std::string message;
  // Starts at the corner of `work`, not of the layer, so that map entries share the origin
  // copy_from_core counts from.
  const std::uint8_t* first = alpha.row(work.top - b.top) + (work.left - b.left);
  if (!fast::defringe_map(first, work.width(), work.height(), alpha.stride, width, map, &message)) {
    if (!message.empty()) return refuse(err, "Defringe: " + message);
    return refuse(err, "Defringe: '" + layer->name + "' has no opaque core wider than the width");
  }
  const bool deep = document.depth == 16 && layer->has_deep_planes() && layer->deep_planes_consistent();
  PixelTx tx(history, document, "Defringe", err);
  if (!tx.is_open()) return false;
  // Has to come before the first write, while the old pixels are still there to be kept for undo.
  tx.touch_layer(layer->id, work);
  for (Plane8& plane : layer->planes) copy_from_core(plane, work, b.top, b.left, map);
  if (deep) {
    for (Plane16& plane : layer->deep_planes) copy_from_core(plane, work, b.top, b.left, map);
    tx.deep_written = true;
  }
  tx.mark_dirty(layer->id, work);
  tx.commit();
  return true;
}

}  // namespace photodoc
