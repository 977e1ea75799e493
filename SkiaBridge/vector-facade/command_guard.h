#pragma once

// The one catch of the vector facade's commands: engine commands report
// failures by their results, so only running out of memory can escape them,
// and that too is the command's empty answer. A step an engine command had
// already committed stays on the undo stack.

#include <new>

namespace skiabridge {

template <typename Result, typename Run>
Result wexo_guarded(Result fallback, Run run) {
  try {
    return run();
  } catch (const std::bad_alloc&) {
    return fallback;
  }
}

}  // namespace skiabridge
