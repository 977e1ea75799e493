#pragma once

// A window's raster command roads of the Image, Select, Edit and Mode menus:
// the frame every raster command runs in (the window's facade, its recorder
// and its Errors window), Image ▸ Flip, Rotate, Image Size, Canvas Size and
// Crop, the Select menu, the raster clipboard commands, Assign and Convert
// to Profile and the Mode
// conversions, Fill, Stroke, Clear, Define Pattern and Defringe, with
// their dialogs and prompts over the window. The command
// types are made on first use. Main thread only; the hooks hold the
// window's controller weakly.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Brenlow/models/window-controller/WexoAdjustCommands.h"
#include "Brenlow/models/window-controller/WexoRasterCommand.h"
#include "Brenlow/doc-manager/WexoMenuRowCommand.h"

class QWidget;

namespace brenlow {

class WexoAdjustCommands;
class WexoAdjustmentLayerCommands;
class WexoChannelCommands;
class WexoDepthMapCommand;
class WexoWindowSession;
class WexoFillCommands;
class WexoDefineBrushCommand;
class WexoImageGeometry;
struct WexoNameDialogView;
class WexoModeCommands;
class WexoOpticsCommands;
class WexoProfileCommands;
class WexoSelectCommands;

class WexoRasterCommandRoads {
 public:
  // The menu rows this job answers, by action.
  static WexoMenuRowCommands menuCommands();

  explicit WexoRasterCommandRoads(WexoWindowSession& manager) : manager_(manager) {}
  WexoRasterCommandRoads(const WexoRasterCommandRoads&) = delete;
  WexoRasterCommandRoads& operator=(const WexoRasterCommandRoads&) = delete;

  // A new frame over the window as it is now.
  WexoRasterCommand frame();
  // Logs the refusal and shows one composed line in the Errors window;
  // always false.
  bool reportFailure(const std::string& operation, const std::optional<std::string>& message);
  // The modal warning of a command that was to replace a layer's contents
  // and could not; returns when it is dismissed.
  void showLayerNotChangedAlert(const std::string& operation, const std::string& message);

  WexoImageGeometry& imageGeometry();
  WexoSelectCommands& selectCommands();
  WexoModeCommands& modeCommands();
  // Edit ▸ Fill, Stroke, Clear and Define Pattern, the Delete-key fills and
  // Select ▸ Defringe.
  WexoFillCommands& fillCommands();
  // Edit ▸ Define Brush and the Brushes palette's Define Brush.
  WexoDefineBrushCommand& defineBrushCommand();
  // Image ▸ Adjustments with their dialogs and live previews.
  WexoAdjustCommands& adjustCommands();
  // Layer ▸ New Adjustment Layer and Layer Content Options… over the same dialogs.
  WexoAdjustmentLayerCommands& adjustmentLayerCommands();
  // The canvas's Delete keys, only while the canvas has the focus (never in
  // a text field): Forward Delete clears, Alt+Backspace fills with the
  // foreground and Ctrl+Backspace with the background colour, Shift keeping
  // the transparency.
  void installCanvasFillKeys(QWidget* canvas);
  // Filter ▸ Optics: Straighten, Auto-Align Layers and Focus Stacking.
  WexoOpticsCommands& opticsCommands();
  // Filter ▸ AI ▸ Depth Map, its dialog and bq_depth_map.
  WexoDepthMapCommand& depthMapCommand();
  // Image ▸ Trap, Split and Merge Channels, Channel Options.
  WexoChannelCommands& channelCommands();
  // Edit ▸ Assign Profile… and Convert to Profile… with their live previews.
  WexoProfileCommands& profileCommands();
  // File ▸ Separation ▸ Separation Setup in the window's floating dialog.
  void showSeparationSetup();

  // The raster clipboard (the window's Edit commands); pastes centre
  // foreign pixels on the visible part of the image. Nothing without a
  // raster document.
  void copy(bool merged);
  void cut();
  // 0 Paste, 1 Paste Into, 2 Paste Behind.
  void paste(int kind);

 private:
  // Hooks the dialog commands share: the Name dialog floated, the window's
  // open dialog closed, and a refusal reported (an empty message, none).
  std::function<void(std::shared_ptr<WexoNameDialogView>, const std::string&)> namePresenter();
  std::function<void()> dialogCloser();
  std::function<void(const std::string&, const std::string&)> failureReporter();
  // And the window's: a preview shown or gone, the undo titles read again,
  // the Channels palette bound to it and refreshed.
  std::function<void(bool)> previewShownHook();
  std::function<void()> undoTitlesRefresher();
  std::function<void()> channelsRefresher();
  // The floating-dialog presenters, previews and defaults of the adjustment dialogs.
  WexoAdjustCommands::Hooks adjustDialogHooks();

  WexoWindowSession& manager_;
  std::shared_ptr<WexoImageGeometry> imageGeometry_;
  std::shared_ptr<WexoSelectCommands> selectCommands_;
  std::shared_ptr<WexoModeCommands> modeCommands_;
  std::shared_ptr<WexoFillCommands> fillCommands_;
  std::shared_ptr<WexoDefineBrushCommand> defineBrushCommand_;
  std::shared_ptr<WexoAdjustCommands> adjustCommands_;
  std::shared_ptr<WexoAdjustmentLayerCommands> adjustmentLayerCommands_;
  std::shared_ptr<WexoOpticsCommands> opticsCommands_;
  std::shared_ptr<WexoDepthMapCommand> depthMapCommand_;
  std::shared_ptr<WexoChannelCommands> channelCommands_;
  std::shared_ptr<WexoProfileCommands> profileCommands_;
};

}  // namespace brenlow
