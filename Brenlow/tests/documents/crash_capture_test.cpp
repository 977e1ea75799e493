// Crashes leave one record in the private crash marker, which the next
// launch reports once: a fatal signal, and an uncaught exception followed by
// its abort.

#include "Brenlow/WexoCrashCapture.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <QApplication>
#include <QMainWindow>

#include "packages/utilities/logging/WexoLogFile.h"

#include "Brenlow/WexoCrashContext.h"
#include "Brenlow/dialogs/WexoErrorWindow.h"
#include "Brenlow/tests/qt_test_app.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

// Dereferences the marker path without a check, so a path must exist. A missing file gives an
// empty string, which then fails the caller's comparisons.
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

// The crash happens in a child process and the parent sees what it left on disk. The test then
// plays the next launch itself: it reports the marker, reports again with none there, and reports
// once more with an empty one.
TEST(CrashCapture, a_fatal_signal_is_written_re_raised_and_reported_once_at_the_next_launch) {
  ensure_qt_test_application();
  ASSERT_TRUE(crash_marker_url());
  run_crashes_in_fresh_children();
  // KilledBySignal holds when the signal itself ended the child, so a handler that wrote the
  // record and then exited normally would fail here. The empty pattern accepts whatever the child
  // printed.
  EXPECT_EXIT(
      {
        install_crash_capture();
        raise(SIGSEGV);
      },
      ::testing::KilledBySignal(SIGSEGV), "")
      << "the process ends by its own signal";
  const std::string record = read_marker();
  // SIGSEGV is 11 on Linux. No exception was thrown in the child, so the backtrace heading follows
  // at once and the word "exception" must not occur.
  EXPECT_TRUE(record.starts_with("NATIVE SIGNAL 11\n\nsignal backtrace:\n")) << record;
  EXPECT_EQ(record.find("exception"), std::string::npos);
  struct stat facts {};
  ASSERT_EQ(stat(crash_marker_url()->c_str(), &facts), 0);
  // The mask drops the file type bits and leaves the permissions: the owner alone may read and
  // write the marker, and the owner alone may enter its folder.
  EXPECT_EQ(facts.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(crash_marker_url()->parent_path().c_str(), &facts), 0);
  EXPECT_EQ(facts.st_mode & 0777, 0700u);

  // The error window is shared by the whole process and may already hold entries, so the checks
  // count from here and not from zero.
  const std::size_t before = WexoErrorWindow::shared().log().entry_count();
  report_previous_launch_crash();
  // Waits on the count for up to two seconds, as the entry may arrive through the event loop.
  EXPECT_TRUE(run_events_until([&] { return WexoErrorWindow::shared().log().entry_count() == before + 1; }, 2s));
  EXPECT_NE(WexoErrorWindow::shared().log().text().find("PREVIOUS-LAUNCH CRASH\nNATIVE SIGNAL 11"), std::string::npos);
  // Removing the marker is what makes the report happen once: the next call finds nothing to read.
  // The 50 ms after that call give a late second entry time to show up.
  EXPECT_FALSE(std::filesystem::exists(*crash_marker_url()));
  report_previous_launch_crash();
  run_events_for(50ms);
  EXPECT_EQ(WexoErrorWindow::shared().log().entry_count(), before + 1) << "reported once";

  // Opening the stream creates an empty file, and the temporary closes it at the end of the
  // statement.
  std::ofstream(*crash_marker_url()).flush();
  report_previous_launch_crash();
  EXPECT_TRUE(std::filesystem::exists(*crash_marker_url())) << "an empty marker stays";
  std::filesystem::remove(*crash_marker_url());
}

TEST(CrashCapture, an_uncaught_exception_is_named_by_the_abort_that_follows) {
  // On a thread of its own, so no test harness catches the exception.
  run_crashes_in_fresh_children();
  // An exception that leaves a thread's function calls std::terminate, which aborts, so the join
  // never gets to finish.
  EXPECT_EXIT(
      {
        install_crash_capture();
        std::thread([] { throw std::runtime_error("the canvas fell over"); }).join();
      },
      ::testing::KilledBySignal(SIGABRT), "");
  const std::string record = read_marker();
  // Whole seconds: on a loaded machine the abort may fall in the next second.
  const std::string head = "NATIVE SIGNAL 6 — C++ exception ";
  // The age is the text between the fixed head and "s before: ". For a record that begins "NATIVE
  // SIGNAL 6 — C++ exception 0s before: " it is "0". Both parts are asserted first, because the
  // length computed below means nothing without them.
  const std::string::size_type before = record.find("s before: ");
  ASSERT_TRUE(record.starts_with(head) && before != std::string::npos) << record;
  const std::string age = record.substr(head.size(), before - head.size());
  EXPECT_TRUE(age == "0" || age == "1") << record;
  EXPECT_TRUE(record.starts_with(head + age + "s before: std::runtime_error: the canvas fell over\n")) << record;
  // The details section has to give the same age as the first line, so the value cut out above is
  // used again here.
  EXPECT_NE(record.find("\nLAST C++ EXCEPTION (thrown " + age + "s before the signal)\nname: std::runtime_error\n"),
            std::string::npos);
  EXPECT_NE(record.find("\nsignal backtrace:\n"), std::string::npos);
  // Clears the marker so that a later test cannot read this crash as its own.
  std::filesystem::remove(*crash_marker_url());
}

