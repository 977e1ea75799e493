#pragma once

// A raster window's Filter Gallery: Filter > Filter Gallery... opens the
// gallery over the active pixel layer (a 1024-pixel preview proxy and a
// 96-pixel thumbnail proxy), the gallery's OK or As Smart Filters applies
// its chain as pixels or as the layer's filter effects, and the raster tool
// "bq_filter_gallery" applies a chain given as plain data without a dialog.
// The window supplies what lives above the models through Hooks. Main
// thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/dialogs/WexoFilterGalleryEffect.h"
#include "Brenlow/models/dialogs/WexoFilterGalleryRenderer.h"
#include "Brenlow/models/window-controller/WexoFilterRun.h"
#include "Brenlow/models/window-controller/WexoRasterCommand.h"

namespace skiabridge {
class RasterSession;
}

namespace brenlow {

// Everything the gallery dialog is built from.
struct WexoFilterGallerySetup {
  // The filters offered, in catalogue order.
  std::vector<const photodoc::filters::FilterSpec*> catalog;
  // The target has transparency: the preview shows a checkerboard under it.
  bool hasAlpha = false;
  std::shared_ptr<WexoFilterGalleryRenderer> renderer;
  // The chain the gallery opens with (a recorded step's, or empty).
  std::vector<WexoFilterGalleryEffect> chain;
  // The dialog stores the chain's values (storeFilterGalleryChainValues),
  // then calls one of these with the whole chain; the command closes the
  // window.
  std::function<void(const std::vector<WexoFilterGalleryEffect>&)> onOK;
  std::function<void(const std::vector<WexoFilterGalleryEffect>&)> onSmart;
  std::function<void()> onCancel;
};

class WexoFilterGalleryCommand : public std::enable_shared_from_this<WexoFilterGalleryCommand> {
 public:
  struct Hooks {
    std::function<std::shared_ptr<skiabridge::RasterSession>()> model;
    std::function<WexoFilterRun::DocState()> docState;
    // Shows the gallery as the window's one floating dialog titled "Filter
    // Gallery"; false when another floating dialog is open (it is brought
    // forward). `closed` runs once when the gallery's window closes by any
    // road.
    std::function<bool(WexoFilterGallerySetup setup, std::function<void()> closed)> presentGallery;
    std::function<void()> closeDialog;
    std::function<void(const std::string& text)> reportError;
    std::function<void()> refreshUndoTitles;
    // The layer's effects changed (panels refresh).
    std::function<void()> documentDidChange;
    std::function<bool()> isRecording;
    std::function<bool()> isPlaying;
    std::function<void(const std::string& tool, const nlohmann::json& args, const std::string& label,
                       bool dialogCapable)>
        recordStep;
    // The window forgets a live preview and its memoised menu state.
    std::function<void()> previewEnded;
  };

  // Fires once: true when the gallery's chain was applied, false when the
  // gallery did not open, was cancelled or closed, or the apply failed.
  using Completion = std::function<void(bool applied)>;

  static std::shared_ptr<WexoFilterGalleryCommand> create(Hooks hooks);

  // Preview and thumbnail sizes of the gallery's proxies.
  static constexpr std::int64_t kPreviewMaxDim = 1024;
  static constexpr std::int64_t kThumbnailMaxDim = 96;

  void openFilterGallery(std::vector<WexoFilterGalleryEffect> chain, Completion onDone = {});
  // True when the chain was applied; failures are reported to the user.
  // Closes the gallery in every case.
  bool applyFilterGalleryResult(const std::vector<WexoFilterGalleryEffect>& effects, bool smart);
  // The tool's result dictionary {"ok", "error" | "step", "smart", "filters",
  // "undo_label", "can_undo"}; never throws.
  nlohmann::json runFilterGalleryTool(const nlohmann::json& args);

  // The recorded step's arguments: {"chain": entries, "smart": bool}.
  static nlohmann::json recordedArguments(const std::vector<WexoFilterGalleryEffect>& effects, bool smart);

 private:
  explicit WexoFilterGalleryCommand(Hooks hooks) : hooks_(std::move(hooks)) {}
  WexoRasterCommand commandFrame() const;
  // The apply without closing the gallery; true when applied.
  bool applyChain(const std::vector<WexoFilterGalleryEffect>& effects, bool smart);
  void closeGallery();

  Hooks hooks_;
};

}  // namespace brenlow
