// The agent loops of the AI console against loopback fakes that answer each
// provider from a script: the wire forms, the turn limit, Stop between
// turns and during a tool, the chat endpoint's fallbacks, truncated answers
// and the final message.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/ai/WexoAIConsoleVM.h"
#include "Brenlow/models/ai/WexoAIPrefs.h"
#include "Brenlow/models/ai/WexoAITool.h"
#include "Brenlow/models/ai/ai_prompt_fragments.h"
#include "packages/utilities/app-support/secret_store.h"
#include "packages/utilities/tests/log_capture.h"
#include "platform/base64.h"
#include "platform/http_session.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/loopback_http_server.h"
#include "testing/temp_dir.h"

namespace {

using namespace brenlow::ai;
using json = nlohmann::json;
using Provider = WexoAIPrefs::Provider;
using Role = WexoAIConsoleLine::Role;
using Server = korvi::testing::LoopbackHttpServer;

// The window's engine: a document text, and tool scripts answered by the
// test (the arguments decoded from the wrapped script).
class ToolEngine final : public WexoAIConsoleEngine {
 public:
  // Tests swap this text between sends; the loop reads it when it composes the first user message.
  std::optional<std::string> document_svg() override { return svg; }
  void import_svg(std::string_view markup) override { imported.emplace_back(markup); }
  void set_svg_string(std::string_view) override {}
  // Records the call instead of running any JavaScript, then returns `answer` as a successful run.
  // The label and the decoded arguments are what the tests later compare, so an entry is added for
  // each script that really reaches the engine.
  WexoAIToolScriptRun run_tool_script(const std::string& script, double, const std::string& label) override {
    labels.push_back(label);
    // The marker is eight characters long, so at + 8 is the first base64 character, and the next
    // single quote, which base64 cannot contain, ends the text.
    const std::size_t at = script.find("__b64d('");
    const std::size_t end = script.find("'", at + 8);
    // With exceptions off, arguments that do not parse become a discarded json value and do not
    // throw into the loop.
    arguments.push_back(json::parse(platform::base64_decode(script.substr(at + 8, end - at - 8)), nullptr, false));
    // Runs after the call is recorded and before its answer exists, so a test can press Stop while
    // a tool is in progress.
    if (during) during();
    WexoAIToolScriptRun run;
    run.ok = true;
    run.value = answer;
    return run;
  }
  std::string svg = "<svg width=\"10\" height=\"10\"/>";
  // A JSON object is the usual case; the Gemini test replaces it with plain text to see how that
  // is wrapped.
  std::string answer = R"({"ok":true,"id":"p1","engine":"native"})";
  std::function<void()> during;
  std::vector<std::string> labels, imported;
  std::vector<json> arguments;
};

// A provider fake: GETs (model lists) fail so the chosen model is used; each
// POST is answered by the next entry of the script, the last one repeating.
struct ScriptedProvider {
  // The handler captures this and reads script, mutex and posts. Members are built in declaration
  // order, so server, declared last, starts once the others exist and is destroyed before them.
  // Moving it up would let a request meet members that are not there.
  explicit ScriptedProvider(std::vector<Server::Answer> answers)
      : script(std::move(answers)), server([this](const Server::Request& r) {
          // Answered before the counter is touched, so a model list request does not use up an
          // entry of the script.
          if (r.method != "POST") return Server::Answer(404, "{}");
          // The test body may read posts while an answer is being made, so both sides take this
          // lock.
          std::lock_guard<std::mutex> lock(mutex);
          const std::size_t n = posts++;
          // With a script of four answers, the fifth POST has n = 4 and gets index 3 again. The
          // script must hold at least one answer, since size() - 1 wraps around on an empty one.
          return script[std::min(n, script.size() - 1)];
        }) {}
  // Filters the server's own record, in arrival order, so failed model list GETs do not shift the
  // indexes the tests use.
  std::vector<Server::Request> post_requests() const {
    std::vector<Server::Request> out;
    for (const Server::Request& r : server.requests())
      if (r.method == "POST") out.push_back(r);
    return out;
  }
  // Parsing throws on a body that is not JSON, which fails the test at once.
  std::vector<json> bodies() const {
    std::vector<json> out;
    for (const Server::Request& r : post_requests()) out.push_back(json::parse(r.body));
    return out;
  }
  std::vector<Server::Answer> script;
  std::mutex mutex;
  std::size_t posts = 0;
  Server server;
};

Server::Answer ok(const json& body) { return Server::Answer(200, body.dump()); }

// Builds a reply that asks for tools. The text block goes first and is left out when empty, so a
// caller that passes no text gets a reply without an assistant line.
json anthropic_tools(std::vector<json> calls, const std::string& text = "") {
  json content = json::array();
  if (!text.empty()) content.push_back({{"type", "text"}, {"text", text}});
  for (json& c : calls) content.push_back(std::move(c));
  return {{"content", content}, {"stop_reason", "tool_use"}};
}
json tool_use(const std::string& id, const std::string& name, json input) {
  return {{"type", "tool_use"}, {"id", id}, {"name", name}, {"input", std::move(input)}};
}
// nlohmann reads a brace list of string-keyed pairs as an object and other lists as an array; the
// extra pair of braces here makes content an array holding one block. The other reply builders
// rely on the same rule.
json anthropic_text(const std::string& text) {
  return {{"content", {{{"type", "text"}, {"text", text}}}}, {"stop_reason", "end_turn"}};
}
// The arguments travel as a JSON string inside the JSON, hence dump(). The call id is fixed at c1,
// so the tool results of each turn refer to c1.
json chat_tools(const std::string& name, const json& args) {
  return {{"choices",
           {{{"message",
              {{"role", "assistant"},
               {"content", nullptr},
               {"tool_calls",
                {{{"id", "c1"}, {"type", "function"}, {"function", {{"name", name}, {"arguments", args.dump()}}}}}}}}}}}};
}
json chat_text(const std::string& text) {
  return {{"choices", {{{"message", {{"role", "assistant"}, {"content", text}}}}}}};
}
// The call id is the response id with a k in front: r1 gives kr1. Keeping them different lets a
// test tell which of the two came back in which field.
json responses_call(const std::string& id, const std::string& name, const json& args) {
  return {{"id", id},
          {"output", {{{"type", "function_call"}, {"call_id", "k" + id}, {"name", name}, {"arguments", args.dump()}}}}};
}
// Unlike the chat form, args is a nested object and not a string, and the call carries no id; its
// result is matched by function name.
json gemini_call(const std::string& name, const json& args) {
  return {{"candidates", {{{"content", {{"role", "model"}, {"parts", {{{"functionCall", {{"name", name}, {"args", args}}}}}}}}}}}};
}
json gemini_text(const std::string& text) {
  return {{"candidates", {{{"content", {{"parts", {{{"text", text}}}}}}}}}};
}

class AIAgentLoop : public ::testing::Test {
 protected:
  // Clears state that outlives a single test, then installs the stores before any key or model
  // choice is written, so the keys go into the memory store. The console model is made last, when
  // the preferences are complete.
  void SetUp() override {
    platform::mark_main_thread();
    // Points the data directory at this test's temporary folder.
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    platform::UserDefaults& d = platform::UserDefaults::shared();
    // The shared defaults survive from test to test; a base URL or provider left by an earlier one
    // would otherwise carry over.
    for (const std::string& k : d.keys_with_prefix("WexoAI")) d.remove(k);
    secrets = std::make_shared<utilities::MemorySecretStore>();
    WexoAIPrefs::useStores({&d, secrets, &platform::HttpSession::shared(), 0.001});
    // Both sets are static and remember models by name. Since the tests share the name model-x, an
    // entry left behind would change the first request of the next test.
    WexoAIConsoleVM::openai_reasoning_off_models().clear();
    WexoAIConsoleVM::openai_responses_models().clear();
    for (Provider p : {Provider::claude, Provider::openai, Provider::gemini}) {
      WexoAIPrefs::storeKey(p, "sk-test-123");
      // The Gemini name holds a space and a slash on purpose, so the test of its address can see
      // both escaped.
      WexoAIPrefs::setModelChoice(p, p == Provider::gemini ? "gemini 2/x" : "model-x");
    }
    vm = WexoAIConsoleVM::make([] { return std::optional<std::filesystem::path>(); });
    platform::run_main_queue_for(std::chrono::milliseconds(20));
  }
  void TearDown() override {
    // Work still queued runs while the test's stores are in place; only then are they taken away.
    platform::run_main_queue_for(std::chrono::milliseconds(20));
    WexoAIPrefs::useStores({});
  }

