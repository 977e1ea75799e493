#pragma once

// Handing files to the desktop through GIO: the default application of a
// file's type, and the file manager showing a file selected (the
// org.freedesktop.FileManager1 service on the session bus, else the folder
// opened in its default application). Kept apart from the Qt sources, whose
// keywords GIO's headers do not survive.

#include <filesystem>

namespace brenlow {

// False when no application takes the file.
bool open_with_desktop_handler(const std::filesystem::path& file);
// False when neither the file manager nor the folder's handler answered.
bool show_in_file_manager(const std::filesystem::path& file);

}  // namespace brenlow
