// Settings ▸ Debug's model: the diagnostics switch (on when absent, told to
// the windows only when it changes), the log's tail, and Send Logs Now
// against a loopback server answering 200, 204 and 500, against none set up,
// an invalid address and an empty log. Outside: a Python HTTP server keeps
// what was posted, and the home folder is nowhere in it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "Brenlow/models/settings-panes/WexoDebugPaneModel.h"
#include "packages/utilities/settings/preference_accessors.h"
#include "packages/utilities/tests/app_support_fixture.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/loopback_http_server.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using korvi::testing::LoopbackHttpServer;

// Drives the Debug pane's model with a real log file in a temporary folder and, for sending, real
// HTTP on the loopback interface. The switch lives in defaults shared by the whole process, so it
// is cleared before and after each test. Sending is asynchronous: a test builds the app-support
// settings and then the model, calls sendLogNow, and runs the main queue until the model is idle
// before it reads the status line. The log is rewritten in place whenever a case needs other
// contents.
class DebugPane : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    platform::UserDefaults::shared().remove("WexoSendDiagnosticLogs");
    // The second line carries the home folder on purpose, so that the sending tests can see it
    // replaced.
    ASSERT_TRUE(platform::write_file_atomically(log, "[app] launched\n[mcp] tools/call from " + home() + "/Pictures\n"));
  }
  void TearDown() override { platform::UserDefaults::shared().remove("WexoSendDiagnosticLogs"); }
  // The same value is written into the log and looked for in what was posted, so the fallback
  // keeps the checks meaningful when HOME is unset.
  static std::string home() {
    const char* h = std::getenv("HOME");
    return h ? h : "/home/someone";
  }
  // Runs the main queue rather than sleeping, so that work queued for this thread can finish the
  // send. Gives false if the model is still sending after 20 seconds.
  bool waitSent(WexoDebugPaneModel& model) {
    return platform::run_main_queue_until([&] { return !model.sending(); }, std::chrono::seconds(20));
  }

  korvi::testing::TempDir dir;
  // Built from dir, which therefore has to be declared first.
  std::filesystem::path log = dir / "latest.log";
  int told = 0;
};

TEST_F(DebugPane, the_switch_is_on_when_absent_and_tells_the_windows_when_changed) {
  WexoDebugPaneModel model(log, [this] { ++told; });
  EXPECT_TRUE(model.sendLogs());
  EXPECT_EQ(model.statusLine(), WexoDebugPaneModel::kHint);
  // Building the model and reading it must not notify anyone.
  EXPECT_EQ(told, 0);
  model.setSendLogs(false);
  // Read through the separate accessor rather than the model, which proves that the choice reached
  // the shared defaults.
  EXPECT_FALSE(utilities::sendDiagnosticLogsEnabled());
  EXPECT_EQ(told, 1);
  // Setting the value it already has must leave the count at 1.
  model.setSendLogs(false);
  EXPECT_EQ(told, 1);
  model.setSendLogs(true);
  EXPECT_TRUE(model.sendLogs());
  EXPECT_EQ(told, 2);
}

