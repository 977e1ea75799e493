// The AI console model: per-document transcripts, provider announcements,
// speed notches, the single-reply prompts, sending and the request driver
// against loopback fakes of the native server and the providers.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/ai/WexoAIConsoleVM.h"
#include "Brenlow/models/ai/WexoAIPrefs.h"
#include "Brenlow/models/ai/WexoOpenAIClient.h"
#include "Brenlow/models/ai/ai_prompt_fragments.h"
#include "Brenlow/models/engine/WexoSkiaAIConsoleEngine.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/raster-facade/smart_objects.h"
#include "packages/utilities/app-support/secret_store.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "packages/utilities/tests/log_capture.h"
#include "platform/atomic_file.h"
#include "platform/http_session.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "raster-engine/tests/document_state.h"
#include "testing/loopback_http_server.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

using namespace brenlow::ai;
using Provider = WexoAIPrefs::Provider;
using Role = WexoAIConsoleLine::Role;
using Answer = korvi::testing::LoopbackHttpServer::Answer;
using ServerRequest = korvi::testing::LoopbackHttpServer::Request;

// A vector window's engine that hands out a fixed document and records what
// the console asks of it.
class FakeEngine final : public WexoAIConsoleEngine {
 public:
  std::optional<std::string> document_svg() override {
    if (throws) throw std::runtime_error("engine gone");
    return svg;
  }
  void import_svg(std::string_view markup) override { imported.emplace_back(markup); }
  void set_svg_string(std::string_view text) override { replaced.emplace_back(text); }

  std::optional<std::string> svg = std::string("<svg width=\"10\" height=\"10\"/>");
  bool throws = false;
  std::vector<std::string> imported, replaced;
};

std::string read_text(const std::filesystem::path& file) {
  WexoAIConsoleVM::flush_transcripts();
  std::string out;
  platform::read_file(file, &out);
  return out;
}

// The completions a fake native server received (configuration fetches
// left out).
std::vector<ServerRequest> posts_to_ai(const korvi::testing::LoopbackHttpServer& server) {
  std::vector<ServerRequest> out;
  for (const ServerRequest& r : server.requests())
    if (r.method == "POST" && r.path == "/ai") out.push_back(r);
  return out;
}

std::vector<std::pair<Role, std::string>> roles_and_texts(const WexoAIConsoleVM& vm) {
  std::vector<std::pair<Role, std::string>> out;
  for (const WexoAIConsoleLine& line : vm.lines()) out.emplace_back(line.role, line.text);
  return out;
}

class AIConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    const char* old = std::getenv("XDG_DATA_HOME");
    if (old) saved_home = old;
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    platform::UserDefaults& d = platform::UserDefaults::shared();
    for (const std::string& k : d.keys_with_prefix("WexoAI")) d.remove(k);
    for (const char* k : {"WexoOpenAIModel", "WexoFeedbackEndpoint", "WexoFeedbackIngestKey"}) d.remove(k);
    secrets = std::make_shared<utilities::MemorySecretStore>();
    WexoAIPrefs::useStores({&d, secrets, &platform::HttpSession::shared(), 0.001});
    WexoOpenAIClient::clearServerConfigCache();
    utilities::CRSettings record = utilities::CRPrefUIObj::shared().settings();
    record.ai_speed_id.reset();
    utilities::CRPrefUIObj::shared().set_settings(record);
    settle();
  }
  void TearDown() override {
    settle();
    WexoAIPrefs::useStores({});
    if (saved_home) {
      setenv("XDG_DATA_HOME", saved_home->c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
  }

  // Runs the main queue until the settings notifications have landed.
  static void settle() { platform::run_main_queue_for(std::chrono::milliseconds(20)); }

  std::filesystem::path chats() const { return home / "data" / "Korvi" / "aichats"; }

  std::shared_ptr<WexoAIConsoleVM> console_for(std::optional<std::filesystem::path> document) {
    auto path = std::make_shared<std::optional<std::filesystem::path>>(std::move(document));
    document_path = path;
    return WexoAIConsoleVM::make([path] { return *path; });
  }

  void point_at(const korvi::testing::LoopbackHttpServer& server) {
    platform::UserDefaults& d = platform::UserDefaults::shared();
    for (const char* raw : {"claude", "openai", "gemini"}) d.set(std::string("WexoAIBaseURL.") + raw, server.base_url());
    d.set("WexoFeedbackEndpoint", server.base_url());
    d.set("WexoFeedbackIngestKey", "ingest-key");
  }

  static bool wait_idle(WexoAIConsoleVM& vm) {
    return platform::run_main_queue_until([&] { return !vm.busy(); }, std::chrono::seconds(20));
  }

  korvi::testing::TempDir home;
  std::optional<std::string> saved_home;
  std::shared_ptr<utilities::MemorySecretStore> secrets;
  std::shared_ptr<std::optional<std::filesystem::path>> document_path;
};

// ---- Transcripts ----

TEST_F(AIConsole, transcript_file_is_named_by_the_digest_of_the_path_and_holds_only_stored_roles) {
  const std::filesystem::path doc = "/home/ana/Drawings/Logo \u00e9t\u00e9.svg";
  // printf %s "$path" | sha256sum
  EXPECT_EQ(WexoAIConsoleVM::transcript_file_name(doc),
            "443faf01a065f800dd345d957d4420332500ed56056770a74edb76a0d8574a2f.json");

  auto vm = console_for(doc);
  vm->append_line(Role::user, "draw a \"star\"\nplease");
  vm->append_line(Role::info, "AI: native (server)");
  vm->append_line(Role::assistant, "Inserted.");
  vm->append_line(Role::error, "No active document.");
  vm->save_transcript();

  const std::filesystem::path file = chats() / WexoAIConsoleVM::transcript_file_name(doc);
  const std::string text = read_text(file);
  EXPECT_EQ(text,
            R"([{"role":"user","text":"draw a \"star\"\nplease"},{"role":"assistant","text":"Inserted."},)"
            R"({"role":"error","text":"No active document."}])");
  // Saved atomically: nothing but the transcript is left in the folder.
  WexoAIConsoleVM::flush_transcripts();
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(chats())) ++files;
  EXPECT_EQ(files, 1u);
}

