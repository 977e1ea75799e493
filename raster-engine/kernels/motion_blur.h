#pragma once

// Motion Blur: every sample becomes the rounded mean of the 2 half + 1
// samples around it on a digital line at the given angle. Along the line's
// major axis every coordinate holds one sample; the minor coordinate is the
// slope times the major one, rounded. Samples beyond the plane repeat its
// edge samples; samples beyond the rect but inside the plane are real
// neighbours.

#include <cstdint>
#include <string>

#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

struct MotionGeometry {
  bool x_major = true;  // the major axis is the column axis
  double slope = 0;     // minor change per major unit, -1..1
  std::int32_t half = 0;
};

// The direction rule for callers that draw the blur themselves: a distance
// <= 0 gives {true, 0, 0}, above 999 acts as 999; a non-finite angle acts
// as 0.
MotionGeometry motion_blur_geometry(int distance, double angle);

// angle in degrees (finite, -360..360), distance in pixels (1..999). When
// the half length rounds to 0 the rect is copied.
template <typename View>
bool motion_blur_impl(const View& source, const View& destination, const IRect& rect, double angle, int distance,
                      std::string* error);

extern template bool motion_blur_impl<View8>(const View8&, const View8&, const IRect&, double, int, std::string*);
extern template bool motion_blur_impl<View16>(const View16&, const View16&, const IRect&, double, int, std::string*);

bool motion_blur_u8(const View8& source, const View8& destination, const IRect& rect, double angle, int distance,
                    std::string* error);
bool motion_blur_u16(const View16& source, const View16& destination, const IRect& rect, double angle, int distance,
                     std::string* error);

}  // namespace photodoc::fast
