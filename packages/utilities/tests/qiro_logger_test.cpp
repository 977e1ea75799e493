/*
 * Tests the logger from level parsing through filtering to its output in the log, the support file
 * and the system journal. Most tests keep a LogCapture alive while they log and then compare the
 * captured lines, so the text and its order are checked together. Tests that read records back put
 * a fake in the logger's store field, and the last one writes to the running systemd journal and
 * polls for its own records. The shared logger's environment also sets the process-wide minimum
 * level, so tests that touch it set the environment they need first.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>

#include "packages/utilities/logging/QiroLogger.h"
#include "packages/utilities/tests/log_capture.h"
#include "platform/atomic_file.h"
#include "platform/journal.h"
#include "platform/paths.h"
#include "platform/set_error.h"

namespace utilities {

namespace {

namespace fs = std::filesystem;
using korvi::testing::LogCapture;

TEST(QiroLogger, levels_come_from_raw_values_0_to_6_and_environments_from_exact_text) {
  for (long long raw = 0; raw <= 6; ++raw) {
    ASSERT_TRUE(qirolog_level_from_raw(raw));
    EXPECT_EQ(static_cast<long long>(*qirolog_level_from_raw(raw)), raw);
  }
  // One step past either end of 0 to 6 gives no level at all, in contrast to shared.log below,
  // which accepts integers outside the range.
  EXPECT_FALSE(qirolog_level_from_raw(7));
  EXPECT_FALSE(qirolog_level_from_raw(-1));
  EXPECT_EQ(qiroapp_env_from_text("dev"), qiroapp_env::dev);
  EXPECT_EQ(qiroapp_env_from_text("prd"), qiroapp_env::prd);
  EXPECT_FALSE(qiroapp_env_from_text("PRD"));
  EXPECT_FALSE(qiroapp_env_from_text(""));
}

TEST(QiroLogger, production_drops_debug_and_info_and_development_restores_them) {
  LogCapture capture;
  QiroLogger logger;
  EXPECT_EQ(logger.env(), qiroapp_env::dev);
  EXPECT_EQ(logger.logLevel(), qirolog_level::Debug);
  logger.set_env(qiroapp_env::prd);
  // Default is raw level 2 of 0 to 6, so in production debug (0) and info (1) fall below the
  // minimum and the other five pass.
  EXPECT_EQ(logger.logLevel(), qirolog_level::Default);
  logger.debug("d");
  logger.info("i");
  logger.base("");
  // The percent signs must come out unchanged, which would fail if a message were ever used as a
  // printf format.
  logger.warning("w 100% %s");
  logger.error("e");
  logger.critical("c");
  logger.fault("f");
  // Base messages carry no prefix, so an empty one is captured as an empty line and not skipped.
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"", "WARN w 100% %s", "ERR e", "CRIT c", "FAULT f"}));
  logger.set_env(qiroapp_env::dev);
  logger.debug("");
  EXPECT_EQ(capture.lines().back(), "DEBUG ");
}

TEST(QiroLogger, shared_logger_level_is_the_process_minimum) {
  LogCapture capture;
  QiroLogger& shared = QiroLogger::shared();
  shared.set_env(qiroapp_env::prd);
  EXPECT_EQ(platform::min_log_level(), qirolog_level::Default);
  platform::log(platform::LogLevel::Info, "Settings", "dropped");
  // A level above 6 is written as a fault, while one below 0 is filtered like the lowest levels.
  shared.log("kept", 9);
  shared.log("dropped too", -3);
  // An independent logger does not follow the shared one.
  QiroLogger own;
  // The process minimum is still Default at this point, yet this debug line is captured: a
  // separate logger filters by its own environment, which starts as dev.
  own.log("own debug", qirolog_level::Debug);
  shared.set_env(qiroapp_env::dev);
  EXPECT_EQ(platform::min_log_level(), qirolog_level::Debug);
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"FAULT kept", "DEBUG own debug"}));
}

// Stands in for the journal reader: it records the start time it was asked for and then either
// fills the output or fails with an error text.
struct FakeStore {
  std::vector<platform::JournalEntry> entries;
  std::optional<std::chrono::system_clock::time_point> asked_since;
  bool fail = false;
  bool operator()(std::optional<std::chrono::system_clock::time_point> since,
                  std::vector<platform::JournalEntry>* out, std::string* err) {
    asked_since = since;
    if (fail) {
      platform::set_error(err, "The system journal is not running.");
      return false;
    }
    *out = entries;
    return true;
  }
};

mode_t mode_of(const fs::path& p) {
  // Zeroed first, so a path that cannot be read yields mode 0 and fails the comparison instead of
  // returning stray bits.
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 0777;
}

TEST(QiroLogger, support_log_holds_the_last_hour_of_messages_in_a_private_file) {
  LogCapture capture;
  auto store = std::make_shared<FakeStore>();
  store->entries = {{{}, 3, "ERR Testing Error"}, {{}, 5, "100% %s"}};
  QiroLogger logger;
  // The lambda shares ownership of the fake, so the test can change its entries or make it fail
  // between calls on the same logger.
  logger.store = [store](auto since, auto* out, auto* err) { return (*store)(since, out, err); };
  auto before = std::chrono::system_clock::now();
  std::optional<fs::path> file = logger.write_support_log();
  ASSERT_TRUE(file);
  std::string text;
  ASSERT_TRUE(platform::read_file(*file, &text));
  // Each message is followed by a space and two line feeds, the last one included, and the percent
  // text is copied literally.
  EXPECT_EQ(text, "ERR Testing Error \n\n100% %s \n\n");
  ASSERT_TRUE(store->asked_since);
  auto hour_ago = before - std::chrono::seconds(3600);
  // The logger reads the clock a little after this test did, so the requested start may differ
  // from an hour ago by up to two seconds.
  EXPECT_LE(std::chrono::abs(*store->asked_since - hour_ago), std::chrono::seconds(2));
  EXPECT_EQ(file->filename(), "log.txt");
  EXPECT_EQ(file->parent_path().parent_path(), platform::application_support_dir() / "supportLogs");
  // Only the length of the folder name is compared, 8 + 1 + 6 = 15 characters, because the time
  // itself changes with each run.
  EXPECT_EQ(file->parent_path().filename().string().size(), std::string("MMddyyyy-HHmmss").size());
  EXPECT_EQ(mode_of(*file), 0600u);
  EXPECT_EQ(mode_of(file->parent_path()), 0700u);
  EXPECT_TRUE(capture.contains("ERR Testing Error"));
  EXPECT_TRUE(capture.any_starts_with("INFO Log created at: file://"));

  // No records still gives a file; a store that cannot be read gives none.
  store->entries.clear();
  file = logger.write_support_log();
  ASSERT_TRUE(file);
  ASSERT_TRUE(platform::read_file(*file, &text));
  EXPECT_EQ(text, "");
  store->fail = true;
  EXPECT_FALSE(logger.write_support_log());
  EXPECT_TRUE(capture.contains("ERR Error! The system journal is not running."));
}

TEST(QiroLogger, entries_filter_with_the_predicate) {
  QiroLogger logger;
  logger.store = [](auto, std::vector<platform::JournalEntry>* out, std::string*) {
    *out = {{{}, 3, "WARN a"}, {{}, 5, "b"}, {{}, 3, "ERR c"}};
    return true;
  };
  std::vector<platform::JournalEntry> found;
  ASSERT_TRUE(logger.entries(std::nullopt, [](const platform::JournalEntry& e) { return e.priority == 3; }, &found));
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[1].message, "ERR c");
}

TEST(QiroLogger, records_reach_the_journal_with_mapped_priorities) {
  if (!platform::journal_running()) GTEST_SKIP() << "no systemd journal runs on this machine";
  QiroLogger& shared = QiroLogger::shared();
  shared.set_env(qiroapp_env::dev);
  auto since = std::chrono::system_clock::now() - std::chrono::seconds(1);
  // The process id keeps records left in the journal by earlier runs from being counted as this
  // run's.
  std::string marker = "korvi-journal-test " + std::to_string(::getpid()) + " 100% %s";
  for (int level = 0; level <= 6; ++level) shared.log(marker, level);
  std::vector<platform::JournalEntry> found;
  // The journal stores records asynchronously, so reading is retried up to 50 times at 20 ms,
  // about one second of waiting.
  for (int attempt = 0; attempt < 50; ++attempt) {
    std::string err;
    ASSERT_TRUE(shared.entries(since, [&](const auto& e) { return e.message.find(marker) != std::string::npos; },
                               &found, &err))
        << err;
    if (found.size() >= 7) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(found.size(), 7u);
  const char* prefixes[] = {"DEBUG ", "INFO ", "", "WARN ", "ERR ", "CRIT ", "FAULT "};
  // Warning and error share priority 3, critical and fault share 2, so only the message prefix
  // tells the members of each pair apart.
  int priorities[] = {7, 6, 5, 3, 3, 2, 2};
  for (int level = 0; level <= 6; ++level) {
    EXPECT_EQ(found[level].message, prefixes[level] + marker);
    EXPECT_EQ(found[level].priority, priorities[level]);
  }
}

}  // namespace

}  // namespace utilities
