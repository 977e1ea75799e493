/*
 * Resizes and crops a document's canvas. Both operations reduce to a shift by (dy, dx):
 * resize_canvas derives it from an anchor, crop from the rectangle's origin, and shift_content
 * applies it, moving ordinary layers, masks and guides and rebuilding the Background, alpha
 * channels and selection in the new frame. The reframe functions do that rebuilding by filling a
 * new plane and copying the overlap of two rectangles given in the same coordinates. resize_canvas
 * and crop check limits first, then run the change inside a geometry step, which gets the scope of
 * rewritten planes and the extra changes collected on the way.
 */
#include "raster-engine/geometry/canvas_size.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/geometry/image_size.h"
#include "raster-engine/geometry/smart_placements.h"
#include "raster-engine/history/alpha_plane_swap_change.h"
#include "raster-engine/history/background_flag_change.h"
#include "raster-engine/history/document_geometry_change.h"
#include "raster-engine/history/layer_props_change.h"

namespace photodoc::geometry_ops {

namespace {

IRect moved(const IRect& r, std::int32_t dy, std::int32_t dx) {
  return {r.top + dy, r.left + dx, r.bottom + dy, r.right + dx};
}

// Rectangles that do not meet give an inverted result, so callers test empty() before using it.
IRect intersect(const IRect& a, const IRect& b) {
  return {std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom), std::min(a.right, b.right)};
}

// Rounds toward zero in both directions: 10 to 13 gives 1 and 13 to 10 gives -1, so growing and
// shrinking back returns the content to its place. Shifting the negative difference itself would
// give -2.
std::int32_t half_difference(std::int32_t old_len, std::int32_t new_len) {
  return new_len >= old_len ? (new_len - old_len) >> 1 : -((old_len - new_len) >> 1);
}

// Positions 0, 1 and 2 keep the content at the start, the centre or the end of the axis.
std::int32_t placed(std::int32_t position, std::int32_t old_len, std::int32_t new_len) {
  if (position == 0) return 0;
  if (position == 1) return half_difference(old_len, new_len);
  return new_len - old_len;
}

// Tight bounds of the non-zero bytes, in plane coordinates; empty when none.
IRect nonzero_bounds(const Plane8& plane) {
  // Starts inside out, so that the first row with a non-zero byte sets the sides through min and
  // max.
  IRect tight{plane.rows, plane.cols, 0, 0};
  for (std::int32_t r = 0; r < plane.rows; ++r) {
    const std::uint8_t* row = plane.row(r);
    std::int32_t first = 0;
    while (first < plane.cols && row[first] == 0) ++first;
    if (first == plane.cols) continue;
    std::int32_t last = plane.cols - 1;
    while (row[last] == 0) --last;
    tight.top = std::min(tight.top, r);
    tight.bottom = r + 1;
    tight.left = std::min(tight.left, first);
    tight.right = std::max(tight.right, last + 1);
  }
  return tight.empty() ? IRect{} : tight;
}

// `out` (of `to`'s size, already filled) with the part of `source` lying at
// `from` that overlaps `to` copied in; empty when `out` could not be had.
template <class Plane>
Plane reframed(Plane out, const Plane& source, const IRect& from, const IRect& to) {
  if (!out.has_data() || !source.has_data()) return out;
  const IRect overlap = intersect(from, to);
  if (overlap.empty()) return out;
  // The overlap is turned into source coordinates here and into target ones below. With `from`
  // rows -2 to 8 and `to` rows 0 to 6, source rows 2 to 8 land at row 0.
  const IRect src{overlap.top - from.top, overlap.left - from.left, overlap.bottom - from.top,
                  overlap.right - from.left};
  out.copy_rect(source, src, overlap.top - to.top, overlap.left - to.left);
  return out;
}

bool all_opaque(const Plane8& plane) {
  for (std::int32_t r = 0; r < plane.rows; ++r) {
    const std::uint8_t* row = plane.row(r);
    if (std::any_of(row, row + plane.cols, [](std::uint8_t v) { return v != 255; })) return false;
  }
  return true;
}

// The selection's coverage as an owned plane of its bounds' size.
bool selection_coverage(const DivuzDocument& document, Plane8& out) {
  const Selection& selection = document.selection;
  // No mask means the whole of bounds is selected, hence the plane of 255. An existing mask is
  // cloned because the caller gives the plane away to set_selection_plane, which replaces the
  // mask.
  if (selection.mask && selection.mask->has_data()) {
    out = selection.mask->clone();
  } else {
    out = Plane8::allocate(selection.bounds.height(), selection.bounds.width(), 255);
  }
  return out.has_data();
}

// Moves everything but the Background's pixels and the alpha channels by
// (dy, dx), for Canvas Size and Crop alike.
bool shift_content(DivuzDocument& document, std::int32_t dy, std::int32_t dx, const IRect& canvas,
                   const std::vector<std::uint8_t>& fill, const char* label, const IRect& old_channel_rect,
                   const IRect& background_from, ExtraChanges& extra, const char* allocation_text,
                   std::string& message) {
  const RectMapper mapper = [dy, dx](const IRect& r) { return moved(r, dy, dx); };
  if (!scale_smart_placements(document, mapper, extra, &message, 1, 1, dx, dy, 1)) return false;
  for (PixelLayer* layer : pixel_layers_of(document)) {
    // An ordinary layer keeps its pixels even where they now lie outside the canvas; the
    // Background alone is rebuilt to canvas size.
    if (!layer->background) {
      layer->bounds = moved(layer->bounds, dy, dx);
      continue;
    }
    const std::vector<std::uint8_t> values = fill_values_for(document, layer->planes.size(), fill);
    if (!reframe_layer_planes(*layer, background_from, canvas, values, label, &message)) return false;
    layer->bounds = canvas;
  }
  for (Layer* layer : document.layers.flatten_order()) {
    if (layer->mask) layer->mask->bounds = moved(layer->mask->bounds, dy, dx);
  }
  for (AlphaChannel& channel : document.alpha_channels) {
    if (!channel.plane.has_data()) continue;
    // The channel's plane is taken to cover the old canvas, here seen from the new origin; area it
    // did not cover becomes 0.
    Plane8 reframed = reframe_plane8(channel.plane, old_channel_rect, canvas, 0);
    if (!reframed.has_data()) return refuse(&message, allocation_text);
    channel.plane = std::move(reframed);
  }
  if (!document.selection.bounds.empty()) {
    Plane8 coverage;
    if (!selection_coverage(document, coverage)) return refuse(&message, allocation_text);
    const IRect at = moved(document.selection.bounds, dy, dx);
    // The new size must be set before set_selection_plane, which clips to document.height and
    // document.width; with the old size a grown canvas could lose part of the selection.
    document.height = canvas.height();
    document.width = canvas.width();
    set_selection_plane(document, std::move(coverage), at);
  }
  // The remembered selection only moves: Reselect cuts it to the canvas, and
  // refuses it when the new canvas left none of it.
  const bool followed = follow_remembered_selection(document, extra, [&] {
    document.selection.bounds = moved(document.selection.bounds, dy, dx);
    return true;
  });
  if (!followed) return false;
  // A vertical guide's position is a column, so it follows dx; a horizontal one follows dy.
  for (Guide& guide : document.guides) guide.pos += guide.vertical ? dx : dy;
  document.height = canvas.height();
  document.width = canvas.width();
  return true;
}

// Canvas Size and Crop rewrite the Background, the alpha channels and the
// selection; every other layer and mask only moves.
GeometryScope reframing_scope(const DivuzDocument& document) {
  GeometryScope scope;
  document.layers.for_each([&](const Layer& layer) {
    if (layer.is_pixel() && static_cast<const PixelLayer&>(layer).background) scope.pixel_layers.push_back(layer.id);
  });
  scope.channels = true;
  scope.selection = true;
  return scope;
}

// The pixel layers but the Background that reach outside `rect`.
std::vector<std::uint64_t> layers_reaching_out(DivuzDocument& document, const IRect& rect) {
  std::vector<std::uint64_t> ids;
  // `rect` is in the old frame, so this must run before the layers are moved. The Background is
  // left out because reframing_scope lists it already.
  for (PixelLayer* layer : pixel_layers_of(document)) {
    if (!layer->background && !layer->bounds.empty() && !rect.contains(layer->bounds)) ids.push_back(layer->id);
  }
  return ids;
}

// The Background becomes the ordinary layer "Layer 0" with an opaque alpha
// plane, so that it may keep pixels outside the canvas; the records go to
// `extra`, each applied.
bool release_background(DivuzDocument& document, ExtraChanges& extra, std::string& message) {
  PixelLayer* layer = document.background_layer();
  if (layer == nullptr) return true;
  // The alpha planes are allocated before a record is applied, so a failure here leaves the
  // document as it was.
  std::optional<Plane8> alpha = Plane8::allocate(layer->bounds.height(), layer->bounds.width(), 255);
  std::optional<Plane16> deep_alpha;
  if (!layer->deep_planes.empty()) deep_alpha = Plane16::allocate(layer->bounds.height(), layer->bounds.width(), 65535);
  if (!alpha->has_data() || (deep_alpha && !deep_alpha->has_data())) return refuse(&message, "crop: allocation failed");
  const std::uint64_t id = layer->id;
  LayerProps after = layer_props_of(*layer);
  const LayerProps before = after;
  after.name = "Layer 0";
  std::unique_ptr<RasterChange> records[] = {
      std::make_unique<BackgroundFlagChange>(id, true, false),
      std::make_unique<AlphaPlaneSwapChange>(id, std::move(alpha), std::move(deep_alpha)),
      std::make_unique<LayerPropsChange>(id, before, after),
  };
  for (std::unique_ptr<RasterChange>& record : records) {
    // Applied at once, since the crop that follows must already see an ordinary layer, and stored
    // in the order of application.
    record->apply(document);
    extra.push_back(std::move(record));
  }
  return true;
}

// Cuts the listed layers to the canvas; a layer left with nothing on it
// becomes a clear layer of the canvas.
bool cut_layers_to_canvas(DivuzDocument& document, const std::vector<std::uint64_t>& ids, std::string& message) {
  // Must run after the crop, when document.height and document.width are already the new canvas
  // and the bounds have been moved.
  const IRect canvas{0, 0, document.height, document.width};
  for (std::uint64_t id : ids) {
    Layer* found = document.layers.find(id);
    if (found == nullptr || !found->is_pixel()) continue;
    auto& layer = static_cast<PixelLayer&>(*found);
    IRect to = intersect(layer.bounds, canvas);
    if (to.empty()) {
      // Nothing of it stays: an opaque layer needs an alpha plane (and its
      // twin) for the reframe to clear.
      to = canvas;
      // Asked before the alpha plane is added, so that the answer describes the layer as it came
      // in.
      const bool twins = layer.deep_planes_consistent();
      if (!layer.alpha) {
        // Sized to the layer's old bounds, which the reframe below takes as its source frame.
        // Those bounds miss the canvas, so the reframed alpha is 0 throughout.
        layer.alpha = Plane8::allocate(layer.bounds.height(), layer.bounds.width(), 0);
        if (!layer.alpha->has_data()) return refuse(&message, "crop: allocation failed");
      }
      if (twins && !layer.deep_alpha) {
        layer.deep_alpha = Plane16::allocate(layer.bounds.height(), layer.bounds.width(), 0);
        if (!layer.deep_alpha->has_data()) return refuse(&message, "crop: allocation failed");
      }
    }
    const std::vector<std::uint8_t> values = fill_values_for(document, layer.planes.size(), {});
    if (!reframe_layer_planes(layer, layer.bounds, to, values, "crop", &message)) return false;
    layer.bounds = to;
  }
  return true;
}

}  // namespace