  // Sends `text` with `provider` chosen against the fake; waits for the end.
  void send(Provider provider, const ScriptedProvider& fake, const std::string& text = "draw a star") {
    // All three providers point at the fake, so a request made for the wrong one still lands there
    // and shows up in the counts.
    platform::UserDefaults& d = platform::UserDefaults::shared();
    for (const char* raw : {"claude", "openai", "gemini"}) d.set(std::string("WexoAIBaseURL.") + raw, fake.server.base_url());
    WexoAIPrefs::setProvider(provider);
    // Lets work queued by the provider change finish before the lines are counted, so it is not
    // mistaken for part of the run.
    platform::run_main_queue_for(std::chrono::milliseconds(10));
    // Index of the first line this send adds; new_lines() starts one after it.
    first_line = vm->lines().size();
    vm->prompt.set(text);
    WexoAIConsoleWindow window{engine, nullptr};
    vm->send(&window);
    // The loop needs the main queue to advance, so the wait pumps it. A failed ASSERT here leaves
    // only this helper, and the calling test goes on.
    ASSERT_TRUE(platform::run_main_queue_until([&] { return !vm->busy(); }, std::chrono::seconds(30)));
    // However a run ends, by answer, error, limit or Stop, it must leave these three cleared, or
    // the next send would start in a stopped or busy state.
    EXPECT_FALSE(vm->agent_running());
    EXPECT_FALSE(vm->stop_requested());
    EXPECT_FALSE(vm->busy_status());
  }
  // Leaves out the first line added by the send, so index 0 is the first thing the loop itself
  // reported. Empty if nothing followed.
  std::vector<std::pair<Role, std::string>> new_lines() const {
    std::vector<std::pair<Role, std::string>> out;
    for (std::size_t i = first_line + 1; i < vm->lines().size(); ++i)
      out.emplace_back(vm->lines()[i].role, vm->lines()[i].text);
    return out;
  }

