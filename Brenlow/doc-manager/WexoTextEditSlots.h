#pragma once

// The engine's slots for the text being edited on the window's canvas: the
// Character and Paragraph palettes and the Type menu read and style the
// selected characters of the live session through them, and ask which text
// is edited and for a sample of it. Each answers as if no text were edited
// once the controller, its canvas or the session is gone.

#include <memory>

#include "Brenlow/doc-manager/WexoMenuRowCommand.h"

namespace skiabridge {
struct CanvasSinks;
class WexoSkiaView;
}

namespace brenlow {

class WexoWindowSession;
class WexoSkiaEngine;

void install_text_edit_slots(const std::weak_ptr<WexoWindowSession>& manager, WexoSkiaEngine& engine);

// The canvas's notices of an edit in place. Every canvas here edits its own
// scene (a master, or a raster image's paths), so nothing is written back
// anywhere. The shared text-editing state follows the session (editing,
// selection, length); a vector window's paint controls show the text's
// paint while it is edited and the current tool's family after; the end of
// an edit by Escape or Ctrl+Return chooses the window's selection tool (the
// Move tool of a raster window).
void install_text_edit_notices(const std::weak_ptr<WexoWindowSession>& manager, skiabridge::CanvasSinks& canvas);

// Whether the canvas edits a text in place right now.
bool canvas_edits_text_in_place(const skiabridge::WexoSkiaView* canvas);

// A window's Edit row, except while its canvas edits a text in place: then
// the canvas runs `command` ("copy", "cut", "paste" or "selectall") on the
// text's characters and enables the row by them.
WexoMenuRowCommand text_edit_first(const char* command, WexoMenuRowCommand row);

}  // namespace brenlow
