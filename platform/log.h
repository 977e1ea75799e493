#pragma once

// The levelled logger of the whole process. A line below the minimum level
// costs one byte comparison and nothing else; a line that passes is written
// as one record to the systemd journal, or to standard error when no journal
// runs. The message is never used as a format: "%" is written as it is.

#include <atomic>
#include <cstdint>
#include <string_view>

namespace platform {

// Ordered by raw value 0 to 6; `Default` is the untagged level ("base").
enum class LogLevel : std::uint8_t { Debug = 0, Info, Default, Warn, Err, Crit, Fault };

namespace detail {
extern std::atomic<LogLevel> g_min_log_level;
}

void set_min_log_level(LogLevel level);
inline LogLevel min_log_level() { return detail::g_min_log_level.load(std::memory_order_relaxed); }

// Writes the line without the level test: for loggers that keep a level of
// their own. Callable from any thread; never fails.
void write_log(LogLevel level, std::string_view tag, std::string_view message);

// Writes "<PREFIX>[tag] message" when the level passes; the tag may be empty.
inline void log(LogLevel level, std::string_view tag, std::string_view message) {
  if (level < min_log_level()) return;
  write_log(level, tag, message);
}

// The text in front of a level's lines: "DEBUG ", "INFO ", "" (Default),
// "WARN ", "ERR ", "CRIT ", "FAULT ".
std::string_view log_level_prefix(LogLevel level);
// The syslog priority of the level's record: debug, info, notice, err (Warn and
// Err) and crit (Crit and Fault).
int log_level_priority(LogLevel level);

// Receives every written line in place of the journal (tests use it).
using LogSink = void (*)(LogLevel level, std::string_view line);
void set_log_sink(LogSink sink);

}  // namespace platform
