#pragma once

// The Text Pencil's road through a document window: its stored settings
// pushed to the window's canvas (when the tool is chosen, and after the
// options' OK or Reset), and the canvas's strokes written into the master;
// and the vector Eyedropper's picks, applied to the selection.

#include <memory>

namespace platform {
class UserDefaults;
}

namespace skiabridge {
struct CanvasDrawingSinks;
}

namespace brenlow {

class WexoWindowSession;

// Nothing without a canvas. `reset_cursor` starts the text again at the
// start position; last the Text Pencil takes the window's fill. The
// settings are read from `defaults`, the process's own when null.
void push_text_pencil_options(WexoWindowSession& window, bool reset_cursor,
                              const platform::UserDefaults* defaults = nullptr);

void install_text_pencil_callbacks(const std::weak_ptr<WexoWindowSession>& weak,
                                   skiabridge::CanvasDrawingSinks& canvas);

}  // namespace brenlow