TEST_F(AIConsole, every_text_survives_the_file_and_a_line_changed_in_place_is_written_anew) {
  const std::filesystem::path doc = home / "texts.svg";
  auto vm = console_for(doc);
  const std::vector<std::string> texts = {"tab\there, bell\x07, nul-free \x1f end",  "back\\slash \"quoted\" /",
                                          "\u00e9t\u00e9 \u2713 \U0001F4CE emoji", "line\r\nfeed\f\b", ""};
  for (const std::string& t : texts) vm->append_line(Role::user, t);
  vm->append_and_save(Role::error, "bad byte \xff here");
  nlohmann::json stored = nlohmann::json::parse(read_text(chats() / WexoAIConsoleVM::transcript_file_name(doc)));
  ASSERT_EQ(stored.size(), texts.size() + 1);
  for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(stored[i]["text"], texts[i]) << i;
  EXPECT_EQ(stored.back()["text"], "bad byte \ufffd here");
  EXPECT_EQ(stored.back()["role"], "error");

  // A line whose text changes keeps its id; the next save must still write it.
  vm->lines.modify([](std::vector<WexoAIConsoleLine>& all) { all[1].text = "edited"; });
  vm->save_transcript();
  stored = nlohmann::json::parse(read_text(chats() / WexoAIConsoleVM::transcript_file_name(doc)));
  EXPECT_EQ(stored[0]["text"], "edited");
  // Lines taken away are gone from the file too.
  vm->set_lines({vm->lines()[0], vm->lines()[2]});
  stored = nlohmann::json::parse(read_text(chats() / WexoAIConsoleVM::transcript_file_name(doc)));
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]["text"], texts[1]);
}

TEST_F(AIConsole, reopening_shows_a_fresh_welcome_and_the_stored_lines_with_new_ids) {
  const std::filesystem::path doc = home / "poster.svg";
  std::string first_id;
  {
    auto vm = console_for(doc);
    vm->append_line(Role::user, "a red circle");
    first_id = vm->lines().back().id;
    vm->append_line(Role::info, "Generated in 1.2s");
    vm->append_and_save(Role::assistant, "Done.");
  }
  auto again = console_for(doc);
  const std::vector<std::pair<Role, std::string>> expected = {
      {Role::info, WexoAIConsoleVM::welcome_text()}, {Role::user, "a red circle"}, {Role::assistant, "Done."}};
  EXPECT_EQ(roles_and_texts(*again), expected);
  EXPECT_NE(again->lines()[1].id, first_id);
  EXPECT_NE(again->lines()[1].id, again->lines()[2].id);
}

