/*
 * Tests the model behind an error alert. handleError may be called from another thread; the error
 * becomes visible only once the main queue runs, and that is why the tests drain it between their
 * checks.
 */
#include <gtest/gtest.h>

#include <thread>

#include "packages/utilities/interface/QiroErrorVM.h"
#include "packages/utilities/tests/log_capture.h"
#include "platform/main_queue.h"

namespace utilities {

namespace {

TEST(QiroErrorVM, handled_errors_show_on_the_main_thread_and_clear_hides_them) {
  korvi::testing::LogCapture capture;
  platform::mark_main_thread();
  QiroErrorVM vm;
  int changes = 0;
  vm.add_observer([&] { ++changes; });
  vm.handleError(std::nullopt);
  // No error means no queued work at all, not just no alert.
  EXPECT_EQ(platform::drain_main_queue(), 0);
  std::thread([&] { vm.handleError(QiroGenericError::errorWithMessage("The file is locked.")); }).join();
  // The call has returned, but the model changes only when the main queue is drained.
  EXPECT_FALSE(vm.showErrorAlert());
  platform::drain_main_queue();
  EXPECT_TRUE(vm.showErrorAlert());
  EXPECT_EQ(vm.errorMessage(), "An unknown error occurred \n The file is locked.");
  EXPECT_TRUE(capture.contains("ERR handleError errorWithMessage(\"The file is locked.\")"));
  EXPECT_GT(changes, 0);
  vm.set_showErrorAlert(false);
  // Hiding the alert keeps the error itself; clearError drops both.
  EXPECT_TRUE(vm.currentError());
  vm.clearError();
  EXPECT_FALSE(vm.currentError());
  EXPECT_FALSE(vm.showErrorAlert());
  EXPECT_EQ(vm.errorMessage(), "An unknown error occurred \n ");
}

TEST(QiroErrorVM, the_log_line_is_written_even_when_the_model_is_gone) {
  korvi::testing::LogCapture capture;
  platform::mark_main_thread();
  {
    QiroErrorVM vm;
    vm.handleError(QiroGenericError::errorWithMessage("late"));
  }
  // The work was queued while the model lived and runs after its end, so it must not touch the
  // model.
  platform::drain_main_queue();
  EXPECT_TRUE(capture.contains("ERR handleError errorWithMessage(\"late\")"));
}

}  // namespace

}  // namespace utilities
