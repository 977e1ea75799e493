// The deferred refresh palettes share: one run per turn however many
// requests, none after a cancel or once its owner is gone, and a fresh run
// for a request made by the run itself.
#include "Brenlow/palettes/WexoDeferredRefresh.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "Brenlow/tests/qt_test_app.h"
#include "platform/main_queue.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

class DeferredRefresh : public ::testing::Test {
 protected:
  void SetUp() override { ensure_qt_test_application(); }
  static void next_turns() { run_events_for(20ms); }
};

TEST_F(DeferredRefresh, requests_in_one_turn_run_once_on_the_next) {
  int runs = 0;
  WexoDeferredRefresh refresh([&] { ++runs; });
  refresh.request();
  refresh.request();
  refresh.request();
  EXPECT_EQ(runs, 0) << "ran before the turn ended";
  EXPECT_TRUE(refresh.pending());
  next_turns();
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(refresh.pending());
  refresh.request();
  next_turns();
  EXPECT_EQ(runs, 2);
}

TEST_F(DeferredRefresh, a_cancelled_run_is_dropped_and_the_next_request_schedules_anew) {
  int runs = 0;
  WexoDeferredRefresh refresh([&] { ++runs; });
  refresh.request();
  refresh.cancel();
  next_turns();
  EXPECT_EQ(runs, 0);
  // Cancelled and asked again in one turn: the old post stays void, one run.
  refresh.request();
  refresh.cancel();
  refresh.request();
  next_turns();
  EXPECT_EQ(runs, 1);
}

TEST_F(DeferredRefresh, a_run_pending_when_its_owner_goes_does_nothing) {
  auto ran = std::make_shared<int>(0);
  {
    WexoDeferredRefresh refresh([ran] { ++*ran; });
    refresh.request();
  }
  next_turns();
  EXPECT_EQ(*ran, 0);
}

TEST_F(DeferredRefresh, a_request_from_within_the_run_runs_on_a_later_turn) {
  int runs = 0;
  std::unique_ptr<WexoDeferredRefresh> refresh;
  refresh = std::make_unique<WexoDeferredRefresh>([&] {
    if (++runs == 1) refresh->request();
  });
  refresh->request();
  platform::drain_main_queue();
  EXPECT_EQ(runs, 1);
  next_turns();
  EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace brenlow
