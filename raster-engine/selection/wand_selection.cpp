/*
 * Builds selections from colour similarity by preparing input for the wand kernel and placing its
 * output. Planes are described in a WandSource, wand_range derives the accepted colour range from
 * a sample square or a seed plane, and wand_select turns that range into coverage. The range
 * therefore has to exist before the selecting call. The document operations work in layer
 * coordinates up to layer_mask_to_selection, then combine in document coordinates and store
 * through set_selection; wand_region stays in plane coordinates and touches no document.
 */
#include "raster-engine/selection/wand_selection.h"

#include <algorithm>

#include "platform/perf_log.h"
#include "raster-engine/compositor/rect_intersect.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/magic_wand.h"
#include "raster-engine/selection/selection_commands.h"

namespace photodoc {

namespace {

IRect canvas_of(const DivuzDocument& document) { return {0, 0, document.height, document.width}; }

// The sample square of side 2 * radius + 1 around the seed, cut to the planes.
IRect sample_window(std::int32_t row, std::int32_t col, std::int32_t radius, std::int32_t rows, std::int32_t cols) {
  // A negative radius counts as 0. The 64-bit type keeps the sums below from overflowing with a
  // very large radius.
  const std::int64_t r = std::max(radius, 0);
  auto clamp32 = [](std::int64_t v, std::int64_t hi) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, hi)); };
  // Seed (2, 5) with radius 3 in a 10 x 10 plane gives {0, 2, 6, 9}. The window is empty only when
  // the whole square misses the planes.
  return {clamp32(row - r, rows), clamp32(col - r, cols), clamp32(row + r + 1, rows), clamp32(col + r + 1, cols)};
}

// Describes the layer's planes without copying them: the pointers are borrowed, so the layer must
// stay unchanged while the source is in use. The layer needs a first plane with data, which
// wand_source_layer checks beforehand.
fast::WandSource layer_source(const DivuzDocument& document, const PixelLayer& layer) {
  fast::WandSource source;
  source.count = wand_channel_count(document.mode, static_cast<std::int32_t>(layer.planes.size()));
  source.height = layer.bounds.height();
  source.width = layer.bounds.width();
  for (std::int32_t k = 0; k < source.count; ++k) {
    source.planes[static_cast<std::size_t>(k)] = layer.planes[static_cast<std::size_t>(k)].data;
    source.strides[static_cast<std::size_t>(k)] = layer.planes[static_cast<std::size_t>(k)].stride;
  }
  return source;
}

// Fills up to seven characters on the left so that the figures line up in the log; longer text is
// left as it is.
std::string padded_ms(double ms) {
  std::string text = platform::perf_ms(ms);
  if (text.size() < 7) text.insert(0, 7 - text.size(), ' ');
  return text;
}

}  // namespace

// Gives 1 even for a plane count of 0, so a caller has to make sure that a first plane exists.
std::int32_t wand_channel_count(Mode mode, std::int32_t plane_count) {
  return mode == Mode::RGB && plane_count >= 3 ? 3 : 1;
}

