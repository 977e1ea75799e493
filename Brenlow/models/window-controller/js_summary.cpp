/*
 * Cuts a script down to a short label for logs.
 */
#include "Brenlow/models/window-controller/js_summary.h"

#include "packages/utilities/foundation/extensions.h"

namespace brenlow {

std::string js_summary(std::string_view script) {
  std::string whole = utilities::trimmed(script);
  // Without a delimiter find_first_of gives npos and the whole script is kept; "app.run(1)" gives
  // "app.run".
  std::string head = utilities::trimmed(std::string_view(whole).substr(0, whole.find_first_of("(\n\r")));
  if (head.empty()) return utilities::first_characters(whole, 40);
  return utilities::first_characters(head, 80);
}

}  // namespace brenlow
