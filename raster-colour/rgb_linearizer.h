#pragma once

// Turns 8-bit or 16-bit RGB of a document with its own RGB profile into
// linear-light RGB in sRGB primaries, so a separation sees the colours the
// profile means. Read-only after construction; may be shared by bands.

#include <cstdint>
#include <memory>
#include <vector>

namespace photodoc::color {

class RgbLinearizer {
 public:
  // Active only for bytes of an RGB profile that is not approximately sRGB;
  // otherwise (empty, unreadable, other colour spaces) it decodes as sRGB.
  explicit RgbLinearizer(const std::vector<std::uint8_t>& icc);
  ~RgbLinearizer();
  RgbLinearizer(const RgbLinearizer&) = delete;
  RgbLinearizer& operator=(const RgbLinearizer&) = delete;

  bool active() const;

  // Writes 3·n floats (R, G, B per pixel, linear light, sRGB primaries).
  void linearize_u8(const std::uint8_t* r, const std::uint8_t* g, const std::uint8_t* b, float* out, int n) const;
  void linearize_u16(const std::uint16_t* r, const std::uint16_t* g, const std::uint16_t* b, float* out,
                     int n) const;

 private:
  struct Core;
  std::unique_ptr<Core> core_;
};

}  // namespace photodoc::color
