#pragma once

// The Levels dialog's state and rules: one band per channel (input black,
// gray and white, the gamma that goes with the gray point, output low and
// high), the five number fields, the strip handles' limits, the channel
// pop-up, presets, the live preview, OK, Cancel and Alt's Reset. It hands
// values to its opener's closures and never touches a document. Auto and
// the eyedroppers are not part of it yet. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/models/adjustments/adjustment_records.h"
#include "Brenlow/models/dialogs/dialog_presets.h"

namespace platform {
class UserDefaults;
}

namespace brenlow {

// The five editable values of a band, in field order.
enum class LevelsControlField { black = 0, gray = 1, white = 2, low = 3, high = 4 };

// Sets the band's gamma (hundredths) and moves its gray point to match.
void grayInputForGamma(std::int32_t gamma, WexoAdjLevelsBandValue& band);
// A typed gamma, 0.10 to 99.99, in hundredths; none otherwise.
std::optional<std::int32_t> levelsGammaHundredths(std::string_view text);

class WexoLevelsDialog {
 public:
  struct Closures {
    std::function<void(const WexoLevelsValues&)> onPreview;
    std::function<void()> onResetPreview;
    std::function<void(const WexoLevelsValues&)> onApply;
    std::function<void()> onCancel;
  };
  static constexpr const char* kPresetControl = "levels";

  WexoLevelsDialog(WexoLevelsConfiguration configuration, WexoAdjHistogramSet histograms, Closures closures);

  const WexoLevelsConfiguration& configuration() const { return configuration_; }
  const std::vector<WexoAdjLevelsBandValue>& bands() const { return bands_; }
  const std::vector<WexoLevelsBand>& bandRows() const { return bandRows_; }
  const WexoLevelsBand& selectedBand() const { return selectedBand_; }
  bool previewEnabled() const { return previewEnabled_; }
  bool optionHeld() const { return optionHeld_; }
  const std::optional<std::string>& validationMessage() const { return validationMessage_; }
  // Raised whenever the bands change other than by typing, so the fields reload.
  std::int64_t externalEdit() const { return externalEdit_; }

  WexoLevelsValues currentValues() const;
  // The selected band, or the identity band when the index is outside.
  WexoAdjLevelsBandValue selectedBandValue() const;
  std::vector<std::uint32_t> selectedHistogram() const;
  bool validateBands();

  // Once, when first shown: the stored default preset, which previews.
  void appear(const platform::UserDefaults& defaults);

  // Field slot 0 to 4 (slot 1 shows and takes the gamma).
  std::string fieldText(int slot) const;
  void commitField(int slot, std::string_view text);

  std::int32_t clampedValue(std::int32_t value, LevelsControlField field) const;
  void setValue(std::int32_t value, LevelsControlField field);
  void setGamma(std::int32_t gamma);
  // A strip handle dragged to `value`.
  void stripDidChange(LevelsControlField field, std::int32_t value);

  void selectBand(std::int64_t index);
  void setPreviewEnabled(bool on);
  void setOptionHeld(bool held) { optionHeld_ = held; }

  static WexoPresetValues presetValues(const std::vector<WexoAdjLevelsBandValue>& bands);
  void applyPreset(const WexoPresetValues& values);

  void confirm();
  void cancelOrReset();

 private:
  bool bandIndexValid() const;
  WexoAdjLevelsBandValue* editedBand();
  void refreshPreviewAfterEdit();

  WexoLevelsConfiguration configuration_;
  WexoAdjHistogramSet histograms_;
  Closures closures_;
  std::vector<WexoAdjLevelsBandValue> bands_;
  std::vector<WexoLevelsBand> bandRows_;
  WexoLevelsBand selectedBand_;
  bool previewEnabled_ = true;
  bool optionHeld_ = false;
  std::optional<std::string> validationMessage_;
  std::int64_t externalEdit_ = 0;
};

}  // namespace brenlow
