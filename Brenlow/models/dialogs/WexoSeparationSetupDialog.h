#pragma once

// File ▸ Separation ▸ Separation Setup: Black Generation (gamma, Total Ink
// Limit, UCA) and the seven ink densities, kept in the user defaults and
// read by every CMYK conversion and CMYK print. Nothing is stored until OK
// finds every field valid; Reset to Defaults refills the fields, and takes
// the stored values back to the built-in ones only at OK. The dialog never
// closes itself: onDone closes it. WexoSeparationSetupDialogWidget shows it.
// Main thread only.

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "Brenlow/models/dialogs/WexoDefaultsDialog.h"

namespace platform {
class UserDefaults;
}

namespace brenlow {

struct SeparationValues;

class WexoSeparationSetupDialog : public WexoDefaultsDialog {
 public:
  WexoSeparationSetupDialog(platform::UserDefaults& defaults, std::function<void()> onDone);

  const std::string& gammaText() const { return gamma_text_; }
  const std::string& inkMaxText() const { return ink_max_text_; }
  const std::string& ucaText() const { return uca_text_; }
  const std::array<std::string, 7>& inkTexts() const { return ink_texts_; }

  void setGammaText(const std::string& text) { gamma_text_ = text; }
  void setInkMaxText(const std::string& text) { ink_max_text_ = text; }
  void setUcaText(const std::string& text) { uca_text_ = text; }
  void setInkText(std::size_t ink, const std::string& text);

  // OK: the checks in order; the first failure becomes the message and
  // nothing is stored.
  void commit();
  void resetToDefaults();

 private:
  void fill(const SeparationValues& values);

  std::string gamma_text_, ink_max_text_, uca_text_;
  std::array<std::string, 7> ink_texts_;
  bool reset_pending_ = false;
};

}  // namespace brenlow
