#pragma once

// The raster print settings in the user defaults: their keys, how each one
// reads when it is missing or out of range, the printing-mark switches (one
// predicate for the print dialog's preview and the print run), the display
// units of print lengths, and the separation options every CMYK print
// picture is made with. Keys are read anew at every use.

#include <array>
#include <cstdint>
#include <string>

#include "SkiaBridge/values/WexoDivuzConvertOptions.h"

namespace platform {
class UserDefaults;
}

namespace brenlow {

inline constexpr const char* kPrintCopiesKey = "wexo_print_copies";
inline constexpr const char* kPrintFitKey = "wexo_print_fit";
inline constexpr const char* kPrintScaleKey = "wexo_print_scale";
inline constexpr const char* kPrintCenterKey = "wexo_print_center";
inline constexpr const char* kPrintTopKey = "wexo_print_top_in";
inline constexpr const char* kPrintLeftKey = "wexo_print_left_in";
inline constexpr const char* kPrintUnitKey = "wexo_print_unit";
inline constexpr const char* kPrint16To8Key = "wexo_print_16to8";
inline constexpr const char* kPrintCMYKKey = "wexo_print_cmyk";
inline constexpr const char* kPrintMarkCropKey = "wexo_pm_crop";
inline constexpr const char* kPrintMarkRegistrationKey = "wexo_pm_reg";
inline constexpr const char* kPrintMarkBarsKey = "wexo_pm_bars";
inline constexpr const char* kPrintMarkLabelKey = "wexo_pm_label";
inline constexpr const char* kPrintPresetsKey = "wexo_print_presets";
inline constexpr const char* kPrintPresetSelectedKey = "wexo_print_preset_selected";

// Display unit of print positions and sizes; lengths are held in inches.
enum class WexoPrintUnit : std::int64_t { inches = 0, centimeters = 1, millimeters = 2, points = 3 };

struct WexoPrintUnitInfo {
  WexoPrintUnit unit;
  const char* label;
  const char* abbreviation;
  double perInch;
};

const std::array<WexoPrintUnitInfo, 4>& printUnits();
const WexoPrintUnitInfo& printUnitInfo(WexoPrintUnit unit);
// 0 to 3; any other index is inches.
WexoPrintUnit printUnitFromIndex(std::int64_t index);

// The four mark switches, read together so one print sees one set.
struct WexoPrintMarks {
  bool crop = false;
  bool registration = false;
  bool colourBars = false;
  bool label = false;
  // Whether any mark prints: the print run then keeps 52 points free when
  // it scales to fit, and the dialog's preview does the same.
  bool any() const { return crop || registration || colourBars || label; }
  bool operator==(const WexoPrintMarks&) const = default;
};

WexoPrintMarks storedPrintMarks(const platform::UserDefaults& defaults);
// The marks predicate, under both of its names.
bool anyPrintMarks(const platform::UserDefaults& defaults);
inline bool anyMarkEnabled(const platform::UserDefaults& defaults) { return anyPrintMarks(defaults); }

// At least 1; 1 when missing.
std::int64_t storedPrintCopies(const platform::UserDefaults& defaults);
// On when missing.
bool storedPrintCentered(const platform::UserDefaults& defaults);

// Everything the print dialog stores on Done and Print, as stored.
struct WexoStoredPrintSettings {
  std::int64_t copies = 1;
  bool scaleToFit = false;
  double scalePercent = 0;  // as stored: 0 or less means 100 %
  bool centered = true;
  double topInches = 0;
  double leftInches = 0;
  WexoPrintUnit unit = WexoPrintUnit::inches;
  bool convert16To8 = false;
  bool convertToCMYK = false;
  WexoPrintMarks marks;
};

WexoStoredPrintSettings readStoredPrintSettings(const platform::UserDefaults& defaults);
// Writes every key but colour bars, copies raised to at least 1.
void storePrintSettings(platform::UserDefaults& defaults, const WexoStoredPrintSettings& settings);

// The manual print scale as a factor: percent / 100, at least 0.01; 1 when
// the percent is not positive.
double printScaleFactor(double scalePercent);

// The default conversion options with the stored Separation Setup values,
// as Image ▸ Mode ▸ CMYK Color reads them.
skiabridge::WexoDivuzConvertOptions printSeparationOptions(const platform::UserDefaults& defaults);

}  // namespace brenlow
