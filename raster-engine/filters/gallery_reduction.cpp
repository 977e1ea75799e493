#include "raster-engine/filters/gallery_reduction.h"

namespace photodoc::filters {

std::int64_t gallery_reduction_factor(std::int32_t, std::int32_t, std::int64_t) { return 1; }

std::int32_t gallery_reduced_side(std::int32_t side, std::int64_t) { return side; }

bool reduce_for_gallery(const std::vector<Plane8>&, const Plane8*, std::int64_t, std::vector<Plane8>& out_planes,
                        std::optional<Plane8>& out_alpha) {
  out_planes.clear();
  out_alpha.reset();
  return false;
}

}  // namespace photodoc::filters
