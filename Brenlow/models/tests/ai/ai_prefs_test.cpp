// The AI settings: keys only in the keyring, model lists and their
// resolution, prompt presets, prompt pieces and the Settings pane's model.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/ai/WexoAIPaneModel.h"
#include "Brenlow/models/ai/WexoAIPrefs.h"
#include "Brenlow/models/ai/WexoOpenAIClient.h"
#include "Brenlow/models/ai/WexoPromptPresetStore.h"
#include "Brenlow/models/ai/ai_prompt_fragments.h"
#include "packages/utilities/app-support/secret_store.h"
#include "packages/utilities/tests/log_capture.h"
#include "platform/http_session.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/loopback_http_server.h"
#include "testing/temp_dir.h"

#include <unistd.h>

#include <cstdlib>

namespace {

using namespace brenlow::ai;
using Provider = WexoAIPrefs::Provider;
using Answer = korvi::testing::LoopbackHttpServer::Answer;
using Request = korvi::testing::LoopbackHttpServer::Request;

// A keyring that keeps nothing: the store of a desktop without one.
class NoKeyring final : public utilities::SecretStore {
 public:
  std::optional<std::string> read(const std::string&, const std::string&) override { return std::nullopt; }
  bool write(const std::string&, const std::string&, const std::string&, const std::string&) override {
    return false;
  }
  void remove(const std::string&, const std::string&) override {}
  bool keepsAcrossLaunches() const override { return false; }
};

// A keyring that outlives the process, in memory.
class FakeKeyring final : public utilities::SecretStore {
 public:
  std::optional<std::string> read(const std::string& s, const std::string& a) override { return inner.read(s, a); }
  bool write(const std::string& s, const std::string& a, const std::string& v, const std::string& l) override {
    return inner.write(s, a, v, l);
  }
  void remove(const std::string& s, const std::string& a) override { inner.remove(s, a); }
  bool keepsAcrossLaunches() const override { return true; }
  utilities::MemorySecretStore inner;
};

class AIPrefs : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    for (const std::string& k : d().keys_with_prefix("WexoAI")) d().remove(k);
    keyring = std::make_shared<FakeKeyring>();
    WexoAIPrefs::useStores({&d(), keyring, &platform::HttpSession::shared(), 0.001});
  }
  void TearDown() override { WexoAIPrefs::useStores({}); }
  static platform::UserDefaults& d() { return platform::UserDefaults::shared(); }
  void pointAt(const korvi::testing::LoopbackHttpServer& server) {
    for (const char* raw : {"claude", "openai", "gemini"}) d().set(std::string("WexoAIBaseURL.") + raw, server.base_url());
  }
  static std::string fileText(const std::filesystem::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::shared_ptr<FakeKeyring> keyring;
  WexoAITask task;
};

TEST_F(AIPrefs, keys_live_in_the_keyring_and_never_in_the_settings_file) {
  EXPECT_EQ(WexoAIPrefs::storeKey(Provider::claude, "  sk-ant-secret-1 \n"), WexoAIPrefs::KeyWrite::stored);
  EXPECT_EQ(WexoAIPrefs::key(Provider::claude), "sk-ant-secret-1");
  EXPECT_EQ(keyring->read("org.korvi.Korvi.ai", "WexoAIKeyAnthropic"), "sk-ant-secret-1");
  d().flush();
  EXPECT_EQ(fileText(d().file()).find("sk-ant-secret-1"), std::string::npos);
  EXPECT_EQ(WexoAIPrefs::storeKey(Provider::claude, " "), WexoAIPrefs::KeyWrite::removed);
  EXPECT_FALSE(WexoAIPrefs::key(Provider::claude));

  // A key an earlier installation left in the settings moves to the keyring.
  d().set("WexoAIKeyGemini", " AIza-old ");
  EXPECT_EQ(WexoAIPrefs::key(Provider::gemini), "AIza-old");
  EXPECT_FALSE(d().contains("WexoAIKeyGemini"));
  EXPECT_EQ(keyring->read("org.korvi.Korvi.ai", "WexoAIKeyGemini"), "AIza-old");
  d().flush();
  EXPECT_EQ(fileText(d().file()).find("AIza-old"), std::string::npos);
}

