/*
 * Runs one filter on a single plane and writes the result back through the selection as one
 * undoable step. The checks come first, then a transaction is opened and given the rectangle to
 * record, then a kernel fills a scratch plane the size of the working area. Only after the kernel
 * succeeds is the scratch blended into the target through the coverage. The work takes a 16-bit
 * road when a matching twin and kernel exist, and otherwise the 8-bit one. An error return after
 * the transaction opens leaves it uncommitted.
 */
#include "raster-engine/filters/apply_to_plane.h"

#include "raster-engine/adjustments/edit_scope.h"
#include "raster-engine/compositor/rect_intersect.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/filters/driver_rules.h"
#include "raster-engine/filters/filter_margins.h"
#include "raster-engine/filters/filter_planes.h"
#include "raster-engine/filters/kernel_request.h"
#include "raster-engine/filters/optical_blur_handlers.h"
#include "raster-engine/history/pixel_tx.h"

namespace photodoc::filters {

bool apply_to_plane(DivuzDocument& doc, History& history, std::uint64_t layer_id, EditTarget ref, Plane8& plane,
                    const IRect& plane_bounds, const std::string& filter_id, const FilterArgs& args,
                    std::string* error) {
  const FilterSpec* spec = find_filter(filter_id);
  if (spec == nullptr) return refuse(error, "unknown filter id \"" + filter_id + "\"");
  if (!plane.has_data() || plane_bounds.empty()) return refuse(error, "the target channel plane is empty");
  if (!pixel_ops::history_is_free(history, error)) return false;
  KernelRequest request;
  make_request(*spec, args, request);
  // Answered before the transaction is opened, which is why a zero shift leaves no History step.
  if (spec->id == "offset" && request.horizontal_shift == 0 && request.vertical_shift == 0) return true;
  const ChannelMask mask = channel_mask(doc, args);
  IRect working = plane_bounds;
  if (!doc.selection.bounds.empty()) {
    working = intersect(plane_bounds, doc.selection.bounds);
    if (working.empty()) return refuse(error, "the selection does not touch that channel");
  }
  const std::int32_t halo = filter_halo(*spec, args);
  // The halo widens the working area on all four sides and the plane cuts it back: rows 10..20
  // with a halo of 3 in a plane of rows 0..21 give 7..21.
  const IRect snapshot =
      intersect({working.top - halo, working.left - halo, working.bottom + halo, working.right + halo}, plane_bounds);

  PixelTx tx(history, doc, spec->label, error);
  if (!tx.is_open()) return false;
  tx.touch_plane_rect(layer_id, ref, snapshot);

  Coverage coverage;
  if (!coverage.build(doc, mask, working, true)) return refuse(error, "could not allocate the depth-map coverage plane");
  const IRect rect = relative_to(working, plane_bounds);
  const std::int32_t h = working.height(), w = working.width();
  const EditPlane16 twin = resolve_edit_target16(doc, layer_id, ref);
  // The twin must match in rows, columns and frame, because rect is worked out once from
  // plane_bounds and indexes both planes.
  const bool deep = doc.depth == 16 && twin.plane != nullptr && twin.plane->rows == plane.rows &&
                    twin.plane->cols == plane.cols && twin.frame == plane_bounds && has_kernel16(request);
  if (deep) {
    Plane16 scratch = result_plane16(h, w);
    if (!scratch.has_data()) return refuse(error, "could not allocate the 16-bit filter scratch plane");
    std::string message;
    if (!run_plane16(request, fast::to_view(*twin.plane), fast::to_view(scratch), rect, 0, &message))
      return refuse(error, spec->label + ": " + message);
    if (inverts_colour_result(spec->id)) invert_plane16(scratch);
    blend_into(fast::to_view(*twin.plane), rect, fast::to_view(scratch), coverage);
    // Only 16-bit samples were written, so the 8-bit proxy is brought up to date from them over
    // the same area.
    twin.layer->proxy_from_deep(relative_to(working, twin.frame));
    tx.deep_written = true;
  } else {
    Plane8 scratch = result_plane8(h, w);
    if (!scratch.has_data()) return refuse(error, "could not allocate the filter scratch plane");
    if (spec->id == "remove_object" && !doc.selection.bounds.empty() &&
        prepare_remove_object_mask(request, doc.selection, working)) {
      request.document_mode = doc.mode;
      request.channel_index = 0;
      request.colour_plane_count = 1;
      // The hook answers for index 0 alone and lends a view of the target without copying it; the
      // captured reference holds because run_plane is called before this function returns.
      request.joint_hook = [&plane](int index, Plane8&, fast::View8& view) {
        if (index != 0) return false;
        view = fast::to_view(plane);
        return true;
      };
    }
    if (spec->id == "lens_blur") {
      const fast::LensBlurOptions o = lens_blur_args(*spec, args);
      if (o.depth_source == 2 || o.depth_source == 3) {
        const Layer* owner = doc.layers.find(layer_id);
        const LayerMask* layer_mask = owner != nullptr && owner->is_pixel() && owner->mask ? &*owner->mask : nullptr;
        // The options are captured by value because o goes out of scope before run_plane can call
        // the provider.
        request.depth.provider = [&doc, layer_mask, o, plane_bounds](Plane8& out) {
          return document_depth(doc, layer_mask, o.depth_source, o.depth_channel, plane_bounds, out);
        };
      }
    }
    std::string message;
    const int code = run_plane(request, fast::to_view(plane), fast::to_view(scratch), rect, 0, &message);
    if (code != 0) return refuse(error, spec->label + ": " + kernel_failure(message, code));
    if (inverts_colour_result(spec->id)) invert_rows(fast::to_view(scratch), h, w);
    blend_into(fast::to_view(plane), rect, fast::to_view(scratch), coverage);
  }
  tx.mark_dirty(layer_id, working);
  tx.commit();
  return true;
}

}  // namespace photodoc::filters
