// The agent's requests and tools against outside tools: each provider's own
// client library sends the same body for one tool round (compared with keys
// in any order), ajv compiles the 26 parameter schemas, and the bounds
// svg_list_elements reports match Inkscape's query.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/ai/WexoAIConsoleVM.h"
#include "Brenlow/models/ai/WexoAIPrefs.h"
#include "Brenlow/models/ai/WexoAITool.h"
#include "Brenlow/models/engine/WexoSkiaAIConsoleEngine.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaScripting.h"
#include "korvi_build_paths.h"
#include "packages/utilities/app-support/secret_store.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/http_session.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"
#include "platform/user_defaults.h"
#include "testing/loopback_http_server.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

using namespace brenlow::ai;
using json = nlohmann::json;
using Provider = WexoAIPrefs::Provider;
using Server = korvi::testing::LoopbackHttpServer;
namespace fs = std::filesystem;

// peer_installed and the ajv test look for Node packages below this folder, and replay passes it
// to the script as its first argument, so the layout under it must stay node_modules/<package>.
const fs::path kPeers = "/usr/local/lib/korvi-peers";

// Both halves are needed: the package folder alone is of no use without node to run it. A scoped
// name such as "@google/genai" works too, because its slash simply adds one more folder to the
// path.
bool peer_installed(const char* module) {
  return korvi::testing::program_on_path("node") && fs::exists(kPeers / "node_modules" / module);
}

// An engine with a fixed document that ignores writes, so a tool round can run through the console
// without a real drawing behind it.
class NoteEngine final : public WexoAIConsoleEngine {
 public:
  std::optional<std::string> document_svg() override { return "<svg width=\"10\" height=\"10\"/>"; }
  void import_svg(std::string_view) override {}
  void set_svg_string(std::string_view) override {}
  // The answer is the same success whatever script comes in, so the tool result inside the second
  // request does not depend on how svg_create_path is carried out.
  WexoAIToolScriptRun run_tool_script(const std::string&, double, const std::string&) override {
    WexoAIToolScriptRun r;
    r.ok = true;
    r.value = R"({"ok":true,"id":"p1","engine":"native"})";
    return r;
  }
};

// Our second request of a run whose first reply asks for one tool.
json second_request(Provider provider, const json& first_reply, const json& final_reply, std::string* path) {
  // Guards the post counter, which the handler changes while the test's own thread is busy pumping
  // the main queue.
  std::mutex mutex;
  int posts = 0;
  Server server([&](const Server::Request& r) {
    // Other methods are turned away before the counter moves, so a stray GET cannot use up the
    // reply that asks for the tool.
    if (r.method != "POST") return Server::Answer(404, "{}");
    std::lock_guard<std::mutex> lock(mutex);
    // The first POST gets the tool call and each later one gets the closing reply, which asks for
    // no tool and so lets the run end.
    return Server::Answer(200, (posts++ == 0 ? first_reply : final_reply).dump());
  });
  platform::UserDefaults& d = platform::UserDefaults::shared();
  // All three providers are pointed at the loopback server, so the caller's choice of provider
  // needs no matching choice of address here.
  for (const char* raw : {"claude", "openai", "gemini"}) d.set(std::string("WexoAIBaseURL.") + raw, server.base_url());
  WexoAIPrefs::setProvider(provider);
  auto vm = WexoAIConsoleVM::make([] { return std::optional<fs::path>(); });
  platform::run_main_queue_for(std::chrono::milliseconds(20));
  // The star takes three bytes in UTF-8 and the é two, so the comparison of bodies also covers how
  // text outside ASCII is written.
  vm->prompt.set("a \u2605 star, caf\u00e9");
  // send is given the address of this local, so the window has to stay in scope until the wait
  // below has seen the run finish.
  WexoAIConsoleWindow window{std::make_shared<NoteEngine>(), nullptr};
  vm->send(&window);
  // The main queue has to be pumped while waiting, as this thread is the one that serves it. The
  // check is EXPECT because googletest's fatal assertions only compile in functions that return
  // void.
  EXPECT_TRUE(platform::run_main_queue_until([&] { return !vm->busy(); }, std::chrono::seconds(30)));
  std::vector<Server::Request> seen;
  // Only POSTs are kept, so that seen[1] is the request that follows the tool call whatever else
  // reached the server.
  for (const Server::Request& r : server.requests())
    if (r.method == "POST") seen.push_back(r);
  // With fewer than two posts the caller gets a null value and its path string stays as it was;
  // the failure recorded here marks the test as failed.
  if (seen.size() < 2) {
    ADD_FAILURE() << "no second request";
    return json();
  }
  *path = seen[1].path;
  return json::parse(seen[1].body);
}

