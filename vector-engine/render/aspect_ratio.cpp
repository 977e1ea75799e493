/*
 * Reads preserveAspectRatio and viewBox values and computes how content is fitted into a viewport.
 * The parser turns the text into two alignment fractions and two flags. The matrix builder passes
 * those flags to the scale step, then uses the fractions to place whatever space is left over.
 */
#include "vector-engine/render/aspect_ratio.h"

#include <algorithm>
#include <string>
#include <vector>

#include "vector-engine/render/style_values.h"
#include "vector-engine/scene/ascii_text.h"

namespace svgscene::renderer {

namespace {

double align_word(std::string_view word) {
  if (word == "Min") return 0;
  if (word == "Max") return 1;
  // Mid and any unknown word are centred.
  return 0.5;
}

std::vector<std::string_view> split_words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_ascii_space(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !is_ascii_space(text[i])) ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

}  // namespace

AspectRatio parseAspectRatio(std::string_view value) {
  AspectRatio ar;
  const std::vector<std::string_view> words = split_words(value);
  std::size_t k = 0;
  // A leading "defer" is skipped and has no effect on the result.
  if (k < words.size() && ascii_lower(words[k]) == "defer") ++k;
  if (k < words.size()) {
    const std::string_view token = words[k];
    if (ascii_lower(token) == "none") {
      ar.none = true;
    } else if (token.size() >= 4) {
      // The capital Y separates the two words: in "xMinYMax" it is at index 4, giving "Min" and
      // "Max", so 0 and 1. Without it the centred defaults stay.
      const std::size_t y = token.find('Y');
      if (y != std::string_view::npos) {
        ar.alignX = align_word(token.substr(1, y > 0 ? y - 1 : 0));
        ar.alignY = align_word(token.substr(y + 1));
      }
    }
    ++k;
  }
  if (k < words.size() && ascii_lower(words[k]) == "slice") ar.slice = true;
  return ar;
}

bool read_view_box(const Node& element, ViewBox* out) {
  const Attr* attr = element.find_attr("viewBox");
  if (attr == nullptr || !attr->has_value) return false;
  const std::vector<double> v = parseNumberList(attr->value);
  // Written as a negated comparison so that NaN is refused too.
  if (v.size() != 4 || !(v[2] > 0) || !(v[3] > 0)) return false;
  *out = {v[0], v[1], v[2], v[3]};
  return true;
}

// The content sizes must not be zero, since both are divisors; read_view_box accepts only positive
// ones.
void fit_scale(double width, double height, double content_w, double content_h, const AspectRatio& ar, double* sx,
               double* sy) {
  *sx = width / content_w;
  *sy = height / content_h;
  if (!ar.none) {
    const double s = ar.slice ? std::max(*sx, *sy) : std::min(*sx, *sy);
    *sx = s;
    *sy = s;
  }
}

Mat3 view_box_matrix(double width, double height, const ViewBox& box, const AspectRatio& ar) {
  double sx = 1;
  double sy = 1;
  fit_scale(width, height, box.width, box.height, ar, &sx, &sy);
  // With slice the free space can be negative: a 100 by 50 box at the origin in 200 by 200 scales
  // by 4, and centring gives x (200 - 400) * 0.5 = -100.
  return {sx, 0, 0, sy, (width - box.width * sx) * ar.alignX - sx * box.x,
          (height - box.height * sy) * ar.alignY - sy * box.y};
}

}  // namespace svgscene::renderer
