#pragma once

// Blend objects: a "g" marked "data-wexo-blendobj" holding two or more key
// shapes, back to front, and between each pair of neighbouring keys a number
// of step paths whose geometry, paint and opacities pass from the first key
// to the second. Steps are written once; Blend Options rebuilds them from the
// keys' current state. Make Blend, Blend Options and Release Blend are one
// undo step each, or no change when they answer ok false.

#include <cstdint>
#include <vector>

#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/scene/node.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/transaction.h"

namespace svgscene {

struct BlendResult {
  bool ok = false;
  std::uint64_t blend = 0;  // made or re-stepped; 0 for a release
  std::int32_t steps = 0;   // the step count applied (0 for a release)
  std::int32_t count = 0;   // steps built, or keys released
  std::vector<std::uint64_t> ids;  // selected: the blend object, or the released keys
};

// Steps are held to 1..256. Every step takes one id from `next_id`.
BlendResult blend_make(Scene& scene, const std::vector<std::uint64_t>& selection, const IdSource& next_id, int steps);
BlendResult blend_set_steps(Scene& scene, const std::vector<std::uint64_t>& selection, const IdSource& next_id,
                            int steps);
BlendResult blend_release(Scene& scene, const std::vector<std::uint64_t>& selection);

// Make Blend applies: two or more selected blendable shapes in the first
// one's viewport (shapes of other nested viewports are left out).
bool blend_caps_a(Scene& scene, const std::vector<std::uint64_t>& selection);
// The first selected blend object, in the order given; 0 when none.
std::uint64_t blend_caps_b(const Scene& scene, const std::vector<std::uint64_t>& selection);
// The stored step count (8 when unreadable), held to 1..256; -1 for a node
// that is no blend object.
int blend_caps_steps(const Node& node);

bool is_blend_object(const Node& node);
// A path, rect, circle, ellipse, line, polyline or polygon with something to draw.
bool is_blendable_shape(Scene& scene, const Node& node);

// Moves the node under the new parent at `index`, rewriting its transform so
// that it draws where it drew before.
void reparent_keep_appearance(Scene& scene, Transaction& tx, std::uint64_t id, std::uint64_t new_parent,
                              std::size_t index);

// Replaces the blend object's steps inside the open transaction; the number
// of steps built.
int rebuild_blend_steps(Scene& scene, Transaction& tx, std::uint64_t blend, int steps, const IdSource& next_id);

}  // namespace svgscene