TEST_F(AIPrefs, without_a_keyring_a_key_is_not_kept_and_the_user_is_told) {
  WexoAIPrefs::useStores({&d(), std::make_shared<NoKeyring>(), &platform::HttpSession::shared(), 0.001});
  std::string message;
  EXPECT_EQ(WexoAIPrefs::storeKey(Provider::claude, "sk-1", &message), WexoAIPrefs::KeyWrite::notKept);
  EXPECT_EQ(message, "No keyring is available \u2014 the key was not stored.");
  EXPECT_FALSE(WexoAIPrefs::key(Provider::claude));
  d().flush();
  EXPECT_EQ(fileText(d().file()).find("sk-1"), std::string::npos);
  // A key left in the settings stays usable but is not moved into nothing.
  d().set("WexoAIKeyOpenAI", "sk-legacy");
  EXPECT_EQ(WexoAIPrefs::key(Provider::openai), "sk-legacy");
  EXPECT_TRUE(d().contains("WexoAIKeyOpenAI"));
}

TEST_F(AIPrefs, provider_model_and_prompt_settings_read_afresh) {
  for (const char* raw : {"", "Claude", "nonsense"}) {
    d().set("WexoAIProvider", raw);
    EXPECT_EQ(WexoAIPrefs::provider(), Provider::native) << raw;
  }
  d().set("WexoAIProvider", "gemini");
  EXPECT_TRUE(aiNeedsKey());
  EXPECT_EQ(aiKeyStateTag(), "gemini:false");
  WexoAIPrefs::storeKey(Provider::gemini, "k");
  EXPECT_FALSE(aiNeedsKey());
  EXPECT_EQ(aiKeyStateTag(), "gemini:true");
  EXPECT_EQ(aiKeyStatusLine(Provider::gemini), "AI: gemini-3.1-pro-preview \u00b7 own key");
  EXPECT_EQ(aiKeyStatusLine(Provider::claude), "AI: Claude (own key) \u2014 no key yet (add it in Settings \u25b8 AI)");
  d().set("WexoAIProvider", "native");
  EXPECT_FALSE(aiNeedsKey());
  EXPECT_EQ(aiKeyStateTag(), "native");

  d().set("WexoAIModelChoice.native", "claude-x");
  EXPECT_EQ(WexoAIPrefs::aiDefaultModel(Provider::native), "auto");
  d().set("WexoAIResolvedModel.claude", "claude-opus-9");
  EXPECT_EQ(WexoAIPrefs::aiDefaultModel(Provider::claude), "claude-opus-9");
  d().set("WexoAIModelChoice.claude", " claude-sonnet-1 ");
  EXPECT_EQ(WexoAIPrefs::aiDefaultModel(Provider::claude), "claude-sonnet-1");
  EXPECT_TRUE(WexoAIPrefs::aiUseSystemPrompt());
  EXPECT_EQ(WexoAIPrefs::aiBasePrompt("dflt"), "dflt");
}

TEST_F(AIPrefs, model_lists_pick_the_flagship) {
  const nlohmann::json claude = {{"data", {{{"id", "claude-opus-4-20250101"}}, {{"id", "claude-opus-4-1-20240101"}},
                                           {{"id", "claude-sonnet-9-20250101"}}, {{"id", "gpt-4"}}, {{"x", 1}}}}};
  EXPECT_EQ(WexoAIPrefs::claudeFlagship(claude), "claude-opus-4-1-20240101");
  EXPECT_EQ(WexoAIPrefs::claudeModels(claude).size(), 3u);

  const nlohmann::json openai = {{"data", {{{"id", "gpt-5"}, {"created", 10}}, {{"id", "gpt-5.1"}, {"created", 5}},
                                           {{"id", "gpt-5.2o"}, {"created", 20}}, {{"id", "gpt-4o-realtime"}},
                                           {{"id", "text-embedding-3"}}, {{"id", "o3-mini"}, {"created", 1}}}}};
  EXPECT_EQ(WexoAIPrefs::openAIFlagship(openai), "gpt-5.1");
  EXPECT_EQ(WexoAIPrefs::openAIModels(openai), (std::vector<std::string>{"gpt-5.2o", "gpt-5", "gpt-5.1", "o3-mini"}));

  auto gem = [](std::string name, bool generates = true) {
    return nlohmann::json{{"name", "models/" + name},
                          {"supportedGenerationMethods", generates ? nlohmann::json{"generateContent"} : nlohmann::json::array()}};
  };
  const nlohmann::json gemini = {{"models", {gem("gemini-2.5-pro-preview-05-06"), gem("gemini-2.5-pro"),
                                             gem("gemini-2.5-pro-preview"), gem("gemini-9-pro", false),
                                             gem("gemini-3-flash"), gem("gemini-2.5-flash-image")}}};
  EXPECT_EQ(WexoAIPrefs::geminiFlagship(gemini), "gemini-2.5-pro");
  EXPECT_EQ(WexoAIPrefs::geminiModels(gemini),
            (std::vector<std::string>{"gemini-3-flash", "gemini-2.5-pro", "gemini-2.5-pro-preview",
                                      "gemini-2.5-pro-preview-05-06"}));
  EXPECT_EQ(WexoAIPrefs::geminiFlagship({{"models", {gem("gemini-2.5-pro-exp"), gem("gemini-3-pro-preview-x")}}}),
            "gemini-3-pro-preview-x");
  EXPECT_EQ(WexoAIPrefs::geminiFlagship({{"models", {gem("gemini-2.0-flash"), gem("gemini-2.5-flash")}}}),
            "gemini-2.5-flash");

  EXPECT_EQ(WexoAIPrefs::parseVersion("4-1-20250805", '-'), (std::vector<int>{4, 1}));
  EXPECT_EQ(WexoAIPrefs::parseVersion("2.5", '.'), (std::vector<int>{2, 5}));
  EXPECT_FALSE(WexoAIPrefs::isNewerVersion({5, 0}, {5}));
  EXPECT_TRUE(WexoAIPrefs::isNewerVersion({5, 1}, {5}));
}

