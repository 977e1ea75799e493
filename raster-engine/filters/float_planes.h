#pragma once

// Byte rows to float planes and back, and the box mean: the first steps of
// every float-plane kernel. Failures answer false with a sentence that
// starts with the function's name and write nothing to the destination.

#include <cstdint>
#include <string>

#include "raster-engine/filters/plane_f.h"

namespace photodoc::fast {

// Every float = scale * byte. `stride` is in bytes. On the calling thread.
bool u8_to_float(const std::uint8_t* source, std::int32_t width, std::int32_t height, std::int64_t stride,
                 const PlaneF& destination, std::string* error, float scale);

// Every byte = scale * value (a float product) rounded half away from zero
// and limited to 0..255; NaN gives 0. `stride` is in bytes. On the calling
// thread.
bool float_to_u8(const ConstPlaneF& source, std::uint8_t* destination, std::int32_t width, std::int32_t height,
                 std::int64_t stride, std::string* error, float scale);

// The mean of the (2 radius + 1)² box around every sample, the box clipped
// to the plane and divided by the samples inside it. Sums in double, results
// stored as float. The destination may be the source. radius 0 copies;
// radii beyond the larger side act as that side. `threads` <= 0: the
// process pool. `scratch` (optional) holds the horizontal pass, so that a
// caller running several box means reuses one plane: it is allocated when
// it does not have the source's size.
bool box_mean(const ConstPlaneF& source, int radius, const PlaneF& destination, int threads, std::string* error,
              OwnedPlaneF* scratch = nullptr);
// The same with the horizontal pass in a caller's plane of the source's size
// that is neither the source nor the destination.
bool box_mean(const ConstPlaneF& source, int radius, const PlaneF& destination, const PlaneF& scratch, int threads,
              std::string* error);

}  // namespace photodoc::fast