bool wand_region(const Plane8* const* planes, std::int32_t count, std::int32_t seed_row, std::int32_t seed_col,
                 std::int32_t sample_radius, std::int32_t tolerance, bool contiguous, bool anti_alias,
                 IRect& out_rect, Plane8& out_plane, std::string* error) {
  // Cleared ahead of the checks, so every failure leaves an empty rectangle too.
  out_rect = {0, 0, 0, 0};
  if (planes == nullptr || (count != 1 && count != 3) || planes[0] == nullptr || !planes[0]->has_data())
    return refuse(error, "magic wand: no planes");
  fast::WandSource source;
  source.count = count;
  source.height = planes[0]->rows;
  source.width = planes[0]->cols;
  // The source carries a single height and width for all planes, so each must match the first;
  // strides may differ and are passed one by one.
  for (std::int32_t k = 0; k < count; ++k) {
    const Plane8* plane = planes[k];
    if (plane == nullptr || !plane->has_data() || plane->rows != source.height || plane->cols != source.width)
      return refuse(error, "magic wand: the planes differ in size");
    source.planes[static_cast<std::size_t>(k)] = plane->data;
    source.strides[static_cast<std::size_t>(k)] = plane->stride;
  }
  const IRect window = sample_window(seed_row, seed_col, sample_radius, source.height, source.width);
  fast::WandRange range;
  // No seed plane is given here: the window alone supplies the sampled colours, with a trim of 0.
  if (window.empty() || !fast::wand_range(source, nullptr, 0, window, 0, range))
    return refuse(error, "magic wand: the seed lies outside the planes");
  // Colour differences between bytes lie within 0 to 255, so a tolerance beyond that is brought
  // back into range.
  const fast::WandOptions options{std::clamp(tolerance, 0, 255), anti_alias, contiguous};
  Plane8 coverage;
  IRect bounds;
  // The kernel has been handed `error` itself, so no further sentence is set.
  if (!fast::wand_select(source, range, options, nullptr, 0, window, coverage, bounds, error)) return false;
  if (bounds.empty()) return true;
  // Both outputs are set only once the crop exists; a failed allocation leaves `out_plane` as it
  // was and the rectangle empty.
  Plane8 cropped = Plane8::allocate(bounds.height(), bounds.width(), 0);
  if (!cropped.has_data()) return refuse(error, "magic wand: mask allocation failed");
  cropped.copy_rect(coverage, bounds, 0, 0);
  out_plane = std::move(cropped);
  out_rect = bounds;
  return true;
}

// `region` serves only as the test for emptiness; the tight bounds are found anew by
// clip_selection. The plane must have exactly the size of `layer_bounds`, else clip_selection
// returns an empty selection.
Selection layer_mask_to_selection(Plane8 plane, const IRect& region, const IRect& layer_bounds,
                                  const IRect& canvas) {
  if (region.empty() || !plane.has_data()) return {};
  Selection selection;
  selection.bounds = layer_bounds;
  selection.mask = std::move(plane);
  return clip_selection(std::move(selection), canvas);
}

