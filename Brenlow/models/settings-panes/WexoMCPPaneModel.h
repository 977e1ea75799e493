#pragma once

// Settings ▸ MCP Server: the switch that allows outside control (read by
// every outside request when it arrives, off until the user agrees), the
// transport, the client whose configuration text the pane shows with a Copy
// button, and the size of the tool catalogue. The client is stored by its
// raw value under "WexoMCPClientKind"; a value that names no client shows as
// Claude and stays stored until the user picks. Only STDIO is built, so
// HTTP is listed, disabled, with the reason. Main thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/models/mcp/WexoMCPClientKind.h"
#include "platform/observer_list.h"
#include "platform/timer.h"

namespace brenlow {

enum class WexoMCPConnection { stdio, http };
std::string_view mcp_connection_raw(WexoMCPConnection connection);
std::optional<WexoMCPConnection> mcp_connection_from_raw(std::string_view raw);

class WexoMCPPaneModel {
 public:
  static constexpr const char* kControlKey = "WexoMCPExternalControl";
  static constexpr const char* kClientKey = "WexoMCPClientKind";
  static constexpr const char* kHTTPReason =
      "HTTP transport is not available yet. The app can only be reached over STDIO for now, so there is no URL to "
      "hand to a client \u2014 switch to STDIO above.";
  static constexpr std::chrono::milliseconds kCopiedFor{1500};

  // `copy` puts a text on the clipboard as plain text.
  WexoMCPPaneModel(std::string executable_path, std::size_t tool_count, std::function<void(const std::string&)> copy);

  bool allowControl() const;
  void setAllowControl(bool on);

  WexoMCPConnection connection() const { return connection_; }
  static bool connectionAvailable(WexoMCPConnection connection) { return connection == WexoMCPConnection::stdio; }
  // An unavailable transport is not taken.
  void setConnection(WexoMCPConnection connection);
  std::string transportFooter() const;

  WexoMCPClientKind selectedClientKind() const;
  void setSelectedClientKind(WexoMCPClientKind kind);
  std::string helpText() const;
  std::string snippet() const;

  bool copied() const { return copied_; }
  // Each press clears the mark 1.5 s after it.
  void copySnippet();

  std::string toolCountLine() const;

  std::uint64_t addObserver(std::function<void()> observer) { return observers_.add(std::move(observer)); }
  void removeObserver(std::uint64_t id) { observers_.remove(id); }

 private:
  std::string executable_path_;
  std::size_t tool_count_;
  std::function<void(const std::string&)> copy_;
  WexoMCPConnection connection_ = WexoMCPConnection::stdio;
  bool copied_ = false;
  std::vector<platform::Timer> clearings_;
  platform::ObserverList<> observers_;
};

}  // namespace brenlow
