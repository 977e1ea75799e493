// Every program of these tests drives the main queue itself: what a test
// leaves queued runs before the next test starts, also when it ended early
// at a failed assertion (testing/main_queue_between_tests.h).
#include <gtest/gtest.h>

#include "testing/main_queue_between_tests.h"

namespace {

// Installed once the run starts, so that the listener hears each test's end
// after the other listeners of main() are in place.
class DrainBetweenTests final : public ::testing::Environment {
  void SetUp() override { korvi::testing::drain_main_queue_after_each_test(); }
};

[[maybe_unused]] const ::testing::Environment* const g_drain_between_tests =
    ::testing::AddGlobalTestEnvironment(new DrainBetweenTests);

}  // namespace
