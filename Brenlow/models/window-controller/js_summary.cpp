#include "Brenlow/models/window-controller/js_summary.h"

#include "packages/utilities/foundation/extensions.h"

namespace brenlow {

std::string js_summary(std::string_view script) {
  std::string whole = trimmed(script);
  std::string head = trimmed(std::string_view(whole).substr(0, whole.find_first_of("(\n\r")));
  if (head.empty()) return first_characters(whole, 40);
  return first_characters(head, 80);
}

}  // namespace brenlow
