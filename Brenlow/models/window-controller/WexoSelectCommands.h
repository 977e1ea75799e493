#pragma once

// The Select menu of a raster window: Select All, Deselect, Reselect,
// Inverse, All Layers, Grow, Similar, Fringe and Feather with their value
// dialogs, Defringe, Save and Load Selection and the Quick Mask toggle, over
// the window's raster facade through the raster command frame. The window
// supplies dialogs, the Layers palette and the defaults through Hooks. Main
// thread only.

#include <functional>
#include <memory>
#include <string>

#include "Brenlow/models/dialogs/WexoSelectPickerDialog.h"
#include "Brenlow/models/dialogs/WexoSelectValueDialog.h"
#include "Brenlow/models/window-controller/WexoRasterCommand.h"

namespace platform {
class UserDefaults;
}

namespace brenlow {

class WexoSelectCommands : public std::enable_shared_from_this<WexoSelectCommands> {
 public:
  struct Hooks {
    WexoRasterCommand::Hooks frame;
    std::function<platform::UserDefaults&()> defaults;
    // Shows the dialog as the window's floating dialog.
    std::function<void(std::shared_ptr<WexoSelectValueDialog>)> presentValueDialog;
    std::function<void(std::shared_ptr<WexoSelectPickerDialog>)> presentPickerDialog;
    // Closes the window's floating dialog unless it has already closed.
    std::function<void()> closeDialog;
    // The Layers palette selects every layer row but the Background.
    std::function<void()> selectAllLayers;
    std::function<void()> showDefringe;
    // The facade's Quick Mask switch; none: the toggle does nothing.
    std::function<bool(skiabridge::RasterSession&, std::string* error)> toggleQuickMask;
  };

  static constexpr const char* kWandTolerance = "bq.tool.wand.tolerance";
  static constexpr const char* kWandAntiAlias = "bq.tool.wand.antialias";
  static constexpr const char* kFringeWidth = "bq.select.fringe.width";
  static constexpr const char* kFeatherRadius = "bq.select.feather.radius";

  explicit WexoSelectCommands(Hooks hooks);

  void selectAll();
  void deselect();
  void reselect();
  void inverse();
  void allLayers();
  // Whether All Layers can do anything: the Layers palette answers it.
  bool canSelectAllLayers() const { return static_cast<bool>(hooks_.selectAllLayers); }
  void grow();
  void similar();
  void openFringe();
  void fringeOK(double value);
  void openFeather();
  void featherOK(double radius);
  void defringe();
  void saveSelection();
  void loadSelection();
  void loadChannel(std::int64_t index);
  void toggleQuickMask();

  // "<width>×<height> px at <left>,<top>", or "none" without a selection.
  static std::string describeSelection(skiabridge::RasterSession& model);

 private:
  std::shared_ptr<skiabridge::RasterSession> model() const;
  bool run(const std::string& name, std::function<bool(skiabridge::RasterSession&, std::string*)> operation,
           nlohmann::json args = nullptr);
  void growOrSimilar(const std::string& name, const char* action, bool similar);
  void openValueDialog(const char* title, const char* label, double lower, double upper, std::string text,
                       void (WexoSelectCommands::*ok)(double));

  Hooks hooks_;
  WexoRasterCommand frame_;
};

}  // namespace brenlow
