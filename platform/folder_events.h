#pragma once

// The events an inotify watch on a folder has queued.

#include <cstdint>
#include <functional>
#include <string_view>

namespace platform {

// Reads every event waiting on the non-blocking inotify descriptor `fd` and
// hands each one's mask and file name (empty for the folder itself) to `visit`;
// reads once when that takes them all, so a few events cost one call.
void read_folder_events(int fd, const std::function<void(std::uint32_t mask, std::string_view name)>& visit);

}  // namespace platform
