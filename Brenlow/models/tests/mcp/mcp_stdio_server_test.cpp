// The stdio server's message handling and tool-call translation, with the
// bridge replaced by a recorder, and its line reader over a real pipe.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "Brenlow/models/mcp/WexoMCPStdioServer.h"
#include "Brenlow/models/mcp/mcp_json_reader.h"
#include "Brenlow/models/tests/mcp/mcp_allocation_count.h"
#include "platform/base64.h"
#include "testing/peak_memory.h"

namespace brenlow {
namespace {

using json = nlohmann::json;

// Eight entries, of which six are kept. The first "both" has a guide kind and a body, and its body
// decides what it is. "bq_undo" has extra spaces around the name in its marker line. The last two
// are dropped, one for its unknown kind and one for its missing name.
const char* const kCatalog = R"({"tools": [
  {"name": "svg_guide", "description": "guide", "kind": "guide", "guide_default": "quickstart",
   "guides": {"quickstart": "start here", "raster": "bq tools"}},
  {"name": "bare_guide", "description": "no default", "kind": "guide", "guides": {"other": "x"}},
  {"name": "run_script", "description": "raw", "kind": "raw_js"},
  {"name": "both", "description": "body wins", "kind": "guide", "body": "R = {v: A.v};"},
  {"name": "bq_undo", "description": "raster", "body": "//!BQ1   bq_undo  ", "input_schema": {"type": "object"}},
  {"name": "both", "description": "second of the name", "body": "R = {second: true};"},
  {"name": "skipped", "description": "unknown kind", "kind": "other"},
  {"description": "no name", "body": "R = 1;"}
]})";

// The server gets the parsed catalogue and two callbacks, one that would carry a request to the
// editor and one that tells whether outside control is allowed. Here the first records the request
// in `sent` and answers with `failure` if set, else with `reply`; the second returns `control`.
// Tests change these members between calls, and the callbacks see the change because they read
// through `this`.
class StdioServer : public ::testing::Test {
 protected:
  StdioServer()
      : tools(WexoMCPTool::parseCatalog(kCatalog)),
        server(
            tools,
            [this](const std::string& request) -> std::variant<std::string, WexoMCPBridgeError> {
              // The request is recorded before the outcome is chosen, so a call that fails in the
              // bridge still shows up in `sent`.
              sent.push_back(request);
              if (failure) return *failure;
              return reply;
            },
            [this] { return control; }) {}

  // Sends a full tools/call line through handleLine and returns its "result" member, or null when
  // no line came back. It uses EXPECT because gtest's ASSERT macros cannot be used in a function
  // that returns a value.
  json call(const json& params) {
    const std::optional<std::string> line =
        server.handleLine(json{{"jsonrpc", "2.0"}, {"id", 1}, {"method", "tools/call"}, {"params", params}}.dump());
    EXPECT_TRUE(line);
    return line ? json::parse(*line)["result"] : json();
  }
  static std::string text_of(const json& result) { return result["content"][0]["text"].get<std::string>(); }

  // The catalogue must be declared before the server, which is built from it. The members after
  // the server are constructed later, so the callbacks must not run while the server is being
  // built.
  std::vector<WexoMCPTool> tools;
  WexoMCPStdioServer server;
  std::vector<std::string> sent;
  std::string reply = "OK";
  std::optional<WexoMCPBridgeError> failure;
  bool control = true;
};

TEST_F(StdioServer, catalogue_keeps_order_and_duplicates_and_skips_bad_entries) {
  std::vector<std::string> names;
  for (const WexoMCPTool& tool : tools) names.push_back(tool.name);
  EXPECT_EQ(names, (std::vector<std::string>{"svg_guide", "bare_guide", "run_script", "both", "bq_undo", "both"}));
  // Index 3 is the first "both".
  EXPECT_EQ(tools[3].kind, WexoMCPTool::Kind::jsx);
  const json list = WexoMCPTool::listEntries(tools);
  // An entry without an input_schema is listed with an empty object schema. The whole entry is
  // compared, so an extra key would fail.
  EXPECT_EQ(list[2], (json{{"name", "run_script"},
                           {"description", "raw"},
                           {"inputSchema", {{"type", "object"}, {"properties", json::object()}}}}));
  EXPECT_FALSE(list[2].contains("kind"));
  // One element of another type empties the whole catalogue.
  EXPECT_TRUE(WexoMCPTool::parseCatalog(R"({"tools": [{"name": "a", "description": "b", "body": ""}, 3]})").empty());
  EXPECT_TRUE(WexoMCPTool::parseCatalog("not json").empty());
  // "tools" must be an array; an object there gives an empty catalogue and no exception.
  EXPECT_TRUE(WexoMCPTool::parseCatalog(R"({"tools": {}})").empty());
}