  korvi::testing::TempDir home;
  std::shared_ptr<utilities::MemorySecretStore> secrets;
  std::shared_ptr<WexoAIConsoleVM> vm;
  std::shared_ptr<ToolEngine> engine = std::make_shared<ToolEngine>();
  std::size_t first_line = 0;
};

// One reply mixes a known tool, an unknown one and a block that is neither text nor a call, which
// shows that each is handled without disturbing the others.
TEST_F(AIAgentLoop, anthropic_runs_the_tools_of_a_reply_and_sends_their_results_back) {
  ScriptedProvider fake({ok(anthropic_tools({tool_use("t1", "svg_create_path", {{"d", "M0 0 L5 5"}, {"fill", "\U0001F3A8 caf\u00e9"}}),
                                             tool_use("t2", "svg_fly", json::object()),
                                             {{"type", "thinking"}, {"thinking", "hm"}}},
                                            "Drawing now.")),
                         ok(anthropic_text("Done: a star.\n"))});
  korvi::testing::LogCapture log;
  // The reply length is logged at debug level, so it is captured only with the threshold lowered.
  platform::set_min_log_level(platform::LogLevel::Debug);
  send(Provider::claude, fake);
  // Each reply's length is logged before the loop goes on with it.
  for (std::size_t turn = 0; turn < 2; ++turn) {
    const std::string body = json::parse(fake.script[turn].body).dump();
    std::size_t chars = 0;
    for (unsigned char c : body) chars += (c & 0xC0) != 0x80;
    EXPECT_TRUE(log.contains("DEBUG AI \u25c2 turn " + std::to_string(turn + 1) + " reply (" + std::to_string(chars) +
                             " chars)"))
        << turn;
  }
  const auto lines = new_lines();
  // In order: the text, the first call and its result, the unknown call and its error, then the
  // final answer.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], std::make_pair(Role::assistant, std::string("Drawing now.")));
  EXPECT_EQ(lines[1].second, "\u2699 svg_create_path {d:\"M0 0 L5 5\", fill:\"\U0001F3A8 caf\u00e9\"}");
  EXPECT_EQ(lines[2].second, "  \u2192 " + engine->answer);
  EXPECT_EQ(lines[3].second, "\u2699 svg_fly {}");
  EXPECT_EQ(lines[4].second, "  \u2717 " + WexoAITool::errorJSON("unknown tool: svg_fly"));
  // The reply ended in a newline, which is trimmed before it is shown.
  EXPECT_EQ(lines[5], std::make_pair(Role::assistant, std::string("Done: a star.")));
  // One script for two calls: the unknown name is turned into an error without reaching the
  // engine.
  ASSERT_EQ(engine->arguments.size(), 1u);
  EXPECT_EQ(engine->arguments[0]["fill"], "\U0001F3A8 caf\u00e9") << "emoji arguments arrive unchanged";
  EXPECT_EQ(engine->labels, std::vector<std::string>{"AI: svg_create_path"});

  const std::vector<Server::Request> posts = fake.post_requests();
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[0].path, "/v1/messages");
  EXPECT_EQ(posts[0].headers.at("x-api-key"), "sk-test-123");
  EXPECT_EQ(posts[0].headers.at("anthropic-version"), "2023-06-01");
  const json first = json::parse(posts[0].body), second = json::parse(posts[1].body);
  EXPECT_EQ(first["model"], "model-x");
  EXPECT_EQ(first["max_tokens"], 32000);
  EXPECT_EQ(first["tools"], WexoAITool::anthropicTools());
  EXPECT_EQ(first["system"], aiSystemPrompt());
  EXPECT_TRUE(first["messages"][0]["content"].is_string());
  EXPECT_NE(first["messages"][0]["content"].get<std::string>().find("Current SVG document:\n<svg width"), std::string::npos);
  // The user's request, the model's turn and a single message carrying both tool results.
  ASSERT_EQ(second["messages"].size(), 3u);
  // Comparing the whole content array catches a loop that keeps only the text and tool_use blocks
  // and drops the thinking one.
  EXPECT_EQ(second["messages"][1]["content"], json::parse(fake.script[0].body)["content"])
      << "the model's turn goes back unchanged, its other blocks too";
  // Results stand in the order of the calls and are paired with them by id. The failed one is
  // still answered, with is_error true, so that no call is left without a result.
  EXPECT_EQ(second["messages"][2]["content"],
            json({{{"type", "tool_result"}, {"tool_use_id", "t1"}, {"content", engine->answer}, {"is_error", false}},
                  {{"type", "tool_result"},
                   {"tool_use_id", "t2"},
                   {"content", WexoAITool::errorJSON("unknown tool: svg_fly")},
                   {"is_error", true}}}));
  // The key may appear in the request header but not in any console line, including those from
  // before this send.
  for (const WexoAIConsoleLine& line : vm->lines()) EXPECT_EQ(line.text.find("sk-test-123"), std::string::npos);
}