// The crash context's observer logs the exception with its details (and
// reports it) before the abort ends the process.
TEST(CrashCapture, an_uncaught_exception_is_logged_and_reported_before_the_abort) {
  run_crashes_in_fresh_children();
  // The child writes the log and the parent reads it after the child has ended, so both must
  // arrive at the same default folder.
  const std::filesystem::path latest = utilities::WexoLogFile::default_folders().log_folder / "latest.log";
  EXPECT_EXIT(
      {
        install_crash_capture();
        std::thread([] { throw std::runtime_error("the ladder slipped"); }).join();
      },
      ::testing::KilledBySignal(SIGABRT), "");
  std::ifstream in(latest, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string log = text.str();
  // Two entries are expected for one throw: the exception with its reason, and the crash report.
  // They are searched for and not compared whole, since the log holds other lines too.
  EXPECT_NE(log.find("[EXCEPTION] name: std::runtime_error\nreason: the ladder slipped\n"), std::string::npos) << log;
  EXPECT_NE(log.find("[CRASH] NATIVE EXCEPTION\nname: std::runtime_error"), std::string::npos) << log;
  std::filesystem::remove(*crash_marker_url());
}

// A threadsafe death test runs this one test again in a new process, so exceptions recorded by
// other tests cannot spoil the blank state. The child passes its answer back through the exit
// code, and std::_Exit skips exit handlers and static destructors.
TEST(CrashContext, nothing_is_known_before_the_first_exception) {
  run_crashes_in_fresh_children();
  EXPECT_EXIT(
      {
        const bool blank = wexo_crash_context_last_summary() == nullptr &&
                           wexo_crash_context_last_details() == nullptr && wexo_crash_context_seconds_since_last() == -1;
        std::_Exit(blank ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(CrashContext, a_long_reason_is_flattened_in_the_summary_and_kept_whole_in_the_report) {
  std::string reason;
  // Each line is 10 characters: "line ", one digit, three dots and the newline. Forty of them make
  // 400, well past the cut at 300, and the remainder by 10 keeps the number to a single digit.
  for (int i = 0; i < 40; ++i) reason += "line " + std::to_string(i % 10) + "...\n";
  ASSERT_EQ(reason.size(), 400u);
  // Recorded on another thread and read on this one, so the last exception is shared between
  // threads. Recording off the main thread is also what leaves the window list out of the details.
  std::thread([&] { wexo_crash_context_record("std::runtime_error", reason); }).join();
  // The summary keeps the first 300 characters, here 30 whole lines, with newlines turned into
  // spaces and an ellipsis added. The details keep all 400 with their newlines.
  std::string flat = reason.substr(0, 300);
  for (char& c : flat) c = c == '\n' ? ' ' : c;
  EXPECT_EQ(std::string(wexo_crash_context_last_summary()), "std::runtime_error: " + flat + "…");
  const std::string details = wexo_crash_context_last_details();
  EXPECT_NE(details.find("reason: " + reason + "\n"), std::string::npos);
  EXPECT_NE(details.find("\nwindows: (off main thread)\n"), std::string::npos) << details;
  EXPECT_EQ(details.find("thread: main"), std::string::npos);
  EXPECT_GE(wexo_crash_context_seconds_since_last(), 0);
}

TEST(CrashContext, only_eight_backtraces_are_taken_in_one_second) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    // Start at the turn of a second, so no earlier recording counts in it.
    const std::time_t before = std::time(nullptr);
    while (std::time(nullptr) == before) std::this_thread::sleep_for(1ms);
    const std::time_t start = std::time(nullptr);
    std::vector<std::string> details;
    for (int i = 0; i < 10; ++i) {
      wexo_crash_context_record("E", std::to_string(i));
      // Copied at once, because the function returns the latest details and the next recording
      // replaces them.
      details.emplace_back(wexo_crash_context_last_details());
    }
    // If the second changed during the ten recordings, the count may have begun again partway, so
    // this attempt proves nothing.
    if (std::time(nullptr) != start) continue;  // the run crossed a second: try again
    for (int i = 0; i < 8; ++i) EXPECT_NE(details[i].find("throw backtrace:\n"), std::string::npos) << i << details[i];
    // Index 8 is the ninth recording, the first one past the limit, and its text names 9; the
    // tenth names 10.
    EXPECT_NE(details[8].find("throw backtrace: (skipped — 9 exceptions in this second)\n"), std::string::npos);
    EXPECT_NE(details[9].find("throw backtrace: (skipped — 10 exceptions in this second)\n"), std::string::npos);
    return;
  }
  // Three crossings in a row say that the machine is slow, not that the limit is wrong, so the
  // test skips and does not fail.
  GTEST_SKIP() << "every attempt crossed a second boundary";
}

TEST(CrashContext, a_crash_names_thread_front_window_and_frames_that_resolve_to_functions) {
  ensure_qt_test_application();
  ASSERT_TRUE(crash_marker_url());
  run_crashes_in_fresh_children();
  EXPECT_EXIT(
      {
        ensure_qt_test_application();
        install_crash_capture();
        auto* window = new QMainWindow;
        window->setWindowTitle("Private Plans.svg");
        window->show();
        window->activateWindow();
        QApplication::processEvents();
        // Caught here so the test harness does not: the handler still sees it.
        try {
          // Thrown on the child's main thread, unlike the crashes above, so the record can name
          // the main thread and list the windows.
          throw std::logic_error("the front window broke");
        } catch (...) {
          // Called inside the catch block, where the exception is still the current one and can be
          // named by the handler.
          std::terminate();
        }
      },
      ::testing::KilledBySignal(SIGABRT), "");
  const std::string record = read_marker();
  EXPECT_NE(record.find("s before: std::logic_error: the front window broke\n"), std::string::npos) << record;
  EXPECT_NE(record.find("\nthread: main\n"), std::string::npos) << record;
  EXPECT_NE(record.find("\nwindows: key="), std::string::npos) << record;
  EXPECT_NE(record.find("Private Plans.svg<QMainWindow>"), std::string::npos) << record;
  // The window title, which holds a file name, may appear in the details but not in the first
  // line.
  const std::string::size_type first_line = record.find('\n');
  EXPECT_EQ(record.substr(0, first_line).find("Private Plans"), std::string::npos) << "the summary names no document";
  // Removed before the possible skip below, so that neither way out leaves a marker behind.
  std::filesystem::remove(*crash_marker_url());

  // The frames resolve through addr2line -f to function names.
  if (!std::filesystem::exists("/usr/bin/addr2line")) GTEST_SKIP() << "addr2line is absent";
  const std::string::size_type at = record.find("throw backtrace:\n");
  ASSERT_NE(at, std::string::npos);
  std::istringstream frames(record.substr(at));
  std::string line;
  int resolved = 0, asked = 0;
  std::string program, addresses;
  while (std::getline(frames, line) && asked < 3) {
    // "binary() [0xADDRESS]" from a fixed-address program, "binary(+0xOFFSET)" from a relocatable one.
    std::string binary, address;
    const std::string::size_type open = line.find('(');
    if (open == std::string::npos) continue;
    binary = line.substr(0, open);
    // Takes the text after "(+" up to the closing bracket: "prog(+0x1a2b)" gives "0x1a2b". The
    // other form, "prog() [0x4011d6]", gives "0x4011d6".
    if (line.compare(open, 4, "(+0x") == 0) {
      address = line.substr(open + 2, line.find(')', open) - open - 2);
    } else if (line.compare(open, 2, "()") == 0 && line.find("[0x") != std::string::npos) {
      const std::string::size_type at_bracket = line.find("[0x");
      address = line.substr(at_bracket + 1, line.find(']', at_bracket) - at_bracket - 1);
    }
    // Frames with a symbol name inside the brackets fit neither form and are passed over.
    if (address.empty()) continue;
    std::error_code ec;
    // Keeps the frames of this test program, since one addr2line run reads one binary. Both paths
    // are made canonical because a backtrace may name the program through a relative path or a
    // link.
    if (std::filesystem::canonical(binary, ec) != std::filesystem::canonical("/proc/self/exe", ec)) continue;
    program = binary;
    addresses += " " + address;
    ++asked;
  }
  // One run: the program's debug information is large and read once.
  if (asked > 0) {
    FILE* pipe = ::popen(("addr2line -f -e '" + program + "'" + addresses).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char text[4096] = {};
    for (int i = 0; i < asked && std::fgets(text, sizeof(text), pipe); ++i) {
      if (std::string(text).rfind("??", 0) != 0) ++resolved;
      if (!std::fgets(text, sizeof(text), pipe)) break;  // the file and line
    }
    ::pclose(pipe);
  }
  // Without this check a backtrace with no usable frame would pass the next line as 0 equal to 0.
  EXPECT_GT(asked, 0) << record;
  EXPECT_EQ(resolved, asked) << record;
}

}  // namespace
}  // namespace brenlow
