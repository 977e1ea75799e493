#pragma once

// A render in a copy of this process. A plug-in that crashes or corrupts
// memory while it renders takes only the copy with it: the caller's pixels,
// the document behind them and the host's state stay as they were. The copy
// is a fork, not a new program: it inherits the plug-ins as the scan loaded
// and described them, and it has only the forking thread, so band loops run
// serially in it and questions get their default reply. What the render
// said (host log lines, plug-in messages) is replayed here after it ends.
// The caller holds instance_mutex.

#include <cstddef>
#include <functional>
#include <string>

#include "SkiaBridge/wexoofx/render_driver.h"

namespace wexoofx {

// What a render tells its caller besides its sentence.
struct RenderOutcome {
  // The pixels the plug-in defined.
  PixelRect defined;
  // The status of a refused CreateInstance; 0 when it was not refused.
  int refused_create = 0;
};

// Runs `render` over a shared copy of `floats` floats of `pixels` in a child
// and copies the pixels and the outcome back only when the child finished.
// A crash or an abnormal end is a sentence naming `plugin_label`, the pixels
// left as they were. The child's abortRender follows the caller's open
// RenderCancelScope.
std::string render_apart(const std::string& plugin_id, const std::string& plugin_label, float* pixels,
                         std::size_t floats, RenderOutcome& outcome,
                         const std::function<std::string(float* pixels, RenderOutcome& outcome)>& render);

}  // namespace wexoofx
