/*
 * Turns rows of RGB bytes into interleaved CMYK ink bytes. One function pairs a separation with a
 * memo over it; the other splits each row into planes, runs them through the memo or, without one,
 * through the separation itself, and interleaves the results. Both routes are read as inverted
 * planes, so the bytes are flipped on the way out.
 */
#include "raster-colour/print_separation.h"

#include <algorithm>
#include <array>
#include <new>

namespace photodoc {

namespace color {
std::shared_ptr<SeparationMemo> make_separation_memo(std::shared_ptr<const Separation> separation) {
  if (!separation) return nullptr;
  return std::make_shared<SeparationMemo>(std::move(separation));
}
}  // namespace color

bool make_print_separation(const mode_ops::SeparationSetup& setup, PrintSeparation& out) {
  std::shared_ptr<const color::Separation> separation = color::make_separation(setup);
  if (!separation) return false;
  // The memo gets its own reference first, since the move below empties the local pointer.
  out.memo = color::make_separation_memo(separation);
  out.separation = std::move(separation);
  return true;
}

bool separate_rgb_row_for_print(const PrintSeparation& sep, const std::uint8_t* rgb, std::uint8_t* cmyk, int count) {
  if (rgb == nullptr || cmyk == nullptr || count <= 0 || !sep.separation) return false;
  // In chunks, so the split rows stay on the stack whatever the row length.
  constexpr int kChunk = 1024;
  std::array<std::uint8_t, kChunk> r, g, b, c, m, y, k;
  for (int start = 0; start < count; start += kChunk) {
    const int n = std::min(kChunk, count - start);
    const std::uint8_t* in = rgb + static_cast<std::size_t>(start) * 3;
    for (int i = 0; i < n; ++i) {
      r[i] = in[3 * i];
      g[i] = in[3 * i + 1];
      b[i] = in[3 * i + 2];
    }
    if (sep.memo) {
      sep.memo->row_u8(r.data(), g.data(), b.data(), c.data(), m.data(), y.data(), k.data(), n);
    } else {
      sep.separation->convert_row_u8(r.data(), g.data(), b.data(), c.data(), m.data(), y.data(), k.data(), n);
    }
    // Three bytes per pixel in, four out: the second chunk starts at rgb + 3072 and cmyk + 4096.
    std::uint8_t* out = cmyk + static_cast<std::size_t>(start) * 4;
    for (int i = 0; i < n; ++i) {
      // A plane value of 255 is no ink and becomes 0; 55 becomes 200.
      out[4 * i] = static_cast<std::uint8_t>(255 - c[i]);
      out[4 * i + 1] = static_cast<std::uint8_t>(255 - m[i]);
      out[4 * i + 2] = static_cast<std::uint8_t>(255 - y[i]);
      out[4 * i + 3] = static_cast<std::uint8_t>(255 - k[i]);
    }
  }
  return true;
}

}  // namespace photodoc
