/*
 * Turns a whole document as one piece: layers, masks, alpha channels, selection, guides and smart
 * placements all follow the same map. Each public call checks its input against the present
 * canvas, then hands a mutation to a step runner together with the History, the ExtraChanges list
 * the mutation fills and the map for an optional follower. Flips and quarter turns move samples
 * exactly through PlaneTurnChange; other angles resample, reading the old planes from the record
 * that took them when there is one. Positions are worked out from the old canvas size, so the
 * mutations write a new size only near their end.
 */
#include "raster-engine/geometry/orientation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/geometry/canvas_size.h"
#include "raster-engine/geometry/plane_turn_change.h"
#include "raster-engine/geometry/plane_turns.h"
#include "raster-engine/geometry/rotation_maps.h"
#include "raster-engine/geometry/smart_placements.h"
#include "raster-engine/history/document_geometry_change.h"

namespace photodoc::geometry_ops {

namespace {

// One row of the table that turns a command's type code into an angle in tenths of a degree,
// clockwise positive, and its History label.
struct QuarterTurn {
  std::int32_t type;
  std::int32_t tenths;
  const char* label;
};
// rotate_quarter_cmd searches by the type field, not by position, so the order of the rows carries
// no meaning.
constexpr std::array<QuarterTurn, 3> kQuarterTurns = {{
    {0, 900, "Rotate 90° CW"},
    {1, -900, "Rotate 90° CCW"},
    {2, 1800, "Rotate 180°"},
}};

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. The clamp comes before the cast because
// converting a double outside the 32-bit range is undefined.
std::int32_t round_half_away(double value) {
  return static_cast<std::int32_t>(std::clamp(std::round(value), -2147483648.0, 2147483647.0));
}

// Document points per pixel is 72 / dpi.
double points_per_pixel(const DivuzDocument& document) { return document.dpi > 0 ? 72.0 / document.dpi : 1.0; }

// 0 nearest, 1 bilinear, 2 bicubic.
int rotation_sampling(const DivuzDocument& document, Interp interp) {
  // Bitmap and Indexed samples cannot be blended: halfway between palette entries 4 and 10 lies
  // entry 7, an unrelated colour. These modes therefore take the nearest sample whatever the
  // caller asked for.
  if (document.mode == Mode::Bitmap || document.mode == Mode::Indexed || interp == Interp::NearestNeighbor) return 0;
  return interp == Interp::Bilinear ? 1 : 2;
}

bool empty_canvas(const DivuzDocument& document) { return document.height < 1 || document.width < 1; }

using svgscene::Mat3;

// Mat3 is filled as a, b, c, d, e, f with x' = a*x + c*y + e and y' = b*x + d*y + f. On a canvas
// 100 wide the horizontal flip sends x = 30 to 70.
Mat3 flip_map(std::int32_t rows, std::int32_t cols, bool horizontal) {
  return horizontal ? Mat3{-1, 0, 0, 1, static_cast<double>(cols), 0} : Mat3{1, 0, 0, -1, 0, static_cast<double>(rows)};
}

// Pixel map of an exact turn, from the old canvas to the new one. At 900 tenths x' = rows - y and
// y' = x, so the old top left corner lands at the new top right. Any value but 900 and -900 is
// taken as the half turn.
Mat3 quarter_map(std::int32_t rows, std::int32_t cols, std::int32_t tenths) {
  if (tenths == 900) return {0, 1, -1, 0, static_cast<double>(rows), 0};
  if (tenths == -900) return {0, -1, 1, 0, 0, static_cast<double>(cols)};
  return {-1, 0, 0, -1, static_cast<double>(cols), static_cast<double>(rows)};
}

// The turn about the old canvas centre that lands it on the new centre.
Mat3 rotation_map(std::int32_t rows, std::int32_t cols, std::int32_t tenths, std::int32_t new_rows,
                  std::int32_t new_cols) {
  // The translation is the new centre minus the turned old centre, which makes the old centre land
  // exactly on the new one even though the canvas has grown.
  const double theta = tenths / 10.0 * std::numbers::pi / 180.0;
  const double c = std::cos(theta), s = std::sin(theta);
  const double cx = cols / 2.0, cy = rows / 2.0;
  return {c, s, -s, c, new_cols / 2.0 - c * cx + s * cy, new_rows / 2.0 - s * cx - c * cy};
}

// An empty follower yields a default FollowStep, so callers can pass `follow` on without testing
// it.
FollowStep following(const StepFollower& follow, const Mat3& map) {
  return follow ? FollowStep{follow, map} : FollowStep{};
}

// The edges swap roles to keep left below right: with cols = 100, left 10 and right 30 become left
// 70 and right 90. An empty rectangle stays empty.
IRect mirrored(const IRect& r, std::int32_t rows, std::int32_t cols, bool horizontal) {
  return horizontal ? IRect{r.top, cols - r.right, r.bottom, cols - r.left}
                    : IRect{rows - r.bottom, r.left, rows - r.top, r.right};
}

// Fields run top, left, bottom, right; rows and cols are the old canvas. With rows = 50 at 900
// tenths, {5, 10, 20, 40} becomes {10, 30, 40, 45}: the old width of 30 is now the height and the
// old height of 15 the width.
IRect turned(const IRect& r, std::int32_t rows, std::int32_t cols, std::int32_t tenths) {
  if (tenths == 900) return {r.left, rows - r.bottom, r.right, rows - r.top};
  if (tenths == -900) return {cols - r.right, r.top, cols - r.left, r.bottom};
  return {rows - r.bottom, cols - r.right, rows - r.top, cols - r.left};
}

// Layers failing this have no samples to move, yet the mutations still map their bounds.
bool has_turned_planes(const PixelLayer& layer) { return !layer.planes.empty() && !layer.bounds.empty(); }

// A flip or turn is exact: its undo moves the planes back rather than keep
// them. It holds only the selection, and the layers whose twins are out of
// line with their proxies (PlaneTurnChange::turns_cleanly).
GeometryScope turning_scope(DivuzDocument& document) {
  // The layer test below is the complement of the one in move_planes: a layer with planes is
  // either kept whole by this scope or undone by the turn record. Change the two together, or a
  // layer could end up in both or in neither.
  GeometryScope scope;
  scope.selection = true;
  for (PixelLayer* layer : pixel_layers_of(document))
    if (has_turned_planes(*layer) && !PlaneTurnChange::turns_cleanly(*layer)) scope.pixel_layers.push_back(layer->id);
  return scope;
}

// Moves every plane turning_scope leaves out, as an undo record for `extra`;
// null, with a sentence, when memory for a turned plane ran out.
std::unique_ptr<PlaneTurnChange> move_planes(DivuzDocument& document, std::int32_t tenths, int flip,
                                             std::string& message) {
  // The record is filled with layer ids, mask ids and a channel count first, and then performs the
  // turn itself through run, so what was moved and what undo will move back come from the same
  // lists.
  auto record = std::make_unique<PlaneTurnChange>(tenths, flip);
  for (PixelLayer* layer : pixel_layers_of(document))
    if (has_turned_planes(*layer) && PlaneTurnChange::turns_cleanly(*layer)) record->layers.push_back(layer->id);
  for (Layer* layer : document.layers.flatten_order())
    if (layer->mask && layer->mask->plane.has_data()) record->masks.push_back(layer->id);
  // Alpha channels are taken by count rather than by id, so all those present now are covered.
  record->channels = document.alpha_channels.size();
  if (!record->run(document, true, &message)) return nullptr;
  return record;
}

// Mirrors everything in the document; the canvas keeps its size. The caller owns `extra`, which
// gathers the undo records of the parts the scope does not hold.
bool flip_mutation(DivuzDocument& document, bool horizontal, ExtraChanges& extra, std::string& message) {
  const std::int32_t rows = document.height;
  const std::int32_t cols = document.width;
  const double k = points_per_pixel(document);
  // Smart placements are mapped in document points while `mapper` works in pixels. Only the offset
  // needs the factor k: at 144 dpi k is 0.5, so a canvas 200 px wide gives an offset of 100.
  const std::array<double, 6> canvas_map = horizontal ? std::array<double, 6>{-1, 0, 0, 1, cols * k, 0}
                                                      : std::array<double, 6>{1, 0, 0, -1, 0, rows * k};
  const RectMapper mapper = [=](const IRect& r) { return mirrored(r, rows, cols, horizontal); };
  if (!transform_smart_placements(document, canvas_map, mapper, extra, &message)) return false;
  // Layers out of line with their proxies are flipped directly, their old planes being held by the
  // scope. They must still fail turns_cleanly afterwards, since move_planes asks again and would
  // otherwise flip them a second time.
  for (PixelLayer* layer : pixel_layers_of(document))
    if (has_turned_planes(*layer) && !PlaneTurnChange::turns_cleanly(*layer)) flip_layer_planes(*layer, horizontal);
  // An angle of 0 with flip code 1 or 2 asks for a pure flip; quarter_mutation passes the angle
  // and flip code 0 instead.
  std::unique_ptr<PlaneTurnChange> moved = move_planes(document, 0, horizontal ? 1 : 2, message);
  if (!moved) return false;
  extra.push_back(std::move(moved));
  for (PixelLayer* layer : pixel_layers_of(document)) layer->bounds = mapper(layer->bounds);
  for (Layer* layer : document.layers.flatten_order())
    if (layer->mask) layer->mask->bounds = mapper(layer->mask->bounds);
  // Reads document.selection anew at each call because it is used twice: once here for the live
  // selection and once by follow_remembered_selection. A selection without a mask is a plain
  // rectangle, so its bounds are all there is to move.
  const auto flip_selection = [&] {
    Selection& selection = document.selection;
    if (!selection.bounds.empty()) {
      if (selection.mask && selection.mask->has_data()) flip_plane8(*selection.mask, horizontal);
      selection.bounds = mapper(selection.bounds);
    }
    return true;
  };
  flip_selection();
  if (!follow_remembered_selection(document, extra, flip_selection)) return false;
  // Only guides across the flip direction move: a horizontal flip on a canvas 100 wide takes a
  // vertical guide from 30 to 70 and leaves horizontal guides where they are.
  for (Guide& guide : document.guides) {
    if (horizontal && guide.vertical) guide.pos = cols - guide.pos;
    if (!horizontal && !guide.vertical) guide.pos = rows - guide.pos;
  }
  return true;
}

// Turns everything by 900, -900 or 1800 tenths. rows and cols are read at the start and stay the
// old size throughout, which the mapper, the guides and the smart placements all depend on.
bool quarter_mutation(DivuzDocument& document, std::int32_t tenths, ExtraChanges& extra, std::string& message) {
  const std::int32_t rows = document.height;
  const std::int32_t cols = document.width;
  const bool swaps = tenths != 1800;
  const double k = points_per_pixel(document);
  const double w = cols * k;
  const double h = rows * k;
  // Starts as the half turn and is replaced for the two quarter turns. As in the flip, offsets are
  // in points, hence w and h rather than cols and rows.
  std::array<double, 6> canvas_map{-1, 0, 0, -1, w, h};
  if (tenths == 900) canvas_map = {0, 1, -1, 0, h, 0};
  if (tenths == -900) canvas_map = {0, -1, 1, 0, 0, w};
  const RectMapper mapper = [=](const IRect& r) { return turned(r, rows, cols, tenths); };
  if (!transform_smart_placements(document, canvas_map, mapper, extra, &message)) return false;
  // The new canvas, whose bottom is the new height and right the new width; a quarter turn swaps
  // the two.
  const IRect canvas = swaps ? IRect{0, 0, cols, rows} : IRect{0, 0, rows, cols};
  // Refused before any plane moves.
  for (PixelLayer* layer : pixel_layers_of(document))
    if (has_turned_planes(*layer) && layer->bounds.height() > kMaxDocumentWidth)
      return refuse(&message, "layer taller than 30720 px cannot be turned");
  // A quarter turn makes the height the new width, which is why heights are held against the width
  // limit here.
  for (Layer* layer : document.layers.flatten_order())
    if (layer->mask && layer->mask->plane.has_data() && layer->mask->bounds.height() > kMaxDocumentWidth)
      return refuse(&message, "mask taller than 30720 px");
  std::unique_ptr<PlaneTurnChange> moved = move_planes(document, tenths, 0, message);
  if (!moved) return false;
  extra.push_back(std::move(moved));
  // Unlike flip_mutation, this turns the layers that do not turn cleanly after move_planes has
  // run. turn_layer_planes can fail, and the layer's bounds are written only once its planes have
  // been turned.
  for (PixelLayer* layer : pixel_layers_of(document)) {
    if (has_turned_planes(*layer) && !PlaneTurnChange::turns_cleanly(*layer) &&
        !turn_layer_planes(*layer, tenths, &message))
      return false;
    // A background is given the whole new canvas outright instead of its mapped bounds, so it
    // covers the canvas whatever its bounds were.
    layer->bounds = layer->background ? canvas : mapper(layer->bounds);
  }
  for (Layer* layer : document.layers.flatten_order())
    if (layer->mask) layer->mask->bounds = mapper(layer->mask->bounds);
  // The mask is turned before the bounds are mapped, so a failed turn leaves the bounds as they
  // were. The lambda runs again for the remembered selection and so must not depend on anything
  // the first run changed.
  const auto turn_selection = [&] {
    Selection& selection = document.selection;
    if (selection.bounds.empty()) return true;
    if (selection.mask && selection.mask->has_data() && !turn_plane8(*selection.mask, tenths, &message)) return false;
    selection.bounds = mapper(selection.bounds);
    return true;
  };
  if (!turn_selection() || !follow_remembered_selection(document, extra, turn_selection)) return false;
  // A quarter turn also changes a guide's direction. At 900 tenths a vertical guide at x becomes a
  // horizontal one at the same number, and a horizontal one at y becomes vertical at rows - y. The
  // position is computed before `vertical` is toggled because the formula depends on the old
  // direction.
  for (Guide& guide : document.guides) {
    if (tenths == 900) {
      guide.pos = guide.vertical ? guide.pos : rows - guide.pos;
      guide.vertical = !guide.vertical;
    } else if (tenths == -900) {
      guide.pos = guide.vertical ? cols - guide.pos : guide.pos;
      guide.vertical = !guide.vertical;
    } else {
      guide.pos = guide.vertical ? cols - guide.pos : rows - guide.pos;
    }
  }
  document.height = canvas.bottom;
  document.width = canvas.right;
  return true;
}

// Places a rectangle whose rotated plane is pr × pc by turning its centre
// about the canvas centre.
struct RotationFrame {
  // Old and new canvas sizes, copied by value: the frame keeps answering from the old size even
  // after the document has been given the new one.
  std::int32_t rows, cols, new_rows, new_cols;
  double cosine, sine;

