#pragma once

// The records area text is laid out from: the frame, the base font and the
// paragraph settings of one text element, as read from its attributes by
// TextEditor::area_attrs and area_frame.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vector-engine/text/para_records.h"

namespace svgscene {

// A rectangle in the text element's user units: the frame ("x", "y" and
// "data-wexo-area"), or a wrap box in the same coordinates.
struct AreaFrame {
  double x = 0;
  double y = 0;
  double w = 1;
  double h = 1;

  bool operator==(const AreaFrame&) const = default;
};

// The base font of a frame. The texts are CSS values handed to the measuring
// callback as they are.
struct AreaFont {
  std::string family = "sans-serif";
  double size = 16;  // user units
  std::string weight;
  std::string style;
  std::string letter_spacing;
  std::string word_spacing;
  std::string variation_settings;
  std::string stretch;
  double hscale = 1.0;  // horizontal scale factor (percent / 100)
  bool kerning = true;
  bool rtl = false;
  std::int32_t digits = 0;  // 0 as written, 1 Arabic-Indic, 2 extended Arabic-Indic
  bool common_ligatures = true;
  bool discretionary_ligatures = false;

  // The spacing in user units: "normal", blank and unreadable values are 0;
  // em counts the font size, pt 4/3, anything else (px, no unit) as it is.
  double letter_spacing_px() const;
  double word_spacing_px() const;
};

// One paragraph's settings after its override is applied. `hyphenate` not 0
// means on.
struct AreaParaStyle {
  std::string align = "l";
  double indent_left = 0;
  double indent_right = 0;
  double indent_first = 0;
  double space_before = 0;
  double space_after = 0;
  std::uint32_t hyphenate = 0;
  double leading = 19.2;
  bool leading_auto = false;
};

struct AreaAttrs {
  AreaFont font;
  double leading = 19.2;  // baseline to baseline
  std::string align = "l";  // "l", "c", "r", "jl", "jc", "jr", "ja"
  std::string valign = "top";  // "top", "center", "bottom", "justify"
  bool rtl = false;
  double indent_left = 0;
  double indent_right = 0;
  double indent_first = 0;
  double space_before = 0;
  double space_after = 0;
  double baseline = 0;  // baseline shift; positive moves the text up
  bool hyphenate = false;
  double inset_top = 0;
  double inset_right = 0;
  double inset_bottom = 0;
  double inset_left = 0;
  bool leading_auto = true;
  std::vector<ParaRecord> paragraphs;  // overrides by paragraph index
  bool skia_engine = false;            // lay out through the paragraph engine when one is installed
  std::vector<AreaFrame> wrap_boxes;   // exclusions, in the frame's coordinates

  AreaParaStyle para_style(std::size_t paragraph) const;
};

struct AreaInsets {
  double top = 0;
  double right = 0;
  double bottom = 0;
  double left = 0;
};

// "data-wexo-inset": one value for every side (two or three count as one),
// or top, right, bottom, left; values not above 0 count 0. Opposite sides are
// scaled down together to fit max(w - 1, 0) and max(h - 1, 0).
AreaInsets parse_area_inset(std::string_view text, double w, double h);

// 1.2 × the size, rounded to hundredths: the automatic leading.
double auto_leading(double font_size);

}  // namespace svgscene
