// Canvas Size against ImageMagick: growing and cutting about each anchor
// with an extension colour must equal `convert -gravity … -extent` pixel for
// pixel, at 8 and 16 bits. ImageMagick centres by halving both sizes
// separately (new/2 − old/2), Korvi by halving the difference toward zero;
// the two agree when the old size is even and a centred cut removes an even
// count, which the sizes below keep to.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "raster-engine/document/bit_depth.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/geometry/canvas_size.h"
#include "raster-engine/history/raster_history.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace photodoc::geometry_ops {
namespace {

constexpr const char* kConvert = "/usr/bin/convert";
// Indexed by the anchor number, row by row from the top left, so 4 is the centre; the order must
// match that of resize_canvas.
constexpr std::array<const char*, 9> kGravity = {"NorthWest", "North",     "NorthEast", "West",     "Center",
                                                 "East",      "SouthWest", "South",     "SouthEast"};

// A file that cannot be opened gives an empty vector, which then fails the comparison with the
// document's samples.
std::vector<std::uint8_t> read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Interleaved RGB samples of the Background, 1 or 2 bytes each (16 bits
// little-endian from the twins).
std::vector<std::uint8_t> background_samples(DivuzDocument& doc) {
  const PixelLayer& bg = *doc.background_layer();
  std::vector<std::uint8_t> out;
  for (std::int32_t r = 0; r < doc.height; ++r) {
    for (std::int32_t c = 0; c < doc.width; ++c) {
      for (std::size_t p = 0; p < 3; ++p) {
        if (doc.depth == 16) {
          // Low byte first, matching the "-endian LSB" given to convert: 0x1234 is written as 34
          // 12.
          const std::uint16_t v = bg.deep_planes[p].row(r)[c];
          out.push_back(static_cast<std::uint8_t>(v & 0xFF));
          out.push_back(static_cast<std::uint8_t>(v >> 8));
        } else {
          out.push_back(bg.planes[p].row(r)[c]);
        }
      }
    }
  }
  return out;
}

// The seed is fixed, so each call with the same arguments gives the same pixels. The test relies
// on this: the document it resizes must equal the one whose samples were written out for convert.
std::unique_ptr<DivuzDocument> noise_document(std::int32_t rows, std::int32_t cols, int depth) {
  auto doc = DivuzDocument::create(Mode::RGB, rows, cols, false);
  // Converting before the samples are written gives the Background the twin planes that the loop
  // fills.
  if (depth == 16) convert_depth(*doc, 16);
  PixelLayer& bg = *doc->background_layer();
  std::uint32_t seed = 12345;
  for (std::size_t p = 0; p < 3; ++p) {
    for (std::int32_t r = 0; r < rows; ++r) {
      for (std::int32_t c = 0; c < cols; ++c) {
        // The unsigned product wraps modulo 2^32, and the upper 16 bits become the sample. The
        // first one is 1337 (0x0539), whose proxy byte is 5.
        seed = seed * 1664525u + 1013904223u;
        const auto v = static_cast<std::uint16_t>(seed >> 16);
        bg.planes[p].row(r)[c] = static_cast<std::uint8_t>(v >> 8);
        if (depth == 16) bg.deep_planes[p].row(r)[c] = v;
      }
    }
  }
  // The loop wrote both depths directly, so the cache is recorded once they hold their final
  // samples.
  if (depth == 16) bg.refresh_plane_cache();
  return doc;
}

TEST(CanvasSizeOutsideCheck, every_anchor_matches_imagemagick_extent_at_8_and_16_bits) {
  if (!std::filesystem::exists(kConvert)) GTEST_SKIP() << "ImageMagick's convert is not installed";
  korvi::testing::TempDir dir;
  struct Size {
    std::int32_t rows, cols;
  };
  const Size old_size{12, 10};
  // The sizes mix growing and cutting on the two axes. For 12 x 10 to 15 x 8, the centred row
  // offset is 15/2 - 12/2 = 1 and also 3/2 = 1; the column offset is -1 either way.
  const Size new_sizes[] = {{15, 8}, {8, 13}, {17, 18}, {6, 4}};
  const std::vector<std::uint8_t> fill = {30, 140, 250};
  for (int depth : {8, 16}) {
    auto source = noise_document(old_size.rows, old_size.cols, depth);
    const std::vector<std::uint8_t> in_bytes = background_samples(*source);
    const auto in_path = dir / ("in" + std::to_string(depth) + ".rgb");
    // The temporary stream closes at the end of this statement, so the file is complete before
    // convert reads it.
    std::ofstream(in_path, std::ios::binary).write(reinterpret_cast<const char*>(in_bytes.data()),
                                                    static_cast<std::streamsize>(in_bytes.size()));
    for (const Size& size : new_sizes) {
      for (int anchor = 0; anchor < 9; ++anchor) {
        // resize_canvas changes its document, so every case starts from a new copy of the source
        // pixels.
        auto doc = noise_document(old_size.rows, old_size.cols, depth);
        History history;
        ASSERT_TRUE(resize_canvas(*doc, history, size.rows, size.cols, anchor, fill, nullptr));
        const auto out_path = dir / "out.rgb";
        // ImageMagick takes columns before rows, the reverse of the order used by resize_canvas.
        const std::string geometry = std::to_string(size.cols) + "x" + std::to_string(size.rows);
        std::string error;
        // Raw RGB has no header, so size, depth and byte order must be spelled out for the input.
        // The background colour repeats the bytes of `fill`; at 16 bits 30 becomes 30 * 257 = 7710
        // on both sides.
        ASSERT_TRUE(korvi::testing::run_program(
            {kConvert, "-size", std::to_string(old_size.cols) + "x" + std::to_string(old_size.rows), "-depth",
             std::to_string(depth), "-endian", "LSB", "rgb:" + in_path.string(), "-background", "rgb(30,140,250)",
             "-gravity", kGravity[static_cast<std::size_t>(anchor)], "-extent", geometry, "-depth",
             std::to_string(depth), "-endian", "LSB", "rgb:" + out_path.string()},
            {}, &error))
            << error;
        // Comparing whole vectors also checks the size: 15 x 8 pixels must give 360 bytes at 8
        // bits and 720 at 16.
        EXPECT_EQ(background_samples(*doc), read_all(out_path))
            << depth << " bits, anchor " << anchor << ", " << geometry;
      }
    }
  }
}

}  // namespace
}  // namespace photodoc::geometry_ops
