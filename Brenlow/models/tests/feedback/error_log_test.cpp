// The Errors window's list: repeats within a second, clearing, the entry
// format and the cap of 2,000 entries.
#include "Brenlow/models/dialogs/WexoErrorLog.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace brenlow {

namespace {

class ErrorLog : public ::testing::Test {
 protected:
  // The clock closure reads this field at each call, so a test moves time by changing it. It is
  // declared before the log so that it is initialised first.
  double now_ = 1000;
  WexoErrorLog log_{[this] { return now_; }, [](double t) { return "T" + std::to_string(static_cast<long>(t)); }};
};

TEST_F(ErrorLog, a_repeat_within_a_second_is_dropped_and_shown_again_after) {
  EXPECT_TRUE(log_.append("Save failed"));
  now_ += 0.5;
  EXPECT_FALSE(log_.append("Save failed"));
  // Only 0.7 s have passed since the dropped repeat, so a dropped message does not restart the
  // second.
  now_ += 0.7;  // 1.2 s after the first
  EXPECT_TRUE(log_.append("Save failed"));
  EXPECT_TRUE(log_.append("Export failed"));
  EXPECT_EQ(log_.entry_count(), 3u);
}

TEST_F(ErrorLog, entries_carry_rules_of_24_em_dashes_around_the_stamp) {
  log_.append("disk full");
  std::string rule;
  for (int i = 0; i < 24; ++i) rule += "\u2014";
  EXPECT_EQ(log_.text(), rule + " T1000 " + rule + "\ndisk full\n");
}

// The clock stands still here, so the second append succeeds only because clear() also forgets the
// last message.
TEST_F(ErrorLog, clear_empties_the_list_and_the_next_repeat_shows_at_once) {
  log_.append("x");
  log_.clear();
  EXPECT_EQ(log_.text(), "");
  EXPECT_TRUE(log_.append("x"));
}

TEST_F(ErrorLog, only_the_newest_2000_are_kept_and_the_text_says_so) {
  std::vector<WexoErrorLog::Change> changes;
  log_.add_observer([&](const WexoErrorLog::Change& c) { changes.push_back(c); });
  // The numbered texts differ because the clock does not move, and equal ones would be dropped as
  // repeats. Messages 0, 1 and 2 fall out.
  for (int i = 0; i < 2003; ++i) log_.append("message " + std::to_string(i));
  EXPECT_EQ(log_.entry_count(), WexoErrorLog::kMaxEntries);
  EXPECT_EQ(log_.dropped_count(), 3u);
  const std::string text = log_.text();
  EXPECT_EQ(text.rfind("3 older entries were dropped; the newest 2000 are kept.\n", 0), 0u);
  // The line break in the search keeps "message 2" from matching "message 20" and the like.
  EXPECT_EQ(text.find("message 2\n"), std::string::npos);
  EXPECT_NE(text.find("message 3\n"), std::string::npos);
  EXPECT_EQ(changes.back(), WexoErrorLog::Change::trimmed);
  log_.clear();
  EXPECT_EQ(log_.dropped_count(), 0u);
}

// Only length and separators are checked, since the date and hour of time 0 depend on the local
// time zone.
TEST(ErrorLogStamp, the_local_stamp_has_the_fixed_form) {
  const std::string stamp = WexoErrorLog::local_stamp(0);
  ASSERT_EQ(stamp.size(), 19u);
  EXPECT_EQ(stamp[4], '-');
  EXPECT_EQ(stamp[10], ' ');
  EXPECT_EQ(stamp[13], ':');
}

}  // namespace

}  // namespace brenlow
