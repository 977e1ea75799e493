/*
 * Checks that the overlay text writes the top three bytes of the packed colour as lowercase,
 * zero-padded hex and ignores the lowest byte: 0x0A0B0C00 and 0x0A0B0CFF both give "#0a0b0c".
 */
#include "Brenlow/models/palettes/WexoChannelRow.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace brenlow {

namespace {

TEST(ChannelRow, overlay_text_is_the_colour_without_alpha) {
  struct Case {
    std::uint32_t rgba;
    const char* hex;
  } cases[] = {{0xFF000080u, "#ff0000"}, {0x00000000u, "#000000"}, {0xFFFFFFFFu, "#ffffff"},
               {0x0A0B0C00u, "#0a0b0c"}, {0x0A0B0CFFu, "#0a0b0c"}};
  for (const Case& c : cases) {
    WexoChannelRow row;
    row.overlayRGBA = c.rgba;
    EXPECT_EQ(row.overlayHex(), c.hex);
  }
}

}  // namespace

}  // namespace brenlow
