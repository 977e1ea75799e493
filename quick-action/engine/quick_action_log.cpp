/*
 * Passes each line to the installed sink or, without one, to the system log; a single mutex guards
 * the sink and keeps lines from different threads apart.
 */
#include "quick-action/engine/quick_action_log.h"

#include <syslog.h>

#include <mutex>

#include "quick-action/foundation/quick_action_error.h"

namespace quickaction {

namespace {

std::mutex g_mutex;
LogSink g_sink;

}  // namespace

void set_log_sink(LogSink sink) {
  std::lock_guard lock(g_mutex);
  g_sink = std::move(sink);
}

void log_line(LogLevel level, const std::string& line) {
  std::lock_guard lock(g_mutex);
  if (g_sink) {
    // Runs with the mutex held, so a sink must not call `log_line` or `set_log_sink`.
    g_sink(level, line);
    return;
  }
  static std::once_flag opened;
  std::call_once(opened, [] { ::openlog(kQuickActionErrorDomain, LOG_PID, LOG_USER); });
  ::syslog(level == LogLevel::error ? LOG_ERR : LOG_INFO, "QuickAction: %s", line.c_str());
}

}  // namespace quickaction
