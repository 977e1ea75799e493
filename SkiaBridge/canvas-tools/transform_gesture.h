#pragma once

// The arithmetic of the transform gestures (the cage's resize and rotate,
// the Scale, Rotate, Shear and Reflect tools) and the chrome they share: the
// ghost's paint and the pivot marker. World units, angles in degrees,
// positive clockwise on screen (y grows downwards).

#include <cairo.h>

#include <string_view>

#include "SkiaBridge/values/WexoCanvasViewOptions.h"
#include "SkiaBridge/values/WexoGestureRecord.h"
#include "SkiaBridge/values/WexoPoint.h"
#include "SkiaBridge/canvas-tools/tool_selection_host.h"
#include "vector-engine/geometry/mat3.h"

namespace skiabridge {

// What a drag on a resize grip gives: the factors and the point that stays.
struct ScaleAbout {
  double sx = 1;
  double sy = 1;
  WexoPoint anchor;
  // False when the box is flat: nothing to scale.
  bool valid = false;
};

struct ResizeDrag {
  svgscene::Rect box;  // the selection at the press
  svgscene::Rect ink;  // the same with strokes
  std::string_view dir;  // "nw", "n", … "se"
  WexoPoint down;
  WexoPoint pointer;
  bool shift = false;
  bool alt = false;
  WexoSnapConfig grid;
  // Some selected element is rotated or skewed: the grid does not apply.
  bool rotated = false;
  // Stroke widths scale with the objects.
  bool scaleStrokes = false;
};

ScaleAbout resize_factors(const ResizeDrag& drag);

// The turn of a drag in the rotate zone of the box's `dir` corner, about
// the box's centre; Shift keeps 45 degree steps. In -180..180.
double cage_rotate_angle(const svgscene::Rect& box, std::string_view dir, WexoPoint pointer, bool shift);

// A scale factor kept from shrinking the extent below one unit (a thousandth
// for thinner ones); the sign is kept so flips stay possible.
double sanitize_scale_factor(double factor, double extent);

// The nearest multiple of 45 degrees, halves away from zero.
double snap_45(double degrees);

// Mirror across the line through the origin at `axis` degrees.
svgscene::Mat3 reflect_core(double axis);

// `core` about the pivot.
svgscene::Mat3 about(const svgscene::Mat3& core, WexoPoint pivot);

// The bounds of the box's corners under `m`, for the live measurements.
svgscene::Rect mapped_box(const svgscene::Rect& box, const svgscene::Mat3& m);

// The ink box of a resize whose outline box is now `live`: the margins the
// strokes added to the outline `base` at the press (`ink`), times `f` (the
// strokes' own scale; 1 when they keep their width). `live` alone when a box
// is missing.
svgscene::Rect gesture_ink_box(const svgscene::Rect& live, const svgscene::Rect& base, const svgscene::Rect& ink,
                               double f);

struct TransformCommit;

// What Transform Again repeats of a committed gesture, about its pivot:
// scales in percent, turns counter-clockwise as the Transform dialog takes
// them, a mirror line as a "free" reflection. `box` is the selection's at
// the press, for the pivot's place in it.
WexoGestureRecord gesture_record(const TransformCommit& commit, const svgscene::Rect& box);

// The ghost's paint: #4F80FF, one view point wide.
void set_ghost_paint(cairo_t* cr, double backing);
// Crossed arms of 5 and a ring of 2 view points about the device point.
void draw_pivot_marker(cairo_t* cr, svgscene::Point device, double backing);

}  // namespace skiabridge
