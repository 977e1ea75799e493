// Decoded blocks scattered into document planes: bilevel bits in either
// convention, packed grey and palette samples, 16-bit samples, chunky and
// planar targets, blocks off the left edge; and the sample conversions.

#include <gtest/gtest.h>

#include "raster-formats/tiff/tiff_strips.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using photodoc::Plane16;
using photodoc::Plane8;
using photodoc::TiffBlock;

TiffBlock block_of(const Bytes& data, std::uint32_t cols, std::size_t row_bytes, std::uint32_t rows = 1) {
  TiffBlock b;
  b.rows = rows, b.cols = cols, b.data = data.data(), b.row_bytes = row_bytes;
  return b;
}

phototiff::TiffLayout layout(photodoc::Mode mode, int bits, std::uint16_t photometric, std::uint16_t samples = 1,
                             std::uint16_t planar = 1) {
  phototiff::TiffLayout l;
  l.mode = mode, l.bits = bits, l.photometric = photometric, l.samples_per_pixel = samples, l.planar = planar;
  l.bilevel = bits == 1 && (photometric == 0 || photometric == 1);
  return l;
}

TEST(TiffScatter, packed_samples_unpack_by_kind) {
  // Bits 1 0 1 1 0 0 0 0 1 1 (10 pixels), or the same bytes as 2- and 4-bit samples.
  const Bytes bits = {0xB0, 0xC0};
  struct Case {
    const char* name;
    photodoc::Mode mode;
    int bits;
    std::uint16_t photometric;
    std::uint32_t cols;
    Bytes expected;
  };
  const Case cases[] = {
      {"BlackIsZero bilevel", photodoc::Mode::Bitmap, 1, 1, 10, {255, 0, 255, 255, 0, 0, 0, 0, 255, 255}},
      {"WhiteIsZero bilevel", photodoc::Mode::Bitmap, 1, 0, 10, {0, 255, 0, 0, 255, 255, 255, 255, 0, 0}},
      {"2-bit grey", photodoc::Mode::Grayscale, 2, 1, 5, {170, 255, 0, 0, 255}},
      {"4-bit grey", photodoc::Mode::Grayscale, 4, 1, 3, {187, 0, 204}},
      {"4-bit palette", photodoc::Mode::Indexed, 4, 3, 3, {11, 0, 12}},
  };
  for (const Case& c : cases) {
    Plane8 plane = Plane8::allocate(1, static_cast<std::int32_t>(c.cols), 0x77);
    phototiff::scatter_block(block_of(bits, c.cols, 2), layout(c.mode, c.bits, c.photometric), {{&plane}, {}});
    EXPECT_EQ(Bytes(plane.row(0), plane.row(0) + c.cols), c.expected) << c.name;
  }
}

TEST(TiffScatter, samples_reach_their_targets_chunky_planar_and_wide) {
  // Chunky RGB plus one extra sample, the green target left out, a block
  // two pixels in from the left edge.
  const Bytes chunky = {1, 2, 3, 4, 5, 6, 7, 8};
  Plane8 r = Plane8::allocate(1, 4, 0), b = Plane8::allocate(1, 4, 0), e = Plane8::allocate(1, 4, 0);
  TiffBlock at_two = block_of(chunky, 2, 8);
  at_two.left = 2;
  phototiff::scatter_block(at_two, layout(photodoc::Mode::RGB, 8, 2, 4), {{&r, nullptr, &b, &e}, {}});
  EXPECT_EQ(Bytes(r.row(0), r.row(0) + 4), (Bytes{0, 0, 1, 5}));
  EXPECT_EQ(Bytes(b.row(0), b.row(0) + 4), (Bytes{0, 0, 3, 7}));
  EXPECT_EQ(Bytes(e.row(0), e.row(0) + 4), (Bytes{0, 0, 4, 8}));

  // A planar block of plane 1, second row.
  Plane8 p0 = Plane8::allocate(2, 2, 0), p1 = Plane8::allocate(2, 2, 0);
  const Bytes plane_row = {40, 41};
  TiffBlock planar = block_of(plane_row, 2, 2);
  planar.plane = 1, planar.top = 1;
  phototiff::scatter_block(planar, layout(photodoc::Mode::RGB, 8, 2, 3, 2), {{&p0, &p1}, {}});
  EXPECT_EQ(p1.row(1)[1], 41);
  EXPECT_EQ(p0.row(1)[1], 0);

  // 16-bit grey: the twin takes the value, the 8-bit plane its high byte;
  // an extra sample with no twin gives its high byte only.
  const std::uint16_t words[] = {0x1234, 0xABCD};
  const auto* word_bytes = reinterpret_cast<const std::uint8_t*>(words);
  const Bytes wide_bytes(word_bytes, word_bytes + 4);
  Plane16 twin = Plane16::allocate(1, 1, 0);
  Plane8 proxy = Plane8::allocate(1, 1, 0), channel = Plane8::allocate(1, 1, 0);
  phototiff::scatter_block(block_of(wide_bytes, 1, 4), layout(photodoc::Mode::Grayscale, 16, 1, 2),
                           {{&proxy, &channel}, {&twin}});
  EXPECT_EQ(twin.row(0)[0], 0x1234);
  EXPECT_EQ(proxy.row(0)[0], 0x12);
  EXPECT_EQ(channel.row(0)[0], 0xAB);
}

TEST(TiffScatter, sample_conversions_invert_flip_and_unpremultiply) {
  Plane8 p = Plane8::allocate(1, 3, 0);
  p.row(0)[0] = 0, p.row(0)[1] = 128, p.row(0)[2] = 255;
  phototiff::invert_plane8(p);
  EXPECT_EQ((Bytes{p.row(0)[0], p.row(0)[1], p.row(0)[2]}), (Bytes{255, 127, 0}));
  phototiff::flip_sign8(p);
  EXPECT_EQ((Bytes{p.row(0)[0], p.row(0)[1], p.row(0)[2]}), (Bytes{127, 255, 128}));
  Plane16 w = Plane16::allocate(1, 1, 0);
  phototiff::flip_sign16(w);
  EXPECT_EQ(w.row(0)[0], 32768);
  Plane8 colour = Plane8::allocate(1, 3, 0), alpha = Plane8::allocate(1, 3, 0);
  colour.row(0)[0] = 50, colour.row(0)[1] = 64, colour.row(0)[2] = 200;
  alpha.row(0)[0] = 0, alpha.row(0)[1] = 128, alpha.row(0)[2] = 100;
  phototiff::unpremultiply8(colour, alpha);
  EXPECT_EQ((Bytes{colour.row(0)[0], colour.row(0)[1], colour.row(0)[2]}), (Bytes{0, 128, 255}));
}

}  // namespace