TEST_F(AIPrefs, refresh_stores_the_list_and_drops_a_stale_choice) {
  korvi::testing::LoopbackHttpServer server([](const Request&) {
    return Answer(200, R"({"data":[{"id":"claude-opus-5-20260101"},{"id":"claude-haiku-5"}]})");
  });
  pointAt(server);
  d().set("WexoAIModelChoice.claude", "claude-gone");
  EXPECT_EQ(WexoAIPrefs::resolveModel(task, Provider::claude, " key "), "claude-opus-5-20260101");
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].path, "/v1/models?limit=1000");
  EXPECT_EQ(server.requests()[0].headers.at("x-api-key"), "key");
  EXPECT_FALSE(d().contains("WexoAIModelChoice.claude"));
  EXPECT_EQ(WexoAIPrefs::modelList(Provider::claude).size(), 2u);
  // Within a day the resolution is reused without asking.
  EXPECT_EQ(WexoAIPrefs::resolveModel(task, Provider::claude, "key"), "claude-opus-5-20260101");
  EXPECT_EQ(server.requests().size(), 1u);
  // A blank key asks nothing.
  d().remove("WexoAIResolvedModelAt.claude");
  EXPECT_EQ(WexoAIPrefs::resolveModel(task, Provider::claude, " \n"), "claude-opus-5-20260101");
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(WexoAIPrefs::resolveModel(task, Provider::native, "key"), "auto");
}

TEST_F(AIPrefs, prompt_presets_and_the_active_one) {
  WexoPromptPresetStore none;
  EXPECT_TRUE(none.userPresets().empty());
  EXPECT_EQ(WexoPromptPresetStore::builtins().size(), 3u);
  d().set("WexoAIPromptPresets", nlohmann::json::array({{{"id", "u1"}, {"name", "Mine"}, {"text", "t"}}, {{"id", "u2"}, {"name", "No text"}}}));
  EXPECT_TRUE(WexoPromptPresetStore().userPresets().empty());
  d().set("WexoAIPromptPresets",
          nlohmann::json::array({{{"id", "u1"}, {"name", "Mine"}, {"text", "t"}, {"builtin", true}}}).dump());
  WexoPromptPresetStore store;
  ASSERT_EQ(store.userPresets().size(), 1u);
  EXPECT_FALSE(store.userPresets()[0].builtin);

  const std::string flat = WexoPromptPresetStore::builtins()[1].text;
  d().set("WexoAIBasePrompt", flat + "\n");
  EXPECT_EQ(store.activePresetID(), "builtin.flat-icon");
  d().set("WexoAIBasePrompt", "  \n");
  EXPECT_FALSE(store.activePresetID());
  int told = 0;
  store.addObserver([&] { ++told; });
  store.apply(std::string("u1"));
  EXPECT_EQ(store.activePresetID(), "u1");
  store.apply(std::nullopt);
  EXPECT_FALSE(d().contains("WexoAIBasePrompt"));
  EXPECT_EQ(told, 2);
  EXPECT_EQ(WexoPromptPreset::fromJSON(WexoPromptPresetStore::builtins()[0].toJSON()), WexoPromptPresetStore::builtins()[0]);
}

