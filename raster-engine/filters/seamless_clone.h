#pragma once

// Gradient-domain cloning: a multigrid solver of the Poisson equation on the
// masked cells of a float plane, and the 8-bit clone that uses it to paste
// a source into a target so that the paste keeps its own gradients while its
// border takes the target's values.

#include <cstdint>
#include <string>

namespace photodoc::fast {

struct PoissonOptions {
  std::int32_t max_cycles = 40;  // below 1 counts as 1
  double tolerance = 0.2 / 255;  // largest absolute residual that stops the cycles
  std::int32_t pre_smooth = 2;   // red-black sweeps before the coarse correction
  std::int32_t post_smooth = 2;  // and after it
  std::int32_t min_size = 8;     // no level narrower or lower; below 5 counts as 4
  std::int32_t threads = 0;      // 0: the kernel pool; 1: the calling thread
};

struct PoissonStats {
  std::int32_t cycles = 0;
  double residual = 0;
  bool converged = false;
};

// 1: mixed gradients (the stronger of source and target per direction);
// any other value: the guide's gradients alone.
enum class SeamlessMode : std::int32_t { Normal = 0, Mixed = 1, Monochrome = 2 };

// Solves 4x - (the four neighbours) = b on the free cells: those off the
// plane's outer border whose mask byte is 128 or more. Other cells keep x0.
// Strides count floats (bytes for the mask). Not reaching the tolerance is
// no failure.
bool poisson_solve(const float* b, std::int64_t b_stride, const float* x0, std::int64_t x0_stride,
                   const std::uint8_t* mask, std::int64_t mask_stride, float* out, std::int64_t out_stride,
                   std::int32_t width, std::int32_t height, const PoissonOptions& options, PoissonStats* stats,
                   std::string* error);

// `guide` may be null: the source's own gradients are used.
bool seamless_clone_u8(const std::uint8_t* target, std::int64_t target_stride, const std::uint8_t* source,
                       std::int64_t source_stride, const std::uint8_t* guide, std::int64_t guide_stride,
                       const std::uint8_t* mask, std::int64_t mask_stride, std::uint8_t* out, std::int64_t out_stride,
                       std::int32_t width, std::int32_t height, SeamlessMode mode, const PoissonOptions& options,
                       PoissonStats* stats, std::string* error);

}  // namespace photodoc::fast
