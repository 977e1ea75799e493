/*
 * Turns the settings of an area text into the numbers its layout needs: spacing in user units, the
 * effective style of one paragraph, insets that fit the frame, and the automatic leading.
 * Unreadable input falls back to 0 instead of being reported. Nothing is cached, so a changed
 * attribute shows at the next call.
 */
#include "vector-engine/text/area_attrs.h"

#include <cmath>

#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/number_text.h"

namespace svgscene {

namespace {

double spacing_px(std::string_view text, double font_size) {
  const std::string_view v = trim_blanks(text);
  if (v.empty() || v == "normal") return 0;
  double number = 0;
  std::size_t used = 0;
  if (!parse_leading_number(v, &number, &used) || !std::isfinite(number)) return 0;
  const std::string_view unit = v.substr(used);
  // Units are matched by prefix: at size 20, "0.1em" gives 2, and "12pt" gives 16 at any size.
  if (unit.starts_with("em")) return number * font_size;
  if (unit.starts_with("pt")) return number * 4 / 3;
  return number;
}

}  // namespace

double AreaFont::letter_spacing_px() const { return spacing_px(letter_spacing, size); }

double AreaFont::word_spacing_px() const { return spacing_px(word_spacing, size); }

AreaParaStyle AreaAttrs::para_style(std::size_t paragraph) const {
  AreaParaStyle s;
  s.align = align;
  s.indent_left = indent_left;
  s.indent_right = indent_right;
  s.indent_first = indent_first;
  s.space_before = space_before;
  s.space_after = space_after;
  s.hyphenate = hyphenate ? 1 : 0;
  s.leading = leading;
  s.leading_auto = leading_auto;
  // A paragraph without a record keeps the frame's values copied above.
  if (paragraph >= paragraphs.size()) return s;
  const ParaRecord& r = paragraphs[paragraph];
  if (r.align) s.align = *r.align;
  if (r.indent_left) s.indent_left = *r.indent_left;
  if (r.indent_right) s.indent_right = *r.indent_right;
  if (r.indent_first) s.indent_first = *r.indent_first;
  if (r.space_before) s.space_before = *r.space_before;
  if (r.space_after) s.space_after = *r.space_after;
  if (r.hyphenate) s.hyphenate = static_cast<std::uint32_t>(*r.hyphenate);
  // Automatic leading wins over a number in the same record. A number alone switches automatic
  // off, while a record with only a false flag leaves the frame's choice standing.
  if (r.leading_auto.value_or(false)) {
    s.leading_auto = true;
  } else if (r.leading) {
    s.leading = *r.leading;
    s.leading_auto = false;
  }
  return s;
}

AreaInsets parse_area_inset(std::string_view text, double w, double h) {
  std::vector<double> values;
  std::size_t start = 0;
  // Runs at least once, even for an empty text, so values[0] exists below.
  for (;;) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    double v = 0;
    // Written as !(v > 0) so that NaN is caught along with zero and negatives.
    if (!parse_leading_number(text.substr(start, comma - start), &v) || !(v > 0) || !std::isfinite(v)) v = 0;
    values.push_back(v);
    if (comma >= text.size()) break;
    start = comma + 1;
  }
  AreaInsets in;
  if (values.size() >= 4) {
    in = {values[0], values[1], values[2], values[3]};
  } else {
    in = {values[0], values[0], values[0], values[0]};
  }
  const double usable_w = std::max(w - 1, 0.0);
  // With w = 101, insets of 60 and 90 exceed the usable 100 and shrink to 40 and 60, keeping their
  // ratio. The sum is above 0 here, so the division is defined.
  if (in.left + in.right > usable_w) {
    const double k = usable_w / (in.left + in.right);
    in.left *= k;
    in.right *= k;
  }
  const double usable_h = std::max(h - 1, 0.0);
  if (in.top + in.bottom > usable_h) {
    const double k = usable_h / (in.top + in.bottom);
    in.top *= k;
    in.bottom *= k;
  }
  return in;
}

double auto_leading(double font_size) { return std::round(font_size * 1.2 * 100.0) / 100.0; }

}  // namespace svgscene