TEST(AIPromptFragments, busy_phrases_follow_substrings) {
  const std::vector<std::string> night = busyPhrases("A night SKY with a moon over the sea");
  ASSERT_EQ(night.size(), 11u);
  EXPECT_EQ(night[0], "painting the sky");
  EXPECT_EQ(night[1], "lighting up the stars");
  EXPECT_EQ(night[2], "rippling the water");
  EXPECT_EQ(night[3], "studying the composition");
  EXPECT_EQ(busyPhrases("zzz").size(), 8u);
  EXPECT_EQ(busyPhrases("start a search")[0], "working out the star's points");
  EXPECT_EQ(busyPhraseAt(night, 12.9), night[2]);
  EXPECT_EQ(busyPhraseAt(night, -3), night[0]);
}

TEST(AIPromptFragments, output_rules_are_appended_once) {
  const std::string both = withOutputRules("Draw.");
  EXPECT_NE(both.find("- OUTPUT (CRITICAL)"), std::string::npos);
  EXPECT_NE(both.find("- LANGUAGE (CRITICAL)"), std::string::npos);
  EXPECT_EQ(withOutputRules(both), both);
  const std::string onlyLanguage = withOutputRules("reply with \"action\"");
  EXPECT_EQ(onlyLanguage.find("OUTPUT"), std::string::npos);
  EXPECT_TRUE(onlyLanguage.starts_with("reply with \"action\"\n- LANGUAGE"));
}

TEST(AIPromptFragments, answers_are_read_leniently) {
  struct Case {
    std::string answer;
    std::optional<std::string> action;
  };
  const std::vector<Case> cases = {
      {"```json\n{\"action\":\"insert\",\"svg\":\"<svg/>\"}\n```", "insert"},
      {"Here: {\"action\":\"none\",\"message\":\"hi\"} bye", "none"},
      {"{\"svg\":\"<svg/>\"}", std::nullopt},
      {"} then {", std::nullopt},
      {"<svg xmlns=\"http://www.w3.org/2000/svg\"/>", std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<WexoAIAction> a = parseAIAction(c.answer);
    EXPECT_EQ(a ? std::optional<std::string>(a->action) : std::nullopt, c.action) << c.answer;
  }
  EXPECT_EQ(wrapSVGFragment("  <g><svg/></g> "), "<g><svg/></g>");
  EXPECT_EQ(wrapSVGFragment("<rect/>"),
            "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"><rect/></svg>");
  std::optional<SVGPixelSize> s = svgPixelSize("<svg width=\"800.7\" height=\"600\">");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->width, 800);
  EXPECT_EQ(s->height, 600);
  s = svgPixelSize("<svg viewBox=\"0 0 1024 768\">");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->width, 1024);
  EXPECT_FALSE(svgPixelSize("<svg viewBox=\"0 0 -5 768\">"));
  EXPECT_TRUE(isEmptyContextSVG("<svg xmlns=\"x\">  \n </svg>"));
  EXPECT_FALSE(isEmptyContextSVG("<svg><path/></svg>"));
  EXPECT_TRUE(StoredLine::decode(R"({"role":"user","text":"hi"})"));
  EXPECT_FALSE(StoredLine::decode(R"({"role":"user"})"));
}

TEST_F(AIPrefs, the_prompt_dump_is_off_by_default_and_clipped) {
  EXPECT_FALSE(aiDebugPromptEnabled());
  EXPECT_TRUE(aiAgentLoopEnabled());
  d().set("WexoAIDebugPrompt", "yes");
  EXPECT_FALSE(aiDebugPromptEnabled());
  korvi::testing::LogCapture log;
  platform::set_min_log_level(platform::LogLevel::Debug);
  dumpPrompt("sys", std::string(1400, 'a') + std::string(1, 'b') + std::string(600, 'c'), "m", "oneshot claude");
  const std::vector<std::string> lines = log.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find("AI \u25b8 oneshot claude \u00b7 m \u00b7 system 3 chars \u00b7 user 2001 chars"),
            std::string::npos);
  EXPECT_NE(lines[2].find(std::string(1400, 'a') + "\n\u2026[1 chars omitted]\u2026\n" + std::string(600, 'c')),
            std::string::npos);
  EXPECT_EQ(clippedForTranscript("  abc  ", 3), "abc");
  EXPECT_EQ(clippedForTranscript("abcdef", 2), "ab\n\u2026[+4 chars \u2014 type /prompt for the full system prompt]");
}

