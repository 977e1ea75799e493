/*
 * Keeps the working copy of a levels adjustment in bands_ and turns typed values, strip drags,
 * canvas picks, presets and automatic ranges into edits of it. An edit changes bands_ first, then
 * refreshPreviewAfterEdit checks the result and passes currentValues to onPreview while preview is
 * on. Gray level and gamma describe the same midpoint, so changing one recomputes the other, and
 * moving black or white keeps gamma and shifts gray. The band being edited is found through
 * selectedBand_.index, while selectBand takes a position in bandRows_. confirm checks the bands
 * once more and turns preview off before handing them to onApply.
 */
#include "Brenlow/models/dialogs/WexoLevelsDialog.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Brenlow/models/adjustments/adjustment_validation.h"
#include "Brenlow/models/adjustments/levels_arithmetic.h"
#include "Brenlow/models/dialogs/WexoAdjustDialogFooter.h"
#include "platform/numbers.h"

namespace brenlow {

namespace {

// Saturates instead of wrapping: 5000000000 becomes 2147483647, so an oversized typed or stored
// number keeps its sign.
std::int32_t to_int32(std::int64_t v) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// The order must match the slots arrays in presetValues and applyPreset. The names are part of the
// preset keys, so renaming one stops existing presets from supplying that value.
const char* const kSlotKeys[6] = {".black", ".gray", ".white", ".low", ".high", ".gamma"};

}  // namespace

// Gamma is in hundredths. Gray is the input that maps to half output, at the fraction
// 2^(-gamma/100) of the black to white span. With black 0 and white 255, gamma 100 gives 127.5,
// rounded to 128, and gamma 200 gives 63.75, rounded to 64.
void grayInputForGamma(std::int32_t gamma, WexoAdjLevelsBandValue& band) {
  band.gamma = gamma;
  const std::int64_t width = std::max<std::int64_t>(std::int64_t(band.whiteLevel) - band.blackLevel, 1);
  std::int64_t gray = band.blackLevel + std::llround(static_cast<double>(width) * std::exp2(-gamma / 100.0));
  gray = std::max<std::int64_t>(gray, std::int64_t(band.blackLevel) + 1);
  // Applied last, so gray stays below white even when there is no room for it above black.
  gray = std::min<std::int64_t>(gray, std::int64_t(band.whiteLevel) - 1);
  band.grayLevel = to_int32(gray);
}

// Pairs each band with the sample component that feeds it. With a master row, band 0 has no
// component of its own and the rest shift down by one: rows 0 to 3 and three components give
// (1,0), (2,1), (3,2). Rows beyond either count are dropped, so callers may index without
// checking.
std::vector<LevelsSampledBand> levelsSampledBands(const std::vector<WexoLevelsBand>& rows, bool master,
                                                  std::size_t count, std::size_t bandCount) {
  std::vector<LevelsSampledBand> pairs;
  for (const WexoLevelsBand& row : rows) {
    if (row.index < 0 || (master && row.index == 0)) continue;
    const auto band = static_cast<std::size_t>(row.index);
    const std::size_t component = master ? band - 1 : band;
    if (component < count && band < bandCount) pairs.push_back({band, component});
  }
  return pairs;
}

std::optional<std::int32_t> levelsGammaHundredths(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  double number = 0;
  if (!platform::parse_double(text, &number) || !std::isfinite(number)) return std::nullopt;
  // The range is tested after rounding to hundredths: "1.5" gives 150, "0.096" rounds up to 10 and
  // is accepted, "100" gives 10000 and is refused.
  const double x = std::round(number * 100.0);
  if (x < 10 || x > 9999) return std::nullopt;
  return static_cast<std::int32_t>(x);
}

// bands_ and bandRows_ read the member configuration_, because the parameter has already been
// moved from. configuration_ must therefore stay declared ahead of both.
WexoLevelsDialog::WexoLevelsDialog(WexoLevelsConfiguration configuration, WexoAdjHistogramSet histograms,
                                   Closures closures, std::optional<WexoLevelsCanvasPicker> canvasPicker)
    : configuration_(std::move(configuration)),
      histograms_(std::move(histograms)),
      closures_(std::move(closures)),
      bands_(configuration_.bands),
      bandRows_(levelsBands(configuration_.channelTitles)),
      eyedroppers_(std::move(canvasPicker)) {
  if (!bandRows_.empty()) {
    const std::int64_t last = static_cast<std::int64_t>(bandRows_.size()) - 1;
    // A requested row past the end falls back to the last one: 7 with four rows selects row 3.
    selectedBand_ = bandRows_[static_cast<std::size_t>(std::clamp<std::int64_t>(configuration_.selectedBand, 0, last))];
  }
}

bool WexoLevelsDialog::bandIndexValid() const {
  return selectedBand_.index >= 0 && static_cast<std::size_t>(selectedBand_.index) < bands_.size();
}

// The pointer goes into bands_ and is good only until that vector is replaced, as pick, runAuto
// and cancelOrReset do.
WexoAdjLevelsBandValue* WexoLevelsDialog::editedBand() {
  return bandIndexValid() ? &bands_[static_cast<std::size_t>(selectedBand_.index)] : nullptr;
}

WexoAdjLevelsBandValue WexoLevelsDialog::selectedBandValue() const {
  return bandIndexValid() ? bands_[static_cast<std::size_t>(selectedBand_.index)] : WexoAdjLevelsBandValue{};
}

// Without a valid band the single-band fields keep their defaults, but bands is still filled.
// Gamma changes from hundredths to a factor, 150 to 1.5, and channel is one less than the band
// index, so band 0 reports -1.
WexoLevelsValues WexoLevelsDialog::currentValues() const {
  WexoLevelsValues values;
  if (bandIndexValid()) {
    const WexoAdjLevelsBandValue& band = bands_[static_cast<std::size_t>(selectedBand_.index)];
    values.inputLow = band.blackLevel;
    values.inputHigh = band.whiteLevel;
    values.gamma = band.gamma / 100.0;
    values.outputLow = band.lowLevel;
    values.outputHigh = band.highLevel;
  }
  values.channel = selectedBand_.index - 1;
  values.bands = bands_;
  return values;
}

std::vector<std::uint32_t> WexoLevelsDialog::selectedHistogram() const {
  const std::int64_t i = selectedBand_.index;
  if (i >= 0 && static_cast<std::size_t>(i) < histograms_.bands.size()) {
    std::vector<std::uint32_t> bins = histograms_.bands[static_cast<std::size_t>(i)];
    // Callers can rely on exactly 256 bins; a shorter histogram is padded with zeros and a longer
    // one is cut.
    bins.resize(256, 0);
    return bins;
  }
  return std::vector<std::uint32_t>(256, 0);
}

// Only bands is filled in, so the outcome does not depend on which row is selected.
bool WexoLevelsDialog::validateBands() {
  WexoLevelsValues values;
  values.bands = bands_;
  return keep_check_sentence(values, validationMessage_);
}

void WexoLevelsDialog::refreshPreviewAfterEdit() {
  // Cleared before the preview test, so an old message does not linger when preview is off and no
  // new check runs.
  validationMessage_.reset();
  if (previewEnabled_ && validateBands() && closures_.onPreview) closures_.onPreview(currentValues());
}

void WexoLevelsDialog::appear(const platform::UserDefaults& defaults) {
  // With no stored default preset, the bands from the configuration stay as they are.
  if (auto stored = loadPresetValues(kPresetControl, kDefaultPresetName, defaults)) applyPreset(*stored);
}

void WexoLevelsEyedroppers::disarm() {
  armed_.reset();
  if (picker_ && picker_->arm) picker_->arm(nullptr);
}

// Choosing the armed eyedropper again disarms it. The canvas callback copies pick and e, because
// it runs after this call has returned and the reference would no longer hold.
void WexoLevelsEyedroppers::select(LevelsEyedropper e,
                                   const std::function<void(LevelsEyedropper, std::int64_t, std::int64_t)>& pick) {
  if (!picker_) return;
  if (armed_ == e) return disarm();
  armed_ = e;
  if (picker_->arm) picker_->arm([pick, e](std::int64_t x, std::int64_t y) { pick(e, x, y); });
}

void WexoLevelsDialog::disappear() { eyedroppers_.disarm(); }

void WexoLevelsDialog::selectEyedropper(LevelsEyedropper e) {
  // The canvas may keep the callback longer than the dialog lives. The weak reference makes a
  // click do nothing once self_ has been released.
  std::weak_ptr<WexoLevelsDialog*> weak = self_;
  eyedroppers_.select(e, [weak](LevelsEyedropper armed, std::int64_t x, std::int64_t y) {
    if (auto self = weak.lock()) (*self)->pick(armed, x, y);
  });
}

// Works on a copy of the bands, so a refused pick leaves bands_ unchanged and calls no preview.
bool WexoLevelsDialog::pick(LevelsEyedropper e, std::int64_t x, std::int64_t y) {
  const auto refuse = [this] { return eyedroppers_.refuse(); };
  const std::optional<skiabridge::WexoDivuzSample> s = eyedroppers_.sample(x, y);
  if (!s) return refuse();
  const std::size_t count = static_cast<std::size_t>(std::clamp(s->channelCount, 0, 8));
  if (count == 0) return refuse();
  const bool master = eyedroppers_.picker().hasMasterRow;
  const bool lab = eyedroppers_.picker().isLab;
  using Pair = LevelsSampledBand;
  const std::vector<Pair> pairs = levelsSampledBands(bandRows_, master, count, bands_.size());
  std::vector<WexoAdjLevelsBandValue> bands = bands_;
  if (e == LevelsEyedropper::gray) {
    std::vector<Pair> used;
    // In Lab, gray balances only the colour components and leaves lightness, component 0, alone.
    // The black and white eyedroppers do the reverse.
    for (const Pair& p : pairs)
      if (!lab || p.component > 0) used.push_back(p);
    if (used.empty()) return refuse();
    // Lab colour components are neutral at 128. Otherwise the target is the mean of the sampled
    // components, so they all meet at one gray of about the same brightness.
    double target = 128.0 / 255.0;
    if (!lab) {
      double sum = 0;
      for (const Pair& p : used) sum += s->channels[p.component];
      target = sum / static_cast<double>(used.size()) / 255.0;
    }
    bool wrote = false;
    for (const Pair& p : used) {
      WexoAdjLevelsBandValue& band = bands[p.band];
      const double black = band.blackLevel, white = band.whiteLevel;
      // Keeps the division below from meeting a zero or negative span.
      if (!(black < white)) continue;
      const double o = (s->channels[p.component] - black) / (white - black);
      // Both logarithms need values strictly between 0 and 1; a target of 1 would divide by zero.
      // A band whose sample lies on or outside its black and white levels is skipped while the
      // others are still adjusted.
      if (!(o > 0 && o < 1 && target > 0 && target < 1)) continue;
      // Solves o^(100/g) = target. Samples 100, 120 and 140 with levels 0 and 255 have the mean
      // 120, which gives gammas of 124, 100 and 80.
      const double g = 100 * std::log(o) / std::log(target);
      if (!std::isfinite(g)) continue;
      const std::int32_t gamma = static_cast<std::int32_t>(std::clamp<long long>(std::llround(g), 10, 9999));
      grayInputForGamma(gamma, band);
      wrote = true;
    }
    if (!wrote) return refuse();
  } else {
    std::vector<Pair> used;
    for (const Pair& p : pairs)
      if (!lab || p.component == 0) used.push_back(p);
    if (used.empty()) return refuse();
    // Applies the same limits as clampedValue, keeping white at least 2 above black where the
    // range allows, so gray fits between. With white 200, a black sample of 230 becomes 198. Gamma
    // is kept and gray follows.
    for (const Pair& p : used) {
      WexoAdjLevelsBandValue& band = bands[p.band];
      const std::int32_t v = s->channels[p.component];
      if (e == LevelsEyedropper::black)
        band.blackLevel = (band.whiteLevel < 3 || v < 1) ? 0 : std::min(v, band.whiteLevel - 2);
      else
        band.whiteLevel = band.blackLevel >= 254 ? 255 : v <= band.blackLevel + 2 ? band.blackLevel + 2 : std::min(v, 255);
      grayInputForGamma(band.gamma, band);
    }
  }
  bands_ = std::move(bands);
  // Raised by picks, strip drags, band changes, presets, automatic ranges and resets, but not by
  // commitField, which sets typed text apart from changes made elsewhere.
  ++externalEdit_;
  refreshPreviewAfterEdit();
  if (pickObserver_) pickObserver_();
  return true;
}

// Slot 1 shows gamma with two decimals, 150 as "1.50", so the gray level at that place in the
// array is not read.
std::string WexoLevelsDialog::fieldText(int slot) const {
  if (!bandIndexValid() || slot < 0 || slot > 4) return "0";
  const WexoAdjLevelsBandValue band = selectedBandValue();
  if (slot == 1) return platform::format_fixed(band.gamma / 100.0, 2);
  const std::int32_t values[5] = {band.blackLevel, band.grayLevel, band.whiteLevel, band.lowLevel, band.highLevel};
  return std::to_string(values[slot]);
}

void WexoLevelsDialog::commitField(int slot, std::string_view text) {
  if (slot == 1) {
    if (auto gamma = levelsGammaHundredths(text)) setGamma(*gamma);
    return;
  }
  if (slot < 0 || slot > 4) return;
  // The cast needs the enumerators numbered in slot order. A typed level is not run through
  // clampedValue; validateBands decides whether it is previewed. Text that does not parse changes
  // nothing.
  if (auto number = parseWholeNumberText(text)) setValue(to_int32(*number), static_cast<LevelsControlField>(slot));
}

std::int32_t WexoLevelsDialog::clampedValue(std::int32_t v, LevelsControlField field) const {
  if (!bandIndexValid()) return v;
  const WexoAdjLevelsBandValue band = selectedBandValue();
  switch (field) {
    case LevelsControlField::black:
      if (band.whiteLevel < 3 || v < 1) return 0;
      return std::min(v, band.whiteLevel - 2);
    case LevelsControlField::gray: {
      // Keeps the lower limit at 254 or below, and the upper limit never drops under it. Black 10
      // and white 12 leave 11 as the only gray.
      const std::int32_t lower = std::min(band.blackLevel, 253) + 1;
      return std::min(std::max(v, lower), std::max(lower, band.whiteLevel - 1));
    }
    case LevelsControlField::white:
      if (band.blackLevel >= 254) return 255;
      if (v <= band.blackLevel + 2) return band.blackLevel + 2;
      return std::min(v, 255);
    case LevelsControlField::low:
      if (v < 1) return std::min(band.highLevel, 0);
      return std::min(v, band.highLevel);
    case LevelsControlField::high:
      return std::min(std::max(v, band.lowLevel), 255);
  }
  return v;
}

// Stores the value unclamped, so callers wanting limits apply clampedValue first. Low and high
// affect no other level.
void WexoLevelsDialog::setValue(std::int32_t value, LevelsControlField field) {
  WexoAdjLevelsBandValue* band = editedBand();
  if (!band) return;
  switch (field) {
    case LevelsControlField::black:
      band->blackLevel = value;
      grayInputForGamma(band->gamma, *band);
      break;
    case LevelsControlField::white:
      band->whiteLevel = value;
      grayInputForGamma(band->gamma, *band);
      break;
    case LevelsControlField::gray:
      band->grayLevel = value;
      band->gamma = levelsGammaFromGray(band->blackLevel, value, band->whiteLevel);
      break;
    case LevelsControlField::low: band->lowLevel = value; break;
    case LevelsControlField::high: band->highLevel = value; break;
  }
  refreshPreviewAfterEdit();
}

void WexoLevelsDialog::setGamma(std::int32_t gamma) {
  WexoAdjLevelsBandValue* band = editedBand();
  if (!band) return;
  grayInputForGamma(gamma, *band);
  refreshPreviewAfterEdit();
}

void WexoLevelsDialog::stripDidChange(LevelsControlField field, std::int32_t value, bool showClipping) {
  ++externalEdit_;
  // The ordinary preview runs here first, so a clipping picture requested below comes after it and
  // shows the clamped levels.
  setValue(clampedValue(value, field), field);
  const bool clipField = field == LevelsControlField::black || field == LevelsControlField::white;
  if (showClipping && clipField && onClipPreview) {
    const WexoAdjLevelsBandValue band = selectedBandValue();
    clipping_ = onClipPreview(band.blackLevel, band.whiteLevel, selectedBand_.index);
  } else if (clipping_) {
    stripDragEnded();
  }
}

void WexoLevelsDialog::stripDragEnded() {
  // Makes the call harmless after a drag that showed no clipping, with no extra preview.
  if (!clipping_) return;
  clipping_ = false;
  // The clipping picture stood in for the result: show the result again.
  if (previewEnabled_) refreshPreviewAfterEdit();
  else if (closures_.onResetPreview) closures_.onResetPreview();
}

// The index is a position in the row list, not a band index. No preview is sent, since no level
// changes.
void WexoLevelsDialog::selectBand(std::int64_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= bandRows_.size()) return;
  selectedBand_ = bandRows_[static_cast<std::size_t>(index)];
  ++externalEdit_;
}