// Renames keys from snake_case to camelCase at every depth and leaves values alone:
// "function_call" becomes "functionCall". The Gemini case runs both bodies through it, so either
// spelling of a key compares equal.
json camel(const json& v) {
  if (v.is_array()) {
    json out = json::array();
    for (const json& x : v) out.push_back(camel(x));
    return out;
  }
  if (!v.is_object()) return v;
  json out = json::object();
  for (auto it = v.begin(); it != v.end(); ++it) {
    std::string key;
    for (std::size_t i = 0; i < it.key().size(); ++i) {
      // The length test comes before the look ahead, so a trailing underscore is kept, as is one
      // before a digit or a capital: "a_1" stays "a_1". The cast matters because islower is
      // undefined for negative char values.
      if (it.key()[i] == '_' && i + 1 < it.key().size() && std::islower(static_cast<unsigned char>(it.key()[i + 1]))) {
        // The increment steps over the letter just used, so "_c" yields one "C" and not "Cc".
        key += char(std::toupper(static_cast<unsigned char>(it.key()[++i])));
      } else {
        key += it.key()[i];
      }
    }
    out[key] = camel(*it);
  }
  return out;
}

// Gives each test clean AI settings, keys held in memory and a temporary folder, and holds the
// replay step that the provider comparison uses.
class AIAgentOutsideCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    platform::UserDefaults& d = platform::UserDefaults::shared();
    // The defaults object is shared by the whole process, so settings left by an earlier test,
    // such as the WexoAIBaseURL entries that second_request writes, are removed first.
    for (const std::string& k : d.keys_with_prefix("WexoAI")) d.remove(k);
    // The stores go in before the loop below, so that the test keys land in the memory store and
    // not in whichever secret store was set before.
    WexoAIPrefs::useStores({&d, std::make_shared<utilities::MemorySecretStore>(), &platform::HttpSession::shared(), 0.001});
    for (Provider p : {Provider::claude, Provider::openai, Provider::gemini}) {
      WexoAIPrefs::storeKey(p, "sk-test");
      // This name must equal the "model" that replay writes and the entry put into
      // openai_responses_models, or the two bodies would differ.
      WexoAIPrefs::setModelChoice(p, "model-x");
    }
  }
  // Replaces the stores from SetUp with a default-constructed set, so the test keys do not carry
  // over to whatever runs next.
  void TearDown() override { WexoAIPrefs::useStores({}); }

  // The body the library sent for ours, and its path.
  json replay(const char* provider, const json& body, std::string* path) {
    const fs::path file = dir / (std::string(provider) + ".json");
    // The stream is a temporary that is destroyed at the end of this statement, which flushes and
    // closes the file before node opens it.
    std::ofstream(file) << json{{"provider", provider}, {"body", body}, {"model", "model-x"}}.dump();
    std::string output, error;
    const bool ran = korvi::testing::run_program_output(
        {"node", std::string(KORVI_TEST_DATA_DIR) + "/ai/sdk_replay.cjs", kPeers.string(), file.string()}, &output, {},
        &error);
    // With exceptions off, output that is not JSON becomes a discarded value, so the check below
    // can fail with the script's output and error text instead of a thrown parse error.
    const json captured = json::parse(output, nullptr, false);
    EXPECT_TRUE(ran && captured.is_object() && captured.contains("body")) << output << error;
    if (!captured.is_object()) return json();
    *path = captured.value("path", "");
    // A capture without a body comes back as null, which cannot equal the object we sent.
    return captured.value("body", json());
  }
  korvi::testing::TempDir dir;
};