// Each fake has a single answer that asks for a tool and repeats without end, so nothing but the
// turn limit can finish the run.
TEST_F(AIAgentLoop, every_provider_stops_after_twelve_tool_turns) {
  struct Case {
    Provider provider;
    json reply;
  };
  const std::vector<Case> cases = {
      {Provider::claude, anthropic_tools({tool_use("t", "svg_list_elements", json::object())})},
      {Provider::openai, chat_tools("svg_list_elements", json::object())},
      {Provider::gemini, gemini_call("svg_list_elements", json::object())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WexoAIPrefs::rawValue(c.provider));
    // The engine is shared by the cases, so its record starts again for each; the fake is new each
    // time and counts from zero.
    engine->labels.clear();
    ScriptedProvider fake({ok(c.reply)});
    send(c.provider, fake);
    // Twelve requests and twelve tool runs: the last batch is carried out, but its results are not
    // sent in a thirteenth request.
    EXPECT_EQ(fake.post_requests().size(), 12u);
    EXPECT_EQ(engine->labels.size(), 12u) << "the twelfth batch still runs";
    ASSERT_FALSE(new_lines().empty());
    EXPECT_EQ(new_lines().back(),
              std::make_pair(Role::info, std::string("Stopped after 12 tool turns \u2014 ask again to continue.")));
  }
}

