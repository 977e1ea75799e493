#pragma once

// Moving and rescaling placed smart objects with the canvas, and the layer
// walks the geometry operations share. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "raster-engine/document/irect.h"
#include "raster-engine/geometry/geometry_frame.h"

namespace photodoc {
class PixelLayer;
}  // namespace photodoc

namespace photodoc::geometry_ops {

// A layer's old pixel bounds to its new ones.
using RectMapper = std::function<IRect(const IRect&)>;

// Rescales every placed smart object: matrix left-multiplied by the scale
// (sx·q, sy·q) and moved by (tx, ty) pixels, bounds through `mapper`. Each
// change is applied and appended to `extra`.
bool scale_smart_placements(DivuzDocument& document, const RectMapper& mapper, ExtraChanges& extra,
                            std::string* error, double sx, double sy, double tx, double ty, double dpi_ratio);

// Composes every placed smart object's matrix with `canvas_map` (document
// points before the operation to points after it) and maps its bounds
// through `mapper`, for flips, turns and rotations. Each change is applied
// and appended to `extra`.
bool transform_smart_placements(DivuzDocument& document, const std::array<double, 6>& canvas_map,
                                const RectMapper& mapper, ExtraChanges& extra, std::string* error);

// Pixel layers in flatten order.
std::vector<PixelLayer*> pixel_layers_of(DivuzDocument& document);

// The Image Size rectangle rule: edges scaled by R'/R and C'/C, top-left
// floored, bottom-right ceiled, at least one pixel.
IRect map_rect_scaled(const IRect& rect, std::int32_t old_rows, std::int32_t old_cols, std::int32_t new_rows,
                      std::int32_t new_cols);

}  // namespace photodoc::geometry_ops

namespace photodoc {

// The axis-aligned document-pixel rectangle {x0, y0, x1, y1} the source
// rectangle (0, 0)-(w, h) points covers under a placement matrix at `dpi`;
// false for a bad size or resolution, or a rectangle past
// kMaxPlacedCoordinate.
bool placed_size_px(const double matrix[6], double width_pt, double height_pt, double dpi, double rect[4]);

namespace smart_object {
// The range placed rectangles must stay in.
inline constexpr double kMaxPlacedCoordinate = 1e9;
// {x0, y0, x1, y1} of a placed rectangle as layer bounds: at least one
// pixel, edges within 1e-6 of a whole pixel snapped to it.
IRect pixel_box(const double rect[4]);
}  // namespace smart_object

}  // namespace photodoc
