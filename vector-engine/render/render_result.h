#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace svgscene {

// The counters of one render. Whatever the renderer cannot draw is skipped
// and noted under a kind ("paint-unresolved", "use-unresolved", "use-recursive",
// "image-unresolved", "filter-unresolved", "filter-primitive",
// "filter-limit", "mask-unresolved", "mask-recursive", "mesh", "text", "text-advanced",
// "text-gradient", "reference-limit"); `unresolved` is the sum of them.
struct RenderResult {
  std::int32_t elements = 0;  // element nodes reached by the walk
  std::int32_t shapes = 0;
  std::int32_t images = 0;
  std::int32_t texts = 0;
  std::int32_t groups = 0;
  std::int32_t uses = 0;
  std::int32_t clips = 0;
  std::int32_t gradients = 0;
  std::int32_t patterns = 0;
  std::int32_t meshes = 0;
  std::int32_t markers = 0;  // vertices that carried a resolved marker
  std::int32_t filters = 0;
  std::int32_t masks = 0;
  std::int32_t aligned_strokes = 0;
  std::int32_t non_scaling_strokes = 0;
  std::int32_t layers = 0;  // offscreen layers for opacity and knockout
  std::int32_t unresolved = 0;
  std::map<std::string, std::int32_t, std::less<>> unresolved_kinds;

  // Adds another render's counters, as when row bands draw one frame.
  RenderResult& operator+=(const RenderResult& other) {
    for (auto [field, from] : {std::pair{&elements, other.elements}, {&shapes, other.shapes}, {&images, other.images},
                               {&texts, other.texts}, {&groups, other.groups}, {&uses, other.uses},
                               {&clips, other.clips}, {&gradients, other.gradients}, {&patterns, other.patterns},
                               {&meshes, other.meshes}, {&markers, other.markers}, {&filters, other.filters},
                               {&masks, other.masks}, {&aligned_strokes, other.aligned_strokes},
                               {&non_scaling_strokes, other.non_scaling_strokes}, {&layers, other.layers},
                               {&unresolved, other.unresolved}}) {
      *field += from;
    }
    for (const auto& [kind, count] : other.unresolved_kinds) unresolved_kinds[kind] += count;
    return *this;
  }

  void note(std::string_view kind) {
    ++unresolved;
    auto it = unresolved_kinds.find(kind);
    if (it == unresolved_kinds.end()) {
      unresolved_kinds.emplace(std::string(kind), 1);
    } else {
      ++it->second;
    }
  }
};

}  // namespace svgscene
