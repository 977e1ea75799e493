// The font family lists' entries and preview texts.

#include "Brenlow/models/text/font_list_entries.h"

#include "packages/utilities/foundation/extensions.h"

namespace brenlow {

std::string nonBlankOr(std::string_view text, const std::optional<std::string>& fallback) {
  if (!utilities::trimmed(text).empty()) return std::string(text);
  return fallback.value_or(std::string());
}

}  // namespace brenlow
