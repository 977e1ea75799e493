#pragma once

// Diffuse: every sample is replaced by one of its eight neighbours, chosen
// at random (kept only when darker or lighter in those modes) or, in the
// anisotropic mode, the neighbour closest in value. The random choice comes
// from a stream per source row, so results depend only on the seed.

#include <cstdint>
#include <string>

#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

enum class DiffuseMode : std::uint32_t { normal = 0, darken = 1, lighten = 2, anisotropic = 3 };

// Seeds below 1 count as 1.
template <typename View>
bool diffuse_impl(const View& source, const View& destination, const IRect& rect, DiffuseMode mode,
                  std::uint32_t seed, std::string* error);

}  // namespace photodoc::fast
