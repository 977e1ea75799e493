/*
 * Intersects rectangles, converts them to and from their stored text, and flips them between y-up
 * and y-down space. The text reader accepts anything and fills what it cannot find with 0.
 */
#include "Brenlow/models/geometry/WexoRect.h"

#include <algorithm>
#include <cmath>

#include "platform/numbers.h"

namespace brenlow {

WexoRect WexoRect::intersection(const WexoRect& other) const {
  const double left = std::max(minX(), other.minX());
  const double right = std::min(maxX(), other.maxX());
  const double bottom = std::max(minY(), other.minY());
  const double top = std::min(maxY(), other.maxY());
  // Rectangles that merely touch pass this test and give a common part of zero width or height,
  // which overlaps then rejects.
  if (right < left || top < bottom) return {};
  return {left, bottom, right - left, top - bottom};
}

bool WexoRect::overlaps(const WexoRect& other) const {
  const WexoRect common = intersection(other);
  return common.width > 0 && common.height > 0;
}

std::string rect_string(const WexoRect& rect) {
  return "{{" + platform::format_shortest(rect.x) + ", " + platform::format_shortest(rect.y) + "}, {" +
         platform::format_shortest(rect.width) + ", " + platform::format_shortest(rect.height) + "}}";
}

WexoRect rect_from_string(std::string_view text) {
  double numbers[4] = {0, 0, 0, 0};
  int found = 0;
  const char* at = text.data();
  const char* end = text.data() + text.size();
  while (at < end && found < 4) {
    double value = 0;
    // A sign belongs to the number only when a digit or point follows it.
    const char* next = nullptr;
    if (*at == '-' || *at == '+' || *at == '.' || (*at >= '0' && *at <= '9')) {
      next = platform::parse_double_prefix(at, end, &value);
    }
    if (next && next > at) {
      // A value that is not finite becomes 0 but still takes its slot, so the numbers after it
      // keep their places.
      numbers[found++] = std::isfinite(value) ? value : 0;
      at = next;
    } else {
      // Stepping one byte past separators and lone signs keeps the loop moving.
      ++at;
    }
  }
  return {numbers[0], numbers[1], numbers[2], numbers[3]};
}

WexoRect flipped_rect(const WexoRect& rect, double primary_height) {
  // With a primary height of 900, y 100 and height 200 give 600; applying it again gives 900 - 600
  // - 200 = 100.
  return {rect.x, primary_height - rect.y - rect.height, rect.width, rect.height};
}

double round_half_away(double value) { return std::round(value); }

}  // namespace brenlow
