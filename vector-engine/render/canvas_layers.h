#pragma once

// Offscreen layers on a Cairo context, the stand-in for saving a layer with
// an alpha or a blend mode. Every begin is matched by exactly one end.

#include <cairo.h>

#include "vector-engine/geometry/mat3.h"
#include "vector-engine/render/blend_modes.h"

namespace svgscene::renderer {

// Saves the state and opens a group. With `user_bounds` (in the current user
// space) the group is also clipped to the device pixels that cover it, which
// keeps the offscreen surface small; content outside is cut off.
void begin_layer(cairo_t* cr, const Rect* user_bounds = nullptr);
// Composites the group with the alpha and restores the state.
void end_layer_alpha(cairo_t* cr, double alpha);
// Composites the group with the blend mode and restores the state.
void end_layer_blend(cairo_t* cr, BlendMode mode);
// Composites the group with a Cairo operator and restores the state.
void end_layer_operator(cairo_t* cr, cairo_operator_t op);

// Intersects the clip with the rectangle, anti-aliased or not, whatever the
// context's own setting.
void clip_rect(cairo_t* cr, const Rect& rect, bool antialias);
// Intersects the clip with the current path, anti-aliased.
void clip_path_smooth(cairo_t* cr);

// Multiplies the canvas transformation by `m` when the product can be
// inverted; otherwise leaves the canvas as it was and returns false, and the
// caller draws nothing under it. A singular matrix would put the context in
// its error state and blank everything drawn after it.
bool transform_canvas(cairo_t* cr, const Mat3& m);
// Whether `m` can be inverted, with finite entries.
bool invertible(const Mat3& m);

// The current transformation as a matrix.
Mat3 current_matrix(cairo_t* cr);
// The user-space box in device pixels, rounded out.
Rect device_box(cairo_t* cr, const Rect& user_box);
// The clip's extent in device pixels, rounded out.
Rect device_clip_box(cairo_t* cr);

}  // namespace svgscene::renderer
