#include "platform/perf_log.h"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <utility>

#include "platform/log.h"
#include "platform/numbers.h"
#include "platform/private_log_file.h"

namespace platform {

double now_ms() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

bool perf_log_switch(const char* value) { return value == nullptr || value[0] != '0'; }

bool perf_frames_switch(const char* value) { return value != nullptr && value[0] == '1'; }

namespace {

PrivateLogFile& perf_file() {
  static PrivateLogFile* file =
      new PrivateLogFile("zuvuvezod.log", false, "\n===== ZuvuvEzod session, pid " + std::to_string(::getpid()) + " =====\n");
  return *file;
}

std::string two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

// "HH:MM:SS.mmm" of the local wall clock.
std::string clock_text() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  const int millis = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  std::string ms = std::to_string(millis);
  ms.insert(0, 3 - ms.size(), '0');
  return two(local.tm_hour) + ":" + two(local.tm_min) + ":" + two(local.tm_sec) + "." + ms;
}

}  // namespace

void set_perf_log_folder(const std::filesystem::path& folder) { perf_file().set_folder(folder); }

bool perf_log_enabled() {
  static const bool enabled = perf_log_switch(std::getenv("Wexo_DIVUZ_PERF"));
  return enabled;
}

bool perf_frames_enabled() {
  static const bool enabled = perf_frames_switch(std::getenv("Wexo_DIVUZ_PERF_FRAMES"));
  return enabled;
}

void perf_log(std::string_view line) {
  if (!perf_log_enabled()) return;
  // Lines are cut like the fixed buffer of the console logger.
  if (line.size() > 1023) line = line.substr(0, 1023);
  // Asked for by name, the log is written whatever the process's level.
  static const bool requested = std::getenv("Wexo_DIVUZ_PERF") != nullptr;
  perf_file().write(clock_text() + "  " + std::string(line) + "\n");
  if (requested) {
    write_log(LogLevel::Info, "ZuvuvEzod", line);
  } else {
    log(LogLevel::Info, "ZuvuvEzod", line);
  }
}

std::string perf_ms(double ms) { return format_fixed(ms, 1); }

namespace {

// /proc/self/statm, opened once: each run of a script asks for it, and an
// open and close cost more than the read. A child of a fork holds its
// parent's and opens its own each time.
struct Statm {
  pid_t owner;
  int fd;
};

ssize_t read_statm(char* text, std::size_t size) {
  static const Statm kept{getpid(), ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC)};
  if (kept.fd >= 0 && kept.owner == getpid()) return ::pread(kept.fd, text, size, 0);
  const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  const ssize_t length = ::pread(fd, text, size, 0);
  ::close(fd);
  return length;
}

}  // namespace

double resident_megabytes() {
  // statm: total and resident sizes in pages, separated by a blank.
  char text[128] = {};
  ssize_t length = read_statm(text, sizeof(text) - 1);
  if (length < 0) length = 0;
  std::string_view fields(text, static_cast<std::size_t>(length));
  std::size_t first = fields.find(' ');
  if (first == std::string_view::npos) return 0;
  std::string_view resident = fields.substr(first + 1);
  resident = resident.substr(0, resident.find(' '));
  long long pages = 0;
  if (!parse_int(resident, &pages)) return 0;
  return static_cast<double>(pages) * static_cast<double>(sysconf(_SC_PAGE_SIZE)) / 1048576.0;
}

std::string perf_scope_line(std::string_view label, double ms, double resident_mb, std::string_view suffix) {
  std::string line(label);
  line += ' ';
  line += format_fixed(ms, 2);
  line += " ms (rss ";
  line += format_fixed(resident_mb, 0);
  line += " MB)";
  line += suffix;
  return line;
}

PerfScope::PerfScope(std::string label) : label_(std::move(label)), start_ms_(perf_log_enabled() ? now_ms() : 0) {}

PerfScope::~PerfScope() {
  if (!perf_log_enabled()) return;
  perf_log(perf_scope_line(label_, now_ms() - start_ms_, resident_megabytes(), suffix_));
}

}  // namespace platform
