#pragma once

// The launch-time step of the area-text paragraph engine: once per process it
// puts the engine in the area reflow's slot when the engine can work, and
// says in the log whether it can. Main thread only.

#include <string>

namespace skiabridge {

// The line logged by the first call; later calls change nothing and answer it again.
const std::string& wexo_paragraph_engine_warmup();

}  // namespace skiabridge
