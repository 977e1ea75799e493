#pragma once

// The Channel Options dialog of an alpha channel or the Quick Mask: name,
// overlay colour and overlay opacity. OK never refuses: an entry that does
// not read falls back to the value the dialog opened with. Main thread only.

#include <cstdint>
#include <functional>
#include <string>

#include "Brenlow/models/controls/paint_hex.h"

namespace brenlow {

struct WexoChannelOptionsValues {
  std::string name;
  std::string colorHex;  // "#rrggbb", lower-case digits
  std::int64_t opacity = 50;  // percent, 0…100
  bool operator==(const WexoChannelOptionsValues&) const = default;
};

class WexoChannelOptionsDialog {
 public:
  WexoChannelOptionsDialog(WexoChannelOptionsValues initial, std::function<void(const WexoChannelOptionsValues&)> onApply,
                           std::function<void()> onCancel);

  // A channel's overlay opacity 0…255 as the entry's percent, rounded.
  static std::int64_t percentOfOpacity(std::int64_t opacity255);

  const WexoChannelOptionsValues& initial() const { return initial_; }
  const std::string& name() const { return name_; }
  void setName(const std::string& name) { name_ = name; }
  const WexoRgb& color() const { return color_; }
  void setColor(const WexoRgb& color) { color_ = color; }
  const std::string& opacityText() const { return opacityText_; }
  void setOpacityText(const std::string& text) { opacityText_ = text; }

  // The values OK hands back.
  WexoChannelOptionsValues values() const;
  void ok();
  void cancel();

 private:
  WexoChannelOptionsValues initial_;
  std::function<void(const WexoChannelOptionsValues&)> onApply_;
  std::function<void()> onCancel_;
  std::string name_;
  WexoRgb color_;
  std::string opacityText_;
};

}  // namespace brenlow