AnchorOffset anchor_offset(std::int32_t anchor, std::int32_t old_rows, std::int32_t old_cols, std::int32_t new_rows,
                           std::int32_t new_cols) {
  // Anchors count row by row through a 3 x 3 grid: 5 is row 1, column 2, so 100 x 100 grown to 120
  // rows x 140 columns shifts by dy 10 and dx 40. Values outside 0 to 8 go to the nearest end.
  const std::int32_t a = std::clamp(anchor, 0, 8);
  return {placed(a / 3, old_rows, new_rows), placed(a % 3, old_cols, new_cols)};
}

std::vector<std::uint8_t> fill_values_for(const DivuzDocument& document, std::size_t count,
                                          const std::vector<std::uint8_t>& fill) {
  std::vector<std::uint8_t> values(count);
  for (std::size_t i = 0; i < count; ++i) {
    // A short or empty `fill` is completed channel by channel with background_fill_value for the
    // document's mode.
    values[i] = i < fill.size() ? fill[i]
                                : background_fill_value(document.mode, static_cast<std::int32_t>(i),
                                                        document.color_table);
  }
  return values;
}

Plane8 reframe_plane8(const Plane8& source, const IRect& from, const IRect& to, std::uint8_t fill) {
  // The new plane is filled first, so whatever the copy misses keeps `fill`; `source` must have
  // the size of `from`.
  return reframed(Plane8::allocate(to.height(), to.width(), fill), source, from, to);
}

