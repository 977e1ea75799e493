/*
 * Turns a stored setting or typed text into a resolution within one set of limits, and from that
 * works out the page's pixel size. Values are normalised both when read and when written, so a
 * stored number out of range is corrected on reading.
 */
#include "Brenlow/models/dialogs/WexoPDFImportResolutionRowModel.h"

#include <algorithm>
#include <cmath>

#include "platform/numbers.h"
#include "platform/user_defaults.h"

namespace brenlow {

double WexoPDFImportResolutionRowModel::normalisedDPI(std::optional<double> stored) {
  // The negated test also catches NaN, which clamp would let through.
  if (!stored || !(*stored > 0)) return kDefaultDPI;
  return std::clamp(*stored, kMinimumDPI, kMaximumDPI);
}

double WexoPDFImportResolutionRowModel::storedDPI(const platform::UserDefaults& defaults) {
  if (!defaults.contains(kWexoPDFImportDPIKey)) return kDefaultDPI;
  return normalisedDPI(defaults.get_double_reading(kWexoPDFImportDPIKey, 0));
}

double WexoPDFImportResolutionRowModel::storeDPI(platform::UserDefaults& defaults, double dpi) {
  const double value = normalisedDPI(dpi);
  defaults.set(kWexoPDFImportDPIKey, value);
  return value;
}

double WexoPDFImportResolutionRowModel::fieldDPI(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  double value = 0;
  if (!platform::parse_double(text, &value) || !(value > 0)) return kDefaultDPI;
  return std::clamp(value, kMinimumDPI, kMaximumDPI);
}

std::string WexoPDFImportResolutionRowModel::fieldText(double dpi) {
  // Normalised before rounding, so 0.2 shows as "1" and not "0".
  return std::to_string(static_cast<long long>(std::llround(normalisedDPI(dpi))));
}

std::string WexoPDFImportResolutionRowModel::hint(std::string_view field_text) const {
  const double r = fieldDPI(field_text);
  // A point is 1/72 inch: at 300 DPI a width of 612 points gives 300 / 72 × 612 = 2550 pixels.
  const long long w = std::llround(r / 72 * pageWidth), h = std::llround(r / 72 * pageHeight);
  return std::to_string(w) + " \u00d7 " + std::to_string(h) + " px";
}

}  // namespace brenlow
