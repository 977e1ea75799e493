#pragma once

// One Script Console: the script file it edits, the editor's text and the
// text last saved, the output line under the editor, runs of the edited
// text on the active document, save, save a copy (demo scripts), revert,
// following a rename, and an AI revision whose new version lands in the
// editor as one undoable edit. Main thread only; an AI request runs on a
// thread of its own and lands through the main queue, holding the model.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/ai/WexoAIConsoleLine.h"
#include "Brenlow/models/scripts/WexoScriptsVM.h"
#include "platform/notification_center.h"
#include "platform/observer_list.h"

namespace brenlow {

class WexoScriptConsoleVM : public std::enable_shared_from_this<WexoScriptConsoleVM> {
 public:
  using Line = ai::WexoAIConsoleLine;

  // Observes the AI settings from the start.
  static std::shared_ptr<WexoScriptConsoleVM> make(WexoScript script, std::string text);
  WexoScriptConsoleVM(WexoScript script, std::string text);

  WexoScript script;
  std::string source;
  std::string saved_source;
  // Raised whenever the model pushes a text into the editor; the push is an
  // undoable edit of the editor when `editor_undoable`.
  std::int64_t editor_version = 0;
  bool editor_undoable = false;
  bool dirty = false;
  std::string output;
  bool busy = false;
  std::vector<Line> lines;
  std::string prompt;
  bool ai_busy = false;
  std::optional<std::string> draft;
  bool needs_key = false;

  // After every change of `dirty`, of the file or of its saved state.
  std::function<void()> on_state_change;
  // The console edits another file now (a demo script saved as a copy).
  std::function<void(const std::filesystem::path& oldURL, const std::filesystem::path& newURL)> on_rebind;
  // Set by the interface: the replace alert of a copy's name (true: Replace).
  std::function<bool(const std::string& fileName)> confirmReplace;

  std::string displayName() const { return script.displayName(); }
  std::string fileName() const { return script.url.filename().string(); }
  std::string window_title() const;
  std::string save_title() const;
  std::string welcome() const;

  void set_source(const std::string& text);
  void revert();
  bool save();
  bool save_copy();
  void follow_rename(const std::filesystem::path& newURL);
  void run(const std::optional<WexoScriptRunTarget>& target);
  void run_with(const WexoScriptRunTarget& target, const std::string& text, const std::vector<WexoScriptParam>& params,
                const std::vector<std::string>& values);
  void send();
  std::string revision_request(const std::string& request) const;
  void handle_reply(const std::string& reply);
  void apply_draft();
  void refresh_needs_key();

  std::uint64_t addObserver(std::function<void()> observer) { return observers_.add(std::move(observer)); }
  void removeObserver(std::uint64_t id) { observers_.remove(id); }

 private:
  void append(Line::Role role, std::string text) { lines.push_back(Line::make(role, std::move(text))); }
  void changed() { observers_.notify(); }
  void state_changed() {
    if (on_state_change) on_state_change();
  }
  void observe_settings();

  platform::ObserverList<> observers_;
  platform::ObserverToken prefs_observer_;
};

}  // namespace brenlow
