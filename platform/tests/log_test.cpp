/*
 * Checks how a log call becomes a line of text, which syslog priority belongs to its level, and
 * which lines the minimum level holds back. The fixture installs a sink that collects lines in a
 * global list, and each test reads that list after logging. The sink and the minimum level are
 * process-wide, so the fixture puts both back afterwards.
 */
#include <gtest/gtest.h>

#include <syslog.h>

#include <string>
#include <vector>

#include "platform/log.h"

namespace {

struct Captured {
  platform::LogLevel level;
  std::string line;
};
std::vector<Captured> g_lines;

// The view is copied into a string because the text behind it need not outlive the call.
void capture(platform::LogLevel level, std::string_view line) { g_lines.push_back({level, std::string(line)}); }

class Log : public ::testing::Test {
 protected:
  void SetUp() override {
    g_lines.clear();
    // Read before a test changes it, so that TearDown can restore the level for later tests.
    saved_ = platform::min_log_level();
    platform::set_log_sink(capture);
  }
  void TearDown() override {
    platform::set_log_sink(nullptr);
    platform::set_min_log_level(saved_);
  }
  platform::LogLevel saved_{};
};

TEST_F(Log, lines_carry_the_level_prefix_and_tag_and_keep_percent_signs) {
  using L = platform::LogLevel;
  // Debug lets every row through, so each call must yield exactly one line.
  platform::set_min_log_level(L::Debug);
  struct Case {
    L level;
    std::string_view tag;
    std::string_view message;
    std::string line;
    int priority;
  } cases[] = {
      {L::Debug, "", "", "DEBUG ", LOG_DEBUG},
      {L::Info, "", "opened", "INFO opened", LOG_INFO},
      {L::Default, "", "", "", LOG_NOTICE},
      {L::Default, "Settings", "saved", "[Settings] saved", LOG_NOTICE},
      {L::Warn, "", "100% %s %n", "WARN 100% %s %n", LOG_ERR},
      {L::Err, "", "x", "ERR x", LOG_ERR},
      {L::Crit, "", "x", "CRIT x", LOG_CRIT},
      {L::Fault, "", "x", "FAULT x", LOG_CRIT},
  };
  for (const Case& c : cases) {
    g_lines.clear();
    platform::log(c.level, c.tag, c.message);
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0].line, c.line);
    EXPECT_EQ(platform::log_level_priority(c.level), c.priority);
  }
}

TEST_F(Log, lines_below_the_minimum_are_dropped) {
  platform::set_min_log_level(platform::LogLevel::Default);
  platform::log(platform::LogLevel::Debug, "", "a");
  platform::log(platform::LogLevel::Info, "", "b");
  platform::log(platform::LogLevel::Default, "", "c");
  // write_log bypasses the minimum: "d" arrives at Debug, while the same level sent through log()
  // was dropped.
  platform::write_log(platform::LogLevel::Debug, "", "d");
  ASSERT_EQ(g_lines.size(), 2u);
  EXPECT_EQ(g_lines[0].line, "c");
  EXPECT_EQ(g_lines[1].line, "DEBUG d");
}

}  // namespace
