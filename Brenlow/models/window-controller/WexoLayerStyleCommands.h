#pragma once

// A raster window's layer-style commands: the Layer Style dialog with its
// live preview (OK writes one "Layer Style" step, Cancel and closing revert
// the preview and leave nothing), Copy, Paste and Clear Layer Style over one
// style clipboard shared by every window of the process, and the stroke
// effect as the Stroke palette shows and edits it. None of these records a
// step into the Actions palette. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Brenlow/models/dialogs/WexoLayerStyleDialogView.h"
#include "Brenlow/models/window-controller/WexoRasterCommand.h"

namespace brenlow {

// The stroke effect of the active raster layer.
struct WexoDivuzStrokeFx {
  std::uint64_t layerId = 0;
  std::string layerName;
  bool enabled = false;
  double sizePx = 0;
  std::int64_t position = 1;  // 0 outside, 1 inside, 2 centre

  bool operator==(const WexoDivuzStrokeFx&) const = default;
};

class WexoLayerStyleCommands : public std::enable_shared_from_this<WexoLayerStyleCommands> {
 public:
  using Effects = WexoLayerStyleDialogView::Effects;

  struct Hooks {
    WexoRasterCommand::Hooks frame;
    // True when the window shows a floating dialog already; it is brought
    // to the front.
    std::function<bool()> frontDialog;
    // Shows the dialog as the window's floating dialog titled "Layer
    // Style"; `closed` runs however it closes.
    std::function<void(std::shared_ptr<WexoLayerStyleDialogView>, std::function<void()> closed)> present;
    // Closes the floating dialog unless it has closed already.
    std::function<void()> closeDialog;
    // The window's foreground colour as "#RRGGBB".
    std::function<std::string()> foregroundHex;
  };

  explicit WexoLayerStyleCommands(Hooks hooks);

  // Opens the dialog on `section`; with `switchOn` that section's effect is
  // switched on for the preview first.
  void showLayerStyle(std::uint64_t layerId, WexoLayerStyleDialogView::Section section, bool switchOn);
  // On the active layer; the `Of` forms on the layer named (0: none).
  void copyLayerStyle();
  void pasteLayerStyle();
  void clearLayerStyle();
  void copyLayerStyleOf(std::uint64_t layerId);
  void pasteLayerStyleOf(std::uint64_t layerId);
  void clearLayerStyleOf(std::uint64_t layerId);

  std::optional<WexoDivuzStrokeFx> strokeEffectState() const;
  // A stroke weight in pixels and/or an alignment ("outside", "center",
  // anything else inside); false when nothing was sent or it was refused.
  bool applyStrokeEffect(std::optional<double> sizePx, std::optional<std::string> position);

  // The process's style clipboard: empty until the first copy.
  static bool hasLayerStyleClipboard();
  static const std::optional<Effects>& layerStyleClipboard();
  // A copy made without a window (outside requests) replaces it too.
  static void setLayerStyleClipboard(Effects effects);
  // Every effect off, no order and no filter effects; the other settings
  // stay on the layer since the model merges.
  static const Effects& clearedLayerStyle();

 private:
  std::shared_ptr<skiabridge::RasterSession> model() const;
  bool setEffects(const std::string& operation, const std::string& label, std::uint64_t layerId,
                  const Effects& effects);

  Hooks hooks_;
  WexoRasterCommand frame_;
};

}  // namespace brenlow
