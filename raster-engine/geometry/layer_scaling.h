#pragma once

// Scaling a layer into an integer box as one History step: a pixel layer is
// resampled (a linked mask scaled by the same proportions), a smart object
// only has its placement rescaled so that its placed extent fills the box.
// Main thread only.

#include <cstdint>
#include <string>

#include "raster-engine/document/irect.h"
#include "raster-engine/geometry/geometry_frame.h"

namespace photodoc {
class DivuzDocument;
class History;
}  // namespace photodoc

namespace photodoc::geometry_ops {

// "Scale Layer". A box of the same size elsewhere records only the move.
bool scale_layer(DivuzDocument& document, History& history, std::uint64_t layer_id, const IRect& box, Interp interp,
                 std::string* error);
// "Transform Smart Object"; the placed size is the source's size in points.
bool scale_smart_object(DivuzDocument& document, History& history, std::uint64_t layer_id, const IRect& box,
                        std::string* error, double width_pt, double height_pt);

}  // namespace photodoc::geometry_ops
