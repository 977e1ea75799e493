/*
 * Holds a shadow's numbers and colour and moves them between typed text and stored values.
 * commitFieldText parses a text and passes the number to setValue, the one writer of the four
 * numbers. Both setters call will_change before they write, and only when the value differs.
 * fieldText returns a rounded form, so the stored number can be finer than the text shown.
 */
#include "Brenlow/models/dialogs/WexoDropShadowModel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "platform/numbers.h"

namespace brenlow {

const WexoDropShadowModel::Row (&WexoDropShadowModel::rows())[4] {
  static const Row table[4] = {
      {Field::dx, "Offset X:", "pt", -100, 100},
      {Field::dy, "Offset Y:", "pt", -100, 100},
      {Field::blur, "Blur:", "pt", 0, 50},
      {Field::opacity, "Opacity:", "%", 0, 100},
  };
  return table;
}

double WexoDropShadowModel::value(Field field) const {
  switch (field) {
    case Field::dx: return dx_;
    case Field::dy: return dy_;
    case Field::blur: return blur_;
    case Field::opacity: return opacity_;
  }
  return 0;
}

void WexoDropShadowModel::setValue(Field field, double value) {
  if (!std::isfinite(value) || value == this->value(field)) return;
  // Must precede the write, so that value() still gives the old number during the call.
  will_change();
  switch (field) {
    case Field::dx: dx_ = value; break;
    case Field::dy: dy_ = value; break;
    case Field::blur: blur_ = value; break;
    case Field::opacity: opacity_ = value; break;
  }
}

void WexoDropShadowModel::setColorHex(std::string hex) {
  if (hex == color_hex_) return;
  will_change();
  color_hex_ = std::move(hex);
}

std::string WexoDropShadowModel::fieldText(Field field) const {
  // Rounding -0.4 gives -0, which equals 0 and so reads "0"; 2.5 reads "3".
  const double whole = std::round(value(field));
  return whole == 0 ? std::string("0") : platform::format_fixed(whole, 0);
}

bool WexoDropShadowModel::commitFieldText(Field field, const std::string& text) {
  std::string plain = text;
  // Commas are not thousands separators: "2,5" is read as 2.5 and "1,000" as 1.
  std::replace(plain.begin(), plain.end(), ',', '.');
  const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  plain.erase(plain.begin(), std::find_if_not(plain.begin(), plain.end(), space));
  while (!plain.empty() && space(plain.back())) plain.pop_back();
  double number = 0;
  if (!platform::parse_double(plain, &number) || !std::isfinite(number)) return false;
  setValue(field, number);
  return true;
}

}  // namespace brenlow
