#pragma once

// The Levels dialog's state and rules: one band per channel (input black,
// gray and white, the gamma that goes with the gray point, output low and
// high), the five number fields, the strip handles' limits, the channel
// pop-up, presets, the live preview, OK, Cancel and Alt's Reset. It hands
// values to its opener's closures and never touches a document. Auto sets
// black and white from the histograms; the eyedroppers pick points through
// the host's canvas picker. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/models/adjustments/WexoLevelsAutoOptions.h"
#include "Brenlow/models/adjustments/adjustment_records.h"
#include "Brenlow/models/dialogs/WexoAdjustDialogFlow.h"
#include "Brenlow/models/dialogs/dialog_presets.h"
#include "SkiaBridge/raster-facade/colour_sampling.h"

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

// The eyedroppers, in segment order.
enum class LevelsEyedropper { black = 0, gray = 1, white = 2 };

// The host's canvas side of the eyedroppers. `arm` installs a handler that
// the host calls with the column and row of every canvas click until it is
// disarmed (called with none); `sample` reads one document pixel.
struct WexoLevelsCanvasPicker {
  std::function<void(std::function<void(std::int64_t x, std::int64_t y)>)> arm;
  std::function<std::optional<skiabridge::WexoDivuzSample>(std::int64_t x, std::int64_t y)> sample;
  // Band 0 is a composite of the colour channels (RGB, CMYK): band i + 1
  // stands for channel i.
  bool hasMasterRow = false;
  bool isLab = false;
  // The alert sound of a refused pick.
  std::function<void()> beep;

  // The pixel's sample when it has a valid one.
  std::optional<skiabridge::WexoDivuzSample> validSample(std::int64_t x, std::int64_t y) const {
    if (!sample) return std::nullopt;
    std::optional<skiabridge::WexoDivuzSample> s = sample(x, y);
    if (!s || s->valid == 0) return std::nullopt;
    return s;
  }
};

// The eyedroppers over the host's picker: the one armed, and the sample of
// a canvas click. Choosing the armed one again disarms it.
class WexoLevelsEyedroppers {
 public:
  explicit WexoLevelsEyedroppers(std::optional<WexoLevelsCanvasPicker> picker) : picker_(std::move(picker)) {}

  bool hasPicker() const { return picker_.has_value(); }
  const WexoLevelsCanvasPicker& picker() const { return *picker_; }
  const std::optional<LevelsEyedropper>& armed() const { return armed_; }
  // `pick` hears the eyedropper and the column and row of each canvas click
  // while it stays armed.
  void select(LevelsEyedropper e, const std::function<void(LevelsEyedropper, std::int64_t, std::int64_t)>& pick);
  void disarm();
  // The clicked pixel's valid sample; none without a picker.
  std::optional<skiabridge::WexoDivuzSample> sample(std::int64_t x, std::int64_t y) const {
    return picker_ ? picker_->validSample(x, y) : std::nullopt;
  }
  // A refused pick: the alert sound, and false.
  bool refuse() const {
    if (picker_ && picker_->beep) picker_->beep();
    return false;
  }

 private:
  std::optional<WexoLevelsCanvasPicker> picker_;
  std::optional<LevelsEyedropper> armed_;
};

// A band an eyedropper's sample sets, and the sample channel that sets it.
struct LevelsSampledBand {
  std::size_t band, component;
};
// The listed bands a sample of `count` channels reaches, in list order:
// never the composite row when there is one (`master`), none past
// `bandCount`.
std::vector<LevelsSampledBand> levelsSampledBands(const std::vector<WexoLevelsBand>& rows, bool master,
                                                  std::size_t count, std::size_t bandCount);

class WexoLevelsDialog {
 public:
  using Closures = WexoAdjustDialogClosures<WexoLevelsValues>;
  static constexpr const char* kPresetControl = "levels";

  WexoLevelsDialog(WexoLevelsConfiguration configuration, WexoAdjHistogramSet histograms, Closures closures,
                   std::optional<WexoLevelsCanvasPicker> canvasPicker = std::nullopt);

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
  // When the dialog goes away: an armed eyedropper is disarmed.
  void disappear();

  bool hasCanvasPicker() const { return eyedroppers_.hasPicker(); }
  const std::optional<LevelsEyedropper>& armedEyedropper() const { return eyedroppers_.armed(); }
  // Arms `e`, or disarms it when it is the armed one; nothing without a picker.
  void selectEyedropper(LevelsEyedropper e);
  // One click of `e` at a document pixel: black and white points take the
  // pixel's channel values band by band, the gray point the gamma that
  // makes it neutral. False (after the beep) when nothing could be set.
  bool pick(LevelsEyedropper e, std::int64_t x, std::int64_t y);
  // Told after a pick changed the bands from outside the dialog's own controls.
  void setPickObserver(std::function<void()> observer) { pickObserver_ = std::move(observer); }

  // Field slot 0 to 4 (slot 1 shows and takes the gamma).
  std::string fieldText(int slot) const;
  void commitField(int slot, std::string_view text);

  std::int32_t clampedValue(std::int32_t value, LevelsControlField field) const;
  void setValue(std::int32_t value, LevelsControlField field);
  void setGamma(std::int32_t gamma);
  // A strip handle dragged to `value`. With `showClipping` (Alt held) a
  // black or white drag shows the pixels it clips instead of the result,
  // until Alt is let go or the drag ends.
  void stripDidChange(LevelsControlField field, std::int32_t value, bool showClipping = false);
  void stripDragEnded();
  bool clipPreviewShown() const { return clipping_; }
  // The host's clipping preview: black and white thresholds and the band
  // index; true when it shows.
  std::function<bool(std::int32_t black, std::int32_t white, std::int64_t band)> onClipPreview;

  void selectBand(std::int64_t index);
  void setPreviewEnabled(bool on);
  void setOptionHeld(bool held) { optionHeld_ = held; }

  static WexoPresetValues presetValues(const std::vector<WexoAdjLevelsBandValue>& bands);
  void applyPreset(const WexoPresetValues& values);

  // Auto: every colour band (the composite kept where there are colour
  // bands) gets black and white from its histogram, the clip shares
  // ignored, gray halfway and gamma 1.00. False when no band got a range.
  bool runAuto(const WexoLevelsAutoOptions& options);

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
  bool clipping_ = false;
  WexoLevelsBand selectedBand_;
  bool previewEnabled_ = true;
  bool optionHeld_ = false;
  std::optional<std::string> validationMessage_;
  std::int64_t externalEdit_ = 0;
  WexoLevelsEyedroppers eyedroppers_;
  std::function<void()> pickObserver_;
  // The handler the picker holds; it checks the dialog is still there.
  std::shared_ptr<WexoLevelsDialog*> self_ = std::make_shared<WexoLevelsDialog*>(this);
};

}  // namespace brenlow
