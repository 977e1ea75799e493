/*
 * Each function first turns away parameters that would leave the shapes as they are, then hands
 * rewrite_selection_paths an undo label and a lambda that maps one path to its distorted form. An
 * early return gives a default DistortResult and does not touch the scene.
 */
#include "vector-engine/objects/distortions.h"

#include <cmath>

namespace svgscene {

DistortResult punk_bloat_selection(Scene& scene, const std::vector<std::uint64_t>& ids, double amount) {
  // The negated comparison also catches NaN, for which `amount < 1e-9` would be false and let it
  // through.
  if (!(std::fabs(amount) >= 1e-9)) return {};
  return rewrite_selection_paths(scene, ids, "Punk & Bloat", [amount](const PathData& p) { return punk_bloat_path(p, amount); });
}

DistortResult twirl_selection(Scene& scene, const std::vector<std::uint64_t>& ids, double angle) {
  if (!(std::fabs(angle) >= 1e-9)) return {};
  return rewrite_selection_paths(scene, ids, "Twirl", [angle](const PathData& p) { return twirl_path(p, angle); });
}

DistortResult free_distort_selection(Scene& scene, const std::vector<std::uint64_t>& ids, const FreeDistortOffsets& o) {
  const double sum = std::fabs(o.dx0) + std::fabs(o.dy0) + std::fabs(o.dx1) + std::fabs(o.dy1) + std::fabs(o.dx2) +
                     std::fabs(o.dy2) + std::fabs(o.dx3) + std::fabs(o.dy3);
  // Summing absolute values keeps opposite offsets from cancelling: 5 and -5 give 10, not 0. One
  // infinite or NaN offset makes the whole sum non-finite.
  if (!(sum >= 1e-9) || !std::isfinite(sum)) return {};
  return rewrite_selection_paths(scene, ids, "Free Distort", [o](const PathData& p) { return free_distort_path(p, o); });
}

DistortResult zigzag_selection(Scene& scene, const std::vector<std::uint64_t>& ids, double size, std::int32_t ridges,
                               bool smooth) {
  // Size is compared without fabs, so a negative one is refused too.
  if (!(size > 1e-9) || !std::isfinite(size) || ridges < 1) return {};
  return rewrite_selection_paths(scene, ids, "Zig Zag",
                                 [=](const PathData& p) { return zigzag_path(p, size, ridges, smooth); });
}

DistortResult tweak_selection(Scene& scene, const std::vector<std::uint64_t>& ids, const TweakOptions& options) {
  if (!std::isfinite(options.h) || !std::isfinite(options.v)) return {};
  if (std::fabs(options.h) < 1e-9 && std::fabs(options.v) < 1e-9) return {};
  if (!options.anchors && !options.in_ctrl && !options.out_ctrl) return {};
  return rewrite_selection_paths(scene, ids, "Scribble and Tweak",
                                 [options](const PathData& p) { return tweak_path(p, options); });
}

}  // namespace svgscene