Plane16 reframe_plane16(const Plane16& source, const IRect& from, const IRect& to, std::uint16_t fill) {
  return reframed(Plane16::allocate(to.height(), to.width(), fill), source, from, to);
}

bool reframe_layer_planes(PixelLayer& layer, const IRect& from, const IRect& to,
                          const std::vector<std::uint8_t>& fill_values, const char* label, std::string* error) {
  // Both flags are read before a plane is replaced, because the loop leaves 8-bit and 16-bit
  // planes of different sizes for a while.
  const bool had_twins = layer.deep_planes_consistent();
  const bool cache_valid = had_twins && layer.plane_cache_valid() && !layer.plane_cache.empty();
  const std::string failure = std::string(label) + ": allocation failed";
  for (std::size_t i = 0; i < layer.planes.size(); ++i) {
    const std::uint8_t value = i < fill_values.size() ? fill_values[i] : 255;
    Plane8 plane = reframe_plane8(layer.planes[i], from, to, value);
    if (!plane.has_data()) return refuse(error, failure);
    // Planes are replaced one by one: after a false return the layer may hold old and new sizes
    // side by side, and the caller has to restore it.
    layer.planes[i] = std::move(plane);
    if (had_twins && i < layer.deep_planes.size()) {
      // 257 maps the 8-bit range onto the full 16-bit one: 255 becomes 65535 and 128 becomes
      // 32896.
      Plane16 twin = reframe_plane16(layer.deep_planes[i], from, to, static_cast<std::uint16_t>(value * 257));
      if (!twin.has_data()) return refuse(error, failure);
      layer.deep_planes[i] = std::move(twin);
    }
  }
  if (layer.alpha) {
    Plane8 alpha = reframe_plane8(*layer.alpha, from, to, 0);
    if (!alpha.has_data()) return refuse(error, failure);
    layer.alpha = std::move(alpha);
    if (had_twins && layer.deep_alpha) {
      Plane16 twin = reframe_plane16(*layer.deep_alpha, from, to, 0);
      if (!twin.has_data()) return refuse(error, failure);
      layer.deep_alpha = std::move(twin);
    }
  }
  // Rebuilt only if the cache was filled and valid on entry.
  if (cache_valid) layer.refresh_plane_cache();
  return true;
}

