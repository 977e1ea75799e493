#include "platform/perf_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <utility>

#include "platform/log.h"
#include "platform/numbers.h"
#include "platform/paths.h"

namespace platform {

double now_ms() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

bool perf_log_switch(const char* value) { return value == nullptr || value[0] != '0'; }

bool perf_frames_switch(const char* value) { return value != nullptr && value[0] == '1'; }

namespace {

struct PerfFile {
  std::mutex lock;
  std::filesystem::path folder;
  bool opened = false;
  int fd = -1;
};

PerfFile& perf_file() {
  static PerfFile* file = new PerfFile();
  return *file;
}

void write_all(int fd, const std::string& text) {
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n <= 0) return;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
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

// Appends the line to "zuvuvezod.log" of the private log folder, opened on
// the first line with a header naming this process.
void append_to_file(std::string_view line) {
  PerfFile& file = perf_file();
  std::lock_guard<std::mutex> hold(file.lock);
  if (!file.opened) {
    file.opened = true;
    if (file.folder.empty()) file.folder = application_support_dir() / "logs";
    // Our own folder and no link: nobody else can redirect these writes.
    if (ensure_private_dir(file.folder)) {
      file.fd = ::open((file.folder / "zuvuvezod.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC,
                       0600);
    }
    if (file.fd >= 0) write_all(file.fd, "\n===== ZuvuvEzod session, pid " + std::to_string(::getpid()) + " =====\n");
  }
  if (file.fd < 0) return;
  write_all(file.fd, clock_text() + "  " + std::string(line) + "\n");
}

}  // namespace

void set_perf_log_folder(const std::filesystem::path& folder) {
  PerfFile& file = perf_file();
  std::lock_guard<std::mutex> hold(file.lock);
  if (!file.opened) file.folder = folder;
}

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
  append_to_file(line);
  if (requested) {
    write_log(LogLevel::Info, "ZuvuvEzod", line);
  } else {
    log(LogLevel::Info, "ZuvuvEzod", line);
  }
}

std::string perf_ms(double ms) { return format_fixed(ms, 1); }

double resident_megabytes() {
  // statm: total and resident sizes in pages, separated by a blank.
  char text[128] = {};
  std::size_t length = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    length = std::fread(text, 1, sizeof(text) - 1, statm);
    std::fclose(statm);
  }
  std::string_view fields(text, length);
  std::size_t first = fields.find(' ');
  if (first == std::string_view::npos) return 0;
  std::string_view resident = fields.substr(first + 1);
  resident = resident.substr(0, resident.find(' '));
  long long pages = 0;
  if (!parse_int(resident, &pages)) return 0;
  return static_cast<double>(pages) * static_cast<double>(sysconf(_SC_PAGE_SIZE)) / 1048576.0;
}

PerfScope::PerfScope(std::string label) : label_(std::move(label)), start_ms_(now_ms()) {}

PerfScope::~PerfScope() { perf_log(label_ + " " + perf_ms(now_ms() - start_ms_) + " ms"); }

}  // namespace platform
