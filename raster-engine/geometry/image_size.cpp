/*
 * Changes a document's pixel size, its resolution, or both as one history step. resample checks
 * the request and picks a path: image_size_mutation resamples planes in place, while
 * image_size_from reads the planes a history change has already taken out and writes new ones into
 * the document. Both paths keep one order: smart placements, layers and masks, alpha channels,
 * selection, remembered selection, and finish_size last, because the earlier steps still need the
 * old canvas size and resolution. A failure part way returns false with what was already resized
 * left as it is, so undoing that falls to whoever runs the mutation. Interpolation is settled by
 * sampling_kinds_for, separately for rows and columns.
 */
#include "raster-engine/geometry/image_size.h"

#include <cmath>
#include <utility>
#include <vector>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/document/twin_conversion.h"
#include "raster-engine/geometry/document_meta_change.h"
#include "raster-engine/geometry/plane_resample.h"
#include "raster-engine/geometry/smart_placements.h"
#include "raster-engine/history/document_geometry_change.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/history/raster_history.h"

namespace photodoc::geometry_ops {

namespace {

// The old size is copied into the closure, so the mapper keeps scaling from the old canvas even
// after finish_size has overwritten the document's width and height. It has to be made before that
// happens.
RectMapper size_mapper(const DivuzDocument& document, std::int32_t rows, std::int32_t cols) {
  const std::int32_t old_rows = document.height;
  const std::int32_t old_cols = document.width;
  return [=](const IRect& r) { return map_rect_scaled(r, old_rows, old_cols, rows, cols); };
}

// Has to run while the document still holds its old width, height and resolution, since the three
// factors are computed from them. Going from 1200 to 600 columns gives sx = 0.5.
bool scale_placements(DivuzDocument& document, const RectMapper& mapper, std::int32_t rows, std::int32_t cols,
                      double dpi, ExtraChanges& extra, std::string& message) {
  // Old resolution over new: 72 to 144 gives 0.5. A dpi of 0 means the resolution stays, hence a
  // ratio of 1.
  const double ratio = dpi > 0 ? document.dpi / dpi : 1.0;
  const double sx = static_cast<double>(cols) / document.width;
  const double sy = static_cast<double>(rows) / document.height;
  return scale_smart_placements(document, mapper, extra, &message, sx, sy, 0, 0, ratio);
}

// Each pixel layer at its mapped bounds (a background fills the new canvas),
// once `resample(layer, bounds)` has made its planes; then each layer mask
// likewise with `resample_mask(layer, mask, bounds)`. False with the
// sentence when one would be too wide or a resample failed.
template <class ResampleLayer, class ResampleMask>
bool size_layers_and_masks(DivuzDocument& document, const RectMapper& mapper, std::int32_t rows, std::int32_t cols,
                           std::string& message, const ResampleLayer& resample, const ResampleMask& resample_mask) {
  // The new bounds are stored only after the callback succeeds, so the callback still sees the old
  // ones in layer.bounds. When a later layer fails, the earlier ones already carry their new
  // planes and bounds.
  for (PixelLayer* layer : pixel_layers_of(document)) {
    const IRect bounds = layer->background ? IRect{0, 0, rows, cols} : mapper(layer->bounds);
    // The canvas limit does not cover this, because a layer may be wider than the canvas: 4000 px
    // on a canvas 1000 px wide, enlarged to 10000, would come to 40000.
    if (bounds.width() > kMaxDocumentWidth) return refuse(&message, "a layer would exceed 30720 px");
    if (!resample(*layer, bounds)) return false;
    layer->bounds = bounds;
  }
  // Masks get a pass of their own because this walk also reaches layers that are not pixel layers
  // but still have a mask. Mask bounds go through the mapper even on a background layer.
  for (Layer* layer : document.layers.flatten_order()) {
    if (!layer->mask) continue;
    LayerMask& mask = *layer->mask;
    const IRect bounds = mapper(mask.bounds);
    if (bounds.width() > kMaxDocumentWidth) return refuse(&message, "a mask would exceed 30720 px");
    if (!resample_mask(*layer, mask, bounds)) return false;
    mask.bounds = bounds;
  }
  return true;
}

// Guides, the canvas and the resolution, once every plane has its new size.
void finish_size(DivuzDocument& document, std::int32_t rows, std::int32_t cols, double dpi) {
  const std::int32_t old_rows = document.height;
  const std::int32_t old_cols = document.width;
  // Uses the old canvas size, so it has to come before the two assignments below. A vertical guide
  // at 300 on a canvas going from 1200 to 600 columns lands at 300 * 600 / 1200 = 150.
  for (Guide& guide : document.guides) guide.pos = guide.vertical ? guide.pos * cols / old_cols : guide.pos * rows / old_rows;
  document.height = rows;
  document.width = cols;
  if (dpi > 0) document.dpi = dpi;
}

// The document's selection resampled in place to where `mapper` puts it.
bool size_selection(DivuzDocument& document, const RectMapper& mapper, Interp interp, std::string& message) {
  Selection& selection = document.selection;
  // An empty selection is left as it is and counts as success. One without mask data only gets new
  // bounds, and bounds change only once the mask has been resampled, so a failure leaves them old.
  if (selection.bounds.empty()) return true;
  const IRect bounds = mapper(selection.bounds);
  if (selection.mask && selection.mask->has_data() &&
      !resample_plane8_by_mode(*selection.mask, bounds.height(), bounds.width(), document.mode, interp, &message)) {
    return false;
  }
  selection.bounds = bounds;
  return true;
}

// The selection remembered for Reselect sized as the live one is.
bool follow_remembered_of(DivuzDocument& document, const RectMapper& mapper, Interp interp, ExtraChanges& extra,
                          std::string& message) {
  // The callback works on document.selection, so it sizes whatever selection is there at the
  // moment it is called.
  const auto size = [&] { return size_selection(document, mapper, interp, message); };
  return follow_remembered_selection(document, extra, size);
}

// The in-place path: each plane is both source and result. It opens no history step itself, so the
// caller must be able to restore the document when it returns false.
bool image_size_mutation(DivuzDocument& document, std::int32_t rows, std::int32_t cols, Interp interp, double dpi,
                         ExtraChanges& extra, std::string& message) {
  const RectMapper mapper = size_mapper(document, rows, cols);
  if (!scale_placements(document, mapper, rows, cols, dpi, extra, message)) return false;

  const bool sized = size_layers_and_masks(
      document, mapper, rows, cols, message,
      [&](PixelLayer& layer, const IRect& bounds) {
        // A layer without planes or with empty bounds has nothing to resample. Returning true
        // still lets the caller store the mapped bounds.
        return layer.planes.empty() || layer.bounds.empty() ||
               resample_layer_planes(layer, bounds.height(), bounds.width(), document.mode, interp, &message);
      },
      [&](Layer&, LayerMask& mask, const IRect& bounds) {
        if (!mask.plane.has_data()) return true;
        // Kinds come from the mask's own plane size, not the canvas, so under automatic sampling a
        // mask may get other kinds than its layer.
        const SamplingKinds kinds =
            sampling_kinds_for(document.mode, interp, mask.plane.rows, mask.plane.cols, bounds.height(), bounds.width());
        return resample_plane8(mask.plane, bounds.height(), bounds.width(), kinds, &message);
      });
  if (!sized) return false;
  // Channels go straight to the canvas size rather than through the mapper, since they have no
  // bounds of their own here.
  for (AlphaChannel& channel : document.alpha_channels) {
    if (!channel.plane.has_data()) continue;
    const SamplingKinds kinds =
        sampling_kinds_for(document.mode, interp, channel.plane.rows, channel.plane.cols, rows, cols);
    if (!resample_plane8(channel.plane, rows, cols, kinds, &message)) return false;
  }
  if (!size_selection(document, mapper, interp, message)) return false;
  if (!follow_remembered_of(document, mapper, interp, extra, message)) return false;
  finish_size(document, rows, cols, dpi);
  return true;
}

// The layer's planes made anew at rows x cols from those `before` took from
// it: from the twins where the proxies stood for them (their proxies left
// empty for narrow_twins_of, the layer's id added to `later`), else from
// the 8-bit planes; as resample_layer_planes makes them in place.
bool resample_taken_layer(const LayerPlaneCopies& before, PixelLayer& layer, std::int32_t rows, std::int32_t cols,
                          Mode mode, Interp interp, std::string* error, std::vector<std::uint64_t>& later) {
  // Both branches read front() of the copies, so a taken layer must have at least one plane in the
  // list its branch uses. The kinds found from that first plane serve the layer's other planes and
  // its alpha too, which keeps colour and transparency sampled alike.
  if (before.proxies_derived) {
    const std::size_t count = before.deep_planes.size();
    const Plane16& first = before.deep_planes.front();
    const SamplingKinds kinds = sampling_kinds_for(mode, interp, first.rows, first.cols, rows, cols);
    layer.deep_planes.resize(count);
    // Makes one 8-bit slot per twin without computing pixels; narrow_twins_of fills them later
    // from the ids in the list.
    layer.planes.resize(count);
    for (std::size_t i = 0; i < count; ++i)
      if (!resample_plane16_from(before.deep_planes[i], layer.deep_planes[i], rows, cols, kinds, error)) return false;
    if (before.deep_alpha) {
      layer.deep_alpha.emplace();
      layer.alpha.emplace();
      if (!resample_plane16_from(*before.deep_alpha, *layer.deep_alpha, rows, cols, kinds, error)) return false;
    }
    // Reached only when the planes and the alpha have all succeeded, so a layer that failed half
    // way is never listed for narrowing.
    later.push_back(layer.id);
    return true;
  }
  const Plane8& first = before.planes.front();
  const SamplingKinds kinds = sampling_kinds_for(mode, interp, first.rows, first.cols, rows, cols);
  layer.planes.resize(before.planes.size());
  for (std::size_t i = 0; i < before.planes.size(); ++i)
    if (!resample_plane8_from(before.planes[i], layer.planes[i], rows, cols, kinds, error)) return false;
  if (before.alpha) {
    layer.alpha.emplace();
    if (!resample_plane8_from(*before.alpha, *layer.alpha, rows, cols, kinds, error)) return false;
  }
  return true;
}

// image_size_mutation on a document whose planes `before` took; layers
// whose proxies are left for later are listed in `later`.
bool image_size_from(const DocumentGeometryChange& before, DivuzDocument& document, std::int32_t rows,
                     std::int32_t cols, Interp interp, double dpi, ExtraChanges& extra, std::string& message,
                     std::vector<std::uint64_t>& later) {
  // Like image_size_mutation, but the sources are the copies held by the history change and the
  // results go into the live document. The copies stay unmodified, so they can still serve as the
  // state before the step.
  const RectMapper mapper = size_mapper(document, rows, cols);
  if (!scale_placements(document, mapper, rows, cols, dpi, extra, message)) return false;

  const bool sized = size_layers_and_masks(
      document, mapper, rows, cols, message,
      [&](PixelLayer& layer, const IRect& bounds) {
        // A layer with no snapshot, or whose planes were not taken, keeps its planes and only gets
        // its mapped bounds.
        const LayerGeometrySnapshot* was = before.layer_snapshot(layer.id);
        return was == nullptr || !was->taken ||
               resample_taken_layer(was->copies, layer, bounds.height(), bounds.width(), document.mode, interp,
                                    &message, later);
      },
      [&](Layer& layer, LayerMask& mask, const IRect& bounds) {
        const LayerGeometrySnapshot* was = before.layer_snapshot(layer.id);
        // The size and pixels come from the snapshot, not from the live mask, whose plane is only
        // the destination here.
        if (was == nullptr || !was->mask_plane.has_data()) return true;
        const Plane8& source = was->mask_plane;
        const SamplingKinds kinds =
            sampling_kinds_for(document.mode, interp, source.rows, source.cols, bounds.height(), bounds.width());
        return resample_plane8_from(source, mask.plane, bounds.height(), bounds.width(), kinds, &message);
      });
  if (!sized) return false;
  // Channels are paired with their copies by index, so their order must not change between the
  // taking and this loop.
  for (std::size_t i = 0; i < document.alpha_channels.size() && i < before.channels.size(); ++i) {
    const Plane8& source = before.channels[i];
    if (!source.has_data()) continue;
    const SamplingKinds kinds = sampling_kinds_for(document.mode, interp, source.rows, source.cols, rows, cols);
    if (!resample_plane8_from(source, document.alpha_channels[i].plane, rows, cols, kinds, &message)) return false;
  }
  Selection& selection = document.selection;
  if (!selection.bounds.empty()) {
    const IRect bounds = mapper(selection.bounds);
    // size_selection cannot be used here, because it resamples the live mask in place and the
    // pixels are now in the copy. The live selection must still have its mask object, as the
    // result is written into it.
    if (before.selection_mask && before.selection_mask->has_data()) {
      const Plane8& source = *before.selection_mask;
      const SamplingKinds kinds =
          sampling_kinds_for(document.mode, interp, source.rows, source.cols, bounds.height(), bounds.width());
      if (!resample_plane8_from(source, *selection.mask, bounds.height(), bounds.width(), kinds, &message))
        return false;
    }
    selection.bounds = bounds;
  }
  // The remembered selection still goes through the in-place route, even on this path.
  if (!follow_remembered_of(document, mapper, interp, extra, message)) return false;
  finish_size(document, rows, cols, dpi);
  return true;
}

}  // namespace

SamplingKinds sampling_kinds_for(Mode mode, Interp interp, std::int32_t src_rows, std::int32_t src_cols,
                                 std::int32_t dst_rows, std::int32_t dst_cols) {
  // Interpolation would produce in-between values, and in an indexed image an average of two
  // palette indexes points at an unrelated colour. This test therefore overrides whatever the user
  // chose.
  if (mode == Mode::Bitmap || mode == Mode::Indexed) return {fast::kNearest, fast::kNearest};
  switch (static_cast<std::uint8_t>(interp)) {
    case 0: return {fast::kNearest, fast::kNearest};
    case 1: return {fast::kBilinear, fast::kBilinear};
    case 2: return {fast::kBicubic, fast::kBicubic};
    case 4: return {fast::kLanczos3, fast::kLanczos3};
    // Any value other than 0, 1, 2 and 4 ends here, and each axis is judged alone. Shrinking 1000
    // x 1000 to 400 rows by 900 columns uses Area down the rows and Lanczos3 across the columns.
    default: return {fast::auto_resample_kind(src_rows, dst_rows), fast::auto_resample_kind(src_cols, dst_cols)};
  }
}

bool resample_plane8_for(const DivuzDocument& document, Plane8& plane, std::int32_t rows, std::int32_t cols,
                         std::string* error, Interp interp) {
  return resample_plane8_by_mode(plane, rows, cols, document.mode, interp, error);
}

bool resample_plane8_by_mode(Plane8& plane, std::int32_t rows, std::int32_t cols, Mode mode, Interp interp,
                             std::string* error) {
  // A plane without data, or already at the target size, is success and stays untouched, which
  // avoids softening it with a needless pass.
  if (!plane.has_data() || (plane.rows == rows && plane.cols == cols)) return true;
  return resample_plane8(plane, rows, cols, sampling_kinds_for(mode, interp, plane.rows, plane.cols, rows, cols),
                         error);
}

bool resample_layer_planes(PixelLayer& layer, std::int32_t rows, std::int32_t cols, Mode mode, Interp interp,
                           std::string* error) {
  if (layer.planes.empty()) return true;
  const Plane8& first = layer.planes.front();
  // The early exit below needs the alpha at the target size too; comparing only the first colour
  // plane could leave an alpha of another size behind.
  const bool alpha_sized = !layer.alpha || !layer.alpha->has_data() ||
                           (layer.alpha->rows == rows && layer.alpha->cols == cols);
  if (first.rows == rows && first.cols == cols && alpha_sized) return true;
  // Asked before any plane changes, because the answer concerns the old pixels. The end of the
  // function uses it to refresh only a cache that was valid to begin with.
  const bool cache_usable = layer.plane_cache_valid();
  const SamplingKinds kinds = sampling_kinds_for(mode, interp, first.rows, first.cols, rows, cols);
  // With consistent twins the 16-bit data is the source, and each 8-bit proxy is derived again
  // from the resampled twin. Resampling the two separately would round differently and let them
  // drift apart.
  if (layer.deep_planes_consistent()) {
    for (std::size_t i = 0; i < layer.planes.size(); ++i) {
      if (!resample_plane16(layer.deep_planes[i], rows, cols, kinds, error)) return false;
      if (!proxy_from_twin(layer.deep_planes[i], layer.planes[i])) return refuse(error, "resample: allocation failed");
    }
    if (layer.alpha && layer.deep_alpha && layer.deep_alpha->has_data()) {
      if (!resample_plane16(*layer.deep_alpha, rows, cols, kinds, error)) return false;
      if (!proxy_from_twin(*layer.deep_alpha, *layer.alpha)) return refuse(error, "resample: allocation failed");
    } else if (layer.alpha && !resample_plane8(*layer.alpha, rows, cols, kinds, error)) {
      return false;
    }
  } else {
    for (Plane8& plane : layer.planes) {
      if (!resample_plane8(plane, rows, cols, kinds, error)) return false;
    }
    if (layer.alpha && !resample_plane8(*layer.alpha, rows, cols, kinds, error)) return false;
  }
  if (cache_usable && layer.deep_planes_consistent()) layer.refresh_plane_cache();
  return true;
}

bool resample(DivuzDocument& document, History& history, std::int64_t rows, std::int64_t cols, Interp interp,
              std::string* error, double dpi, const StepFollower& follow) {
  // Must come before the casts to 32 bits further down, which rely on rows and cols being within
  // the canvas limits. The canvas test after it also protects the divisions for sx and sy.
  if (!check_canvas_limits(rows, cols, error)) return false;
  if (document.height < 1 || document.width < 1) return refuse(error, "document has no canvas");
  // A resolution that is no number is no new resolution.
  if (!std::isfinite(dpi)) dpi = 0;
  // A dpi of 0 or below counts as no request, so the same size with dpi 0 is refused, while the
  // same size with a different positive dpi goes on.
  if (rows == document.height && cols == document.width && (!(dpi > 0) || dpi == document.dpi)) {
    return refuse(error, "nothing to change");
  }
  // The lambdas below capture this and the list of ids by reference, so they must not be kept
  // beyond this call.
  ExtraChanges extra;
  const auto new_rows = static_cast<std::int32_t>(rows);
  const auto new_cols = static_cast<std::int32_t>(cols);
  // Taken from the old canvas before any mutation runs, so that followers of the step get the same
  // scale as the layers.
  const double sx = static_cast<double>(new_cols) / document.width;
  const double sy = static_cast<double>(new_rows) / document.height;
  const FollowStep following = follow ? FollowStep{follow, svgscene::Mat3::scale(sx, sy)} : FollowStep{};
  // Serves two ends: it is the whole mutation when only the resolution changes, and it is also
  // handed to the taking step beside the version that reads from the copies.
  const GeometryMutation copying = [&](std::string& message) {
    return image_size_mutation(document, new_rows, new_cols, interp, dpi, extra, message);
  };
  // The same size at a new resolution leaves the planes alone: nothing to take.
  if (new_rows == document.height && new_cols == document.width)
    return run_geometry_step(document, history, "Image Size", copying, error, &extra, following);
  // The proxies of resampled twins are made once the planes before have
  // gone to the spill file; 8-bit planes have nothing to wait for.
  std::vector<std::uint64_t> later;
  GeometryMutation narrow_later;
  // Left empty for other depths. The list is captured by reference because image_size_from fills
  // it only when the step runs, after this lambda has been made.
  if (document.depth == 16)
    narrow_later = [&](std::string& message) { return narrow_twins_of(document, later, message); };
  return run_taking_geometry_step(
      document, history, "Image Size",
      [&](const DocumentGeometryChange& before, std::string& message) {
        return image_size_from(before, document, new_rows, new_cols, interp, dpi, extra, message, later);
      },
      copying, error, &extra, following, narrow_later);
}

// Makes none of the checks resample makes: the caller must pass a size within the limits and a
// document that has a canvas. After a false return the document may be partly resized.
bool image_size_mutate(DivuzDocument& document, std::int32_t rows, std::int32_t cols, Interp interp, double dpi,
                       ExtraChanges& extra, std::string& message) {
  return image_size_mutation(document, rows, cols, interp, dpi, extra, message);
}

bool image_size_meta(DivuzDocument& document, History& history, double dpi, std::string* error) {
  // Stricter than resample, which treats a dpi that is not finite as no change; here the
  // resolution is the whole request, so it is refused. The comparison is written so that NaN fails
  // it as well.
  if (!std::isfinite(dpi) || !(dpi > 0)) return refuse(error, "resolution must be positive");
  if (history.open) return refuse(error, "a history step is already open");
  if (dpi == document.dpi) return refuse(error, "nothing to change");
  PixelTx tx(history, document, "Image Size", error);
  if (!tx.is_open()) return false;
  // The same guides are given for before and after, so the recorded change differs in resolution
  // only.
  tx.apply(std::make_unique<DocumentMetaChange>(document.dpi, document.guides, dpi, document.guides));
  tx.deep_written = true;
  tx.commit();
  return true;
}

}  // namespace photodoc::geometry_ops
