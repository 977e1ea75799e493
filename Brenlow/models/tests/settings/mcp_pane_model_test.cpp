// Settings ▸ MCP Server's model: the consent switch off until agreed, the
// stored client and what a value naming no client shows, the transports, and
// Copy with its 1.5 s mark. Outside: jq reads the stored values, and the
// MCP Inspector started from the copied Claude text lists as many tools as
// the pane says.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/mcp/WexoMCPTool.h"
#include "Brenlow/models/settings-panes/WexoMCPPaneModel.h"
#include "korvi_build_paths.h"
#include "packages/utilities/settings/preference_accessors.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "platform/paths.h"
#include "platform/timer.h"
#include "platform/user_defaults.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

// Drives a pane model built from an executable path, a tool count and a copy callback. Copied text
// lands in the fixture's own vector and not on the system clipboard, so tests can count the copies
// and compare them with the shown text. The consent switch and the chosen client live in the
// shared defaults store, which is why their two keys are removed around each test and why a test
// that wants a stored client writes the key before it makes the model. The last two tests hand the
// stored file or the generated text to other programs.
class MCPPane : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    clean();
  }
  void TearDown() override { clean(); }
  static void clean() {
    platform::UserDefaults::shared().remove(WexoMCPPaneModel::kControlKey);
    platform::UserDefaults::shared().remove(WexoMCPPaneModel::kClientKey);
  }
  // The callback holds a pointer to the fixture, so a model made here must not outlive it; the
  // tests keep theirs as locals. The count 42 is fixed so that the wording checks do not depend on
  // the size of the real catalogue.
  WexoMCPPaneModel make(const std::string& path = "/usr/bin/Korvi") {
    return WexoMCPPaneModel(path, 42, [this](const std::string& text) { clipboard.push_back(text); });
  }
  // One entry for each copy, oldest first.
  std::vector<std::string> clipboard;
};

TEST_F(MCPPane, a_fresh_installation_is_off_on_stdio_with_claude) {
  WexoMCPPaneModel model = make();
  EXPECT_FALSE(model.allowControl());
  EXPECT_EQ(model.connection(), WexoMCPConnection::stdio);
  EXPECT_EQ(model.selectedClientKind(), WexoMCPClientKind::claude);
  EXPECT_EQ(model.snippet(), mcp_config_snippet(WexoMCPClientKind::claude, "/usr/bin/Korvi"));
  // A search with rfind from position 0 can match only at the very start, so a result of 0 means
  // that the text begins with these words.
  EXPECT_EQ(model.helpText().rfind("Claude Code: .mcp.json in the project folder, or run  claude mcp add wexo", 0), 0u);
  EXPECT_EQ(model.transportFooter(),
            "Best for everyday use. The client launches Korvi's MCP process when it needs tools.");
  EXPECT_NE(model.toolCountLine().find("The server exposes 42 tools ("), std::string::npos);
  // Building the model and reading its texts must store nothing. Otherwise a mere look at the pane
  // would turn the defaults into choices.
  EXPECT_FALSE(platform::UserDefaults::shared().contains(WexoMCPPaneModel::kControlKey));
  EXPECT_FALSE(platform::UserDefaults::shared().contains(WexoMCPPaneModel::kClientKey));
}

TEST_F(MCPPane, the_switch_is_what_outside_requests_read) {
  WexoMCPPaneModel model = make();
  model.setAllowControl(true);
  // This accessor is separate from the model, so the check covers the stored key and not just the
  // model's own state. Both directions matter: withdrawing consent has to arrive as well.
  EXPECT_TRUE(utilities::mcpExternalControlEnabled());
  model.setAllowControl(false);
  EXPECT_FALSE(utilities::mcpExternalControlEnabled());
  EXPECT_FALSE(model.allowControl());
}

