// The bridge folder's guards and the client's side of a call, against a
// stand-in host thread in a private Application Support folder.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Brenlow/models/mcp/WexoMCPBridgeClient.h"
#include "Brenlow/models/mcp/WexoMCPHeartbeat.h"
#include "Brenlow/models/mcp/WexoMCPLockWatch.h"
#include "Brenlow/models/mcp/mcp_bridge_files.h"
#include "platform/folder_events.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

namespace fs = std::filesystem;

// How many descriptors of this process hold a removed file whose name
// ended in `suffix`.
int open_removed_files(const std::string& suffix) {
  int held = 0;
  for (const fs::directory_entry& fd : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const std::string target = fs::read_symlink(fd.path(), ec).string();
    if (!ec && target.ends_with(suffix + " (deleted)")) ++held;
  }
  return held;
}

class BridgeFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_DATA_HOME");
    saved_ = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("XDG_DATA_HOME", (home_.path() / "data").c_str(), 1);
    folder_ = home_.path() / "data" / "Korvi" / kMCPBridgeFolderName;
  }
  void TearDown() override {
    WexoMCPBridgeClient::setLauncher({});
    if (saved_) setenv("XDG_DATA_HOME", saved_->c_str(), 1);
  }
  static void date(const fs::path& file, double seconds_from_now) {
    const double when = bridgeNow() + seconds_from_now;
    struct utimbuf times {
      time_t(when), time_t(when)
    };
    ASSERT_EQ(::utime(file.c_str(), &times), 0);
  }

  // The folder made, with a heartbeat as fresh as a running host's.
  void with_fresh_heartbeat() {
    ASSERT_TRUE(bridgeFolderURL());
    ASSERT_TRUE(writeFileAtomically("1", folder_ / kMCPHeartbeatName));
  }

  // A stand-in host on a thread of its own: it takes the first request that
  // lands, removes its name, keeps it open and hands its name, text and
  // descriptor to `taken`; the descriptor then lands in `taken_fd` (-1 when
  // none came within about 10 s), and `done` is set.
  std::thread take_one_request(std::atomic<int>& taken_fd, std::atomic<bool>& done,
                               std::function<void(const std::string&, const std::string&, int)> taken) {
    return std::thread([this, &taken_fd, &done, taken = std::move(taken)] {
      for (int i = 0; i < 5000 && taken_fd < 0; ++i) {
        for (const std::string& name : bridgeFileNames(folder_, ".req")) {
          std::string text;
          int fd = -1;
          if (!readBridgeFile(folder_ / name, &text, &fd)) continue;
          fs::remove(folder_ / name);
          taken(name, text, fd);
          taken_fd = fd;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      done = true;
    });
  }

  korvi::testing::TempDir home_;
  fs::path folder_;
  std::optional<std::string> saved_;
};

TEST_F(BridgeFolder, folder_is_made_private_and_refused_when_others_may_enter_or_it_is_a_link) {
  ASSERT_EQ(bridgeFolderURL(), folder_);
  struct stat st {};
  ASSERT_EQ(::stat(folder_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  for (mode_t mode : {0770, 0705, 0720}) {
    ASSERT_EQ(::chmod(folder_.c_str(), mode), 0);
    std::string error;
    EXPECT_FALSE(bridgeFolderURL(&error)) << std::oct << mode;
    EXPECT_NE(error.find("is not private to this user"), std::string::npos) << error;
  }
  ASSERT_EQ(::chmod(folder_.c_str(), 0700), 0);

  // A link planted where the folder should be is not followed.
  const fs::path elsewhere = home_.path() / "elsewhere";
  fs::create_directory(elsewhere);
  ::chmod(elsewhere.c_str(), 0700);
  fs::remove(folder_);
  fs::create_directory_symlink(elsewhere, folder_);
  EXPECT_FALSE(bridgeFolderURL());

  // The client reports the refusal instead of writing anything.
  const auto reply = WexoMCPBridgeClient::send("1");
  ASSERT_TRUE(std::holds_alternative<WexoMCPBridgeError>(reply));
  EXPECT_NE(std::get<WexoMCPBridgeError>(reply).text().find("is not private"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST_F(BridgeFolder, files_are_read_only_when_regular_and_never_through_links) {
  ASSERT_TRUE(bridgeFolderURL());
  const fs::path target = home_.path() / "secret.txt";
  std::ofstream(target) << "not for the bridge";
  fs::create_symlink(target, folder_ / "A.req");
  std::string text;
  EXPECT_FALSE(readBridgeFile(folder_ / "A.req", &text));
  EXPECT_FALSE(bridgeFileModified(folder_ / "A.req"));
  ASSERT_EQ(::mkfifo((folder_ / "B.req").c_str(), 0600), 0);
  EXPECT_FALSE(readBridgeFile(folder_ / "B.req", &text)) << "a FIFO is refused without waiting";

  // A link planted as the temporary is replaced, not written through.
  fs::create_symlink(target, folder_ / "C.res.tmp");
  ASSERT_TRUE(writeFileAtomically("reply", folder_ / "C.res"));
  EXPECT_TRUE(readBridgeFile(folder_ / "C.res", &text));
  EXPECT_EQ(text, "reply");
  std::string kept;
  std::getline(std::ifstream(target), kept);
  EXPECT_EQ(kept, "not for the bridge");
  EXPECT_FALSE(fs::exists(folder_ / "C.res.tmp"));
  // A link at the target is replaced by the file; its target stays.
  fs::create_symlink(target, folder_ / "D.res");
  ASSERT_TRUE(writeFileAtomically("two", folder_ / "D.res"));
  EXPECT_FALSE(fs::is_symlink(folder_ / "D.res"));
  std::getline(std::ifstream(target), kept);
  EXPECT_EQ(kept, "not for the bridge");
  struct stat st {};
  ASSERT_EQ(::stat((folder_ / "D.res").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  EXPECT_EQ(bridgeFileNames(folder_, ".req"), (std::vector<std::string>{"A.req", "B.req"}));
}

TEST_F(BridgeFolder, heartbeat_is_fresh_only_within_twenty_seconds_either_way) {
  ASSERT_TRUE(bridgeFolderURL());
  EXPECT_FALSE(WexoMCPBridgeClient::hostIsAlive()) << "no heartbeat yet";
  const fs::path beat = folder_ / kMCPHeartbeatName;
  ASSERT_TRUE(writeFileAtomically("1", beat));
  const std::pair<double, bool> cases[] = {{0, true}, {-15, true}, {-25, false}, {15, true}, {3600, false}};
  for (const auto& [offset, fresh] : cases) {
    date(beat, offset);
    EXPECT_EQ(WexoMCPBridgeClient::hostIsAlive(), fresh) << offset;
  }
}

TEST_F(BridgeFolder, a_call_launches_when_the_heartbeat_is_stale_and_waits_only_for_its_own_reply) {
  ASSERT_TRUE(bridgeFolderURL());
  WexoMCPBridgeClient::Timing quick;
  quick.heartbeat = std::chrono::milliseconds(300);
  quick.reply = std::chrono::milliseconds(300);
  int launches = 0;
  WexoMCPBridgeClient::setLauncher([&] { ++launches; });
  auto failed = WexoMCPBridgeClient::send("1", quick);
  ASSERT_TRUE(std::holds_alternative<WexoMCPBridgeError>(failed));
  EXPECT_EQ(std::get<WexoMCPBridgeError>(failed).kind, WexoMCPBridgeError::Case::appNotRunning);
  EXPECT_EQ(launches, 1);
  EXPECT_TRUE(bridgeFileNames(folder_, ".req").empty());

  // A stand-in host: a heartbeat, and each request answered with its text reversed.
  std::atomic<bool> stop{false};
  std::thread host([&] {
    while (!stop) {
      writeFileAtomically("1", folder_ / kMCPHeartbeatName);
      for (const std::string& name : bridgeFileNames(folder_, ".req")) {
        std::string text;
        if (!readBridgeFile(folder_ / name, &text)) continue;
        fs::remove(folder_ / name);
        if (text == "silent") continue;
        writeFileAtomically(std::string(text.rbegin(), text.rend()),
                            folder_ / (name.substr(0, name.size() - 4) + ".res"));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  while (!WexoMCPBridgeClient::hostIsAlive()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::string first, second;
  std::thread other([&] { first = std::get<std::string>(WexoMCPBridgeClient::send("abc", quick)); });
  second = std::get<std::string>(WexoMCPBridgeClient::send("xyz", quick));
  other.join();
  EXPECT_EQ(first, "cba");
  EXPECT_EQ(second, "zyx");
  EXPECT_EQ(launches, 1) << "a fresh heartbeat starts nothing";
  auto timed_out = WexoMCPBridgeClient::send("silent", quick);
  stop = true;
  host.join();
  ASSERT_TRUE(std::holds_alternative<WexoMCPBridgeError>(timed_out));
  EXPECT_EQ(std::get<WexoMCPBridgeError>(timed_out).kind, WexoMCPBridgeError::Case::timedOut);
  EXPECT_TRUE(bridgeFileNames(folder_, ".res").empty());
  EXPECT_TRUE(bridgeFileNames(folder_, ".req").empty());
  EXPECT_EQ((WexoMCPBridgeError{WexoMCPBridgeError::Case::timedOut, 90, {}}.text()),
            "the editor did not answer within 90s.");
}

// The answer goes on before the request is let go of: letting go wakes the
// application and frees the file.
TEST_F(BridgeFolder, an_answered_call_lets_go_of_its_request_once_the_answer_has_gone_on) {
  with_fresh_heartbeat();
  WexoMCPBridgeClient::Timing quick;
  quick.reply = std::chrono::milliseconds(5'000);
  std::atomic<int> taken_fd{-1};
  std::atomic<bool> looked{false};
  std::thread host = take_one_request(taken_fd, looked, [&](const std::string& name, const std::string& text, int) {
    writeFileAtomically(text, folder_ / (name.substr(0, name.size() - 4) + ".res"));
  });
  const int writes = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(writes, 0);
  ASSERT_GE(::inotify_add_watch(writes, folder_.c_str(), IN_CLOSE_WRITE), 0);
  auto reply = WexoMCPBridgeClient::send("echo", quick);
  host.join();
  ASSERT_TRUE(std::holds_alternative<std::string>(reply));
  EXPECT_EQ(std::get<std::string>(reply), "echo");
  ASSERT_GE(taken_fd, 0);
  EXPECT_TRUE(bridgeFileNames(folder_, ".res").empty()) << "the reply is removed as it is read";
  EXPECT_TRUE(bridgeFileLockHeld(taken_fd)) << "the request was let go of before the answer went on";
  // The removed reply stays open too: closing its last descriptor is what
  // frees the file, and that waits for the answer as well.
  EXPECT_EQ(open_removed_files(".res"), 1) << "the reply was freed before the answer went on";
  WexoMCPBridgeClient::letGoOfAnsweredRequest();
  EXPECT_FALSE(bridgeFileLockHeld(taken_fd));
  EXPECT_EQ(open_removed_files(".res"), 0);
  ::close(taken_fd);
  // Only the stand-in's reply temporary was written and closed: the request
  // went on the caller's spare, which stays open, and letting go of it
  // wakes no watcher of the folder's writes (the application among them).
  std::vector<std::string> written;
  platform::read_folder_events(writes, [&](std::uint32_t, std::string_view name) { written.emplace_back(name); });
  ::close(writes);
  EXPECT_EQ(written.size(), 1u);
  for (const std::string& name : written) EXPECT_TRUE(name.ends_with(".tmp")) << name << " was closed written";
}

// Each call writes its request on the thread's spare file, once the last
// request on it was taken: a call makes no new file in the folder.
TEST_F(BridgeFolder, calls_write_their_requests_on_one_file_that_stays_between_calls) {
  with_fresh_heartbeat();
  WexoMCPBridgeClient::Timing quick;
  quick.reply = std::chrono::milliseconds(5'000);
  // The stand-in keeps every request it took open, so no file of one is
  // freed and made again under the same number.
  std::vector<int> taken;
  std::set<std::pair<dev_t, ino_t>> files;
  std::atomic<bool> stop{false};
  std::thread host([&] {
    while (!stop) {
      for (const std::string& name : bridgeFileNames(folder_, ".req")) {
        std::string text;
        int fd = -1;
        if (!readBridgeFile(folder_ / name, &text, &fd)) continue;
        fs::remove(folder_ / name);
        struct stat st {};
        if (::fstat(fd, &st) == 0) files.insert({st.st_dev, st.st_ino});
        taken.push_back(fd);
        writeFileAtomically(text + " answered", folder_ / (name.substr(0, name.size() - 4) + ".res"));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  for (int i = 0; i < 5; ++i) {
    const std::string request = "call " + std::to_string(i) + std::string(std::size_t(5 - i) * 100, '.');
    auto reply = WexoMCPBridgeClient::send(request, quick);
    const std::string* text = std::get_if<std::string>(&reply);
    EXPECT_EQ(text ? *text : "no answer", request + " answered") << "a shorter request kept a longer one's tail";
    WexoMCPBridgeClient::letGoOfAnsweredRequest();
  }
  stop = true;
  host.join();
  EXPECT_EQ(taken.size(), 5u);
  EXPECT_EQ(files.size(), 1u) << "calls made a file each";
  for (int fd : taken) ::close(fd);
  EXPECT_EQ(bridgeFileNames(folder_, ".spare.tmp").size(), 1u);
  EXPECT_TRUE(bridgeFileNames(folder_, ".req").empty());
  EXPECT_TRUE(bridgeFileNames(folder_, ".req.tmp").empty());
}

// A spare found reusable before a message is not looked at again to carry
// it; one whose last message is still there to be read is never reused.
TEST_F(BridgeFolder, a_spare_is_looked_at_once_a_message_and_reused_only_once_read) {
  ASSERT_TRUE(bridgeFolderURL());
  BridgeSpareFile spare;
  ASSERT_TRUE(spare.publish("first", folder_ / "a.msg"));
  ASSERT_EQ(::unlink((folder_ / "a.msg").c_str()), 0);
  for (const char* name : {"b.msg", "c.msg"}) {
    const std::size_t looks = spare.looks();
    spare.dropUnlessReusable();
    ASSERT_TRUE(spare.publish(name, folder_ / name));
    EXPECT_EQ(spare.looks() - looks, 1u) << name;
    EXPECT_EQ(spare.made(), 1u) << name;
    std::string text;
    ASSERT_TRUE(readBridgeFile(folder_ / name, &text));
    EXPECT_EQ(text, name);
    ASSERT_EQ(::unlink((folder_ / name).c_str()), 0);
  }
  // "d.msg" is not read (its name stays): the next message needs a new spare.
  ASSERT_TRUE(spare.publish("d", folder_ / "d.msg"));
  spare.dropUnlessReusable();
  EXPECT_EQ(spare.fd(), -1);
  ASSERT_TRUE(spare.publish("e", folder_ / "e.msg"));
  EXPECT_EQ(spare.made(), 2u);
  std::string text;
  ASSERT_TRUE(readBridgeFile(folder_ / "d.msg", &text));
  EXPECT_EQ(text, "d");
}

// Where the kernel lets this process link a descriptor by itself, a spare's
// messages appear without a path walked through /proc for each; where it
// does not, they still appear, linked through /proc.
TEST_F(BridgeFolder, a_spare_links_its_file_by_its_descriptor_where_the_kernel_allows_it) {
  ASSERT_TRUE(bridgeFolderURL());
  const int probe = ::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  ASSERT_GE(probe, 0);
  const bool allowed = ::linkat(probe, "", AT_FDCWD, (folder_ / "probe").c_str(), AT_EMPTY_PATH) == 0;
  ::close(probe);
  ::unlink((folder_ / "probe").c_str());
  BridgeSpareFile spare;
  for (const char* name : {"a.msg", "b.msg", "c.msg"}) {
    ASSERT_TRUE(spare.publish(name, folder_ / name));
    std::string text;
    ASSERT_TRUE(readBridgeFile(folder_ / name, &text));
    EXPECT_EQ(text, name);
    ASSERT_EQ(::unlink((folder_ / name).c_str()), 0);
  }
  EXPECT_EQ(spare.made(), 1u);
  if (allowed) {
    EXPECT_EQ(spare.procLinks(), 0u) << "the spare was linked through /proc";
  } else {
    EXPECT_GE(spare.procLinks(), 1u) << "this kernel links descriptors only for CAP_DAC_READ_SEARCH";
  }
}

// Given the folder's open handle, a spare's link and rename find their
// names from it; a handle of a folder removed since lands nothing there,
// and the folder made again by that name still takes spares.
TEST_F(BridgeFolder, a_spare_lands_its_message_through_the_folders_handle) {
  ASSERT_TRUE(bridgeFolderURL());
  int handle = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(handle, 0);
  BridgeSpareFile spare;
  for (const char* name : {"a.msg", "b.msg"}) {
    ASSERT_TRUE(spare.publish(name, folder_ / name, false, handle));
    std::string text;
    ASSERT_TRUE(readBridgeFile(folder_ / name, &text));
    EXPECT_EQ(text, name);
    ASSERT_EQ(::unlink((folder_ / name).c_str()), 0);
  }
  EXPECT_EQ(spare.pathWalks(), 0u);
  EXPECT_FALSE(fs::exists(folder_ / "a.msg.tmp"));

  spare.drop();
  fs::remove_all(folder_);
  ASSERT_TRUE(bridgeFolderURL());
  EXPECT_FALSE(spare.publish("lost", folder_ / "c.msg", false, handle)) << "landed through a removed folder's handle";
  EXPECT_FALSE(fs::exists(folder_ / "c.msg"));
  ::close(handle);
  handle = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(handle, 0);
  EXPECT_TRUE(spare.publish("found", folder_ / "c.msg", false, handle)) << "the spare gave up on links for good";
  std::string text;
  EXPECT_TRUE(readBridgeFile(folder_ / "c.msg", &text));
  EXPECT_EQ(text, "found");
  ::close(handle);
}

// Listing the folder again keeps its handle open, and still sees what came
// and went; a folder removed and made again is opened afresh, and a link in
// the folder's place is never listed.
TEST_F(BridgeFolder, a_kept_listing_opens_the_folder_once_and_follows_it_being_made_again) {
  ASSERT_TRUE(bridgeFolderURL());
  BridgeFolderListing listing;
  EXPECT_TRUE(listing.names(folder_, ".req").empty());
  ASSERT_TRUE(writeFileAtomically("x", folder_ / "B.req"));
  ASSERT_TRUE(writeFileAtomically("x", folder_ / "A.req"));
  ASSERT_TRUE(writeFileAtomically("x", folder_ / "C.res"));
  EXPECT_EQ(listing.names(folder_, ".req"), (std::vector<std::string>{"A.req", "B.req"}));
  fs::remove(folder_ / "A.req");
  EXPECT_EQ(listing.names(folder_, ".req"), (std::vector<std::string>{"B.req"}));
  EXPECT_EQ(listing.opened(), 1u) << "the folder was opened for each listing";
  // A listed name is read from the listing's own handle, a link refused there too.
  std::string text;
  ASSERT_GE(listing.fd(), 0);
  EXPECT_TRUE(readBridgeFile("B.req", &text, nullptr, listing.fd()));
  EXPECT_EQ(text, "x");
  fs::create_symlink(folder_ / "B.req", folder_ / "L.req");
  EXPECT_FALSE(readBridgeFile("L.req", &text, nullptr, listing.fd()));
  fs::remove(folder_ / "L.req");

  fs::remove_all(folder_);
  ASSERT_TRUE(bridgeFolderURL());
  ASSERT_TRUE(writeFileAtomically("x", folder_ / "D.req"));
  EXPECT_EQ(listing.names(folder_, ".req"), (std::vector<std::string>{"D.req"}));
  EXPECT_EQ(listing.opened(), 2u);
  EXPECT_TRUE(readBridgeFile("D.req", &text, nullptr, listing.fd())) << "the handle is of the folder made again";

  const fs::path elsewhere = home_.path() / "elsewhere";
  fs::create_directories(elsewhere);
  ASSERT_TRUE(writeFileAtomically("x", elsewhere / "E.req"));
  fs::remove_all(folder_);
  fs::create_directory_symlink(elsewhere, folder_);
  EXPECT_TRUE(listing.names(folder_, ".req").empty()) << "a link was listed";
  listing.close();
  EXPECT_TRUE(listing.names(folder_, ".req").empty()) << "a link was listed";
  EXPECT_EQ(listing.fd(), -1);
}

TEST_F(BridgeFolder, a_reply_is_taken_as_it_lands_not_at_the_next_look) {
  ASSERT_TRUE(bridgeFolderURL());
  ASSERT_TRUE(writeFileAtomically("1", folder_ / kMCPHeartbeatName));
  // A look every 30 s could never meet a 3 s reply window; only waking on
  // the reply's arrival can.
  WexoMCPBridgeClient::Timing woken;
  woken.reply = std::chrono::milliseconds(3'000);
  woken.replyPoll = std::chrono::milliseconds(30'000);
  std::atomic<bool> stop{false};
  std::thread host([&] {
    while (!stop) {
      for (const std::string& name : bridgeFileNames(folder_, ".req")) {
        std::string text;
        if (!readBridgeFile(folder_ / name, &text)) continue;
        fs::remove(folder_ / name);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        writeFileAtomically(text + " answered", folder_ / (name.substr(0, name.size() - 4) + ".res"));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  // The watch outlives a call: it must not wake for the call's own request,
  // nor go deaf when the folder is removed and made again between calls,
  // also while another process still holds the old folder open (as the
  // application holds its handle), which keeps the old watch alive.
  int old_folder = -1;
  for (const char* request : {"first", "second", "in a folder made again", "in one made again while held"}) {
    if (std::string(request).find("made again") != std::string::npos) {
      if (std::string(request).find("held") != std::string::npos) {
        old_folder = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(old_folder, 0);
      }
      fs::remove_all(folder_);
      ASSERT_TRUE(bridgeFolderURL());
      ASSERT_TRUE(writeFileAtomically("1", folder_ / kMCPHeartbeatName));
    }
    const std::size_t looks = WexoMCPBridgeClient::replyLooks();
    const auto sent = std::chrono::steady_clock::now();
    auto reply = WexoMCPBridgeClient::send(request, woken);
    // The reply lands about 50 ms on; a deaf watch meets it only at the
    // window's end, with its last look.
    EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(2'000))
        << request << ": the watch slept through the reply's landing";
    ASSERT_TRUE(std::holds_alternative<std::string>(reply)) << request;
    EXPECT_EQ(std::get<std::string>(reply), std::string(request) + " answered");
    // Looked for once it landed, not before the first wait too.
    EXPECT_EQ(WexoMCPBridgeClient::replyLooks() - looks, 1u) << request;
  }
  stop = true;
  host.join();
  if (old_folder >= 0) ::close(old_folder);
  EXPECT_TRUE(bridgeFileNames(folder_, ".res").empty());
}

// The first wait for a reply looks without sleeping for as long as its
// spin lasts: a reply landing within it is taken with no sleep, one after
// it (or with no spin) after a sleep.
TEST_F(BridgeFolder, a_reply_landing_within_the_spin_is_taken_without_a_sleep) {
  with_fresh_heartbeat();
  struct Case {
    std::chrono::microseconds spin;
    bool sleeps;
  };
  for (const Case& c : {Case{std::chrono::seconds(5), false}, Case{std::chrono::microseconds(0), true}}) {
    WexoMCPBridgeClient::Timing timing;
    timing.reply = std::chrono::milliseconds(10'000);
    timing.replyPoll = std::chrono::milliseconds(10'000);
    timing.replySpin = c.spin;
    std::atomic<int> taken_fd{-1};
    std::atomic<bool> done{false};
    std::thread host = take_one_request(taken_fd, done, [&](const std::string& name, const std::string& text, int) {
      // Later than the call's own look before its first wait.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      writeFileAtomically(text + " answered", folder_ / (name.substr(0, name.size() - 4) + ".res"));
    });
    const std::size_t sleeps = WexoMCPBridgeClient::replySleeps();
    auto reply = WexoMCPBridgeClient::send("spun", timing);
    host.join();
    WexoMCPBridgeClient::letGoOfAnsweredRequest();
    if (taken_fd >= 0) ::close(taken_fd);
    ASSERT_TRUE(std::holds_alternative<std::string>(reply)) << c.spin.count();
    EXPECT_EQ(std::get<std::string>(reply), "spun answered");
    EXPECT_EQ(WexoMCPBridgeClient::replySleeps() > sleeps, c.sleeps) << c.spin.count() << " µs of spin";
  }
}

// A call answered within its first wait never asks whether its caller went
// away (each ask is a system call on the way to the answer); one whose wait
// brings nothing does, and is withdrawn.
TEST_F(BridgeFolder, a_call_asks_after_its_caller_only_once_a_wait_brought_no_reply) {
  with_fresh_heartbeat();
  WexoMCPBridgeClient::Timing patient;
  patient.reply = std::chrono::milliseconds(10'000);
  patient.replyPoll = std::chrono::milliseconds(5'000);
  std::atomic<int> taken_fd{-1};
  std::atomic<bool> done{false};
  std::thread host = take_one_request(taken_fd, done, [&](const std::string& name, const std::string& text, int) {
    writeFileAtomically(text + " answered", folder_ / (name.substr(0, name.size() - 4) + ".res"));
  });
  int asked = 0;
  auto reply = WexoMCPBridgeClient::send("quick", patient, [&] { return ++asked, false; });
  host.join();
  WexoMCPBridgeClient::letGoOfAnsweredRequest();
  if (taken_fd >= 0) ::close(taken_fd);
  ASSERT_TRUE(std::holds_alternative<std::string>(reply));
  EXPECT_EQ(std::get<std::string>(reply), "quick answered");
  EXPECT_EQ(asked, 0) << "the call asked after its caller before its reply could be there";

  // Nobody takes this one: the first wait ends with no reply, the ask
  // follows, and the request is withdrawn.
  WexoMCPBridgeClient::Timing brief;
  brief.reply = std::chrono::milliseconds(10'000);
  brief.replyPoll = std::chrono::milliseconds(20);
  asked = 0;
  auto left = WexoMCPBridgeClient::send("slow", brief, [&] { return ++asked, true; });
  ASSERT_TRUE(std::holds_alternative<WexoMCPBridgeError>(left));
  EXPECT_EQ(std::get<WexoMCPBridgeError>(left).kind, WexoMCPBridgeError::Case::callerGone);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(bridgeFileNames(folder_, ".req").empty());
}

// A few waiting events are taken in one read; a queue longer than one read
// is still taken whole.
TEST_F(BridgeFolder, folder_events_are_read_in_one_call_unless_more_wait_than_one_read_takes) {
  ASSERT_TRUE(bridgeFolderURL());
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, folder_.c_str(), IN_MOVED_TO), 0);
  const auto land = [&](int count, const std::string& stem) {
    for (int i = 0; i < count; ++i) writeFileAtomically("x", folder_ / (stem + std::to_string(i) + ".res"));
  };
  struct Case {
    int waiting;
    int landing_while_read;  // written as the first event is visited
    std::size_t visited;
  };
  // 80 events of these names are about 5 KB, more than one read takes.
  for (const Case& c : {Case{3, 2, 3}, Case{80, 0, 80}}) {
    land(c.waiting, "0123456789ABCDEF0123456789ABCDEF-early-");
    std::size_t visited = 0;
    platform::read_folder_events(watch, [&](std::uint32_t, std::string_view) {
      if (visited++ == 0) land(c.landing_while_read, "late-");
    });
    EXPECT_EQ(visited, c.visited) << c.waiting << " waiting";
    // What landed meanwhile is left for the next read.
    std::size_t later = 0;
    platform::read_folder_events(watch, [&](std::uint32_t, std::string_view) { ++later; });
    EXPECT_EQ(later, std::size_t(c.landing_while_read)) << c.waiting << " waiting";
  }
  ::close(watch);
}

TEST_F(BridgeFolder, a_call_holds_its_request_while_it_waits_and_lets_go_when_its_caller_leaves) {
  with_fresh_heartbeat();
  WexoMCPBridgeClient::Timing patient;
  patient.reply = std::chrono::milliseconds(60'000);
  // A stand-in host that takes the request, keeps it open and never answers.
  std::atomic<int> taken_fd{-1};
  std::atomic<bool> held_while_waiting{false};
  std::atomic<bool> caller_gone{false};
  std::thread host = take_one_request(taken_fd, caller_gone, [&](const std::string&, const std::string&, int fd) {
    held_while_waiting = bridgeFileLockHeld(fd);
  });
  const auto started = std::chrono::steady_clock::now();
  auto left = WexoMCPBridgeClient::send("while (true) {}", patient, [&] { return caller_gone.load(); });
  host.join();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30)) << "the call waited on";
  ASSERT_TRUE(std::holds_alternative<WexoMCPBridgeError>(left));
  EXPECT_EQ(std::get<WexoMCPBridgeError>(left).kind, WexoMCPBridgeError::Case::callerGone);
  ASSERT_GE(taken_fd, 0) << "the request never reached the host";
  EXPECT_TRUE(held_while_waiting) << "the host could not tell that its caller waits";
  EXPECT_FALSE(bridgeFileLockHeld(taken_fd)) << "the caller that left still holds its request";
  ::close(taken_fd);

  // A caller gone before any host took its request withdraws it.
  ::unlink((folder_ / kMCPHeartbeatName).c_str());
  ASSERT_TRUE(writeFileAtomically("1", folder_ / kMCPHeartbeatName));
  auto withdrawn = WexoMCPBridgeClient::send("1 + 1", patient, [] { return true; });
  ASSERT_TRUE(std::holds_alternative<WexoMCPBridgeError>(withdrawn));
  EXPECT_EQ(std::get<WexoMCPBridgeError>(withdrawn).kind, WexoMCPBridgeError::Case::callerGone);
  EXPECT_TRUE(bridgeFileNames(folder_, ".req").empty());
  EXPECT_TRUE(bridgeFileNames(folder_, ".tmp").empty());
}

// A request in `folder` that its writer holds: the writer's descriptor, a
// reader's (-1 when it could not be read) and the text read.
struct HeldRequest {
  int holder = -1;
  int watched = -1;
  std::string text;
};
HeldRequest held_request(const fs::path& folder) {
  HeldRequest request;
  request.holder = writeHeldFileAtomically("request", folder / "A.req");
  if (request.holder >= 0) readBridgeFile(folder / "A.req", &request.text, &request.watched);
  return request;
}

TEST(MCPLockWatch, a_watch_says_once_when_the_holder_lets_go_and_stops_silently_otherwise) {
  korvi::testing::TempDir dir;
  const auto [holder, watched, text] = held_request(dir.path());
  ASSERT_GE(watched, 0);
  EXPECT_EQ(text, "request");
  EXPECT_TRUE(bridgeFileLockHeld(watched));

  std::atomic<int> calls{0};
  {
    WexoMCPLockWatch silent;
    silent.start(watched, std::chrono::milliseconds(5), [&] { ++calls; });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    silent.stop();
  }
  EXPECT_EQ(calls, 0) << "the holder still holds it";

  WexoMCPLockWatch watch;
  watch.start(watched, std::chrono::milliseconds(5), [&] { ++calls; });
  ::close(holder);
  for (int i = 0; i < 5000 && calls == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  watch.stop();
  EXPECT_EQ(calls, 1);
  ::close(watched);

  // The bridge's host lock: a second taker keeps the file open to wait on.
  const int first = takeBridgeHostLock(dir.path());
  ASSERT_GE(first, 0);
  int waiting = -1;
  EXPECT_EQ(takeBridgeHostLock(dir.path(), nullptr, &waiting), -1);
  ASSERT_GE(waiting, 0);
  EXPECT_TRUE(bridgeFileLockHeld(waiting));
  ::close(first);
  EXPECT_FALSE(bridgeFileLockHeld(waiting)) << "the lock is the waiter's once the first lets go";
  ::close(waiting);
}

// Each request the bridge takes is watched while it runs: the watches share
// one thread, so a burst of requests starts no thread per request, and a
// stopped watch never calls afterwards.
TEST(MCPLockWatch, watches_share_one_thread_and_stopped_ones_stay_silent) {
  korvi::testing::TempDir dir;
  const auto threads = [] {
    return std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator{});
  };
  constexpr int kWatches = 8;
  std::vector<int> holders, watched;
  for (int i = 0; i < kWatches; ++i) {
    const fs::path file = dir / ("R" + std::to_string(i) + ".req");
    holders.push_back(writeHeldFileAtomically("request", file));
    std::string text;
    int fd = -1;
    ASSERT_TRUE(readBridgeFile(file, &text, &fd));
    watched.push_back(fd);
  }
  // The shared thread, once.
  { WexoMCPLockWatch first; first.start(watched[0], std::chrono::milliseconds(5), [] {}); }
  const auto before = threads();
  std::atomic<int> calls{0};
  {
    std::vector<std::unique_ptr<WexoMCPLockWatch>> watches;
    for (int fd : watched) {
      watches.push_back(std::make_unique<WexoMCPLockWatch>());
      watches.back()->start(fd, std::chrono::milliseconds(5), [&] { ++calls; });
    }
    EXPECT_EQ(threads(), before) << "a watch started a thread of its own";
    // Half the holders let go; the other half's watches are stopped.
    for (int i = 0; i < kWatches / 2; ++i) ::close(holders[static_cast<std::size_t>(i)]);
    for (int i = 0; i < 5000 && calls < kWatches / 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(calls, kWatches / 2);
  }
  for (int i = kWatches / 2; i < kWatches; ++i) ::close(holders[static_cast<std::size_t>(i)]);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(calls, kWatches / 2) << "a stopped watch called";
  for (int fd : watched) ::close(fd);
}

// The application watches every request it runs and most are answered
// well inside the first interval: such watches never wake the thread.
TEST(MCPLockWatch, watches_ended_before_their_first_try_do_not_wake_the_thread) {
  korvi::testing::TempDir dir;
  const auto [holder, watched, text] = held_request(dir.path());
  ASSERT_GE(watched, 0);
  std::atomic<int> calls{0};
  WexoMCPLockWatch waiting;
  waiting.start(watched, std::chrono::seconds(5), [&] { ++calls; });
  // Let the thread settle into its wait for that first try.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const std::size_t woke = WexoMCPLockWatch::wakeups();
  for (int i = 0; i < 20; ++i) {
    WexoMCPLockWatch answered;
    answered.start(watched, std::chrono::seconds(5), [&] { ++calls; });
    // Time for a woken thread to run.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(WexoMCPLockWatch::wakeups(), woke);
  waiting.stop();
  EXPECT_EQ(calls, 0);
  ::close(watched);
  ::close(holder);
}

TEST(MCPBridgeHostLock, one_process_serves_a_folder_and_its_heartbeat_needs_no_other_thread) {
  korvi::testing::TempDir dir;
  std::string why;
  const int held = takeBridgeHostLock(dir.path(), &why);
  ASSERT_GE(held, 0) << why;
  EXPECT_EQ(takeBridgeHostLock(dir.path(), &why), -1);
  EXPECT_EQ(why, "another Korvi serves the MCP bridge folder " + dir.path().string() + ".");
  ::close(held);
  const int again = takeBridgeHostLock(dir.path());
  EXPECT_GE(again, 0) << "the lock ends with its holder";
  ::close(again);
  korvi::testing::TempDir linked;
  fs::create_symlink(dir / kMCPHostLockName, linked / kMCPHostLockName);
  EXPECT_EQ(takeBridgeHostLock(linked.path()), -1) << "a planted link is not followed";

  WexoMCPHeartbeat heartbeat;
  heartbeat.start(dir.path(), std::chrono::milliseconds(20));
  const fs::path alive = dir / kMCPHeartbeatName;
  std::string pid;
  std::getline(std::ifstream(alive), pid);
  EXPECT_EQ(pid, std::to_string(::getpid()));
  const double stale = bridgeNow() - 100;
  struct utimbuf times {
    time_t(stale), time_t(stale)
  };
  ::utime(alive.c_str(), &times);
  // This thread only sleeps; the beat renews the file on its own.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_LT(bridgeNow() - bridgeFileModified(alive).value_or(0), 5);
  heartbeat.stop();
  EXPECT_FALSE(fs::exists(alive));
}

}  // namespace
}  // namespace brenlow
