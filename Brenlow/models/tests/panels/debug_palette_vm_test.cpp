// The Debug palette's view of the debug log: error lines, counters, the
// errors-only filter and rows that follow the log one change at a time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Brenlow/models/palettes/WexoDebugPaletteVM.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "platform/main_queue.h"

namespace brenlow {

namespace {

// The match is case-sensitive and looks at the whole line, not at the tag alone. ERROR counts only
// with two spaces before it and one after, so a message containing that same spacing is taken for
// an error too, as the "filter a" case shows.
TEST(DebugPaletteLines, error_lines_are_found_by_their_exact_markers) {
  const struct {
    const char* line;
    bool error;
  } cases[] = {
      {"1.00  ERROR divuz debug: no native canvas for --debug-photo", true},
      {"1.00  ERROR", false},  // an empty message leaves no space after the tag
      {"1.00  layer ERROR with one space before it", false},
      {"1.00  filter a  ERROR  inside the message", true},
      {"1.00  script JSERR thrown", true},
      {"1.00  feedback INIT failed", true},
      {"1.00  feedback init fail", false},
      {"1.00  error lower case", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_error_line(c.line), c.error) << c.line;
}

// Records every finished row change as text such as "append 1", so a test can compare the order
// and size of the changes as well as the final rows.
class DebugPaletteVMTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    vm_.on_rows_change = [this](const WexoDebugPaletteVM::RowChange& change, bool done) {
      // The callback is also called with done false for a change; only the finished call is
      // recorded, or a change could be listed twice.
      if (!done) return;
      // Indexed by the numeric value of the change's kind, so the order of these names must follow
      // the enum.
      const char* kinds[] = {"reset", "drop", "append"};
      changes_.push_back(std::string(kinds[static_cast<int>(change.kind)]) + " " + std::to_string(change.count));
    };
  }
  // Distinct messages: the log drops rapid repeats.
  void add(const std::string& tag, int n) { log_.add(tag, "line " + std::to_string(n)); }

  // The log must be declared before the view model, whose initialiser takes it.
  utilities::WexoDebugLog log_;
  WexoDebugPaletteVM vm_{log_};
  std::vector<std::string> changes_;
};

TEST_F(DebugPaletteVMTest, rows_append_one_change_per_line) {
  add("layer", 1);
  add("ERROR", 2);
  EXPECT_EQ(changes_, (std::vector<std::string>{"append 1", "append 1"}));
  ASSERT_EQ(vm_.row_count(), 2u);
  EXPECT_FALSE(vm_.row_is_error(0));
  EXPECT_TRUE(vm_.row_is_error(1));
  EXPECT_EQ(vm_.line_count(), 2u);
  EXPECT_EQ(vm_.error_count(), 1u);
}

TEST_F(DebugPaletteVMTest, a_full_log_drops_the_oldest_row_and_appends_the_new_one) {
  for (int i = 0; i < 500; ++i) add(i == 0 ? "ERROR" : "layer", i);
  changes_.clear();
  add("layer", 500);
  // The drop is reported before the append, so a view that follows along goes from 500 rows to 499
  // and back and never holds 501.
  EXPECT_EQ(changes_, (std::vector<std::string>{"drop 1", "append 1"}));
  EXPECT_EQ(vm_.row_count(), 500u);
  EXPECT_EQ(vm_.line_count(), 500u);
  EXPECT_EQ(vm_.row_text(0).substr(vm_.row_text(0).find("line")), "line 1");
  EXPECT_EQ(vm_.row_text(499).substr(vm_.row_text(499).find("line")), "line 500");
  EXPECT_EQ(vm_.error_count(), 0u) << "the rolled-off error line no longer counts";
}

TEST_F(DebugPaletteVMTest, errors_only_shows_error_rows_and_counts_the_whole_log) {
  add("layer", 1);
  // Switching the filter rebuilds the rows, reported as a reset with the new row count: 0 here, as
  // the one line so far is no error.
  vm_.set_errors_only(true);
  EXPECT_EQ(vm_.row_count(), 0u);
  EXPECT_EQ(vm_.error_count(), 0u);
  EXPECT_EQ(vm_.line_count(), 1u);
  // A line that the filter hides raises the line count but reports no row change, which is why
  // only one append follows the reset below.
  add("layer", 2);
  add("ERROR", 3);
  ASSERT_EQ(vm_.row_count(), 1u);
  EXPECT_TRUE(vm_.row_is_error(0));
  EXPECT_EQ(vm_.line_count(), 3u);
  EXPECT_EQ(changes_, (std::vector<std::string>{"append 1", "reset 0", "append 1"}));
  // Turning the filter off brings back the two hidden lines, since the log kept them all along.
  vm_.toggle_errors_only();
  EXPECT_EQ(vm_.row_count(), 3u);
}

TEST_F(DebugPaletteVMTest, clear_empties_rows_and_counters_then_new_lines_start_at_the_top) {
  add("ERROR", 1);
  add("layer", 2);
  // Clearing goes through to the log itself and is reported as one drop of both rows, not as a
  // reset.
  vm_.clear();
  EXPECT_EQ(vm_.row_count(), 0u);
  EXPECT_EQ(vm_.line_count(), 0u);
  EXPECT_EQ(vm_.error_count(), 0u);
  EXPECT_TRUE(log_.lines().empty());
  add("layer", 3);
  ASSERT_EQ(vm_.row_count(), 1u);
  EXPECT_EQ(vm_.row_text(0).substr(vm_.row_text(0).find("line")), "line 3");
  EXPECT_EQ(changes_, (std::vector<std::string>{"append 1", "append 1", "drop 2", "append 1"}));
}

}  // namespace

}  // namespace brenlow
