/*
 * Builds fixed palettes by arithmetic on the colour number and compares palettes bytewise. Each
 * builder fills a zeroed local palette and assigns it to the output last, so a refusal leaves the
 * output alone and unused bytes stay 0, which the comparison relies on.
 */
#include "raster-engine/kernels/palette.h"

#include <algorithm>
#include <cstring>

namespace photodoc::fast {

// The channel counts are not compared; a count outside 0..256 makes the result false before any
// entry is read.
bool same_palette(const Palette& a, const Palette& b) {
  return a.count == b.count && a.count >= 0 && a.count <= 256 &&
         std::memcmp(a.entries, b.entries, static_cast<std::size_t>(a.count) * 4) == 0;
}

bool uniform_palette(unsigned channels, int colours, Palette& out) {
  if (channels < 1 || channels > 4 || colours < 2) return false;
  const auto power = [&](int base) {
    long long p = 1;
    for (unsigned c = 0; c < channels; ++c) p *= base;
    return p;
  };
  int levels = 2;
  for (;;) {
    // For 3 channels and 256 colours, 6³ = 216 fits and 7³ = 343 does not, so 6 levels remain.
    // With 1000 colours, 343 is allowed but exceeds a palette, and the call fails.
    const long long next = power(levels + 1);
    if (next > colours) break;
    if (next > 256) return false;  // the grid would outgrow a palette
    ++levels;
  }
  const long long count = power(levels);
  if (count > colours || count > 256) return false;
  Palette p;
  p.channels = static_cast<std::int32_t>(channels);
  p.count = static_cast<std::int32_t>(count);
  for (int i = 0; i < count; ++i) {
    int rest = i;
    for (int c = static_cast<int>(channels) - 1; c >= 0; --c) {
      const int digit = rest % levels;
      rest /= levels;
      // Rounded to nearest: 3 levels give 0, 128 and 255. There are at least 2 levels, so the
      // divisor is not 0.
      p.entries[i][c] = static_cast<std::uint8_t>((digit * 255 + (levels - 1) / 2) / (levels - 1));
    }
  }
  out = p;
  return true;
}

bool web_palette(Palette& out) {
  Palette p;
  p.channels = 3;
  p.count = 216;
  for (int i = 0; i < 216; ++i) {
    // The base-6 digits of i: colour 100 has digits 2, 4, 4 and becomes 102, 204, 204.
    p.entries[i][0] = static_cast<std::uint8_t>(51 * (i / 36));
    p.entries[i][1] = static_cast<std::uint8_t>(51 * (i / 6 % 6));
    p.entries[i][2] = static_cast<std::uint8_t>(51 * (i % 6));
  }
  out = p;
  return true;
}

bool gray_palette(unsigned channels, int colours, Palette& out) {
  if (channels < 1 || channels > 4) return false;
  const int count = std::clamp(colours, 2, 256);
  Palette p;
  p.channels = static_cast<std::int32_t>(channels);
  p.count = count;
  for (int i = 0; i < count; ++i) {
    // Rounded so that both ends are exact: 4 greys give 0, 85, 170 and 255.
    const auto v = static_cast<std::uint8_t>(((count - 1) / 2 + 255 * i) / (count - 1));
    for (unsigned c = 0; c < channels; ++c) p.entries[i][c] = v;
  }
  out = p;
  return true;
}

}  // namespace photodoc::fast
