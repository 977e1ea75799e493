#pragma once

// The reduced copy of a layer on which the Filter Gallery previews chains:
// each output pixel is the mean of an f x f block, colour weighted by alpha
// so transparent pixels lend no colour.

#include <cstdint>
#include <optional>
#include <vector>

#include "raster-engine/document/pixel_layer.h"

namespace photodoc::filters {

// 1 when max_dim < 1 or the larger side already fits, else
// ceil(max(width, height) / max_dim).
std::int64_t gallery_reduction_factor(std::int32_t width, std::int32_t height, std::int64_t max_dim);

// The reduced side: max(1, ceil(side / factor)).
std::int32_t gallery_reduced_side(std::int32_t side, std::int64_t factor);

// Colour planes and alpha reduced by `factor` (blocks clipped at the last
// row and column): colour Σ(a·v) / Σa rounded half up (0 where Σa is 0),
// a = the alpha byte or 255 without alpha; alpha the plain block mean
// rounded the same way. factor 1 copies. False when memory runs out.
bool reduce_for_gallery(const std::vector<Plane8>& planes, const Plane8* alpha, std::int64_t factor,
                        std::vector<Plane8>& out_planes, std::optional<Plane8>& out_alpha);

}  // namespace photodoc::filters
