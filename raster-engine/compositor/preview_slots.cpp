/*
 * Fills and empties the preview slots and tells the caller, by the return value, whether the next
 * frame may look different. Several setters hand over to the matching clear when the layer is 0 or
 * their input cannot be used. Clearing a slot that is already empty returns false and leaves the
 * serial alone, so no layer is redrawn for it. The colour filter and the planes preview live in
 * one content slot under one layer number, so what is done to one of them has to respect the
 * other.
 */
#include "raster-engine/compositor/preview_slots.h"

#include <algorithm>
#include <utility>

namespace photodoc {

bool PreviewSlots::set_colour_filter(std::uint64_t layer, ColorFilterRef filter, bool in_selection) {
  content_.layer = layer;
  content_.filter = std::move(filter);
  content_.filter_in_selection = in_selection;
  return moved();
}

bool PreviewSlots::clear_content_and_filter() {
  if (!content_.filter && !content_.layer && !content_.image && !filter_.layer) return false;
  content_ = {};
  filter_ = {};
  return moved();
}

bool PreviewSlots::set_filter(std::uint64_t layer, const filters::PreviewProgram& program, bool in_selection) {
  if (layer == 0 || !program.has_filter()) return clear_filter();
  filter_ = {layer, program, in_selection};
  return moved();
}

bool PreviewSlots::clear_filter() {
  if (!filter_.layer && !filter_.program.has_filter()) return false;
  filter_ = {};
  return moved();
}

bool PreviewSlots::set_adjustment(std::uint64_t layer, bool above, ColorFilterRef filter,
                                  PlanesFilterRef planes_filter) {
  if (layer == 0) {
    if (!adjustment_.layer) return false;
    adjustment_ = {};
  } else {
    adjustment_ = {layer, above, std::move(filter), std::move(planes_filter)};
  }
  return moved();
}

bool PreviewSlots::set_blend(std::uint64_t layer, std::uint8_t mode) {
  if (layer == blend_.layer && mode == blend_.mode) return false;
  blend_ = {layer, mode};
  return moved();
}

bool PreviewSlots::clear_blend() {
  if (!blend_.layer) return false;
  blend_ = {};
  return moved();
}

bool PreviewSlots::set_planes(std::uint64_t layer, const IRect& rect, std::shared_ptr<const ArgbImage> image) {
  content_.image = std::move(image);
  content_.image_rect = rect;
  content_.layer = layer;
  return true;
}

bool PreviewSlots::clear_planes() {
  if (!content_.image) return false;
  content_.image = nullptr;
  content_.image_rect = {};
  // A colour filter still in the slot needs the shared layer number; without one the slot becomes
  // empty.
  if (!content_.filter) content_.layer = 0;
  return true;
}

bool PreviewSlots::set_scale(std::uint64_t layer, const IRect& source, const double destination[4]) {
  const double width = destination[2] - destination[0], height = destination[3] - destination[1];
  // Written as !(x > 0) so that a NaN side clears the preview too, as a flipped or zero-sized
  // destination does.
  if (layer == 0 || source.empty() || !(width > 0) || !(height > 0)) return clear_transform();
  // Source columns 100 to 300 onto 50 to 150 give sx = 0.5 and an offset of 50 - 0.5 * 100 = 0, so
  // column 300 lands on 150.
  const double sx = width / source.width(), sy = height / source.height();
  // The flag of an earlier duplicating move stays as it was.
  cairo_matrix_init(&transform_.matrix, sx, 0, 0, sy, destination[0] - sx * source.left,
                    destination[1] - sy * source.top);
  transform_.layer = layer;
  return moved();
}

bool PreviewSlots::set_transform(std::uint64_t layer, const cairo_matrix_t& matrix, bool keeps_original) {
  if (layer == 0) return clear_transform();
  transform_ = {layer, matrix, keeps_original};
  return moved();
}

bool PreviewSlots::clear_transform() {
  if (!transform_.layer) return false;
  transform_ = {};
  return moved();
}

bool PreviewSlots::set_mask_transform(std::uint64_t layer, const cairo_matrix_t& matrix) {
  if (layer == 0) return end_mask_transform();
  // Starting from an empty slot drops the planes of an earlier lift; otherwise lifted() would stay
  // true for a whole-mask transform.
  mask_transform_ = {};
  mask_transform_.layer = layer;
  mask_transform_.matrix = matrix;
  return moved();
}

bool PreviewSlots::set_mask_lift(std::uint64_t layer, const cairo_matrix_t& matrix, const IRect& lift_rect,
                                 std::int32_t fill, std::shared_ptr<const Plane8> coverage,
                                 std::shared_ptr<const Plane8> content) {
  const auto fits = [&](const std::shared_ptr<const Plane8>& plane) {
    return plane && plane->has_data() && plane->rows == lift_rect.height() && plane->cols == lift_rect.width();
  };
  if (layer == 0 || lift_rect.empty() || !fits(coverage) || !fits(content)) return end_mask_transform();
  mask_transform_ = {layer, matrix, lift_rect, std::clamp(fill, 0, 255), std::move(coverage), std::move(content)};
  return moved();
}

bool PreviewSlots::end_mask_transform() {
  if (!mask_transform_.layer) return false;
  mask_transform_ = {};
  return moved();
}

bool PreviewSlots::set_substitute(std::uint64_t layer, std::shared_ptr<const ArgbImage> image, const IRect& rect) {
  substitute_ = {layer, std::move(image), rect};
  return moved();
}

bool PreviewSlots::take_slots(const PreviewSlots& other) {
  // The assignment overwrites the serial as well, so it is put back before moving on: with 7 here
  // and 3 in `other` the result is 8, a number this object has not used before.
  const std::uint64_t serial = serial_;
  *this = other;
  serial_ = serial;
  return moved();
}

}  // namespace photodoc