// Turning preview on checks the current bands at once and may set a message; turning it off drops
// the message and takes the preview back.
void WexoLevelsDialog::setPreviewEnabled(bool on) {
  if (on) {
    previewEnabled_ = true;
    if (validateBands() && closures_.onPreview) closures_.onPreview(currentValues());
    return;
  }
  previewEnabled_ = false;
  validationMessage_.reset();
  if (closures_.onResetPreview) closures_.onResetPreview();
}

// Writes six entries per band under keys such as "b0.black" and "b2.gamma", in the form
// applyPreset reads.
WexoPresetValues WexoLevelsDialog::presetValues(const std::vector<WexoAdjLevelsBandValue>& bands) {
  WexoPresetValues values;
  for (std::size_t i = 0; i < bands.size(); ++i) {
    const WexoAdjLevelsBandValue& b = bands[i];
    const std::int32_t slots[6] = {b.blackLevel, b.grayLevel, b.whiteLevel, b.lowLevel, b.highLevel, b.gamma};
    for (int k = 0; k < 6; ++k)
      values.insert_or_assign("b" + std::to_string(i) + kSlotKeys[k], WexoPresetValue(static_cast<double>(slots[k])));
  }
  return values;
}

void WexoLevelsDialog::applyPreset(const WexoPresetValues& values) {
  for (std::size_t i = 0; i < bands_.size(); ++i) {
    const std::string prefix = "b" + std::to_string(i);
    // The black key decides whether a preset covers a band. A preset with fewer bands leaves the
    // rest alone, and any other missing key keeps its current value.
    if (values.find(prefix + ".black") == values.end()) continue;
    WexoAdjLevelsBandValue& b = bands_[i];
    std::int32_t* slots[6] = {&b.blackLevel, &b.grayLevel, &b.whiteLevel, &b.lowLevel, &b.highLevel, &b.gamma};
    for (int k = 0; k < 6; ++k) *slots[k] = to_int32(values.intValue(prefix + kSlotKeys[k], *slots[k]));
  }
  ++externalEdit_;
  refreshPreviewAfterEdit();
}

