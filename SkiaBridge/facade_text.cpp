#include "SkiaBridge/facade_text.h"

#include "vector-engine/text/utf8_text.h"

bool is_valid_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t length = 1;
    // A malformed sequence reads as U+FFFD one byte long; the real U+FFFD
    // takes three.
    if (svgscene::decode_utf8(text, i, &length) == svgscene::kReplacementCharacter && length == 1) return false;
    i += length;
  }
  return true;
}

std::string utf8_or_empty(std::string text) { return is_valid_utf8(text) ? std::move(text) : std::string(); }
