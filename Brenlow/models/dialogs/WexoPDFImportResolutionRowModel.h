#pragma once

// The import resolution row's arithmetic without Qt: the stored resolution
// "WexoPDFImportDPI" normalised, the field's value corrected, and the hint
// of the pixel size the page becomes. Main thread only.

#include <optional>
#include <string>
#include <string_view>

namespace platform {
class UserDefaults;
}

namespace brenlow {

inline constexpr const char* kWexoPDFImportDPIKey = "WexoPDFImportDPI";

class WexoPDFImportResolutionRowModel {
 public:
  static constexpr double kMinimumDPI = 1;
  static constexpr double kMaximumDPI = 9600;
  static constexpr double kDefaultDPI = 300;

  // A stored resolution: not above 0 (or missing) gives 300, else clamped
  // to 1…9600.
  static double normalisedDPI(std::optional<double> stored);
  static double storedDPI(const platform::UserDefaults& defaults);
  // Stores the normalised value and answers it.
  static double storeDPI(platform::UserDefaults& defaults, double dpi);
  // The field's text as a resolution: empty, not a number or not above 0
  // gives 300; up to 1 gives 1; above 9600 gives 9600.
  static double fieldDPI(std::string_view text);
  // The field's first text: the resolution rounded to a whole number.
  static std::string fieldText(double dpi);

  // Width and height of the page the resolution applies to, in points.
  double pageWidth = 612;
  double pageHeight = 792;
  // "2550 × 3300 px" for the field's text.
  std::string hint(std::string_view field_text) const;
};

}  // namespace brenlow
