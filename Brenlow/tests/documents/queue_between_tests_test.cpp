// Work a test leaves queued on the main queue runs before the next test of
// the program starts, also when the test ends early past its own settling.
#include <gtest/gtest.h>

#include "Brenlow/tests/qt_test_app.h"
#include "platform/main_queue.h"

namespace brenlow {
namespace {

class QueueBetweenTests : public ::testing::Test {
 protected:
  void SetUp() override { ensure_qt_test_application(); }
};

// Posts work, and work that posts more, and returns before any runs, as a
// test body left at a failed assertion does.
TEST_F(QueueBetweenTests, a_test_that_returns_before_its_queued_work_runs) {
  platform::main_queue_post([] { platform::main_queue_post([] { platform::main_queue_post([] {}); }); });
  return;
}

TEST_F(QueueBetweenTests, the_next_test_starts_with_nothing_queued) {
  EXPECT_EQ(platform::drain_main_queue(), 0) << "work an earlier test left";
}

}  // namespace
}  // namespace brenlow