TEST_F(StdioServer, housekeeping_answers_and_silences) {
  struct Case {
    const char* line;
    std::optional<std::string> reply;
  };
  // Replies are compared as exact text, with keys in sorted order and the slash in "a/b" left
  // unescaped. A missing id and a null id both mark a notification, which gets no answer even when
  // it is a tools/call. A line holding a "result" is itself a reply and is dropped. An array is a
  // parse error here because no handshake has taken place.
  const Case cases[] = {
      {R"({"jsonrpc":"2.0","id":7,"method":"ping"})", R"({"id":7,"jsonrpc":"2.0","result":{}})"},
      {R"([{"jsonrpc":"2.0","id":7,"method":"ping"}])",
       R"({"error":{"code":-32700,"message":"Parse error"},"id":null,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"2.0","id":7,"method":"pi)", R"({"error":{"code":-32700,"message":"Parse error"},"id":null,"jsonrpc":"2.0"})"},
      {R"({"jsonrpc":"2.0","method":"ping"})", std::nullopt},
      {R"({"jsonrpc":"2.0","id":null,"method":"tools/call","params":{"name":"run_script","arguments":{"code":"x"}}})",
       std::nullopt},
      {R"({"jsonrpc":"2.0","id":3,"result":{}})", std::nullopt},
      {R"({"id":"a/b","method":"resources/list"})", R"({"id":"a/b","jsonrpc":"2.0","result":{"resources":[]}})"},
      {R"({"id":2,"method":"resources/templates/list"})", R"({"id":2,"jsonrpc":"2.0","result":{"resourceTemplates":[]}})"},
      {R"({"id":2,"method":"prompts/list"})", R"({"id":2,"jsonrpc":"2.0","result":{"prompts":[]}})"},
      {R"({"id":2,"method":"Ping/x"})",
       R"({"error":{"code":-32601,"message":"Method not found: Ping/x"},"id":2,"jsonrpc":"2.0"})"},
  };
  for (const Case& c : cases) EXPECT_EQ(server.handleLine(c.line), c.reply) << c.line;
  EXPECT_TRUE(sent.empty()) << "a notification runs nothing";
  const json list = json::parse(*server.handleLine(R"({"id":"t","method":"tools/list"})"));
  EXPECT_EQ(list["id"], "t");
  // Six is the number of catalogue entries kept, the repeated "both" included.
  EXPECT_EQ(list["result"]["tools"].size(), 6u);
}

// `count` arrays inside one another around `inner`.
std::string nested(std::size_t count, const std::string& inner = "") {
  return std::string(count, '[') + inner + std::string(count, ']');
}

// The id is pasted in as JSON text, so a string id has to bring its own quotes. The message is not
// escaped and must hold nothing that needs it. The keys are in the order the server writes them.
std::string error_reply(const char* id, int code, const char* message) {
  return std::string(R"({"error":{"code":)") + std::to_string(code) + R"(,"message":")" + message + R"("},"id":)" + id +
         R"(,"jsonrpc":"2.0"})";
}

