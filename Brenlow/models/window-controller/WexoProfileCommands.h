#pragma once

// Edit ▸ Assign Profile… and Convert to Profile… of a raster window: each
// opens its dialog over the installed RGB profiles, previews the choice on
// the canvas while the dialog is open and applies it as one step. A
// profile file that cannot be read is refused, never taken for "no
// profile". The window supplies its floating dialog, the profile list and
// the Color Proof refresh through Hooks. Main thread only; dialog callbacks
// hold this weakly.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/dialogs/WexoProfileDialogs.h"
#include "Brenlow/models/window-controller/WexoRasterCommand.h"

namespace platform {
class UserDefaults;
}

namespace brenlow {

class WexoProfileCommands : public std::enable_shared_from_this<WexoProfileCommands> {
 public:
  struct Hooks {
    // The raster command frame's hooks (this window's facade, Errors window).
    WexoRasterCommand::Hooks frame;
    // The installed RGB profiles in the order shown.
    std::function<std::vector<WexoProfileDialogEntry>()> profiles;
    std::function<platform::UserDefaults&()> defaults;
    // The dialogs in the window's floating dialog; false when another
    // dialog is open (it is brought forward instead). The window calls
    // `closed` whenever the dialog's window goes, however it goes.
    std::function<bool(std::shared_ptr<WexoAssignProfileDialog>, std::function<void()> closed)> presentAssign;
    std::function<bool(std::shared_ptr<WexoConvertProfileDialog>, std::function<void()> closed)> presentConvert;
    std::function<void()> closeDialog;
    // A Color Proof in force is drawn again over the previewed profile.
    std::function<void()> applyProofToViews;
  };

  static std::shared_ptr<WexoProfileCommands> create(Hooks hooks);

  // Whether the rows do their job: an RGB raster document.
  bool canRun() const;
  void showAssignProfile();
  void showConvertProfile();

  // The working RGB profile's description, or "sRGB IEC61966-2.1".
  static std::string workingName();
  // The bytes a selection stands for: the working profile, the whole
  // profile file, or none (Don't Color Manage, a file that cannot be read
  // or is empty).
  static std::vector<std::uint8_t> selectionBytes(const WexoProfileDialogSelection& selection);

  // Convert to Profile without the dialog, to "Working RGB" or an installed
  // profile named as the dialog lists it; `intent` as the dialog's rows.
  // False with a sentence when nothing was converted.
  bool convertToNamed(const std::string& name, std::int64_t intent, std::string* error);

  // The dialogs' callbacks, public for the tests that drive them.
  void assignPreview(const std::optional<WexoProfileDialogSelection>& selection);
  void assignOK(const WexoProfileDialogSelection& selection);
  void assignCancel();
  void convertPreview(const std::optional<WexoProfileDialogSelection>& selection);
  void convertOK(const WexoProfileDialogSelection& selection, std::int64_t intent);
  void convertCancel();

 private:
  explicit WexoProfileCommands(Hooks hooks) : hooks_(std::move(hooks)) {}
  std::shared_ptr<skiabridge::RasterSession> model() const;
  void closeDialog();
  WexoRasterCommand::Outcome runConvert(const std::vector<std::uint8_t>& bytes, const std::string& name,
                                        std::int64_t intent, std::string* error);

  Hooks hooks_;
};

}  // namespace brenlow
