/*
 * Reads the steady clock as fractional seconds, so only differences between readings carry
 * meaning.
 */
#include "SkiaBridge/canvas-tools/tool_canvas.h"

#include <chrono>

namespace skiabridge {

double ToolCanvas::strokeSeconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace skiabridge
