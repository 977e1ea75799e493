#pragma once

// Settings ▸ Debug: the consent switch for diagnostics ("WexoSendDiagnosticLogs",
// on when absent), told to every open window when it changes, and Send Logs
// Now, which posts the log's last 40,000 characters, with home folders and
// secrets taken out, to the app-support server. Sending is offered only
// while an https server (or this machine's loopback) and its key are set up.
// The send runs on the HTTP session's thread; its answer lands on the main
// queue, and it finishes even when the pane is gone. Main thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/observer_list.h"

namespace brenlow {

class WexoDebugPaneModel {
 public:
  static constexpr std::size_t kTailCharacters = 40000;
  static constexpr const char* kHint = "Send the current log now, or show it in Files.";

  // `log_file` is read at each send; `switch_changed` tells the open windows.
  WexoDebugPaneModel(std::filesystem::path log_file, std::function<void()> switch_changed);
  ~WexoDebugPaneModel();
  WexoDebugPaneModel(const WexoDebugPaneModel&) = delete;
  WexoDebugPaneModel& operator=(const WexoDebugPaneModel&) = delete;

  bool sendLogs() const;
  void setSendLogs(bool on);

  bool sending() const { return state_->sending; }
  const std::optional<std::string>& status() const { return state_->status; }
  std::string statusLine() const;
  // False while sending or while no usable server is set up; `why` then
  // holds the reason for the button's tool tip.
  bool canSendLogs(std::string* why = nullptr) const;
  void sendLogNow();

  const std::filesystem::path& logFile() const { return log_file_; }

  // The report's message: "[diagnostic-log]", a line feed and the last
  // 40,000 characters of the file, sanitised; none when the file cannot be
  // read, is empty or is not UTF-8. Reads at most the bytes those
  // characters can take.
  static std::optional<std::string> logMessage(const std::filesystem::path& file);

  std::uint64_t addObserver(std::function<void()> observer) { return state_->observers.add(std::move(observer)); }
  void removeObserver(std::uint64_t id) { state_->observers.remove(id); }

 private:
  struct State {
    bool sending = false;
    std::optional<std::string> status;
    platform::ObserverList<> observers;
  };
  void finish(std::string status);

  std::filesystem::path log_file_;
  std::function<void()> switch_changed_;
  std::shared_ptr<State> state_;
};

}  // namespace brenlow
