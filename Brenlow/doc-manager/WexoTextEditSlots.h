#pragma once

// The engine's slots for the text being edited on the window's canvas: the
// Character and Paragraph palettes and the Type menu read and style the
// selected characters of the live session through them, and ask which text
// is edited and for a sample of it. Each answers as if no text were edited
// once the controller, its canvas or the session is gone.

#include <memory>

namespace brenlow {

class WexoDocManager;
class WexoSkiaEngine;

void install_text_edit_slots(const std::weak_ptr<WexoDocManager>& manager, WexoSkiaEngine& engine);

}  // namespace brenlow
