// The switches of the performance log: one reading for every module.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/atomic_file.h"
#include "platform/perf_log.h"
#include "testing/temp_dir.h"

namespace {

TEST(PerfLog, the_log_is_on_unless_switched_off_and_frames_only_when_asked) {
  struct Case {
    const char* value;
    bool log;
    bool frames;
  };
  const Case cases[] = {
      {nullptr, true, false}, {"", true, false},    {"1", true, true},   {"10", true, true},
      {"0", false, false},    {"00", false, false}, {"yes", true, false},
  };
  for (const Case& c : cases) {
    const char* shown = c.value ? c.value : "(unset)";
    EXPECT_EQ(platform::perf_log_switch(c.value), c.log) << shown;
    EXPECT_EQ(platform::perf_frames_switch(c.value), c.frames) << shown;
  }
}

TEST(PerfLog, milliseconds_have_one_decimal_and_memory_is_measured) {
  EXPECT_EQ(platform::perf_ms(12.345), "12.3");
  EXPECT_EQ(platform::perf_ms(0), "0.0");
  EXPECT_GT(platform::resident_megabytes(), 0.0);
  const double start = platform::now_ms();
  EXPECT_GE(platform::now_ms(), start);
}

// The file is kept open between reads: each read is fresh, and a child of
// a fork reads its own.
TEST(PerfLog, resident_memory_follows_what_the_process_touches) {
  constexpr std::size_t kBytes = 64u << 20;
  const auto grows = [] {
    // Mapped rather than allocated: the child of a fork does not call malloc.
    const double before = platform::resident_megabytes();
    void* block = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return false;
    std::memset(block, 1, kBytes);
    const bool grew = platform::resident_megabytes() - before >= 48;
    munmap(block, kBytes);
    return grew;
  };
  EXPECT_TRUE(grows());
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(grows() ? 0 : 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(PerfLog, scope_lines_give_two_decimals_and_whole_megabytes) {
  EXPECT_EQ(platform::perf_scope_line("open: TOTAL", 12.5, 143.6, ""), "open: TOTAL 12.50 ms (rss 144 MB)");
  EXPECT_EQ(platform::perf_scope_line("read", 0.004, 0, " 3 layers"), "read 0.00 ms (rss 0 MB) 3 layers");
}

// A log folder of our own: "zuvuvezod.log" gets one header per process and
// stamped lines, and the folder is made private. A process opens its log
// once, so the check runs in a process of its own, whatever other tests of
// this program logged before it.
TEST(PerfLog, lines_go_to_the_private_log_file_after_one_header) {
  if (!platform::perf_log_enabled()) GTEST_SKIP() << "Wexo_DIVUZ_PERF switches the log off";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        korvi::testing::TempDir dir;
        const std::filesystem::path folder = dir / "logs";
        platform::set_perf_log_folder(folder);
        platform::perf_log("first line");
        platform::perf_log("second line");
        std::string text;
        std::string problem;
        if (!platform::read_file(folder / "zuvuvezod.log", &text)) {
          problem = "no log file";
        } else if (text.find("\n===== ZuvuvEzod session, pid " + std::to_string(::getpid()) + " =====\n") != 0) {
          problem = "no header first: " + text;
        } else if (text.find("  first line\n") == std::string::npos || text.find("  second line\n") == std::string::npos) {
          problem = "lines missing: " + text;
        } else if (text.find("=====", 10) != text.find(" =====\n") + 1) {
          problem = "more than one header: " + text;
        } else if ((std::filesystem::status(folder).permissions() & std::filesystem::perms::all) !=
                   std::filesystem::perms::owner_all) {
          problem = "the folder is not private";
        }
        std::fputs(problem.c_str(), stderr);
        std::_Exit(problem.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
