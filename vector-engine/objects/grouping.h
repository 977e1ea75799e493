#pragma once

// Group and Ungroup of selected objects, and the availability of the
// clipping-mask commands. Both commands keep the look of what they move:
// Group composes into a moved node's transform the transforms of the
// ancestors it leaves; Ungroup carries the group's transform, opacity,
// hiding and inheritable presentation properties down to its children, and
// leaves a group that clips, masks or filters its content whole. A group is
// a "g" or an "a" element.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "vector-engine/geometry/mat3.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/transaction.h"

namespace svgscene {

struct GroupResult {
  bool ok = false;
  std::uint64_t group = 0;  // the new "g"
  std::string error;        // when not ok
};

struct UngroupResult {
  bool ok = false;
  std::vector<std::uint64_t> ids;  // the selection after the step, in document order
  std::string error;               // when not ok
  std::string notice;              // when groups were left whole: why
};

struct ClipCaps {
  bool make = false;     // Make mask applies
  bool release = false;  // Release mask applies
};

// A new "g" with the given "id" on top of `layer` holding the selected
// elements in document order: one "Group Elements" step. Refused for an empty
// selection, a missing layer, and a selection that holds the layer or one of
// its ancestors.
GroupResult group(Scene& scene, const std::vector<std::uint64_t>& ids, std::uint64_t layer, std::string_view id_text);

// Takes the selected groups apart in one "Ungroup Elements" step; the
// children take each group's place. Other selected elements stay selected.
UngroupResult ungroup(Scene& scene, const std::vector<std::uint64_t>& ids);

// Two or more elements: make. One "g": release when it has a "clip-path",
// else make when it holds more than one element besides titles.
ClipCaps clip_caps(Scene& scene, const std::vector<std::uint64_t>& ids);

// Whether `id` is one of `nodes` or lies inside one. Commands that hold back
// their moves to make them as one batch ask it before they read a place or
// a look that a held move would change.
bool lies_within(Scene& scene, std::uint64_t id, const std::unordered_set<std::uint64_t>& nodes);

// Sets the node's "transform" to `group` × its own transform.
void push_transform_down(Transaction& tx, const Mat3& group, std::uint64_t id);

}  // namespace svgscene
