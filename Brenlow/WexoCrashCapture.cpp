#include "Brenlow/WexoCrashCapture.h"

#include "Brenlow/WexoCrashContext.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <exception>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <typeinfo>

#include "Brenlow/dialogs/WexoErrorWindow.h"
#include "packages/utilities/app-support/WexoErrorReporter.h"
#include "packages/utilities/logging/WexoLogFile.h"
#include "platform/paths.h"

namespace brenlow {

namespace {

constexpr int kFatalSignals[] = {SIGABRT, SIGSEGV, SIGILL, SIGBUS, SIGFPE, SIGTRAP};
constexpr int kMaxFrames = 64;
constexpr long kNameWindowSeconds = 5;

// Everything the signal handler reads is made before any crash.
char g_marker_path[4096] = {};
char g_exception_summary[1024] = {};
char g_exception_details[kCrashDetailsBytes] = {};
volatile sig_atomic_t g_exception_known = 0;
std::time_t g_exception_time = 0;
void* g_frames[kMaxFrames];
bool g_installed = false;
// Exceptions the crash context's observer has logged and reported.
std::atomic<int> g_reports_done{0};
constexpr auto kReportGrace = std::chrono::milliseconds(200);

void write_text(int fd, const char* text, std::size_t length) {
  while (length > 0) {
    const ssize_t wrote = ::write(fd, text, length);
    if (wrote <= 0) return;
    text += wrote;
    length -= static_cast<std::size_t>(wrote);
  }
}

void write_text(int fd, const char* text) { write_text(fd, text, std::strlen(text)); }

// Decimal digits into `buffer` without the C library's formatting.
const char* decimal(long value, char (&buffer)[24]) {
  char* end = buffer + sizeof(buffer) - 1;
  *end = '\0';
  char* at = end;
  const bool negative = value < 0;
  unsigned long magnitude = negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  do {
    *--at = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  if (negative) *--at = '-';
  return at;
}

void copy_bounded(char* target, std::size_t capacity, const std::string& text) {
  const std::size_t length = std::min(capacity - 1, text.size());
  std::memcpy(target, text.data(), length);
  target[length] = '\0';
}

void record_fatal_signal(int signal_number) {
  const int fd = g_marker_path[0] ? ::open(g_marker_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600) : -1;
  if (fd >= 0) {
    char digits[24];
    write_text(fd, "NATIVE SIGNAL ");
    write_text(fd, decimal(signal_number, digits));
    const long since = g_exception_known ? static_cast<long>(std::time(nullptr) - g_exception_time) : -1;
    if (since >= 0 && since <= kNameWindowSeconds && g_exception_summary[0]) {
      write_text(fd, " — C++ exception ");
      write_text(fd, decimal(since, digits));
      write_text(fd, "s before: ");
      write_text(fd, g_exception_summary);
    }
    write_text(fd, "\n");
    if (since >= 0 && g_exception_details[0]) {
      write_text(fd, "\nLAST C++ EXCEPTION (thrown ");
      write_text(fd, decimal(since, digits));
      write_text(fd, "s before the signal)\n");
      write_text(fd, g_exception_details);
    }
    write_text(fd, "\nsignal backtrace:\n");
    const int frames = ::backtrace(g_frames, kMaxFrames);
    ::backtrace_symbols_fd(g_frames, frames, fd);
    ::close(fd);
  }
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

std::string demangled(const char* name) {
  int status = 0;
  char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string text = status == 0 && readable ? readable : name;
  std::free(readable);
  return text;
}

std::string call_stack() {
  void* frames[kMaxFrames];
  const int count = ::backtrace(frames, kMaxFrames);
  char** symbols = ::backtrace_symbols(frames, count);
  std::string text;
  for (int i = 0; symbols && i < count; ++i) text += std::string(symbols[i]) + "\n";
  std::free(symbols);
  if (!text.empty()) text.pop_back();
  return text;
}

// The crash context's observer: each recorded exception is logged with its
// details and reported (sent only with consent, once per distinct error).
void report_cxx_exception(const std::string& summary, const std::string& details) {
  utilities::WexoLogFile::log("EXCEPTION", details);
  utilities::reportErrorToServer("C++ exception: " + summary, details, std::nullopt, std::nullopt, "objc-exception");
  utilities::WexoLogFile::shared().wait_until_written();
  g_reports_done.fetch_add(1);
}

void record_uncaught_exception() {
  const int reported = g_reports_done.load();
  std::string name = "unknown exception";
  std::string reason = "(nil)";
  if (std::type_info* type = abi::__cxa_current_exception_type()) name = demangled(type->name());
  if (std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& error) {
      reason = error.what();
    } catch (...) {
    }
  }
  // Queued before the observer starts: its wait for the log then covers
  // this line too, which the abort would otherwise outrun.
  const std::string logged = "NATIVE EXCEPTION\nname: " + name + "\nreason: " + reason + "\ncall stack:\n" + call_stack();
  utilities::WexoLogFile::log("CRASH", logged);
  wexo_crash_context_record(name, reason);
  const std::string details = wexo_crash_context_last_details() ? wexo_crash_context_last_details() : "";
  // Window titles may name documents: they go into the private marker only.
  const std::string record = "NATIVE EXCEPTION\n" + details;
  if (g_marker_path[0]) {
    const int fd = ::open(g_marker_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
      write_text(fd, record.data(), record.size());
      ::close(fd);
    }
  }
  // The abort that follows names the exception in its own record.
  copy_bounded(g_exception_summary, sizeof(g_exception_summary), name + ": " + reason);
  copy_bounded(g_exception_details, sizeof(g_exception_details), details);
  g_exception_time = std::time(nullptr);
  g_exception_known = 1;
  // A moment for the observer's log line and report to get out; it waits
  // for the log itself (here that could be the thread that threw).
  const auto until = std::chrono::steady_clock::now() + kReportGrace;
  while (g_reports_done.load() == reported && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::abort();
}

}  // namespace

std::optional<std::filesystem::path> crash_marker_url() {
  const std::filesystem::path folder = platform::application_support_dir();
  if (folder.empty() || !platform::ensure_private_dir(folder)) return std::nullopt;
  return folder / "pending_crash.txt";
}

void install_crash_capture() {
  if (g_installed) return;
  const std::optional<std::filesystem::path> marker = crash_marker_url();
  if (!marker || marker->native().size() >= sizeof(g_marker_path)) return;
  g_installed = true;
  copy_bounded(g_marker_path, sizeof(g_marker_path), marker->native());
  // The first backtrace loads the unwinder, which must not happen in a handler.
  ::backtrace(g_frames, kMaxFrames);
  std::set_terminate(record_uncaught_exception);
  wexo_crash_context_set_handler(report_cxx_exception);
  // A stack overflow leaves no stack for the handler: it runs on its own.
  static char alternate[64 * 1024];
  stack_t stack{};
  stack.ss_sp = alternate;
  stack.ss_size = sizeof(alternate);
  ::sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_handler = record_fatal_signal;
  action.sa_flags = SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int signal_number : kFatalSignals) ::sigaction(signal_number, &action, nullptr);
}

void report_previous_launch_crash() {
  std::optional<std::filesystem::path> marker =
      g_marker_path[0] ? std::optional<std::filesystem::path>(g_marker_path) : crash_marker_url();
  if (!marker) return;
  std::ifstream in(*marker, std::ios::binary);
  if (!in) return;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string text = bytes.str();
  if (text.empty()) return;
  std::error_code ec;
  std::filesystem::remove(*marker, ec);
  const std::string entry = "PREVIOUS-LAUNCH CRASH\n" + text;
  utilities::WexoLogFile::log("CRASH", entry);
  WexoErrorWindow::report(entry);
  utilities::reportNativeCrash(text);
}

}  // namespace brenlow
