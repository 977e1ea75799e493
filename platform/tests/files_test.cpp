#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <chrono>
#include <filesystem>

#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "platform/paths.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(Paths, folders_follow_xdg_variables) {
  korvi::testing::TempDir dir;
  setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  setenv("XDG_CACHE_HOME", "relative/is/ignored", 1);
  EXPECT_EQ(platform::application_support_dir(), dir / "data" / "Korvi");
  EXPECT_EQ(platform::user_defaults_file().parent_path(), dir / "config" / "Korvi");
  EXPECT_EQ(platform::caches_dir().filename(), "Korvi");
  EXPECT_NE(platform::caches_dir().string().find(".cache"), std::string::npos);
}

TEST(Paths, private_temp_dirs_are_fresh_and_mode_0700) {
  fs::path a, b;
  ASSERT_TRUE(platform::make_private_temp_dir("korvi/spill", &a));
  ASSERT_TRUE(platform::make_private_temp_dir("korvi/spill", &b));
  EXPECT_NE(a, b);
  struct stat st {};
  ASSERT_EQ(::stat(a.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  fs::remove_all(a);
  fs::remove_all(b);
}

TEST(AtomicFile, replaces_content_and_keeps_old_file_on_failure) {
  korvi::testing::TempDir dir;
  fs::path target = dir / "doc.json";
  std::string err, text;
  ASSERT_TRUE(platform::write_file_atomically(target, "first", &err)) << err;
  ASSERT_TRUE(platform::write_file_atomically(target, "second", &err)) << err;
  ASSERT_TRUE(platform::read_file(target, &text));
  EXPECT_EQ(text, "second");

  // A folder standing where the target is cannot be replaced by a file.
  fs::create_directory(dir / "blocked");
  EXPECT_FALSE(platform::write_file_atomically(dir / "blocked", "x", &err));
  EXPECT_FALSE(err.empty());
  EXPECT_TRUE(fs::is_directory(dir / "blocked"));
  // No temporary files are left behind.
  int entries = 0;
  for (auto& e : fs::directory_iterator(dir.path())) { (void)e; ++entries; }
  EXPECT_EQ(entries, 2);

  EXPECT_FALSE(platform::write_file_atomically(dir / "missing" / "x.json", "x", &err));
  EXPECT_FALSE(platform::read_file(dir / "nothing", &text, &err));
  EXPECT_FALSE(platform::read_file(target, &text, &err, 3));
}

TEST(AtomicFile, reading_a_fifo_or_a_folder_is_refused_without_waiting) {
  korvi::testing::TempDir dir;
  const fs::path fifo = dir / "pipe.tif";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string text, err;
  EXPECT_FALSE(platform::read_file(fifo, &text, &err));
  EXPECT_NE(err.find("not a regular file"), std::string::npos) << err;
  EXPECT_FALSE(platform::read_file(dir.path(), &text, &err));
}

TEST(UserDefaults, typed_values_persist_and_mismatches_read_as_default) {
  korvi::testing::TempDir dir;
  fs::path file = dir / "conf" / "defaults.json";
  {
    platform::UserDefaults d(file);
    EXPECT_EQ(d.get_int("WexoMissing", 7), 7);
    d.set("WexoSendDiagnosticLogs", false);
    d.set("wexo_zoom", 2.5);
    d.set("bq.tool.brush.size", 40);
    d.set("bq.tool.brush.name", "Soft Round");
    d.set("bq.presets.curves.__default__", nlohmann::json{{"points", {0, 255}}});
    d.set("WexoRecent", std::vector<std::string>{"a.png", "b.svg"});
    d.set("gone", 1);
    d.remove("gone");
  }
  platform::UserDefaults d(file);
  EXPECT_FALSE(d.get_bool("WexoSendDiagnosticLogs", true));
  EXPECT_DOUBLE_EQ(d.get_double("wexo_zoom", 1), 2.5);
  EXPECT_EQ(d.get_int("bq.tool.brush.size", 0), 40);
  EXPECT_DOUBLE_EQ(d.get_double("bq.tool.brush.size", 0), 40);
  EXPECT_EQ(d.get_string("bq.tool.brush.name", ""), "Soft Round");
  EXPECT_EQ(d.get_string_list("WexoRecent"), (std::vector<std::string>{"a.png", "b.svg"}));
  EXPECT_EQ(d.get_json("bq.presets.curves.__default__")["points"][1], 255);
  EXPECT_FALSE(d.contains("gone"));
  // Wrong types fall back to the caller's default.
  EXPECT_TRUE(d.get_bool("wexo_zoom", true));
  EXPECT_EQ(d.get_string("bq.tool.brush.size", "none"), "none");
  EXPECT_EQ(d.get_string_list("bq.tool.brush.name", {"x"}), std::vector<std::string>{"x"});
  auto keys = d.keys_with_prefix("bq.tool.");
  EXPECT_EQ(keys, (std::vector<std::string>{"bq.tool.brush.name", "bq.tool.brush.size"}));
}

TEST(UserDefaults, damaged_file_is_kept_aside_and_store_starts_empty) {
  korvi::testing::TempDir dir;
  fs::path file = dir / "defaults.json";
  ASSERT_TRUE(platform::write_file_atomically(file, "{\"WexoA\": tru"));
  platform::UserDefaults d(file);
  EXPECT_EQ(d.get_bool("WexoA", false), false);
  EXPECT_TRUE(fs::exists(dir / "defaults.json.damaged"));
  d.set("WexoA", true);
  platform::UserDefaults again(file);
  EXPECT_TRUE(again.get_bool("WexoA", false));
}

TEST(UserDefaults, leftovers_of_interrupted_saves_are_removed_at_start) {
  korvi::testing::TempDir dir;
  const fs::path file = dir / "defaults.json";
  ASSERT_TRUE(platform::write_file_atomically(file, "{\"WexoA\": true}"));
  // What a save killed after writing part of its temporary file leaves.
  auto leftover = [&](const char* name, std::chrono::seconds age) {
    const fs::path path = dir / name;
    EXPECT_TRUE(platform::write_file_atomically(path, "{\"WexoA\": tr"));
    fs::last_write_time(path, fs::file_time_type::clock::now() - age);
    return path;
  };
  const auto old = std::chrono::hours(1);
  const fs::path stale = leftover(".defaults.json.tmp-a1B2c3", old);
  const fs::path stale_too = leftover(".defaults.json.tmp-XyZ789", old);
  // A save that has only just begun, and one that another process is writing.
  const fs::path starting = leftover(".defaults.json.tmp-d4E5f6", std::chrono::seconds(0));
  const fs::path writing = leftover(".defaults.json.tmp-g7H8i9", old);
  const int writer = ::open(writing.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::flock(writer, LOCK_EX), 0);
  // Other files' temporaries and names that only look alike.
  const fs::path other = leftover(".other.json.tmp-j1K2l3", old);
  const fs::path longer = leftover(".defaults.json.tmp-m4N5o6p", old);

  platform::UserDefaults d(file);
  ::close(writer);
  EXPECT_TRUE(d.get_bool("WexoA", false));
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_FALSE(fs::exists(stale_too));
  for (const fs::path& kept : {starting, writing, other, longer}) EXPECT_TRUE(fs::exists(kept)) << kept;
  // Saving leaves no temporary file of its own.
  d.set("WexoB", 1);
  int temporaries = 0;
  for (const auto& e : fs::directory_iterator(dir.path())) {
    temporaries += e.path().filename().string().starts_with(".defaults.json.tmp-");
  }
  EXPECT_EQ(temporaries, 3);
}

}  // namespace

namespace {

TEST(UserDefaults, writers_sharing_the_file_keep_each_others_keys) {
  korvi::testing::TempDir dir;
  fs::path file = dir / "defaults.json";
  // Two stores stand for the application and the MCP server process.
  platform::UserDefaults app(file);
  platform::UserDefaults server(file);
  app.set("WexoPrefAppearance", "dark");
  server.set("WexoMCPExternalControl", false);
  app.set("WexoSendDiagnosticLogs", true);
  EXPECT_FALSE(app.get_bool("WexoMCPExternalControl", true));
  EXPECT_EQ(server.get_string("WexoPrefAppearance", ""), "dark");
  server.remove("WexoPrefAppearance");
  EXPECT_FALSE(app.contains("WexoPrefAppearance"));
  platform::UserDefaults fresh(file);
  EXPECT_TRUE(fresh.get_bool("WexoSendDiagnosticLogs", false));
  EXPECT_FALSE(fresh.get_bool("WexoMCPExternalControl", true));
  EXPECT_TRUE(fs::exists(dir / "defaults.json.lock"));
}

TEST(UserDefaults, bool_reading_follows_the_lenient_switch_rules) {
  korvi::testing::TempDir dir;
  platform::UserDefaults d(dir / "defaults.json");
  struct Case {
    nlohmann::json stored;
    bool on;
  } cases[] = {
      {true, true},  {false, false}, {1, true},        {0, false},    {0.5, true},  {"YES", true},
      {"true", true}, {"t", true},   {" 007", true},   {"no", false}, {"0", false}, {"", false},
      {"false", false}, {nlohmann::json::array(), false},
  };
  for (const Case& c : cases) {
    d.set("WexoSwitch", c.stored);
    EXPECT_EQ(d.get_bool_reading("WexoSwitch", !c.on), c.on) << c.stored.dump();
  }
  EXPECT_TRUE(d.get_bool_reading("WexoAbsent", true));
  EXPECT_FALSE(d.get_bool_reading("WexoAbsent", false));
}

}  // namespace

namespace {

TEST(UserDefaults, number_readings_take_texts_and_switches_leniently) {
  korvi::testing::TempDir dir;
  platform::UserDefaults d(dir / "defaults.json");
  struct Case {
    nlohmann::json stored;
    double number;
    std::int64_t integer;
  } cases[] = {
      {12, 12, 12},          {12.75, 12.75, 12},   {-2.5, -2.5, -2},      {"12", 12, 12},     {" 12px", 12, 12},
      {"1e3", 1000, 1000},   {"-7.9", -7.9, -7},   {"abc", 0, 0},         {"", 0, 0},         {true, 1, 1},
      {false, 0, 0},         {nlohmann::json::array(), 0, 0},             {"1e999", HUGE_VAL, INT64_MAX},
  };
  for (const Case& c : cases) {
    d.set("bq.tool.any", c.stored);
    EXPECT_EQ(d.get_double_reading("bq.tool.any", 99), c.number) << c.stored.dump();
    EXPECT_EQ(d.get_int_reading("bq.tool.any", 99), c.integer) << c.stored.dump();
  }
  EXPECT_EQ(d.get_double_reading("bq.tool.absent", 32), 32);
  EXPECT_EQ(d.get_int_reading("bq.tool.absent", 7), 7);
}

TEST(UserDefaults, write_behind_coalesces_changes_into_one_write_per_interval) {
  korvi::testing::TempDir dir;
  fs::path file = dir / "defaults.json";
  platform::UserDefaults d(file);
  d.set_write_behind(std::chrono::milliseconds(40));
  for (int step = 1; step <= 200; ++step) d.set("bq.tool.brush.diameter", step);
  d.set("bq.tool.gone", 1);
  d.remove("bq.tool.gone");
  EXPECT_EQ(d.file_writes(), 0u);
  EXPECT_TRUE(d.has_unwritten_changes());
  EXPECT_EQ(d.get_int("bq.tool.brush.diameter", 0), 200);
  EXPECT_FALSE(platform::UserDefaults(file).contains("bq.tool.brush.diameter"));

  ASSERT_TRUE(platform::run_main_queue_until([&] { return !d.has_unwritten_changes(); }, std::chrono::seconds(5)));
  EXPECT_EQ(d.file_writes(), 1u);
  platform::UserDefaults reader(file);
  EXPECT_EQ(reader.get_int("bq.tool.brush.diameter", 0), 200);
  EXPECT_FALSE(reader.contains("bq.tool.gone"));
}

TEST(UserDefaults, held_changes_survive_other_writers_and_reach_the_file_at_flush_or_destruction) {
  korvi::testing::TempDir dir;
  fs::path file = dir / "defaults.json";
  platform::UserDefaults server(file);
  {
    platform::UserDefaults app(file);
    app.set("WexoPrefAppearance", "light");
    app.set_write_behind(std::chrono::hours(1));
    app.set("WexoPrefAppearance", "dark");
    app.remove("WexoGone");
    server.set("WexoMCPExternalControl", false);
    server.set("WexoPrefAppearance", "system");
    // The other process's keys come in; our held change stays on top.
    EXPECT_FALSE(app.get_bool("WexoMCPExternalControl", true));
    EXPECT_EQ(app.get_string("WexoPrefAppearance", ""), "dark");
    std::string err;
    ASSERT_TRUE(app.flush(&err)) << err;
    EXPECT_FALSE(app.has_unwritten_changes());
    EXPECT_EQ(platform::UserDefaults(file).get_string("WexoPrefAppearance", ""), "dark");
    app.set("WexoSendDiagnosticLogs", false);
  }
  platform::UserDefaults fresh(file);
  EXPECT_FALSE(fresh.get_bool("WexoSendDiagnosticLogs", true));
  EXPECT_FALSE(fresh.get_bool("WexoMCPExternalControl", true));
}

}  // namespace
