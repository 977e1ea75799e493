/*
 * Appends time-stamped lines to a chosen file and passes the same message to the system log. An
 * empty path means off, so the path is the whole on/off state. One mutex guards it and stays held
 * through the write, so threads cannot interleave their lines or change the path midway.
 */
#include "raster-formats/import/perf_log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

#include "platform/log.h"

namespace {

std::mutex g_mutex;
std::filesystem::path g_path;

void put2(std::string& s, int v) {
  s += static_cast<char>('0' + v / 10 % 10);
  s += static_cast<char>('0' + v % 10);
}

}  // namespace

namespace photodoc {

void set_perf_log_file(const std::filesystem::path& path) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_path = path;
}

bool perf_log_enabled() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return !g_path.empty();
}

}  // namespace photodoc

void wexo_divuz_perf_log(std::string_view message) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_path.empty()) return;
  message = message.substr(0, 1024);
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const int millis = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  std::string line;
  put2(line, local.tm_hour);
  line += ':';
  put2(line, local.tm_min);
  line += ':';
  put2(line, local.tm_sec);
  line += '.';
  // With 47 ms, 47 / 100 gives "0" and put2 adds "47", making "047".
  line += static_cast<char>('0' + millis / 100);
  put2(line, millis % 100);
  line += "  ";
  line += message;
  line += '\n';
  // A failed open loses the file line, but the system log still gets the message.
  if (std::FILE* f = std::fopen(g_path.c_str(), "ae")) {
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
  }
  platform::log(platform::LogLevel::Info, "ZuvuvEzod", message);
}
