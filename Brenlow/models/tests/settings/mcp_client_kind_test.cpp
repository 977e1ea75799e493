// The MCP client configuration texts: the exact layout of each kind, the
// escaping of awkward paths, and (outside) that Python's tomllib and jq read
// the path back unchanged from what we wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "Brenlow/models/mcp/WexoMCPClientKind.h"
#include "platform/atomic_file.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

// Checks the names of the client kinds and the configuration text made for each of them, with
// increasing independence from the code under test. Whole texts are first compared with literals,
// then awkward paths are escaped and parsed back in the process, and last the text is written to a
// temporary file that another program parses. The tests share nothing but a constant path, so they
// can run in any order, and the outside checks skip themselves when their program is not
// installed.
TEST(MCPClientKind, raw_values_name_kinds_exactly) {
  struct Case {
    const char* raw;
    std::optional<WexoMCPClientKind> kind;
  };
  // Neither case nor blanks are forgiven: "VSCode" and "claude " name no kind, and the empty text
  // gives nullopt instead of a default. Choosing a fallback is left to the caller.
  const Case cases[] = {
      {"codex", WexoMCPClientKind::codex},   {"claude", WexoMCPClientKind::claude},
      {"vscode", WexoMCPClientKind::vscode}, {"antigravity", WexoMCPClientKind::antigravity},
      {"Codex", std::nullopt},               {"", std::nullopt},
      {"claude ", std::nullopt},             {"VSCode", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(mcp_client_kind_from_raw(c.raw), c.kind) << c.raw;
  // The round trip goes through the list of kinds, so a listed kind whose written name cannot be
  // read back fails here.
  for (WexoMCPClientKind kind : mcp_client_kind_all_cases())
    EXPECT_EQ(mcp_client_kind_from_raw(mcp_client_kind_raw(kind)), kind);
  // An assertion, so that front() is not reached with an empty list.
  ASSERT_EQ(mcp_client_kind_all_cases().size(), 4u);
  EXPECT_EQ(mcp_client_kind_all_cases().front(), WexoMCPClientKind::codex);
}

TEST(MCPClientKind, each_kind_has_its_layout_without_a_final_line_feed) {
  // The space has to come through untouched inside the quoted strings of both formats. Comparing
  // whole texts also pins the indentation and the missing final line feed.
  const std::string path = "/opt/Korvi Pro/bin/Korvi";
  EXPECT_EQ(mcp_config_snippet(WexoMCPClientKind::codex, path),
            "[mcp_servers.brenlowpro]\ncommand = \"/opt/Korvi Pro/bin/Korvi\"\nargs = [\"--mcp-stdio\"]");
  // This layout differs from the Claude one in two places: the outer key is "servers", and the
  // entry carries a "type".
  EXPECT_EQ(mcp_config_snippet(WexoMCPClientKind::vscode, path),
            "{\n  \"servers\": {\n    \"brenlowpro\": {\n      \"type\": \"stdio\",\n"
            "      \"command\": \"/opt/Korvi Pro/bin/Korvi\",\n      \"args\": [\"--mcp-stdio\"]\n    }\n  }\n}");
  const std::string claude = mcp_config_snippet(WexoMCPClientKind::claude, path);
  EXPECT_EQ(claude,
            "{\n  \"mcpServers\": {\n    \"brenlowpro\": {\n"
            "      \"command\": \"/opt/Korvi Pro/bin/Korvi\",\n      \"args\": [\"--mcp-stdio\"]\n    }\n  }\n}");
  EXPECT_EQ(mcp_config_snippet(WexoMCPClientKind::antigravity, path), claude);
}

TEST(MCPClientKind, awkward_paths_are_escaped_and_stay_valid_json) {
  struct Case {
    std::string path;
    std::string escaped;
  };
  // A backslash is doubled, a double quote gains a backslash, a tab and a line feed become
  // two-character escapes, and ü stays as it is. The fourth path, slash, backslash, quote, becomes
  // slash, two backslashes, backslash, quote. Escaping quotes first and backslashes afterwards
  // would double the backslash just added for the quote.
  const Case cases[] = {
      {"C:\\Korvi\\bin", "C:\\\\Korvi\\\\bin"},
      {"/a \"quoted\" dir/Korvi", "/a \\\"quoted\\\" dir/Korvi"},
      {"/tab\there/new\nline", "/tab\\there/new\\nline"},
      {"/\\\"", "/\\\\\\\""},
      {"/Grün/Korvi", "/Grün/Korvi"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mcp_escaped_for_config(c.path), c.escaped) << c.path;
    for (WexoMCPClientKind kind : {WexoMCPClientKind::claude, WexoMCPClientKind::vscode}) {
      // With exceptions off, a text that does not parse comes back as a discarded value, so the
      // failure can name the path that caused it.
      const nlohmann::json read = nlohmann::json::parse(mcp_config_snippet(kind, c.path), nullptr, false);
      ASSERT_FALSE(read.is_discarded()) << c.path;
      // The entry sits under a different outer key for this kind.
      const char* servers = kind == WexoMCPClientKind::vscode ? "servers" : "mcpServers";
      EXPECT_EQ(read[servers]["brenlowpro"]["command"], c.path);
    }
    // TOML basic strings share these escapes with JSON, so one escaped form serves both formats
    // and is looked for here between the quotes of the command line.
    EXPECT_NE(mcp_config_snippet(WexoMCPClientKind::codex, c.path).find("command = \"" + c.escaped + "\""),
              std::string::npos);
  }
}

TEST(MCPClientKind, the_running_executable_is_the_server_path) {
  const std::string path = mcp_server_executable_path();
  // A client starts the server from its own working directory, where a relative path could lead
  // elsewhere.
  EXPECT_TRUE(std::filesystem::path(path).is_absolute()) << path;
  EXPECT_TRUE(std::filesystem::exists(path)) << path;
}

// The path with a quote, a backslash, a tab and a line feed must come back
// unchanged through the peers' own parsers.
const std::string kAwkwardPath = "/tmp/My \"Korvi\" \\ build\tx\ny/Korvi";

TEST(MCPClientKindOutsideCheck, codex_text_reads_back_through_tomllib) {
  // Finding python3 is not enough, since an older one lacks the module, so the import itself is
  // tried. The order matters: the second program is run only when the first check has found it.
  if (!korvi::testing::program_on_path("python3") ||
      !korvi::testing::run_program({"python3", "-c", "import tomllib"})) {
    GTEST_SKIP() << "python3 with tomllib (3.11 or later) is not installed";
  }
  korvi::testing::TempDir dir;
  const std::filesystem::path file = dir / "config.toml";
  ASSERT_TRUE(platform::write_file_atomically(file, mcp_config_snippet(WexoMCPClientKind::codex, kAwkwardPath)));
  std::string output;
  std::string error;
  // tomllib.load wants a file opened in binary mode, hence 'rb'. The script prints the two values
  // as a JSON array, so the comparison here needs no TOML parser and the awkward characters
  // survive the pipe.
  ASSERT_TRUE(korvi::testing::run_program_output(
      {"python3", "-c",
       "import json,sys,tomllib\n"
       "t = tomllib.load(open(sys.argv[1], 'rb'))['mcp_servers']['brenlowpro']\n"
       "print(json.dumps([t['command'], t['args']]))",
       file.string()},
      &output, {}, &error))
      << error;
  const nlohmann::json read = nlohmann::json::parse(output);
  EXPECT_EQ(read[0], kAwkwardPath);
  EXPECT_EQ(read[1], nlohmann::json::array({"--mcp-stdio"}));
}

TEST(MCPClientKindOutsideCheck, json_texts_read_back_through_jq) {
  if (!korvi::testing::program_on_path("jq")) GTEST_SKIP() << "jq is not installed";
  korvi::testing::TempDir dir;
  struct Case {
    WexoMCPClientKind kind;
    const char* filter;
  };
  const Case cases[] = {
      {WexoMCPClientKind::claude, "[.mcpServers.brenlowpro.command, .mcpServers.brenlowpro.args, (.mcpServers.brenlowpro|keys)]"},
      {WexoMCPClientKind::antigravity, "[.mcpServers.brenlowpro.command, .mcpServers.brenlowpro.args, (.mcpServers.brenlowpro|keys)]"},
      {WexoMCPClientKind::vscode, "[.servers.brenlowpro.command, .servers.brenlowpro.args, (.servers.brenlowpro|keys)]"},
  };
  for (const Case& c : cases) {
    // The raw name gives each kind its own file, such as claude.json.
    const std::filesystem::path file = dir / (std::string(mcp_client_kind_raw(c.kind)) + ".json");
    ASSERT_TRUE(platform::write_file_atomically(file, mcp_config_snippet(c.kind, kAwkwardPath)));
    std::string output;
    std::string error;
    ASSERT_TRUE(korvi::testing::run_program_output({"jq", "-c", c.filter, file.string()}, &output, {}, &error))
        << mcp_client_kind_raw(c.kind) << ": " << error;
    const nlohmann::json read = nlohmann::json::parse(output);
    EXPECT_EQ(read[0], kAwkwardPath);
    EXPECT_EQ(read[1], nlohmann::json::array({"--mcp-stdio"}));
    // jq's keys returns names sorted, so these lists are alphabetical; comparing them catches an
    // extra or missing entry that the first two filters would not notice. A braced list of plain
    // strings becomes a JSON array, also when it has just two elements.
    const nlohmann::json keys = c.kind == WexoMCPClientKind::vscode ? nlohmann::json{"args", "command", "type"}
                                                                      : nlohmann::json{"args", "command"};
    EXPECT_EQ(read[2], keys);
  }
}

}  // namespace
}  // namespace brenlow
