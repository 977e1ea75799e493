/*
 * Backs the MCP pane with two kinds of state. Outside control and the client kind are read from
 * the shared user defaults at each call, while the transport and the copied mark live only in this
 * object. The setters notify the observers, which then read the texts again; the configuration
 * text is built on demand from the stored client and the executable path.
 */
#include "Brenlow/models/settings-panes/WexoMCPPaneModel.h"

#include "packages/utilities/settings/preference_accessors.h"
#include "platform/user_defaults.h"

namespace brenlow {

std::string_view mcp_connection_raw(WexoMCPConnection connection) {
  return connection == WexoMCPConnection::stdio ? "STDIO" : "HTTP";
}

// The match is exact and case-sensitive: "HTTP" is accepted, "http" gives nothing.
std::optional<WexoMCPConnection> mcp_connection_from_raw(std::string_view raw) {
  if (raw == "STDIO") return WexoMCPConnection::stdio;
  if (raw == "HTTP") return WexoMCPConnection::http;
  return std::nullopt;
}

WexoMCPPaneModel::WexoMCPPaneModel(std::string executable_path, std::size_t tool_count,
                                   std::function<void(const std::string&)> copy)
    : executable_path_(std::move(executable_path)), tool_count_(tool_count), copy_(std::move(copy)) {}

bool WexoMCPPaneModel::allowControl() const { return utilities::mcpExternalControlEnabled(); }

void WexoMCPPaneModel::setAllowControl(bool on) {
  platform::UserDefaults::shared().set(kControlKey, on);
  observers_.notify();
}

void WexoMCPPaneModel::setConnection(WexoMCPConnection connection) {
  // connectionAvailable() accepts only stdio, which is also the initial value, so every call
  // returns here for now and no observer is told.
  if (!connectionAvailable(connection) || connection == connection_) return;
  connection_ = connection;
  observers_.notify();
}

std::string WexoMCPPaneModel::transportFooter() const {
  return connection_ == WexoMCPConnection::stdio
             ? "Best for everyday use. The client launches Korvi's MCP process when it needs tools."
             : "Would be used when a client needs a URL for an already-running Korvi.";
}

WexoMCPClientKind WexoMCPPaneModel::selectedClientKind() const {
  // A missing key reads as "claude" and an unknown raw value falls back to the same kind. Nothing
  // is written back.
  return mcp_client_kind_from_raw(platform::UserDefaults::shared().get_string(kClientKey, "claude"))
      .value_or(WexoMCPClientKind::claude);
}

void WexoMCPPaneModel::setSelectedClientKind(WexoMCPClientKind kind) {
  platform::UserDefaults::shared().set(kClientKey, std::string(mcp_client_kind_raw(kind)));
  observers_.notify();
}

std::string WexoMCPPaneModel::helpText() const {
  switch (selectedClientKind()) {
    case WexoMCPClientKind::codex: return "Add it to ~/.codex/config.toml.";
    case WexoMCPClientKind::vscode:
      return "Add it to .vscode/mcp.json in the workspace, or to the user file opened by the \"MCP: Open User "
             "Configuration\" command.";
    case WexoMCPClientKind::antigravity:
      return "Add it to Antigravity's MCP configuration file (Settings \u25b8 MCP Servers \u25b8 edit the "
             "configuration).";
    // Claude leaves the switch for the text below it, so the function returns a string on every
    // path.
    case WexoMCPClientKind::claude: break;
  }
  return "Claude Code: .mcp.json in the project folder, or run  claude mcp add wexo -- \"<app binary>\" --mcp-stdio. "
         "Claude Desktop: ~/.config/Claude/claude_desktop_config.json.";
}

std::string WexoMCPPaneModel::snippet() const { return mcp_config_snippet(selectedClientKind(), executable_path_); }

void WexoMCPPaneModel::copySnippet() {
  if (copy_) copy_(snippet());
  copied_ = true;
  // Finished timers are dropped at the next press, not in their own callback, which would destroy
  // a timer while it runs. This keeps the list from growing with each press.
  std::erase_if(clearings_, [](const platform::Timer& t) { return !t.active(); });
  // A new press doesn't cancel earlier timers. With presses at 0 s and 1.0 s, the first timer
  // clears the mark at 1.5 s and the second fires at 2.5 s, when it is already clear.
  clearings_.push_back(platform::Timer::once(kCopiedFor, [this] {
    copied_ = false;
    observers_.notify();
  }));
  observers_.notify();
}

std::string WexoMCPPaneModel::toolCountLine() const {
  return "The server exposes " + std::to_string(tool_count_) +
         " tools (shapes, paths, text, gradients, patterns, pathfinder, brushes, layers, symbols, guides\u2026). A tool "
         "with no native implementation reports an honest error instead of doing nothing.";
}

}  // namespace brenlow
