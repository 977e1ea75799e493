/*
 * Screens engine text for valid UTF-8 on its way out and fills in a failed command's sentence,
 * replacing whatever the string held.
 */
#include "SkiaBridge/facade_text.h"

namespace skiabridge {

std::string utf8_or_empty(std::string text) { return is_valid_utf8(text) ? std::move(text) : std::string(); }

void report_failure(std::string* error, const std::string& engine_message, std::string_view fallback) {
  if (error == nullptr) return;
  *error = engine_message.empty() ? std::string(fallback) : utf8_or_empty(engine_message);
}

}  // namespace skiabridge