TEST_F(AIPrefs, system_prompt_follows_the_switch) {
  EXPECT_EQ(aiSystemPrompt(), aiAgentPrompt());
  d().set("WexoAIBasePrompt", "be brief");
  EXPECT_EQ(aiSystemPrompt(), aiAgentPrompt() + "\n\nAdditional instructions from the user's preferences:\nbe brief");
  d().set("WexoAIUseSystemPrompt", false);
  EXPECT_EQ(aiSystemPrompt(), "be brief");
  d().remove("WexoAIBasePrompt");
  EXPECT_EQ(aiSystemPrompt(), "");
}

TEST_F(AIPrefs, the_pane_shows_without_writing_and_a_first_key_picks_its_engine) {
  WexoAIPaneModel pane;
  EXPECT_EQ(WexoAIPaneModel::offeredProviders(),
            (std::vector<Provider>{Provider::native, Provider::claude, Provider::openai, Provider::gemini}));
  // The pane shows the provider requests use: a key alone changes nothing.
  EXPECT_EQ(pane.provider(), Provider::native);
  WexoAIPrefs::storeKey(Provider::gemini, "g");
  EXPECT_EQ(pane.provider(), Provider::native);
  EXPECT_FALSE(pane.canTest(Provider::native));
  EXPECT_FALSE(pane.showsModelRow(Provider::native));
  EXPECT_FALSE(d().contains("WexoAIProvider"));
  pane.chooseProvider(Provider::openai);
  EXPECT_EQ(pane.provider(), Provider::openai);

  d().set("WexoAIProvider", "gemini");
  WexoAIPrefs::storeKey(Provider::gemini, "");
  EXPECT_FALSE(pane.showsModelRow(Provider::gemini));
  pane.setKey(Provider::claude, "c");  // a first Claude key switches to Claude
  EXPECT_EQ(WexoAIPrefs::provider(), Provider::claude);
  pane.setKey(Provider::claude, "c2");
  pane.chooseProvider(Provider::gemini);
  pane.setKey(Provider::claude, "c3");  // an edit of a set key leaves the engine
  EXPECT_EQ(WexoAIPrefs::provider(), Provider::gemini);

  pane.setBasePrompt(aiBuiltInPrompt());
  EXPECT_FALSE(pane.canLoadDefault());
  pane.setBasePrompt(aiBuiltInPrompt() + "!");
  EXPECT_TRUE(pane.canLoadDefault());
  pane.clear();
  EXPECT_FALSE(pane.canClear());
  pane.setBasePrompt("caf\u00e9");
  EXPECT_EQ(pane.basePromptCount(), "4 chars");
}

TEST_F(AIPrefs, the_panes_key_test_and_model_refresh_land_on_the_main_queue) {
  int lists = 0;
  korvi::testing::LoopbackHttpServer server([&](const Request& r) {
    if (r.headers.count("x-api-key") && r.headers.at("x-api-key") == "bad")
      return Answer(401, R"({"error":{"message":"invalid x-api-key"}})");
    ++lists;
    return Answer(200, R"({"data":[{"id":"claude-opus-5"},{"id":"claude-haiku-5"}]})");
  });
  pointAt(server);
  WexoAIPaneModel pane;
  pane.setKey(Provider::claude, "bad");
  pane.runTest(Provider::claude);
  EXPECT_EQ(pane.testState(Provider::claude).kind, WexoAIPaneModel::TestState::Kind::testing);
  EXPECT_FALSE(pane.canTest(Provider::claude));
  ASSERT_TRUE(platform::run_main_queue_until(
      [&] { return pane.testState(Provider::claude).kind != WexoAIPaneModel::TestState::Kind::testing; },
      std::chrono::seconds(10)));
  EXPECT_EQ(pane.testState(Provider::claude), (WexoAIPaneModel::TestState{WexoAIPaneModel::TestState::Kind::fail, "invalid x-api-key"}));
  pane.setKey(Provider::claude, "good");
  EXPECT_EQ(pane.testState(Provider::claude).kind, WexoAIPaneModel::TestState::Kind::idle);

  d().set("WexoAIModelChoice.claude", "claude-old");
  pane.rowShown(Provider::claude);
  ASSERT_TRUE(platform::run_main_queue_until([&] { return !pane.loading(Provider::claude); }, std::chrono::seconds(10)));
  const std::vector<WexoAIPaneModel::ModelOption> options = pane.modelOptions(Provider::claude);
  ASSERT_EQ(options.size(), 3u);
  EXPECT_EQ(options[0].title, "Automatic (claude-opus-5)");
  EXPECT_EQ(pane.modelChoice(Provider::claude), "");
  pane.rowShown(Provider::claude);  // a stored list asks nothing
  EXPECT_FALSE(pane.loading(Provider::claude));
  EXPECT_EQ(lists, 1);

  pane.setKey(Provider::claude, "bad");
  pane.refresh(Provider::claude, false);
  ASSERT_TRUE(platform::run_main_queue_until([&] { return !pane.loading(Provider::claude); }, std::chrono::seconds(10)));
  EXPECT_TRUE(pane.refreshFailed(Provider::claude));
  EXPECT_EQ(pane.modelOptions(Provider::claude).size(), 3u);
}