TEST_F(StdioServer, every_request_with_an_id_is_answered_and_deep_nesting_is_never_kept) {
  const std::string invalid_null = error_reply("null", -32600, "Invalid Request");
  struct Case {
    std::string line;
    std::optional<std::string> reply;
  };
  // The reader keeps 256 levels, the top object and "params" among them.
  const std::size_t deepest = 254;
  // Two outer levels and 254 arrays make 256 and pass; 255 arrays make 257 and are refused, still
  // under the request's own id. An id that is an object, array or boolean cannot be echoed, so the
  // answer carries null. A message without a method is refused unless it holds a "result" or
  // "error", which makes it a reply. A notification nested too deep stays silent.
  const Case cases[] = {
      {R"({"jsonrpc":"2.0","id":5,"method":7})", error_reply("5", -32600, "Invalid Request")},
      {R"({"id":"x","method":null,"params":{}})", error_reply(R"("x")", -32600, "Invalid Request")},
      {R"({"id":6})", error_reply("6", -32600, "Invalid Request")},
      {R"({"method":1,"params":"bar"})", invalid_null},
      {R"({})", invalid_null},
      {R"({"id":{"a":1},"method":"ping"})", invalid_null},
      {R"({"id":true,"method":"ping"})", invalid_null},
      {R"({"id":[1],"method":7})", invalid_null},
      {R"({"id":3,"result":{}})", std::nullopt},
      {R"({"id":3,"error":{"code":1,"message":"x"}})", std::nullopt},
      // An id nested 80,000 deep in one line of 160 KB.
      {R"({"jsonrpc":"2.0","id":)" + nested(80'000) + R"(,"method":"ping"})", invalid_null},
      {R"({"id":8,"method":"ping","params":{"a":)" + nested(deepest) + "}}", R"({"id":8,"jsonrpc":"2.0","result":{}})"},
      {R"({"id":9,"method":"ping","params":{"a":)" + nested(deepest + 1) + "}}", error_reply("9", -32600, "Invalid Request")},
      {R"({"id":10,"method":"tools/call","params":{"name":"run_script","arguments":{"code":"1","x":)" +
           nested(100'000, R"({"a":1})") + "}}}",
       error_reply("10", -32600, "Invalid Request")},
      {R"({"method":"notifications/x","params":{"a":)" + nested(90'000) + "}}", std::nullopt},
  };
  // Failure messages show the first 120 characters only, as some of these lines are far over 100
  // KB.
  for (const Case& c : cases) EXPECT_EQ(server.handleLine(c.line), c.reply) << c.line.substr(0, 120);
  EXPECT_TRUE(sent.empty()) << "nothing of a refused message runs";
}

TEST_F(StdioServer, batches_are_read_only_under_the_protocol_version_that_has_them) {
  const std::string parse_error = error_reply("null", -32700, "Parse error");
  const std::string ping_batch = R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])";
  // The handshake goes through handleLine and not through initializeResult, because the server has
  // to remember the agreed version for the lines that follow.
  const auto initialize = [&](const char* version) {
    const json reply = json::parse(*server.handleLine(json{{"id", 0}, {"method", "initialize"},
                                                           {"params", {{"protocolVersion", version}}}}
                                                          .dump()));
    EXPECT_EQ(reply["result"]["protocolVersion"], version);
  };
  EXPECT_EQ(server.handleLine(ping_batch), parse_error) << "before any handshake";
  for (const char* version : {"2025-06-18", "2024-11-05"}) {
    initialize(version);
    EXPECT_EQ(server.handleLine(ping_batch), parse_error) << version;
  }
  initialize("2025-03-26");
  struct Case {
    std::string line;
    std::optional<json> reply;
  };
  std::string long_batch = "[";
  // Counting from 0 to 1000 inclusive makes 1001 messages. The table expects one error for the
  // whole batch and not a thousand replies.
  for (int i = 0; i <= 1000; ++i) long_batch += std::string(i ? "," : "") + R"({"id":1,"method":"ping"})";
  long_batch += "]";
  // The first batch has seven messages and five answers, as the notification and the stray reply
  // get none. An empty batch is answered by a single error object, not an array, and a batch with
  // nothing to answer gives no line at all. An initialize inside a batch is refused. A bare 5 is
  // still a parse error, although a 5 inside a batch is an invalid request.
  const Case cases[] = {
      {R"([{"jsonrpc":"2.0","id":1,"method":"ping"},{"jsonrpc":"2.0","method":"notifications/x"},)"
       R"({"id":"b","method":"nope"},5,{"id":2,"method":7},{"id":3,"result":{}},)"
       R"({"id":4,"method":"tools/call","params":{"name":"run_script","arguments":{"code":"6*7"}}}])",
       json::parse(R"([{"jsonrpc":"2.0","id":1,"result":{}},
                       {"jsonrpc":"2.0","id":"b","error":{"code":-32601,"message":"Method not found: nope"}},
                       {"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request"}},
                       {"jsonrpc":"2.0","id":2,"error":{"code":-32600,"message":"Invalid Request"}},
                       {"jsonrpc":"2.0","id":4,"result":{"content":[{"type":"text","text":"OK"}],"isError":false}}])")},
      {"[]", json::parse(R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request"}})")},
      {R"([{"jsonrpc":"2.0","method":"notifications/initialized"},{"id":3,"result":{}}])", std::nullopt},
      {R"([{"id":4,"method":"initialize","params":{"protocolVersion":"2025-06-18"}}])",
       json::parse(R"([{"jsonrpc":"2.0","id":4,"error":{"code":-32600,"message":"Invalid Request"}}])")},
      // One message too deep: the batch's requests are answered, none runs.
      {R"([{"id":1,"method":"tools/call","params":{"name":"run_script","arguments":{"code":"1"}}},)"
       R"({"id":2,"method":"ping","params":{"x":)" + nested(50'000) + "}}]",
       json::parse(R"([{"jsonrpc":"2.0","id":1,"error":{"code":-32600,"message":"Invalid Request"}},
                       {"jsonrpc":"2.0","id":2,"error":{"code":-32600,"message":"Invalid Request"}}])")},
      {long_batch, json::parse(R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request"}})")},
      {"5", json::parse(parse_error)},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> reply = server.handleLine(c.line);
    // Presence is compared first, so that neither optional is read while empty. The replies are
    // then compared as parsed JSON, because the table writes its keys in another order than the
    // server.
    EXPECT_EQ(reply.has_value(), c.reply.has_value()) << c.line.substr(0, 120);
    if (reply && c.reply) {
      EXPECT_EQ(json::parse(*reply), *c.reply) << c.line.substr(0, 120);
    }
  }
  // `sent` gathers over the whole table. The code "1" from the batch with one message nested too
  // deep is absent, so that tool call did not run.
  EXPECT_EQ(sent, (std::vector<std::string>{"6*7"})) << "the batch's one tool call ran once";
  EXPECT_EQ(server.handleLine(R"([{"id":1,"method":"ping"}])"), R"([{"id":1,"jsonrpc":"2.0","result":{}}])")
      << "an initialize inside a batch changed nothing";
  // A second handshake replaces the first, and batches are off again.
  initialize("2025-06-18");
  EXPECT_EQ(server.handleLine(ping_batch), parse_error);
}

// `count` members "k0": 0, "k1": 0, … of an object, without its braces.
std::string members(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":0";
  return text;
}

TEST_F(StdioServer, a_message_past_the_key_or_value_limit_is_refused_before_any_tree_is_built) {
  // Builds the expected refusal for an id given as JSON text. The temporary string behind c_str()
  // lives until error_reply has copied it.
  const auto refused = [](const char* id, const std::string& limit) {
    return error_reply(id, -32600,
                       ("Invalid Request: the message holds more than " + limit + ", the most one message may hold.")
                           .c_str());
  };
  const std::string keys = std::to_string(kMCPMaxJsonKeys) + " object keys";
  const std::string values = std::to_string(kMCPMaxJsonValues) + " values";
  // The top object's "id", "method" and "params" count among the keys.
  const std::string most = members(kMCPMaxJsonKeys - 3);
  // This reaches the limit by itself, so the keys around it always push the message over.
  const std::string past = members(kMCPMaxJsonKeys);
  std::string zeros = "0";
  // One "0" and then kMCPMaxJsonValues more give one value past the limit before the outer values
  // are counted.
  for (std::size_t i = 0; i < kMCPMaxJsonValues; ++i) zeros += ",0";
  struct Case {
    std::string line;
    std::optional<std::string> reply;
  };
  // When a limit is passed, the reader must still go on to the end of the line. That is how it
  // finds an id written last, learns that a message is a notification and owes no answer, and sees
  // that the cut-off line is a parse error and not a refusal. An oversized id, or a batch, is
  // answered with a null id.
  const Case cases[] = {
      {R"({"id":20,"method":"ping","params":{)" + most + "}}", R"({"id":20,"jsonrpc":"2.0","result":{}})"},
      {R"({"id":21,"method":"ping","params":{)" + past + "}}", refused("21", keys)},
      // An SDK client writes the id last.
      {R"({"method":"tools/call","params":{"name":"run_script","arguments":{"code":"1",)" + past +
           R"(}},"jsonrpc":"2.0","id":"late"})",
       refused(R"("late")", keys)},
      {R"({"id":22,"method":"ping","params":{"a":[)" + zeros + "]}}", refused("22", values)},
      {R"({"id":{)" + past + R"(},"method":"ping"})", refused("null", keys)},
      {R"([{"id":23,"method":"ping","params":{)" + past + "}}]", refused("null", keys)},
      {R"({"method":"notifications/x","params":{)" + past + "}}", std::nullopt},
      {R"({"id":null,"method":"ping","params":{)" + past + "}}", std::nullopt},
      {R"({"id":24,"method":"ping","params":{)" + past, error_reply("null", -32700, "Parse error")},
  };
  for (const Case& c : cases) EXPECT_EQ(server.handleLine(c.line), c.reply) << c.line.substr(0, 120);
  EXPECT_TRUE(sent.empty()) << "nothing of a refused message runs";
}

TEST_F(StdioServer, a_line_of_two_million_keys_costs_less_than_its_own_size) {
  // The line is about 25 million bytes, more than the 16777216 that the line reader's reply names
  // as the most. It can be tried here because handleLine is called without that reader.
  const std::string line = R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{)" + members(2'000'000) + "}}";
  // The peak is reset once the line exists, so the growth measured belongs to handleLine and not
  // to building the input.
  korvi::testing::reset_peak_rss();
  const long before = korvi::testing::peak_rss_kb();
  const std::optional<std::string> reply = server.handleLine(line);
  const long grown = korvi::testing::peak_rss_kb() - before;
  ASSERT_TRUE(reply);
  EXPECT_EQ(json::parse(*reply)["error"]["code"], -32600);
  // If no peak could be read, both readings might be equal and the comparison below would pass
  // without testing anything.
  ASSERT_GT(before, 0) << "peak memory cannot be read here";
  // The peak is in kilobytes and the line size in bytes, hence the factor of 1024.
  EXPECT_LT(grown * 1024, long(line.size())) << "a tree of the line was built: " << grown / 1024 << " MB for a line of "
                                             << line.size() / (1 << 20) << " MB";
}

// A reply is passed on as its text: telling whether it failed builds no
// tree of it.
TEST_F(StdioServer, a_reply_of_two_million_keys_is_judged_without_a_tree) {
  // The deciding "ok" comes last, so the whole text has to be scanned before the answer is known.
  std::string big = "{" + members(2'000'000) + R"(,"ok":false})";
  // The size is taken now because the string is moved away below.
  const std::size_t size = big.size();
  korvi::testing::reset_peak_rss();
  const long before = korvi::testing::peak_rss_kb();
  // The reply is moved in and handed back, so that a second copy of it does not count towards the
  // peak.
  auto [text, failed] = WexoMCPStdioServer::normalizeToolReply(std::move(big));
  const long grown = korvi::testing::peak_rss_kb() - before;
  EXPECT_TRUE(failed);
  EXPECT_EQ(text.size(), size);
  ASSERT_GT(before, 0) << "peak memory cannot be read here";
  EXPECT_LT(grown * 1024, long(size)) << "a tree of the reply was built: " << grown / 1024 << " MB for a reply of "
                                      << size / (1 << 20) << " MB";
}

TEST(MCPClientGone, only_a_reply_side_nobody_reads_counts_as_the_client_gone) {
  struct Case {
    const char* what;
    bool pipe;        // a pipe, else a socket pair
    bool close_peer;  // the reading end closed
    bool gone;
  } cases[] = {
      {"a pipe still read", true, false, false},
      {"a pipe whose reader ended", true, true, true},
      {"a socket still read", false, false, false},
      {"a socket whose peer ended", false, true, true},
  };
  for (const Case& c : cases) {
    int fds[2];
    // Both calls fill fds the same way. For the pipe, fds[0] is the reading end and fds[1] the
    // writing end; the two socket ends are alike.
    ASSERT_EQ(c.pipe ? ::pipe(fds) : ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    // fds[1] is the side replies are written to.
    if (c.close_peer) ::close(fds[0]);
    EXPECT_EQ(WexoMCPStdioServer::clientGone(fds[1]), c.gone) << c.what;
    // When the peer was closed above, its descriptor number is no longer ours and must not be
    // closed a second time.
    if (!c.close_peer) ::close(fds[0]);
    ::close(fds[1]);
  }
  const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  EXPECT_FALSE(WexoMCPStdioServer::clientGone(null_fd)) << "replies to a file or /dev/null are never given up";
  ::close(null_fd);
}

TEST_F(StdioServer, initialize_answers_a_supported_version_or_the_newest) {
  // A version that is unknown, not a string or missing does not fail the handshake; the newest
  // one, 2025-06-18, is offered instead.
  const std::pair<json, std::string> cases[] = {
      {{{"protocolVersion", "2025-03-26"}}, "2025-03-26"}, {{{"protocolVersion", "2024-11-05"}}, "2024-11-05"},
      {{{"protocolVersion", "2025-06-18"}}, "2025-06-18"}, {{{"protocolVersion", "2099-01-01"}}, "2025-06-18"},
      {{{"protocolVersion", 5}}, "2025-06-18"},            {json::object(), "2025-06-18"},
  };
  for (const auto& [params, version] : cases) {
    const json result = WexoMCPStdioServer::initializeResult(params);
    EXPECT_EQ(result["protocolVersion"], version) << params.dump();
    EXPECT_EQ(result["capabilities"], (json{{"tools", {{"listChanged", false}}}}));
    EXPECT_EQ(result["serverInfo"]["name"], "brenlowpro");
    EXPECT_EQ(result["serverInfo"]["title"], "Korvi");
    // The instructions have to mention the guide tool by name.
    EXPECT_NE(result["instructions"].get<std::string>().find("svg_guide"), std::string::npos);
  }
}

TEST_F(StdioServer, guides_answer_without_the_application_even_when_control_is_off) {
  control = false;
  // With no topic, or one the guide lacks, the text is that of "guide_default". "bare_guide" has
  // no default, so an unknown topic gives an empty text, which is still not an error.
  const std::pair<json, std::string> cases[] = {
      {{{"name", "svg_guide"}}, "start here"},
      {{{"name", "svg_guide"}, {"arguments", {{"topic", "raster"}}}}, "bq tools"},
      {{{"name", "svg_guide"}, {"arguments", {{"topic", "nope"}}}}, "start here"},
      {{{"name", "bare_guide"}, {"arguments", {{"topic", "nope"}}}}, ""},
  };
  for (const auto& [params, text] : cases) {
    const json result = call(params);
    EXPECT_EQ(text_of(result), text) << params.dump();
    EXPECT_EQ(result["isError"], false);
  }
  EXPECT_TRUE(sent.empty());
}

TEST_F(StdioServer, failures_come_in_the_order_name_control_code) {
  struct Case {
    json params;
    bool control;
    std::string error;
  };
  // The rows pair up failures to show which check wins: an unknown name comes before control being
  // off, and control being off comes before the empty code. A code that is not a string counts as
  // missing.
  const Case cases[] = {
      {json::object(), true, "unknown tool: "},
      {{{"name", "nope"}}, false, "unknown tool: nope"},
      {{{"name", "run_script"}, {"arguments", {{"code", ""}}}}, false,
       "external control is disabled in Korvi \u25b8 Settings \u25b8 MCP Server."},
      {{{"name", "run_script"}, {"arguments", {{"code", ""}}}}, true, "code is required"},
      {{{"name", "run_script"}, {"arguments", {{"code", 5}}}}, true, "code is required"},
  };
  for (const Case& c : cases) {
    control = c.control;
    const json result = call(c.params);
    // The refusal arrives as an ordinary tool result whose text is a JSON object, not as a
    // JSON-RPC error.
    EXPECT_EQ(json::parse(text_of(result)), (json{{"ok", false}, {"error", c.error}})) << c.params.dump();
    EXPECT_EQ(result["isError"], true);
  }
  EXPECT_TRUE(sent.empty()) << "no request leaves for a refused call";
}

TEST_F(StdioServer, replies_become_results) {
  struct Case {
    const char* tool;
    std::string reply;
    std::string text;
    bool isError;
  };
  // For a script tool, text that is not a JSON object is wrapped as {"value": ...}, and an
  // "ERROR:" reply is trimmed and wrapped as {"error": ...}. An object passes unchanged and fails
  // only if its "ok" is literally false; "no", null and [false] do not count. An object followed
  // by stray text is not JSON as a whole, so it becomes a value. "run_script" keeps its text as it
  // is, and the prefix just sets isError.
  const Case cases[] = {
      {"both", "OK", R"({"value":"OK"})", false},
      {"both", "ERROR:  bad thing \n", R"({"error":"bad thing"})", true},
      {"both", R"({"ok":false,"error":"x"})", R"({"ok":false,"error":"x"})", true},
      {"both", R"({"ok":"no"})", R"({"ok":"no"})", false},
      // Only the top object's own "ok" tells, the last one when it comes twice.
      {"both", R"({"ok":true, "ok":false})", R"({"ok":true, "ok":false})", true},
      {"both", R"({"ok":false, "ok":null})", R"({"ok":false, "ok":null})", false},
      {"both", R"({"a":{"ok":false},"b":[{"ok":false}],"ok":[false]})", R"({"a":{"ok":false},"b":[{"ok":false}],"ok":[false]})", false},
      {"both", R"({"ok":false} x)", R"({"value":"{\"ok\":false} x"})", false},
      {"both", "[1]", R"({"value":"[1]"})", false},
      {"run_script", "ERROR: boom", "ERROR: boom", true},
      {"run_script", "42", "42", false},
  };
  for (const Case& c : cases) {
    reply = c.reply;
    // The "code" argument is there for run_script, which is refused without it.
    const json result = call({{"name", c.tool}, {"arguments", {{"code", "1"}}}});
    EXPECT_EQ(text_of(result), c.text) << c.reply;
    EXPECT_EQ(result["isError"], c.isError) << c.reply;
  }
  // This is set after the loop because the recorder prefers `failure` to `reply` from then on. The
  // 90 comes back in the message as the seconds waited.
  failure = WexoMCPBridgeError{WexoMCPBridgeError::Case::timedOut, 90, {}};
  EXPECT_EQ(json::parse(text_of(call({{"name", "both"}})))["error"], "the editor did not answer within 90s.");
}

// A tool call's line is written around its result text, byte for byte the
// line of the reply's tree, whatever the text and the id hold.
TEST_F(StdioServer, a_tool_calls_line_is_the_line_of_its_tree) {
  // Two hundred members with escaped quotes make a long text in which escaping is needed again and
  // again.
  std::string long_reply = "{";
  for (int i = 0; i < 200; ++i) long_reply += "\"key " + std::to_string(i) + "\":\"a \\\"quoted\\\" value\",";
  long_reply += "\"ok\":true}";
  // The texts cover quotes and backslashes, control characters, an empty text, characters of
  // several bytes, and byte runs that are not valid UTF-8: stray bytes, an overlong form, a
  // surrogate, a code point past the last one and a cut sequence.
  const std::string replies[] = {
      "42", "", R"({"ok":false,"error":"a \"quote\" and a \\ backslash"})", "tab\tnew\nline\x01\x1f del\x7f",
      "caf\u00e9 \U0001F3A8 \"\u00d7\"", "broken \xC3\x28 \xFF", "overlong \xC0\xAF", "surrogate \xED\xA0\x80",
      "past the last \xF4\x90\x80\x80", "cut \xE2\x96", "\\\\\"\"", long_reply,
  };
  const json ids[] = {1, -7, 2.5, "req-1", "quote \" caf\u00e9", std::string("bad \xFF id")};
  for (const std::string& text : replies) {
    for (const json& id : ids) {
      reply = text;
      const json request = {{"jsonrpc", "2.0"}, {"id", id}, {"method", "tools/call"},
                            {"params", {{"name", "run_script"}, {"arguments", {{"code", "1"}}}}}};
      // One id holds a byte that is not UTF-8, on which a plain dump() would throw. The replace
      // handler writes U+FFFD in its place.
      const std::optional<std::string> line = server.handleLine(request.dump(-1, ' ', false, json::error_handler_t::replace));
      // The expected line must use the id as the server reads it, after that replacement, and not
      // the one in the list.
      const json read_id = json::parse(request.dump(-1, ' ', false, json::error_handler_t::replace))["id"];
      // isError is expected false for all twelve texts, even the one with "ok":false, because
      // run_script's replies are not searched for "ok".
      EXPECT_EQ(line, WexoMCPStdioServer::resultLine(read_id, WexoMCPStdioServer::toolResult(text, false)))
          << text.substr(0, 60) << " / " << read_id.dump();
    }
  }
}

