// The switches of the performance log: one reading for every module.
#include <gtest/gtest.h>

#include "platform/perf_log.h"

namespace {

TEST(PerfLog, the_log_is_on_unless_switched_off_and_frames_only_when_asked) {
  struct Case {
    const char* value;
    bool log;
    bool frames;
  };
  const Case cases[] = {
      {nullptr, true, false}, {"", true, false}, {"1", true, true},
      {"0", false, false},    {"yes", true, true}, {"00", true, true},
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

}  // namespace
