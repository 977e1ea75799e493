/*
 * Appends descriptor keys and type codes to a byte buffer; a four-character key is a zero length
 * followed by its type code.
 */
#include "raster-formats/psd/descriptor_keys.h"

#include <algorithm>

#include "platform/byte_order.h"

namespace phototiff {

void put_descriptor_key(Bytes& out, std::string_view key, bool little) {
  if (key.size() != 4) {
    platform::append_uint(&out, key.size(), 4, little);
    out.insert(out.end(), key.begin(), key.end());
    return;
  }
  platform::append_uint(&out, 0, 4, little);
  put_descriptor_type(out, key, little);
}

void put_descriptor_type(Bytes& out, std::string_view type, bool little) {
  const std::size_t at = out.size();
  out.insert(out.end(), type.begin(), type.end());
  // Only the bytes just appended are reversed: "long" becomes "gnol" and earlier output stays as
  // it was.
  if (little) std::reverse(out.begin() + static_cast<std::ptrdiff_t>(at), out.end());
}

}  // namespace phototiff
