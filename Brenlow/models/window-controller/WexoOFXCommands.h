#pragma once

// A window's OpenFX plug-in commands: a plug-in's menu row applies it at once
// with its defaults (waiting for the first scan when none has run) or opens
// the plug-in dialog locked to it; the dialog's previews render off the main
// thread and are armed on the canvas; an apply is one history step whose
// outcome and the plug-in's own messages are logged. The window supplies
// what lives above the models through Hooks. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/dialogs/WexoOFXPluginDialog.h"

namespace platform {
class SerialQueue;
class UserDefaults;
}  // namespace platform

namespace skiabridge {
class RasterSession;
}

namespace brenlow {

// The plug-in dialog's reach into the host and the menus' plug-in list:
// scans, sessions and session edits run on `queue`, answers come back on
// the main queue.
WexoOFXPluginDialog::Host ofxDialogHost(platform::SerialQueue& queue);

class WexoOFXCommands : public std::enable_shared_from_this<WexoOFXCommands> {
 public:
  struct Hooks {
    std::function<std::shared_ptr<skiabridge::RasterSession>()> model;
    // Plug-ins with parameters a user can edit; they need the plug-in dialog.
    std::function<std::set<std::string>()> editable;
    // Runs `then` once the running (or a newly started) scan ends.
    std::function<void(std::function<void()> then)> scanThen;
    std::function<void()> closeDialog;
    std::function<void()> endPreview;
    std::function<void(const std::string&)> reportError;
    std::function<void()> refreshUndoTitles;
    std::function<void()> documentDidChange;
    // The plug-in's label, else its identifier.
    std::function<std::string(const std::string&)> displayName;
    // Shows the dialog as the window's floating dialog; false when another
    // one is open (it is brought forward instead).
    std::function<bool(std::shared_ptr<WexoOFXPluginDialog>, const std::string& title, std::function<void()> closed)>
        presentDialog;
    std::function<WexoOFXPluginDialog::Host()> dialogHost;
    std::function<platform::UserDefaults&()> defaults;
    // x, y, width, height of the image part the canvas shows.
    std::function<std::optional<std::array<double, 4>>()> visibleImageRect;
    std::function<void(bool processing)> processingChanged;
    // Runs a preview render off the main thread; `then` goes back to the main queue.
    std::function<void(std::function<void()> work)> background;
    // A long apply: keeps the window answering until `done` and offers
    // `cancel`; without it the apply blocks the main thread.
    std::function<void(const std::function<bool()>& done, std::function<void()> cancel)> waitForApply;
  };

  explicit WexoOFXCommands(Hooks hooks) : hooks_(std::move(hooks)) {}

  // False without a document.
  bool canRunPlugin(const std::string& identifier) const;
  // The menu row's command.
  void runPlugin(const std::string& identifier);
  // Whether the plug-in dialog can open: a document and a window to hold it.
  bool canShowDialog() const;
  // Opens the plug-in dialog, locked to `pluginId` when asked.
  void showDialog(const std::optional<std::string>& pluginId, bool locked, const std::optional<std::string>& title);
  // True when the step was committed.
  bool applyPlugin(const std::string& identifier, const nlohmann::json& params, bool closeDialog);
  // Renders one preview pass off the main thread and arms it; `done` runs
  // on the main thread once it is armed, refused or dropped.
  void previewPlugin(const std::string& identifier, const nlohmann::json& params, int quality,
                     std::function<void()> done);
  // Takes the live preview off the canvas; renders still running are dropped.
  void endPreview();
  const std::shared_ptr<WexoOFXPluginDialog>& dialog() const { return dialog_; }

 private:
  Hooks hooks_;
  std::shared_ptr<WexoOFXPluginDialog> dialog_;
  std::uint64_t previewEpoch_ = 0;
};

}  // namespace brenlow
