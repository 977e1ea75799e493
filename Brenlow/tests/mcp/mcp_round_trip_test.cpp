// The real `Korvi --mcp-stdio` process driven over its standard streams
// against one running Korvi (offscreen), sharing a private home: protocol,
// tool calls that edit the document, and the refusals of bad input.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/mcp/WexoMCPBridgeClient.h"
#include "Brenlow/models/mcp/WexoMCPStdioServer.h"
#include "Brenlow/tests/mcp_stdio_client.h"
#include "Brenlow/tests/private_print_service.h"
#include "korvi_build_paths.h"
#include "platform/user_defaults.h"
#include "testing/heif_depth_fixture.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using namespace mcp_testing;

// Runs one application process for the whole suite and gives each test its own stdio clients
// against it. The process, its settings and its open documents therefore outlive a single test: a
// test that depends on what is in front makes a document first with new_document, and one that
// changes a setting or the bridge folder's mode has to put it back. The tests talk to the
// application through a client's server process or by placing files straight into the bridge
// folder.
class MCPRoundTrip : public ::testing::Test {
 protected:
  // GoogleTest calls this once, before the suite's first test. Folders and settings are written
  // before the process is spawned, so that it finds them as it launches.
  static void SetUpTestSuite() {
    home_ = new Home();
    // chmod sets mode 0700 outright, whatever the umask left after create_directories. It applies
    // to the last folder of each path only, not to parents created on the way.
    for (const fs::path& dir : {home_->data(), home_->config() / "Korvi", home_->temp(), home_->dir.path() / "run"}) {
      fs::create_directories(dir);
      ::chmod(dir.c_str(), 0700);
    }
    home_->set_default("WexoMCPExternalControl", true);
    // The small limit is what ends the endless loop in
    // a_script_that_never_ends_is_stopped_and_leaves_the_document_unchanged well inside that
    // test's 20 s bound.
    home_->set_default("WexoScriptTimeLimit", 1);
    // O_CLOEXEC closes these descriptors in a process that execs, so they do not leak into
    // children under their own numbers. The parent closes its copies as soon as spawn has
    // returned.
    const int null_in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int app_out = ::open((home_->dir.path() / "app.log").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    app_ = spawn({KORVI_EXECUTABLE}, home_->environment(), null_in, app_out, home_->dir.path() / "app.log");
    ::close(null_in);
    ::close(app_out);
    // Launching ends with the bridge's first heartbeat.
    const auto give_up = std::chrono::steady_clock::now() + 60s;
    // Polls every 50 ms for at most 60 s. Running out of time is not reported here: the loop just
    // ends, and SetUp then fails each test on the absent host.alive.
    while (!fs::exists(home_->bridge() / "host.alive") && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(50ms);
    }
  }
  static void TearDownTestSuite() {
    // The check matters because app_ starts as -1, and kill with pid -1 signals every process the
    // user may signal. waitpid then reaps the child, so the process is gone before its home is
    // deleted.
    if (app_ > 0) {
      ::kill(app_, SIGKILL);
      ::waitpid(app_, nullptr, 0);
    }
    delete home_;
    home_ = nullptr;
  }
  void SetUp() override {
    // Repeated for each test, because a failed launch in SetUpTestSuite is only visible through
    // this file. A fatal failure in SetUp keeps the test's body from running.
    ASSERT_TRUE(fs::exists(home_->bridge() / "host.alive")) << "the application did not come up";
    // Set again before each test, since with_external_control_off_nothing_runs switches it off and
    // would leave it off for the rest of the suite if it ended early.
    home_->set_default("WexoMCPExternalControl", true);
  }

  // A fresh blank document in front.
  json new_document(StdioClient& client, int width = 40, int height = 30) {
    // The name "Round" is what later checks compare against. The reply is returned so that a test
    // can take its starting undo_cursor from it. The check is an EXPECT because GoogleTest's
    // ASSERT macros cannot be used in a function that returns a value.
    const json info = client.call_json("bq_new_document", {{"width", width}, {"height", height}, {"name", "Round"}});
    EXPECT_EQ(info["ok"], true) << info.dump();
    return info;
  }

  // Static because GoogleTest builds a new fixture object for each test, while the process and its
  // home have to last for the suite.
  static Home* home_;
  static pid_t app_;
};

Home* MCPRoundTrip::home_ = nullptr;
pid_t MCPRoundTrip::app_ = -1;

// Goes through one session in order: version negotiation, the initialized notification, ping, the
// tool list, a guide, and an orderly end.
TEST_F(MCPRoundTrip, protocol_versions_ping_list_and_guides_answer_line_by_line) {
  StdioClient client(*home_);
  // A version the server knows is echoed, and an unknown one is answered with "2025-06-18": asking
  // for "1999" shows that case. All four requests go over the same connection, so initialize may
  // be repeated.
  for (const auto& [asked, answered] : std::vector<std::pair<json, std::string>>{
           {"2025-06-18", "2025-06-18"}, {"2025-03-26", "2025-03-26"}, {"2024-11-05", "2024-11-05"}, {"1999", "2025-06-18"}}) {
    const json reply = client.request("initialize", {{"protocolVersion", asked}, {"capabilities", json::object()}});
    EXPECT_EQ(reply["result"]["protocolVersion"], answered) << reply.dump();
  }
  // A JSON-RPC notification has no id and gets no reply, so no line is read for it here.
  client.write_raw(R"({"jsonrpc":"2.0","method":"notifications/initialized"})" "\n");
  // The whole reply is compared, so the id has to come back as the number 7 and an additional
  // member would fail the test. The next request uses a string id to cover the other kind.
  EXPECT_EQ(client.request("ping", json::object(), 7), json::parse(R"({"jsonrpc":"2.0","id":7,"result":{}})"));

  const json list = client.request("tools/list", json::object(), "list");
  ASSERT_TRUE(list["result"]["tools"].is_array()) << list.dump();
  std::vector<std::string> names;
  for (const json& tool : list["result"]["tools"]) {
    names.push_back(tool["name"]);
    EXPECT_EQ(tool["inputSchema"]["type"], "object") << tool.dump();
  }
  // These names must be present, but the list may hold others, so adding a tool does not break the
  // test.
  for (const char* expected : {"svg_guide", "run_script", "bq_get_document_info", "bq_new_document", "bq_open",
                               "bq_save_tiff", "bq_undo", "bq_redo", "bq_history", "bq_close", "bq_print",
                               "bq_run_script", "bq_filter_gallery"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
  }
  const auto [guide, guide_failed] = client.call("svg_guide", {{"topic", "raster"}});
  EXPECT_FALSE(guide_failed);
  EXPECT_NE(guide.find("\"ok\""), std::string::npos) << guide;

  // End of input is the signal to finish: once its standard input closes, the server is expected
  // to exit by itself with status 0.
  client.close_input();
  EXPECT_EQ(client.wait_exit(), 0);
}

// Follows undo_cursor through an edit, an undo and a redo, then checks the two ways of running a
// script. Positions are compared relative to the cursor the new document reported, so its starting
// value does not matter.
TEST_F(MCPRoundTrip, document_tools_edit_in_one_undo_step_each_and_scripts_run_in_the_document) {
  StdioClient client(*home_);
  const json info = new_document(client);
  EXPECT_EQ(info["name"], "Round");
  EXPECT_EQ(info["width"], 40);
  const std::int64_t cursor = info["undo_cursor"];

  const json filtered = client.call_json("bq_filter_gallery", {{"chain", json::array({{{"id", "solarize"}}})}});
  EXPECT_EQ(filtered["ok"], true) << filtered.dump();
  EXPECT_EQ(filtered["step"], "Filter Gallery");
  const json after = client.call_json("bq_get_document_info", {{"include_history", false}});
  EXPECT_EQ(after["undo_cursor"], cursor + 1) << "one edit, one step";
  EXPECT_FALSE(after.contains("history"));

  // Only one step was made since the document was created, so asking for three, here given as
  // text, comes to a count of 1 and the cursor is back at its starting value. The redo that
  // follows has that one step to restore.
  const json undone = client.call_json("bq_undo", {{"times", "3"}});
  EXPECT_EQ(undone["count"], 1) << undone.dump();
  EXPECT_EQ(client.call_json("bq_history")["cursor"], cursor);
  EXPECT_EQ(client.call_json("bq_redo")["count"], 1);

  // Raw scripts answer their value; the argument wrapper carries text of
  // every UTF-8 length into the engine, four-byte characters included.
  EXPECT_EQ(client.call("run_script", {{"code", "6 * 7"}}), (std::pair<std::string, bool>{"42", false}));
  // The four characters take 1, 2, 3 and 4 bytes in UTF-8, ten in total. JavaScript counts UTF-16
  // units, where the last one is a surrogate pair, so A.v.length is 1 + 1 + 1 + 2 = 5, the number
  // expected for n below.
  const std::string text = "a\u00e9\u20ac\U0001F600";
  const std::string wrapped = WexoMCPStdioServer::wrapToolScript("R = {v: A.v, n: A.v.length};", {{"v", text}});
  // The last argument turns exceptions off: text that is not JSON gives a discarded value. The
  // script body sets only v and n, so the `engine` member checked below is not its own.
  const json echoed = json::parse(client.call("run_script", {{"code", wrapped}}).first, nullptr, false);
  EXPECT_EQ(echoed["v"], text) << echoed.dump();
  EXPECT_EQ(echoed["n"], 5);
  EXPECT_EQ(echoed["engine"], "native");

  // With both members given, `source` is the one that runs: the path names no file, yet the call
  // succeeds and reports "source" as its script.
  const json script = client.call_json("bq_run_script", {{"source", "'from ' + 'script'"}, {"path", "/nonexistent.jsx"}});
  EXPECT_EQ(script["ok"], true) << script.dump();
  EXPECT_EQ(script["script"], "source");
  EXPECT_EQ(script["result"], "from script");
  // app.log does exist, since SetUpTestSuite created it, so this refusal is about the extension
  // and not about a missing file.
  EXPECT_EQ(client.call_json("bq_run_script", {{"path", (home_->dir.path() / "app.log").string()}})["error"],
            "bq_run_script: `path` must name a .jsx or .js file.");
}

// Covers the refusals first, then the values that are converted, then a real picture file, which
// needs ImageMagick.
TEST_F(MCPRoundTrip, new_and_open_refuse_bad_arguments_and_answer_the_new_document) {
  StdioClient client(*home_);
  // One row each for a width given as text, a width of zero, and a mode name that is not known.
  // The text is refused although it reads as a number.
  const std::pair<json, std::string> refusals[] = {
      {{{"width", "12"}, {"height", 8}}, "bq_new_document: width and height (pixels) are required."},
      {{{"width", 0}, {"height", 8}}, "bq_new_document: width and height (pixels) are required."},
      {{{"width", 12}, {"height", 8}, {"mode", "Greyscale"}}, "bq_new_document: unknown mode 'Greyscale'."},
  };
  for (const auto& [args, error] : refusals) {
    // Comparing the complete object also shows that a refusal carries nothing besides `ok` and
    // `error`.
    EXPECT_EQ(client.call_json("bq_new_document", args), (json{{"ok", false}, {"error", error}})) << args.dump();
  }
  // These inputs are converted, not refused: 12.9 is cut to 12, true counts as 1, and "GRAY"
  // matches whatever its case and is reported as "grayscale".
  const json gray = client.call_json("bq_new_document", {{"width", 12.9}, {"height", true}, {"mode", "GRAY"}});
  EXPECT_EQ(gray["mode"], "grayscale") << gray.dump();
  EXPECT_EQ(gray["width"], 12);
  EXPECT_EQ(gray["height"], 1);

  EXPECT_EQ(client.call_json("bq_open"), (json{{"ok", false}, {"error", "bq_open: `path` is required."}}));
  // The error shows the path after "~" was replaced by the test's private home, so the lookup did
  // not touch the real user's folder.
  EXPECT_EQ(client.call_json("bq_open", {{"path", "~/missing.png"}})["error"],
            "bq_open: no file at " + (home_->dir.path() / "missing.png").string());
  // The skip comes this late so that the checks above still run on a machine without ImageMagick.
  // The same order is used in the next test.
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  // The spaces in the name check that a path arrives in one piece, and the odd size of 21 by 13
  // cannot be mistaken for the 12 by 1 document made before.
  const fs::path picture = home_->dir.path() / "made by convert.png";
  ASSERT_TRUE(korvi::testing::run_program({"convert", "-size", "21x13", "xc:#3366cc", picture.string()}));
  const json opened = client.call_json("bq_open", {{"path", "~/made by convert.png"}});
  EXPECT_EQ(opened["ok"], true) << opened.dump();
  EXPECT_EQ(opened["width"], 21);
  EXPECT_EQ(opened["height"], 13);
  EXPECT_EQ(opened["path"], picture.string());
  EXPECT_EQ(client.call_json("bq_get_document_info")["path"], picture.string()) << "the opened file is in front";
}

// Checks `as` in three ways: a format not in the list, one that is in the list but cannot be
// opened without its dialog, and one that opens a file its name does not identify.
TEST_F(MCPRoundTrip, open_as_forces_a_row_of_the_open_as_list) {
  StdioClient client(*home_);
  const fs::path odd = home_->dir.path() / "odd.bin";
  std::ofstream(odd) << "not an image";
  EXPECT_EQ(client.call_json("bq_open", {{"path", odd.string()}, {"as", "Bmp"}})["error"],
            "bq_open: unknown `as` format 'Bmp' \u2014 one of: auto, tga, raw, pcx, ras, xbm, xpm, wbmp, pspimage, pdn.");
  // The short name in capitals and the full label of the row both lead to the same refusal for
  // 'raw', so either spelling selects the row.
  for (const char* raw : {"RAW", "Raw pixel data (headerless)\u2026"}) {
    const std::string error = client.call_json("bq_open", {{"path", odd.string()}, {"as", raw}})["error"];
    // rfind with position 0 can match only at the very start, which makes this a test for a
    // prefix. The rest of the sentence is left open.
    EXPECT_EQ(error.rfind("bq_open as:'raw': headerless raw pixel data needs the Raw Options dialog", 0), 0u) << error;
  }
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  // A Targa file under a name that says nothing of its format.
  const fs::path targa = home_->dir.path() / "picture.dat";
  // The "tga:" prefix tells ImageMagick which format to write, because the .dat ending would not.
  // Targa has no signature at its start, so neither name nor first bytes reveal it and `as` has
  // to.
  ASSERT_TRUE(korvi::testing::run_program({"convert", "-size", "9x7", "xc:#cc3366", "tga:" + targa.string()}));
  const json opened = client.call_json("bq_open", {{"path", targa.string()}, {"as", "TARGA (tga)"}});
  EXPECT_EQ(opened["ok"], true) << opened.dump();
  EXPECT_EQ(opened["width"], 9);
  EXPECT_EQ(opened["height"], 7);
  EXPECT_EQ(opened["path"], targa.string());
}

// A run is one History step under the run's name, whatever its requests
// did; each request still answers with its own step's label.
TEST_F(MCPRoundTrip, a_scripts_raster_requests_are_one_history_step) {
  StdioClient client(*home_);
  const std::int64_t cursor = new_document(client)["undo_cursor"];
  // The third request names a tool that does not exist. It hands the script an object with `error`
  // and does not throw, so the script runs to its last expression, whose value is the result. The
  // two requests before it stay in effect.
  const json script = client.call_json(
      "bq_run_script",
      {{"source", "var a = photoshop.host('bq_layers', {action: 'new', name: 'From script'});"
                  "var b = photoshop.host('bq_fill', {color: '#ff0000'});"
                  "var c = photoshop.host('bq_nothing');"
                  "[a.step, b.step, c.error].join('|')"}});
  EXPECT_EQ(script["ok"], true) << script.dump();
  EXPECT_EQ(script["result"], "New Layer|Fill|unknown raster tool: bq_nothing");
  const json info = client.call_json("bq_get_document_info");
  // Two edits were made, yet the cursor moves by one, because the run is recorded as a single step
  // named "Run script".
  EXPECT_EQ(info["undo_cursor"], cursor + 1) << info.dump();
  EXPECT_EQ(info["undo_label"], "Run script");
  EXPECT_EQ(client.call_json("bq_undo")["count"], 1);
  const json undone = client.call_json("bq_get_document_info");
  EXPECT_EQ(undone["undo_cursor"], cursor);
  EXPECT_EQ(undone["layer_count"], 1) << "one undo takes the whole run back";
}

// The document is read before and after, so that a stopped run can be shown to have left no trace
// in it.
TEST_F(MCPRoundTrip, a_script_that_never_ends_is_stopped_and_leaves_the_document_unchanged) {
  StdioClient client(*home_);
  new_document(client);
  const json before = client.call_json("bq_get_document_info");
  const auto started = std::chrono::steady_clock::now();
  const auto [text, failed] = client.call("run_script", {{"code", "while (true) {}"}});
  EXPECT_TRUE(failed);
  EXPECT_NE(text.find("timed out"), std::string::npos) << text;
  // The bound is far above the script limit set for the suite. It leaves room for the way through
  // the server and the bridge while still catching a loop that is not stopped.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
  const json after = client.call_json("bq_get_document_info");
  EXPECT_EQ(after["undo_cursor"], before["undo_cursor"]);
  // The cursor alone would not be enough: steps that were undone again could still be listed after
  // it. Comparing the lists rules that out.
  EXPECT_EQ(after["history"], before["history"]);
  // The server goes on with the next message.
  EXPECT_EQ(client.request("ping", json::object(), 2)["id"], 2);
}

// Sends a truncated line, an overlong one and a blank one, and uses ordinary requests in between
// to show that the connection stays usable.
TEST_F(MCPRoundTrip, bad_lines_answer_parse_errors_and_the_server_goes_on) {
  StdioClient client(*home_);
  // The line breaks off inside the method name. Its id of 1 can be seen in the text, but a line
  // that does not parse is answered with a null id.
  client.write_raw(R"({"jsonrpc":"2.0","id":1,"method":"pi)" "\n");
  // value_or("null") turns a missing reply into a JSON null, so silence fails the comparison
  // instead of throwing from the parser.
  EXPECT_EQ(json::parse(client.read_line().value_or("null")),
            json::parse(R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})"));
  // A line past the limit is answered without being read.
  const std::string huge(WexoMCPStdioServer::kMaxLineBytes + 10, ' ');
  // Written from a second thread because the line is far larger than a pipe has to hold: the write
  // can block until the server drains it, and reading the reply at the same time keeps both sides
  // from waiting on each other.
  std::thread writer([&] { client.write_raw("{\"a\":\"" + huge + "\"}\n"); });
  const std::optional<std::string> overlong = client.read_line(60s);
  // The join has to come before the ASSERT. A failed ASSERT returns from the test, and destroying
  // a thread that is still joinable ends the whole process.
  writer.join();
  ASSERT_TRUE(overlong);
  EXPECT_EQ(json::parse(*overlong)["error"]["code"], -32700);
  // A line of blanks is not a message and gets no reply, so the next line read has to belong to
  // the request after it.
  client.write_raw("   \n");
  EXPECT_EQ(client.request("nope/x", json::object(), 3)["error"]["message"], "Method not found: nope/x");
  EXPECT_EQ(client.request("ping", json::object(), 4)["id"], 4) << "nothing stray came between the replies";
}

// Tells lines that are not valid requests from lines that do not parse (-32600 against -32700),
// and shows that accepting a batch depends on the version last agreed on.
TEST_F(MCPRoundTrip, deep_ids_bad_methods_and_batches_are_answered_on_raw_lines) {
  StdioClient client(*home_);
  const json invalid = json::parse(R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request"}})");
  // One line of 160 KB whose id is nested 80,000 deep.
  client.write_raw(R"({"jsonrpc":"2.0","id":)" + std::string(80'000, '[') + std::string(80'000, ']') +
                   R"(,"method":"ping"})" "\n");
  EXPECT_EQ(json::parse(client.read_line().value_or("null")), invalid);
  // The method is an array instead of a string, but the id is a plain number and can be used, so
  // the error has to carry 11 and not null.
  client.write_raw(R"({"jsonrpc":"2.0","id":11,"method":["tools/list"]})" "\n");
  json with_id = invalid;
  with_id["id"] = 11;
  EXPECT_EQ(json::parse(client.read_line().value_or("null")), with_id);

  // Three entries, of which the middle one is a notification: an accepted batch has to give an
  // array of two replies, one with the number id 1 and one with the string id "t".
  const std::string batch = R"([{"jsonrpc":"2.0","id":1,"method":"ping"},)"
                            R"({"jsonrpc":"2.0","method":"notifications/initialized"},)"
                            R"({"jsonrpc":"2.0","id":"t","method":"tools/list"}])" "\n";
  // Initializing again on the same connection changes the version in force. The same batch is
  // refused under this version and accepted after the second initialize below.
  EXPECT_EQ(client.request("initialize", {{"protocolVersion", "2025-06-18"}})["result"]["protocolVersion"], "2025-06-18");
  client.write_raw(batch);
  EXPECT_EQ(json::parse(client.read_line().value_or("null"))["error"]["code"], -32700) << "no batches after 2025-03-26";
  EXPECT_EQ(client.request("initialize", {{"protocolVersion", "2025-03-26"}})["result"]["protocolVersion"], "2025-03-26");
  client.write_raw(batch);
  const json replies = json::parse(client.read_line().value_or("null"), nullptr, false);
  // The size is checked before replies[0] and replies[1] are used. The message is cut to 300
  // characters because the reply holds the complete tool list.
  ASSERT_TRUE(replies.is_array() && replies.size() == 2) << replies.dump().substr(0, 300);
  EXPECT_EQ(replies[0], json::parse(R"({"jsonrpc":"2.0","id":1,"result":{}})"));
  EXPECT_EQ(replies[1]["id"], "t");
  EXPECT_TRUE(replies[1]["result"]["tools"].is_array());
  EXPECT_EQ(client.request("ping", json::object(), 12)["id"], 12) << "nothing stray came between the replies";
  client.close_input();
  EXPECT_EQ(client.wait_exit(), 0);
}

// Both clients have a call under way at the same time against one application, each asking a
// different question, so a mixed-up reply would lack the expected members.
TEST_F(MCPRoundTrip, two_clients_at_once_each_get_their_own_answers) {
  StdioClient first(*home_);
  StdioClient second(*home_);
  new_document(first, 12, 8);
  // `a` is written only by the second thread and `b` only by this one. `a` is read after the join,
  // so neither needs a lock, and each client is used by a single thread.
  json a, b;
  std::thread other([&] {
    for (int i = 0; i < 5; ++i) a = second.call_json("bq_history");
  });
  for (int i = 0; i < 5; ++i) b = first.call_json("bq_get_document_info");
  other.join();
  EXPECT_EQ(a["ok"], true) << a.dump();
  EXPECT_EQ(b["width"], 12) << b.dump();
}

// Places requests in the bridge folder by hand that would close the front document if they ran, so
// a document that is still open shows that they did not.
TEST_F(MCPRoundTrip, requests_the_host_must_not_take_are_left_unanswered) {
  StdioClient client(*home_);
  new_document(client);
  const json before = client.call_json("bq_get_document_info");
  // A request file that is a link (to a request someone else wrote) is never
  // run, nor one that is not a regular file.
  const fs::path planted = home_->dir.path() / "planted.txt";
  // The target lies outside the bridge folder and holds a well-formed request, so only the link
  // itself can be the reason for not running it.
  std::ofstream(planted) << R"(//!BQ1 {"tool":"bq_close","args":{"discard":true}})";
  const std::string link_id = "00000000-0000-4000-8000-000000000001";
  fs::create_symlink(planted, home_->bridge() / (link_id + ".req"));
  // This one is a regular file with the right ending, but its name begins with a dot instead of
  // being an id. The host leaves it where it is, so the test removes it below.
  const std::string odd_name = ".hidden.req";
  std::ofstream(home_->bridge() / odd_name) << R"(//!BQ1 {"tool":"bq_close","args":{"discard":true}})";
  // The host takes requests in name order, so the planted ones have been
  // dealt with once a later call is answered.
  const json after = client.call_json("bq_get_document_info");
  EXPECT_FALSE(fs::exists(home_->bridge() / (link_id + ".res")));
  EXPECT_FALSE(fs::exists(home_->bridge() / (link_id + ".req"))) << "the link is removed, not followed";
  EXPECT_TRUE(fs::exists(planted));
  EXPECT_EQ(after["name"], before["name"]) << "the document is still open";
  fs::remove(home_->bridge() / odd_name);

  // A folder others may write is refused by both sides.
  ::chmod(home_->bridge().c_str(), 0770);
  // The folder is open to its group for this one call. The mode is put back before the results are
  // looked at, because later calls in the suite need a private folder.
  const auto [text, failed] = client.call("bq_get_document_info");
  ::chmod(home_->bridge().c_str(), 0700);
  EXPECT_TRUE(failed);
  EXPECT_NE(text.find("is not private to this user"), std::string::npos) << text;
}

// Both sides check the setting by themselves, and their sentences differ: the server's says "in
// Korvi ▸ Settings", the application's only "in Settings". That tells which of the two refused.
TEST_F(MCPRoundTrip, with_external_control_off_nothing_runs) {
  StdioClient client(*home_);
  new_document(client);
  const json before = client.call_json("bq_get_document_info");
  // Changed while application and server are both running, so the new value has to take effect
  // without a restart of either.
  home_->set_default("WexoMCPExternalControl", false);
  // Closing with discard is chosen because it would show: had it run, the name compared at the end
  // of the test would no longer match.
  const auto [text, failed] = client.call("bq_close", {{"discard", true}});
  EXPECT_TRUE(failed);
  EXPECT_EQ(json::parse(text)["error"], "external control is disabled in Korvi \u25b8 Settings \u25b8 MCP Server.");
  // The application refuses on its own too, for a request written directly.
  const std::string id = "00000000-0000-4000-8000-0000000000AB";
  // The request is written under another name and then renamed, which replaces it in one step, so
  // the host cannot pick up a half-written file. The temporary stream is destroyed at the end of
  // the statement, which flushes the text before the rename.
  std::ofstream(home_->bridge() / (id + ".req.tmp")) << R"(//!BQ1 {"tool":"bq_close","args":{"discard":true}})";
  fs::rename(home_->bridge() / (id + ".req.tmp"), home_->bridge() / (id + ".req"));
  std::string reply;
  // Waits at most 100 times 50 ms, or 5 s, for the result file.
  for (int i = 0; i < 100 && !fs::exists(home_->bridge() / (id + ".res")); ++i) std::this_thread::sleep_for(50ms);
  std::getline(std::ifstream(home_->bridge() / (id + ".res")), reply);
  // The next request uses the same id, so this result has to go first. Otherwise the second wait
  // would end at once on the old file.
  fs::remove(home_->bridge() / (id + ".res"));
  EXPECT_EQ(json::parse(reply, nullptr, false),
            (json{{"ok", false}, {"error", "external control is disabled in Settings \u25b8 MCP Server."}}));
  // Plain script text without the //!BQ1 marker. Its refusal comes back as a line beginning with
  // "ERROR:", where the marked request got a JSON object.
  std::ofstream(home_->bridge() / (id + ".req.tmp")) << "1 + 1";
  fs::rename(home_->bridge() / (id + ".req.tmp"), home_->bridge() / (id + ".req"));
  for (int i = 0; i < 100 && !fs::exists(home_->bridge() / (id + ".res")); ++i) std::this_thread::sleep_for(50ms);
  std::getline(std::ifstream(home_->bridge() / (id + ".res")), reply);
  fs::remove(home_->bridge() / (id + ".res"));
  EXPECT_EQ(reply, "ERROR: external control is disabled in Settings \u25b8 MCP Server.");
  // Guides still answer.
  EXPECT_FALSE(client.call("svg_guide").second);
  // Needed before the last check, which is a tool call itself and would be refused with the
  // setting off.
  home_->set_default("WexoMCPExternalControl", true);
  EXPECT_EQ(client.call_json("bq_get_document_info")["name"], before["name"]);
}

// Saves once into the home's temporary folder, then tries the paths that have to be refused, and
// last lets other programs read the file.
TEST_F(MCPRoundTrip, saved_tiffs_land_only_in_allowed_folders_and_read_back_in_other_tools) {
  StdioClient client(*home_);
  new_document(client, 40, 30);
  const fs::path out = home_->temp() / "out.tif";
  const json saved = client.call_json("bq_save_tiff", {{"path", out.string()}});
  ASSERT_EQ(saved["ok"], true) << saved.dump();
  // The reply names the resolved path, so the expected one is resolved too. The two could differ
  // in spelling if a parent folder were a link.
  EXPECT_EQ(saved["path"], fs::canonical(out).string());
  // The first row depends on the save above having created the file. Joining paths with `/` does
  // not fold "..", so the fourth row reaches the tool with the ".." still in it.
  const std::pair<json, std::string> refusals[] = {
      {{{"path", out.string()}}, "exists; pass `overwrite`: true"},
      {{{"path", (home_->dir.path() / "out.tif").string()}}, "is outside the folders writes may go to"},
      {{{"path", (home_->temp() / ".hidden.tif").string()}}, "beginning with a dot"},
      {{{"path", (home_->temp() / ".." / "x.tif").string()}}, "beginning with a dot or '..'"},
      {{{"path", "relative.tif"}}, "must be an absolute file path"},
  };
  for (const auto& [args, words] : refusals) {
    const json reply = client.call_json("bq_save_tiff", args);
    EXPECT_EQ(reply["ok"], false);
    EXPECT_NE(reply.value("error", std::string()).find(words), std::string::npos) << reply.dump();
  }
  // A link planted in an allowed folder is not written through.
  const fs::path victim = home_->dir.path() / "victim.txt";
  std::ofstream(victim) << "keep";
  fs::create_symlink(victim, home_->temp() / "link.tif");
  // overwrite is set so that the refusal cannot be the one for an existing file. It has to come
  // from the target being a link.
  EXPECT_EQ(client.call_json("bq_save_tiff", {{"path", (home_->temp() / "link.tif").string()}, {"overwrite", true}})["ok"],
            false);
  // "keep" is four bytes long, so any other size would mean that the save had gone through the
  // link.
  EXPECT_EQ(fs::file_size(victim), 4u);
  EXPECT_EQ(client.call_json("bq_save_tiff", {{"path", out.string()}, {"overwrite", true}})["ok"], true);

  std::string output;
  if (korvi::testing::program_on_path("tiffinfo")) {
    EXPECT_TRUE(korvi::testing::run_program_output({"tiffinfo", out.string()}, &output)) << output;
    EXPECT_NE(output.find("Image Width: 40 Image Length: 30"), std::string::npos) << output;
  }
  if (korvi::testing::program_on_path("convert")) {
    output.clear();
    EXPECT_TRUE(korvi::testing::run_program_output(
        {"convert", out.string() + "[0]", "-format", "%w %h %[fx:minima] %[fx:maxima]", "info:"}, &output));
    // The format prints width, height, and the smallest and largest channel values on a scale of 0
    // to 1. A minimum of 1 leaves room for nothing but white. The "[0]" picks the first image in
    // the file.
    EXPECT_EQ(output, "40 30 1 1") << "a white document reads back white";
  }
}

TEST_F(MCPRoundTrip, closing_an_edited_document_needs_discard_and_keeps_a_recovery_snapshot) {
  StdioClient client(*home_);
  new_document(client);
  // The filter is what gives the document unsaved changes. It is an ASSERT because the refusal
  // below depends on the edit.
  ASSERT_EQ(client.call_json("bq_filter_gallery", {{"chain", json::array({{{"id", "solarize"}}})}})["ok"], true);
  const json refused = client.call_json("bq_close");
  EXPECT_EQ(refused["ok"], false);
  EXPECT_NE(refused.value("error", std::string()).find("has unsaved changes"), std::string::npos) << refused.dump();
  EXPECT_EQ(client.call_json("bq_get_document_info")["name"], "Round");
  const json closed = client.call_json("bq_close", {{"discard", true}});
  EXPECT_EQ(closed["ok"], true) << closed.dump();
  EXPECT_EQ(closed["discarded"], true);
  EXPECT_EQ(closed["recovery_snapshot"], true);
  bool snapshot = false;
  // Any .tiff directly in the Recovery folder counts, whatever its name, so the naming of
  // snapshots can change without breaking this test.
  for (const auto& entry : fs::directory_iterator(home_->data() / "Korvi" / "Recovery")) {
    snapshot = snapshot || entry.path().extension() == ".tiff";
  }
  EXPECT_TRUE(snapshot);
}

// Without a fresh heartbeat the server starts the application itself, in a
// session of its own that holds none of the client's pipes.
TEST(MCPLaunch, a_call_without_a_running_application_launches_it) {
  // A home of its own instead of the suite's, so there is no heartbeat in it and the first call
  // finds no application to talk to.
  Home home;
  make_home(home);
  pid_t launched = -1;
  {
    StdioClient client(home);
    const json made = client.call_json("bq_new_document", {{"width", 9}, {"height", 7}});
    EXPECT_EQ(made["width"], 9) << made.dump();
    // The server started the application, not the test, so its pid has to be taken from the
    // heartbeat. It is kept outside the block because the process is examined after the client is
    // gone.
    launched = heartbeat_pid(home);
    client.close_input();
    EXPECT_EQ(client.wait_exit(), 0) << "the server ends although the application it started runs on";
  }
  // Has to stop the test when there is no pid: with 0, the kill further down would hit the test's
  // own process group.
  ASSERT_GT(launched, 0);
  // Signal 0 delivers nothing and only reports whether the process exists.
  EXPECT_EQ(::kill(launched, 0), 0) << "the application outlives the server";
  EXPECT_NE(::getsid(launched), ::getsid(0)) << "it runs in a session of its own";
  ::kill(launched, SIGKILL);
  // The process is not a child of the test, so waitpid cannot be used. This polls for up to 2 s
  // until the pid is gone, before the home is destroyed.
  for (int i = 0; i < 100 && ::kill(launched, 0) == 0; ++i) std::this_thread::sleep_for(20ms);
}

// A script that holds the application's main thread longer than a
// heartbeat lasts leaves the heartbeat fresh, and a second Korvi started on
// the same bridge folder leaves the bridge to the first.
TEST(MCPBridgeOwner, one_korvi_serves_a_folder_and_beats_through_a_long_script) {
  Home home;
  make_home(home);
  // Has to be longer than the 9 s script below, which would otherwise be stopped instead of
  // holding the main thread.
  home.set_default("WexoScriptTimeLimit", 30);
  std::vector<pid_t> started;
  // Kills and reaps the started processes on every way out, including an ASSERT that returns
  // early. It holds a reference to the list, so it sees later additions and removals. Being
  // declared after home, it is destroyed before it, while the folders still exist.
  struct Stop {
    std::vector<pid_t>& pids;
    ~Stop() {
      for (pid_t pid : pids) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
      }
    }
  } stop{started};
  const int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  // Only a positive pid is recorded, because Stop would pass a -1 on to kill, which then signals
  // every process it may reach.
  const auto start_korvi = [&](const std::string& log, std::vector<std::string> env) {
    const pid_t pid = spawn({KORVI_EXECUTABLE}, env, null_fd, null_fd, home.dir.path() / log);
    if (pid > 0) started.push_back(pid);
    return pid;
  };
  const pid_t first = start_korvi("first.log", home.environment());
  ASSERT_GT(first, 0);
  // Waits up to 60 s for the heartbeat to name this very process, which is more than the file
  // merely being there.
  for (int i = 0; i < 1200 && heartbeat_pid(home) != first; ++i) std::this_thread::sleep_for(50ms);
  ASSERT_EQ(heartbeat_pid(home), first) << "the application did not come up";
  StdioClient client(home);
  ASSERT_EQ(client.call_json("bq_new_document", {{"width", 9}, {"height", 7}})["ok"], true);

  // The application holds the folder's lock for as long as it runs.
  const int probe = ::open((home.bridge() / "host.lock").c_str(), O_RDWR | O_CLOEXEC);
  EXPECT_GE(probe, 0) << "no lock file in the bridge folder";
  if (probe >= 0) {
    // flock locks belong to the open file, so this separate open conflicts with the application's
    // lock. LOCK_NB makes the attempt fail at once instead of waiting for the application to end.
    EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0);
    ::close(probe);
  }

  // While a script holds the main thread, a heartbeat that a client would
  // call stale is renewed all the same, and no client starts another Korvi.
  const fs::path alive = home.bridge() / "host.alive";
  const auto age = [&] { return std::chrono::duration<double>(fs::file_time_type::clock::now() -
                                                              fs::last_write_time(alive)).count(); };
  // Filled in by the script thread and read only after its join. Until then the client belongs to
  // that thread as well.
  std::pair<std::string, bool> ran;
  std::thread script([&] {
    ran = client.call("run_script", {{"code", "var t = Date.now(); while (Date.now() - t < 9000) {} 'done'"}});
  });
  // The times have to fit inside the 9 s script: after 1.5 s it is running and the heartbeat is
  // set back by 25 s, and after 6 s more the age is read at about 7.5 s. A heartbeat that waited
  // for the main thread would then be about 31 s old.
  std::this_thread::sleep_for(1500ms);
  fs::last_write_time(alive, fs::file_time_type::clock::now() - 25s);
  std::this_thread::sleep_for(6000ms);
  EXPECT_LT(age(), WexoMCPBridgeClient::kHeartbeatFreshSeconds) << "the heartbeat waited for the main thread";
  script.join();
  EXPECT_EQ(ran, (std::pair<std::string, bool>{"done", false}));
  // The same pid as at the start shows that no client took the application for dead and started
  // another one.
  EXPECT_EQ(heartbeat_pid(home), first);

  // A second Korvi of the same session hands itself to the first and ends.
  const pid_t handed = start_korvi("handed.log", home.environment());
  ASSERT_GT(handed, 0);
  // If the process has not ended after 600 rounds of 50 ms, or 30 s, status is still -1. Its low
  // seven bits are not zero, so WIFEXITED is false and the check below fails as it should.
  int status = -1;
  for (int i = 0; i < 600 && ::waitpid(handed, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second Korvi of the session did not hand off";
  // This pid has been reaped and the system may give it to another process, so it has to be off
  // the list before Stop kills what is on it.
  started.erase(std::remove(started.begin(), started.end(), handed), started.end());

  // One of another session (its own runtime folder) on the same bridge
  // folder starts, but takes neither the heartbeat nor the requests.
  ASSERT_GT(start_korvi("second.log", home.other_session_environment("other-run")), 0);
  // The log line is waited for because a process that stays away from the bridge leaves no other
  // sign there. Without the wait, the heartbeat check below could pass merely because the second
  // Korvi was still starting.
  const auto logged = [&] { return home.log_holds("second.log", "another Korvi serves the MCP bridge folder"); };
  for (int i = 0; i < 1200 && !logged(); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(logged()) << "the second Korvi did not leave the bridge";
  EXPECT_EQ(heartbeat_pid(home), first);
  EXPECT_EQ(client.call_json("bq_get_document_info")["width"], 9) << "the first Korvi still answers";
  ::close(null_fd);
}

// bq_print really prints: on a cups-pdf queue of the test's own the page
// holds the document's pixels at the document's size.
TEST(MCPPrint, print_sends_the_document_to_the_current_printer_and_get_reports_it) {
  if (!PrivatePrintService::installed() || !korvi::testing::program_on_path("pdfimages")) {
    GTEST_SKIP() << "cupsd, cups-pdf or pdfimages is not installed";
  }
  Home home;
  make_home(home);
  // The service's filters run as another user, who must reach its spool:
  // its folder lies outside the private temporary folders.
  char spool_template[] = "/tmp/korvi-mcp-cups-XXXXXX";
  // mkdtemp writes the final name into the array, which is why it is a writable array and not a
  // string literal. It creates the folder with mode 0700, so the chmod below is needed to let
  // another user in.
  ASSERT_NE(::mkdtemp(spool_template), nullptr);
  const fs::path cups_root = spool_template;
  ::chmod(cups_root.c_str(), 0755);
  // Declared before the service, so it is destroyed after it and removes the folder once the
  // service object is gone. The error_code form of remove_all reports failure through its
  // argument, not by throwing in a destructor.
  struct Cleanup {
    fs::path root;
    ~Cleanup() {
      std::error_code ignored;
      fs::remove_all(root, ignored);
    }
  } cleanup{cups_root};
  PrivatePrintService service(cups_root / "cups");
  std::string error;
  ASSERT_TRUE(service.addQueue(&error)) << error;
  pid_t launched = -1;
  {
    // CUPS_SERVER leads the CUPS client library to this test's own socket, so the jobs go to the
    // private queue. It is given to the client because the application is started from there by
    // the first call.
    StdioClient client(home, {"CUPS_SERVER=" + service.socket()});
    ASSERT_EQ(client.call_json("bq_new_document", {{"width", 300}, {"height", 200}, {"dpi", 100}})["ok"], true);
    launched = heartbeat_pid(home);
    // Solarized white is black: a page with something on it.
    ASSERT_EQ(client.call_json("bq_filter_gallery", {{"chain", json::array({{{"id", "solarize"}}})}})["ok"], true);
    const json settings = client.call_json("bq_print", {{"action", "GET"}});
    EXPECT_EQ(settings["ok"], true) << settings.dump();
    EXPECT_EQ(settings["document"], (json{{"width", 300}, {"height", 200}, {"dpi", 100.0}}));
    // 0 and 100 are the values just outside the range of 1 to 99, so both ends of the check are
    // covered.
    for (int copies : {0, 100}) {
      EXPECT_EQ(client.call_json("bq_print", {{"copies", copies}})["error"], "bq_print: `copies` must be 1\u202699.");
    }
    EXPECT_EQ(client.call_json("bq_print", {{"action", "fax"}})["error"], "bq_print: unknown action 'fax' \u2014 get or print.");
    const json printed = client.call_json("bq_print", {{"copies", 1}});
    EXPECT_EQ(printed["ok"], true) << printed.dump();
    // The page is complete once it ends in its end-of-file marker.
    const auto complete = [](const fs::path& file) {
      std::ifstream in(file, std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(in)), {});
      // Looks only at the last 64 bytes, or at the whole of a shorter file: in 1000 bytes the
      // search begins at 936. An earlier marker in the file therefore does not make it count as
      // complete.
      return text.size() > 8 && text.find("%%EOF", text.size() > 64 ? text.size() - 64 : 0) != std::string::npos;
    };
    fs::path pdf;
    // Up to 300 rounds of 100 ms, or 30 s. The path is cleared in each round, so it always comes
    // from the current look at the folder, and the loop ends only when the file it names is
    // complete.
    for (int i = 0; i < 300; ++i) {
      pdf.clear();
      for (const auto& entry : fs::recursive_directory_iterator(service.out())) {
        if (entry.path().extension() == ".pdf") pdf = entry.path();
      }
      if (!pdf.empty() && complete(pdf)) break;
      std::this_thread::sleep_for(100ms);
    }
    ASSERT_FALSE(pdf.empty()) << "no page came out of the queue";
    std::string listing;
    ASSERT_TRUE(korvi::testing::run_program_output({"pdfimages", "-list", pdf.string()}, &listing)) << listing;
    // Read only to be shown with a failure, since the reason a page went wrong is often in the
    // service's own log.
    std::string cups_log;
    {
      std::ifstream in(cups_root / "cups" / "log" / "error_log");
      cups_log.assign((std::istreambuf_iterator<char>(in)), {});
    }
    // pdfimages lists width and height next to each other, so this asks for an image of 300 by 200
    // pixels: the document's own size, not one resampled for the page.
    EXPECT_NE(listing.find("   300   200 "), std::string::npos) << listing << cups_log;
    // A stopped queue is the print's real outcome too.
    ASSERT_TRUE(service.disable(&error)) << error;
    const json stopped = client.call_json("bq_print");
    EXPECT_EQ(stopped["ok"], false) << stopped.dump();
  }
  // The application outlives the server that started it, so closing the client does not end it.
  // The check keeps a pid of -1 away from kill.
  if (launched > 0) ::kill(launched, SIGKILL);
}

// The MCP SDK's own client (installed by scripts/install-deps).
TEST_F(MCPRoundTrip, the_sdk_client_connects_lists_compiles_every_schema_and_calls) {
  const fs::path peers = "/usr/local/lib/korvi-peers";
  if (!korvi::testing::program_on_path("node") || !fs::exists(peers / "node_modules/@modelcontextprotocol/sdk")) {
    GTEST_SKIP() << "the MCP SDK is not installed (scripts/install-deps)";
  }
  std::vector<std::string> env = home_->environment();
  std::string output;
  // The Node script starts the executable itself in the suite's environment, so its server reaches
  // the application that is already running. It reports by printing one JSON object, which is
  // taken apart below.
  const bool ran = korvi::testing::run_program_output(
      {"node", std::string(KORVI_TEST_DATA_DIR) + "/mcp/sdk_client.cjs", peers.string(), KORVI_EXECUTABLE}, &output, env);
  const json found = json::parse(output, nullptr, false);
  ASSERT_TRUE(ran && found.is_object()) << output;
  EXPECT_EQ(found["server"]["name"], "brenlowpro") << output;
  EXPECT_EQ(found["ping"], json::object());
  // The script collects the schemas its validator could not compile; an empty array means that
  // there were none.
  EXPECT_EQ(found["schemaErrors"], json::array()) << output;
  EXPECT_GE(found["tools"].size(), 10u);
  EXPECT_EQ(found["made"]["width"], 24) << output;
  EXPECT_EQ(found["made"]["name"], "SDK");
  EXPECT_EQ(found["script"], (json{{"text", "sdk 42"}, {"isError", false}}));
  EXPECT_EQ(found["both"], (json{true, true}));
  EXPECT_EQ(found["unknown"]["isError"], true);
  // An unknown tool is reported as a tool result with isError set, not as a protocol error. Its
  // text is itself JSON and has to be parsed a second time.
  EXPECT_EQ(json::parse(found["unknown"]["text"].get<std::string>())["error"], "unknown tool: no_such_tool");
}

// The raster tools through the SDK's own client, each once: every edit one
// History step, every refusal its sentence, Undo and Redo over the last
// three, and Split Channels leaving its edited source open.
TEST_F(MCPRoundTrip, the_sdk_client_runs_each_raster_tool_once) {
  const fs::path peers = "/usr/local/lib/korvi-peers";
  if (!korvi::testing::program_on_path("node") || !fs::exists(peers / "node_modules/@modelcontextprotocol/sdk")) {
    GTEST_SKIP() << "the MCP SDK is not installed (scripts/install-deps)";
  }
  std::string output;
  const bool ran = korvi::testing::run_program_output(
      {"node", std::string(KORVI_TEST_DATA_DIR) + "/mcp/sdk_raster_tools.cjs", peers.string(), KORVI_EXECUTABLE},
      &output, home_->environment());
  const json found = json::parse(output, nullptr, false);
  ASSERT_TRUE(ran && found.is_object() && found.contains("calls")) << output;
  // One row for each call the script makes. For a success the text is the start of the step's
  // label, for a refusal the start of its sentence.
  struct Expected {
    const char* tool;
    bool ok;
    const char* step_or_error;  // the step of an edit, the start of a refusal, or "" for neither
  };
  // Rows are matched to the script's calls by position, so both have to change together. The
  // checks after the loop use fixed positions too (28 is bq_undo, 33 is bq_split_channels), and a
  // row added in the middle shifts them.
  const Expected expected[] = {
      {"bq_new_document", true, ""},
      {"bq_layers", true, "New Layer"},
      {"bq_fill", true, "Fill"},
      {"bq_adjust", true, "Invert"},
      {"bq_filter", true, "Gaussian Blur"},
      {"bq_transform", true, "Move"},
      {"bq_channels", true, "New Channel"},
      {"bq_channels", true, ""},
      {"bq_color", true, ""},
      {"bq_swatches", true, ""},
      {"bq_tool", true, ""},
      {"bq_proof", true, ""},
      {"bq_clear", false, "bq_clear: there is no selection to clear."},
      {"bq_stroke", false, "bq_stroke: Edit \u25b8 Stroke paints a band along the SELECTION"},
      {"bq_gradient", true, "Gradient"},
      {"bq_bucket", false, "bq_bucket: the model exposes the flood fill only for a GREY target"},
      {"bq_define_pattern", true, ""},
      {"bq_define_brush", false, "bq_define_brush: the tip is the RECTANGULAR selection"},
      {"bq_smart_object", false, "bq_smart_object: layer "},
      {"bq_clipboard", false, "bq_clipboard copy: "},
      {"bq_paths", true, "Make Path"},
      {"bq_canvas_size", true, "Canvas Size"},
      {"bq_image_size", true, "Image Size"},
      {"bq_rotate_flip", true, "Rotate 90\u00b0 CW"},
      {"bq_crop", true, "Crop"},
      {"bq_mode", false, "bq_mode indexed: the target mode holds a single flat Background"},
      {"bq_mode", true, "Convert Mode"},
      {"bq_trap", true, "Trap"},
      {"bq_undo", true, ""},
      {"bq_redo", true, ""},
      {"bq_get_document_info", true, ""},
      {"bq_layers", true, "Flatten Image"},
      {"bq_apply_image", true, "Apply Image"},
      {"bq_split_channels", true, "Split Channels"},
      {"bq_calculate", true, "Multiply"},
      {"bq_pixel", true, ""},
      {"bq_filter_list", true, ""},
      {"bq_histogram", true, ""},
      {"bq_guides", true, "Create Guide"},
      {"bq_brush_stroke", false, "bq_brush_stroke is NOT available yet: "},
      {"bq_select", true, "Rectangular Marquee"},
      {"bq_layer_mask", false, "Add Layer Mask: "},
      {"bq_adjustment_layer", true, "New Adjustment Layer"},
      {"bq_layer_effects", true, ""},
      {"bq_export", true, ""},
      {"bq_screenshot", true, ""},
      {"bq_place", true, "Place"},
      {"bq_text", false, "bq_text create: `x` and `y` (the baseline, document px) are required."},
      {"bq_text", true, ""},
      {"bq_text", true, ""},
  };
  const json& calls = found["calls"];
  // Has to be an ASSERT, because the loop and the fixed positions below index into the array on
  // the strength of this count.
  ASSERT_EQ(calls.size(), std::size(expected)) << output;
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const json& call = calls[i];
    const Expected& e = expected[i];
    EXPECT_EQ(call["tool"], e.tool) << i;
    EXPECT_EQ(call["ok"], e.ok) << e.tool << " " << call.dump();
    // Takes the label of a success or the sentence of a refusal, and an empty string where the
    // member is null. `call` is const, and nlohmann's operator[] on a const object needs the key
    // to exist, so the script has to write these members even when they are null.
    const std::string said = e.ok ? call["step"].is_string() ? call["step"].get<std::string>() : ""
                                  : call["error"].is_string() ? call["error"].get<std::string>() : "";
    // A prefix test, so a row may stop before the part of a sentence that varies. An empty
    // expectation matches any text, which means such a row does not check the label.
    EXPECT_EQ(said.rfind(e.step_or_error, 0), 0u) << e.tool << " " << call.dump();
    if (!e.ok) {
      EXPECT_TRUE(call["step"].is_null()) << e.tool;
    }
  }
  // The undo takes back Crop, Convert Mode and Trap, and the redo restores them, which is why the
  // history at position 30 still counts 14 steps.
  EXPECT_EQ(calls[28]["count"], 3);
  EXPECT_EQ(calls[29]["count"], 3);
  // New Layer, Fill, Invert, Gaussian Blur, Move, New Channel, Gradient,
  // Make Path, Canvas Size, Image Size, Rotate, Crop, Convert Mode, Trap.
  EXPECT_EQ(calls[30]["history"], 14) << calls[30].dump();
  // Four plates and the alpha channel; the edited source stays open.
  EXPECT_EQ(calls[33]["count"], 5) << calls[33].dump();
  // The source has been edited and not saved, so splitting it must not close it along with its
  // changes.
  EXPECT_EQ(calls[33]["source_closed"], false);
  EXPECT_GT(calls[36]["count"], 50) << "the whole filter catalogue";
  EXPECT_EQ(calls[48]["kind"], "type_layer") << calls[48].dump();
  EXPECT_EQ(calls[48]["label"], "Type");
  EXPECT_EQ(calls[48]["name"], "Hello");
  EXPECT_EQ(calls[49]["label"], "Edit Type") << calls[49].dump();
  for (const char* tool : {"bq_layers", "bq_transform", "bq_proof", "bq_split_channels"}) {
    EXPECT_NE(std::find(found["tools"].begin(), found["tools"].end(), tool), found["tools"].end()) << tool;
  }
}

// bq_depth_map through the SDK's client on a portrait HEIC: the file's own
// depth becomes the alpha channel "Depth" of one History step.
TEST_F(MCPRoundTrip, the_sdk_client_runs_bq_depth_map_on_a_portrait_heic) {
  const fs::path peers = "/usr/local/lib/korvi-peers";
  if (!korvi::testing::program_on_path("node") || !fs::exists(peers / "node_modules/@modelcontextprotocol/sdk")) {
    GTEST_SKIP() << "the MCP SDK is not installed (scripts/install-deps)";
  }
  for (const char* program : {"convert", "exiftool", "heif-enc"}) {
    if (!korvi::testing::program_on_path(program)) GTEST_SKIP() << program << " is not installed";
  }
  const fs::path picture = home_->dir.path() / "portrait.heic";
  korvi::testing::DepthHeicOptions options;
  // EXIF orientation 6 means that the picture has to be turned by 90 degrees for display, so the
  // file is stored sideways like a portrait photo from a phone.
  options.exif_orientation = 6;
  std::string why;
  ASSERT_TRUE(korvi::testing::make_depth_heic(picture, options, &why)) << why;
  std::string output;
  const bool ran = korvi::testing::run_program_output(
      {"node", std::string(KORVI_TEST_DATA_DIR) + "/mcp/sdk_depth_map.cjs", peers.string(), KORVI_EXECUTABLE,
       picture.string()},
      &output, home_->environment());
  const json found = json::parse(output, nullptr, false);
  ASSERT_TRUE(ran && found.is_object()) << output;
  EXPECT_EQ(found["listed"], true);
  EXPECT_EQ(found["opened"]["ok"], true) << output;
  const json& depth = found["depth"];
  // Compares the complete reply: depth taken from the file, stored as the first and only alpha
  // channel, with a map of 32 by 24. An additional member would fail it too.
  EXPECT_EQ(depth, (json{{"ok", true},
                         {"source", "embedded"},
                         {"output", "channel"},
                         {"channel_index", 0},
                         {"map_width", 32},
                         {"map_height", 24},
                         {"alpha_channel_count", 1}}))
      << output;
  EXPECT_EQ(found["server"]["error"],
            "bq_depth_map: the Nuvra source is asynchronous and is not available through MCP; use embedded or "
            "on_device.");
  // Searches the whole reply as text, so the label may stand anywhere in the document's
  // information.
  EXPECT_NE(found["info"].dump().find("Depth Map"), std::string::npos) << found["info"].dump();
}

// The SDK's own message schema reads every reply to invalid requests and
// to a batch of the version that has batches.
TEST_F(MCPRoundTrip, the_sdk_schema_reads_the_replies_to_invalid_requests_and_batches) {
  const fs::path peers = "/usr/local/lib/korvi-peers";
  if (!korvi::testing::program_on_path("node") || !fs::exists(peers / "node_modules/@modelcontextprotocol/sdk")) {
    GTEST_SKIP() << "the MCP SDK is not installed (scripts/install-deps)";
  }
  std::string output;
  const bool ran = korvi::testing::run_program_output(
      {"node", std::string(KORVI_TEST_DATA_DIR) + "/mcp/sdk_raw_lines.cjs", peers.string(), KORVI_EXECUTABLE}, &output,
      home_->environment());
  const json found = json::parse(output, nullptr, false);
  ASSERT_TRUE(ran && found.is_object()) << output;
  EXPECT_EQ(found["schemaErrors"], json::array()) << output;
  EXPECT_EQ(found["exit"], 0);
  // Five lines are expected: the initialize reply, two errors, one array for the batch, and a last
  // reply with id 7. The count is checked first because the entries are read by position.
  ASSERT_EQ(found["replies"].size(), 5u) << output;
  const json& replies = found["replies"];
  EXPECT_EQ(replies[0]["result"]["protocolVersion"], "2025-03-26");
  const json invalid = {{"code", -32600}, {"message", "Invalid Request"}};
  // Both errors keep the id they were sent with, once a number and once a string, since it could
  // be read although the request was invalid.
  EXPECT_EQ(replies[1], (json{{"jsonrpc", "2.0"}, {"id", 2}, {"error", invalid}}));
  EXPECT_EQ(replies[2], (json{{"jsonrpc", "2.0"}, {"id", "three"}, {"error", invalid}}));
  // The batch was sent after agreeing on 2025-03-26, the version that has batches. Its replies
  // arrive as one array, where an unknown method (-32601) takes its own place and leaves the
  // others intact.
  ASSERT_TRUE(replies[3].is_array() && replies[3].size() == 3) << replies[3].dump();
  EXPECT_EQ(replies[3][0], (json{{"jsonrpc", "2.0"}, {"id", 4}, {"result", json::object()}}));
  EXPECT_EQ(replies[3][1]["id"], "five");
  EXPECT_GE(replies[3][1]["result"]["tools"], 10);
  EXPECT_EQ(replies[3][2]["error"]["code"], -32601);
  EXPECT_EQ(replies[4]["id"], 7);
}

// The MCP Inspector's command line (installed by scripts/install-deps; the
// program `npx @modelcontextprotocol/inspector` runs) lists the tools and
// calls one through its own client.
TEST_F(MCPRoundTrip, the_inspector_command_line_lists_and_calls) {
  const fs::path inspector = "/usr/local/lib/korvi-peers/node_modules/.bin/mcp-inspector";
  if (!korvi::testing::program_on_path("node") || !fs::exists(inspector)) {
    GTEST_SKIP() << "the MCP Inspector is not installed (scripts/install-deps)";
  }
  // Runs the inspector once for each call, each time with a server of its own. The variables are
  // given twice, with -e for the server it starts and as the environment of the inspector itself.
  // Both the parsed output and the raw text are returned, the latter for failure messages.
  const auto inspect = [&](const std::vector<std::string>& method) {
    std::vector<std::string> argv = {"node", inspector.string(), "--cli"};
    for (const std::string& variable : home_->environment()) {
      argv.push_back("-e");
      argv.push_back(variable);
    }
    argv.push_back(KORVI_EXECUTABLE);
    argv.push_back("--mcp-stdio");
    argv.insert(argv.end(), method.begin(), method.end());
    std::string output, error;
    const bool ran = korvi::testing::run_program_output(argv, &output, home_->environment(), &error);
    EXPECT_TRUE(ran) << error;
    return std::pair(json::parse(output, nullptr, false), output);
  };

  const auto [listed, list_text] = inspect({"--method", "tools/list"});
  ASSERT_TRUE(listed.is_object() && listed["tools"].is_array()) << list_text;
  std::vector<std::string> names;
  for (const json& tool : listed["tools"]) {
    names.push_back(tool["name"].get<std::string>());
    EXPECT_EQ(tool["inputSchema"]["type"], "object") << tool.dump();
  }
  for (const char* wanted : {"run_script", "bq_get_document_info", "bq_new_document", "bq_filter_gallery"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), wanted), names.end()) << wanted << " in " << list_text;
  }

