#pragma once

// The guided filter (an edge-aware smoothing of `input` steered by a guide
// plane, or by three colour planes), optionally on a subsampled grid whose
// coefficients are brought back bilinearly. Statistics are box means
// (float_planes.h); coefficients are computed in double and stored as
// float. Failures answer false with a sentence and leave the destination
// untouched.

#include <cstdint>
#include <string>

#include "raster-engine/filters/plane_f.h"

namespace photodoc::fast {

struct GuidedOptions {
  std::int32_t radius = 0;     // box radius in full-resolution pixels
  double eps = 0;              // added to the guide's variance
  std::int32_t subsample = 1;  // 1: full resolution
  std::int32_t threads = 0;    // <= 0: the process pool
};

// The destination may be the guide or the input plane. Guide and input are
// one plane when their data pointers and strides are equal.
bool guided_filter(const ConstPlaneF& guide, const ConstPlaneF& input, const GuidedOptions& options,
                   const PlaneF& destination, std::string* error);

// `guides` points at three planes: the guide's colour channels.
bool guided_filter_color(const ConstPlaneF* guides, const ConstPlaneF& input, const GuidedOptions& options,
                         const PlaneF& destination, std::string* error);

}  // namespace photodoc::fast
