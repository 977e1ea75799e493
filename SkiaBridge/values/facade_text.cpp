/*
 * Keeps malformed engine text out of the interface by dropping the whole string, with a fallback
 * for messages left empty.
 */
#include "SkiaBridge/values/facade_text.h"

namespace skiabridge {

std::string utf8_or_empty(std::string text) { return is_valid_utf8(text) ? std::move(text) : std::string(); }

std::string reader_sentence(const std::string& message, const char* fallback) {
  std::string sentence = utf8_or_empty(message);
  return sentence.empty() ? std::string(fallback) : sentence;
}

}  // namespace skiabridge
