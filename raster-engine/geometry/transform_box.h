#pragma once

// The Free Transform tool's box: a rectangle before rotation and its angle
// (degrees, clockwise on the canvas, about the box centre), and the edits of
// its numeric fields, each keeping one of nine reference points fixed in
// document space. Reference indexes 0 to 8 read a 3 x 3 grid row by row
// (0 top-left, 4 centre, 8 bottom-right); 9 or more count as the centre.
// Nothing here changes a document.

#include <cstdint>

#include "raster-engine/document/irect.h"

namespace photodoc {
class DivuzDocument;
}  // namespace photodoc

namespace photodoc::geometry_ops {

struct TransformBox {
  double left = 0, top = 0, right = 0, bottom = 0;
  double angle = 0;
};

// The bounding rectangle of the non-zero bytes of the layer's mask in
// document pixels; empty without a mask, pixels or any non-zero byte.
IRect transform_box_of(const DivuzDocument& document, std::uint64_t layer_id);
// Not finite gives 0; otherwise folded into (-180, 180], -0 giving 0.
double normalize_transform_angle(double degrees);
// The reference point's position; either output may be null.
void transform_state(const TransformBox& box, std::int32_t reference, double* x, double* y);
// A new size keeping the reference point; a non-finite size keeps the
// current one, half sizes stay at least 0.5.
TransformBox set_transform_field(const TransformBox& box, std::int32_t reference, double width, double height);
// The proportional partner of an edited width (width_is_set) or height.
double constrained_dimension(bool width_is_set, double width, double height, double value);
// Moves the box so that its reference point lies at (x, y); a non-finite
// coordinate leaves that axis.
TransformBox move_box_to_reference(const TransformBox& box, std::int32_t reference, double x, double y);
// Takes the normalised angle, keeping the reference point where it was.
TransformBox rotate_box_about_reference(const TransformBox& box, std::int32_t reference, double degrees);

}  // namespace photodoc::geometry_ops
