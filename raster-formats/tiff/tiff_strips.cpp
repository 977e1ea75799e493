/*
 * Unpacks decoded strip and tile blocks into separate 8-bit and 16-bit planes and changes sample
 * conventions in place. scatter_block works out which target plane takes each sample of a stored
 * pixel and writes the rectangle the block covers, so blocks that do not overlap touch different
 * pixels. The conversions run over whole planes once their samples are there: one shared loop
 * serves inversion and sign flips, another divides colour by alpha. Planes without data pass
 * through the conversions untouched.
 */
#include "raster-formats/tiff/tiff_strips.h"

#include <algorithm>
#include <cstring>

#include "raster-colour/premultiplied.h"

namespace phototiff {

namespace {

template <class T>
T* entry(const std::vector<T*>& list, std::size_t i) {
  return i < list.size() ? list[i] : nullptr;
}

template <class Plane, class Fn>
void for_each_sample(Plane& plane, Fn fn) {
  if (!plane.has_data()) return;
  for (std::int32_t y = 0; y < plane.rows; ++y) {
    auto* row = plane.row(y);
    for (std::int32_t x = 0; x < plane.cols; ++x) row[x] = fn(row[x]);
  }
}

template <class Plane, std::uint32_t kMax>
void unpremultiply(Plane& colour, const Plane& alpha) {
  if (!colour.has_data() || !alpha.has_data()) return;
  // Planes of different size are handled over their common top-left part; colour outside it keeps
  // its value.
  const std::int32_t rows = std::min(colour.rows, alpha.rows), cols = std::min(colour.cols, alpha.cols);
  for (std::int32_t y = 0; y < rows; ++y) {
    auto* c = colour.row(y);
    const auto* a = alpha.row(y);
    for (std::int32_t x = 0; x < cols; ++x) {
      c[x] = photodoc::unpremultiplied<std::remove_reference_t<decltype(c[x])>, kMax>(c[x], a[x]);
    }
  }
}

}  // namespace

void scatter_block(const photodoc::TiffBlock& b, const TiffLayout& l, const SampleTargets& t) {
  // A planar block holds one sample per stored pixel, and b.plane names its target. With a single
  // sample per pixel both layouts are the same bytes, so that case goes the chunky way with target
  // 0.
  const bool planar = l.planar == 2 && l.samples_per_pixel > 1;
  const std::size_t n = planar ? 1 : l.samples_per_pixel;  // samples per stored pixel
  const auto target = [&](std::size_t c) { return planar ? std::size_t{b.plane} : c; };
  for (std::uint32_t r = 0; r < b.rows; ++r) {
    const std::uint8_t* in = b.data + std::size_t{r} * b.row_bytes;
    const auto y = static_cast<std::int32_t>(b.top + r);
    if (l.bits < 8) {
      // One sample per pixel, packed from the most significant bit.
      photodoc::Plane8* dst = entry(t.narrow, target(0));
      if (!dst) continue;
      std::uint8_t* out = dst->row(y) + b.left;
      const auto bits = static_cast<std::uint32_t>(l.bits);
      const std::uint32_t mask = (1u << bits) - 1;
      const bool grey = l.mode == photodoc::Mode::Grayscale;
      const std::uint32_t ink = l.photometric == 1 ? 0u : 1u;  // the bit value of black
      for (std::uint32_t x = 0; x < b.cols; ++x) {
        const std::uint32_t at = x * bits;
        // With 4 bits and x = 3, at is 12: byte 1 shifted right by 8 - 4 - 4 = 0 and masked with
        // 15 gives its low half. A 4-bit grey 7 then becomes 7 * 255 / 15 = 119.
        const std::uint32_t v = (in[at / 8] >> (8 - bits - at % 8)) & mask;
        out[x] = l.bilevel ? (v == ink ? 0 : 255) : grey ? static_cast<std::uint8_t>(v * 255 / mask)
                                                         : static_cast<std::uint8_t>(v);
      }
    } else if (l.bits == 8) {
      for (std::size_t c = 0; c < n; ++c) {
        photodoc::Plane8* dst = entry(t.narrow, target(c));
        if (!dst) continue;
        std::uint8_t* out = dst->row(y) + b.left;
        if (n == 1) {
          std::memcpy(out, in, b.cols);
        } else {
          for (std::uint32_t x = 0; x < b.cols; ++x) out[x] = in[x * n + c];
        }
      }
    } else {
      const auto* words = reinterpret_cast<const std::uint16_t*>(in);
      for (std::size_t c = 0; c < n; ++c) {
        photodoc::Plane16* wide = entry(t.wide, target(c));
        photodoc::Plane8* narrow = entry(t.narrow, target(c));
        std::uint16_t* w = wide ? wide->row(y) + b.left : nullptr;
        std::uint8_t* nb = narrow ? narrow->row(y) + b.left : nullptr;
        if (!w && !nb) continue;
        for (std::uint32_t x = 0; x < b.cols; ++x) {
          // Interleaved samples sit n apart: with n = 3, sample 1 of pixel 2 is words[7].
          const std::uint16_t v = words[x * n + c];
          if (w) w[x] = v;
          if (nb) nb[x] = static_cast<std::uint8_t>(v >> 8);
        }
      }
    }
  }
}


void invert_plane8(photodoc::Plane8& plane) {
  for_each_sample(plane, [](std::uint8_t v) { return static_cast<std::uint8_t>(255 - v); });
}

void invert_plane16(photodoc::Plane16& plane) {
  for_each_sample(plane, [](std::uint16_t v) { return static_cast<std::uint16_t>(65535 - v); });
}

void flip_sign8(photodoc::Plane8& plane) {
  // Wraps modulo 256: 128 becomes 0 and 0 becomes 128, so a second call restores the plane.
  for_each_sample(plane, [](std::uint8_t v) { return static_cast<std::uint8_t>(v - 128); });
}

void flip_sign16(photodoc::Plane16& plane) {
  for_each_sample(plane, [](std::uint16_t v) { return static_cast<std::uint16_t>(v - 32768); });
}

void unpremultiply8(photodoc::Plane8& colour, const photodoc::Plane8& alpha) {
  unpremultiply<photodoc::Plane8, 255>(colour, alpha);
}

void unpremultiply16(photodoc::Plane16& colour, const photodoc::Plane16& alpha) {
  unpremultiply<photodoc::Plane16, 65535>(colour, alpha);
}

}  // namespace phototiff
