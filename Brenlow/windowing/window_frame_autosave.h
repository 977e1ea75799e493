#pragma once

// Frames remembered by name, as the window system of the design keeps them:
// the user default "NSWindow Frame " followed by the name holds the frame
// text. Once a window has an autosave name, each of its moves and resizes
// while shown is saved. Main thread only.

#include <optional>
#include <string>
#include <string_view>

#include "Brenlow/models/geometry/WexoRect.h"

class QWidget;

namespace brenlow {

std::string window_frame_key(std::string_view autosave_name);
std::optional<WexoRect> saved_window_frame(std::string_view autosave_name);

// Gives `window` the name and, with `apply_saved_frame`, the frame saved
// under it, answering whether there was one. Replaces an earlier name.
bool set_frame_autosave_name(QWidget* window, const std::string& autosave_name, bool apply_saved_frame = true);
std::string frame_autosave_name(const QWidget* window);

}  // namespace brenlow
