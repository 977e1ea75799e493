/*
 * Checks the files WexoLogFile writes: one named for the launch, a latest.log beside it and, when
 * a runtime folder is given and usable, another latest.log there. Adding a line stamps it and
 * folds repeats, and the copies must hold the same text. Tests that read the text back copy the
 * paths out and let the log go out of scope first. Starting a log also prunes old launch files.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "packages/utilities/foundation/build_info.h"
#include "packages/utilities/logging/WexoLogFile.h"
#include "platform/atomic_file.h"
#include "testing/temp_dir.h"

namespace utilities {

namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& p) {
  std::string text;
  platform::read_file(p, &text);
  return text;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline yields no extra empty line for a final newline, so the line counts checked below are
  // exact.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines after the header, without their time stamps.
std::vector<std::string> bodies(const fs::path& p) {
  std::vector<std::string> out;
  std::vector<std::string> lines = split_lines(read(p));
  // A stamp such as 99:99:99.999 has 12 characters and a space follows, so the body starts at 13;
  // a shorter line would make substr throw.
  for (std::size_t i = 1; i < lines.size(); ++i) out.push_back(lines[i].substr(13));
  return out;
}

// `shape` with every '9' standing for one decimal digit.
bool has_shape(std::string_view text, std::string_view shape) {
  if (text.size() != shape.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool digit = text[i] >= '0' && text[i] <= '9';
    // Characters other than '9', digits included, must match as they are: the shape 99:99 accepts
    // 07:45.
    if (shape[i] == '9' ? !digit : text[i] != shape[i]) return false;
  }
  return true;
}

WexoLogFile::Folders folders_in(const korvi::testing::TempDir& dir) {
  return {dir / "support" / "logs", dir / "runtime" / "korvi-debug"};
}

TEST(WexoLogFile, a_launch_starts_every_file_with_the_same_header) {
  korvi::testing::TempDir dir;
  fs::create_directories(dir / "runtime");
  std::string launch, latest, external;
  {
    WexoLogFile log(folders_in(dir));
    log.add("INFO", "launch");
    launch = log.launch_path();
    latest = log.latest_path();
    external = log.external_latest_path();
  }
  EXPECT_EQ(latest, (dir / "support" / "logs" / "latest.log").string());
  EXPECT_EQ(external, (dir / "runtime" / "korvi-debug" / "latest.log").string());
  std::string text = read(launch);
  EXPECT_EQ(read(latest), text);
  EXPECT_EQ(read(external), text);
  std::vector<std::string> lines = split_lines(text);
  ASSERT_EQ(lines.size(), 2u);
  // The stem is "launch-", 7 characters, followed by the stamp that the header must repeat.
  std::string stamp = fs::path(launch).stem().string().substr(7);
  EXPECT_TRUE(has_shape(stamp, "99999999-999999")) << launch;
  std::string version(build_info_value("CFBundleShortVersionString").value_or("?"));
  std::string build(build_info_value("CFBundleVersion").value_or("?"));
  EXPECT_EQ(lines[0], "=== BrenlowMac launch " + stamp + " \u2014 v" + version + " (" + build + ") ===");
  EXPECT_TRUE(has_shape(lines[1], "99:99:99.999 [INFO] launch")) << lines[1];
  struct stat st {};
  ASSERT_EQ(::stat((dir / "runtime" / "korvi-debug").c_str(), &st), 0);
  // The log created this folder itself and must leave it open to its owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(WexoLogFile, runs_of_identical_lines_fold_into_a_repeat_count) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> calls;
    std::vector<std::string> written;
  } cases[] = {
      {{{"OPEN", "A"}, {"OPEN", "A"}, {"OPEN", "A"}, {"OPEN", "B"}}, {"[OPEN] A", "[OPEN] A (x3)", "[OPEN] B"}},
      {{{"OPEN", "A"}, {"OPEN", "A"}, {"OPEN", "B"}, {"OPEN", "A"}},
       {"[OPEN] A", "[OPEN] A (x2)", "[OPEN] B", "[OPEN] A"}},
      {{{"JS", "A"}, {"JSERR", "A"}}, {"[JS] A", "[JSERR] A"}},
      {{{"AI", "A"}, {"AI", "A"}}, {"[AI] A"}},
  };
  // A run is written as one line at first and gets its total, such as (x3), when a different line
  // ends it. The category counts as well as the message, so JS and JSERR do not fold. The last
  // case closes the log inside a run, and no count is written.
  for (const Case& c : cases) {
    korvi::testing::TempDir dir;
    std::string latest;
    {
      WexoLogFile log({dir / "logs", std::nullopt});
      for (const auto& [category, message] : c.calls) log.add(category, message);
      latest = log.latest_path();
    }
    EXPECT_EQ(bodies(latest), c.written);
  }
}

TEST(WexoLogFile, start_up_keeps_the_20_newest_launch_files_and_nothing_else_is_touched) {
  korvi::testing::TempDir dir;
  fs::path logs = dir / "logs";
  fs::create_directories(logs);
  auto now = fs::file_time_type::clock::now();
  // 24 old launch files, oldest first; the new launch makes 25.
  for (int i = 0; i < 24; ++i) {
    fs::path p = logs / ("launch-2020010" + std::to_string(i / 10) + "-0000" + std::to_string(10 + i) + ".log");
    platform::write_file_atomically(p, "old");
    // File 0 is 100 hours old and file 23 is 77, so age and name agree on the order.
    fs::last_write_time(p, now - std::chrono::hours(100 - i));
  }
  for (const char* other : {"launch-notes.txt", "crash.log", ".launch-hidden.log", "launch-x.log.bak"}) {
    platform::write_file_atomically(logs / other, "x");
    // Older than the launch files, these would go first if pruning looked at age alone.
    fs::last_write_time(logs / other, now - std::chrono::hours(1000));
  }
  WexoLogFile log({logs, std::nullopt});
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(logs)) names.insert(e.path().filename().string());
  int launch_files = 0;
  for (const std::string& n : names) launch_files += (n.rfind("launch-", 0) == 0 && fs::path(n).extension() == ".log");
  EXPECT_EQ(launch_files, 20);
  // Keeping 20 of 25 removes five, numbers 0 to 4; the name ending in 000033 is number 23, the
  // newest of the old ones.
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(names.count("launch-2020010" + std::to_string(i / 10) + "-0000" + std::to_string(10 + i) + ".log"));
  EXPECT_TRUE(names.count("launch-20200102-000033.log"));
  for (const char* other : {"latest.log", "launch-notes.txt", "crash.log", ".launch-hidden.log", "launch-x.log.bak"})
    EXPECT_TRUE(names.count(other)) << other;
}

TEST(WexoLogFile, an_unsafe_runtime_folder_is_skipped_and_logging_goes_on) {
  korvi::testing::TempDir dir;
  fs::create_directories(dir / "elsewhere");
  fs::create_directories(dir / "runtime");
  // A link planted where the private folder belongs must not be followed.
  fs::create_directory_symlink(dir / "elsewhere", dir / "runtime" / "korvi-debug");
  std::string latest;
  {
    WexoLogFile log(folders_in(dir));
    // The empty path tells that the second copy was given up; the line still reaches latest.log in
    // the support folder.
    EXPECT_EQ(log.external_latest_path(), "");
    log.add("OFX", "scan");
    latest = log.latest_path();
  }
  EXPECT_FALSE(fs::exists(dir / "elsewhere" / "latest.log"));
  EXPECT_EQ(bodies(latest), std::vector<std::string>{"[OFX] scan"});
}

TEST(WexoLogFile, lines_from_eight_threads_are_all_written_whole) {
  korvi::testing::TempDir dir;
  constexpr int kThreads = 8;
  constexpr int kLines = 10000;
  std::string latest;
  {
    WexoLogFile log({dir / "logs", std::nullopt});
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&log, t] {
        // Neighbouring lines differ in thread or number, whatever the interleaving, so nothing
        // folds and all 80,000 must be there.
        for (int i = 0; i < kLines; ++i) log.add("T" + std::to_string(t), "line " + std::to_string(i) + " of the run");
      });
    // The threads hold a reference to the log, so they must end before the block destroys it.
    for (auto& th : threads) th.join();
    latest = log.latest_path();
  }
  std::vector<std::string> lines = bodies(latest);
  ASSERT_EQ(lines.size(), std::size_t(kThreads) * kLines);
  std::vector<int> next(kThreads, 0);
  for (const std::string& line : lines) {
    // The thread number is read as the single character at index 2, with "] line " expected from
    // index 3, so kThreads must not exceed 10.
    ASSERT_TRUE(line.size() > 10 && line.compare(0, 2, "[T") == 0 && line.compare(3, 7, "] line ") == 0) << line;
    int t = line[2] - '0';
    ASSERT_TRUE(t >= 0 && t < kThreads) << line;
    // Each thread's lines keep their order.
    ASSERT_EQ(line, "[T" + std::to_string(t) + "] line " + std::to_string(next[t]++) + " of the run");
  }
}

}  // namespace

}  // namespace utilities