TEST_F(MCPPane, the_stored_client_chooses_text_and_help) {
  struct Case {
    const char* stored;
    WexoMCPClientKind shown;
    const char* help_start;
  };
  // The last two rows name no client, one because of its capital letter and one because it is
  // empty. Both show the Claude text without an error.
  const Case cases[] = {
      {"codex", WexoMCPClientKind::codex, "Add it to ~/.codex/config.toml."},
      {"vscode", WexoMCPClientKind::vscode, "Add it to .vscode/mcp.json"},
      {"antigravity", WexoMCPClientKind::antigravity, "Add it to Antigravity's"},
      {"Codex", WexoMCPClientKind::claude, "Claude Code:"},
      {"", WexoMCPClientKind::claude, "Claude Code:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    platform::UserDefaults::shared().set(WexoMCPPaneModel::kClientKey, std::string(c.stored));
    // A new model is made after each write, so no case relies on a living model noticing a change
    // in the store.
    WexoMCPPaneModel model = make();
    EXPECT_EQ(model.selectedClientKind(), c.shown);
    EXPECT_EQ(model.helpText().rfind(c.help_start, 0), 0u) << model.helpText();
    EXPECT_EQ(model.snippet(), mcp_config_snippet(c.shown, "/usr/bin/Korvi"));
    // Showing it leaves the stored text alone.
    EXPECT_EQ(platform::UserDefaults::shared().get_string(WexoMCPPaneModel::kClientKey, "?"), c.stored);
  }
  WexoMCPPaneModel model = make();
  // The loop leaves the empty text stored; an explicit choice replaces it with the raw name.
  model.setSelectedClientKind(WexoMCPClientKind::codex);
  EXPECT_EQ(platform::UserDefaults::shared().get_string(WexoMCPPaneModel::kClientKey, ""), "codex");
  const std::string codex = model.snippet();
  // The text has three lines, the table heading, the command and the arguments. Without a final
  // line feed that makes two line feeds.
  EXPECT_EQ(std::count(codex.begin(), codex.end(), '\n'), 2);
}

TEST_F(MCPPane, http_is_listed_but_not_taken) {
  EXPECT_EQ(mcp_connection_from_raw("STDIO"), WexoMCPConnection::stdio);
  EXPECT_EQ(mcp_connection_from_raw("HTTP"), WexoMCPConnection::http);
  // The raw names are upper case and matched exactly, unlike the client kinds, whose names are
  // lower case.
  EXPECT_EQ(mcp_connection_from_raw("http"), std::nullopt);
  EXPECT_EQ(mcp_connection_raw(WexoMCPConnection::http), "HTTP");
  WexoMCPPaneModel model = make();
  EXPECT_FALSE(WexoMCPPaneModel::connectionAvailable(WexoMCPConnection::http));
  // The setter refuses a transport that is not available and keeps the current one, with no error
  // to the caller.
  model.setConnection(WexoMCPConnection::http);
  EXPECT_EQ(model.connection(), WexoMCPConnection::stdio);
}

TEST_F(MCPPane, copy_puts_the_shown_text_on_the_clipboard_and_the_mark_clears_after_each_press) {
  // The clock is not passed to the model, so it has to exist before the first copy for the
  // clearing timer to follow advance() instead of real time.
  platform::ManualTimerClock clock;
  WexoMCPPaneModel model = make("/opt/a \"b\"/Korvi");
  model.copySnippet();
  // An assertion, because the next lines index the first entry.
  ASSERT_EQ(clipboard.size(), 1u);
  EXPECT_EQ(clipboard[0], model.snippet());
  EXPECT_NE(clipboard[0].back(), '\n');
  EXPECT_TRUE(model.copied());
  clock.advance(std::chrono::milliseconds(1000));
  // This press comes at 1000 ms and does not postpone the clearing due from the first one. At 1500
  // ms the mark goes out, although the second press is then only 500 ms old.
  model.copySnippet();
  EXPECT_TRUE(model.copied());
  // The first press's clearing comes 1.5 s after it.
  clock.advance(std::chrono::milliseconds(500));
  EXPECT_FALSE(model.copied());
  // Now at 2500 ms, which is 1.5 s after the second press: the mark is still off and no timer is
  // left waiting.
  clock.advance(std::chrono::milliseconds(1000));
  EXPECT_FALSE(model.copied());
  EXPECT_EQ(clock.pending(), 0u);
}

TEST_F(MCPPane, outside_check_jq_reads_the_stored_switch_and_client) {
  if (!korvi::testing::program_on_path("jq")) GTEST_SKIP() << "jq is not installed";
  WexoMCPPaneModel model = make();
  model.setAllowControl(true);
  model.setSelectedClientKind(WexoMCPClientKind::vscode);
  // jq reads the file from another process, so the values must have been written out first.
  ASSERT_TRUE(platform::UserDefaults::shared().flush());
  std::string output;
  ASSERT_TRUE(korvi::testing::run_program_output(
      {"jq", "-c", "[.WexoMCPExternalControl, .WexoMCPClientKind]", platform::user_defaults_file().string()},
      &output));
  EXPECT_EQ(nlohmann::json::parse(output), nlohmann::json::parse(R"([true,"vscode"])"));
}

// The Inspector's command line as scripts/install-deps installs it; nothing
// is fetched.
TEST_F(MCPPane, outside_check_the_inspector_lists_the_pane_s_tool_count_from_the_claude_text) {
  const std::filesystem::path inspector = "/usr/local/lib/korvi-peers/node_modules/.bin/mcp-inspector";
  if (!korvi::testing::program_on_path("node") || !std::filesystem::exists(inspector))
    GTEST_SKIP() << "the MCP Inspector is not installed (scripts/install-deps)";
  korvi::testing::TempDir dir;
  // The real catalogue size replaces the fixture's 42, because it is compared with what the
  // running server answers. It must not be zero, or an empty answer would count as agreement.
  const std::size_t tools = WexoMCPTool::catalog().size();
  ASSERT_GT(tools, 0u);
  // The path given here ends up in the generated text, so it decides which program the Inspector
  // starts. The copy callback can be empty because the text is taken from snippet() directly.
  WexoMCPPaneModel model(KORVI_EXECUTABLE, tools, [](const std::string&) {});
  const std::filesystem::path config = dir / "claude.json";
  ASSERT_TRUE(platform::write_file_atomically(config, model.snippet()));
  std::string output;
  std::string error;
  // The name after --server selects an entry within the configuration file, so it has to equal the
  // one that snippet() writes.
  ASSERT_TRUE(korvi::testing::run_program_output({inspector.string(), "--cli",
                                                  "--config", config.string(), "--server", "brenlowpro", "--method",
                                                  "tools/list"},
                                                 &output, {}, &error))
      << error;
  const nlohmann::json listed = nlohmann::json::parse(output, nullptr, false);
  // A text that does not parse gives a discarded value, which is no object either, so both cases
  // stop here and print the raw output.
  ASSERT_TRUE(listed.is_object()) << output;
  EXPECT_EQ(listed["tools"].size(), tools);
  EXPECT_NE(model.toolCountLine().find("exposes " + std::to_string(listed["tools"].size()) + " tools"),
            std::string::npos);
}

}  // namespace
}  // namespace brenlow
