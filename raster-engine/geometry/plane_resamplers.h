#pragma once

// The plane resamplers of the document and layer operations: the separable
// resize over one plane, the kinds an Interp asks for, and the 8-bit proxy
// rebuilt from a 16-bit twin. A call may fan out over the worker pool.

#include <cstdint>
#include <string>

#include "raster-engine/document/mode.h"
#include "raster-engine/geometry/geometry_frame.h"

namespace photodoc {
class PixelLayer;
class Plane8;
class Plane16;
}  // namespace photodoc

namespace photodoc::geometry_ops {

// Sampling kinds of the plane resize (0 Nearest, 1 Bilinear, 2 Bicubic,
// 3 Lanczos3, 4 Area), chosen separately per axis.
struct SamplingKinds {
  std::int32_t vertical = 0;
  std::int32_t horizontal = 0;
};
SamplingKinds sampling_kinds_for(Mode mode, Interp interp, std::int32_t src_rows, std::int32_t src_cols,
                                 std::int32_t dst_rows, std::int32_t dst_cols);

// Replace a plane by its rows × cols resample; empty or same-size planes
// succeed untouched.
bool resample_plane8(Plane8& plane, std::int32_t rows, std::int32_t cols, SamplingKinds kinds, std::string* error);
bool resample_plane16(Plane16& plane, std::int32_t rows, std::int32_t cols, SamplingKinds kinds, std::string* error);
bool resample_plane8_for(const DivuzDocument& document, Plane8& plane, std::int32_t rows, std::int32_t cols,
                         std::string* error, Interp interp);
bool resample_plane8_by_mode(Plane8& plane, std::int32_t rows, std::int32_t cols, Mode mode, Interp interp,
                             std::string* error);
// Every plane of the layer (twins included) to rows × cols; bounds untouched.
bool resample_layer_planes(PixelLayer& layer, std::int32_t rows, std::int32_t cols, Mode mode, Interp interp,
                           std::string* error);
// Rebuilds `plane` from the high bytes of `twin`; false when allocation fails.
bool proxy_from_twin(const Plane16& twin, Plane8& plane);

}  // namespace photodoc::geometry_ops
