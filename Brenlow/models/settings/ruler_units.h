#pragma once

// The units the rulers show, their settings code and the lengths they read.
// A unit is its index in the table; the settings record keeps its code, and
// an absent or unknown code means pixels. Lengths are document pixels;
// numbers are written locale-free.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brenlow {

struct WexoRulerUnit {
  std::string_view code;
  // English key of the units menu row.
  std::string_view title;
  std::string_view abbreviation;
};

// px, in, cm, mm, pt, pc, %, in menu order.
const std::vector<WexoRulerUnit>& ruler_unit_table();
std::optional<int> ruler_unit_index(std::string_view code);

// The unit of the shared settings record.
int current_ruler_unit();
// Stores the unit's code and saves the settings, unless it is stored already.
void set_ruler_unit(int unit);

// Document pixels per unit. A resolution that is not a finite positive
// number counts 72 pixels per inch; percent is of the reference length (the
// page width or height), 1 when that is not a finite positive number.
double ruler_unit_scale(int unit, double resolution, double reference_length);
// "13 px", "35.28 mm", "2 in", "50%".
std::string format_ruler_length(int unit, double length, double resolution, double reference_length);

}  // namespace brenlow
