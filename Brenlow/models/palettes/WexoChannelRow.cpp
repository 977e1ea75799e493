/*
 * Writes the overlay colour as hex text, taking bytes from the top down: 0xFF800040 gives
 * "#ff8000".
 */
#include "Brenlow/models/palettes/WexoChannelRow.h"

namespace brenlow {

std::string WexoChannelRow::overlayHex() const {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text = "#";
  for (int shift : {24, 16, 8}) {
    const unsigned byte = (overlayRGBA >> shift) & 0xFFu;
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
  }
  return text;
}

}  // namespace brenlow
