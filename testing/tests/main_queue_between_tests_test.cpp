/*
 * Checks that work a test leaves on the main queue is run before the next test and blamed on the
 * test that left it. The first two tests call the drain directly in this process. The later ones
 * start this same executable again with a filter for DISABLED_ tests and search what it prints.
 * The disabled tests are thus the child programs, and a plain run skips them, since some of them
 * have to fail.
 */
#include "testing/main_queue_between_tests.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/main_queue.h"
#include "testing/programs.h"

namespace korvi::testing {
namespace {

// What a program of its own writes when it runs the tests `filter` names
// (standard error into the same text); `passed` says whether it passed.
std::string run_this_program(const std::string& filter, bool* passed) {
  // The link is resolved here because the shell would see its own binary behind /proc/self/exe,
  // and exec would start the shell again.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string output;
  std::string error;
  *passed = run_program_output({"/bin/sh", "-c", "exec \"$0\" --gtest_also_run_disabled_tests --gtest_filter=\"$1\" 2>&1",
                                self, filter},
                               &output, {}, &error);
  return output + error;
}

TEST(MainQueueBetweenTests, a_drain_runs_what_tasks_and_event_rounds_post_until_two_rounds_are_quiet) {
  platform::main_queue_post([] {
    platform::main_queue_post([] {});
    platform::main_queue_post([] {});
  });
  int rounds = 0;
  const auto event_round = [&rounds] {
    if (++rounds == 3) platform::main_queue_post([] {});
  };
  // The outer task, the two it posts and the one from the third event round make 4. A drain that
  // stopped before a third round would return 3.
  EXPECT_EQ(drain_main_queue_until_quiet(event_round, std::chrono::seconds(1)), 4);
  EXPECT_EQ(platform::drain_main_queue(), 0);
}

// Reposts itself each time it runs while `g_reposting` holds, as a repeating
// task of an object that is gone does.
bool g_reposting = true;
struct Repost {
  void operator()() const {
    if (g_reposting) platform::main_queue_post(Repost{});
  }
};

TEST(MainQueueBetweenTests, a_drain_gives_up_at_its_bound_on_work_that_reposts_itself) {
  platform::main_queue_post(Repost{});
  EXPECT_EQ(drain_main_queue_until_quiet({}, std::chrono::milliseconds(50)), -1);
  // With the flag cleared, the copy still queued runs once without reposting, so the next drain
  // empties the queue for later tests. The flag goes back to true only after that.
  g_reposting = false;
  platform::drain_main_queue();
  g_reposting = true;
}

// The programs of the tests below.
TEST(MainQueueBetweenTests, DISABLED_finite_1_returns_before_its_queued_work_runs) {
  drain_main_queue_after_each_test();
  // Two tasks are queued when the body ends, and running the first brings two more, one inside the
  // other. The note is expected to count the 2 left, not the 4 that run.
  platform::main_queue_post([] { platform::main_queue_post([] { platform::main_queue_post([] {}); }); });
  platform::main_queue_post([] {});
}

// Means something only after finite_1 in the same program, which the parent's DISABLED_finite_*
// filter arranges.
TEST(MainQueueBetweenTests, DISABLED_finite_2_starts_with_nothing_queued) {
  EXPECT_EQ(platform::drain_main_queue(), 0) << "work an earlier test left";
}

TEST(MainQueueBetweenTests, DISABLED_reposting_leaves_work_that_never_ends) {
  drain_main_queue_after_each_test();
  platform::main_queue_post(Repost{});
}

TEST(MainQueueBetweenTests, DISABLED_freed_leaves_work_over_an_object_it_freed) {
  drain_main_queue_after_each_test();
  auto* value = new int(7);
  platform::main_queue_post([value] {
    // The volatile read keeps the compiler from dropping a load whose value is never used.
    const volatile int seen = *value;
    (void)seen;
  });
  // Freed while the task is still queued, so the read meets freed memory only when the queue is
  // drained.
  delete value;
}

TEST(MainQueueBetweenTests, work_a_test_leaves_runs_before_the_next_test_under_the_name_of_the_test_that_left_it) {
  bool passed = false;
  const std::string output = run_this_program("MainQueueBetweenTests.DISABLED_finite_*", &passed);
  EXPECT_TRUE(passed) << output;
  EXPECT_NE(output.find("note: MainQueueBetweenTests.DISABLED_finite_1_returns_before_its_queued_work_runs left 2 "
                        "main-queue tasks; they ran after the test's objects were destroyed"),
            std::string::npos)
      << output;
}

TEST(MainQueueBetweenTests, work_that_never_stops_posting_fails_the_test_that_left_it) {
  // Starts as the answer the test must not get, so a value that was never written cannot pass.
  bool passed = true;
  const std::string output = run_this_program("MainQueueBetweenTests.DISABLED_reposting_*", &passed);
  EXPECT_FALSE(passed) << output;
  EXPECT_NE(output.find("MainQueueBetweenTests.DISABLED_reposting_leaves_work_that_never_ends left work on the main "
                        "queue that still posted more work 1000 ms after the test ended"),
            std::string::npos)
      << output;
  EXPECT_NE(output.find("[  FAILED  ] MainQueueBetweenTests.DISABLED_reposting_leaves_work_that_never_ends"),
            std::string::npos)
      << output;
}

TEST(MainQueueBetweenTests, work_over_a_freed_object_is_reported_under_the_test_that_left_it) {
#if !defined(__SANITIZE_ADDRESS__)
  // GTEST_SKIP returns from the body, so the child is not started.
  GTEST_SKIP() << "only the address sanitizer sees the freed object";
#endif
  bool passed = true;
  const std::string output = run_this_program("MainQueueBetweenTests.DISABLED_freed_*", &passed);
  EXPECT_FALSE(passed) << output;
  EXPECT_NE(output.find("heap-use-after-free"), std::string::npos) << output;
  EXPECT_NE(output.find("*** The fault above came from main-queue work that test "
                        "MainQueueBetweenTests.DISABLED_freed_leaves_work_over_an_object_it_freed left behind"),
            std::string::npos)
      << output;
}

}  // namespace
}  // namespace korvi::testing
