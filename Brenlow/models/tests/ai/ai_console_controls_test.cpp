// What the AI console palette shows of its model: enabling, the hint, the
// busy row, Stop, the base-prompt menu and the lines' inline Markdown.

#include <gtest/gtest.h>

#include <chrono>

#include "Brenlow/models/ai/WexoAIConsoleControls.h"
#include "Brenlow/models/ai/WexoAIPrefs.h"
#include "packages/utilities/app-support/secret_store.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace {

using namespace brenlow::ai;
using Role = WexoAIConsoleLine::Role;

class AIConsoleControls : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    platform::UserDefaults& d = platform::UserDefaults::shared();
    for (const std::string& k : d.keys_with_prefix("WexoAI")) d.remove(k);
    WexoAIPrefs::useStores({&d, std::make_shared<utilities::MemorySecretStore>(), nullptr, 0.001});
    vm = WexoAIConsoleVM::make([] { return std::optional<std::filesystem::path>(); });
  }
  void TearDown() override { WexoAIPrefs::useStores({}); }
  std::shared_ptr<WexoAIConsoleVM> vm;
};

TEST_F(AIConsoleControls, controls_follow_busy_the_key_the_prompt_and_the_attachments) {
  vm->needs_key.set(false);
  vm->prompt.set(" \t ");
  WexoAIConsoleControls c = ai_console_controls(*vm);
  EXPECT_FALSE(c.send) << "a prompt of spaces sends nothing";
  EXPECT_TRUE(c.attach);
  EXPECT_FALSE(c.hint) << "the field holds text";
  vm->prompt.set("");
  EXPECT_TRUE(ai_console_controls(*vm).hint);
  vm->pending.set(std::vector<WexoAIAttachment>(4));
  c = ai_console_controls(*vm);
  EXPECT_FALSE(c.attach);
  EXPECT_TRUE(c.send);
  EXPECT_EQ(c.counter, "4/4");
  vm->pending.set(std::vector<WexoAIAttachment>(3));
  EXPECT_TRUE(ai_console_controls(*vm).attach);

  vm->append_line(Role::user, "hi");
  EXPECT_FALSE(ai_console_controls(*vm).hint) << "gone once a request is in the transcript";

  WexoAIPrefs::setProvider(WexoAIPrefs::Provider::claude);
  vm->needs_key.set(true);
  c = ai_console_controls(*vm);
  EXPECT_FALSE(c.attach || c.send || c.input_field || c.base_prompt_menu);
  EXPECT_EQ(c.placeholder, "Add your " + WexoAIPrefs::title(WexoAIPrefs::Provider::claude) + " API key in Settings \u25b8 AI to send");
  EXPECT_EQ(c.send_help, c.placeholder);

  vm->needs_key.set(false);
  vm->busy.set(true);
  c = ai_console_controls(*vm);
  EXPECT_FALSE(c.send || c.attach || c.speed_row);
  EXPECT_TRUE(c.busy_row);
}

TEST_F(AIConsoleControls, busy_row_and_stop) {
  vm->busy.set(true);
  const auto start = std::chrono::system_clock::now();
  vm->busy_started.set(start);
  vm->busy_phrases.clear();
  EXPECT_EQ(ai_busy_row_text(*vm, start), "Elaborating\u2026 0s");
  vm->busy_phrases = {"a", "b"};
  EXPECT_EQ(ai_busy_row_text(*vm, start + std::chrono::seconds(7)), "b\u2026 7s");
  vm->busy_status.set("turn 3/12 \u00b7 svg_create_path");
  EXPECT_EQ(ai_busy_row_text(*vm, start + std::chrono::seconds(11)), "turn 3/12 \u00b7 svg_create_path\u2026 11s");

  ai_stop_agent(*vm);
  EXPECT_FALSE(vm->stop_requested()) << "nothing to stop without the agent loop";
  vm->agent_running.set(true);
  EXPECT_TRUE(ai_console_controls(*vm).stop_shown);
  ai_stop_agent(*vm);
  EXPECT_TRUE(vm->stop_requested());
  EXPECT_EQ(vm->busy_status(), "stopping\u2026");
  EXPECT_FALSE(ai_console_controls(*vm).stop);
}

TEST_F(AIConsoleControls, base_prompt_menu_marks_the_prompt_in_force) {
  WexoPromptPresetStore store;
  WexoAIPromptMenu menu = ai_base_prompt_menu(store);
  EXPECT_TRUE(menu.default_item.checked);
  EXPECT_TRUE(menu.user.empty());
  ASSERT_FALSE(menu.builtin.empty());
  const WexoPromptPreset& first = WexoPromptPresetStore::builtins().front();
  store.apply(first.id);
  menu = ai_base_prompt_menu(store);
  EXPECT_FALSE(menu.default_item.checked);
  EXPECT_TRUE(menu.builtin.front().checked);
  platform::UserDefaults::shared().set("WexoAIBasePrompt", "typed in Settings");
  menu = ai_base_prompt_menu(store);
  EXPECT_TRUE(menu.default_item.checked);
  platform::UserDefaults::shared().set("WexoAIBasePrompt", "  \n");
  EXPECT_TRUE(ai_base_prompt_menu(store).default_item.checked);
  store.apply(std::nullopt);
  EXPECT_FALSE(platform::UserDefaults::shared().contains("WexoAIBasePrompt"));
}

TEST(AIInlineMarkdown, spans_of_a_line) {
  using S = WexoAIInlineSpan;
  struct Case {
    const char* text;
    std::vector<S> spans;
  };
  const std::vector<Case> cases = {
      {"plain", {{"plain"}}},
      {"a **b** c", {{"a "}, {"b", true}, {" c"}}},
      {"use `svg_select` first", {{"use "}, {"svg_select", false, false, true}, {" first"}}},
      {"*it* and [link](https://x)", {{"it", false, true}, {" and link"}}},
      {"2 * 3 = 6 **open", {{"2 * 3 = 6 **open"}}},
      {"snake_case_name", {{"snake_case_name"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ai_inline_markdown(c.text), c.spans) << c.text;
}

}  // namespace
