#pragma once

// The scene commands that turn paths into brush strokes and back, each one
// undo step: Brush Stroke inserts a built stroke group, optionally in place
// of another node; Remove Brush puts plain stroked paths along the
// remembered spines in place of stroke groups.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "vector-engine/commands/stroke_elements.h"
#include "vector-engine/effects/brush_stroke_groups.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/scene/scene.h"

namespace svgscene {

struct BrushStrokeResult {
  bool ok = false;
  std::uint64_t node = 0;  // the new group
  std::int32_t stamps = 0;
  std::string label;
  std::string error;  // why the build refused, when it did for cost or markup
};

// Where a stroke group goes and what it replaces.
struct BrushStrokePlace {
  std::uint64_t parent = 0;
  std::size_t index = 0;
  std::uint64_t replaced = 0;  // 0: nothing
};

// An empty label is "Brush Stroke". Nothing changes when the build fails or
// the parent does not exist.
BrushStrokeResult brush_stroke(Scene& scene, const BrushStrokePlace& place, const ArcSampler& sampler,
                               const ArtBox& box, const BrushDef& def, const IdSource& next_id, bool select,
                               const std::string& label, const BrushStrokeInfo* info, const VelocityProfile* profile,
                               const BrushPaint* paint);

// One stroke group to turn back into a path.
struct RemoveBrushItem {
  std::uint64_t group = 0;  // it goes at the group's own place
  BrushStrokeInfo info;
  std::vector<std::pair<std::string, std::string>> extra;  // set on the path after its own attributes
};

struct RemoveBrushResult {
  bool ok = false;
  std::vector<std::uint64_t> nodes;  // the new paths, in item order
  std::vector<std::string> spines;
  std::string label;
};

// All items in one step (an empty label is "Remove Brush"); items whose
// group is missing or has no parent, or whose spine is empty, are skipped.
// Not ok, and nothing changed, when no item gives a path. The path takes the
// group's id (a fresh one when it has none) and the resolved paint.
RemoveBrushResult remove_brushes(Scene& scene, const std::vector<RemoveBrushItem>& items, const StrokeStyle& paint,
                                 const IdSource& next_id, bool select, const std::string& label);

}  // namespace svgscene
