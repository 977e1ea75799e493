/*
 * Builds bitmaps in memory, reads single pixels out of them, and moves whole files to and from
 * byte vectors for the tests. Decoding goes from the file's bytes to a format chosen by content
 * and name, then to that format's decoder. Problems there are reported as non-fatal test failures,
 * so a caller still receives a frame and goes on.
 */
#include "quick-action/tests/test_images.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "quick-action/codecs/image_formats.h"
#include "testing/programs.h"

namespace quickaction::testing {

Bitmap make_bitmap(int width, int height, ColorSpaceRef space, bool alpha, int bits,
                   const std::vector<std::uint32_t>& samples) {
  Bitmap b;
  b.allocate(width, height, std::move(space), alpha, bits);
  const std::size_t per_pixel = static_cast<std::size_t>(b.channels());
  const std::size_t total = per_pixel * width * height;
  for (std::size_t i = 0; i < total; ++i) {
    // A 2 x 1 RGB bitmap has a total of 6: six samples are taken as they are, while three are
    // repeated for both pixels. A shorter list must still hold one full pixel.
    const std::uint32_t v = samples.size() == total ? samples[i] : samples[i % per_pixel];
    if (bits == 8) {
      b.pixels[i] = static_cast<std::uint8_t>(v);
    } else {
      const auto s = static_cast<std::uint16_t>(v);
      // The pixel store is addressed in bytes, so a 16-bit sample is copied in native byte order;
      // pixel() reads it back the same way.
      std::memcpy(b.pixels.get() + i * 2, &s, 2);
    }
  }
  return b;
}

std::vector<std::uint32_t> pixel(const Bitmap& image, int x, int y) {
  std::vector<std::uint32_t> out;
  for (int c = 0; c < image.channels(); ++c) {
    const std::size_t i = static_cast<std::size_t>(x) * image.channels() + c;
    if (image.bits == 8) {
      out.push_back(image.row(y)[i]);
    } else {
      std::uint16_t s;
      std::memcpy(&s, image.row(y) + i * 2, 2);
      out.push_back(s);
    }
  }
  return out;
}

std::vector<std::uint8_t> file_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened yields an empty vector.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

DecodedFrame read_back(const std::filesystem::path& file, std::string* type) {
  const std::vector<std::uint8_t> bytes = file_bytes(file);
  DecodedFrame frame;
  const ImageFormat* format = identify_format(bytes, file.filename().string());
  if (!format) {
    ADD_FAILURE() << file << " is not an image";
    // The frame is still default-made here, and type is left untouched.
    return frame;
  }
  if (type) *type = format->type_identifier;
  std::string err;
  EXPECT_TRUE(format->decode({bytes, file}, &frame, &err)) << file << ": " << err;
  return frame;
}

std::string tool_output(const std::vector<std::string>& argv) {
  std::string out;
  if (!korvi::testing::run_program_output(argv, &out)) return {};
  return out;
}

}  // namespace quickaction::testing
