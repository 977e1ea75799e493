/*
 * Maps each client kind to its raw value and title through one constant table, and builds the
 * configuration text a client needs to start this program as a server. The caller passes the
 * executable path into the snippet, which escapes it before placing it between quotes. Nothing
 * here keeps state, and the views handed out point at string literals, so they stay valid for the
 * whole run.
 */
#include "Brenlow/models/mcp/WexoMCPClientKind.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace brenlow {

namespace {

struct KindRow {
  WexoMCPClientKind kind;
  std::string_view raw;
  std::string_view title;
};

// Rows must stand in the enum's order: the raw and title lookups use the enumerator's value as the
// index, so claude (1) reads the second row.
constexpr KindRow kKinds[] = {
    {WexoMCPClientKind::codex, "codex", "Codex"},
    {WexoMCPClientKind::claude, "claude", "Claude"},
    {WexoMCPClientKind::vscode, "vscode", "VS Code"},
    {WexoMCPClientKind::antigravity, "antigravity", "Antigravity"},
};

constexpr WexoMCPClientKind kCases[] = {WexoMCPClientKind::codex, WexoMCPClientKind::claude,
                                        WexoMCPClientKind::vscode, WexoMCPClientKind::antigravity};

// The first NUL-separated entry of the process's command line.
std::string first_argument() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string first;
  // When the file cannot be read, `first` stays empty, which the caller takes as its cue to fall
  // back.
  std::getline(in, first, '\0');
  return first;
}

}  // namespace

std::span<const WexoMCPClientKind> mcp_client_kind_all_cases() { return kCases; }

std::string_view mcp_client_kind_raw(WexoMCPClientKind kind) { return kKinds[static_cast<int>(kind)].raw; }

std::string_view mcp_client_kind_title(WexoMCPClientKind kind) { return kKinds[static_cast<int>(kind)].title; }

std::optional<WexoMCPClientKind> mcp_client_kind_from_raw(std::string_view raw) {
  for (const KindRow& row : kKinds)
    if (row.raw == raw) return row.kind;
  return std::nullopt;
}

std::string mcp_server_executable_path() {
  std::error_code ec;
  // The error code overload keeps a failed read from throwing, so the fallbacks below get their
  // turn.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec && !program.empty()) return program.string();
  std::string first = first_argument();
  return first.empty() ? std::string("Korvi") : first;
}

std::string mcp_escaped_for_config(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // One pass over the input, so added backslashes are not escaped again: a"b becomes a\"b.
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      default: out += c;
    }
  }
  return out;
}

std::string mcp_config_snippet(WexoMCPClientKind kind, std::string_view executable_path) {
  const std::string path = mcp_escaped_for_config(executable_path);
  if (kind == WexoMCPClientKind::codex) {
    return "[mcp_servers.brenlowpro]\ncommand = \"" + path + "\"\nargs = [\"--mcp-stdio\"]";
  }
  // VS Code differs from the other JSON clients twice: the outer key is "servers", and the entry
  // states its transport type.
  const bool vscode = kind == WexoMCPClientKind::vscode;
  std::string out = "{\n";
  out += vscode ? "  \"servers\": {\n" : "  \"mcpServers\": {\n";
  out += "    \"brenlowpro\": {\n";
  if (vscode) out += "      \"type\": \"stdio\",\n";
  out += "      \"command\": \"" + path + "\",\n";
  out += "      \"args\": [\"--mcp-stdio\"]\n";
  out += "    }\n  }\n}";
  return out;
}

}  // namespace brenlow