// Stop arrives while the first of two tools runs. That tool finishes, the second does not start,
// and the scripted second answer is not requested.
TEST_F(AIAgentLoop, stop_is_seen_before_the_next_tool_and_before_the_next_request) {
  ScriptedProvider fake({ok(anthropic_tools({tool_use("t1", "svg_create_path", {{"d", "M0 0"}}),
                                             tool_use("t2", "svg_create_path", {{"d", "M1 1"}})})),
                         ok(anthropic_text("never asked"))});
  // The status text is set as well, so the checks at the end of send() show that the loop clears
  // it along with the flag.
  engine->during = [&] {
    vm->stop_requested.set(true);
    vm->busy_status.set("stopping\u2026");
  };
  send(Provider::claude, fake);
  EXPECT_EQ(engine->labels.size(), 1u) << "the second call is answered without running";
  EXPECT_EQ(fake.post_requests().size(), 1u);
  const auto lines = new_lines();
  // First call, its result, second call, then the stop notice: the skipped call is announced but
  // gets no result line.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2].second, "\u2699 svg_create_path {d:\"M1 1\"}");
  EXPECT_EQ(lines[3], std::make_pair(Role::info, std::string("Stopped by the user.")));
}

// Sends by hand because the fixture's send() returns only when the run is over, and here Stop must
// fall between the request and the end of its answer.
TEST_F(AIAgentLoop, an_answer_that_lands_after_stop_is_shown_and_nothing_is_applied) {
  const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"3\" height=\"3\"/></svg>";
  Server::Answer slow = ok(anthropic_text(svg));
  // The slow body leaves time to set Stop after the request has arrived and before the answer is
  // complete.
  slow.byte_delay = std::chrono::milliseconds(8);
  ScriptedProvider fake({slow});
  platform::UserDefaults::shared().set("WexoAIBaseURL.claude", fake.server.base_url());
  WexoAIPrefs::setProvider(Provider::claude);
  first_line = vm->lines().size();
  vm->prompt.set("x");
  WexoAIConsoleWindow window{engine, nullptr};
  vm->send(&window);
  // Waits until the fake has counted the POST. Stopping any sooner could end the run before a
  // request was made, and no answer would land.
  ASSERT_TRUE(platform::run_main_queue_until(
      [&] {
        std::lock_guard<std::mutex> lock(fake.mutex);
        return fake.posts > 0;
      },
      std::chrono::seconds(10)));
  vm->stop_requested.set(true);
  ASSERT_TRUE(platform::run_main_queue_until([&] { return !vm->busy(); }, std::chrono::seconds(30)));
  // The same markup is imported when a run is not stopped, as the final answer test shows, so an
  // empty list here is due to Stop.
  EXPECT_TRUE(engine->imported.empty());
  EXPECT_EQ(new_lines().back(), std::make_pair(Role::assistant, svg));
}

