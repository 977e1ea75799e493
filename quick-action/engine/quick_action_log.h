#pragma once

// The Quick Action's log: lines go to the system log (journal) under the
// Quick Action's domain; a test may take them instead.

#include <functional>
#include <string>

namespace quickaction {

enum class LogLevel { info, error };

using LogSink = std::function<void(LogLevel, const std::string&)>;

void log_line(LogLevel level, const std::string& line);

// Replaces the system log until called again with an empty sink.
void set_log_sink(LogSink sink);

}  // namespace quickaction
