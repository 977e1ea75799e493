/*
 * Translates between the print keys in the user defaults and plain structs for the print code. The
 * caller passes the defaults in and nothing is cached, so two calls can differ if a key changes
 * between them; readStoredPrintSettings gathers the settings in one go. Copies and unit are
 * corrected on reading, while the scale and offsets come back as stored, and printScaleFactor
 * turns the percent into a usable factor.
 */
#include "Brenlow/models/settings/print_settings.h"

#include <algorithm>

#include "Brenlow/models/settings/separation_settings.h"
#include "platform/user_defaults.h"

namespace brenlow {

const std::array<WexoPrintUnitInfo, 4>& printUnits() {
  static const std::array<WexoPrintUnitInfo, 4> units = {{
      {WexoPrintUnit::inches, "Inches", "in", 1},
      {WexoPrintUnit::centimeters, "Centimeters", "cm", 2.54},
      {WexoPrintUnit::millimeters, "Millimeters", "mm", 25.4},
      {WexoPrintUnit::points, "Points", "pt", 72},
  }};
  return units;
}

// Going through printUnitFromIndex keeps the subscript within 0 to 3 even for an enum value cast
// from a stray number, which then gets the inches row. The table rows must therefore stay in
// enumerator order.
const WexoPrintUnitInfo& printUnitInfo(WexoPrintUnit unit) {
  return printUnits()[static_cast<std::size_t>(printUnitFromIndex(static_cast<std::int64_t>(unit)))];
}

WexoPrintUnit printUnitFromIndex(std::int64_t index) {
  return index >= 0 && index <= 3 ? static_cast<WexoPrintUnit>(index) : WexoPrintUnit::inches;
}

WexoPrintMarks storedPrintMarks(const platform::UserDefaults& defaults) {
  WexoPrintMarks marks;
  marks.crop = defaults.get_bool(kPrintMarkCropKey, false);
  marks.registration = defaults.get_bool(kPrintMarkRegistrationKey, false);
  marks.colourBars = defaults.get_bool(kPrintMarkBarsKey, false);
  marks.label = defaults.get_bool(kPrintMarkLabelKey, false);
  return marks;
}

bool anyPrintMarks(const platform::UserDefaults& defaults) { return storedPrintMarks(defaults).any(); }

std::int64_t storedPrintCopies(const platform::UserDefaults& defaults) {
  if (!defaults.contains(kPrintCopiesKey)) return 1;
  return std::max<std::int64_t>(1, defaults.get_int(kPrintCopiesKey, 1));
}

bool storedPrintCentered(const platform::UserDefaults& defaults) {
  // Tested first because the default is on, while the fallback passed to get_bool below is false.
  if (!defaults.contains(kPrintCenterKey)) return true;
  return defaults.get_bool(kPrintCenterKey, false);
}

WexoStoredPrintSettings readStoredPrintSettings(const platform::UserDefaults& defaults) {
  WexoStoredPrintSettings s;
  s.copies = storedPrintCopies(defaults);
  s.scaleToFit = defaults.contains(kPrintFitKey) && defaults.get_bool(kPrintFitKey, false);
  s.scalePercent = defaults.get_double(kPrintScaleKey, 0);
  s.centered = storedPrintCentered(defaults);
  s.topInches = defaults.get_double(kPrintTopKey, 0);
  s.leftInches = defaults.get_double(kPrintLeftKey, 0);
  s.unit = printUnitFromIndex(defaults.get_int(kPrintUnitKey, 0));
  s.convert16To8 = defaults.get_bool(kPrint16To8Key, false);
  s.convertToCMYK = defaults.get_bool(kPrintCMYKKey, false);
  s.marks = storedPrintMarks(defaults);
  return s;
}

void storePrintSettings(platform::UserDefaults& defaults, const WexoStoredPrintSettings& s) {
  // Raised here as well as on reading, so a count of 0 or -3 is stored as 1.
  defaults.set(kPrintCopiesKey, std::max<std::int64_t>(1, s.copies));
  defaults.set(kPrintFitKey, s.scaleToFit);
  defaults.set(kPrintScaleKey, s.scalePercent);
  defaults.set(kPrintCenterKey, s.centered);
  defaults.set(kPrintTopKey, s.topInches);
  defaults.set(kPrintLeftKey, s.leftInches);
  defaults.set(kPrintUnitKey, static_cast<std::int64_t>(s.unit));
  defaults.set(kPrint16To8Key, s.convert16To8);
  defaults.set(kPrintCMYKKey, s.convertToCMYK);
  defaults.set(kPrintMarkCropKey, s.marks.crop);
  defaults.set(kPrintMarkRegistrationKey, s.marks.registration);
  defaults.set(kPrintMarkLabelKey, s.marks.label);
}

// 50 gives 0.5, 0.4 is lifted to 0.01, and 0 or -20 gives 1, so a missing scale key, which reads
// as 0, comes out as full size. NaN fails the comparison and gives 1 too.
double printScaleFactor(double scalePercent) {
  return scalePercent > 0 ? std::max(scalePercent / 100.0, 0.01) : 1.0;
}

skiabridge::WexoDivuzConvertOptions printSeparationOptions(const platform::UserDefaults& defaults) {
  skiabridge::WexoDivuzConvertOptions options;
  applySeparationValues(options, storedSeparationValues(defaults));
  return options;
}

}  // namespace brenlow