// Stores a selection in its normal form: empty bounds and no mask for nothing selected, bounds
// alone for a fully selected rectangle, else bounds with a mask of that size. `plane` must have
// the size of `rect`.
void set_selection_plane(DivuzDocument& document, Plane8 plane, const IRect& rect) {
  Selection& selection = document.selection;
  const IRect clipped = clip_to(rect, document.height, document.width);
  if (clipped.empty() || !plane.has_data()) {
    selection.bounds = {};
    selection.mask.reset();
    return;
  }
  IRect at = rect;
  if (clipped != rect) {
    plane = reframe_plane8(plane, rect, clipped, 0);
    at = clipped;
    if (!plane.has_data()) {
      selection.bounds = {};
      selection.mask.reset();
      return;
    }
  }
  const IRect tight = nonzero_bounds(plane);
  if (tight.empty()) {
    selection.bounds = {};
    selection.mask.reset();
    return;
  }
  if (tight.height() < plane.rows || tight.width() < plane.cols) {
    const IRect within{0, 0, plane.rows, plane.cols};
    Plane8 trimmed = reframe_plane8(plane, within, tight, 0);
    // If the trimmed copy cannot be had, the untrimmed plane is kept; it selects the same pixels
    // with looser bounds.
    if (trimmed.has_data()) {
      plane = std::move(trimmed);
      // tight is relative to the plane: with `at` starting at row 10, column 20, a tight of {2, 3,
      // 5, 7} becomes {12, 23, 15, 27}.
      at = {at.top + tight.top, at.left + tight.left, at.top + tight.bottom, at.left + tight.right};
    }
  }
  selection.bounds = at;
  // Tested after trimming, since a zero border would hide a fully opaque core.
  if (all_opaque(plane)) {
    selection.mask.reset();
  } else {
    selection.mask = std::move(plane);
  }
}

