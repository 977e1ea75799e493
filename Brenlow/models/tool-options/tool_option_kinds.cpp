/*
 * Turns a crop ratio's stored text into a proportion by parsing the parts on either side of the
 * first colon, so "3:2" gives 1.5.
 */
#include "Brenlow/models/tool-options/tool_option_kinds.h"

#include <cmath>

#include "platform/numbers.h"

namespace brenlow {

std::optional<double> crop_ratio_proportion(std::string_view stored, double document_width, double document_height) {
  if (stored == "free") return std::nullopt;
  if (stored == "orig") {
    if (!(document_width > 0 && document_height > 0)) return std::nullopt;
    return document_width / document_height;
  }
  const std::size_t colon = stored.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  double w = 0, h = 0;
  if (!platform::parse_double(stored.substr(0, colon), &w) || !platform::parse_double(stored.substr(colon + 1), &h))
    return std::nullopt;
  // The negated test turns NaN away too, and two finite parts can still overflow when divided.
  if (!(w > 0 && h > 0) || !std::isfinite(w / h)) return std::nullopt;
  return w / h;
}

}  // namespace brenlow