  // A document of its own, so the script has one however the tests run.
  const auto [made, made_text] = inspect({"--method", "tools/call", "--tool-name", "bq_new_document", "--tool-arg",
                                          "width=24", "--tool-arg", "height=16", "--tool-arg", "name=Inspector"});
  // Checks the shape before content[0] is used, since output that is not JSON comes back from the
  // helper as a discarded value.
  ASSERT_TRUE(made.is_object() && made["content"].is_array()) << made_text;
  // The tool's answer is JSON carried as text inside the JSON of the result, so it takes a second
  // parse.
  const json document = json::parse(made["content"][0].value("text", ""), nullptr, false);
  EXPECT_EQ(document["width"], 24) << made_text;
  EXPECT_EQ(document["name"], "Inspector") << made_text;

  const auto [called, call_text] =
      inspect({"--method", "tools/call", "--tool-name", "run_script", "--tool-arg", "code='inspector ' + (40 + 2)"});
  ASSERT_TRUE(called.is_object() && called["content"].is_array()) << call_text;
  EXPECT_EQ(called["content"][0]["text"], "inspector 42") << call_text;
  // A successful result may leave isError out, so a missing member is read as false.
  EXPECT_NE(called.value("isError", false), true) << call_text;
}

}  // namespace
}  // namespace brenlow
