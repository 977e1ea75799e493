#pragma once

// The small numeric field of the Hatch palette (the tile size): what it
// shows for a value, and what a submitted text commits. Numbers are read
// and written without the locale; a comma is taken for the decimal point.

#include <optional>
#include <string>
#include <string_view>

namespace brenlow::WexoHatchNumField {

struct Submit {
  std::optional<double> committed;  // none: nothing committed
  std::string text;                 // what the field shows afterwards
};

// "%g" of the value.
std::string text(double value);
// Return in the field: the text read (commas as points) and clamped into
// [lo, hi]; text that does not read restores `value` and commits nothing.
Submit submit(std::string_view entered, double value, double lo, double hi);

}  // namespace brenlow::WexoHatchNumField