TEST_F(DebugPane, the_tail_is_the_last_characters_whole_and_sanitised) {
  // Three-byte characters across the cut: whole characters, not bytes.
  std::string long_log;
  // 30,000 three-byte characters and then 20,000 single-byte ones make 50,000 characters in
  // 110,000 bytes.
  for (int i = 0; i < 30000; ++i) long_log += "\u20ac";
  long_log += std::string(20000, 'x');
  ASSERT_TRUE(platform::write_file_atomically(log, long_log));
  std::optional<std::string> message = WexoDebugPaneModel::logMessage(log);
  ASSERT_TRUE(message.has_value());
  const std::string head = "[diagnostic-log]\n";
  // rfind with position 0 can match only at the start, so this is a prefix test.
  ASSERT_EQ(message->rfind(head, 0), 0u);
  const std::string tail = message->substr(head.size());
  // The tail holds 40,000 characters, the heading not counted: all 20,000 x's and the last 20,000
  // euro signs, 80,000 bytes together. A cut at 40,000 bytes would have kept only 6,666 euro signs
  // and split another.
  EXPECT_EQ(tail, std::string(20000 * 1, 'x').insert(0, [] {
    std::string euros;
    for (int i = 0; i < 20000; ++i) euros += "\u20ac";
    return euros;
  }()));

  struct Case {
    const char* what;
    std::string bytes;
    bool sent;
  };
  // The bytes ff and fe occur nowhere in valid UTF-8, and such a log gives no message at all
  // rather than a repaired one.
  const Case cases[] = {
      {"empty", "", false},
      {"not UTF-8", "ok \xff\xfe", false},
      {"short", "one line\n", true},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(platform::write_file_atomically(log, c.bytes));
    EXPECT_EQ(WexoDebugPaneModel::logMessage(log).has_value(), c.sent) << c.what;
  }
  // A missing file is answered like an empty one, with no message.
  EXPECT_FALSE(WexoDebugPaneModel::logMessage(dir / "missing.log").has_value());
}

