#pragma once

// The engine's slots for the text being edited on the window's canvas: the
// Character and Paragraph palettes and the Type menu read and style the
// selected characters of the live session through them, and ask which text
// is edited and for a sample of it. Each answers as if no text were edited
// once the controller, its canvas or the session is gone.

#include <memory>

namespace skiabridge {
class WexoSkiaView;
}

namespace brenlow {

class WexoDocManager;
class WexoSkiaEngine;

void install_text_edit_slots(const std::weak_ptr<WexoDocManager>& manager, WexoSkiaEngine& engine);

// The canvas's notices of an edit in place. Every canvas here edits its own
// scene (a master, or a raster image's paths), so nothing is written back
// anywhere: the notices are logged.
void install_text_edit_notices(skiabridge::WexoSkiaView& canvas);

}  // namespace brenlow
