#pragma once

// A window's OpenFX plug-in commands: a plug-in's menu row applies it at once
// with its defaults (waiting for the first scan when none has run), and an
// apply is one history step whose outcome and the plug-in's own messages are
// logged. The window supplies what lives above the models through Hooks.
// Main thread only.

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace skiabridge {
class WexoDivuzModel;
}

namespace brenlow {

class WexoOFXCommands : public std::enable_shared_from_this<WexoOFXCommands> {
 public:
  struct Hooks {
    std::function<std::shared_ptr<skiabridge::WexoDivuzModel>()> model;
    // Plug-ins with parameters a user can edit; they need the plug-in dialog.
    std::function<std::set<std::string>()> editable;
    // Runs `then` once the running (or a newly started) scan ends.
    std::function<void(std::function<void()> then)> scanThen;
    std::function<void()> closeDialog;
    std::function<void()> endPreview;
    std::function<void(const std::string&)> reportError;
    std::function<void()> refreshUndoTitles;
    std::function<void()> documentDidChange;
  };

  explicit WexoOFXCommands(Hooks hooks) : hooks_(std::move(hooks)) {}

  // False for a plug-in that needs its dialog, or without a document.
  bool canRunPlugin(const std::string& identifier) const;
  // The menu row's command.
  void runPlugin(const std::string& identifier);
  // True when the step was committed.
  bool applyPlugin(const std::string& identifier, const nlohmann::json& params, bool closeDialog);

 private:
  Hooks hooks_;
};

}  // namespace brenlow