// The reply line is written once around the result text: no tree of the
// reply is built and dumped, and the line does not grow piece by piece.
TEST_F(StdioServer, a_tool_calls_line_builds_no_tree_of_its_reply) {
  if (!mcp_testing::allocation_counter()) GTEST_SKIP() << "allocations are counted under AddressSanitizer only";
  // The text is too long for a string's inline buffer, so copies of it, or a line growing bit by
  // bit, would show in the count.
  reply = std::string(4096, 'x');
  const std::string request = R"({"jsonrpc":"2.0","id":9,"method":"tools/call","params":{"name":"run_script","arguments":{"code":"1"}}})";
  const std::size_t made = mcp_testing::allocations_of([&] { EXPECT_TRUE(server.handleLine(request)); });
  // Reading the request takes about 50; the reply's tree and its dump,
  // grown piece by piece, came to about 45 more.
  EXPECT_LE(made, 65u);
}

TEST_F(StdioServer, raster_bodies_send_the_marker_and_script_bodies_the_wrapper) {
  call({{"name", "bq_undo"}, {"arguments", {{"times", 2}}}});
  call({{"name", "both"}, {"arguments", {{"v", "h\u00e9 \U0001F600"}}}});
  ASSERT_EQ(sent.size(), 2u);
  // A raster tool is sent as one marker line with its name and arguments as JSON. The extra spaces
  // of the catalogue's body do not reach it.
  EXPECT_EQ(sent[0], R"(//!BQ1 {"args":{"times":2},"tool":"bq_undo"})");
  // The first tool of a name is the one called; its body sits unescaped in
  // the wrapper with the arguments as base64 of their JSON.
  EXPECT_NE(sent[1].find("\nR = {v: A.v};\n"), std::string::npos) << sent[1];
  const std::string encoded = platform::base64_encode(R"({"v":"h)" "\u00e9 \U0001F600" R"("})");
  EXPECT_NE(sent[1].find("'" + encoded + "'"), std::string::npos) << sent[1];
  // Empty arguments are still written as {}.
  EXPECT_EQ(WexoMCPStdioServer::rasterRequestText("bq_x", json::object()), R"(//!BQ1 {"args":{},"tool":"bq_x"})");
}

