#pragma once

// The AI Script Console: the user describes a script, a language model
// writes it, and a reply that passes the checks becomes a draft the user
// saves into the Scripts folder or copies. It never touches a document.
// One process-wide model; main thread only. A request runs on a thread of
// its own and lands through the main queue, holding the model until then.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/ai/WexoAIConsoleLine.h"
#include "platform/notification_center.h"
#include "platform/observer_list.h"

namespace brenlow {

class WexoAIScriptConsoleVM : public std::enable_shared_from_this<WexoAIScriptConsoleVM> {
 public:
  using Line = ai::WexoAIConsoleLine;
  struct Draft {
    std::string name;
    std::string source;
    bool operator==(const Draft&) const = default;
  };

  static WexoAIScriptConsoleVM& shared();
  // Observes the settings from the start; use through a shared pointer.
  static std::shared_ptr<WexoAIScriptConsoleVM> make();
  WexoAIScriptConsoleVM();

  static const std::string& greeting();

  std::vector<Line> lines;
  std::string prompt;
  bool busy = false;
  std::optional<std::chrono::system_clock::time_point> busy_started;
  std::optional<Draft> draft;
  bool needs_key = false;

  // Set by the interface: the replace alert (true for Replace), the general
  // clipboard, showing the Scripts palette.
  std::function<bool(const std::string& fileName)> confirmReplace;
  std::function<void(const std::string& text)> copyToClipboard;
  std::function<void()> showScriptsPalette;

  void send();
  void handle_reply(const std::string& text);
  void save_draft();
  void announce_saved(const std::string& fileName, const std::string& path);
  void copy_draft();
  void clear_session();
  void refresh_needs_key();

  // Whole seconds since the request started, 0 when unknown or ahead.
  std::int64_t busy_seconds(std::chrono::system_clock::time_point now) const;

  std::uint64_t addObserver(std::function<void()> observer) { return observers_.add(std::move(observer)); }
  void removeObserver(std::uint64_t id) { observers_.remove(id); }

 private:
  void append(Line::Role role, std::string text);
  void changed() { observers_.notify(); }
  void observe_settings();

  platform::ObserverList<> observers_;
  platform::ObserverToken prefs_observer_;
};

}  // namespace brenlow
