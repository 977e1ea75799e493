// The bridge when its people leave: a client killed in the middle of a call
// has its script stopped and its reply no longer awaited, so the next caller
// is served at once; and a Korvi that was refused the bridge folder's lock
// serves the folder once the Korvi that held it quits. Real programs on a
// private home, offscreen.

#include <gtest/gtest.h>

#include <sys/inotify.h>

#include <algorithm>
#include <optional>
#include <chrono>
#include <string>
#include <vector>

#include "Brenlow/models/mcp/mcp_bridge_files.h"
#include "Brenlow/tests/mcp_stdio_client.h"
#include "platform/folder_events.h"
#include "platform/uuid.h"
#include "testing/programs.h"

namespace brenlow {
namespace {

using namespace mcp_testing;

// The Korvi programs a test started, killed at its end.
struct Started {
  std::vector<pid_t> pids;
  ~Started() {
    for (pid_t pid : pids) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  pid_t korvi(const Home& home, const std::string& log, const std::vector<std::string>& env) {
    const int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const pid_t pid = spawn({KORVI_EXECUTABLE}, env, null_fd, null_fd, home.dir.path() / log);
    ::close(null_fd);
    if (pid > 0) pids.push_back(pid);
    return pid;
  }
  void kill(pid_t pid) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pids.erase(std::remove(pids.begin(), pids.end(), pid), pids.end());
  }
};

bool wait_for_heartbeat_of(const Home& home, pid_t pid, std::chrono::seconds limit) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  while (heartbeat_pid(home) != pid) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

// True once the host has taken a request (removed its name) within `limit`.
bool wait_for_a_request_taken(int watch, std::chrono::seconds limit) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(give_up - std::chrono::steady_clock::now());
    pollfd entry{watch, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&entry, 1, int(left.count())) <= 0) return false;
    bool taken = false;
    platform::read_folder_events(watch, [&](std::uint32_t mask, std::string_view name) {
      if ((mask & IN_DELETE) && name.ends_with(".req")) taken = true;
    });
    if (taken) return true;
  }
}

// One running Korvi with a document, and a watch on its bridge folder.
class MCPCallerGone : public ::testing::Test {
 protected:
  void SetUp() override {
    make_home(home_);
    // Far beyond what the test waits for the next caller: only the stop
    // can end the script in time.
    home_.set_default("WexoScriptTimeLimit", 120);
    const pid_t app = started_.korvi(home_, "app.log", home_.environment());
    ASSERT_TRUE(wait_for_heartbeat_of(home_, app, 60s)) << "the application did not come up";
    keeper_.emplace(home_);
    ASSERT_EQ(keeper_->call_json("bq_new_document", {{"width", 9}, {"height", 7}})["ok"], true);
    watch_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch_, 0);
    ASSERT_GE(::inotify_add_watch(watch_, home_.bridge().c_str(), IN_DELETE), 0);
  }
  void TearDown() override {
    if (watch_ >= 0) ::close(watch_);
  }

  // Forgets what the folder did so far.
  void drain() {
    platform::read_folder_events(watch_, [](std::uint32_t, std::string_view) {});
  }
  // After a caller that started an endless script went away: the next
  // caller is answered long before the script's time limit.
  void expect_the_next_caller_served() {
    const auto asked = std::chrono::steady_clock::now();
    StdioClient next(home_);
    EXPECT_EQ(next.call("run_script", {{"code", "6 * 7"}}), (std::pair<std::string, bool>{"42", false}));
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 30s) << "the next caller waited for the endless script";
    EXPECT_EQ(keeper_->call_json("bq_get_document_info")["width"], 9) << "the document stayed";
  }

  Home home_;
  Started started_;
  std::optional<StdioClient> keeper_;
  int watch_ = -1;
};

