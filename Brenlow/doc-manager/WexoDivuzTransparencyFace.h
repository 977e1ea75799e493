#pragma once

// The raster face of the Transparency palette: opacity and blend mode of the
// active layer of a window's raster Layers model. Opacity is the face's own
// percent while the slider or the field edits it; a release or a commit
// makes one history step through the layers model, and hovering over the
// blend menu previews a mode without one. The raster Layers palette's header
// binds its blend pop-up to the same operations. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Brenlow/doc-manager/WexoDivuzLayersVM.h"
#include "Brenlow/models/observable/WexoObservableObject.h"

namespace brenlow {

class WexoDivuzTransparencyFace : public WexoObservableObject {
 public:
  static constexpr const char* kSliderToolTip =
      "Opacity of the active layer \u2014 applied when the slider is released (one History step).";
  static constexpr const char* kFieldToolTip =
      "Opacity of the active layer \u2014 type a value from 0 to 100 and press Return.";
  static constexpr const char* kKnockoutToolTip =
      "Knockout Group \u2014 vector objects only (a group of a vector document). The layers of a pixel document "
      "carry no knockout setting; their blending is set in Layer \u25b8 Layer Style \u25b8 Blending Options\u2026";

  explicit WexoDivuzTransparencyFace(std::shared_ptr<WexoDivuzLayersVM> vm);

  const std::shared_ptr<WexoDivuzLayersVM>& vm() const { return vm_; }
  std::optional<WexoDivuzLayersVM::Row> activeRow() const;
  // No active row, or the Background: the face is disabled.
  bool editable() const;
  std::string helpText() const;

  // The active row's blend key, "normal" without one; a write is one
  // history step on the active layer (nothing without one).
  std::string activeBlendKey() const;
  void setActiveBlendKey(const std::string& key);
  void previewBlend(const std::optional<std::string>& key);

  // Whole percent shown by the slider and the field.
  double opacity() const { return opacity_; }
  void setOpacity(double percent);
  // Rounds, clamps and sends the percent; a value that is not finite sends
  // nothing.
  void commitOpacity(double percent);
  // The shown percent from the active row (100 without one).
  void syncOpacity();
  // Syncs when the active layer or its opacity changed since the last look.
  void followActiveRow();

  // 0…255 to a whole percent, halves away from zero.
  static double percentOfLayerOpacity(int opacity);
  static std::int64_t roundedPercent(double percent);

 private:
  std::shared_ptr<WexoDivuzLayersVM> vm_;
  double opacity_ = 100;
  // The active row's id and opacity at the last sync.
  std::optional<std::pair<WexoDivuzLayersVM::Id, int>> followed_;
};

}  // namespace brenlow
