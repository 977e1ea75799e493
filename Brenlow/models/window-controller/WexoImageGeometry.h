#pragma once

// A raster window's image geometry commands: Image ▸ Flip, Rotate (fixed
// turns, and an arbitrary angle previewed by applying and undoing the real
// step), Image Size, Canvas Size, Crop, the corner effects of Image ▸
// Effects (previewed the same way) and Edit ▸ Transform of the active layer
// or its targeted mask. Each runs one facade call through
// the apply step (a debug line and the status bar on success, a log line and
// the error window on failure) and records an action step while recording.
// The window supplies what lives above the models through Hooks. Main
// thread only; hooks and dialog callbacks hold this weakly.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Brenlow/models/controls/WexoBinding.h"
#include "Brenlow/models/dialogs/WexoCanvasSizeDialog.h"
#include "Brenlow/models/dialogs/WexoEffectCornersDialog.h"
#include "Brenlow/models/dialogs/WexoImageSizeDialog.h"
#include "Brenlow/models/dialogs/WexoRotateDialog.h"

namespace skiabridge {
class RasterSession;
}

namespace brenlow {

class WexoImageGeometry : public std::enable_shared_from_this<WexoImageGeometry> {
 public:
  struct Hooks {
    std::function<std::shared_ptr<skiabridge::RasterSession>()> model;
    // The background colour (0xRRGGBB) for new and uncovered pixels.
    std::function<std::uint32_t()> backgroundRGB;
    // Each shows its dialog as the window's one floating dialog; false when
    // another is open (it is brought forward instead). `closed` runs once
    // when the dialog's window closes by any road.
    std::function<bool(std::shared_ptr<WexoImageSizeDialog>, std::function<void()> closed)> presentImageSize;
    std::function<bool(std::shared_ptr<WexoCanvasSizeDialog>, std::function<void()> closed)> presentCanvasSize;
    std::function<bool(std::shared_ptr<WexoRotateDialog>, std::function<void()> closed)> presentRotate;
    std::function<bool(std::shared_ptr<WexoEffectCornersDialog>, std::function<void()> closed)> presentEffectCorners;
    // Closes the floating dialog unless it closed already.
    std::function<void()> closeDialog;
    std::function<void(const std::string& text)> reportError;
    // Status bar size, status text, window titles, Undo and Redo titles.
    std::function<void()> syncCanvasSize;
    // A live preview ended: the window's processing flag and menu memo drop.
    std::function<void()> previewCleared;
    std::function<bool()> isRecording;
    std::function<bool()> isPlaying;
    std::function<void(const std::string& tool, const nlohmann::json& args, const std::string& label,
                       bool dialogCapable)>
        recordStep;
    // True while the Rotate preview's step is on top of the history.
    WexoBinding<bool> rotatePreviewOpen;
    // The same for the Effects dialog's preview.
    WexoBinding<bool> effectPreviewOpen;
  };

  static std::shared_ptr<WexoImageGeometry> create(Hooks hooks);

  // Recorded names of the interpolation codes: "nearest", "bilinear",
  // "auto", "lanczos", else "bicubic".
  static const char* interpName(std::int64_t code);

  // Menu bodies; `row` is the menu row's id.
  void flipImage(const std::string& row);
  void rotateImage(const std::string& row);
  void showImageSize();
  void showCanvasSize();
  void cropToSelection();

  // One facade call as a geometry step through the raster command frame,
  // recorded as `tool` with `args` when a tool is given; true on success.
  bool applyImageGeometry(const std::string& label,
                          const std::function<bool(skiabridge::RasterSession&, std::string*)>& call,
                          const std::string& tool = {}, const nlohmann::json& args = nlohmann::json::object());
  void rotateQuarter(const std::string& label, const std::string& action, std::int64_t kind);
  void showRotateArbitrary();
  void previewRotateArbitrary(double degrees);
  void applyRotateArbitrary(double degrees);
  // Takes the preview step back; false when it was there but could not be undone.
  bool revertGeometryPreview();
  void cancelGeometryDialog();
  void applyImageSize(const WexoImageSizeValues& values);
  void applyCanvasSize(const WexoCanvasSizeValues& values);

  // Image ▸ Effects: "stretch-shrink", "skew", "perspective", "distort".
  void showImageEffect(const std::string& row);
  void previewImageEffect(const std::string& label, std::int64_t effect, const WexoEffectCornersValues& values);
  void applyImageEffect(const std::string& label, std::int64_t effect, const WexoEffectCornersValues& values);
  bool revertEffectPreview();
  // Edit ▸ Transform rows ("transform-flip-horizontal", …): the active
  // layer, its selected pixels or, while it is the target, its mask.
  void transformLayer(const std::string& row);

 private:
  explicit WexoImageGeometry(Hooks hooks) : hooks_(std::move(hooks)) {}
  std::shared_ptr<skiabridge::RasterSession> documentModel() const;
  void closeDialog() const;
  std::pair<std::uint64_t, std::uint64_t> sizeInfo(std::int64_t rows, std::int64_t cols, double dpi) const;
  // Undoes the preview step `open` says is on top; false when it was there
  // but could not be undone.
  bool revertPreview(const WexoBinding<bool>& open);

  Hooks hooks_;
};

}  // namespace brenlow