// Runs inside a private bus with gnome-keyring's Secret Service (see below).
TEST_F(AIPrefs, keys_outlive_the_launch_in_the_secret_service_and_nowhere_else) {
  if (!std::getenv("KORVI_AI_KEYRING_SESSION")) GTEST_SKIP() << "runs inside its own keyring session";
  std::shared_ptr<utilities::SecretStore> ring = utilities::SecretServiceStore::makeIfReachable();
  ASSERT_TRUE(ring);
  WexoAIPrefs::useStores({&d(), ring, &platform::HttpSession::shared(), 0.001});
  korvi::testing::LogCapture log;
  platform::set_min_log_level(platform::LogLevel::Debug);
  ASSERT_EQ(WexoAIPrefs::storeKey(Provider::claude, "sk-ant-kept-4711"), WexoAIPrefs::KeyWrite::stored);
  d().set("WexoAIKeyGemini", "AIza-moved-4711");
  EXPECT_EQ(WexoAIPrefs::key(Provider::gemini), "AIza-moved-4711");
  EXPECT_FALSE(d().contains("WexoAIKeyGemini"));
  d().flush();
  // A second store object, as the next launch makes, finds both.
  std::shared_ptr<utilities::SecretStore> next = utilities::SecretServiceStore::makeIfReachable();
  EXPECT_EQ(next->read("org.korvi.Korvi.ai", "WexoAIKeyAnthropic"), "sk-ant-kept-4711");
  EXPECT_EQ(next->read("org.korvi.Korvi.ai", "WexoAIKeyGemini"), "AIza-moved-4711");
  for (const std::string& line : log.lines()) EXPECT_EQ(line.find("4711"), std::string::npos) << line;
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  ASSERT_FALSE(home.empty());
  for (const std::string& where : {home, d().file().parent_path().string()}) {
    const std::string grep = "grep -rqa -e 'kept-4711' -e 'moved-4711' '" + where + "'";
    EXPECT_NE(std::system(grep.c_str()), 0) << where;
  }
  WexoAIPrefs::storeKey(Provider::claude, "");
  WexoAIPrefs::storeKey(Provider::gemini, "");
  EXPECT_FALSE(next->read("org.korvi.Korvi.ai", "WexoAIKeyAnthropic"));
}

TEST(AIKeyring, a_private_keyring_session_keeps_the_keys) {
  if (std::getenv("KORVI_AI_KEYRING_SESSION")) GTEST_SKIP() << "the session itself";
  if (std::system("command -v dbus-run-session >/dev/null && command -v gnome-keyring-daemon >/dev/null") != 0)
    GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon is not installed";
  korvi::testing::TempDir home;
  const std::string run =
      "HOME='" + home.path().string() + "' XDG_DATA_HOME='" + (home.path() / "data").string() +
      "' KORVI_AI_KEYRING_SESSION=1 dbus-run-session -- sh -c '"
      "printf korvi | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; "
      "exec /proc/" + std::to_string(::getpid()) +
      "/exe --gtest_filter=AIPrefs.keys_outlive_the_launch_in_the_secret_service_and_nowhere_else'";
  EXPECT_EQ(std::system(run.c_str()), 0);
}

}  // namespace
