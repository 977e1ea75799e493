#pragma once

// The levelled logger of the engines and the platform layer: one line per
// message on standard error. The application's own log file comes on top.

#include <string_view>

namespace platform {

enum class LogLevel { Debug, Info, Default, Warn, Err, Crit, Fault };

void set_min_log_level(LogLevel level);
LogLevel min_log_level();

// Writes "<LEVEL> [tag] message"; the tag may be empty.
void log(LogLevel level, std::string_view tag, std::string_view message);

// Receives every line that passes the level (tests and the log file use it).
using LogSink = void (*)(LogLevel level, std::string_view line);
void set_log_sink(LogSink sink);

}  // namespace platform
