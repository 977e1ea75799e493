#pragma once

// Free Transform of a pixel layer (the whole layer, its linked mask going
// along, or only its selected pixels, the selection following them) and the
// fixed flips and turns that reuse it; and the same for a layer's mask
// alone, which never touches the layer's pixels. Each call is one History
// step; a call that changes nothing records nothing. Angles turn clockwise
// as seen on the canvas. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/document/irect.h"
#include "raster-engine/geometry/geometry_frame.h"

namespace photodoc {
class DivuzDocument;
class History;
class Layer;
class PixelLayer;
}  // namespace photodoc

namespace photodoc::geometry_ops {

// One call's transform: source box origin, destination box origin, scales,
// the destination box's centre and the rotation's cosine and sine.
struct FreeTransform {
  double source_left = 0, source_top = 0;
  double destination_left = 0, destination_top = 0;
  double scale_x = 1, scale_y = 1;
  double centre_x = 0, centre_y = 0;
  double cosine = 1, sine = 0;
};

// Flip codes.
enum FlipCode : int { kFlipNone = 0, kFlipHorizontal = 1, kFlipVertical = 2 };

// Degrees to whole tenths in (-1800, 1800], halves away from zero.
std::int32_t transform_tenths(double degrees);
FreeTransform make_free_transform(const IRect& source, double left, double top, double right, double bottom,
                                  std::int32_t tenths);
// The identity box on `area` turned by `tenths`.
FreeTransform identity_transform(const IRect& area, std::int32_t tenths);
// A rectangle through the box map; at least one pixel each way.
IRect box_map(const FreeTransform& t, const IRect& rect);
// Where a rows x cols plane lands after the rotation about the centre.
IRect place_rotated(const FreeTransform& t, const IRect& mapped, std::int32_t rows, std::int32_t cols);
IRect mirror_for(const FreeTransform& t, const IRect& rect, int flip);

// The fixed kinds: 0 "Flip Horizontal", 1 "Flip Vertical", 2 "Rotate 180°",
// 3 "Rotate 90° CW", 4 "Rotate 90° CCW"; any other kind changes nothing
// under the label "Flip Horizontal".
struct FixedTransform {
  const char* label;
  std::int32_t tenths;
  int flip;
};
FixedTransform fixed_transform(std::int64_t kind);

// `fill` holds background bytes in plane values (missing planes take the
// mode's paper). The destination box is left, top, right, bottom.
bool free_transform_layer(DivuzDocument& document, History& history, std::uint64_t layer_id, const IRect& source,
                          Interp interp, const std::vector<std::uint8_t>& fill, std::string* error, double left,
                          double top, double right, double bottom, double degrees);
bool transform_layer(DivuzDocument& document, History& history, std::uint64_t layer_id, std::int64_t kind,
                     const std::vector<std::uint8_t>& fill, std::string* error);

// The mask alone; `fill` is the grey the moved part leaves behind.
bool free_transform_mask(DivuzDocument& document, History& history, std::uint64_t layer_id, const IRect& source,
                         Interp interp, std::uint8_t fill, std::string* error, double left, double top, double right,
                         double bottom, double degrees);
bool transform_mask(DivuzDocument& document, History& history, std::uint64_t layer_id, std::int64_t kind,
                    std::uint8_t fill, std::string* error);

}  // namespace photodoc::geometry_ops
