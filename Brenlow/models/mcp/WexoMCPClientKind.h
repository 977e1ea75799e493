#pragma once

// The MCP clients Korvi can hand a configuration to, and the text each one
// takes: the server "brenlowpro" started as the running executable with the
// single argument "--mcp-stdio". A raw value names a kind only when it
// matches exactly.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace brenlow {

enum class WexoMCPClientKind { codex, claude, vscode, antigravity };

// Every kind, in picker order.
std::span<const WexoMCPClientKind> mcp_client_kind_all_cases();
std::string_view mcp_client_kind_raw(WexoMCPClientKind kind);
std::optional<WexoMCPClientKind> mcp_client_kind_from_raw(std::string_view raw);
// The picker's plain title ("Codex", "Claude", "VS Code", "Antigravity").
std::string_view mcp_client_kind_title(WexoMCPClientKind kind);

// The running executable; else the process's first argument; else "Korvi".
std::string mcp_server_executable_path();
// The text as a TOML or JSON basic string holds it: backslash, double quote,
// tab and line feed escaped, everything else unchanged.
std::string mcp_escaped_for_config(std::string_view text);
// The client's configuration: a TOML table for codex, a JSON object for the
// others; no line feed after the last line.
std::string mcp_config_snippet(WexoMCPClientKind kind, std::string_view executable_path);

}  // namespace brenlow
