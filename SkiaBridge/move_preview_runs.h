#pragma once

// The runs of paint order a live move draws as separate pictures: the moved
// nodes' runs merged (at most 8, else one run from 0), and the gaps of
// unmoved nodes before, between and after them, so that replaying
// gap, moved, gap, moved, …, last gap keeps the document's stacking.

#include <cstdint>
#include <utility>
#include <vector>

namespace skiabridge {

// Half-open [first, end).
using PaintRun = std::pair<std::int32_t, std::int32_t>;

struct MovePreviewRuns {
  std::vector<PaintRun> selected;
  // One more than `selected`: the last runs from the end of the last moved
  // run to the end of paint order.
  std::vector<PaintRun> rest;
};

MovePreviewRuns move_preview_runs(std::vector<PaintRun> moved);

}  // namespace skiabridge
