/*
 * Sends each canvas debug line to the system log and, with a newline added, to one log file object
 * that the functions here share.
 */
#include "SkiaBridge/canvas-tools/canvas_debug_log.h"

#include <string>

#include "platform/log.h"
#include "platform/private_log_file.h"

namespace skiabridge {

namespace {

platform::PrivateLogFile& debug_log() {
  // Allocated on first use and never deleted, so lines logged while statics are destroyed at exit
  // still find it.
  static platform::PrivateLogFile* file = new platform::PrivateLogFile("skiaproto.log", true);
  return *file;
}

}  // namespace

void set_canvas_debug_log_folder(const std::filesystem::path& folder) { debug_log().set_folder(folder); }

std::filesystem::path canvas_debug_log_path() { return debug_log().path(); }

void wexo_skiaproto_log(std::string_view line) {
  platform::log(platform::LogLevel::Info, "SkiaProto", line);
  debug_log().write(std::string(line) + "\n");
}

}  // namespace skiabridge