bool WexoLevelsDialog::runAuto(const WexoLevelsAutoOptions& options) {
  std::vector<WexoAdjLevelsBandValue> bands = bands_;
  bool any = false;
  for (const WexoLevelsBand& row : bandRows_) {
    const std::int64_t i = row.index;
    // When colour bands are shown, the range is set on each of them and the composite band 0 is
    // left as it is.
    if (i == 0 && configuration_.showsColorBands) continue;
    if (i < 0 || static_cast<std::size_t>(i) >= bands.size()) continue;
    const std::vector<std::uint32_t> histogram = static_cast<std::size_t>(i) < histograms_.bands.size()
                                                     ? histograms_.bands[static_cast<std::size_t>(i)]
                                                     : std::vector<std::uint32_t>(256, 0);
    // Percent times 10 gives parts per thousand, so a limited value of 0.1 is passed as 1.
    const auto range = levelsAutoRange(histogram, WexoLevelsAutoOptions::limited(options.blackClipPercent) * 10,
                                       WexoLevelsAutoOptions::limited(options.whiteClipPercent) * 10);
    if (!range) continue;
    WexoAdjLevelsBandValue& band = bands[static_cast<std::size_t>(i)];
    band.blackLevel = range->first;
    band.whiteLevel = range->second;
    const std::int64_t width = std::max<std::int64_t>(std::int64_t(band.whiteLevel) - band.blackLevel, 1);
    // Gamma 100 puts gray halfway: black 20 and white 220 give 120, the same as grayInputForGamma
    // would.
    std::int64_t gray = band.blackLevel + std::llround(static_cast<double>(width) * 0.5);
    gray = std::min<std::int64_t>(std::max<std::int64_t>(gray, std::int64_t(band.blackLevel) + 1),
                                  std::int64_t(band.whiteLevel) - 1);
    band.grayLevel = to_int32(gray);
    band.gamma = 100;
    any = true;
  }
  // If no band yielded a range, bands_ is untouched and the caller learns that nothing happened.
  if (!any) return false;
  bands_ = std::move(bands);
  ++externalEdit_;
  refreshPreviewAfterEdit();
  return true;
}

void WexoLevelsDialog::confirm() {
  // Posted before the check, so an edit made in response is still validated and included in what
  // onApply receives.
  postStdDialogWillConfirm();
  if (!validateBands() || !closures_.onApply) return;
  // A field still commits as the window closes; from here on the canvas
  // shows the applied result, not a preview laid over it.
  previewEnabled_ = false;
  closures_.onApply(currentValues());
}

// Without Option held this cancels, switching preview off first so that a late field commit cannot
// draw again. With it held, the bands return to those the dialog was constructed with and the
// dialog stays in use.
void WexoLevelsDialog::cancelOrReset() {
  if (!optionHeld_) {
    previewEnabled_ = false;
    closures_.cancel();
    return;
  }
  bands_ = configuration_.bands;
  ++externalEdit_;
  validationMessage_.reset();
  if (!previewEnabled_) return;
  if (closures_.onResetPreview) closures_.onResetPreview();
  // Identity bands change nothing, so the reset canvas already shows their result and no preview
  // is needed.
  if (!isIdentityLevelsBands(bands_) && validateBands() && closures_.onPreview) closures_.onPreview(currentValues());
}

}  // namespace brenlow