TEST_F(AIConsole, unreadable_transcripts_give_an_empty_history_and_unknown_roles_are_dropped) {
  struct Case {
    const char* name;
    std::string stored;
    std::vector<std::string> texts;  // after the welcome line
  };
  const std::vector<Case> cases = {
      {"not JSON", "{[", {}},
      {"an object", R"({"role":"user","text":"x"})", {}},
      {"empty array", "[]", {}},
      {"a record without text", R"([{"role":"user","text":"a"},{"role":"user"}])", {}},
      {"a text that is a number", R"([{"role":"user","text":1}])", {}},
      {"info and other roles", R"([{"role":"info","text":"i"},{"role":"user","text":"u"},)"
                               R"({"role":"tool","text":"t"},{"role":"error","text":"e"}])",
       {"u", "e"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path doc = home / (std::string(c.name) + ".svg");
    std::filesystem::create_directories(chats());
    ASSERT_TRUE(platform::write_file_atomically(chats() / WexoAIConsoleVM::transcript_file_name(doc), c.stored));
    auto vm = console_for(doc);
    std::vector<std::string> texts;
    for (std::size_t i = 1; i < vm->lines().size(); ++i) texts.push_back(vm->lines()[i].text);
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ(vm->lines().front().text, WexoAIConsoleVM::welcome_text());
  }
}

TEST_F(AIConsole, an_unsaved_document_keeps_its_transcript_in_memory_until_it_has_a_path) {
  auto vm = console_for(std::nullopt);
  vm->append_and_save(Role::user, "before saving");
  WexoAIConsoleVM::flush_transcripts();
  EXPECT_FALSE(std::filesystem::exists(chats()) && !std::filesystem::is_empty(chats()));

  const std::filesystem::path doc = home / "first save.svg";
  *document_path = doc;
  vm->append_and_save(Role::assistant, "after saving");
  EXPECT_EQ(read_text(chats() / WexoAIConsoleVM::transcript_file_name(doc)),
            R"([{"role":"user","text":"before saving"},{"role":"assistant","text":"after saving"}])");

  // A moved document no longer finds its transcript.
  auto moved = console_for(home / "moved.svg");
  EXPECT_EQ(moved->lines().size(), 1u);

  // The shared console never touches a file.
  WexoAIConsoleVM::shared().append_and_save(Role::user, "shared");
  WexoAIConsoleVM::flush_transcripts();
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(chats())) ++files;
  EXPECT_EQ(files, 1u);
}

TEST_F(AIConsole, outside_tools_find_the_transcript_by_the_path_digest_and_read_a_compact_array) {
  if (!korvi::testing::program_on_path("sha256sum") || !korvi::testing::program_on_path("jq"))
    GTEST_SKIP() << "sha256sum or jq is not installed";
  const std::filesystem::path doc = home / "Projekt \u00fcber \"Logos\" $HOME.svg";
  auto vm = console_for(doc);
  vm->append_line(Role::user, "zeichne \u00e4pfel");
  vm->append_line(Role::info, "Generated in 1.0s");
  vm->append_and_save(Role::assistant, "Fertig.\n\u2014 ok");

  std::string digest, error;
  ASSERT_TRUE(korvi::testing::run_program_output({"sh", "-c", "printf %s \"$1\" | sha256sum", "sh", doc.string()},
                                                 &digest, {}, &error))
      << error;
  const std::filesystem::path file = chats() / (digest.substr(0, 64) + ".json");
  WexoAIConsoleVM::flush_transcripts();
  ASSERT_TRUE(std::filesystem::exists(file)) << digest;
  const std::string text = read_text(file);
  EXPECT_EQ(text.find('\n'), std::string::npos);

  std::string roles;
  ASSERT_TRUE(korvi::testing::run_program_output({"jq", "-r", "if type == \"array\" then map(.role) | join(\",\") else "
                                                  "error(\"not an array\") end", file.string()},
                                                 &roles, {}, &error))
      << error;
  EXPECT_EQ(roles, "user,assistant\n");
  std::string compact;
  ASSERT_TRUE(korvi::testing::run_program_output({"jq", "-c", ".", file.string()}, &compact, {}, &error)) << error;
  EXPECT_EQ(compact, text + "\n");
}

// ---- Announcements ----

TEST_F(AIConsole, provider_announcements_are_written_once_per_configuration) {
  WexoAIPrefs::setProvider(Provider::claude);
  settle();
  auto vm = console_for(home / "a.svg");
  EXPECT_TRUE(vm->needs_key());
  EXPECT_FALSE(vm->native_engine());
  vm->append_line(Role::user, "earlier");

  vm->announce_config();
  vm->announce_config();
  const std::string no_key = "AI: " + WexoAIPrefs::title(Provider::claude) +
                             " \u2014 no key yet (add it in Settings \u25b8 AI)";
  ASSERT_EQ(vm->lines().size(), 3u);
  EXPECT_EQ(vm->lines()[1].text, no_key);
  EXPECT_EQ(vm->lines()[1].role, Role::info);

  // A settings change that leaves the tag alone writes nothing.
  platform::UserDefaults::shared().set("WexoAIUseSystemPrompt", false);
  settle();
  EXPECT_EQ(vm->lines().size(), 3u);

  // Adding the key appends exactly one announcement.
  WexoAIPrefs::storeKey(Provider::claude, "sk-ant-secret");
  platform::UserDefaults::shared().set("WexoAITouch", 1);
  settle();
  settle();
  ASSERT_EQ(vm->lines().size(), 4u);
  EXPECT_EQ(vm->lines()[3].text, "AI: " + WexoAIPrefs::aiDefaultModel(Provider::claude) + " \u00b7 own key");
  EXPECT_FALSE(vm->needs_key());
  for (const WexoAIConsoleLine& line : vm->lines()) EXPECT_EQ(line.text.find("sk-ant-secret"), std::string::npos);
}

TEST_F(AIConsole, an_empty_transcript_takes_the_announcement_first_and_the_native_one_waits_for_the_server) {
  WexoAIPrefs::setProvider(Provider::openai);
  settle();
  auto vm = console_for(std::nullopt);
  vm->set_lines({});
  vm->announce_config();
  ASSERT_EQ(vm->lines().size(), 1u);
  EXPECT_TRUE(vm->lines()[0].text.starts_with("AI: "));

  korvi::testing::LoopbackHttpServer server([](const ServerRequest&) {
    return Answer(200, R"({"model":"claude-opus-x","system_prompt_version":"v7","options":[]})");
  });
  point_at(server);
  WexoAIPrefs::setProvider(Provider::native);
  settle();
  auto native = console_for(std::nullopt);
  native->announce_config();
  ASSERT_TRUE(platform::run_main_queue_until([&] { return native->lines().size() == 2; }, std::chrono::seconds(10)));
  EXPECT_EQ(native->lines()[1].text, "AI: claude-opus-x \u00b7 prompt v7");
  EXPECT_EQ(native->server_model(), std::optional<std::string>("claude-opus-x"));
}

// ---- Speed notches and server time ----

TEST_F(AIConsole, the_speed_notch_is_the_saved_one_then_the_default_then_the_first) {
  const std::vector<WexoAISpeedOption> abc = {{"A", "Fast", 0}, {"B", "Balanced", 1}, {"C", "Best", 2}};
  struct Case {
    std::optional<std::string> saved;
    std::optional<std::string> fallback;
    std::string chosen;
  };
  const std::vector<Case> cases = {
      {"A", "B", "A"}, {std::nullopt, "B", "B"}, {std::nullopt, "Z", "A"}, {"Z", "C", "C"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    utilities::CRSettings record = utilities::CRPrefUIObj::shared().settings();
    record.ai_speed_id = c.saved;
    utilities::CRPrefUIObj::shared().set_settings(record);
    auto vm = console_for(std::nullopt);
    korvi::testing::LogCapture log;
    platform::set_min_log_level(platform::LogLevel::Debug);
    vm->apply_server_config({std::nullopt, std::nullopt, abc, c.fallback});
    EXPECT_EQ(vm->speed_id(), std::optional<std::string>(c.chosen));
    EXPECT_TRUE(log.contains("DEBUG AI \u25b8 speed options A,B,C \u2014 on " + c.chosen)) << log.lines().size();
    EXPECT_EQ(vm->speed_label(), abc[static_cast<std::size_t>(vm->speed_index())].label);
  }

  auto vm = console_for(std::nullopt);
  korvi::testing::LogCapture log;
  vm->apply_server_config({});
  EXPECT_EQ(vm->speed_id(), std::nullopt);
  EXPECT_EQ(vm->speed_index(), 0);
  EXPECT_EQ(vm->speed_label(), std::nullopt);
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(AIConsole, choosing_a_notch_saves_it_for_every_window_and_the_current_one_is_ignored) {
  auto vm = console_for(std::nullopt);
  auto other = console_for(std::nullopt);
  const std::vector<WexoAISpeedOption> ab = {{"A", "Fast", 0}, {"B", "Best", 1}};
  vm->apply_server_config({std::nullopt, std::nullopt, ab, "A"});
  other->apply_server_config({std::nullopt, std::nullopt, ab, "A"});

  korvi::testing::LogCapture log;
  platform::set_min_log_level(platform::LogLevel::Debug);
  for (std::int64_t outside : {-1, 2}) vm->set_speed_index(outside);
  vm->set_speed_index(0);
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(utilities::CRPrefUIObj::shared().settings().ai_speed_id, std::nullopt);

  vm->set_speed_index(1);
  EXPECT_EQ(vm->speed_id(), std::optional<std::string>("B"));
  EXPECT_EQ(utilities::CRPrefUIObj::shared().settings().ai_speed_id, std::optional<std::string>("B"));
  EXPECT_TRUE(log.contains("DEBUG AI \u25b8 speed notch 1 (B)"));
  ASSERT_TRUE(platform::run_main_queue_until([&] { return other->speed_id() == std::optional<std::string>("B"); },
                                             std::chrono::seconds(5)));
}

TEST_F(AIConsole, server_time_becomes_one_info_line_with_one_decimal) {
  struct Case {
    std::int64_t ms;
    std::optional<std::string> line;
  };
  const std::vector<Case> cases = {
      {2345, "Generated in 2.3s"}, {2350, "Generated in 2.4s"}, {61999, "Generated in 62.0s"},
      {1, "Generated in 0.0s"},    {0, std::nullopt},           {-5, std::nullopt}};
  for (const Case& c : cases) {
    auto vm = console_for(std::nullopt);
    vm->note_server_time(c.ms);
    if (!c.line) {
      EXPECT_EQ(vm->lines().size(), 1u) << c.ms;
      continue;
    }
    ASSERT_EQ(vm->lines().size(), 2u);
    EXPECT_EQ(vm->lines()[1].text, *c.line);
    EXPECT_EQ(vm->lines()[1].role, Role::info);
  }
}

// ---- Prompts ----

TEST_F(AIConsole, built_in_prompt_and_the_rule_step_of_custom_base_prompts) {
  const std::string& built_in = ai_json_system_prompt();
  std::size_t code_points = 0, feeds = 0;
  for (unsigned char c : built_in) code_points += (c & 0xC0) != 0x80, feeds += c == '\n';
  EXPECT_EQ(code_points, 4175u);
  EXPECT_EQ(feeds, 12u);
  EXPECT_NE(built_in.find(aiLanguageRule()), std::string::npos);

  const std::string both_rules = "Draw with \"action\" objects.\n" + aiLanguageRule();
  struct Case {
    const char* name;
    std::optional<bool> use_system;
    std::optional<std::string> base;
    std::string text;
    bool custom;
  };
  const std::vector<Case> cases = {
      {"defaults", std::nullopt, std::nullopt, built_in, false},
      {"blank base", true, std::string(" \n\t "), built_in, false},
      {"base equal to the built-in", true, built_in, built_in, false},
      {"custom base gets both rules", true, std::string("Be bold."),
       "Be bold." + aiOutputRule() + "\n" + aiLanguageRule(), true},
      {"custom base with both rules is unchanged", true, both_rules, both_rules, true},
      {"switch off, no base", false, std::nullopt, "", true},
      {"switch off keeps the base bare", false, std::string("Be bold."), "Be bold.", true},
  };
  platform::UserDefaults& d = platform::UserDefaults::shared();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d.remove("WexoAIUseSystemPrompt");
    d.remove("WexoAIBasePrompt");
    if (c.use_system) d.set("WexoAIUseSystemPrompt", *c.use_system);
    if (c.base) d.set("WexoAIBasePrompt", *c.base);
    const WexoAISingleReplyPrompt prompt = single_reply_prompt();
    EXPECT_EQ(prompt.text, c.text);
    EXPECT_EQ(prompt.custom, c.custom);
  }
}

TEST_F(AIConsole, the_user_message_carries_the_raster_notice_only_for_a_raster_document) {
  EXPECT_EQ(single_reply_user_message("<svg/>", "a cat", false), "Current SVG document:\n<svg/>\n\nUser request: a cat");
  const std::string raster = single_reply_user_message("<svg/>", "a cat", true);
  EXPECT_TRUE(raster.starts_with("IMPORTANT \u2014 this document is a RASTER PHOTOGRAPH"));
  EXPECT_EQ(raster, raster_overlay_notice() + "Current SVG document:\n<svg/>\n\nUser request: a cat");
  EXPECT_EQ(raster_overlay_notice().back(), '\n');
}

TEST_F(AIConsole, the_reply_action_record_and_the_error_descriptions) {
  struct Case {
    const char* json;
    std::optional<std::string> action, svg, message;
  };
  const std::vector<Case> cases = {
      {R"({"action":"none","message":"Hi"})", "none", std::nullopt, "Hi"},
      {R"({"action":"insert","svg":"<svg/>","message":null,"confidence":0.9})", "insert", "<svg/>", std::nullopt},
      {R"({"action":"repaint","svg":null})", "repaint", std::nullopt, std::nullopt},
      {R"({"svg":"<svg/>","message":"no action"})", std::nullopt, std::nullopt, std::nullopt},
      {R"({"action":3,"svg":"<svg/>"})", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<WexoAIAction> a = parseAIAction(c.json);
    ASSERT_EQ(a.has_value(), c.action.has_value()) << c.json;
    if (!a) continue;
    EXPECT_EQ(a->action, *c.action);
    EXPECT_EQ(a->svg, c.svg);
    EXPECT_EQ(a->message, c.message);
  }
  EXPECT_STREQ(WexoAIError::http(500, "The server is having a moment.").what(), "The server is having a moment.");
  EXPECT_STREQ(WexoAIError::badResponse().what(), "The model returned no usable content.");
  EXPECT_STREQ(WexoAIError::api("Daily AI limit reached.").what(), "Daily AI limit reached.");
}

// ---- Sending ----

TEST_F(AIConsole, send_refuses_what_cannot_start_and_keeps_the_prompt_where_it_should) {
  auto engine = std::make_shared<FakeEngine>();
  const WexoAIConsoleWindow window{engine, nullptr};
  const WexoAIConsoleWindow no_engine{nullptr, nullptr};

  struct Case {
    const char* name;
    std::string prompt;
    const WexoAIConsoleWindow* window;
    bool busy;
    std::vector<std::pair<Role, std::string>> added;
    std::string prompt_after;
  };
  const std::vector<Case> cases = {
      {"empty prompt", "  \n ", &window, false, {}, "  \n "},
      {"busy", "a star", &window, true, {}, "a star"},
      {"no window", "a star", nullptr, false, {{Role::error, "No active document."}}, "a star"},
      {"no engine", "a star", &no_engine, false, {{Role::error, "No active document."}}, "a star"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto vm = console_for(std::nullopt);
    vm->prompt.set(c.prompt);
    vm->busy.set(c.busy);
    const std::size_t before = vm->lines().size();
    vm->send(c.window);
    std::vector<std::pair<Role, std::string>> added = roles_and_texts(*vm);
    added.erase(added.begin(), added.begin() + static_cast<std::ptrdiff_t>(before));
    EXPECT_EQ(added, c.added);
    EXPECT_EQ(vm->prompt(), c.prompt_after);
    EXPECT_EQ(vm->busy(), c.busy);
  }
}

TEST_F(AIConsole, slash_prompt_shows_the_prompt_in_use_without_a_document) {
  for (const char* typed : {"/prompt", "  /PROMPT   "}) {
    auto vm = console_for(std::nullopt);
    vm->pending.set({WexoAIAttachment{"image/jpeg", "AAAA"}});
    vm->prompt.set(typed);
    vm->send(nullptr);
    ASSERT_EQ(vm->lines().size(), 5u) << typed;
    EXPECT_EQ(vm->lines()[1].role, Role::user);
    EXPECT_EQ(vm->lines()[1].text, utilities::trimmed(typed));
    EXPECT_EQ(vm->lines()[2].text, "\u2301 prompt debug \u2014 native \u00b7 auto \u00b7 one-shot JSON");
    EXPECT_EQ(vm->lines()[3].text, "\u2301 SYSTEM PROMPT (4175 chars):\n" + ai_json_system_prompt());
    EXPECT_EQ(vm->lines()[4].text,
              "\u2301 USER MESSAGE shape: \"Current SVG document:\\n<full document SVG>\\n\\nUser request: <your "
              "text>\"");
    EXPECT_EQ(vm->prompt(), "");
    EXPECT_EQ(vm->pending().size(), 1u);
    EXPECT_FALSE(vm->busy());
  }
  platform::UserDefaults::shared().set("WexoAIUseSystemPrompt", false);
  auto vm = console_for(std::nullopt);
  vm->prompt.set("/prompt");
  vm->send(nullptr);
  EXPECT_EQ(vm->lines()[3].text, "\u2301 SYSTEM PROMPT (0 chars):\n");
}

TEST_F(AIConsole, a_provider_without_a_key_consumes_the_request_and_says_so) {
  WexoAIPrefs::setProvider(Provider::gemini);
  settle();
  auto vm = console_for(std::nullopt);
  auto engine = std::make_shared<FakeEngine>();
  const WexoAIConsoleWindow window{engine, nullptr};
  vm->pending.set({WexoAIAttachment{"image/jpeg", "AAAA"}});
  vm->prompt.set("   ");
  vm->send(&window);
  const std::vector<std::pair<Role, std::string>> expected = {
      {Role::info, WexoAIConsoleVM::welcome_text()},
      {Role::user, "\U0001F4CE1 (image attached)"},
      {Role::error, "No API key for " + WexoAIPrefs::title(Provider::gemini) + " \u2014 add it in Settings \u25b8 AI."}};
  EXPECT_EQ(roles_and_texts(*vm), expected);
  EXPECT_EQ(vm->prompt(), "");
  EXPECT_TRUE(vm->pending().empty());
  EXPECT_FALSE(vm->busy());
  EXPECT_TRUE(vm->busy_started());
}

// ---- The request driver ----

TEST_F(AIConsole, a_native_request_sends_the_document_and_the_request_and_leaves_the_model_to_the_server) {
  korvi::testing::LoopbackHttpServer server([](const ServerRequest& r) {
    if (r.path == "/ai/config") return Answer(200, R"({"model":"server-model","options":[]})");
    return Answer(403, R"({"error":"daily_limit","limit":20})");
  });
  point_at(server);
  auto vm = console_for(home / "d.svg");
  auto engine = std::make_shared<FakeEngine>();
  const WexoAIConsoleWindow window{engine, nullptr};
  vm->prompt.set("  a blue square ");
  korvi::testing::LogCapture log;
  platform::set_min_log_level(platform::LogLevel::Debug);
  vm->send(&window);
  EXPECT_TRUE(vm->busy());
  ASSERT_TRUE(wait_idle(*vm));

  // The configuration is fetched before the completion is sent.
  const std::vector<ServerRequest> seen = server.requests();
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen.front().path, "/ai/config");
  const std::vector<ServerRequest> sent = posts_to_ai(server);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(seen.back().path, "/ai");
  const nlohmann::json body = nlohmann::json::parse(sent[0].body);
  EXPECT_EQ(body, (nlohmann::json{{"system", ai_json_system_prompt()},
                                  {"user", "Current SVG document:\n<svg width=\"10\" height=\"10\"/>\n\nUser request: "
                                           "a blue square"}}));
  EXPECT_EQ(vm->server_model(), std::optional<std::string>("server-model"));
  EXPECT_EQ(vm->last_request, "a blue square");

  // Debug lines are off by default; the failure is one error line.
  const std::vector<std::pair<Role, std::string>> expected = {
      {Role::info, WexoAIConsoleVM::welcome_text()},
      {Role::user, "a blue square"},
      {Role::error, "Daily AI limit reached (20 calls/day). Try again tomorrow."}};
  EXPECT_EQ(roles_and_texts(*vm), expected);
  EXPECT_FALSE(vm->agent_running());
  EXPECT_EQ(vm->busy_status(), std::nullopt);
  EXPECT_TRUE(log.contains("DEBUG AI \u25b8 prompt: a blue square [0 image(s)]"));
  const std::size_t user_chars = body["user"].get<std::string>().size();
  EXPECT_TRUE(log.contains("DEBUG AI \u25b8 sent " + std::to_string(user_chars) +
                           " chars (provider native, model (server default) [auto], doc svg 29 chars, 0 image(s))"));
  EXPECT_TRUE(log.contains("ERR AI \u2717 error: Daily AI limit reached (20 calls/day). Try again tomorrow."));
  EXPECT_EQ(read_text(chats() / WexoAIConsoleVM::transcript_file_name(home / "d.svg")),
            R"([{"role":"user","text":"a blue square"},)"
            R"({"role":"error","text":"Daily AI limit reached (20 calls/day). Try again tomorrow."}])");
}

TEST_F(AIConsole, the_native_model_comes_from_the_notch_then_the_choice_and_debug_lines_follow_the_switch) {
  struct Case {
    const char* name;
    std::optional<std::string> notch;
    std::optional<std::string> choice;
    std::optional<bool> debug;
    std::optional<std::string> model;  // in the body
    std::size_t debug_lines;
  };
  const std::vector<Case> cases = {
      {"notch wins", "fast-1", "gpt-5", true, "fast-1", 3},
      {"model choice", std::nullopt, "gpt-5", std::nullopt, "gpt-5", 0},
      {"debug off", std::nullopt, "gpt-5", false, "gpt-5", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    korvi::testing::LoopbackHttpServer server([](const ServerRequest&) { return Answer(500, "{}"); });
    point_at(server);
    platform::UserDefaults& d = platform::UserDefaults::shared();
    d.remove("WexoAIDebugPrompt");
    if (c.debug) d.set("WexoAIDebugPrompt", *c.debug);
    if (c.choice) d.set("WexoOpenAIModel", *c.choice);
    auto vm = console_for(std::nullopt);
    if (c.notch) vm->apply_server_config({std::nullopt, std::nullopt, {{*c.notch, "Fast", 0}}, std::nullopt});
    auto engine = std::make_shared<FakeEngine>();
    engine->throws = true;
    const WexoAIConsoleWindow window{engine, nullptr};
    vm->prompt.set("x");
    vm->send(&window);
    ASSERT_TRUE(wait_idle(*vm));
    const std::vector<ServerRequest> seen = posts_to_ai(server);
    ASSERT_EQ(seen.size(), 1u);
    const nlohmann::json body = nlohmann::json::parse(seen[0].body);
    EXPECT_EQ(body.value("model", std::string()), c.model.value_or(""));
    // An engine that cannot give its text sends an empty document.
    EXPECT_EQ(body["user"], "Current SVG document:\n\n\nUser request: x");
    std::vector<std::string> debug;
    for (const WexoAIConsoleLine& line : vm->lines())
      if (line.text.starts_with("\u2301")) debug.push_back(line.text);
    ASSERT_EQ(debug.size(), c.debug_lines);
    if (!debug.empty()) {
      const std::size_t system_chars = 4175;
      EXPECT_EQ(debug[0], "\u2301 one-shot native \u00b7 " + *c.model + " \u00b7 system " +
                              std::to_string(system_chars) + " chars \u00b7 user 39 chars");
      EXPECT_TRUE(debug[1].starts_with("\u2301 system \u25b8 You are an assistant"));
      EXPECT_EQ(debug[2], "\u2301 user \u25b8 Current SVG document:\n\n\nUser request: x");
    }
    EXPECT_EQ(vm->lines().back().role, Role::error);
    d.remove("WexoOpenAIModel");
  }
}

TEST_F(AIConsole, a_direct_provider_takes_the_single_reply_road_with_its_key_and_the_images) {
  // With the agent loop off; the loop's road has tests of its own.
  platform::UserDefaults::shared().set("WexoAIAgentLoop", false);
  korvi::testing::LoopbackHttpServer server([](const ServerRequest&) {
    return Answer(401, R"({"error":{"message":"invalid x-api-key"}})");
  });
  point_at(server);
  WexoAIPrefs::setProvider(Provider::claude);
  WexoAIPrefs::storeKey(Provider::claude, "sk-ant-key");
  platform::UserDefaults& d = platform::UserDefaults::shared();
  d.set("WexoAIResolvedModel.claude", "claude-test-1");
  d.set("WexoAIResolvedModelAt.claude",
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count());
  settle();
  auto vm = console_for(std::nullopt);
  auto engine = std::make_shared<FakeEngine>();
  const WexoAIConsoleWindow window{engine, nullptr};
  vm->pending.set({WexoAIAttachment{"image/jpeg", "QUJD"}});
  vm->prompt.set("like this");
  vm->send(&window);
  ASSERT_TRUE(wait_idle(*vm));
  const std::vector<ServerRequest> seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].headers.at("x-api-key"), "sk-ant-key");
  const nlohmann::json body = nlohmann::json::parse(seen[0].body);
  EXPECT_EQ(body["model"], "claude-test-1");
  EXPECT_EQ(body["system"], ai_json_system_prompt());
  const nlohmann::json content = body["messages"][0]["content"];
  ASSERT_EQ(content.size(), 2u);
  EXPECT_EQ(content[0]["type"], "image");
  EXPECT_EQ(content[1]["text"], "Current SVG document:\n<svg width=\"10\" height=\"10\"/>\n\nUser request: like this" +
                                    ai_image_sentence());
  EXPECT_EQ(vm->lines()[1].text, "\U0001F4CE1 like this");
  EXPECT_EQ(vm->lines().back().role, Role::error);
  for (const WexoAIConsoleLine& line : vm->lines()) EXPECT_EQ(line.text.find("sk-ant-key"), std::string::npos);
}

// ---- The whole road: send, the server's reply, the document ----

// Replies of the model as the native server hands them over, and what each
// does to a document.
struct ReplyCase {
  const char* name;
  Answer answer;
  // The lines after the user's line, by role and text ("" matches any text
  // that starts with the prefix given in `prefix`).
  std::vector<std::pair<Role, std::string>> vector_lines;
  bool vector_changes;
};

Answer content(const std::string& reply) { return Answer(200, nlohmann::json{{"content", reply}}.dump()); }

const char* kSquare =
    "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect id=\"sq\" x=\"5\" y=\"5\" width=\"9\" height=\"9\" "
    "fill=\"#00aa00\"/></svg>";

const std::string kIncomplete =
    "Incomplete reply: the model hit its output limit and the JSON is truncated. Try a simpler request or a smaller "
    "document.";

std::vector<ReplyCase> reply_cases() {
  const std::string insert = nlohmann::json{{"action", "insert"}, {"svg", kSquare}, {"message", "Added a square"}}.dump();
  const std::string replace =
      nlohmann::json{{"action", "replace"},
                     {"svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 800 600\"><circle id=\"sun\" "
                             "cx=\"400\" cy=\"300\" r=\"50\" fill=\"#ffcc00\"/></svg>"}}
          .dump();
  const std::string fenced =
      "```json\n" +
      nlohmann::json{{"action", "insert"}, {"svg", "<rect id=\"sq\" width=\"4\" height=\"4\"/>"}, {"message", "Added"}}
          .dump() +
      "\n```";
  return {
      {"JSON insert", content(insert), {{Role::assistant, "Added a square"}}, true},
      {"JSON replace", content(replace), {{Role::assistant, "Document updated."}}, true},
      {"bare SVG", content(kSquare), {{Role::assistant, "Inserted the generated artwork."}}, true},
      {"fenced JSON", content(fenced), {{Role::assistant, "Added"}}, true},
      {"JSON cut at max_tokens", content("{\"action\": \"replace\", \"svg\": \"<svg xmlns=\\\"http://www.w3.org/2000/svg\\\"><rect"),
       {{Role::error, kIncomplete}}, false},
      {"prose around SVG", content(std::string("Here you are:\n") + kSquare + "\nEnjoy!"),
       {{Role::assistant, "Inserted the generated artwork."}}, true},
      {"a script and a file href",
       content("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">"
               "<script>alert(1)</script><image xlink:href=\"file:///etc/passwd\" width=\"5\" height=\"5\"/>"
               "<rect id=\"sq\" width=\"3\" height=\"3\" onclick=\"steal()\"/></svg>"),
       {{Role::assistant, "Inserted the generated artwork."}}, true},
      {"none", content(R"({"action":"none","message":"Use the Pen tool (P)."})"),
       {{Role::assistant, "Use the Pen tool (P)."}}, false},
      {"plain prose", content("I cannot draw that."),
       {{Role::error, "Unrecognized model reply: I cannot draw that."}}, false},
      {"empty", content(""), {{Role::error, "The model returned no usable content."}}, false},
      {"an HTML 200", Answer(200, "<html><body>Welcome</body></html>"),
       {{Role::error, "The model returned no usable content."}}, false},
  };
}

class AIConsoleRoad : public AIConsole {
 protected:
  void SetUp() override {
    AIConsole::SetUp();
    skiabridge::SmartObjects::installRasterizer();
  }

  // Sends `request` through a fake native server that answers `answer`;
  // the lines written after the user's line.
  std::vector<std::pair<Role, std::string>> run(WexoAIConsoleVM& vm, const WexoAIConsoleWindow& window,
                                                const Answer& answer, const std::string& request) {
    korvi::testing::LoopbackHttpServer server([answer](const ServerRequest& r) {
      if (r.path == "/ai/config") return Answer(200, R"({"model":"m","options":[]})");
      return answer;
    });
    point_at(server);
    vm.prompt.set(request);
    const std::size_t before = vm.lines().size();
    vm.send(&window);
    EXPECT_TRUE(wait_idle(vm));
    std::vector<std::pair<Role, std::string>> out = roles_and_texts(vm);
    out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(before));
    EXPECT_FALSE(out.empty());
    if (!out.empty()) {
      EXPECT_EQ(out.front(), std::make_pair(Role::user, utilities::trimmed(request)));
      out.erase(out.begin());
    }
    return out;
  }

  korvi::testing::TempDir engine_dir;
  platform::UserDefaults engine_defaults{engine_dir / "defaults.json"};
  utilities::CRPrefUIObj engine_prefs{engine_defaults};
};

const char* kVectorDocument =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
    "<g id=\"L1\"><title>Layer 1</title>"
    "<rect id=\"a\" x=\"10\" y=\"10\" width=\"20\" height=\"20\" fill=\"#ff0000\"/></g></svg>";

TEST_F(AIConsoleRoad, each_reply_changes_a_vector_document_in_one_undo_step_or_not_at_all) {
  for (const ReplyCase& c : reply_cases()) {
    SCOPED_TRACE(c.name);
    std::shared_ptr<brenlow::WexoSkiaEngine> engine = brenlow::WexoSkiaEngine::create({&engine_prefs, &engine_defaults});
    ASSERT_TRUE(engine->bootMaster(kVectorDocument));
    skiabridge::WexoSkiaModel& master = *engine->native_model;
    const std::string before = master.serializeMaster().value_or("");
    const std::size_t steps = master.undoStackLabels().size();
    auto vm = console_for(home / "v.svg");
    const WexoAIConsoleWindow window{std::make_shared<brenlow::WexoSkiaAIConsoleEngine>(engine), nullptr};

    EXPECT_EQ(run(*vm, window, c.answer, "draw it"), c.vector_lines);
    const std::string after = master.serializeMaster().value_or("");
    EXPECT_EQ(master.undoStackLabels().size(), steps + (c.vector_changes ? 1 : 0));
    EXPECT_EQ(after != before, c.vector_changes) << after;
    EXPECT_EQ(after.find("<script"), std::string::npos);
    EXPECT_EQ(after.find("file:"), std::string::npos);
    EXPECT_EQ(after.find("onclick"), std::string::npos);
    if (std::string(c.name) == "JSON replace") {
      EXPECT_EQ(after.find("id=\"a\""), std::string::npos) << after;
      EXPECT_NE(after.find("#ffcc00"), std::string::npos);
      EXPECT_NE(after.find("width=\"800\""), std::string::npos) << after;
    } else if (c.vector_changes) {
      EXPECT_NE(after.find("id=\"a\""), std::string::npos);
    }
    if (c.vector_changes) {
      ASSERT_TRUE(master.undo());
      EXPECT_EQ(master.serializeMaster().value_or(""), before);
    }
    EXPECT_FALSE(vm->busy());
  }
}

TEST_F(AIConsoleRoad, on_a_raster_document_artwork_becomes_a_layer_named_after_the_request) {
  for (const ReplyCase& c : reply_cases()) {
    SCOPED_TRACE(c.name);
    std::shared_ptr<skiabridge::WexoDivuzModel> photo = skiabridge::WexoDivuzModel::create();
    std::string error;
    ASSERT_TRUE(photo->files().newDocumentWithWidth(120, 80, 72, 3, 1, 0xFFFFFF, &error)) << error;
    const std::string before = photodoc::testing::DocumentState::of(*photo->divuzDocument());
    const std::int64_t layers = photo->layerCount();
    const std::size_t steps = photo->historyLabels().size();
    auto engine = std::make_shared<FakeEngine>();
    auto vm = console_for(home / "photo.png");
    const WexoAIConsoleWindow window{engine, photo};

    std::vector<std::pair<Role, std::string>> lines = run(*vm, window, c.answer, "  a green square ");
    // The request embedded the overlay, never the vector engine's text.
    EXPECT_TRUE(engine->imported.empty());
    EXPECT_TRUE(engine->replaced.empty());
    const bool adds_layer = c.vector_changes;
    if (adds_layer) {
      ASSERT_EQ(lines.size(), 2u);
      EXPECT_EQ(lines[0], c.vector_lines[0]);
      EXPECT_EQ(lines[1], std::make_pair(Role::info, std::string("Added as a new layer \u201cAI: a green square\u201d "
                                                                 "\u2014 see the Layers palette.")));
      EXPECT_EQ(photo->layerCount(), layers + 1);
      EXPECT_EQ(photo->historyLabels().size(), steps + 1);
      const std::optional<std::vector<std::uint8_t>> source =
          photo->smartObjects().smartObjectSource(photo->layers().activeLayerId());
      ASSERT_TRUE(source);
      const std::string text(source->begin(), source->end());
      EXPECT_EQ(text.find("<script"), std::string::npos) << text;
      EXPECT_EQ(text.find("file:"), std::string::npos) << text;
      ASSERT_TRUE(photo->undo());
      EXPECT_EQ(photodoc::testing::DocumentState::of(*photo->divuzDocument()), before);
    } else {
      EXPECT_EQ(lines, c.vector_lines);
      EXPECT_EQ(photo->historyLabels().size(), steps);
      EXPECT_EQ(photodoc::testing::DocumentState::of(*photo->divuzDocument()), before);
    }
  }
}

TEST_F(AIConsoleRoad, a_raster_request_sends_the_overlay_sized_like_the_canvas_after_the_notice) {
  std::shared_ptr<skiabridge::WexoDivuzModel> photo = skiabridge::WexoDivuzModel::create();
  std::string error;
  ASSERT_TRUE(photo->files().newDocumentWithWidth(120, 80, 72, 3, 1, 0xFFFFFF, &error)) << error;
  auto vm = console_for(std::nullopt);
  const WexoAIConsoleWindow window{std::make_shared<FakeEngine>(), photo};
  korvi::testing::LoopbackHttpServer server([](const ServerRequest& r) {
    if (r.path == "/ai/config") return Answer(200, R"({"options":[]})");
    return content(R"({"action":"none","message":"ok"})");
  });
  point_at(server);
  vm->prompt.set("brighten the sky");
  vm->send(&window);
  ASSERT_TRUE(wait_idle(*vm));
  const std::vector<ServerRequest> sent = posts_to_ai(server);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(sent[0].body)["user"],
            raster_overlay_notice() +
                "Current SVG document:\n<svg width=\"120\" height=\"80\" viewBox=\"0 0 120 80\" "
                "xmlns=\"http://www.w3.org/2000/svg\"></svg>\n\nUser request: brighten the sky");
  EXPECT_EQ(vm->lines().back().text, "ok");
}

}  // namespace
