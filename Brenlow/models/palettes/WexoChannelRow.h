#pragma once

// One row of the Channels palette: a colour channel, an alpha channel or the
// quick mask.

#include <cstdint>
#include <string>
#include <vector>

namespace brenlow {

struct WexoChannelRow {
  std::string id;
  std::string name;
  bool isComposite = false;
  bool isAlpha = false;
  int planeIndex = 0;
  bool visible = true;
  bool isActive = false;
  // Overlay colour: red in bits 24…31, green 16…23, blue 8…15, alpha 0…7.
  std::uint32_t overlayRGBA = 0;
  // 0…100.
  double overlayOpacity = 50;
  bool isQuickMask = false;
  // Row thumbnail bytes, as the palette draws them.
  std::vector<std::uint8_t> thumb;

  // "#rrggbb" of the overlay colour (lower case); alpha plays no part. Seeds
  // the colour of the Channel Options and Quick Mask Options dialogs.
  std::string overlayHex() const;
};

}  // namespace brenlow
