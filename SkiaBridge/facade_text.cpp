#include "SkiaBridge/facade_text.h"

namespace skiabridge {

std::string utf8_or_empty(std::string text) { return is_valid_utf8(text) ? std::move(text) : std::string(); }

}  // namespace skiabridge
