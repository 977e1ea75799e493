// Developer log files: private folder, no links followed, launch-only or
// appended with a header.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/atomic_file.h"
#include "platform/private_log_file.h"
#include "testing/temp_dir.h"

namespace {

// Gives the whole file as one string, so a test can compare headers, lines and their order in a
// single check.
std::string read(const std::filesystem::path& path) {
  std::string text;
  platform::read_file(path, &text);
  return text;
}

TEST(PrivateLogFile, a_launch_file_starts_empty_and_an_appended_one_keeps_what_was_there) {
  korvi::testing::TempDir dir;
  const std::filesystem::path folder = dir / "logs";
  // Two passes stand for two launches over one folder: the second launch-only file drops the first
  // one's line, while the appended one adds its header and lines below what the first pass left.
  for (int launch = 0; launch < 2; ++launch) {
    platform::PrivateLogFile launch_only("launch.log", true);
    launch_only.set_folder(folder);
    launch_only.write("line\n");
    platform::PrivateLogFile appended("kept.log", false, "== header ==\n");
    appended.set_folder(folder);
    appended.write("a\n");
    appended.write("b\n");
  }
  EXPECT_EQ(read(folder / "launch.log"), "line\n");
  // The header comes once per object, not once per write: two objects with two writes each leave
  // two headers and four lines.
  EXPECT_EQ(read(folder / "kept.log"), "== header ==\na\nb\n== header ==\na\nb\n");
  // The mask keeps just the read, write and execute bits, so a set-group or sticky bit on the
  // folder does not fail the check.
  EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
}

TEST(PrivateLogFile, a_planted_link_is_not_followed) {
  korvi::testing::TempDir dir;
  const std::filesystem::path folder = dir / "logs";
  std::filesystem::create_directory(folder);
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
  ASSERT_TRUE(platform::write_file_atomically(dir / "victim.txt", "precious\n"));
  std::filesystem::create_symlink(dir / "victim.txt", folder / "skiaproto.log");
  platform::PrivateLogFile log("skiaproto.log", true);
  log.set_folder(folder);
  log.write("attack\n");
  EXPECT_EQ(read(dir / "victim.txt"), "precious\n");
}

}  // namespace
