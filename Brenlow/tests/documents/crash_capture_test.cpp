// Crashes leave one record in the private crash marker, which the next
// launch reports once: a fatal signal, and an uncaught exception followed by
// its abort.

#include "Brenlow/WexoCrashCapture.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "Brenlow/dialogs/WexoErrorWindow.h"
#include "Brenlow/tests/qt_test_app.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

std::string read_marker() {
  std::ifstream in(*crash_marker_url(), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Crashes run in a child started afresh from this program ("threadsafe"
// death tests): a bare fork of this threaded, sanitized process can inherit
// an allocator lock another thread held and hang in its first allocation.
void run_crashes_in_fresh_children() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

TEST(CrashCapture, a_fatal_signal_is_written_re_raised_and_reported_once_at_the_next_launch) {
  ensure_qt_test_application();
  ASSERT_TRUE(crash_marker_url());
  run_crashes_in_fresh_children();
  EXPECT_EXIT(
      {
        install_crash_capture();
        raise(SIGSEGV);
      },
      ::testing::KilledBySignal(SIGSEGV), "")
      << "the process ends by its own signal";
  const std::string record = read_marker();
  EXPECT_TRUE(record.starts_with("NATIVE SIGNAL 11\n\nsignal backtrace:\n")) << record;
  EXPECT_EQ(record.find("exception"), std::string::npos);
  struct stat facts {};
  ASSERT_EQ(stat(crash_marker_url()->c_str(), &facts), 0);
  EXPECT_EQ(facts.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(crash_marker_url()->parent_path().c_str(), &facts), 0);
  EXPECT_EQ(facts.st_mode & 0777, 0700u);

  const std::size_t before = WexoErrorWindow::shared().log().entry_count();
  report_previous_launch_crash();
  EXPECT_TRUE(run_events_until([&] { return WexoErrorWindow::shared().log().entry_count() == before + 1; }, 2s));
  EXPECT_NE(WexoErrorWindow::shared().log().text().find("PREVIOUS-LAUNCH CRASH\nNATIVE SIGNAL 11"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(*crash_marker_url()));
  report_previous_launch_crash();
  run_events_for(50ms);
  EXPECT_EQ(WexoErrorWindow::shared().log().entry_count(), before + 1) << "reported once";

  std::ofstream(*crash_marker_url()).flush();
  report_previous_launch_crash();
  EXPECT_TRUE(std::filesystem::exists(*crash_marker_url())) << "an empty marker stays";
  std::filesystem::remove(*crash_marker_url());
}

TEST(CrashCapture, an_uncaught_exception_is_named_by_the_abort_that_follows) {
  // On a thread of its own, so no test harness catches the exception.
  run_crashes_in_fresh_children();
  EXPECT_EXIT(
      {
        install_crash_capture();
        std::thread([] { throw std::runtime_error("the canvas fell over"); }).join();
      },
      ::testing::KilledBySignal(SIGABRT), "");
  const std::string record = read_marker();
  // Whole seconds: on a loaded machine the abort may fall in the next second.
  const std::string head = "NATIVE SIGNAL 6 — C++ exception ";
  const std::string::size_type before = record.find("s before: ");
  ASSERT_TRUE(record.starts_with(head) && before != std::string::npos) << record;
  const std::string age = record.substr(head.size(), before - head.size());
  EXPECT_TRUE(age == "0" || age == "1") << record;
  EXPECT_TRUE(record.starts_with(head + age + "s before: std::runtime_error: the canvas fell over\n")) << record;
  EXPECT_NE(record.find("\nLAST C++ EXCEPTION (thrown " + age + "s before the signal)\nname: std::runtime_error\n"),
            std::string::npos);
  EXPECT_NE(record.find("\nsignal backtrace:\n"), std::string::npos);
  std::filesystem::remove(*crash_marker_url());
}

}  // namespace
}  // namespace brenlow
