#pragma once

// The White Balance dialog's state and rules: a puck on the global wheel,
// also set by hue angle and strength, previewed on every change while
// Preview is on, and handed to the opener on OK. The wheel draws a compact
// vectorscope of the composite the opener samples. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "Brenlow/models/dialogs/WexoWhiteBalanceValues.h"

namespace brenlow {

class WexoWhiteBalanceDialog {
 public:
  struct Composite {
    std::vector<std::uint8_t> rgba;
    std::int64_t width = 0, height = 0;
  };
  struct Closures {
    std::function<std::optional<Composite>()> sampleComposite;
    std::function<void(const WexoWhiteBalanceValues&)> onPreview;
    std::function<void()> onResetPreview;
    std::function<void(const WexoWhiteBalanceValues&)> onApply;
    std::function<void()> onCancel;
  };

  WexoWhiteBalanceDialog(WexoWhiteBalanceValues configuration, Closures closures);

  const WexoWhiteBalanceValues& values() const { return values_; }
  bool previewEnabled() const { return previewEnabled_; }
  std::int64_t hue() const { return values_.hue(hueMemo_); }
  std::int64_t strength() const { return values_.strength(); }
  std::optional<Composite> sampleComposite() const;

  // The wheel's puck, in the unit disc.
  void setPuck(double x, double y);
  void setHue(std::int64_t hue);
  void setStrength(std::int64_t strength);
  void setPreviewEnabled(bool enabled);
  // Back to the opening values (the footer's Reset).
  void reset();
  void ok();
  void cancel();
  // The footer's second button reads Reset while Alt is held.
  bool optionHeld() const { return optionHeld_; }
  void setOptionHeld(bool held) { optionHeld_ = held; }
  void cancelOrReset();

 private:
  void changed();

  WexoWhiteBalanceValues configuration_;
  WexoWhiteBalanceValues values_;
  Closures closures_;
  bool previewEnabled_ = true;
  bool optionHeld_ = false;
  std::int64_t hueMemo_ = 0;
};

}  // namespace brenlow
