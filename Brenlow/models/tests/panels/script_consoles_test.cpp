// The script writers and the Script Console: reading a model's reply into a
// checked draft, the app-support server's script route with its fallback
// (against a loopback fake), the AI Script Console's transcript, draft and
// missing-key state, and a console's edits, saves, runs and AI revisions.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/ai/WexoAIPrefs.h"
#include "Brenlow/models/ai/WexoOpenAIClient.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/scripts/WexoAIScriptConsoleVM.h"
#include "Brenlow/models/scripts/WexoScriptConsoleVM.h"
#include "Brenlow/models/scripts/WexoScriptsVM.h"
#include "Brenlow/models/scripts/ai_script_request.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaScripting.h"
#include "vector-engine/scene/scene.h"
#include "packages/utilities/app-support/secret_store.h"
#include "packages/utilities/tests/log_capture.h"
#include "platform/http_session.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/loopback_http_server.h"
#include "testing/temp_dir.h"
#include "korvi_build_paths.h"

namespace brenlow {
namespace {

namespace fs = std::filesystem;
using ai::WexoAIPrefs;
using Provider = WexoAIPrefs::Provider;
using Role = ai::WexoAIConsoleLine::Role;
using Answer = korvi::testing::LoopbackHttpServer::Answer;
using Request = korvi::testing::LoopbackHttpServer::Request;

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string reply_json(const nlohmann::json& members) { return members.dump(); }

constexpr const char* kScript = "#target illustrator\nvar doc = app.activeDocument;\n$.writeln('hi');";

TEST(AIScriptReply, replies_are_read_and_checked_before_they_become_drafts) {
  struct Case {
    const char* what;
    std::string reply;
    bool parses;
    std::optional<std::string> source;
    std::string refusal;  // of the source's check; empty: accepted
  };
  const std::string json = reply_json({{"name", "Boxes"}, {"source", kScript}, {"message", "Draws."}});
  const std::vector<Case> cases = {
      {"plain JSON", json, true, kScript, ""},
      {"JSON in a json fence", "```json\n" + json + "\n```", true, kScript, ""},
      {"prose around the object", "Here it is: " + json + " enjoy", true, kScript, ""},
      {"a fenced block without a source member", "```javascript\nvar a = 1;\n```", true, "var a = 1;", ""},
      {"cut off inside the JSON", "{\"name\": \"X\", \"source\": \"var a", false, std::nullopt, ""},
      {"plain prose", "I cannot do that.", false, std::nullopt, ""},
      {"a number where a text belongs", R"({"source": 12})", false, std::nullopt, ""},
      {"null members read as absent", R"({"name": null, "source": "var a = 1;", "message": null})", true,
       "var a = 1;", ""},
      {"SVG instead of a script", reply_json({{"source", "<svg xmlns='http://www.w3.org/2000/svg'/>"}}), true,
       "<svg xmlns='http://www.w3.org/2000/svg'/>",
       "The model answered with SVG/XML markup instead of a script. This console writes Illustrator-compatible "
       "ExtendScript (.jsx) \u2014 nothing was saved. Try again, describing the script you want."},
      {"a group in capitals", reply_json({{"source", "<G><rect/></G>"}}), true, "<G><rect/></G>",
       "The model answered with SVG/XML markup instead of a script. This console writes Illustrator-compatible "
       "ExtendScript (.jsx) \u2014 nothing was saved. Try again, describing the script you want."},
      {"no script token", reply_json({{"source", "alert(1)"}}), true, "alert(1)",
       "The reply is not a runnable script (no ExtendScript code in it) \u2014 nothing was saved."},
      {"an empty fence", reply_json({{"source", "```js\n```"}}), true, "```js\n```",
       "The reply is not a runnable script (no ExtendScript code in it) \u2014 nothing was saved."},
      {"an empty source", reply_json({{"source", " \n"}}), true, " \n", "The reply carried no script source."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<WexoAIScriptReply> reply = ai_script_parse_reply(c.reply);
    ASSERT_EQ(reply.has_value(), c.parses);
    if (!reply) continue;
    EXPECT_EQ(reply->source, c.source);
    WexoAIScriptCheck check = ai_script_validate_source(reply->source.value_or(""));
    EXPECT_EQ(check.refusal, c.refusal);
    EXPECT_EQ(check.source.has_value(), c.refusal.empty());
  }
  for (auto [name, expected] : {std::pair<std::optional<std::string>, std::string>{" Grid Maker ", "Grid Maker"},
                                {"Grid.jsx", "Grid.jsx"},
                                {"Grid/../x", "AI Script"},
                                {std::string(65, 'a'), "AI Script"},
                                {std::nullopt, "AI Script"}})
    EXPECT_EQ(ai_script_draft_name(name), expected);
}

class ScriptConsoles : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    platform::drain_main_queue();
    platform::UserDefaults& d = platform::UserDefaults::shared();
    for (const std::string& k : d.keys_with_prefix("WexoAI")) d.remove(k);
    for (const char* k : {"WexoFeedbackEndpoint", "WexoFeedbackIngestKey"}) d.remove(k);
    secrets = std::make_shared<utilities::MemorySecretStore>();
    WexoAIPrefs::useStores({&d, secrets, &platform::HttpSession::shared(), 0.001});
    fs::create_directories(demo);
    fs::create_directories(user);
    library().demoFolderOverride = demo;
    library().userFolderOverride = user;
    library().selection.reset();
    library().reload();
  }
  void TearDown() override {
    platform::drain_main_queue();
    library().demoFolderOverride.reset();
    library().userFolderOverride.reset();
    library().selection.reset();
    library().scripts.clear();
    WexoAIPrefs::useStores({});
  }
  static WexoScriptsVM& library() { return WexoScriptsVM::shared(); }
  void pointAt(const korvi::testing::LoopbackHttpServer& server) {
    platform::UserDefaults::shared().set("WexoFeedbackEndpoint", server.base_url());
    platform::UserDefaults::shared().set("WexoFeedbackIngestKey", "ingest-key");
  }
  static std::vector<std::string> texts(const std::vector<ai::WexoAIConsoleLine>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(l.text);
    return out;
  }

