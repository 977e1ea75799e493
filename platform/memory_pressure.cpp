/*
 * Turns the kernel's memory stall figure into a callback that fires once per rise. A repeating
 * timer runs a check that reads the pressure file afresh, extracts the figure and compares it with
 * the threshold. A flag kept between readings stops a lasting stall from firing again.
 */
#include "platform/memory_pressure.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/numbers.h"

namespace platform {

namespace {

// The text of a kernel pseudo-file: its size reads as 0, so it is read until
// the end, at most `limit` bytes; empty when it cannot be opened.
std::string read_pseudo_file(const std::filesystem::path& path, std::size_t limit) {
  std::string text;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return text;
  char buffer[512];
  while (text.size() < limit) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A signal can interrupt the read before any byte arrives; that is neither an error nor the
    // end.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

constexpr std::size_t kPressureFileLimit = 4096;

}  // namespace

std::optional<double> memory_stall_percent(std::string_view text) {
  // "some avg10=0.00 avg60=0.00 avg300=0.00 total=0" on the first line.
  std::size_t line = 0;
  while (line < text.size()) {
    const std::size_t end = std::min(text.find('\n', line), text.size());
    const std::string_view row = text.substr(line, end - line);
    if (row.substr(0, 5) == "some ") {
      const std::size_t at = row.find("avg10=");
      if (at == std::string_view::npos) return std::nullopt;
      const std::string_view rest = row.substr(at + 6);
      double value = 0;
      if (!parse_double(rest.substr(0, rest.find(' ')), &value) || !(value >= 0 && value <= 100)) {
        return std::nullopt;
      }
      return value;
    }
    // Without a final newline end equals the text size, so this steps past it and ends the loop.
    line = end + 1;
  }
  return std::nullopt;
}

MemoryPressureMonitor::MemoryPressureMonitor(std::filesystem::path path, double threshold)
    : path_(std::move(path)), threshold_(threshold) {}

bool MemoryPressureMonitor::check() {
  const std::optional<double> stalled = memory_stall_percent(read_pseudo_file(path_, kPressureFileLimit));
  if (!stalled) return false;
  // With a threshold of 10, the readings 12, 7, 11, 4, 10 fire at 12 and at the last 10: 7 is not
  // below 5, so 11 stays silent, and 4 rearms.
  if (*stalled < threshold_ / 2) raised_ = false;
  if (raised_ || *stalled < threshold_) return false;
  raised_ = true;
  if (on_pressure_) on_pressure_();
  return true;
}

bool MemoryPressureMonitor::start(std::function<void()> on_pressure, std::chrono::milliseconds interval) {
  // Cancelled before the trial read, so a start that returns false leaves no earlier timer
  // running.
  timer_.cancel();
  if (!memory_stall_percent(read_pseudo_file(path_, kPressureFileLimit))) return false;
  on_pressure_ = std::move(on_pressure);
  timer_ = Timer::repeating(interval, [this] { check(); });
  return true;
}

}  // namespace platform
