#pragma once

// File ▸ Separation ▸ Halftone Screen: a screen frequency, angle and dot
// shape for each process ink, or the printer's own screens, kept in the user
// defaults. Only the ink shown at OK is stored; nothing is stored until its
// two fields read as valid. The dialog never closes itself: onDone closes
// it. WexoHalftoneScreenDialogWidget shows it. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Brenlow/models/dialogs/WexoDefaultsDialog.h"

namespace platform {
class UserDefaults;
}

namespace brenlow {

class WexoHalftoneScreenDialog : public WexoDefaultsDialog {
 public:
  static const std::array<const char*, 4>& inkNames();
  static const std::array<const char*, 5>& shapeNames();

  // Stored values of ink 0 to 3, or their built-in ones.
  static double storedFrequency(const platform::UserDefaults& defaults, std::int64_t ink);
  static double storedAngle(const platform::UserDefaults& defaults, std::int64_t ink);
  static std::int64_t storedShape(const platform::UserDefaults& defaults, std::int64_t ink);
  static void storeFrequency(platform::UserDefaults& defaults, std::int64_t ink, double value);
  static void storeAngle(platform::UserDefaults& defaults, std::int64_t ink, double value);
  static void storeShape(platform::UserDefaults& defaults, std::int64_t ink, std::int64_t shape);

  WexoHalftoneScreenDialog(platform::UserDefaults& defaults, std::function<void()> onDone);

  bool usePrinter() const { return use_printer_; }
  std::int64_t channel() const { return channel_; }
  const std::string& freqText() const { return freq_text_; }
  const std::string& angleText() const { return angle_text_; }
  std::int64_t shape() const { return shape_; }

  void setUsePrinter(bool on);
  // Shows another ink; what was typed for the old one is dropped.
  void setChannel(std::int64_t ink);
  void setFreqText(const std::string& text) { freq_text_ = text; }
  void setAngleText(const std::string& text) { angle_text_ = text; }
  void setShape(std::int64_t shape);

  void commit();

 private:
  void loadChannel();

  bool use_printer_ = true;
  std::int64_t channel_ = 3;
  std::string freq_text_, angle_text_;
  std::int64_t shape_ = 0;
};

}  // namespace brenlow
