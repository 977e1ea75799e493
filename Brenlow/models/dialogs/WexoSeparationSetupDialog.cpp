/*
 * Shows the stored separation values as editable text and turns the text back into numbers only in
 * commit(). That method checks gamma, ink limit, UCA and then each density, collecting the results
 * in a local struct, so a failure midway leaves the defaults untouched. resetToDefaults() changes
 * only the fields and sets reset_pending_, which the next successful commit() reads and clears.
 */
#include "Brenlow/models/dialogs/WexoSeparationSetupDialog.h"

#include <cmath>

#include "Brenlow/models/dialogs/mode_dialog_text.h"
#include "Brenlow/models/settings/separation_settings.h"
#include "platform/numbers.h"

namespace brenlow {

WexoSeparationSetupDialog::WexoSeparationSetupDialog(platform::UserDefaults& defaults, std::function<void()> onDone)
    : WexoDefaultsDialog(defaults, std::move(onDone)) {
  fill(storedSeparationValues(defaults_));
}

void WexoSeparationSetupDialog::fill(const SeparationValues& values) {
  // Gamma is kept in hundredths: 180 shows as "1.80".
  gamma_text_ = platform::format_fixed(values.gammaX100 / 100.0, 2);
  ink_max_text_ = std::to_string(values.inkMaximum);
  uca_text_ = std::to_string(values.ucaPercent);
  for (std::size_t i = 0; i < ink_texts_.size(); ++i) ink_texts_[i] = std::to_string(values.inkPercent[i]);
}

void WexoSeparationSetupDialog::setInkText(std::size_t ink, const std::string& text) {
  if (ink < ink_texts_.size()) ink_texts_[ink] = text;
}

void WexoSeparationSetupDialog::commit() {
  const auto fail = [this](std::string sentence) {
    validation_ = std::move(sentence);
    notify();
  };
  const std::optional<double> gamma = readModeDialogNumber(gamma_text_);
  if (!gamma || *gamma < 1.0 || *gamma > 2.2) return fail("Gamma must be between 1.00 and 2.20.");
  const std::optional<double> limit = readModeDialogNumber(ink_max_text_);
  // 0 is accepted on its own, outside the band: 0 and 300 pass, 150 is refused.
  if (!limit || !(*limit == 0 || (*limit >= 200 && *limit <= 400)))
    return fail("Total Ink Limit must be 0 or between 200 and 400.");
  const std::optional<double> uca = readModeDialogNumber(uca_text_);
  if (!uca || *uca < 0 || *uca > 100) return fail("UCA Amount must be between 0 and 100.");
  SeparationValues values;
  for (std::size_t i = 0; i < ink_texts_.size(); ++i) {
    // separationInks() and ink_texts_ share one order, so index i must mean the same ink in both.
    const SeparationInk& ink = separationInks()[i];
    const std::optional<double> density = readModeDialogNumber(ink_texts_[i]);
    if (!density) return fail(std::string(ink.name) + " density must be a number.");
    if (*density < ink.low || *density > ink.high)
      return fail(std::string(ink.name) + " density must be " + std::to_string(ink.low) + "\u2013" +
                  std::to_string(ink.high) + ".");
    values.inkPercent[i] = static_cast<std::int32_t>(std::lround(*density));
  }
  // Rounding matters because the product can fall just short: 1.15 * 100 is slightly below 115 in
  // binary and would truncate to 114.
  values.gammaX100 = static_cast<std::int32_t>(std::lround(*gamma * 100));
  values.inkMaximum = static_cast<std::int32_t>(std::lround(*limit));
  values.ucaPercent = static_cast<std::int32_t>(std::lround(*uca));
  validation_.reset();
  // After Reset to Defaults, unchanged built-in values leave no keys behind.
  if (reset_pending_ && values == SeparationValues{}) {
    resetStoredSeparationSetup(defaults_);
  } else {
    storeSeparationValues(defaults_, values);
  }
  reset_pending_ = false;
  notify();
  // Comes last because on_done_ closes the dialog; no member should be touched after it.
  if (on_done_) on_done_();
}

void WexoSeparationSetupDialog::resetToDefaults() {
  // A failed commit() returns before clearing this flag, so the reset still counts at the next OK.
  reset_pending_ = true;
  fill(SeparationValues{});
  validation_.reset();
  notify();
}

}  // namespace brenlow