// Each case plays a tool call to our console, takes the request that carries the tool's result,
// and has the provider's library send that same body. The captured body and path must then equal
// ours.
TEST_F(AIAgentOutsideCheck, each_providers_own_client_sends_our_body_for_one_tool_round) {
  // One set of arguments serves all cases: Claude and Gemini receive it as an object, the two
  // OpenAI forms as a string made with dump().
  const json args = {{"d", "M0 0 L5 5"}, {"fill", "#ff0000"}};
  struct Case {
    const char* sdk;
    // Goes to the script as "provider" and also names the input file, which is how the two OpenAI
    // cases are told apart although they share a package.
    const char* replay_as;
    Provider provider;
    json first, final;
    bool responses = false;
  };
  const std::vector<Case> cases = {
      {"@anthropic-ai/sdk", "claude", Provider::claude,
       {{"content", {{{"type", "tool_use"}, {"id", "t1"}, {"name", "svg_create_path"}, {"input", args}}}}},
       {{"content", {{{"type", "text"}, {"text", "ok"}}}}}},
      {"openai", "openai", Provider::openai,
       {{"choices", {{{"message", {{"role", "assistant"}, {"content", nullptr},
                                   {"tool_calls", {{{"id", "c1"}, {"type", "function"},
                                                    {"function", {{"name", "svg_create_path"}, {"arguments", args.dump()}}}}}}}}}}}},
       {{"choices", {{{"message", {{"role", "assistant"}, {"content", "ok"}}}}}}}},
      {"openai", "responses", Provider::openai,
       {{"id", "r1"}, {"output", {{{"type", "function_call"}, {"call_id", "k1"}, {"name", "svg_create_path"}, {"arguments", args.dump()}}}}},
       {{"id", "r2"}, {"output", json::array()}}, true},
      {"@google/genai", "gemini", Provider::gemini,
       {{"candidates", {{{"content", {{"role", "model"}, {"parts", {{{"functionCall", {{"name", "svg_create_path"}, {"args", args}}}}}}}}}}}},
       {{"candidates", {{{"content", {{"parts", {{{"text", "ok"}}}}}}}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.replay_as);
    if (!peer_installed(c.sdk)) {
      std::cout << "skipped: " << c.sdk << " is not installed (scripts/install-deps)\n";
      // A missing package passes over its own case only; GTEST_SKIP would return from the test and
      // drop the remaining providers.
      continue;
    }
    // The set outlives a single case, so without the clearing, model-x would stay listed after the
    // "responses" case and a repeated run would send the plain OpenAI case the wrong way.
    WexoAIConsoleVM::openai_responses_models().clear();
    if (c.responses) WexoAIConsoleVM::openai_responses_models().insert("model-x");
    std::string ours_path, their_path;
    const json ours = second_request(c.provider, c.first, c.final, &ours_path);
    const json theirs = replay(c.replay_as, ours, &their_path);
    const bool gemini = c.provider == Provider::gemini;
    // These objects keep their keys sorted, so key order has no effect here, while the order of
    // array elements still counts.
    EXPECT_EQ(gemini ? camel(theirs) : theirs, gemini ? camel(ours) : ours);
    EXPECT_EQ(their_path, ours_path);
  }
}

TEST_F(AIAgentOutsideCheck, ajv_compiles_every_tool_schema) {
  const fs::path ajv = kPeers / "node_modules/.bin/ajv";
  if (!fs::exists(ajv)) GTEST_SKIP() << "ajv-cli is not installed (scripts/install-deps)";
  for (const WexoAITool& tool : WexoAITool::all()) {
    const fs::path file = dir / (tool.name + ".json");
    std::ofstream(file) << tool.schema.dump();
    std::string error;
    // EXPECT lets the loop go on after a rejected schema, so one run names every failing tool.
    // Strict mode makes ajv refuse unknown keywords that it would otherwise pass over.
    EXPECT_TRUE(korvi::testing::run_program({ajv.string(), "compile", "--strict=true", "-s", file.string()}, {}, &error))
        << tool.name << ": " << error;
  }
}

TEST_F(AIAgentOutsideCheck, listed_bounds_match_inkscapes_query) {
  if (!korvi::testing::program_on_path("inkscape")) GTEST_SKIP() << "inkscape is not installed";
  skiabridge::WexoSkiaScripting::setAssetRootWithIllustratorDir(
      KORVI_SOURCE_DIR "/script-engine/resources/illustrator/", KORVI_SOURCE_DIR "/script-engine/resources/scripting_dom.js");
  // Holds the engine's defaults file and also serves as Inkscape's HOME, so neither side picks up
  // the settings of the user who runs the test.
  korvi::testing::TempDir home;
  // The engine receives pointers to defaults and prefs, so both are declared before it and are
  // destroyed after it.
  platform::UserDefaults defaults{home / "defaults.json"};
  utilities::CRPrefUIObj prefs{defaults};
  auto engine = brenlow::WexoSkiaEngine::create({&prefs, &defaults});
  // The nested transforms are the point of this drawing. For "r", the corners of the 60 by 30
  // rectangle turned by 30 degrees land at (200, 50), (251.96, 80), (236.96, 105.98) and (185,
  // 75.98).
  const std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"300\">"
      "<g id=\"L1\"><title>Layer 1</title>"
      "<path id=\"curve\" d=\"M 10 10 C 60 -20, 90 80, 140 20 Q 170 0 180 60 Z\" fill=\"#336699\"/>"
      "<g id=\"turned\" transform=\"translate(200 50) rotate(30)\">"
      "<rect id=\"r\" x=\"0\" y=\"0\" width=\"60\" height=\"30\" fill=\"#aa0000\"/>"
      "<g id=\"inner\" transform=\"scale(1.5 0.5) skewX(10)\"><ellipse id=\"e\" cx=\"20\" cy=\"40\" rx=\"15\" ry=\"25\" "
      "fill=\"#00aa00\"/></g></g>"
      "<circle id=\"c\" cx=\"60\" cy=\"220\" r=\"30\" transform=\"matrix(1 0.2 -0.3 1 5 7)\" fill=\"#0000aa\"/>"
      "</g></svg>";
  ASSERT_TRUE(engine->bootMaster(svg));
  brenlow::WexoSkiaAIConsoleEngine tools(engine);
  const json listed = json::parse(WexoAITool::run("svg_list_elements", json::object(), tools));
  const fs::path file = dir / "bounds.svg";
  std::ofstream(file) << svg;
  std::string output, error;
  // Inkscape prints one line per object: id, x, y, width, height.
  ASSERT_TRUE(korvi::testing::run_program_output({"inkscape", "--query-all", file.string()}, &output,
                                                 {"HOME=" + home.path().string(), "PATH=/usr/bin:/bin"}, &error))
      << error;
  std::map<std::string, std::vector<double>> inkscape;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> cells;
    std::istringstream fields(line);
    for (std::string cell; std::getline(fields, cell, ',');) cells.push_back(cell);
    // Lines without exactly five cells, such as messages, are not object rows.
    if (cells.size() != 5) continue;
    std::vector<double> box(4);
    for (int i = 0; i < 4; ++i) platform::parse_double(cells[i + 1], &box[i]);
    // Turns a size into far edges to match the listing. "r" comes as 185, 50, 66.96, 55.98 and is
    // stored as 185, 50, 251.96, 105.98.
    inkscape[cells[0]] = {box[0], box[1], box[0] + box[2], box[1] + box[3]};
  }
  // Ids unknown to Inkscape are passed over below, so without this count an empty listing would
  // pass. The six are curve, turned, r, inner, e and c.
  int compared = 0;
  for (const json& e : listed["elements"]) {
    const std::string id = e["id"];
    auto found = inkscape.find(id);
    if (found == inkscape.end()) continue;
    ++compared;
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(e["bounds"][i].get<double>(), found->second[i], 0.5) << id << " edge " << i;
  }
  // The layer L1 is listed by Inkscape but is not one of the document's items.
  EXPECT_EQ(compared, 6) << output;
}

}  // namespace
