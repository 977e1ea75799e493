#pragma once

// The canvas debug log: "[SkiaProto]" lines that go to the system log and,
// for developers, to "skiaproto.log" in the private log folder (emptied at
// the first line of each launch). Any thread.

#include <filesystem>
#include <string_view>

namespace skiabridge {

void wexo_skiaproto_log(std::string_view line);

// The folder of "skiaproto.log": <Application Support>/logs unless set
// before the first line (tests). Made private (0700) when missing.
void set_canvas_debug_log_folder(const std::filesystem::path& folder);
std::filesystem::path canvas_debug_log_path();

}  // namespace skiabridge