TEST_F(MCPCallerGone, a_client_killed_mid_call_has_its_script_stopped_and_the_next_caller_is_served_at_once) {
  struct Case {
    const char* how;
    bool kill_server;  // the stdio process itself is killed, else only the client's ends close
    const char* code;
  } cases[] = {{"the client's pipes close", false, "while (true) {}"},
               {"the stdio process is killed", true, "while (true) {}"},
               // Nobody is left to answer the dialog either.
               {"the client's pipes close during a dialog", false, "alert('Nobody reads this.'); while (true) {}"},
               {"the stdio process is killed during a dialog", true, "confirm('Nobody answers this.')"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    StdioClient doomed(home_);
    drain();
    doomed.write_raw(json{{"jsonrpc", "2.0"},
                          {"id", 1},
                          {"method", "tools/call"},
                          {"params", {{"name", "run_script"}, {"arguments", {{"code", c.code}}}}}}
                         .dump() +
                     "\n");
    ASSERT_TRUE(wait_for_a_request_taken(watch_, 30s)) << "the endless script never started";
    if (c.kill_server) {
      ::kill(doomed.pid(), SIGKILL);
    } else {
      doomed.vanish();
    }
    expect_the_next_caller_served();
    if (!c.kill_server) {
      EXPECT_EQ(doomed.wait_exit(), 0) << "the server of a client that went away ends";
    }
  }
}

// A caller can let go of its request before the application takes it (it
// went away at once): the endless script it asked for stops at once.
TEST_F(MCPCallerGone, a_request_left_before_it_was_taken_stops_at_once) {
  drain();
  // Written without the lock every waiting caller holds: nobody waits.
  ASSERT_TRUE(writeFileAtomically("while (true) {}", home_.bridge() / (platform::random_uuid_text() + ".req")));
  ASSERT_TRUE(wait_for_a_request_taken(watch_, 30s)) << "the request was never taken";
  expect_the_next_caller_served();
}

// The MCP SDK's own client (installed by scripts/install-deps)
// killed while its call runs.
TEST_F(MCPCallerGone, an_sdk_client_killed_mid_call_leaves_nothing_running) {
  const fs::path peers = "/usr/local/lib/korvi-peers";
  if (!korvi::testing::program_on_path("node") || !fs::exists(peers / "node_modules/@modelcontextprotocol/sdk")) {
    GTEST_SKIP() << "the MCP SDK is not installed (scripts/install-deps)";
  }
  int told[2];
  ASSERT_EQ(::pipe2(told, O_CLOEXEC), 0);
  const int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  drain();
  const pid_t node = spawn({"/usr/bin/node", std::string(KORVI_TEST_DATA_DIR) + "/mcp/sdk_caller_gone.cjs",
                            peers.string(), KORVI_EXECUTABLE},
                           home_.environment(), told[0], null_fd, home_.dir.path() / "sdk.log");
  ::close(told[0]);
  ::close(null_fd);
  ASSERT_GT(node, 0);
  const bool taken = wait_for_a_request_taken(watch_, 60s);
  writeAllBytes(told[1], "kill\n");
  ::close(told[1]);
  int status = 0;
  ::waitpid(node, &status, 0);
  ASSERT_TRUE(taken) << "the SDK client's call never reached the application";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the SDK client did not die mid-call";
  expect_the_next_caller_served();
}

TEST(MCPBridgeOwner, a_korvi_refused_the_bridge_serves_it_once_the_first_quits) {
  Home home;
  make_home(home);
  Started started;
  const pid_t first = started.korvi(home, "first.log", home.environment());
  ASSERT_TRUE(wait_for_heartbeat_of(home, first, 60s)) << "the application did not come up";
  // One of another session on the same bridge folder: refused the lock
  // while the first runs.
  const pid_t second = started.korvi(home, "second.log", home.other_session_environment("other-run"));
  ASSERT_GT(second, 0);
  const auto refused = [&] { return home.log_holds("second.log", "another Korvi serves the MCP bridge folder"); };
  for (int i = 0; i < 1200 && !refused(); ++i) std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(refused()) << "the second Korvi was not refused the bridge";
  EXPECT_EQ(heartbeat_pid(home), first);

  started.kill(first);
  ASSERT_TRUE(wait_for_heartbeat_of(home, second, 20s)) << "the second Korvi did not take the bridge over";
  StdioClient client(home);
  EXPECT_EQ(client.call_json("bq_new_document", {{"width", 11}, {"height", 5}})["width"], 11);
  EXPECT_EQ(heartbeat_pid(home), second) << "no other Korvi was started for the call";
}

}  // namespace
}  // namespace brenlow
