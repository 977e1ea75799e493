#pragma once

// The Posterize dialog's state and rules: the count of levels per channel,
// 2 to 255, as typed and as the slider shows it, under the preset key
// "levels" (the shared rules of a one-number dialog). Main thread only.

#include <cstdint>
#include <string>

#include "Brenlow/models/adjustments/adjustment_records.h"
#include "Brenlow/models/dialogs/WexoSingleLevelDialog.h"

namespace brenlow {

class WexoPosterizeDialog : public WexoSingleLevelDialog<WexoPosterizeValues> {
 public:
  static constexpr const char* kPresetControl = "posterize";

  WexoPosterizeDialog(WexoPosterizeConfiguration configuration, Closures closures);

  const WexoPosterizeConfiguration& configuration() const { return configuration_; }
  const std::string& levelsText() const { return text(); }
  std::int64_t levels() const { return level(); }
  // Every keystroke; a count from 2 to 255 moves the slider and previews.
  void setLevelsText(const std::string& text) { setText(text); }
  // The slider; clamped to 2…255.
  void setSliderLevels(std::int64_t levels) { setSliderLevel(levels); }

 private:
  WexoPosterizeConfiguration configuration_;
};

}  // namespace brenlow
