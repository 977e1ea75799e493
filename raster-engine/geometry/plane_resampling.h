#pragma once

// Whole-plane resizing: a plane is replaced by its resampled version, the
// destination allocated here. Failure leaves the plane as it was.

#include <cstdint>
#include <string>

#include "raster-engine/document/plane16.h"
#include "raster-engine/document/plane8.h"

namespace photodoc::geometry_ops {

// Kernel kinds (photodoc::fast::ResampleKind) for each axis.
struct SamplingKinds {
  int vertical = 0;    // rows
  int horizontal = 0;  // columns
};

// Replaces `plane` by its rows x cols resampling. An empty plane, or one of
// that size already, succeeds untouched. Sentences: "resample: plane wider
// than 30720 px", "resample: allocation failed", "resample: bad plane".
bool resample_plane8(Plane8& plane, std::int32_t rows, std::int32_t cols, SamplingKinds kinds,
                     std::string* error = nullptr);
bool resample_plane16(Plane16& plane, std::int32_t rows, std::int32_t cols, SamplingKinds kinds,
                      std::string* error = nullptr);
// Replaces `out` by the rows x cols resampling of `source`, which stays as
// it is; a source of that size already is copied. An empty source empties
// `out`. On failure `out` is left as it was; the same sentences.
bool resample_plane8_from(const Plane8& source, Plane8& out, std::int32_t rows, std::int32_t cols,
                          SamplingKinds kinds, std::string* error = nullptr);
bool resample_plane16_from(const Plane16& source, Plane16& out, std::int32_t rows, std::int32_t cols,
                           SamplingKinds kinds, std::string* error = nullptr);

}  // namespace photodoc::geometry_ops
