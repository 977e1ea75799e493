#pragma once

// Trap: in a CMYK layer, the cyan, magenta and yellow plates are spread
// outward under heavy black, so that a misregistered black plate shows no
// paper at its edges. Plate bytes hold 255 for paper and 0 for full ink, so
// spreading ink is a running minimum over a square window.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "raster-engine/geometry/geometry_kernels.h"

namespace photodoc {
class DivuzDocument;
class History;
}  // namespace photodoc

namespace photodoc::fast {

// The running minimum of one line of `count` samples (steps count samples)
// over a window of 2 × radius + 1, clamped at the line ends; constant cost
// per sample whatever the radius. `scratch1` and `scratch2` hold `count`
// samples each.
void min_filter_line_u8(const std::uint8_t* source, std::ptrdiff_t source_step, std::uint8_t* destination,
                        std::ptrdiff_t destination_step, int count, int radius, std::uint8_t* scratch1,
                        std::uint8_t* scratch2);

// Bands of [0, count) on the worker pool; fewer than 128 items run on the
// calling thread. Returns when all have run.
void trap_parallel_for(int count, const std::function<void(int first, int end)>& band);

// `plates` points at three views (cyan, magenta, yellow) changed in place:
// under every pixel whose black byte is below 128 each plate takes the
// minimum over the (2 × width + 1)² square around it, clipped to the image.
bool trap_cmy_under_black_u8(const GeoPlane<std::uint8_t>* plates, const GeoPlane<const std::uint8_t>& black,
                             int width, std::string* error);

}  // namespace photodoc::fast

namespace photodoc::geometry_ops {

// Traps the pixel layer `layer_id` of a CMYK document by `width` pixels
// (1…10; below 1 does nothing) as one History step "Trap". The selection is
// ignored.
bool trap(DivuzDocument& document, History& history, std::uint64_t layer_id, int width, std::string* error);

}  // namespace photodoc::geometry_ops