  // Only the centre is turned; the box is then laid around it with exactly pr rows and pc columns,
  // so bounds and plane always agree in size. A centred rectangle with a 20-row plane on a new
  // canvas of 187 rows gets 93.5 - 10 = 83.5, so top 84 and bottom 104.
  IRect place(const IRect& r, std::int32_t pr, std::int32_t pc) const {
    // Widened to double before the sum so that adding two large edges cannot overflow 32 bits.
    const double dy = (static_cast<double>(r.top) + r.bottom) / 2 - rows / 2.0;
    const double dx = (static_cast<double>(r.left) + r.right) / 2 - cols / 2.0;
    const std::int32_t top = round_half_away(new_rows / 2.0 + cosine * dy + sine * dx - pr / 2.0);
    const std::int32_t left = round_half_away(new_cols / 2.0 - sine * dy + cosine * dx - pc / 2.0);
    return {top, left, top + pr, left + pc};
  }

  // The bounding box of a rectangle turned about the canvas centre.
  IRect bounding(const IRect& r) const {
    // The extremes start beyond any coordinate, so the first corner replaces all four.
    double min_y = 1e300, min_x = 1e300, max_y = -1e300, max_x = -1e300;
    for (double y : {static_cast<double>(r.top), static_cast<double>(r.bottom)}) {
      for (double x : {static_cast<double>(r.left), static_cast<double>(r.right)}) {
        const double dy = y - rows / 2.0;
        const double dx = x - cols / 2.0;
        const double ny = new_rows / 2.0 + cosine * dy + sine * dx;
        const double nx = new_cols / 2.0 - sine * dy + cosine * dx;
        min_y = std::min(min_y, ny);
        max_y = std::max(max_y, ny);
        min_x = std::min(min_x, nx);
        max_x = std::max(max_x, nx);
      }
    }
    // Floor for the low edges and ceil for the high ones, so no part of the turned rectangle falls
    // outside the box. The values are whole by then, and round_half_away serves only to clamp them
    // into range.
    return {round_half_away(std::floor(min_y)), round_half_away(std::floor(min_x)), round_half_away(std::ceil(max_y)),
            round_half_away(std::ceil(max_x))};
  }
};

// With `twins_alone` the layer holds its twins and empty proxies, which
// stay empty for narrow_twins_of.
bool rotate_background(PixelLayer& layer, const RotationFrame& frame, const std::vector<std::uint8_t>& values,
                       std::string& message, bool twins_alone = false) {
  // A background has to fill the canvas exactly, but a rotated plane may differ from it by size.
  // In that case each plane is copied into a canvas-sized one and the area it does not reach takes
  // the fill.
  const IRect canvas{0, 0, frame.new_rows, frame.new_cols};
  const std::int32_t plane_rows = twins_alone ? layer.deep_planes.front().rows : layer.planes.front().rows;
  const std::int32_t plane_cols = twins_alone ? layer.deep_planes.front().cols : layer.planes.front().cols;
  if (plane_rows == frame.new_rows && plane_cols == frame.new_cols) {
    layer.bounds = canvas;
    return true;
  }
  // layer.bounds must still be the bounds from before the turn, since place turns their centre;
  // that is why it is overwritten only at the end.
  const IRect placed = frame.place(layer.bounds, plane_rows, plane_cols);
  // Asked before the loop, which replaces a proxy before its twin and so would disturb the answer
  // halfway.
  const bool had_twins = twins_alone || layer.deep_planes_consistent();
  // With twins_alone the proxies are empty, but rotate_taken_layer sized their vector to match the
  // twins, so the loop still visits each channel.
  for (std::size_t i = 0; i < layer.planes.size(); ++i) {
    if (!twins_alone) {
      Plane8 plane = reframe_plane8(layer.planes[i], placed, canvas, values[i]);
      if (!plane.has_data()) return refuse(&message, "rotate: allocation failed");
      layer.planes[i] = std::move(plane);
    }
    if (had_twins) {
      // Multiplying by 257 spreads a byte over the full 16-bit range: 0 stays 0, 128 gives 32896
      // and 255 gives 65535.
      Plane16 twin =
          reframe_plane16(layer.deep_planes[i], placed, canvas, static_cast<std::uint16_t>(values[i] * 257));
      if (!twin.has_data()) return refuse(&message, "rotate: allocation failed");
      layer.deep_planes[i] = std::move(twin);
    }
  }
  // Alpha is filled with 0 rather than a paper value, so area the rotated plane does not reach is
  // transparent.
  if (layer.alpha) {
    if (!twins_alone) {
      Plane8 alpha = reframe_plane8(*layer.alpha, placed, canvas, 0);
      if (!alpha.has_data()) return refuse(&message, "rotate: allocation failed");
      layer.alpha = std::move(alpha);
    }
    if (had_twins && layer.deep_alpha) {
      Plane16 twin = reframe_plane16(*layer.deep_alpha, placed, canvas, 0);
      if (!twin.has_data()) return refuse(&message, "rotate: allocation failed");
      layer.deep_alpha = std::move(twin);
    }
  }
  layer.bounds = canvas;
  // With twins_alone the proxies are still empty at this point, so there is nothing to refresh the
  // cache from.
  if (!twins_alone && layer.deep_planes_consistent()) layer.refresh_plane_cache();
  return true;
}

// The planes of a layer `before` took, rotated out of the record as
// rotate_layer_planes rotates them in place: the twins alone where the
// proxies stood for them (the proxies left empty for narrow_twins_of, the
// layer listed in `later`), else the 8-bit planes.
bool rotate_taken_layer(const LayerPlaneCopies& before, PixelLayer& layer, std::int32_t tenths, int sampling,
                        const std::vector<std::uint8_t>& fill, std::vector<std::uint64_t>& later,
                        std::string& message) {
  // A fill list shorter than the planes reads as 0 for the rest.
  const auto value = [&](std::size_t i) { return i < fill.size() ? int{fill[i]} : 0; };
  // Deep branch: only the 16-bit twins are resampled, since the proxies can be derived from the
  // result and rotating both would be wasted work. With alpha data the colour planes get -1 in
  // place of a fill value, and alpha itself is filled with 0.
  if (before.proxies_derived) {
    const bool with_alpha = before.deep_alpha && before.deep_alpha->has_data();
    layer.deep_planes.resize(before.deep_planes.size());
    layer.planes.resize(before.deep_planes.size());
    for (std::size_t i = 0; i < before.deep_planes.size(); ++i)
      if (!rotate_plane16_from(before.deep_planes[i], tenths, sampling, with_alpha ? -1 : value(i) * 257,
                               layer.deep_planes[i], &message))
        return false;
    // An alpha that exists without data is still created, empty, so the layer does not lose the
    // fact that it has one.
    if (before.deep_alpha) {
      layer.deep_alpha.emplace();
      layer.alpha.emplace();
      if (with_alpha && !rotate_plane16_from(*before.deep_alpha, tenths, sampling, 0, *layer.deep_alpha, &message))
        return false;
    }
    // The id marks a layer whose proxies are owed; the caller must pass the list to
    // narrow_twins_of before anything reads them.
    later.push_back(layer.id);
    return true;
  }
  const bool with_alpha = before.alpha && before.alpha->has_data();
  layer.planes.resize(before.planes.size());
  for (std::size_t i = 0; i < before.planes.size(); ++i)
    if (!rotate_plane8_from(before.planes[i], tenths, sampling, with_alpha ? -1 : value(i), layer.planes[i],
                            &message))
      return false;
  if (before.alpha) {
    layer.alpha.emplace();
    if (with_alpha && !rotate_plane8_from(*before.alpha, tenths, sampling, 0, *layer.alpha, &message)) return false;
  }
  return true;
}

// Copies back what a rotation rewrites in place beside the layers' planes
// (masks, channels, the selection mask) from the record that took them.
bool restore_small_planes(DivuzDocument& document, const DocumentGeometryChange& before, std::string& message) {
  // Clones rather than moves, because the record needs its own copies for undo while
  // rotation_mutation overwrites these in place. A clone without data means the allocation failed.
  for (Layer* layer : document.layers.flatten_order()) {
    const LayerGeometrySnapshot* was = before.layer_snapshot(layer->id);
    if (!layer->mask || was == nullptr || !was->mask_plane.has_data()) continue;
    layer->mask->plane = was->mask_plane.clone();
    if (!layer->mask->plane.has_data()) return refuse(&message, "rotate: allocation failed");
  }
  // Channels pair up by index, and the double bound keeps the loop within both lists if their
  // lengths differ.
  for (std::size_t i = 0; i < document.alpha_channels.size() && i < before.channels.size(); ++i) {
    if (!before.channels[i].has_data()) continue;
    document.alpha_channels[i].plane = before.channels[i].clone();
    if (!document.alpha_channels[i].plane.has_data()) return refuse(&message, "rotate: allocation failed");
  }
  if (before.selection_mask && before.selection_mask->has_data() && document.selection.mask) {
    *document.selection.mask = before.selection_mask->clone();
    if (!document.selection.mask->has_data()) return refuse(&message, "rotate: allocation failed");
  }
  return true;
}

// With `before`, the record that took the document's planes, the layers are
// rotated out of it and their proxies, when deep, left for `later` when
// given.
bool rotation_mutation(DivuzDocument& document, std::int32_t tenths, int sampling, const std::vector<std::uint8_t>& fill,
                       std::int32_t new_rows, std::int32_t new_cols, ExtraChanges& extra, std::string& message,
                       const DocumentGeometryChange* before = nullptr, std::vector<std::uint64_t>* later = nullptr) {
  // Works in a fixed order: smart placements, planes copied back from the record, layers, masks,
  // channels, selection, guides, canvas size. The layer loop relies on the old bounds, and the
  // frame keeps the old canvas size for every later step.
  const double theta = tenths / 10.0 * std::numbers::pi / 180.0;
  const RotationFrame frame{document.height, document.width, new_rows, new_cols, std::cos(theta), std::sin(theta)};
  const double k = points_per_pixel(document);
  const double cx = document.width * k / 2, cy = document.height * k / 2;
  const double ncx = new_cols * k / 2, ncy = new_rows * k / 2;
  // The same turn as rotation_map but in points, with both centres scaled by k. It goes with
  // `bounding`, not `place`, because a placement has no rotated plane whose size could be used.
  const std::array<double, 6> canvas_map{frame.cosine,
                                         frame.sine,
                                         -frame.sine,
                                         frame.cosine,
                                         ncx - frame.cosine * cx + frame.sine * cy,
                                         ncy - frame.sine * cx - frame.cosine * cy};
  const RectMapper bounding = [&frame](const IRect& r) { return frame.bounding(r); };
  if (!transform_smart_placements(document, canvas_map, bounding, extra, &message)) return false;
  if (before != nullptr && !restore_small_planes(document, *before, message)) return false;

  for (PixelLayer* layer : pixel_layers_of(document)) {
    const LayerGeometrySnapshot* was = before != nullptr ? before->layer_snapshot(layer->id) : nullptr;
    const bool taken = was != nullptr && was->taken;
    // With a record, only layers it took have source planes to rotate from; the others are left
    // alone. Without one, the next line skips layers that have no samples.
    if (before != nullptr && !taken) continue;
    if (!taken && (layer->planes.empty() || layer->bounds.empty())) continue;
    // Once the record has taken the planes, the layer can no longer tell how many there were, so
    // the count comes from the copies.
    const std::size_t count = taken ? was->copies.planes.size() : layer->planes.size();
    const std::vector<std::uint8_t> values = fill_values_for(document, count, fill);
    const IRect old_bounds = layer->bounds;
    // Without `later` the proxies are made at once, for a crop to follow.
    const bool twins_alone = taken && was->copies.proxies_derived && later != nullptr;
    // Collects owed proxies when the caller gave no `later`, and narrow_twins_of settles them
    // within this same pass. When `later` is given this list stays empty.
    std::vector<std::uint64_t> made_now;
    if (taken ? !rotate_taken_layer(was->copies, *layer, tenths, sampling, values, later ? *later : made_now, message)
              : !rotate_layer_planes(*layer, tenths, sampling, values, &message))
      return false;
    if (!narrow_twins_of(document, made_now, message)) return false;
    if (layer->background) {
      if (!rotate_background(*layer, frame, values, message, twins_alone)) return false;
    } else {
      // The size comes from whichever planes hold samples; with twins_alone the proxies are empty
      // and would report the wrong size.
      const std::int32_t rows = twins_alone ? layer->deep_planes.front().rows : layer->planes.front().rows;
      const std::int32_t cols = twins_alone ? layer->deep_planes.front().cols : layer->planes.front().cols;
      layer->bounds = frame.place(old_bounds, rows, cols);
    }
  }
  // Area the turn uncovers takes the mask's own default value, so it matches what the mask means
  // outside its bounds. The bounds are placed afterwards, from the rotated plane's size.
  for (Layer* layer : document.layers.flatten_order()) {
    if (!layer->mask || !layer->mask->plane.has_data() || layer->mask->bounds.empty()) continue;
    LayerMask& mask = *layer->mask;
    if (!rotate_plane8_arbitrary(mask.plane, tenths, sampling, mask.default_value, &message)) return false;
    mask.bounds = frame.place(mask.bounds, mask.plane.rows, mask.plane.cols);
  }
  const IRect canvas{0, 0, new_rows, new_cols};
  for (AlphaChannel& channel : document.alpha_channels) {
    if (!rotate_plane8_arbitrary(channel.plane, tenths, sampling, 0, &message)) return false;
    // A channel must match the canvas exactly. The rotated plane is anchored at the top left, so
    // any difference in size is cut off or filled with 0 at the bottom and right.
    if (channel.plane.rows != new_rows || channel.plane.cols != new_cols) {
      Plane8 framed = reframe_plane8(channel.plane, {0, 0, channel.plane.rows, channel.plane.cols}, canvas, 0);
      if (!framed.has_data()) return refuse(&message, "rotate: allocation failed");
      channel.plane = std::move(framed);
    }
  }
  const auto rotate_selection = [&] {
    Selection& selection = document.selection;
    if (selection.bounds.empty()) return true;
    // A rectangle turned by a free angle is no longer upright, so a selection without a mask first
    // gets one of full coverage, 255, and is then rotated like any other. Rotating a clone leaves
    // the live mask untouched if the turn fails.
    Plane8 coverage = selection.mask && selection.mask->has_data()
                          ? selection.mask->clone()
                          : Plane8::allocate(selection.bounds.height(), selection.bounds.width(), 255);
    if (!coverage.has_data()) return refuse(&message, "rotate: allocation failed");
    if (!rotate_plane8_arbitrary(coverage, tenths, sampling, 0, &message)) return false;
    const IRect at = frame.place(selection.bounds, coverage.rows, coverage.cols);
    // The new size goes in before set_selection_plane because `at` is measured on the new canvas.
    document.height = new_rows;
    document.width = new_cols;
    set_selection_plane(document, std::move(coverage), at);
    return true;
  };
  if (!rotate_selection() || !follow_remembered_selection(document, extra, rotate_selection)) return false;
  // Guides cannot tilt, so they only shift with the centre: from 200 to 220 columns a vertical
  // guide moves by 10. The old size is read from the frame, since rotate_selection may already
  // have changed the document's.
  for (Guide& guide : document.guides) {
    guide.pos += guide.vertical ? (new_cols - frame.cols) / 2.0 : (new_rows - frame.rows) / 2.0;
  }
  // Needed even though rotate_selection sets the size, because it returns early when nothing is
  // selected.
  document.height = new_rows;
  document.width = new_cols;
  return true;
}

// A checked rotation ready to run: the angle, the sampling code from rotation_sampling and the
// canvas size it produces.
struct Turn {
  std::int32_t tenths;
  int sampling;
  std::int32_t new_rows, new_cols;
};

// A rotation, then a crop to `crop_to` when given, as one step whose record
// takes the planes; their proxies are made at once, for the crop.
bool turn_and_crop(DivuzDocument& document, History& history, const char* label, const Turn& turn,
                   const std::vector<std::uint8_t>& fill, const IRect* crop_to, std::string* error,
                   const FollowStep& follow) {
  // Filled by reference from inside `mutate` and read by the step runner through the pointer, so
  // it has to live here and not in the lambda.
  ExtraChanges extra;
  const auto mutate = [&](const DocumentGeometryChange* before, std::string& message) {
    if (!rotation_mutation(document, turn.tenths, turn.sampling, fill, turn.new_rows, turn.new_cols, extra, message,
                           before))
      return false;
    // The crop runs on the already turned document, so crop_to is in coordinates of the new
    // canvas. No `later` list is passed above, which is what has the proxies ready by now.
    return crop_to == nullptr || crop_mutate(document, *crop_to, fill, extra, &message);
  };
  return run_taking_geometry_step(
      document, history, label,
      [&](const DocumentGeometryChange& before, std::string& message) { return mutate(&before, message); },
      [&](std::string& message) { return mutate(nullptr, message); }, error, &extra, follow);
}

}  // namespace

// fmod keeps the sign and drops whole turns: 450 becomes 90 and -450 becomes -90. Callers read an
// empty result as 0 tenths.
std::optional<std::int32_t> normalised_tenths(double degrees) {
  if (!std::isfinite(degrees)) return std::nullopt;
  std::int32_t tenths = 0;
  if (!fast::angle_to_tenths(std::fmod(degrees, 360.0), &tenths)) return std::nullopt;
  return tenths;
}

// Finds the largest crop with the image's own proportions that fits inside the turned image. Seen
// from the image, a crop of k*rows by k*cols spans k*(cols*s + rows*c) down and k*(cols*c +
// rows*s) across; neither may exceed rows or cols, so the smaller ratio wins. For 100 x 200 at 30°
// the ratios are about 0.536 and 0.896, giving roughly 53.6 x 107.2.
std::optional<std::pair<double, double>> straighten_crop_size(double rows, double cols, double degrees) {
  // Written as !(x > 0) so that NaN is refused along with zero and negative sizes.
  if (!(rows > 0) || !(cols > 0) || !std::isfinite(degrees)) return std::nullopt;
  const double theta = degrees * std::numbers::pi / 180.0;
  const double s = std::abs(std::sin(theta));
  const double c = std::abs(std::cos(theta));
  const double k = std::min(rows / (cols * s + rows * c), cols / (cols * c + rows * s));
  if (!std::isfinite(k) || !(k > 0)) return std::nullopt;
  return std::make_pair(k * rows, k * cols);
}

bool rotated_size_checked(std::int32_t rows, std::int32_t cols, std::int32_t tenths, std::int32_t* out_rows,
                          std::int32_t* out_cols, std::string* error) {
  if (rows < 1 || cols < 1 || !fast::rotated_size(rows, cols, tenths, out_rows, out_cols)) {
    return refuse(error, "rotate size: empty plane");
  }
  return true;
}

// The map for the follower is built as an argument, before the step runs, from the size the
// document has at that moment.
bool flip(DivuzDocument& document, History& history, FlipAxis axis, std::string* error,
          const StepFollower& follow) {
  if (empty_canvas(document)) return refuse(error, "document has no canvas");
  const bool horizontal = axis == 0;
  ExtraChanges extra;
  return run_scoped_geometry_step(
      document, history, horizontal ? "Flip Horizontal" : "Flip Vertical", turning_scope(document),
      [&](std::string& message) { return flip_mutation(document, horizontal, extra, message); }, error, &extra,
      following(follow, flip_map(document.height, document.width, horizontal)));
}

bool rotate_quarter_cmd(DivuzDocument& document, History& history, std::int32_t type, std::string* error,
                        const StepFollower& follow) {
  if (empty_canvas(document)) return refuse(error, "document has no canvas");
  for (const QuarterTurn& turn : kQuarterTurns) {
    if (turn.type == type) return rotate_quarter(document, history, turn.tenths, turn.label, error, follow);
  }
  return refuse(error, "unknown rotation");
}

// The exact path, also reached from rotate_arbitrary and straighten when their angle comes to a
// quarter or half turn. Those callers and rotate_quarter_cmd have refused an empty canvas
// beforehand.
bool rotate_quarter(DivuzDocument& document, History& history, std::int32_t tenths, const char* label,
                    std::string* error, const StepFollower& follow) {
  if (tenths != 900 && tenths != -900 && tenths != 1800) return refuse(error, "unknown rotation");
  const bool swaps = tenths != 1800;
  // The limits are tested on the size after the turn, so a quarter turn passes width as the rows
  // and height as the columns.
  if (!check_canvas_limits(swaps ? document.width : document.height, swaps ? document.height : document.width,
                           error)) {
    return false;
  }
  ExtraChanges extra;
  // quarter_map has to see the old size; it does, because arguments are evaluated before the
  // mutation swaps height and width.
  return run_scoped_geometry_step(
      document, history, label, turning_scope(document),
      [&](std::string& message) { return quarter_mutation(document, tenths, extra, message); }, error, &extra,
      following(follow, quarter_map(document.height, document.width, tenths)));
}

// Turns by any angle and grows the canvas to hold the result. Every check is made before the step
// starts, so a refusal here leaves the document unchanged.
bool rotate_arbitrary(DivuzDocument& document, History& history, double degrees, Interp interp,
                      const std::vector<std::uint8_t>& fill, std::string* error, const char* label,
                      const StepFollower& follow) {
  if (!std::isfinite(degrees)) return refuse(error, "angle is not a number");
  if (label == nullptr || *label == '\0') label = "Rotate";
  if (empty_canvas(document)) return refuse(error, "document has no canvas");
  const std::int32_t tenths = normalised_tenths(degrees).value_or(0);
  // Quarter and half turns lose nothing when done exactly, so they skip resampling; interp and
  // fill are then unused, but the caller's label is kept.
  if (tenths == 900 || tenths == -900 || tenths == 1800) {
    return rotate_quarter(document, history, tenths, label, error, follow);
  }
  if (tenths == 0) return refuse(error, "angle is 0");
  std::int32_t new_rows = 0, new_cols = 0;
  if (!rotated_size_checked(document.height, document.width, tenths, &new_rows, &new_cols, error)) return false;
  if (!check_canvas_limits(new_rows, new_cols, error)) return false;
  const int sampling = rotation_sampling(document, interp);
  ExtraChanges extra;
  // The record takes the planes and the rotation reads them there; deep
  // proxies are made once the planes before have gone to the spill file,
  // 8-bit planes at once.
  std::vector<std::uint64_t> later;
  // Stays empty unless the document is 16-bit. It reads `later` by reference, so it sees the ids
  // that the mutation adds while it runs.
  GeometryMutation narrow_later;
  if (document.depth == 16)
    narrow_later = [&](std::string& message) { return narrow_twins_of(document, later, message); };
  // Two forms of the same mutation: the first reads planes out of the record and defers deep
  // proxies to `later`, the second has no record and rotates the document's own planes in place.
  return run_taking_geometry_step(
      document, history, label,
      [&](const DocumentGeometryChange& before, std::string& message) {
        return rotation_mutation(document, tenths, sampling, fill, new_rows, new_cols, extra, message, &before,
                                 &later);
      },
      [&](std::string& message) {
        return rotation_mutation(document, tenths, sampling, fill, new_rows, new_cols, extra, message);
      },
      error, &extra, following(follow, rotation_map(document.height, document.width, tenths, new_rows, new_cols)),
      narrow_later);
}

// Turns the image and trims the empty corners in a single step. A quarter or half turn leaves no
// such corners and goes to rotate_quarter without a crop.
bool straighten(DivuzDocument& document, History& history, double degrees, Interp interp,
                const std::vector<std::uint8_t>& fill, std::string* error, const StepFollower& follow) {
  if (!std::isfinite(degrees)) return refuse(error, "angle is not a number");
  if (empty_canvas(document)) return refuse(error, "document has no canvas");
  const std::int32_t tenths = normalised_tenths(degrees).value_or(0);
  if (tenths == 900 || tenths == -900 || tenths == 1800) {
    return rotate_quarter(document, history, tenths, "Straighten", error, follow);
  }
  if (tenths == 0) return refuse(error, "angle is 0");
  std::int32_t new_rows = 0, new_cols = 0;
  if (!rotated_size_checked(document.height, document.width, tenths, &new_rows, &new_cols, error)) return false;
  if (!check_canvas_limits(new_rows, new_cols, error)) return false;
  const int sampling = rotation_sampling(document, interp);
  // Uses the tenths and not the raw degrees, so the crop fits the angle that is really applied.
  const auto crop_size = straighten_crop_size(document.height, document.width, tenths / 10.0);
  if (!crop_size) return refuse(error, "straighten: bad crop geometry");
  // Rounded down so the crop never reaches past the turned image, 53.6 giving 53, but kept at one
  // pixel at least for very thin images.
  const std::int32_t crop_rows = std::max(1, static_cast<std::int32_t>(std::floor(crop_size->first)));
  const std::int32_t crop_cols = std::max(1, static_cast<std::int32_t>(std::floor(crop_size->second)));
  // Centres the crop on the new canvas: 187 rows and a crop of 53 give 93.5 - 26.5 = 67.
  const std::int32_t top = round_half_away(new_rows / 2.0 - crop_rows / 2.0);
  const std::int32_t left = round_half_away(new_cols / 2.0 - crop_cols / 2.0);
  const IRect rect{top, left, top + crop_rows, left + crop_cols};
  const bool cropped = rect != IRect{0, 0, new_rows, new_cols};
  const Mat3 turn = rotation_map(document.height, document.width, tenths, new_rows, new_cols);
  // The right-hand factor applies first: the point is turned, then shifted so that the crop's top
  // left corner becomes the origin.
  const Mat3 map = cropped ? Mat3::translate(-left, -top) * turn : turn;
  const IRect* crop_to = cropped ? &rect : nullptr;
  return turn_and_crop(document, history, "Straighten", {tenths, sampling, new_rows, new_cols}, fill, crop_to, error,
                       following(follow, map));
}

// The box is given by its centre on the present canvas and its half sizes, and stands upright in
// the turned image. Unlike straighten, this makes the turn and the crop as two calls, one after
// the other.
bool rotate_and_crop(DivuzDocument& document, History& history, double degrees, Interp interp,
                     const std::vector<std::uint8_t>& fill, double cx, double cy, double half_width,
                     double half_height, std::string* error, const StepFollower& follow,
                     const CropFinish& finish) {
  if (!std::isfinite(degrees) || !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(half_width) ||
      !std::isfinite(half_height))
    return refuse(error, "crop: the box is not a number");
  if (empty_canvas(document)) return refuse(error, "document has no canvas");
  const std::int32_t tenths = normalised_tenths(degrees).value_or(0);
  std::int32_t new_rows = document.height, new_cols = document.width;
  if (tenths != 0) {
    if (!rotated_size_checked(document.height, document.width, tenths, &new_rows, &new_cols, error)) return false;
    if (!check_canvas_limits(new_rows, new_cols, error)) return false;
    // The centre turns about the canvas centre with the image.
    const double theta = tenths / 10.0 * std::numbers::pi / 180.0;
    // dx and dy are taken before cx is overwritten, as both new coordinates need the old centre.
    // On 100 rows by 200 columns turned 90° to 200 by 100, the point (200, 50) has dx = 100 and dy
    // = 0 and lands at (50, 200).
    const double dx = cx - document.width / 2.0, dy = cy - document.height / 2.0;
    cx = new_cols / 2.0 + std::cos(theta) * dx - std::sin(theta) * dy;
    cy = new_rows / 2.0 + std::sin(theta) * dx + std::cos(theta) * dy;
  }
  // Trims the box to the canvas: centre 10 with half width 20 gives edges 0 and 30. A box wholly
  // outside collapses onto one edge and is refused as empty below, before any turn has been made.
  const auto edge = [](double v, std::int32_t limit) {
    return static_cast<std::int32_t>(std::clamp(std::round(v), 0.0, static_cast<double>(limit)));
  };
  const IRect rect{edge(cy - half_height, new_rows), edge(cx - half_width, new_cols), edge(cy + half_height, new_rows),
                   edge(cx + half_width, new_cols)};
  if (rect.empty()) return refuse(error, "crop: the box lies outside the image");
  if (tenths != 0) {
    if (!rotate_arbitrary(document, history, degrees, interp, fill, error, "Rotate", follow)) return false;
    // The box was computed for the predicted size, so it only holds if the turn produced exactly
    // that canvas.
    if (document.height != new_rows || document.width != new_cols) return refuse(error, "crop: the turn changed the size");
  }
  // A box covering the whole canvas with no change asked for by `finish` needs no crop, and the
  // call succeeds with the turn alone, or with nothing done when the angle was 0.
  if (rect == IRect{0, 0, new_rows, new_cols} && !crop_target(finish, new_rows, new_cols, document.dpi).changes)
    return true;
  return crop(document, history, rect, fill, error, follow, finish);
}

}  // namespace photodoc::geometry_ops
