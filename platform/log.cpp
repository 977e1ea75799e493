/*
 * Builds each log line once and gives it to a single destination. An installed sink takes it
 * first; otherwise the journal gets it, and standard error only when the journal refuses. The
 * minimum level is merely stored here, since write_log itself does not test it.
 */
#include "platform/log.h"

#include <syslog.h>
#include <unistd.h>

#include <mutex>
#include <string>

#include "platform/journal.h"

namespace platform {

namespace detail {
std::atomic<LogLevel> g_min_log_level{LogLevel::Debug};
}

namespace {

struct LevelRow {
  std::string_view prefix;
  int priority;
};

// Indexed by the level's raw value.
constexpr LevelRow kLevels[] = {
    {"DEBUG ", LOG_DEBUG}, {"INFO ", LOG_INFO}, {"", LOG_NOTICE},     {"WARN ", LOG_ERR},
    {"ERR ", LOG_ERR},     {"CRIT ", LOG_CRIT}, {"FAULT ", LOG_CRIT},
};

// A raw value past the table uses the last row: 9 is treated as 6, the FAULT row.
const LevelRow& row(LogLevel level) {
  auto index = static_cast<std::size_t>(level);
  return kLevels[index < std::size(kLevels) ? index : std::size(kLevels) - 1];
}

std::atomic<LogSink> g_sink{nullptr};
std::mutex g_stderr;

}  // namespace

void set_min_log_level(LogLevel level) { detail::g_min_log_level.store(level, std::memory_order_relaxed); }
void set_log_sink(LogSink sink) { g_sink.store(sink); }
std::string_view log_level_prefix(LogLevel level) { return row(level).prefix; }
int log_level_priority(LogLevel level) { return row(level).priority; }

void write_log(LogLevel level, std::string_view tag, std::string_view message) {
  const LevelRow& r = row(level);
  std::string line;
  // The 3 covers the brackets and space, the 1 the line feed: "WARN ", "net" and "down" need
  // 5+3+3+4+1 = 16 bytes.
  line.reserve(r.prefix.size() + tag.size() + 3 + message.size() + 1);
  line += r.prefix;
  if (!tag.empty()) {
    line += '[';
    line += tag;
    line += "] ";
  }
  line += message;
  if (LogSink sink = g_sink.load()) {
    sink(level, line);
    return;
  }
  if (journal_print(r.priority, line)) return;
  line += '\n';
  std::lock_guard lock(g_stderr);
  // One write per line keeps lines of concurrent processes whole.
  std::size_t done = 0;
  while (done < line.size()) {
    ssize_t n = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace platform
