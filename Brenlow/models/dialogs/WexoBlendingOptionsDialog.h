#pragma once

// The Blending Options dialog: one layer's blend mode, opacity and fill
// opacity, the advanced switches (shown, not yet acting), and Blend If: a
// channel and, for the layer and for what lies beneath it, a black-point and
// a white-point handle that can each be split. Every change of the mode, the
// two opacities, the channel or a bar previews at once; OK hands the values
// over. The dialog never touches the document and leaves closing to its
// opener. WexoBlendingOptionsDialogWidget shows it. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Brenlow/models/controls/WexoBlendIfValues.h"

namespace brenlow {

class WexoBlendingOptionsDialog {
 public:
  // Blend key, opacity and fill opacity in whole percent, and the Blend If
  // list: channel (0 Gray … 3 Blue), this layer's lowA, lowB, highA, highB,
  // then the underlying layer's.
  using Values = std::function<void(const std::string& blendKey, std::int64_t opacity, std::int64_t fillOpacity,
                                    const std::vector<std::int64_t>& blendIf)>;

  static const std::vector<std::string>& blendIfChannels();
  static const std::vector<std::string>& knockoutChoices();
  // The list of a layer without Blend If settings.
  static const std::vector<std::int64_t>& defaultBlendIf();

  // `blendIf` with fewer than nine entries opens as the default list.
  WexoBlendingOptionsDialog(std::string layerName, bool isGroup, Values onOK, std::function<void()> onCancel,
                            Values onPreview, std::string blendKey, double opacity, double fillOpacity,
                            std::vector<std::int64_t> blendIf);

  const std::string layerName;
  const bool isGroup;

  const std::string& blendKey() const { return blend_key_; }
  void setBlendKey(std::string key);
  double opacity() const { return opacity_; }
  void setOpacity(double percent);
  double fillOpacity() const { return fill_opacity_; }
  void setFillOpacity(double percent);
  const std::string& blendIfChannel() const { return blend_if_channel_; }
  void setBlendIfChannel(std::string channel);
  const WexoBlendIfValues& thisLayer() const { return this_layer_; }
  void setThisLayer(WexoBlendIfValues values);
  const WexoBlendIfValues& underlying() const { return underlying_; }
  void setUnderlying(WexoBlendIfValues values);

  // The percent fields; text that is no whole number leaves the value.
  static std::string percentText(double percent);
  void setOpacityText(const std::string& text);
  void setFillOpacityText(const std::string& text);

  // The advanced switches: dialog state only.
  bool chanR = true, chanG = true, chanB = true;
  std::string knockout = "None";
  bool blendInteriorAsGroup = false;
  bool blendClippedAsGroup = true;
  bool transparencyShapesLayer = true;
  bool layerMaskHidesEffects = false;
  bool vectorMaskHidesEffects = false;

  std::vector<std::int64_t> blendIfArray() const;
  void preview() const;
  void commit() const;
  void cancel() const;

  // Called after any value changed, so the widget can show it again.
  std::function<void()> changed;

 private:
  void edited();
  void send(const Values& to) const;

  Values on_ok_;
  std::function<void()> on_cancel_;
  Values on_preview_;
  std::string blend_key_;
  double opacity_;
  double fill_opacity_;
  std::string blend_if_channel_ = "Gray";
  WexoBlendIfValues this_layer_;
  WexoBlendIfValues underlying_;
};

}  // namespace brenlow
