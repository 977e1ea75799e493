#pragma once

// The performance log: timing and progress lines of long operations. Off
// until a log file is chosen; then each line goes to the file, stamped with
// the local time, and to the system log under the tag "ZuvuvEzod".

#include <filesystem>
#include <string_view>

// Appends "HH:MM:SS.mmm  message" to the log file (at most 1024 bytes of
// message) when the log is on; does nothing otherwise.
void wexo_divuz_perf_log(std::string_view message);

namespace photodoc {

// An empty path switches the log off.
void set_perf_log_file(const std::filesystem::path& path);
bool perf_log_enabled();

}  // namespace photodoc
