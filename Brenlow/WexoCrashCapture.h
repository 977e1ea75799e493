#pragma once

// What can be said about a crash goes into one small file, the crash marker
// "pending_crash.txt" in the private application support folder: a C++
// exception nobody caught (its type, message and stack), then any fatal
// signal (its number, the exception it follows when one was just thrown,
// and the crashing thread's stack). The signal handler only writes bytes
// prepared at installation and then re-raises the signal. The next launch
// logs the marker, shows it in the Errors window, reports it (sent only
// with the user's consent) and deletes it.

#include <filesystem>
#include <optional>
#include <string>

namespace brenlow {

// "$XDG_DATA_HOME/Korvi/pending_crash.txt", the folder made private (0700)
// when missing; none when it cannot be made.
std::optional<std::filesystem::path> crash_marker_url();
// Installs the terminate handler, the crash context's observer (which logs
// each recorded exception with its details and reports it) and the handlers
// of SIGABRT, SIGSEGV, SIGILL, SIGBUS, SIGFPE and SIGTRAP; nothing without a
// marker location.
void install_crash_capture();
// The launch check: the marker's record, reported once, then deleted. An
// empty or unreadable marker stays and reports nothing.
void report_previous_launch_crash();

}  // namespace brenlow
