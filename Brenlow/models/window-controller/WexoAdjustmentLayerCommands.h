#pragma once

// Layer ▸ New Adjustment Layer and Layer Content Options… of a raster
// window: a new adjustment layer is set in its kind's dialog, previewed live
// over the active layer and added on OK as one step; an existing one opens
// the same dialog on its stored parameters and is updated on OK. Invert is
// added at once; Color Lookup takes the table of a LUT file chosen in an
// open panel. Each dialog's callbacks hold this object weakly and the
// mode and layer id read when the dialog opened. Main thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/window-controller/WexoAdjustCommands.h"
#include "Brenlow/models/window-controller/WexoRasterCommand.h"

namespace brenlow {

class WexoAdjustmentLayerCommands : public std::enable_shared_from_this<WexoAdjustmentLayerCommands> {
 public:
  // The dialogs' presenters, previews and defaults are the Image ▸ Adjust ones.
  using Hooks = WexoAdjustCommands::Hooks;
  // The open panel of a LUT file, showing `message`: `chosen` hears the
  // file, or nothing when the panel was cancelled.
  using ChooseLUTFile = std::function<void(const std::string& message,
                                           std::function<void(std::optional<std::filesystem::path>)> chosen)>;

  explicit WexoAdjustmentLayerCommands(Hooks hooks, ChooseLUTFile chooseLUTFile = nullptr);

  // `x_layer_new_adjustment:`: the row's id, "adj-" and the kind.
  void newAdjustmentLayer(const std::string& kind);
  // Layer Content Options… and a double-click in the Layers palette: true
  // when the layer's kind opened (Invert has nothing to set); false for no
  // document, no adjustment layer or a kind without a road here.
  bool editAdjustmentLayer(std::uint64_t layerId);
  // OK of a dialog: the preview ends, then the layer is made (layer id 0)
  // or updated under `label`; the dialog closes either way.
  bool commitAdjustmentLayer(std::uint64_t layerId, const std::string& kind, const std::string& label,
                             const std::vector<std::uint8_t>& params);

  // Whether the row of `kind` (with or without "adj-") works in `mode`:
  // its road is built here and the layer draws in that mode.
  static bool offersKind(const std::string& kind, int mode);
  // Whether Layer Content Options… opens the layer: an adjustment layer of
  // a kind whose road is built here.
  static bool opensLayer(const skiabridge::RasterSession& model, std::uint64_t layerId);
  // The dialog titles and update labels of the kinds with a dialog.
  static std::string dialogTitle(const std::string& kind, bool newLayer);
  static std::string updateLabel(const std::string& kind);

  // The end of the LUT panel: the file's table becomes the new layer
  // (layer id 0, named by the table's title) or the layer's new table;
  // nothing for a cancelled panel; an unreadable file goes to the Errors
  // window.
  void colorLookupFileChosen(const std::optional<std::filesystem::path>& file, std::uint64_t layerId);

 private:
  std::shared_ptr<skiabridge::RasterSession> model() const;
  void showLevels(std::uint64_t layerId);
  void showCurves(std::uint64_t layerId);
  void showHueSaturation(std::uint64_t layerId);
  void showBrightnessContrast(std::uint64_t layerId);
  void showColorBalance(std::uint64_t layerId);
  void showSelectiveColor(std::uint64_t layerId);
  void newInvertLayer();
  void chooseColorLookupFile(std::uint64_t layerId);
  // The stored parameters of an existing layer as an object; null for a new one.
  nlohmann::json storedParams(std::uint64_t layerId) const;
  // The shared callbacks: preview, reset, OK and cancel of `kind`.
  void preview(const std::string& kind, const std::vector<std::uint8_t>& params, std::uint64_t layerId) const;
  std::function<void()> resetClosure();
  std::function<void()> cancelClosure();
  void close() const;

  Hooks hooks_;
  ChooseLUTFile chooseLUTFile_;
  WexoRasterCommand frame_;
};

}  // namespace brenlow
