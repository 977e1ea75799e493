// The application side's reading of request texts and names, and its
// start-up sweep, without an application; and requests served by the host
// in this process.

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>
#include <utime.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "Brenlow/WexoMCPBridgeHost.h"
#include "Brenlow/models/mcp/mcp_bridge_files.h"
#include "Brenlow/models/mcp/WexoMCPBridgeClient.h"
#include "Brenlow/models/mcp/mcp_json_reader.h"
#include "Brenlow/tests/qt_test_app.h"
#include "platform/folder_events.h"
#include "platform/main_queue.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

// A private XDG_DATA_HOME for the host's folder, the caller's put back after.
class PrivateDataHome {
 public:
  PrivateDataHome() {
    if (const char* saved = std::getenv("XDG_DATA_HOME")) saved_ = saved;
    ::setenv("XDG_DATA_HOME", dir_.path().c_str(), 1);
  }
  ~PrivateDataHome() {
    if (saved_) {
      ::setenv("XDG_DATA_HOME", saved_->c_str(), 1);
    } else {
      ::unsetenv("XDG_DATA_HOME");
    }
  }
  PrivateDataHome(const PrivateDataHome&) = delete;
  PrivateDataHome& operator=(const PrivateDataHome&) = delete;
  fs::path path() const { return dir_.path(); }

 private:
  korvi::testing::TempDir dir_;
  std::optional<std::string> saved_;
};

TEST(MCPBridgeHost, raster_requests_need_the_marker_and_a_tool_else_they_are_scripts) {
  struct Case {
    const char* text;
    std::optional<std::pair<std::string, json>> parsed;
  };
  // Arguments nested deeper than any reader keeps are no request.
  const std::string deep = R"(//!BQ1 {"tool":"bq_undo","args":{"a":)" + std::string(80'000, '[') +
                           std::string(80'000, ']') + "}}";
  const Case cases[] = {
      {deep.c_str(), std::nullopt},
      {R"(//!BQ1 {"tool":"bq_undo","args":{"times":2}})", std::make_pair("bq_undo", json{{"times", 2}})},
      {"  \n//!BQ1\t {\"tool\":\"bq_x\"}  \n", std::make_pair("bq_x", json::object())},
      {R"(//!BQ1 {"tool":"bq_x","args":[1]})", std::make_pair("bq_x", json::object())},
      {R"(//!BQ1 {"tool":""})", std::nullopt},
      {R"(//!BQ1 {"tool":5})", std::nullopt},
      {R"(//!BQ1 {"tool":"bq_x")", std::nullopt},
      {R"(//!BQ1 ["bq_x"])", std::nullopt},
      {R"(//!BQ2 {"tool":"bq_x"})", std::nullopt},
      {"1 + 1", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(WexoMCPBridgeHost::parseRasterRequest(c.text), c.parsed)
                                    << std::string_view(c.text).substr(0, 80);
}

TEST(MCPBridgeHost, raster_requests_past_the_readers_limits_are_answered_and_never_run) {
  // The request's object and "tool" and "args" count among the keys.
  const auto request = [](std::size_t keys) {
    std::string text = R"(//!BQ1 {"tool":"bq_close","args":{)";
    for (std::size_t i = 0; i < keys; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":0";
    return text + "}}";
  };
  std::string refusal;
  const auto most = WexoMCPBridgeHost::parseRasterRequest(request(kMCPMaxJsonKeys - 2), &refusal);
  ASSERT_TRUE(most);
  EXPECT_EQ(most->second.size(), kMCPMaxJsonKeys - 2);
  EXPECT_EQ(refusal, "");
  const std::string past = request(kMCPMaxJsonKeys);
  EXPECT_FALSE(WexoMCPBridgeHost::parseRasterRequest(past, &refusal).has_value());
  const std::string sentence = "the request holds more than " + std::to_string(kMCPMaxJsonKeys) +
                               " object keys, the most one request may hold.";
  EXPECT_EQ(refusal, sentence);
  // Answered at once with the sentence, never handed to a tool or run as a script.
  std::vector<std::string> replies;
  WexoMCPBridgeHost::handle(past, [&](const std::string& reply) { replies.push_back(reply); });
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(json::parse(replies[0]), (json{{"ok", false}, {"error", sentence}}));
}

TEST(MCPBridgeHost, only_canonical_request_names_are_taken) {
  const std::pair<const char*, bool> cases[] = {
      {"0A1B2C3D-0000-4000-8000-00000000ABCD.req", true},
      {"0a1b2c3d-0000-4000-8000-00000000abcd.req", false},
      {"0A1B2C3D-0000-4000-8000-00000000ABCD.res", false},
      {".0A1B2C3D-000-4000-8000-00000000ABCD.req", false},
      {"0A1B2C3D_0000-4000-8000-00000000ABCD.req", false},
      {"../../../../../../../../../../etc/x.req", false},
      {"x.req", false},
  };
  for (const auto& [name, taken] : cases) EXPECT_EQ(WexoMCPBridgeHost::isRequestName(name), taken) << name;
}

TEST(MCPBridgeHost, the_start_up_sweep_removes_only_old_bridge_files) {
  korvi::testing::TempDir dir;
  const auto make = [&](const std::string& name, double age) {
    std::ofstream(dir / name) << "x";
    const time_t when = time_t(bridgeNow() - age);
    struct utimbuf times {
      when, when
    };
    ::utime((dir / name).c_str(), &times);
  };
  for (const char* name : {"A.req", "B.res", "C.res.tmp", "keep.txt"}) make(name, 400);
  for (const char* name : {"D.req", "E.res"}) make(name, 100);
  make("host.alive", 400);
  fs::create_symlink(dir / "keep.txt", dir / "F.req");
  WexoMCPBridgeHost::sweepStaleFiles(dir.path());
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.path())) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"D.req", "E.res", "F.req", "host.alive", "keep.txt"}));
}

