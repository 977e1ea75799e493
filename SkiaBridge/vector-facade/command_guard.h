#pragma once

// The one catch of the vector facade's commands: engine commands report
// failures by their results, so only running out of memory can escape them,
// and that too is the command's empty answer. A step an engine command had
// already committed stays on the undo stack.

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "SkiaBridge/master/master_nodes.h"

namespace skiabridge {

template <typename Result, typename Run>
Result wexo_guarded(Result fallback, Run run) {
  try {
    return run();
  } catch (const std::bad_alloc&) {
    return fallback;
  }
}

// A command on the elements the nids name: the empty answer without a
// master or when none of them is found, else `run(ids)`, guarded.
template <typename Result, typename Run>
Result wexo_guarded_on_nids(svgscene::Scene* master, const std::vector<std::string>& nids, Run run) {
  if (master == nullptr) return Result{};
  return wexo_guarded<Result>(Result{}, [&]() -> Result {
    const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master, nids);
    if (ids.empty()) return Result{};
    return run(ids);
  });
}

}  // namespace skiabridge
