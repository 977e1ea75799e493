/*
 * Reads this process's memory figures from /proc/self and its CPU time from getrusage, and
 * measures another program by running it under /usr/bin/time. The /proc lines and the report time
 * leaves in a temporary file go through one digit reader, which gives 0 when the file does not
 * open or no line matches. To measure one stretch of work, reset the peak before it and read the
 * peak after it.
 */
#include "testing/peak_memory.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "testing/programs.h"

namespace korvi::testing {

namespace {

// The first number after `key` on a line of `path` that starts with it.
long read_number(const char* path, const char* key) {
  std::FILE* f = std::fopen(path, "r");
  if (f == nullptr) return 0;
  char line[256];
  long value = 0;
  const std::size_t key_length = std::strlen(key);
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::strncmp(line, key, key_length) != 0) continue;
    // Digits are gathered over the whole rest of the line, so "VmHWM:   5120 kB" gives 5120:
    // blanks and the unit add nothing.
    for (const char* p = line + key_length; *p != '\0'; ++p)
      if (*p >= '0' && *p <= '9') value = value * 10 + (*p - '0');
    break;
  }
  std::fclose(f);
  return value;
}

}  // namespace

double process_cpu_ms() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

void reset_peak_rss() {
  // Freed heap the allocator still holds would count as resident.
  ::malloc_trim(0);
  if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
}

long peak_rss_kb() { return read_number("/proc/self/status", "VmHWM:"); }

long resident_kb() { return read_number("/proc/self/status", "VmRSS:"); }

long children_peak_rss_kb() {
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_maxrss;
}

bool run_program_with_peak(const std::vector<std::string>& argv, long* peak_rss_kb, std::string* output) {
  *peak_rss_kb = 0;
  auto run = [output](const std::vector<std::string>& args) {
    return output != nullptr ? run_program_output(args, output) : run_program(args);
  };
  if (::access("/usr/bin/time", X_OK) != 0) return run(argv);
  char name[] = "/tmp/korvi-peak-XXXXXX";
  const int fd = ::mkstemp(name);
  if (fd < 0) return run(argv);
  ::close(fd);
  // The -o file keeps the figure apart from what the program itself prints.
  std::vector<std::string> timed = {"/usr/bin/time", "-f", "%M", "-o", name};
  timed.insert(timed.end(), argv.begin(), argv.end());
  const bool ok = run(timed);
  *peak_rss_kb = read_number(name, "");
  std::filesystem::remove(name);
  return ok;
}

}  // namespace korvi::testing
