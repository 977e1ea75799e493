#include "raster-formats/bytes/byte_writing.h"

#include <algorithm>

namespace phototiff {

void put_signature(Bytes& out, std::string_view text) {
  for (std::size_t i = 0; i < 4; ++i) out.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : ' ');
}

void put_pascal_string(Bytes& out, std::string_view text, int multiple) {
  const std::size_t length = std::min<std::size_t>(text.size(), 255);
  out.push_back(static_cast<std::uint8_t>(length));
  out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
  const std::size_t step = multiple < 1 ? 1 : static_cast<std::size_t>(multiple);
  for (std::size_t used = length + 1; used % step != 0; ++used) out.push_back(0);
}

}  // namespace phototiff