bool resize_canvas(DivuzDocument& document, History& history, std::int64_t rows, std::int64_t cols,
                   std::int32_t anchor, const std::vector<std::uint8_t>& fill, std::string* error,
                   const StepFollower& follow) {
  if (!check_canvas_limits(rows, cols, error)) return false;
  if (document.height < 1 || document.width < 1) return refuse(error, "document has no canvas");
  if (rows == document.height && cols == document.width) return refuse(error, "nothing to change");
  const auto new_rows = static_cast<std::int32_t>(rows);
  const auto new_cols = static_cast<std::int32_t>(cols);
  const AnchorOffset offset = anchor_offset(anchor, document.height, document.width, new_rows, new_cols);
  ExtraChanges extra;
  return run_scoped_geometry_step(
      document, history, "Canvas Size", reframing_scope(document),
      [&](std::string& message) {
        const IRect canvas{0, 0, new_rows, new_cols};
        // The old canvas in new coordinates: growing 100 rows to 120 from the centre puts it at
        // rows 10 to 110.
        const IRect old_canvas = moved({0, 0, document.height, document.width}, offset.dy, offset.dx);
        PixelLayer* background = document.background_layer();
        const IRect background_from = background ? moved(background->bounds, offset.dy, offset.dx) : IRect{};
        return shift_content(document, offset.dy, offset.dx, canvas, fill, "canvas size", old_canvas,
                             background_from, extra, "canvas size: allocation failed", message);
      },
      error, &extra, follow ? FollowStep{follow, svgscene::Mat3::translate(offset.dx, offset.dy)} : FollowStep{});
}

// The shift is negative because the crop corner becomes the origin: with rect.top 20 the old row
// 50 ends at 30. A rectangle reaching past the Background leaves area that takes `fill`.
bool crop_mutate(DivuzDocument& document, const IRect& rect, const std::vector<std::uint8_t>& fill,
                 ExtraChanges& extra, std::string* error) {
  std::string message;
  const IRect canvas{0, 0, rect.height(), rect.width()};
  // The Background's planes are cut from the crop rectangle in the old
  // frame: `from` is its bounds seen from the new origin.
  PixelLayer* background = document.background_layer();
  const IRect background_from = background ? moved(background->bounds, -rect.top, -rect.left) : IRect{};
  const IRect old_canvas = moved({0, 0, document.height, document.width}, -rect.top, -rect.left);
  if (shift_content(document, -rect.top, -rect.left, canvas, fill, "crop", old_canvas, background_from, extra,
                    "crop: allocation failed", message)) {
    return true;
  }
  return refuse(error, message);
}

CropTarget crop_target(const CropFinish& finish, std::int32_t rows, std::int32_t cols, double dpi) {
  CropTarget target{rows, cols, finish.resolution > 0 ? finish.resolution : dpi};
  if (rows < 1 || cols < 1) return target;
  // Far past the largest canvas: what the limits then refuse stays a number.
  const auto whole = [](double v) { return static_cast<std::int64_t>(std::max(1.0, std::round(std::min(v, 1e9)))); };
  // A size that is not finite or rounds below 1 counts as not given.
  const double w = std::isfinite(finish.width) ? std::round(finish.width) : 0;
  const double h = std::isfinite(finish.height) ? std::round(finish.height) : 0;
  const double aspect = static_cast<double>(cols) / rows;
  if (w >= 1 && h >= 1) {
    target.cols = whole(w);
    target.rows = whole(h);
  } else if (w >= 1) {
    target.cols = whole(w);
    // One given side keeps the proportions: width 800 for a crop of 300 rows x 400 columns gives
    // 600 rows.
    target.rows = whole(w / aspect);
  } else if (h >= 1) {
    target.rows = whole(h);
    target.cols = whole(h * aspect);
  } else if (finish.resolution > 0 && dpi > 0 && finish.resolution != dpi) {
    // As many more pixels as the resolution grew.
    const double scale = finish.resolution / dpi;
    // Going from 72 to 144 doubles both sides.
    target.cols = whole(cols * scale);
    target.rows = whole(rows * scale);
  }
  // A new resolution counts as a change even when the pixel size stays the same.
  target.changes = target.rows != rows || target.cols != cols || (finish.resolution > 0 && finish.resolution != dpi);
  return target;
}

