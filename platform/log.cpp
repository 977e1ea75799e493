#include "platform/log.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

namespace platform {

namespace {

std::atomic<LogLevel> g_min{LogLevel::Info};
std::atomic<LogSink> g_sink{nullptr};
std::mutex g_write;

const char* level_name(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "DEBUG";
    case LogLevel::Info: return "INFO";
    case LogLevel::Default: return "DEFAULT";
    case LogLevel::Warn: return "WARN";
    case LogLevel::Err: return "ERR";
    case LogLevel::Crit: return "CRIT";
    case LogLevel::Fault: return "FAULT";
  }
  return "?";
}

}  // namespace

void set_min_log_level(LogLevel level) { g_min.store(level); }
LogLevel min_log_level() { return g_min.load(); }
void set_log_sink(LogSink sink) { g_sink.store(sink); }

void log(LogLevel level, std::string_view tag, std::string_view message) {
  if (level < g_min.load()) return;
  std::string line = level_name(level);
  line += ' ';
  if (!tag.empty()) {
    line += '[';
    line += tag;
    line += "] ";
  }
  line += message;
  if (LogSink sink = g_sink.load()) {
    sink(level, line);
    return;
  }
  std::lock_guard lock(g_write);
  std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace platform
