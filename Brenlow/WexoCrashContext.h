#pragma once

// The context of the last C++ exception that reached the terminate handler:
// a one-line summary ("type: message") and a report with the thread, the
// front windows (their titles may name documents, so the report goes only
// into the private crash marker) and the backtrace. Both live in fixed
// static buffers, truncated to fit, so the fatal-signal handler can read
// them while the process dies. At most 8 backtraces are taken per second.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace brenlow {

inline constexpr std::size_t kCrashSummaryBytes = 512;
inline constexpr std::size_t kCrashDetailsBytes = 16384;

// Records an exception now; an exception thrown while recording is not.
void wexo_crash_context_record(std::string_view name, std::string_view reason);
// Null until something was recorded.
const char* wexo_crash_context_last_summary();
const char* wexo_crash_context_last_details();
// Seconds since the last recording, or -1 when nothing was recorded.
std::int64_t wexo_crash_context_seconds_since_last();
// Called on a thread of its own with each recording's summary and details.
void wexo_crash_context_set_handler(std::function<void(const std::string&, const std::string&)> handler);

// "(off main thread)", "(no application)", or the active and main windows:
// key=title<class> main=title<class> firstResponder=class.
std::string wexo_crash_window_facts();

}  // namespace brenlow