namespace selection_ops {

PixelLayer* wand_source_layer(DivuzDocument& document, std::string* error) {
  PixelLayer* layer = nullptr;
  // An id of 0 stands for no active layer.
  if (document.active_layer == 0) {
    layer = document.background_layer();
  } else {
    Layer* active = document.layers.find(document.active_layer);
    // The type check must come before the cast; any other kind of layer leaves the pointer null
    // and ends in the error below.
    if (active != nullptr && active->is_pixel()) layer = static_cast<PixelLayer*>(active);
  }
  if (layer == nullptr) {
    set_error(error, "no active pixel layer");
    return nullptr;
  }
  if (layer->planes.empty() || !layer->planes.front().has_data()) {
    set_error(error, "the active layer has no colour planes");
    return nullptr;
  }
  return layer;
}

// Samples around the point, selects by colour, merges the pick into the document's selection and
// stores the result as one step.
bool select_wand(DivuzDocument& document, History& history, std::int32_t row, std::int32_t column,
                 std::int32_t tolerance, bool contiguous, CombineMode mode, bool anti_alias, std::string* error,
                 std::int32_t sample_radius) {
  PixelLayer* layer = wand_source_layer(document, error);
  if (layer == nullptr) return false;
  const IRect& lb = layer->bounds;
  // Tested in document coordinates, with bottom and right exclusive. A point that passes lies in
  // the layer, so its sample window holds at least that pixel.
  if (row < lb.top || row >= lb.bottom || column < lb.left || column >= lb.right)
    return refuse(error, "magic wand: point outside the active layer");
  const double start = platform::now_ms();
  const fast::WandSource source = layer_source(document, *layer);
  // The kernel counts from the layer's corner: document row 130 in a layer whose top is 100 is row
  // 30.
  const IRect window = sample_window(row - lb.top, column - lb.left, sample_radius, source.height, source.width);
  fast::WandRange range;
  if (!fast::wand_range(source, nullptr, 0, window, 0, range))
    return refuse(error, "magic wand: the seed lies outside the layer");
  const fast::WandOptions options{std::clamp(tolerance, 0, 255), anti_alias, contiguous};
  Plane8 coverage;
  IRect region;
  if (!fast::wand_select(source, range, options, nullptr, 0, window, coverage, region, error)) return false;
  Selection picked = layer_mask_to_selection(std::move(coverage), region, lb, canvas_of(document));
  const double kernel_ms = platform::now_ms() - start;
  // Without a current selection, or with Replace, the pick is moved across whole. Only the
  // combining path carries over the current selection's `hidden`.
  Selection result = mode != CombineMode::Replace && !document.selection.bounds.empty()
                         ? combine_selections(document.selection, picked, mode, canvas_of(document))
                         : std::move(picked);
  // Stored before the log call, so the total includes this step while the bracketed time ends at
  // the normalised pick.
  const bool stored = set_selection(document, history, "Magic Wand", std::move(result), error);
  platform::perf_log("select_wand (new engine) TOTAL " + padded_ms(platform::now_ms() - start) +
                     " ms  [kernel+normalize " + padded_ms(kernel_ms) + "]");
  return stored;
}

// Uses the current selection as the seed and adds what the kernel finds; `contiguous` picks both
// the label and whether matches must connect to the seed.
bool grow_similar(DivuzDocument& document, History& history, std::int32_t tolerance, bool anti_alias,
                  bool contiguous, std::string* error) {
  const std::string label = contiguous ? "Grow" : "Similar";
  if (document.selection.bounds.empty()) return refuse(error, label + ": no selection");
  PixelLayer* layer = wand_source_layer(document, error);
  if (layer == nullptr) return false;
  const IRect& lb = layer->bounds;
  // Only the part of the selection over the layer has colours to sample; the rest is still kept by
  // the Add at the end.
  const IRect touched = intersect(document.selection.bounds, lb);
  if (touched.empty()) return refuse(error, label + ": the selection does not touch the active layer");
  Plane8 seeds = Plane8::allocate(lb.height(), lb.width(), 0);
  if (!seeds.has_data()) return refuse(error, label + ": could not allocate the seed plane");
  // Copies the coverage bytes into layer coordinates. With the layer's corner at (100, 50),
  // document pixel (120, 60) lands in row 20, column 10.
  for (std::int32_t r = touched.top; r < touched.bottom; ++r)
    selection_row_coverage(document.selection, r, touched.left, touched.width(),
                           seeds.row(r - lb.top) + (touched.left - lb.left));
  const fast::WandSource source = layer_source(document, *layer);
  fast::WandRange range;
  Selection region;
  // Here the seed plane takes the place of the window, which stays empty, and the range is trimmed
  // by 10. No usable range is not a failure: `region` stays empty and the Add below yields the
  // current selection cut to the canvas, still stored as a step.
  if (fast::wand_range(source, seeds.data, seeds.stride, {}, 10, range)) {
    const fast::WandOptions options{std::clamp(tolerance, 0, 255), anti_alias, contiguous};
    Plane8 coverage;
    IRect bounds;
    // A kernel failure returns before set_selection, so the document's selection stays as it was.
    if (!fast::wand_select(source, range, options, seeds.data, seeds.stride, {}, coverage, bounds, error))
      return false;
    region = layer_mask_to_selection(std::move(coverage), bounds, lb, canvas_of(document));
  }
  // combine_selections reads the current selection by reference and returns a new one, so the old
  // one is intact until set_selection takes over.
  return set_selection(document, history, label,
                       combine_selections(document.selection, region, CombineMode::Add, canvas_of(document)), error);
}

bool grow(DivuzDocument& document, History& history, std::int32_t tolerance, bool anti_alias, std::string* error) {
  return grow_similar(document, history, tolerance, anti_alias, true, error);
}

bool similar(DivuzDocument& document, History& history, std::int32_t tolerance, bool anti_alias,
             std::string* error) {
  return grow_similar(document, history, tolerance, anti_alias, false, error);
}

}  // namespace selection_ops

}  // namespace photodoc