TEST_F(DebugPane, send_logs_reports_each_answer_of_the_server) {
  struct Case {
    int status;
    const char* line;
  };
  // Both 200 and 204 count as sent; the 500 is reported with its number.
  const Case cases[] = {
      {200, "Logs sent \u2014 thank you!"},
      {204, "Logs sent \u2014 thank you!"},
      {500, "Send failed (HTTP 500)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    // Each case has its own server, so the request count below starts from zero.
    LoopbackHttpServer server([&](const LoopbackHttpServer::Request&) { return LoopbackHttpServer::Answer(c.status); });
    korvi::testing::AppSupportSettings settings(server.base_url(), "ingest-key-for-tests");
    WexoDebugPaneModel model(log, nullptr);
    ASSERT_TRUE(model.canSendLogs());
    model.sendLogNow();
    // The flag is up as soon as sendLogNow returns, and it blocks a second send until the first
    // has finished.
    EXPECT_TRUE(model.sending());
    EXPECT_FALSE(model.canSendLogs());
    ASSERT_TRUE(waitSent(model));
    EXPECT_EQ(model.statusLine(), c.line);
    // Exactly one request, even after a 500: a failed send is not repeated.
    ASSERT_EQ(server.requests().size(), 1u);
    const LoopbackHttpServer::Request posted = server.requests()[0];
    EXPECT_EQ(posted.method, "POST");
    EXPECT_EQ(posted.path, "/report");
    EXPECT_EQ(posted.headers.at("x-api-key"), "ingest-key-for-tests");
    const nlohmann::json body = nlohmann::json::parse(posted.body);
    EXPECT_EQ(body["type"], "feedback");
    EXPECT_EQ(body["app"], "Korvi");
    EXPECT_EQ(body["context"]["source"], "debug-logs");
    // The bundle is given twice in the body, and the two must agree.
    EXPECT_EQ(body["context"]["bundle"], body["bundle"]);
    const std::string message = body["message"];
    EXPECT_EQ(message.rfind("[diagnostic-log]\n[app] launched\n", 0), 0u);
    // The two checks need each other: the first alone would pass if the whole line were dropped,
    // while the second shows that the path was kept with its home part shortened to a tilde.
    EXPECT_EQ(message.find(home()), std::string::npos);
    EXPECT_NE(message.find("~/Pictures"), std::string::npos);
  }
}

TEST_F(DebugPane, nothing_is_sent_without_a_server_a_valid_address_or_a_log) {
  LoopbackHttpServer server([](const LoopbackHttpServer::Request&) { return LoopbackHttpServer::Answer(200); });
  std::string why;
  {
    // Runs before any app-support settings are made, so the model finds no server and has to say
    // why.
    WexoDebugPaneModel model(log, nullptr);
    EXPECT_FALSE(model.canSendLogs(&why));
    EXPECT_NE(why.find("No app-support server is set up"), std::string::npos);
  }
  struct Case {
    std::string endpoint;
    std::string log_text;
    const char* line;
  };
  // The address is judged before anything is posted: a space in the host is malformed, and plain
  // http is refused for example.org although the loopback servers in the other tests are reached
  // over it. The last case has a usable server but an empty log.
  const Case cases[] = {
      {"http://exa mple.org", "a line\n", "Bad endpoint."},
      {"http://example.org", "a line\n", "The app-support server must be reached over https to carry the log."},
      {server.base_url(), "", "No log to send."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.endpoint);
    korvi::testing::AppSupportSettings settings(c.endpoint, "ingest-key-for-tests");
    ASSERT_TRUE(platform::write_file_atomically(log, c.log_text));
    WexoDebugPaneModel model(log, nullptr);
    // Called without asking canSendLogs first, so sendLogNow has to make the checks itself.
    model.sendLogNow();
    ASSERT_TRUE(waitSent(model));
    EXPECT_EQ(model.statusLine(), c.line);
  }
  // Only the last case points at this server, so an empty list shows that the empty log stopped
  // the send before any request.
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(DebugPane, outside_check_a_python_server_receives_no_home_path) {
  if (!korvi::testing::program_on_path("python3")) GTEST_SKIP() << "python3 is not installed";
  const std::filesystem::path script = dir / "server.py";
  const std::filesystem::path port_file = dir / "port";
  const std::filesystem::path body_file = dir / "body.json";
  // Port 0 lets the system choose a free port. The number goes to a temporary name and is then
  // renamed, so the loop below cannot read it half written. The script serves a single request and
  // exits, which is what lets the thread be joined.
  ASSERT_TRUE(platform::write_file_atomically(
      script,
      "import http.server, sys\n"
      "class H(http.server.BaseHTTPRequestHandler):\n"
      "    def do_POST(self):\n"
      "        n = int(self.headers['Content-Length'])\n"
      "        open(sys.argv[2], 'wb').write(self.rfile.read(n))\n"
      "        self.send_response(200); self.end_headers()\n"
      "    def log_message(self, *a): pass\n"
      "s = http.server.HTTPServer(('127.0.0.1', 0), H)\n"
      "open(sys.argv[1] + '.tmp', 'w').write(str(s.server_address[1]))\n"
      "import os; os.rename(sys.argv[1] + '.tmp', sys.argv[1])\n"
      "s.handle_request()\n"));
  std::thread peer([&] { korvi::testing::run_program({"python3", script.string(), port_file.string(), body_file.string()}); });
  std::string port;
  // Polls up to 400 times with 25 ms between, about ten seconds; a file that is not there yet
  // simply leaves port empty.
  for (int i = 0; i < 400 && port.empty(); ++i) {
    std::ifstream(port_file) >> port;
    if (port.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  ASSERT_FALSE(port.empty()) << "the Python server did not start";
  {
    korvi::testing::AppSupportSettings settings("http://127.0.0.1:" + port, "ingest-key-for-tests");
    WexoDebugPaneModel model(log, nullptr);
    model.sendLogNow();
    EXPECT_TRUE(waitSent(model));
    EXPECT_EQ(model.statusLine(), "Logs sent \u2014 thank you!");
  }
  // Once the script has exited, the body file is complete and can be read.
  peer.join();
  std::string output;
  // Prints 1 or 0 for each search, so the expected "0 1" means no home path and one shortened
  // path.
  ASSERT_TRUE(korvi::testing::run_program_output({"python3", "-c",
                                                  "import json,sys; m = json.load(open(sys.argv[1]))['message']; "
                                                  "print(int(sys.argv[2] in m), int('~/Pictures' in m))",
                                                  body_file.string(), home()},
                                                 &output));
  EXPECT_EQ(output, "0 1\n");
}

}  // namespace
}  // namespace brenlow
