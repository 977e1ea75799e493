/*
 * Checks the life of a channel bound to a folder: one claim holds it, and a second claim gets
 * nothing while the first lives. A later start uses hand_off to pass its paths, which the holder
 * picks up with accept_one. Further tests cover a socket file whose holder is gone, and how the
 * default folder is derived from the environment.
 */
#include "platform/instance_channel.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace {

using platform::InstanceChannel;

TEST(InstanceChannel, the_first_claim_holds_the_channel_and_later_ones_hand_their_paths_to_it) {
  korvi::testing::TempDir dir;
  const std::filesystem::path folder = dir.path() / "Korvi";
  std::string error;
  std::unique_ptr<InstanceChannel> first = InstanceChannel::claim(folder, &error);
  ASSERT_TRUE(first) << error;
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "the folder is private";

  // Cleared so that the next check can tell "already held" from a real failure: both return null,
  // and only the text differs.
  error.clear();
  EXPECT_FALSE(InstanceChannel::claim(folder, &error)) << "one holder at a time";
  EXPECT_TRUE(error.empty()) << "a held channel is no failure: " << error;

  const std::vector<std::vector<std::string>> cases = {
      {"/photos/a b.jpg", "/photos/caf\xc3\xa9.png"},
      {},  // started again without files
      {std::string(3000, 'x')},
  };
  for (const std::vector<std::string>& paths : cases) {
    // Both ends run on one thread, so hand_off has to succeed before the holder calls accept_one.
    // An empty list still arrives as an engaged optional holding no paths, unlike the empty
    // optional returned when nobody waits.
    ASSERT_TRUE(InstanceChannel::hand_off(folder, paths, 1000, &error)) << error;
    std::optional<std::vector<std::string>> got = first->accept_one();
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, paths);
  }
  EXPECT_FALSE(first->accept_one()) << "nobody else waits";
}

TEST(InstanceChannel, a_socket_left_by_a_process_that_died_is_replaced) {
  korvi::testing::TempDir dir;
  const std::filesystem::path folder = dir.path() / "Korvi";
  { ASSERT_TRUE(InstanceChannel::claim(folder)); }
  // The holder is gone and its socket file stayed: nobody answers it.
  ASSERT_TRUE(std::filesystem::exists(folder / "instance"));
  std::string error;
  // With no holder to answer, hand_off must fail and say why. The next claim must then succeed
  // although the socket file still exists.
  EXPECT_FALSE(InstanceChannel::hand_off(folder, {"/a.png"}, 100, &error));
  EXPECT_FALSE(error.empty());
  std::unique_ptr<InstanceChannel> next = InstanceChannel::claim(folder, &error);
  ASSERT_TRUE(next) << error;
  ASSERT_TRUE(InstanceChannel::hand_off(folder, {"/a.png"}, 1000, &error)) << error;
  std::optional<std::vector<std::string>> got = next->accept_one();
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, std::vector<std::string>{"/a.png"});
}

TEST(InstanceChannel, a_shared_or_missing_runtime_folder_gives_no_channel) {
  korvi::testing::TempDir dir;
  const char* before = std::getenv("XDG_RUNTIME_DIR");
  // Copied because the setenv calls below may invalidate the pointer that getenv returned.
  const std::string saved = before ? before : "";
  ::chmod(dir.path().c_str(), 0755);
  ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
  EXPECT_FALSE(InstanceChannel::session_folder()) << "a folder others can enter";
  ::chmod(dir.path().c_str(), 0700);
  EXPECT_EQ(InstanceChannel::session_folder(), dir.path() / "Korvi");
  ::unsetenv("XDG_RUNTIME_DIR");
  EXPECT_FALSE(InstanceChannel::session_folder());
  if (before) ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
}

}  // namespace
