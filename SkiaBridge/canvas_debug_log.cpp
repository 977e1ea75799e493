/*
 * Sends each debug line to the platform log and writes it to one file, opened when the first line
 * arrives. The folder can be chosen until then; without a choice it is "logs" in the application
 * support folder. One mutex guards the folder, the opened flag and the descriptor.
 */
#include "SkiaBridge/canvas_debug_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <mutex>
#include <string>

#include "platform/log.h"
#include "platform/paths.h"

namespace skiabridge {

namespace {

struct DebugLog {
  std::mutex lock;
  std::filesystem::path folder;
  bool opened = false;
  int fd = -1;
};

DebugLog& debug_log() {
  // Never deleted, so code running during static destruction can still log.
  static DebugLog* log = new DebugLog();
  return *log;
}

}  // namespace

void set_canvas_debug_log_folder(const std::filesystem::path& folder) {
  DebugLog& log = debug_log();
  std::lock_guard<std::mutex> hold(log.lock);
  if (!log.opened) log.folder = folder;
}

std::filesystem::path canvas_debug_log_path() {
  DebugLog& log = debug_log();
  std::lock_guard<std::mutex> hold(log.lock);
  std::filesystem::path folder = log.folder.empty() ? platform::application_support_dir() / "logs" : log.folder;
  return folder / "skiaproto.log";
}

void wexo_skiaproto_log(std::string_view line) {
  platform::log(platform::LogLevel::Info, "SkiaProto", line);
  DebugLog& log = debug_log();
  std::lock_guard<std::mutex> hold(log.lock);
  if (!log.opened) {
    // Set before the attempt, so a failed open is not retried and later lines go to the platform
    // log alone.
    log.opened = true;
    if (log.folder.empty()) log.folder = platform::application_support_dir() / "logs";
    // A folder of our own and a file that is no link: nobody else can
    // redirect these writes.
    if (platform::ensure_private_dir(log.folder)) {
      log.fd = ::open((log.folder / "skiaproto.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                      0600);
    }
  }
  if (log.fd < 0) return;
  std::string text(line);
  text.push_back('\n');
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    // A write may take only part of the text, so the loop goes on from the rest.
    const ssize_t n = ::write(log.fd, p, left);
    if (n <= 0) break;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

}  // namespace skiabridge