TEST(MCPLineReader, lines_split_and_an_overlong_line_is_skipped_unread) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // The bytes are written from a second thread while the reader runs, and closing the descriptor
  // at the end is what lets the reader see the end of input.
  std::thread writer([fd = fds[1]] {
    const std::string big(300, 'x');
    const std::string bytes = "one\n" + big + "\ntwo\n" + big + big + "\nlast";
    std::size_t done = 0;
    while (done < bytes.size()) {
      // Seven bytes at a time put line breaks at varying places in the pieces, so the reader has
      // to join lines across reads.
      const ssize_t n = ::write(fd, bytes.data() + done, std::min<std::size_t>(7, bytes.size() - done));
      if (n <= 0) break;
      done += std::size_t(n);
    }
    ::close(fd);
  });
  // With a limit of 100 bytes, the lines of 300 and 600 are too long and the short ones pass.
  WexoMCPLineReader reader(fds[0], 100);
  std::vector<std::string> seen;
  std::string line;
  for (WexoMCPLineReader::Status status; (status = reader.next(&line)) != WexoMCPLineReader::Status::end;) {
    seen.push_back(status == WexoMCPLineReader::Status::overlong ? std::string("<overlong>") : line);
  }
  // The loop ends once the writer has closed its side. Joining before the read end is closed means
  // that no write can meet a pipe without a reader.
  writer.join();
  ::close(fds[0]);
  // The 600-byte line gives one mark and not several, reading resumes at the line after it, and
  // "last" arrives although no newline follows it.
  EXPECT_EQ(seen, (std::vector<std::string>{"one", "<overlong>", "two", "<overlong>", "last"}));
  // The id is null because a skipped line is not parsed, so there is no id to answer to.
  EXPECT_EQ(json::parse(WexoMCPStdioServer::overlongLineReply()),
            json::parse(R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":)"
                        R"("Parse error: the line is longer than 16777216 bytes, the most one message may have."}})"));
}

}  // namespace
}  // namespace brenlow