// The cases go from the most structured answer to the emptiest; each gives the expected imports
// and the last console line.
TEST_F(AIAgentLoop, final_answers_apply_a_json_action_or_an_svg_element_or_show_the_text) {
  struct Case {
    const char* name;
    json reply;
    // Substrings, one for each expected import in order; an empty list means nothing may be
    // imported.
    std::vector<std::string> imported;
    std::pair<Role, std::string> last;
  };
  // The json case sends a bare rect, yet its import must contain an svg root, so the fragment has
  // to be wrapped. In the svg case the words around the element are dropped for a standard
  // message. Capital SVG tags are not taken as artwork and are shown as text, and an answer of
  // blanks becomes Done.
  const std::vector<Case> cases = {
      {"json", anthropic_text("{\"action\": \"insert\", \"svg\": \"<rect width='4' height='4'/>\", \"message\": \"Added\"}"),
       {"<svg"}, {Role::assistant, "Added"}},
      {"svg", anthropic_text("Here:\n<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"3\" height=\"3\"/></svg>\nEnjoy"),
       {"<svg"}, {Role::assistant, "Inserted the generated artwork."}},
      {"capitals", anthropic_text("<SVG></SVG> no"), {}, {Role::assistant, "<SVG></SVG> no"}},
      {"blank", anthropic_text("  \n"), {}, {Role::assistant, "Done."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine->imported.clear();
    ScriptedProvider fake({ok(c.reply)});
    send(Provider::claude, fake);
    // Checked before the loop below indexes the imports by the same positions.
    ASSERT_EQ(engine->imported.size(), c.imported.size());
    for (std::size_t i = 0; i < c.imported.size(); ++i)
      EXPECT_NE(engine->imported[i].find(c.imported[i]), std::string::npos) << engine->imported[i];
    ASSERT_FALSE(new_lines().empty());
    EXPECT_EQ(new_lines().back(), c.last);
  }
}

// The cut text begins like a JSON action, so a loop that ignored the stop reason would show or
// apply half an answer. The error names the limit in the provider's own word.
TEST_F(AIAgentLoop, answers_cut_at_the_output_limit_end_with_the_error) {
  struct Case {
    Provider provider;
    json reply;
    const char* error;
  };
  const std::vector<Case> cases = {
      {Provider::claude, {{"content", {{{"type", "text"}, {"text", "{\"action\": \"ins"}}}}, {"stop_reason", "max_tokens"}},
       "Reply truncated: the model hit its output limit (max_tokens)."},
  };
  for (const Case& c : cases) {
    ScriptedProvider fake({ok(c.reply)});
    send(c.provider, fake);
    EXPECT_EQ(new_lines().back(), std::make_pair(Role::error, std::string(c.error)));
    EXPECT_TRUE(engine->imported.empty());
  }
  // Marking the model sends it straight to the Responses endpoint, without a refused chat request
  // first.
  WexoAIConsoleVM::openai_responses_models().insert("model-x");
  ScriptedProvider responses({ok({{"id", "r1"},
                                  {"status", "incomplete"},
                                  {"incomplete_details", {{"reason", "max_output_tokens"}}},
                                  {"output", json::array()}})});
  send(Provider::openai, responses);
  EXPECT_EQ(responses.post_requests().at(0).path, "/v1/responses");
  EXPECT_EQ(new_lines().back(),
            std::make_pair(Role::error, std::string("Reply truncated: the model hit its output limit (max_output_tokens).")));
}

// The script refuses the first request and again the fourth, after two tool turns. The first
// refusal is retried; the second must end in the error, because starting over would draw the same
// paths twice.
TEST_F(AIAgentLoop, chat_refusing_tools_retries_with_reasoning_off_but_never_after_a_tool_ran) {
  const Server::Answer refused(400, R"({"error":{"message":"tools are not supported with this reasoning"}})");
  ScriptedProvider fake({refused, ok(chat_tools("svg_create_path", {{"d", "M0 0"}})),
                         ok(chat_tools("svg_create_path", {{"d", "M1 1"}})), refused});
  send(Provider::openai, fake);
  const std::vector<json> bodies = fake.bodies();
  ASSERT_EQ(bodies.size(), 4u);
  EXPECT_FALSE(bodies[0].contains("reasoning_effort"));
  // Once turned off, reasoning stays off in the retry and in each later turn.
  for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(bodies[i]["reasoning_effort"], "none");
  // System and user message only, with nothing kept from the refused attempt.
  EXPECT_EQ(bodies[1]["messages"].size(), 2u) << "the retry starts a fresh conversation";
  // The two opening messages plus an assistant turn and a tool result for each of the two tool
  // turns: 2 + 2 × 2 = 6.
  EXPECT_EQ(bodies[3]["messages"].size(), 6u);
  // Index 3 follows system, user and assistant, so it is the result of the first tool.
  EXPECT_EQ(bodies[2]["messages"][3], json({{"role", "tool"}, {"tool_call_id", "c1"}, {"content", engine->answer}}));
  EXPECT_EQ(engine->labels.size(), 2u) << "the tools of the first two turns are not repeated";
  const auto lines = new_lines();
  EXPECT_EQ(lines.front(), std::make_pair(Role::info, std::string("model-x did not accept the tools with its default "
                                                                  "reasoning \u2014 retrying with reasoning off for "
                                                                  "this session.")));
  EXPECT_EQ(lines.back(), std::make_pair(Role::error, std::string("AI (400): tools are not supported with this reasoning")));
  // The late refusal must not mark the model for the Responses endpoint either.
  EXPECT_EQ(WexoAIConsoleVM::openai_responses_models().count("model-x"), 0u);

  // A second refusal before any tool ran moves the model to the Responses
  // API, which chains its turns by the previous response.
  ScriptedProvider twice({refused, ok(responses_call("r1", "svg_create_path", {{"d", "M2 2"}})),
                          ok({{"id", "r2"}, {"output", {{{"type", "message"}, {"content", {{{"type", "output_text"}, {"text", "ok"}}}}}}}})});
  std::size_t chat_posts = 0;
  send(Provider::openai, twice);
  for (const Server::Request& r : twice.post_requests()) chat_posts += r.path == "/v1/chat/completions";
  // The first half left reasoning off for model-x, so this run starts at that stage and one
  // refused chat request is enough to move on.
  EXPECT_EQ(chat_posts, 1u);
  const std::vector<json> r = twice.bodies();
  ASSERT_EQ(r.size(), 3u);
  // The prefix with its newline is 22 characters long. Index 0 is the refused chat body, so index
  // 1 is the first Responses request.
  EXPECT_EQ(r[1]["input"][0]["content"].get<std::string>().substr(0, 22), "Current SVG document:\n");
  EXPECT_EQ(r[1]["instructions"], aiSystemPrompt());
  // The first turn has no earlier response to continue from.
  EXPECT_FALSE(r[1].contains("previous_response_id"));
  EXPECT_EQ(r[2]["previous_response_id"], "r1");
  // Only the new tool output is sent, tied to its call by kr1, while r1 in the field above stands
  // for the conversation so far.
  EXPECT_EQ(r[2]["input"], json({{{"type", "function_call_output"}, {"call_id", "kr1"}, {"output", engine->answer}}}));
  EXPECT_EQ(new_lines().back(), std::make_pair(Role::assistant, std::string("ok")));
}

TEST_F(AIAgentLoop, gemini_sends_function_responses_and_encodes_the_model_into_the_address) {
  // A function response has to be an object, so an answer that is not JSON is wrapped under
  // result.
  engine->answer = "not json";
  ScriptedProvider fake({ok(gemini_call("svg_create_path", {{"d", "M0 0"}})), ok(gemini_text("fine"))});
  send(Provider::gemini, fake);
  const std::vector<Server::Request> posts = fake.post_requests();
  ASSERT_EQ(posts.size(), 2u);
  // The space becomes %20 and the slash %2F; left as it is, the slash would split the model name
  // into two path segments.
  EXPECT_EQ(posts[0].path, "/v1beta/models/gemini%202%2Fx:generateContent");
  EXPECT_EQ(posts[0].headers.at("x-goog-api-key"), "sk-test-123");
  const json second = json::parse(posts[1].body);
  // The request goes out as index 0, the model's turn comes back as index 1 and the function
  // response follows as index 2.
  EXPECT_EQ(second["contents"][1]["role"], "model");
  EXPECT_EQ(second["contents"][2]["parts"][0]["functionResponse"],
            json({{"name", "svg_create_path"}, {"response", {{"result", "not json"}}}}));
  EXPECT_EQ(second["system_instruction"]["parts"][0]["text"], aiSystemPrompt());
  EXPECT_EQ(second["tools"][0]["function_declarations"], WexoAITool::geminiFunctionDeclarations());
  EXPECT_EQ(new_lines().back(), std::make_pair(Role::assistant, std::string("fine")));
}

// The first send uses the plain http address of the loopback fake and may carry the key; the
// second names another host and must be refused.
TEST_F(AIAgentLoop, keys_go_to_plain_http_addresses_of_this_machine_only) {
  ScriptedProvider fake({ok(anthropic_text("never"))});
  send(Provider::claude, fake);
  // Set after send(), which overwrites the base URLs of all providers; for that reason the second
  // request is sent by hand. The .invalid ending is reserved and does not resolve.
  platform::UserDefaults::shared().set("WexoAIBaseURL.claude", "http://ai.example.invalid");
  first_line = vm->lines().size();
  vm->prompt.set("x");
  WexoAIConsoleWindow window{engine, nullptr};
  vm->send(&window);
  ASSERT_TRUE(platform::run_main_queue_until([&] { return !vm->busy(); }, std::chrono::seconds(30)));
  EXPECT_EQ(new_lines().back(),
            std::make_pair(Role::error, std::string("The address of ai.example.invalid does not use https, so the key "
                                                    "was not sent.")));
}

TEST_F(AIAgentLoop, large_documents_are_pointed_at_and_the_prompt_dump_names_the_agent_road) {
  // 5 + 19989 + 6 characters make exactly 20000, the largest size still sent in full.
  engine->svg = "<svg>" + std::string(19989, 'a') + "</svg>";
  ASSERT_EQ(engine->svg.size(), 20000u);
  ScriptedProvider fake({ok(anthropic_text("a")), ok(anthropic_text("b"))});
  send(Provider::claude, fake);
  // One more character, 20001, tips the document over the limit, so the second request names its
  // size and the tools to read it with.
  engine->svg += "b";
  send(Provider::claude, fake);
  const std::vector<json> bodies = fake.bodies();
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_NE(bodies[0]["messages"][0]["content"].get<std::string>().find("Current SVG document:\n<svg>"), std::string::npos);
  EXPECT_EQ(bodies[1]["messages"][0]["content"],
            "The current document is large (20001 chars) \u2014 call svg_get_document or svg_list_elements when you "
            "need to inspect it.\n\nUser request: draw a star");

  // A console command and not a request: its lines are looked for right after send(), with no
  // wait.
  vm->prompt.set("/prompt");
  WexoAIConsoleWindow window{engine, nullptr};
  vm->send(&window);
  bool named = false;
  for (const WexoAIConsoleLine& line : vm->lines())
    named = named || line.text.find("agent loop, 26 tools") != std::string::npos;
  EXPECT_TRUE(named);
  // An exact length, so any edit that lengthens or shortens the prompt has to be made here as
  // well.
  EXPECT_EQ(aiAgentPrompt().size(), 3605u);
  // The first place the rule is found is also the very end, so it occurs once and closes the
  // prompt.
  EXPECT_EQ(aiAgentPrompt().find(aiLanguageRule()), aiAgentPrompt().size() - aiLanguageRule().size());
  // This base prompt already ends with the language rule, so adding the rule again would make the
  // two texts differ.
  platform::UserDefaults::shared().set("WexoAIBasePrompt", aiAgentPrompt());
  EXPECT_EQ(aiSystemPrompt(), aiAgentPrompt()) << "the language rule once";
  platform::UserDefaults::shared().remove("WexoAIBasePrompt");
}

}  // namespace
