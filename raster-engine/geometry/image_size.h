#pragma once

// Image Size: the pixels resampled to a new size (optionally with a new
// resolution), or the resolution alone, one History step "Image Size" each;
// and the resampling choices it shares with masks and the selection. Main
// thread only; the resampling kernels fan out over the worker pool inside a
// call.

#include <cstdint>
#include <string>

#include "raster-engine/document/mode.h"
#include "raster-engine/geometry/geometry_frame.h"
#include "raster-engine/geometry/plane_resampling.h"

namespace photodoc {
class PixelLayer;
}  // namespace photodoc

namespace photodoc::geometry_ops {

// New pixel size and, when dpi > 0, a new resolution.
bool resample(DivuzDocument& document, History& history, std::int64_t rows, std::int64_t cols, Interp interp,
              std::string* error, double dpi = 0, const StepFollower& follow = {});
// The in-place resample used as a mutation (by the crop tool's crop); no
// step. A resolution of 0 keeps the document's.
bool image_size_mutate(DivuzDocument& document, std::int32_t rows, std::int32_t cols, Interp interp, double dpi,
                       ExtraChanges& extra, std::string& message);
// The resolution alone; no pixel changes.
bool image_size_meta(DivuzDocument& document, History& history, double dpi, std::string* error);

// Kinds per axis: Nearest on both in Bitmap and Indexed documents; for
// Automatic, Area when an axis shrinks to half or less, else Lanczos3.
SamplingKinds sampling_kinds_for(Mode mode, Interp interp, std::int32_t src_rows, std::int32_t src_cols,
                                 std::int32_t dst_rows, std::int32_t dst_cols);
bool resample_plane8_for(const DivuzDocument& document, Plane8& plane, std::int32_t rows, std::int32_t cols,
                         std::string* error, Interp interp);
bool resample_plane8_by_mode(Plane8& plane, std::int32_t rows, std::int32_t cols, Mode mode, Interp interp,
                             std::string* error);
// Every plane of the layer (twins included) to rows × cols; bounds untouched.
bool resample_layer_planes(PixelLayer& layer, std::int32_t rows, std::int32_t cols, Mode mode, Interp interp,
                           std::string* error);

}  // namespace photodoc::geometry_ops
