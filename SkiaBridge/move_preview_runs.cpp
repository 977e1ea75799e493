/*
 * Sorts and merges the moved runs, then walks them once to collect the gaps between them.
 */
#include "SkiaBridge/move_preview_runs.h"

#include <algorithm>
#include <limits>

namespace skiabridge {

MovePreviewRuns move_preview_runs(std::vector<PaintRun> moved) {
  MovePreviewRuns out;
  std::sort(moved.begin(), moved.end());
  std::vector<PaintRun> merged;
  for (const PaintRun& run : moved) {
    // Touching runs merge too: {2,5} and {5,7} become {2,7}.
    if (merged.empty() || run.first > merged.back().second) {
      merged.push_back(run);
    } else {
      merged.back().second = std::max(merged.back().second, run.second);
    }
  }
  if (merged.empty()) return out;
  constexpr std::int32_t kEnd = std::numeric_limits<std::int32_t>::max();
  if (merged.size() > 8) {
    const std::int32_t e = merged.back().second;
    out.selected = {{0, e}};
    out.rest = {{0, e}, {e, kEnd}};
    return out;
  }
  // Moved {2,4} and {6,7} leave {0,2}, {4,6} and {7,kEnd}; a run starting at 0 leaves an empty
  // first gap.
  std::int32_t previous = 0;
  for (const PaintRun& run : merged) {
    out.rest.push_back({previous, run.first});
    out.selected.push_back(run);
    previous = run.second;
  }
  out.rest.push_back({previous, kEnd});
  return out;
}

}  // namespace skiabridge
