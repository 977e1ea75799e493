#pragma once

// The Apply Image dialog: the source document, layer (0 the merged image)
// and channel code, Invert, the blending and its numbers, kept as typed.
// While the caller allows a preview and Preview is on, every change asks for
// the preview of the current values, or removes it while they are invalid.
// OK with good values hands a request to the caller, which applies it as one
// step. Alt turns Cancel into Reset. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/dialogs/WexoAdjustDialogFlow.h"
#include "Brenlow/models/dialogs/WexoCalculateKind.h"

namespace brenlow {

struct WexoApplyImageLayerRow {
  std::uint64_t id = 0;  // 0: the merged image
  std::string name;
  bool operator==(const WexoApplyImageLayerRow&) const = default;
};

struct WexoApplyImageDoc {
  std::int64_t id = 0;
  std::string title;
  std::vector<WexoApplyImageLayerRow> layers;
  std::vector<std::string> channelNames;
  std::vector<std::int64_t> channelCodes;  // index for index with the names
  bool operator==(const WexoApplyImageDoc&) const = default;
};

struct WexoApplyImageRequest {
  std::int64_t doc = 0;
  std::uint64_t layerId = 0;
  std::int64_t channel = -1;
  bool invert = false;
  std::int32_t blending = 0;  // the pop-up's position, 0 Normal … 20 Divide
  std::int64_t opacity = 100, scale = 1000, offset = 0, percent = 50;
  bool operator==(const WexoApplyImageRequest&) const = default;
  // The facade's blending code: −1 Normal, else the engine's operation.
  std::int64_t blendingCode() const;
};

class WexoApplyImageDialog {
 public:
  using Closures = WexoAdjustDialogClosures<WexoApplyImageRequest>;

  WexoApplyImageDialog(std::vector<WexoApplyImageDoc> docs, std::string targetLabel, bool canPreview,
                       std::int64_t startDoc, Closures closures);

  // The pop-up's blendings in order: (position, title).
  static std::vector<std::pair<std::int32_t, std::string>> blendings();

  const std::vector<WexoApplyImageDoc>& docs() const { return docs_; }
  const std::string& targetLabel() const { return targetLabel_; }
  bool canPreview() const { return canPreview_; }
  const WexoApplyImageDoc* selectedDoc() const;

  std::int64_t doc() const { return doc_; }
  std::uint64_t layerId() const { return layerId_; }
  std::int64_t channel() const { return channel_; }
  bool invert() const { return invert_; }
  std::int32_t blending() const { return blending_; }
  bool showsPercent() const { return blending_ == 1; }
  bool showsScaleAndOffset() const { return blending_ == 2 || blending_ == 3; }
  const std::string& opacityText() const { return opacityText_; }
  const std::string& scaleText() const { return scaleText_; }
  const std::string& offsetText() const { return offsetText_; }
  const std::string& percentText() const { return percentText_; }
  bool previewEnabled() const { return previewEnabled_; }
  bool optionHeld() const { return optionHeld_; }
  const std::optional<std::string>& validationMessage() const { return validationMessage_; }

  void setDoc(std::int64_t id);
  void setLayerId(std::uint64_t id);
  void setChannel(std::int64_t code);
  void setInvert(bool on);
  void setBlending(std::int32_t position);
  void setOpacityText(const std::string& text);
  void setScaleText(const std::string& text);
  void setOffsetText(const std::string& text);
  void setPercentText(const std::string& text);
  void setPreviewEnabled(bool on);
  void setOptionHeld(bool held);

  // The request of the current values, or the sentence of the first bad one.
  std::optional<WexoApplyImageRequest> makeRequest(std::string* sentence) const;
  // When the dialog comes on screen.
  void appear() { refreshPreview(); }
  void ok();
  void cancelOrReset();

  std::function<void()> changed;

 private:
  void refreshPreview();
  void notify() {
    if (changed) changed();
  }

  std::vector<WexoApplyImageDoc> docs_;
  std::string targetLabel_;
  bool canPreview_;
  Closures closures_;
  std::int64_t doc_;
  std::uint64_t layerId_ = 0;
  std::int64_t channel_ = -1;
  bool invert_ = false;
  std::int32_t blending_ = 0;
  std::string opacityText_ = "100", scaleText_ = "1000", offsetText_ = "0", percentText_ = "50";
  bool previewEnabled_ = true;
  bool optionHeld_ = false;
  std::optional<std::string> validationMessage_;
};

}  // namespace brenlow
