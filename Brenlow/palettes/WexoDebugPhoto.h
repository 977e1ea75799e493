#pragma once

// The photo debug command: an image file decoded into a raster document of
// its own and shown in the front document window's canvas, from the Debug
// palette or from the start-up switches. Main thread only.

#include <cstdint>
#include <optional>
#include <string>

namespace skiabridge {
class WexoSkiaViewWidget;
}

namespace brenlow {

// The canvas of the active document window, else of the first document
// window from the front, else of the newest open document; null when none.
skiabridge::WexoSkiaViewWidget* front_native_canvas();

// Shows the image in the front canvas, zooms in `zoom_steps` steps (none for
// 0 or less) and arms a PNG dump of the next frame when a path is given.
// False, after an "ERROR" debug-log line, when there is no canvas yet or the
// image cannot be shown.
bool runDebugDivuz(const std::string& path, const std::optional<std::string>& frame_png, std::int64_t zoom_steps);

// The Debug palette's command: an open panel, then the picked image shown in
// the canvas that was in front when the command started.
void show_image_as_divuz_document();

}  // namespace brenlow
