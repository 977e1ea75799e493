#pragma once

// Punk & Bloat, Twirl, Free Distort, Zig Zag and Scribble and Tweak: each
// selected shape is rewritten about its own box, one undo step per call.
// Parameters that would change nothing open no transaction.

#include <cstdint>
#include <vector>

#include "vector-engine/geometry/path_distortions.h"
#include "vector-engine/objects/selection_path_rewriting.h"
#include "vector-engine/scene/scene.h"

namespace svgscene {

DistortResult punk_bloat_selection(Scene& scene, const std::vector<std::uint64_t>& ids, double amount);
DistortResult twirl_selection(Scene& scene, const std::vector<std::uint64_t>& ids, double angle);
DistortResult free_distort_selection(Scene& scene, const std::vector<std::uint64_t>& ids, const FreeDistortOffsets& offsets);
DistortResult zigzag_selection(Scene& scene, const std::vector<std::uint64_t>& ids, double size, std::int32_t ridges,
                               bool smooth);
DistortResult tweak_selection(Scene& scene, const std::vector<std::uint64_t>& ids, const TweakOptions& options);

}  // namespace svgscene
