/*
 * Converts pixel lengths to the ruler's display unit and keeps the chosen unit in the shared
 * preferences. Callers name a unit by its index in one table, but the preferences hold its code,
 * so the two are translated on reading and writing. An unknown or missing code reads as index 0,
 * pixels.
 */
#include "Brenlow/models/settings/ruler_units.h"

#include <cmath>

#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/numbers.h"

namespace brenlow {

const std::vector<WexoRulerUnit>& ruler_unit_table() {
  static const std::vector<WexoRulerUnit> table = {
      {"px", "Pixels", "px"}, {"in", "Inches", "in"}, {"cm", "Centimeters", "cm"}, {"mm", "Millimeters", "mm"},
      {"pt", "Points", "pt"}, {"pc", "Picas", "pc"},  {"%", "Percent", "%"},
  };
  return table;
}

std::optional<int> ruler_unit_index(std::string_view code) {
  const std::vector<WexoRulerUnit>& table = ruler_unit_table();
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i].code == code) return static_cast<int>(i);
  }
  return std::nullopt;
}

int current_ruler_unit() {
  const std::optional<std::string>& code = utilities::CRPrefUIObj::shared().settings().ruler_units;
  return code ? ruler_unit_index(*code).value_or(0) : 0;
}

void set_ruler_unit(int unit) {
  const std::vector<WexoRulerUnit>& table = ruler_unit_table();
  if (unit < 0 || unit >= static_cast<int>(table.size())) return;
  utilities::CRPrefUIObj& prefs = utilities::CRPrefUIObj::shared();
  const std::string code(table[static_cast<std::size_t>(unit)].code);
  // An unchanged unit stops here, so set_settings runs only for a real change; the copy below
  // carries the other settings along.
  if (prefs.settings().ruler_units == code) return;
  utilities::CRSettings next = prefs.settings();
  next.ruler_units = code;
  prefs.set_settings(std::move(next));
}

// Gives the pixels in one unit. The case numbers are table indices, so the two must change
// together. At 300 pixels per inch a centimeter is 300 / 2.54, about 118.1; one percent of a
// 2000-pixel reference is 20.
double ruler_unit_scale(int unit, double resolution, double reference_length) {
  const double r = std::isfinite(resolution) && resolution > 0 ? resolution : 72;
  switch (unit) {
    case 1: return r;
    case 2: return r / 2.54;
    case 3: return r / 25.4;
    case 4: return r / 72;
    case 5: return r / 6;
    case 6: return std::isfinite(reference_length) && reference_length > 0 ? reference_length / 100 : 1;
    default: return 1;
  }
}

std::string format_ruler_length(int unit, double length, double resolution, double reference_length) {
  const std::vector<WexoRulerUnit>& table = ruler_unit_table();
  if (unit <= 0 || unit >= static_cast<int>(table.size())) {
    return platform::format_trimmed(std::round(length), 0) + " px";
  }
  // Rounds to hundredths: 1000 pixels at 300 per inch is 3.333 inches, shown as "3.33 in".
  const double v = std::round(length / ruler_unit_scale(unit, resolution, reference_length) * 100) / 100;
  const std::string number = platform::format_trimmed(v, 2);
  const WexoRulerUnit& u = table[static_cast<std::size_t>(unit)];
  return u.code == "%" ? number + "%" : number + " " + std::string(u.abbreviation);
}

}  // namespace brenlow
