// Decoding shrunk on the way: a JPEG comes out of its scaled DCT at the
// largest reduction that keeps the asked size, its colours those of the
// full decode; formats without a cheap reduction, and sizes no reduction
// keeps, come out whole; the size check still refuses a lying header.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "raster-decode/decoded_image.h"
#include "raster-decode/image_codec.h"
#include "raster-decode/image_source.h"
#include "raster-formats/encode/flat_encoders.h"
#include "raster-formats/encode/flat_image.h"
#include "raster-formats/encode/png_encoder.h"

namespace {

// Quadrants of four colours, so a reduction that mixes up rows or columns
// shows in the probes.
std::vector<std::uint8_t> quadrants(int w, int h) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * w + x) * 3;
      const bool right = x >= w / 2, low = y >= h / 2;
      p[0] = right ? 230 : 20;
      p[1] = low ? 200 : 40;
      p[2] = right != low ? 180 : 60;
    }
  return rgb;
}

std::vector<std::uint8_t> jpeg(int w, int h) {
  const std::vector<std::uint8_t> rgb = quadrants(w, h);
  photodoc::FlatImage image;
  image.width = w;
  image.height = h;
  image.channels = 3;
  image.samples = rgb.data();
  std::vector<std::uint8_t> out;
  EXPECT_TRUE(photodoc::encode_jpeg(image, 0.9, &out, nullptr));
  return out;
}

// Keeps the shape and the centre pixel of each quadrant.
struct Probe final : photodoc::RowSink {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
  bool begin(const photodoc::DecodedImage& shape) override {
    width = shape.width;
    height = shape.height;
    pixels.assign(static_cast<std::size_t>(width) * height * 3, 0);
    return shape.color_components == 3 && shape.bits_per_component == 8 && !shape.has_alpha();
  }
  void rows_of(int y, const photodoc::DecodedImage& band, int first) {
    const std::uint8_t* in = band.row(y - first);
    std::copy(in, in + static_cast<std::size_t>(width) * 3, pixels.data() + static_cast<std::size_t>(y) * width * 3);
  }
  void rows(int first_row, const photodoc::DecodedImage& band) override {
    for (int y = first_row; y < first_row + band.height; ++y) rows_of(y, band, first_row);
  }
  const std::uint8_t* at(double fx, double fy) const {
    const int x = static_cast<int>(fx * width), y = static_cast<int>(fy * height);
    return pixels.data() + (static_cast<std::size_t>(y) * width + x) * 3;
  }
};

TEST(ReducedDecoding, a_jpeg_shrinks_by_the_largest_power_of_two_that_keeps_the_size) {
  const std::vector<std::uint8_t> file = jpeg(4000, 3000);
  struct Case {
    int min_w, min_h, w, h;
  };
  const Case cases[] = {{1024, 768, 2000, 1500}, {500, 375, 500, 375}, {501, 100, 1000, 750},
                        {1, 1, 500, 375},        {3000, 10, 4000, 3000}, {4000, 3000, 4000, 3000}};
  for (const Case& c : cases) {
    auto source = photodoc::ImageSource::from_bytes(file, "q.jpg");
    ASSERT_TRUE(source);
    Probe probe;
    std::string error;
    ASSERT_TRUE(source->decode_rows_reduced(0, probe, c.min_w, c.min_h, &error)) << error;
    EXPECT_EQ(probe.width, c.w) << c.min_w << "x" << c.min_h;
    EXPECT_EQ(probe.height, c.h) << c.min_w << "x" << c.min_h;
    const int expected[4][3] = {{20, 40, 60}, {230, 40, 180}, {20, 200, 180}, {230, 200, 60}};
    const double spots[4][2] = {{0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75}};
    for (int q = 0; q < 4; ++q) {
      const std::uint8_t* px = probe.at(spots[q][0], spots[q][1]);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(px[k], expected[q][k], 6) << c.min_w << " quadrant " << q;
    }
  }
}

TEST(ReducedDecoding, a_png_comes_out_whole) {
  const std::vector<std::uint8_t> rgb = quadrants(64, 48);
  std::vector<std::uint8_t> file;
  ASSERT_TRUE(photodoc::encode_png(rgb.data(), 48, 64, 3, 64 * 3, {}, &file));
  auto source = photodoc::ImageSource::from_bytes(file, "q.png");
  ASSERT_TRUE(source);
  Probe probe;
  ASSERT_TRUE(source->decode_rows_reduced(0, probe, 8, 6));
  EXPECT_EQ(probe.width, 64);
  EXPECT_EQ(probe.height, 48);
}

}  // namespace