// One call, one look at the folder: the listing its arrival asks for.
// After a batch the folder is listed again only when a request arrived
// meanwhile; a caller letting go of its answered request asks for none.
// Only the request and its reply are renamed into the folder: each rename
// there wakes every waiting caller. The replies, read one after another,
// all go on one file: the host makes no file per reply. The folder stays
// open from listing to listing, the replies land through its handle, and
// each caller looks for its reply once.
TEST(MCPBridgeHost, each_request_costs_one_listing_and_lands_only_its_request_and_reply) {
  ensure_qt_test_application();
  const PrivateDataHome home;
  WexoMCPBridgeHost& host = WexoMCPBridgeHost::shared();
  host.start();
  ASSERT_TRUE(host.running());
  const std::size_t listed = host.listings();
  const std::size_t opened = host.requestListing().opened();
  const std::size_t spares = host.replySpare().made();
  const std::size_t walks = host.replySpare().pathWalks();
  const std::size_t wakes = host.watchWakes();
  const int landings = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(landings, 0);
  ASSERT_GE(::inotify_add_watch(landings, (home.path() / "Korvi" / kMCPBridgeFolderName).c_str(), IN_MOVED_TO), 0);
  constexpr int kCalls = 5;
  std::atomic<int> answered{0};
  std::vector<std::string> replies(kCalls);
  std::size_t looks = 0;
  std::thread caller([&] {
    WexoMCPBridgeClient::Timing timing;
    timing.reply = std::chrono::seconds(20);
    // Only the landings end a wait: a loaded machine's slow answer would
    // otherwise meet the periodic look, which is no fault.
    timing.replyPoll = std::chrono::seconds(20);
    const std::size_t looked = WexoMCPBridgeClient::replyLooks();
    for (int i = 0; i < kCalls; ++i) {
      auto reply = WexoMCPBridgeClient::send(R"(//!BQ1 {"tool":"bq_get_document_info","args":{}})", timing);
      if (auto* text = std::get_if<std::string>(&reply)) replies[i] = *text;
      ++answered;
    }
    looks = WexoMCPBridgeClient::replyLooks() - looked;
  });
  // Well inside the 3 s rescan, so only the watch has asked for listings.
  EXPECT_TRUE(run_events_until([&] { return answered == kCalls; }, std::chrono::milliseconds(2500)));
  caller.join();
  const std::size_t listed_after = host.listings();
  const std::size_t opened_after = host.requestListing().opened();
  // Each reply was read and removed before the next: all went on one file.
  const std::size_t spares_made = host.replySpare().made() - spares;
  const std::size_t walked = host.replySpare().pathWalks() - walks;
  const std::size_t woken = host.watchWakes() - wakes;
  host.stop();
  for (const std::string& reply : replies) EXPECT_NE(reply.find("\"ok\":false"), std::string::npos) << reply;
  EXPECT_LE(listed_after - listed, std::size_t(kCalls));
  EXPECT_EQ(opened_after, opened) << "the folder was opened for each listing";
  EXPECT_EQ(looks, std::size_t(kCalls)) << "a call looked for its reply before it could be there";
  EXPECT_EQ(spares_made, 1u) << "the replies were not written on one file";
  EXPECT_EQ(walked, 0u) << "a reply's link or rename walked the folder's path instead of its open handle";
  // Only the requests' landings wake the host: it reads its replies' own as
  // it writes them. A loaded machine may split one call's events (the
  // caller closing its last answered files, the next request's landing)
  // over two wakes; its own replies would add one a call.
  EXPECT_LT(woken, std::size_t(2 * kCalls)) << "the host woke for its own replies";
  std::vector<std::string> landed;
  platform::read_folder_events(landings, [&](std::uint32_t, std::string_view name) { landed.emplace_back(name); });
  ::close(landings);
  EXPECT_EQ(landed.size(), std::size_t(2 * kCalls));
  for (const std::string& name : landed) {
    EXPECT_TRUE(name.ends_with(".req") || name.ends_with(".res")) << name << " was renamed into the folder";
  }
}

// A request answered at once is the whole of its batch: the batch ends with
// the reply, with no turn of the main queue left to end it. Each request
// waits before the host starts, so the start's own scan takes it.
TEST(MCPBridgeHost, a_lone_request_answered_at_once_ends_its_batch_without_another_turn) {
  ensure_qt_test_application();
  const PrivateDataHome home;
  WexoMCPBridgeHost& host = WexoMCPBridgeHost::shared();
  const std::optional<fs::path> folder = bridgeFolderURL();
  ASSERT_TRUE(folder);
  platform::drain_main_queue();
  std::vector<int> left_queued;
  std::vector<bool> answered;
  for (const char* id : {"0A1B2C3D-0000-4000-8000-000000000001", "0A1B2C3D-0000-4000-8000-000000000002"}) {
    ASSERT_TRUE(writeFileAtomically(R"(//!BQ1 {"tool":"bq_get_document_info","args":{}})",
                                    *folder / (std::string(id) + ".req")));
    host.start();
    answered.push_back(fs::exists(*folder / (std::string(id) + ".res")));
    left_queued.push_back(platform::drain_main_queue());
    host.stop();
  }
  EXPECT_EQ(answered, (std::vector<bool>{true, true}));
  EXPECT_EQ(left_queued, (std::vector<int>{0, 0})) << "the batch was ended in a turn of its own";
}

}  // namespace
}  // namespace brenlow
