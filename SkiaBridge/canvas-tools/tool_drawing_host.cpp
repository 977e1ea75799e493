/*
 * Reads the steady clock, so changing the wall time cannot make stroke times run backwards.
 */
#include "SkiaBridge/canvas-tools/tool_drawing_host.h"

#include <chrono>

namespace skiabridge {

double ToolDrawingHost::strokeSeconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace skiabridge