bool crop(DivuzDocument& document, History& history, const IRect& rect, const std::vector<std::uint8_t>& fill,
          std::string* error, const StepFollower& follow, const CropFinish& finish) {
  if (rect.top >= rect.bottom || rect.left >= rect.right) return refuse(error, "crop rect is empty");
  // Subtracted in 64 bits, since the difference of two 32-bit edges may not fit in 32; height()
  // and width() are used only once this has passed.
  if (!check_canvas_limits(static_cast<std::int64_t>(rect.bottom) - rect.top,
                           static_cast<std::int64_t>(rect.right) - rect.left, error)) {
    return false;
  }
  if (document.height < 1 || document.width < 1) return refuse(error, "document has no canvas");
  const CropTarget target = crop_target(finish, rect.height(), rect.width(), document.dpi);
  const bool resamples = target.changes;
  if (resamples && !check_canvas_limits(target.rows, target.cols, error)) return false;
  const bool whole = rect == IRect{0, 0, document.height, document.width};
  if (whole && !resamples) return refuse(error, "nothing to crop");
  // Bitmap and Indexed documents hold their Background alone: it is cut.
  const bool single = document.mode == Mode::Bitmap || document.mode == Mode::Indexed;
  // With the whole canvas as rectangle no cropping takes place, so kept and deleted both fall back
  // to background_cut, which neither releases the Background nor cuts layers.
  const CroppedPixels pixels =
      whole || (single && finish.pixels == CroppedPixels::kept) ? CroppedPixels::background_cut : finish.pixels;
  ExtraChanges extra;
  GeometryScope scope = reframing_scope(document);
  std::vector<std::uint64_t> cut;
  if (pixels == CroppedPixels::kept) {
    // The Background is turned into an ordinary layer and only moves, so the crop rewrites no
    // pixel layer's planes.
    scope.pixel_layers.clear();
  } else if (pixels == CroppedPixels::deleted) {
    cut = layers_reaching_out(document, rect);
    scope.pixel_layers.insert(scope.pixel_layers.end(), cut.begin(), cut.end());
  }
  // The order matters: the Background is released first so that the crop merely moves it; layers
  // are cut once the canvas has its new size; resampling comes last because target was worked out
  // from the cropped size.
  const GeometryMutation mutate = [&](std::string& message) {
    if (pixels == CroppedPixels::kept && !release_background(document, extra, message)) return false;
    if (!whole && !crop_mutate(document, rect, fill, extra, &message)) return false;
    if (!cut_layers_to_canvas(document, cut, message)) return false;
    return !resamples || image_size_mutate(document, static_cast<std::int32_t>(target.rows),
                                           static_cast<std::int32_t>(target.cols), finish.interp, target.dpi,
                                           extra, message);
  };
  svgscene::Mat3 map = svgscene::Mat3::translate(-rect.left, -rect.top);
  // The shift applies first, then the scale: with rect.left 100, a width of 200 and 400 target
  // columns, x 150 goes to 50 and then to 100.
  if (resamples) map = svgscene::Mat3::scale(static_cast<double>(target.cols) / rect.width(),
                                             static_cast<double>(target.rows) / rect.height()) * map;
  const FollowStep following = follow ? FollowStep{follow, map} : FollowStep{};
  // A resample rewrites every plane: the whole document is held for undo.
  if (resamples) return run_geometry_step(document, history, "Crop", mutate, error, &extra, following);
  return run_scoped_geometry_step(document, history, "Crop", scope, mutate, error, &extra, following);
}

}  // namespace photodoc::geometry_ops