  std::shared_ptr<utilities::MemorySecretStore> secrets;
  korvi::testing::TempDir dir;
  fs::path demo = dir / "demo", user = dir / "user";
};

TEST_F(ScriptConsoles, the_native_script_route_falls_back_once_to_the_general_route) {
  struct Case {
    const char* what;
    std::vector<Answer> answers;  // "/ai/script" first, then "/ai"
    std::vector<std::string> paths;
    std::string content;
    std::string error;
    bool warned;
  };
  const std::vector<Case> cases = {
      {"served by the script route", {Answer(200, R"({"content":"done"})")}, {"/ai/script"}, "done", "", false},
      {"404 falls back", {Answer(404, ""), Answer(200, R"({"content":"general"})")}, {"/ai/script", "/ai"}, "general",
       "", true},
      {"405 falls back", {Answer(405, ""), Answer(200, R"({"content":"general"})")}, {"/ai/script", "/ai"}, "general",
       "", true},
      // A POST that may have been carried out is not sent again: 501 falls back at once.
      {"501 falls back without a resend", {Answer(501, ""), Answer(200, R"({"content":"general"})")},
       {"/ai/script", "/ai"}, "general", "", true},
      {"404 on both", {Answer(404, ""), Answer(404, "")}, {"/ai/script", "/ai"}, "", "AI (404): HTTP 404", true},
      {"daily limit without its number", {Answer(429, R"({"error":"daily_limit"})")},
       {"/ai/script", "/ai/script", "/ai/script"}, "", "Daily AI limit reached (50 calls/day). Try again tomorrow.",
       false},
      {"an empty content", {Answer(200, R"({"content":""})")}, {"/ai/script"}, "",
       "The model returned no usable content.", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Answer> answers = c.answers;
    std::size_t next = 0;
    std::mutex m;
    korvi::testing::LoopbackHttpServer server([&](const Request&) {
      std::lock_guard lock(m);
      return answers[std::min(next++, answers.size() - 1)];
    });
    pointAt(server);
    korvi::testing::LogCapture log;
    ai::WexoAITask task;
    std::string content, error;
    try {
      content = ai_script_request_native(task, "auto", "SYS", "USER");
    } catch (const std::exception& e) {
      error = e.what();
    }
    EXPECT_EQ(content, c.content);
    EXPECT_EQ(error, c.error);
    const std::vector<Request> requests = server.requests();
    std::vector<std::string> paths;
    for (const Request& r : requests) paths.push_back(r.path);
    EXPECT_EQ(paths, c.paths);
    for (const Request& r : requests) {
      EXPECT_EQ(nlohmann::json::parse(r.body),
                (nlohmann::json{{"model", "auto"}, {"system", "SYS"}, {"user", "USER"}, {"system_custom", true},
                                {"purpose", "script"}}));
      EXPECT_EQ(r.headers.at("x-api-key"), "ingest-key");
    }
    bool warned = false;
    for (const std::string& line : log.lines())
      warned = warned || line.rfind("WARN [AIScript] /ai/script is not deployed on the backend", 0) == 0;
    EXPECT_EQ(warned, c.warned);
  }
  platform::UserDefaults::shared().remove("WexoFeedbackEndpoint");
  ai::WexoAITask task;
  EXPECT_THROW(
      {
        try {
          ai_script_request_native(task, "auto", "S", "U");
        } catch (const ai::WexoAIError& e) {
          EXPECT_STREQ(e.what(), "The native AI server is not configured.");
          throw;
        }
      },
      ai::WexoAIError);
}

TEST_F(ScriptConsoles, the_ai_console_turns_replies_into_lines_and_one_checked_draft) {
  auto vm = WexoAIScriptConsoleVM::make();
  ASSERT_EQ(texts(vm->lines), std::vector<std::string>{WexoAIScriptConsoleVM::greeting()});
  vm->handle_reply(reply_json({{"name", "Boxes"}, {"source", kScript}, {"message", "Draws boxes."}}));
  ASSERT_TRUE(vm->draft);
  EXPECT_EQ(*vm->draft, (WexoAIScriptConsoleVM::Draft{"Boxes", kScript}));
  const std::size_t n = std::string(kScript).size();
  const std::vector<std::string> shown = texts(vm->lines);
  EXPECT_EQ(std::vector<std::string>(shown.begin() + 1, shown.end()),
            (std::vector<std::string>{"Draws boxes.", "Boxes.jsx \u2014 " + std::to_string(n) + " characters", kScript}));

  // A question about the API keeps the draft; markup removes it.
  vm->handle_reply(reply_json({{"source", ""}, {"message", "Use pathItems."}}));
  EXPECT_TRUE(vm->draft);
  EXPECT_EQ(vm->lines.back().role, Role::assistant);
  vm->handle_reply(reply_json({{"source", "<svg/>"}, {"message", "Here is the picture."}}));
  EXPECT_FALSE(vm->draft);
  EXPECT_EQ(vm->lines.back().role, Role::error);
  EXPECT_EQ(vm->lines.back().text.rfind("The model answered with SVG/XML markup", 0), 0u);

  vm->handle_reply("{\"source\": \"var a");
  EXPECT_EQ(vm->lines.back().text,
            "Incomplete reply: the model hit its output limit and the JSON is truncated. Ask for a smaller script.");
  vm->handle_reply("  Just prose.  ");
  EXPECT_EQ(vm->lines.back().role, Role::assistant);
  EXPECT_EQ(vm->lines.back().text, "Just prose.");
  vm->clear_session();
  EXPECT_EQ(texts(vm->lines), std::vector<std::string>{WexoAIScriptConsoleVM::greeting()});
}

TEST_F(ScriptConsoles, a_draft_is_saved_into_the_scripts_folder_asking_before_it_replaces) {
  auto vm = WexoAIScriptConsoleVM::make();
  int shown = 0, asked = 0;
  bool replace = false;
  vm->showScriptsPalette = [&] { ++shown; };
  vm->confirmReplace = [&](const std::string& name) {
    EXPECT_EQ(name, "Boxes.jsx");
    ++asked;
    return replace;
  };
  std::string clipboard;
  vm->copyToClipboard = [&](const std::string& text) { clipboard = text; };
  vm->handle_reply(reply_json({{"name", "Boxes"}, {"source", kScript}}));
  vm->save_draft();
  EXPECT_EQ(read(user / "Boxes.jsx"), kScript);
  EXPECT_EQ(vm->lines.back().text, "Saved Boxes.jsx in the Scripts palette (Imported) \u2014 select it and press Run.");
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(library().selection, user / "Boxes.jsx");

  std::ofstream(user / "Boxes.jsx") << "old";
  const std::size_t before = vm->lines.size();
  vm->save_draft();  // Cancel
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(vm->lines.size(), before);
  EXPECT_EQ(read(user / "Boxes.jsx"), "old");
  replace = true;
  vm->save_draft();
  EXPECT_EQ(read(user / "Boxes.jsx"), kScript);
  EXPECT_EQ(shown, 2);

  vm->copy_draft();
  EXPECT_EQ(clipboard, kScript);
  EXPECT_EQ(vm->lines.back().text, "Copied Boxes.jsx to the clipboard.");
}

TEST_F(ScriptConsoles, the_ai_console_sends_through_the_chosen_provider_without_blocking) {
  std::string reply = reply_json({{"source", "<svg><rect/></svg>"}, {"message", "A picture."}});
  korvi::testing::LoopbackHttpServer server([&](const Request&) {
    return Answer(200, nlohmann::json{{"content", reply}}.dump());
  });
  pointAt(server);
  auto vm = WexoAIScriptConsoleVM::make();
  EXPECT_FALSE(vm->needs_key);  // native needs none

  vm->prompt = "  \n ";
  vm->send();
  EXPECT_EQ(vm->lines.size(), 1u);
  EXPECT_FALSE(vm->busy);

  vm->prompt = "Draw a grid";
  vm->send();
  EXPECT_TRUE(vm->busy);
  EXPECT_EQ(vm->prompt, "");
  EXPECT_EQ(vm->lines.back().text, "Draw a grid");
  vm->prompt = "again";
  vm->send();  // one request at a time
  EXPECT_EQ(vm->prompt, "again");
  ASSERT_TRUE(platform::run_main_queue_until([&] { return !vm->busy; }, std::chrono::seconds(10)));
  ASSERT_EQ(server.requests().size(), 1u);
  const nlohmann::json body = nlohmann::json::parse(server.requests()[0].body);
  EXPECT_EQ(server.requests()[0].path, "/ai/script");
  EXPECT_EQ(body["system"], ai_script_system_prompt());
  EXPECT_NE(body["user"].get<std::string>().find("Script request: Draw a grid"), std::string::npos);
  // The SVG answer: a sentence in the transcript, no draft.
  EXPECT_FALSE(vm->draft);
  EXPECT_EQ(vm->lines[vm->lines.size() - 2].text, "A picture.");
  EXPECT_EQ(vm->lines.back().role, Role::error);
  EXPECT_EQ(vm->lines.back().text.rfind("The model answered with SVG/XML markup", 0), 0u);

  // A direct provider without its key: the line, and the prompt stays.
  platform::UserDefaults::shared().set("WexoAIProvider", "claude");
  platform::drain_main_queue();
  EXPECT_TRUE(vm->needs_key);
  vm->prompt = "Draw";
  vm->send();
  EXPECT_EQ(vm->prompt, "Draw");
  EXPECT_EQ(vm->lines.back().text, "No API key for " + WexoAIPrefs::title(Provider::claude) +
                                       " \u2014 add it in Settings \u25b8 AI.");
  // A key stored in Settings lifts the state without reopening anything.
  WexoAIPrefs::storeKey(Provider::claude, "sk-ant-1");
  platform::drain_main_queue();
  EXPECT_FALSE(vm->needs_key);
}

TEST_F(ScriptConsoles, a_console_tracks_edits_saves_reverts_and_follows_renames) {
  const fs::path file = user / "grid.jsx";
  std::ofstream(file) << "var a = 1;";
  library().reload();
  auto vm = WexoScriptConsoleVM::make(WexoScript{file, false}, "var a = 1;");
  int changes = 0;
  vm->on_state_change = [&] { ++changes; };
  EXPECT_EQ(vm->window_title(), "AI Script Console \u2014 Grid");
  EXPECT_EQ(vm->save_title(), "Save");
  vm->set_source("var a = 12;");
  vm->set_source("var a = 123;");
  EXPECT_TRUE(vm->dirty);
  EXPECT_EQ(changes, 1);
  vm->set_source("var a = 1;");
  EXPECT_FALSE(vm->dirty);
  EXPECT_EQ(changes, 2);

  vm->set_source("var b = 2;");
  EXPECT_TRUE(vm->save());
  EXPECT_EQ(read(file), "var b = 2;");
  EXPECT_EQ(vm->output, "Saved grid.jsx.");
  EXPECT_FALSE(vm->dirty);

  vm->set_source("edited");
  fs::remove(file);
  vm->revert();
  EXPECT_EQ(vm->output, "Could not read grid.jsx.");
  EXPECT_TRUE(vm->dirty);
  EXPECT_EQ(vm->source, "edited");
  std::ofstream(file) << "from disk";
  const std::int64_t version = vm->editor_version;
  vm->revert();
  EXPECT_EQ(vm->source, "from disk");
  EXPECT_FALSE(vm->dirty);
  EXPECT_EQ(vm->editor_version, version + 1);
  EXPECT_FALSE(vm->editor_undoable);

  vm->follow_rename(user / "lines.jsx");
  EXPECT_EQ(vm->output, "\u201cgrid.jsx\u201d was renamed to lines.jsx \u2014 this console now edits the renamed file.");
  EXPECT_EQ(vm->fileName(), "lines.jsx");
}

TEST_F(ScriptConsoles, a_demo_script_is_saved_as_a_copy_that_the_console_then_edits) {
  const fs::path file = demo / "recolour.jsx";
  std::ofstream(file) << "var demo = 1;";
  library().reload();
  auto vm = WexoScriptConsoleVM::make(WexoScript{file, true}, "var demo = 1;");
  EXPECT_EQ(vm->save_title(), "Save a Copy");
  std::vector<std::pair<fs::path, fs::path>> rebinds;
  vm->on_rebind = [&](const fs::path& a, const fs::path& b) { rebinds.emplace_back(a, b); };
  int asked = 0;
  vm->confirmReplace = [&](const std::string& name) {
    EXPECT_EQ(name, "recolour.jsx");
    ++asked;
    return false;
  };

  std::ofstream(user / "recolour.jsx") << "mine";
  vm->set_source("var demo = 2;");
  EXPECT_FALSE(vm->save());  // the replace prompt, cancelled
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(vm->script.builtin);
  EXPECT_EQ(vm->output, "");
  EXPECT_EQ(read(user / "recolour.jsx"), "mine");

  fs::remove(user / "recolour.jsx");
  EXPECT_TRUE(vm->save());
  EXPECT_EQ(read(user / "recolour.jsx"), "var demo = 2;");
  EXPECT_EQ(read(file), "var demo = 1;");
  EXPECT_FALSE(vm->script.builtin);
  EXPECT_EQ(vm->save_title(), "Save");
  EXPECT_EQ(vm->output, "Saved a copy as recolour.jsx in the Scripts folder \u2014 this console now edits the copy.");
  ASSERT_EQ(rebinds.size(), 1u);
  EXPECT_EQ(rebinds[0].second, (user / "recolour.jsx").lexically_normal());

  vm->set_source("var demo = 3;");
  EXPECT_TRUE(vm->save());  // the copy itself now, no prompt
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(read(user / "recolour.jsx"), "var demo = 3;");
}

class ResultEngine : public WexoEditorEngine {
 public:
  void setActivePaintTarget(SVGPanelEnumColorType) override {}
  WexoScriptResult js_run_jsx(const std::string& script, const std::optional<std::string>& label) override {
    scripts.push_back(script);
    labels.push_back(label.value_or(""));
    return result;
  }
  WexoScriptResult result;
  std::vector<std::string> scripts, labels;
};

TEST_F(ScriptConsoles, a_console_runs_its_edited_text_with_the_palettes_status_lines) {
  auto vm = WexoScriptConsoleVM::make(WexoScript{user / "grid.jsx", false}, "saved");
  vm->run(std::nullopt);
  EXPECT_EQ(vm->output, "No active document.");

  auto engine = std::make_shared<ResultEngine>();
  struct Case {
    WexoScriptResult result;
    std::string output;
  };
  const std::vector<Case> cases = {
      {{true, "42", std::nullopt, std::nullopt}, "42\n\u2713 Done."},
      {{true, "", std::nullopt, std::nullopt}, "\u2713 Done."},
      {{false, "x", std::string("y"), std::nullopt}, "x\n\u274c y"},
      {{true, "x", std::string(""), std::nullopt}, "x\n\u2713 Done."},
      // A failed run with nothing to say is not reported as done.
      {{false, "", std::nullopt, std::nullopt}, "\u274c The script failed."},
  };
  vm->set_source("var edited = 1;");
  for (const Case& c : cases) {
    engine->result = c.result;
    vm->run(WexoScriptRunTarget{engine, {}});
    EXPECT_EQ(vm->output, c.output);
    EXPECT_FALSE(vm->busy);
  }
  EXPECT_EQ(engine->scripts.back(), "var edited = 1;");  // the editor's text, not the file's
  EXPECT_EQ(engine->labels.back(), "Run Script: Grid");

  // Declared parameters go through the window's dialog first.
  vm->set_source("// @param n | Count | integer | 3\nvar n = Wexo_PARAMS.n;");
  std::function<void(std::vector<std::string>)> pending;
  WexoScriptRunTarget target{engine, [&](const std::string& name, const std::vector<WexoScriptParam>& params,
                                         std::function<void(std::vector<std::string>)> onRun) {
                               EXPECT_EQ(name, "Grid");
                               EXPECT_EQ(params.size(), 1u);
                               pending = std::move(onRun);
                             }};
  const std::size_t runs = engine->scripts.size();
  vm->run(target);
  EXPECT_EQ(engine->scripts.size(), runs);
  ASSERT_TRUE(pending);
  pending({"7"});
  ASSERT_EQ(engine->scripts.size(), runs + 1);
  EXPECT_NE(engine->scripts.back().find("//__Wexo_JSX_ARGS__:{\"n\":7}"), std::string::npos) << engine->scripts.back();
}

TEST_F(ScriptConsoles, an_ai_revision_lands_in_the_editor_as_an_unsaved_undoable_edit) {
  const fs::path file = user / "grid.jsx";
  std::ofstream(file) << "var a = 1;";
  auto vm = WexoScriptConsoleVM::make(WexoScript{file, false}, "var a = 1;");
  int changes = 0;
  vm->on_state_change = [&] { ++changes; };
  const std::string request = vm->revision_request("make it blue");
  EXPECT_EQ(request,
            "You are editing an existing script of this app, \"Grid\" (grid.jsx). Answer with the COMPLETE new source "
            "in \"source\".\n\nCurrent source:\nvar a = 1;\n\nRequest: make it blue");
  for (auto [size, whole] : {std::pair{60000, true}, std::pair{60001, false}}) {
    vm->set_source(std::string(std::size_t(size), 'x'));
    EXPECT_EQ(vm->revision_request("r").find("Current source:") != std::string::npos, whole) << size;
  }
  vm->set_source("var a = 1;");
  changes = 0;

  const std::int64_t version = vm->editor_version;
  vm->handle_reply(reply_json({{"source", kScript}, {"message", "Blue now."}}));
  const std::vector<std::string> t = texts(vm->lines);
  ASSERT_GE(t.size(), 3u);
  EXPECT_EQ(t[t.size() - 3], "Blue now.");
  EXPECT_EQ(t[t.size() - 2],
            "A new version is ready \u2014 " + std::to_string(std::string(kScript).size()) + " characters.");
  EXPECT_EQ(t.back().rfind("Applied the new version (", 0), 0u);
  EXPECT_EQ(vm->source, kScript);
  EXPECT_EQ(vm->editor_version, version + 1);
  EXPECT_TRUE(vm->editor_undoable);
  EXPECT_TRUE(vm->dirty);
  EXPECT_FALSE(vm->draft);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(read(file), "var a = 1;");  // nothing written behind the user's back

  // A refused source leaves the editor alone.
  vm->handle_reply(reply_json({{"source", "<svg/>"}}));
  EXPECT_EQ(vm->source, kScript);
  EXPECT_EQ(vm->lines.back().role, Role::error);
  vm->handle_reply("no JSON here");
  EXPECT_EQ(vm->lines.back().text, "no JSON here");
  EXPECT_EQ(vm->editor_version, version + 1);
}

// The example that closes the system prompt runs here as written.
TEST(AIScriptPrompt, the_prompts_example_script_runs_on_a_document) {
  platform::mark_main_thread();
  skiabridge::WexoSkiaScripting::setAssetRootWithIllustratorDir(
      KORVI_SOURCE_DIR "/script-engine/resources/illustrator/", KORVI_SOURCE_DIR "/script-engine/resources/scripting_dom.js");
  std::shared_ptr<WexoSkiaEngine> engine = WexoSkiaEngine::create();
  ASSERT_TRUE(engine->bootMaster("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\"/>"));
  EXPECT_NE(ai_script_system_prompt().find(ai_script_prompt_example()), std::string::npos);
  const std::string& example = ai_script_prompt_example();
  EXPECT_TRUE(ai_script_validate_source(example).source);

  WexoScriptResult empty = engine->js_run_jsx(example, "Run Script: Recolour Selection");
  EXPECT_FALSE(empty.ok);
  EXPECT_NE(empty.error.value_or("").find("Nothing selected"), std::string::npos) << empty.error.value_or("");
  // Two paths and a text, all selected in the window.
  WexoScriptResult made = engine->js_run_jsx(
      "var d = app.activeDocument; d.pathItems.rectangle(-10, 10, 20, 30); d.pathItems.ellipse(-50, 50, 10, 10);"
      "d.textFrames.add().contents = 'T'; 1",
      std::nullopt);
  ASSERT_TRUE(made.ok) << made.error.value_or("");
  svgscene::Scene& scene = *engine->native_model->masterScene();
  scene.selection = engine->native_model->masterNodeIdsForNids(engine->native_model->masterSelectAllNids(std::nullopt));
  ASSERT_EQ(scene.selection.size(), 3u);
  WexoScriptResult r = engine->js_run_jsx(example, "Run Script: Recolour Selection");
  EXPECT_TRUE(r.ok) << r.error.value_or("");
  EXPECT_NE(r.output.find("Recoloured 2 path(s)."), std::string::npos) << r.output;
  EXPECT_NE(engine->native_model->masterScene()->to_xml().find("#f5a623"), std::string::npos)
      << engine->native_model->masterScene()->to_xml();
}

}  // namespace
}  // namespace brenlow
